// The built-in classes' rows of the creation table: each box name with its
// constructor and argument types, in the table's order. The creation object
// files them as its methods; nothing else is needed to make these classes
// from box texts.
#pragma once

#include "core/kernel/base/types.h"

// One row: the box name, the constructor and its argument type codes
// (ATOMTYPE_*, 0-terminated; all 0 for a constructor without arguments).
struct builtin_row {
    const char *br_name;
    method br_fun;
    short br_types[3];
};
typedef struct builtin_row t_builtin_row;

// The rows, first row first; *count gets their number. Static storage. Any thread.
ZUN_EXTERN const t_builtin_row *builtin_rows(long *count);
// Adds every row as a method of the class (the creation class being built),
// in order. Main thread, while the class is being built.
ZUN_EXTERN void builtin_addrows(t_class *c);
