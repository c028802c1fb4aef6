// The class-name catalogue: not offered to plug-ins, and may change. The
// box class "ezquery" keeps an in-memory SQLite database of every name a
// box text can make, which the object box's completion asks with
// "sqlstring"; each answer is a "sqlite_result" object of rows. Main thread.
#pragma once

#include "core/kernel/base/types.h"

// The catalogue's table, "objects", one row for each name and source:
//   name       TEXT     the name as typed (a box name, a bundle's or an abstraction's file name without suffix)
//   role       TEXT     "object" (a class) or "patcher" (an abstraction)
//   flags      INTEGER  EZQUERY_FLAG_* below
//   validity   INTEGER  above 0 when the name can be made (every row the catalogue fills)
//   typedcount INTEGER  how often the name was typed into a box (0 when the catalogue is made)
#define EZQUERY_FLAG_BUILTIN 1   // a row of the creation object's table
#define EZQUERY_FLAG_BOX 2       // a user-interface box class: offered whatever its role and validity
#define EZQUERY_FLAG_BUNDLE 4    // an external bundle on the search path
#define EZQUERY_FLAG_HIDDEN 8    // a name nobody types (the loader's hand-off, the catalogue's own class)

// Files the classes "ezquery" ("box") and "sqlite_result" ("nobox"); later calls do nothing.
void ezquery_initclass(void);
// A new catalogue filled from the creation table, the "box" name space and
// the search path's bundles and abstractions; null when the database cannot
// be made (the reason is posted). Free it with object_free.
t_object *ezquery_new(void);
// Runs one statement of the program's own text with the parameters bound in
// order (?1 ...: symbols as text, longs as integers, floats as reals). For a
// statement that gives rows, *result gets an object atom of a new
// "sqlite_result" (the caller frees it); otherwise it is left alone. 0, or
// -1 after posting the database's reason.
long ezquery_sqlstring(t_object *x, const char *sql, t_atom *result, long argc, t_atom *argv);

// A result's rows: their number, and the rows as object atoms of atom arrays
// (one atom a column), the result's own (not a copy).
long sqlresult_getsize(t_object *r);
t_err sqlresult_getatoms(t_object *r, long *count, t_atom **rows);
