// Quads after every pass: one record of each group of near-identical
// outlines stays live (the finer pass, then the better quality, then the
// earlier record wins), the live ones can be listed as text, and the two
// debug drawing entries draw nothing. The detector calls the
// de-duplication once a frame, in full-resolution pixels.
#include "vtr.jpentagfixed/markerlib/featype1.h"

#include <cstdio>

namespace nmspce_ptg5 {

namespace {

float corner_dist2(const quad_s &a, int n, const quad_s &b, int m)
{
    float dx = a.x[n] - b.x[m], dy = a.y[n] - b.y[m];
    return dx * dx + dy * dy;
}

// Whether b has a's centre and a's corners in the same cyclic order, within the tolerances.
bool same_outline(const quad_s &a, const quad_s &b, float centre2, float corner2)
{
    float dx = a.centrex - b.centrex, dy = a.centrey - b.centrey;
    if (!(dx * dx + dy * dy < centre2))
        return false;
    int s = 0;
    while (s < 4 && !(corner_dist2(a, 0, b, s) < corner2))
        ++s;
    if (s == 4)
        return false;
    for (int n = 1; n < 4; ++n)
        if (!(corner_dist2(a, n, b, (s + n) % 4) < corner2))
            return false;
    return true;
}

int truncated(float v)
{
    if (!(v > -2e9f && v < 2e9f))
        return 0;
    return int(v);
}

} // namespace

int quad_remove_duplicates(quad_s *quads, int count, float centre_tolerance, float corner_tolerance)
{
    if (!quads)
        return 0;
    const float centre2 = centre_tolerance * centre_tolerance, corner2 = corner_tolerance * corner_tolerance;
    int pairs = 0;
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count && quads[a].valid; ++b) {
            quad_s &qa = quads[a], &qb = quads[b];
            if (!qb.valid || !same_outline(qa, qb, centre2, corner2))
                continue;
            ++pairs;
            bool b_wins = qb.res < qa.res || (qb.res == qa.res && qb.qual < qa.qual);
            (b_wins ? qa : qb).valid = 0;
        }
    return pairs;
}

void quad_list(FILE *out, const quad_s *quads, int count)
{
    if (!out || !quads)
        return;
    for (int n = 0; n < count; ++n) {
        const quad_s &q = quads[n];
        if (!q.valid)
            continue;
        fprintf(out, "%d: %d,%d  %d,%d  %d,%d  %d,%d : %d,%d :w_bbar=%d res=%d qual=%d\n", n, truncated(q.x[0]),
                truncated(q.y[0]), truncated(q.x[1]), truncated(q.y[1]), truncated(q.x[2]), truncated(q.y[2]),
                truncated(q.x[3]), truncated(q.y[3]), truncated(q.centrex), truncated(q.centrey), int(q.w_bbar),
                int(q.res), int(q.qual));
    }
}

void draw_fea1s(unsigned char *, int, int, const quad_s *, int, unsigned char, float, float) {}

void draw_fea1s_overlay(unsigned char *, int, int, const quad_s *, int, float, float) {}

} // namespace nmspce_ptg5
