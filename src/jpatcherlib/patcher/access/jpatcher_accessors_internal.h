// Private to the patcher library; not offered to plug-ins, and may change.
// The attribute reads and writes of fixed length that the accessor files
// share. C++ only.
#pragma once

#include "core/kernel/base/types.h"

// Reads an attribute that must hold exactly n values into out (written only
// then); -1 for null arguments or another count, else the read's error.
t_err jpatcher_attr_getdoubles(void *x, t_symbol *name, long n, double *out);
// Writes n (at most 4) values as float atoms; -1 for null arguments.
t_err jpatcher_attr_setdoubles(void *x, t_symbol *name, long n, const double *values);
