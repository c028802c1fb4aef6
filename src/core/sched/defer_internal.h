// What deferred calls share with one-shot schedules: both keep their own
// copy of the caller's atoms until the call has run.
#pragma once

#include "core/kernel/base/types.h"

// Copies argc atoms into a new block stored at *out (null for none, also
// when argv is null: the count then becomes 0). False when out of memory.
bool defer_copyatoms(short *argc, const t_atom *argv, t_atom **out);
