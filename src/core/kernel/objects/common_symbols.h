// The common symbols table: symbols made once at start-up for the names that
// kernel code and plug-ins compare most often. Plug-ins get the table through
// common_symbols_gettable and read it by position, so fields are only appended.
// The table is made once and kept for the whole run; any thread may read it.
#pragma once

#include "core/kernel/base/types.h"

// Word 0 holds COMMON_SYMBOLS_VERSION, word n (1 to COMMON_SYMBOLS_COUNT)
// the symbol of entry n; every word is pointer-sized.
struct _common_symbols_table {
    t_ptr_int version;    // COMMON_SYMBOLS_VERSION; a symbol field per entry follows
#define ZUN_COMMON_SYMBOL(position, field, text) t_symbol *field;
#include "core/kernel/objects/common_symbols_table.inc"
#undef ZUN_COMMON_SYMBOL
};
typedef struct _common_symbols_table t_common_symbols_table;

// The table's version word, and the number of symbols it holds.
ZUN_CONSTANT(long, COMMON_SYMBOLS_VERSION, 500);
ZUN_CONSTANT(long, COMMON_SYMBOLS_COUNT, 1454);

// Makes the table when it does not exist yet (symbol-table set-up runs it
// before any class is made); later calls do nothing. Any thread.
ZUN_EXTERN void common_symbols_init(void);
// The table, made first when needed; null only when memory ran out.
ZUN_EXTERN t_common_symbols_table *common_symbols_gettable(void);
