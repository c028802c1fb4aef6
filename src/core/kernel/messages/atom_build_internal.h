// Shared by the atom builders and the calls that forward a format and its
// arguments (object_method_format and friends).
#pragma once

#include <cstdarg>

#include "core/kernel/base/types.h"

// Most 32-bit argument words a forwarded format may take; a double takes two.
constexpr long ATOM_FORMAT_FORWARD_WORDS = 16;

// atom_setformat_va (atom_build.h) is shared with the forwarding calls too.
