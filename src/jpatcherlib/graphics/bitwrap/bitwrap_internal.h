// What the resampler asks of the filter family. Not offered to plug-ins;
// may change. C++ only.
#pragma once

#include "jpatcherlib/graphics/bitwrap/bitwrap.h"

// Whether the filter is one of the seven built in, whose table belongs to
// the library (any other filter's table belongs to whoever asked for it).
bool bitwrap_is_builtin(t_bitwrap_filter filter);
