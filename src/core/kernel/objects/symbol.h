// Symbols: the one record for each name, so that names compare by address.
// gensym interns a text from any thread; records live until mess_free. Also
// unique names for anonymous registrations and sorting symbols by text.
// Every call is safe from any thread; the kernel owns every symbol.
#pragma once

#include "core/kernel/base/types.h"

// The symbol for a text (null counts as ""), made on first use; names of
// 32,767 bytes or more are cut. Null only when memory ran out or before
// mess_init. Any thread; looking up an existing name takes no lock.
ZUN_EXTERN t_symbol *gensym(const char *s);

// Sets up the table; a second call does nothing.
ZUN_EXTERN void mess_init(void);
// Releases the table at shutdown; no symbol may be made or used afterwards.
ZUN_EXTERN void mess_free(void);

// Posts the number of static symbols; returns the number of all symbols.
ZUN_EXTERN long symtab_total(void);
// Writes a report on the dynamic chains to standard output: counts of chains
// shorter than small, up to large and longer (0: 16 and 256); verbose also
// lists every chain's length. The chains start at 32,749 and grow as names
// come, so the report describes the chains in use now.
ZUN_EXTERN void sym_hash_stats(long small, long large, long verbose);

// Turns the "---" context substitution on or off; returns the old setting.
ZUN_EXTERN long utils_usecontext(long on);
// Sets the three context digits (the number modulo 1000).
ZUN_EXTERN void utils_setcontext(long n);

// A fresh name "u" + three random digits + a six-digit counter, or a
// released one once enough are pooled.
ZUN_EXTERN t_symbol *symbol_unique(void);
// 1 when the name is "u" and exactly nine digits, else 0.
ZUN_EXTERN long symbol_is_unique(t_symbol *s);

// Sorts symbols in place by their texts; 0, or -1 for a bad array.
ZUN_EXTERN long symbolarray_sort(long count, t_symbol **syms);
// 1 when a's text sorts before or equal to b's (byte by byte), else 0.
ZUN_EXTERN long symbol_compare(void *a, void *b);
// The same comparison, under the name the reference pages use.
ZUN_EXTERN long quickref_symcompare(void *a, void *b);

// The kernel's named symbols, pointing at static records once the table is up.
ZUN_EXTERN t_symbol *ps_int, *ps_bang, *ps_float, *ps_list, *ps_set, *ps_in1, *ps_in2, *ps_ft1,
    *ps_ft2, *ps_assist, *ps_anything, *ps_dblclick, *ps_click, *ps_enable, *ps_update,
    *ps_nothing /* "" */, *ps_symbol, *ps_monitor;
