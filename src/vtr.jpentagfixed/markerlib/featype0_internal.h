// Not offered to plug-ins and may change: what the edge stage's files
// share, the fitter's scratch buffer and a guarded float-to-int.
#pragma once

#include "vtr.jpentagfixed/markerlib/featype0.h"

namespace nmspce_ptg5 {

// The stage's scratch for a contour of count points, or null when it is not that large.
point_s *featype0_temp_points(int count);
// value truncated toward zero; 0 for NaN and values beyond +-2e9.
int featype0_to_int(float value);

} // namespace nmspce_ptg5
