// Kernel-internal symbol calls: giving a released unique name back to the
// pool that symbol_unique draws from (used by object registration), and
// interning a name of known length (used by the JSON reader).
#pragma once

#include <cstddef>

#include "core/kernel/base/types.h"

// gensym of the first len bytes of s (up to a zero among them), with the
// same context substitution and cut; s need not end with a zero.
t_symbol *gensym_len(const char *s, size_t len);

// Pools a unique name again; names that fail symbol_is_unique are ignored.
void symbol_unique_release(t_symbol *s);
