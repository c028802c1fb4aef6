// Four-point warps: a rectangular grey image filled from a quadrilateral
// region of another, each destination pixel mapped through the homography
// that takes the destination rectangle onto the four corners. Grey images
// are one byte a pixel, rows packed one after another. Part of the
// library's programming interface; no state. C++ only.
#pragma once

namespace nmspce_ptg5 {

// Fills dest (dw x dh) from the quad P1..P4 of src (sw x sh), interpolating bilinearly;
// pixels mapped outside src are 128. Writes nothing when dw or dh is 0 or less.
void robbit_4point(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, const unsigned char *src,
                   int sw, int sh, unsigned char *dest, int dw, int dh);
// As robbit_4point with double corners, copying the pixel at the truncated position; outside is 0.
// Returns 0.
int robbit_4point_fast(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       const unsigned char *src, int sw, int sh, unsigned char *dest, int dw, int dh);

} // namespace nmspce_ptg5
