// Not offered to plug-ins and may change: what the quad finder's search
// and its completions share, the whole-pixel directions of segments and
// the last steps of every accepted quad (centre, shape check, writing).
#pragma once

#include "vtr.jpentagfixed/markerlib/featype1.h"

namespace nmspce_ptg5 {

// A segment's direction, end minus start truncated to whole pixels, and its squared length.
struct QuadDir {
    long long dx, dy, len2;
};

// One search over a pass's prepared segments.
struct QuadContext {
    const line_s *lines;
    const QuadDir *dirs;   // one per segment
    int width, height;
    long long pixels;      // width x height, once through a 32-bit float
    quad_s *quads;
    int *count;
};

// The direction of l; 0 for coordinates no int holds.
QuadDir quad_dir(const line_s &l);
// 1 when the turn from p to q has a positive cross product, else 0.
inline int quad_polarity(const QuadDir &p, const QuadDir &q) { return p.dx * q.dy - q.dx * p.dy > 0 ? 1 : 0; }
inline long long quad_dot(const QuadDir &p, const QuadDir &q) { return p.dx * q.dx + p.dy * q.dy; }
// Where the lines of two segments meet, in single precision; false when they are parallel.
bool quad_meet(const line_s &p, const line_s &q, float *x, float *y);
// Twice the area of the outline through the four corners.
float quad_area2(const float x[4], const float y[4]);
// The diagonals' crossing; false when they do not cross or it lies beyond every corner in x or y.
bool quad_centre(const float x[4], const float y[4], float *cx, float *cy);
// Writes the quad at the caller's count and counts it, or warns when the count is full.
void quad_write(const QuadContext &ctx, int polarity, const float x[4], const float y[4], float cx, float cy,
                float area2, unsigned char qual);

// The hidden-corner quad of the chain i, j, k, l (qual 4); true when one was written.
bool quad_complete_missing_corner(const QuadContext &ctx, int i, int j, int k, int l, int polarity);
// The quad of the chain i, j, k whose fourth side lies past one border (qual 3); true when written.
bool quad_complete_border(const QuadContext &ctx, int i, int j, int k, int polarity);

} // namespace nmspce_ptg5
