// Shared by the atom builders and the calls that forward a format and its
// arguments (object_method_format and friends).
#pragma once

#include <cstdarg>

#include "core/base/types.h"

// Most 32-bit argument words a forwarded format may take; a double takes two.
constexpr long ATOM_FORMAT_FORWARD_WORDS = 16;

// atom_setformat over a va_list. A word limit of 0 or less means no limit;
// otherwise reading stops before the first letter whose arguments would
// pass it.
t_err atom_setformat_va(long *ac, t_atom **av, long wordlimit, const char *fmt, va_list args);
