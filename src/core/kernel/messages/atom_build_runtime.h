// The atom builders' calls for the runtime's own libraries. Not offered to
// plug-ins; may change. C++ only.
#pragma once

#include <cstdarg>

#include "core/kernel/base/types.h"

// atom_setformat over a va_list, for calls that forward a format and its
// values. A word limit of 0 or less means no limit; otherwise reading stops
// before the first letter whose arguments would pass it.
t_err atom_setformat_va(long *ac, t_atom **av, long wordlimit, const char *fmt, va_list args);
