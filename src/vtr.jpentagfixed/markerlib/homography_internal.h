// Not offered to plug-ins and may change: the closed-form rectangle-to-
// corners homography shared by the estimators and the four-point warps.
#pragma once

#include "vtr.jpentagfixed/markerlib/homography.h"

namespace nmspce_ptg5 {

// H (h8 = 1) mapping (0, 0), (width, 0), (width, height), (0, height) onto the corners as given,
// with no reordering.
void homography_rectangle_onto(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                               double y4, double width, double height, homography_s *H);

} // namespace nmspce_ptg5
