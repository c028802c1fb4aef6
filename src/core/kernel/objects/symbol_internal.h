// Kernel-internal symbol calls: giving a released unique name back to the
// pool that symbol_unique draws from (used by object registration).
#pragma once

#include "core/kernel/base/types.h"

// Pools a unique name again; names that fail symbol_is_unique are ignored.
void symbol_unique_release(t_symbol *s);
