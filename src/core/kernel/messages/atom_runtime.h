// The atom family's calls for the runtime's own libraries. Not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"

// A float taken as a 32-bit long: truncated toward zero, saturated at the
// ends of the range, NaN as 0.
t_atom_long float_to_long(double f);
