// Kernel-internal symbol calls: giving a released unique name back to the
// pool that symbol_unique draws from (used by object registration), and
// interning names of known length (used by the JSON reader).
#pragma once

#include <cstddef>

#include "core/kernel/base/types.h"

// gensym of the first len bytes of s (up to a zero among them), with the
// same context substitution and cut; s need not end with a zero.
t_symbol *gensym_len(const char *s, size_t len);

// A name for gensym_many: its bytes and their count.
struct t_symbol_text {
    const char *text;
    size_t len;
};

// gensym_len of each of count names into syms, in order. The table's
// memory for later names is fetched while earlier ones are looked up, so
// that many names not met recently cost far fewer waits than one by one.
void gensym_many(const t_symbol_text *names, size_t count, t_symbol **syms);

// Pools a unique name again; names that fail symbol_is_unique are ignored.
void symbol_unique_release(t_symbol *s);

// The number of symbols made so far, the pre-made ones included, without
// symtab_total's console line.
long symbol_count(void);
