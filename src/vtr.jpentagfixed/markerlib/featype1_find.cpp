// The quad finder's search: the pass's segments are merged and indexed,
// then every chain of four segments, each starting near the previous
// one's end and turning the same way, is tested as a closed outline or,
// when it does not close from its lowest segment, as an outline with its
// first side broken in two. Accepted outlines are scored by how close the
// segment ends lie to the corners. The detector runs it once per pass.
#include "vtr.jpentagfixed/markerlib/featype1.h"
#include "vtr.jpentagfixed/markerlib/featype0_process.h"
#include "vtr.jpentagfixed/markerlib/featype1_internal.h"
#include "vtr.jpentagfixed/markerlib/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace nmspce_ptg5 {

int fea1_find_image_width = 0, fea1_find_image_height = 0;
unsigned char quad_find_mode_broken_side_on = 1;
unsigned char quad_find_mode_border_chopping_side_on = 1;
unsigned char quad_find_mode_missing_corner_on = 1;

namespace {

constexpr int k_margin = 7;
constexpr int k_merge_rounds = 5;
// cos^2 of about 7.9 degrees: pieces this parallel are one side, turns this sharp are corners.
constexpr double k_parallel2 = 0.981;

// The finder's buffers, process-wide.
struct FinderBuffers {
    int max_lines = 0;
    std::vector<line_s> original_lines, temp_lines;
    std::vector<QuadDir> dirs;
    std::array<std::vector<int>, 4> candidates;   // one per nesting level
};

FinderBuffers g_finder;

struct Point {
    float x, y;
};

Point start_of(const line_s &l) { return {float(l.x0), float(l.y0)}; }
Point end_of(const line_s &l) { return {float(l.x1), float(l.y1)}; }

float cross(float ax, float ay, float bx, float by) { return ax * by - bx * ay; }

float dist2(float x0, float y0, float x1, float y1) { return (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0); }

int candidates_after(const line_s &l, int level)
{
    std::vector<int> &list = g_finder.candidates[size_t(level)];
    return fea0_process_get_startlines_all(l.x1, l.y1, list.data(), int(list.size()));
}

void checkerboard(unsigned char *image, int width, int height)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image[size_t(y) * size_t(width) + size_t(x)] = ((x ^ y) & 1) ? 148 : 128;
}

// Merges and de-duplicates the pass's segments with their originals; returns the set's size.
int prepare_lines(line_s *lines, int count)
{
    line_s *original = g_finder.original_lines.data(), *temp = g_finder.temp_lines.data();
    int original_count = 0;
    fea0_process_copy(lines, count, original, &original_count);
    int n = count;
    for (int round = 0; round < k_merge_rounds; ++round) {
        int merged = 0;
        int changes = fea0_process_combine(lines, n, temp, &merged, 15.0, 8.0);
        changes += fea0_process_remove_duplicates(temp, merged, lines, &n, 10.0, 10.0);
        if (changes <= 0)
            break;
    }
    // The search set lives in the finder's buffer: it may hold more than the caller's count.
    fea0_process_concatentate(original, &original_count, lines, n, g_finder.max_lines);
    int prepared = 0;
    fea0_process_remove_duplicates(original, original_count, temp, &prepared, 10.0, 10.0);
    int copied = 0;
    fea0_process_copy(temp, std::min(prepared, count), lines, &copied);
    fea0_process_featype02lookup(temp, prepared);
    fea0_process_lines_add_borders2lookup(temp, prepared);
    return prepared;
}

// Step 4: the outline through the approximate corners must be large, fat and convex enough.
bool passes_pretests(const QuadContext &ctx, int j, int k, int l, int m)
{
    Point sj = start_of(ctx.lines[j]), sk = start_of(ctx.lines[k]), sl = start_of(ctx.lines[l]),
          sm = start_of(ctx.lines[m]), el = end_of(ctx.lines[l]);
    float e1x = sj.x - el.x, e1y = sj.y - el.y, e2x = sk.x - sj.x, e2y = sk.y - sj.y;
    float e3x = sl.x - sk.x, e3y = sl.y - sk.y, e4x = sm.x - sl.x, e4y = sm.y - sl.y;
    float area = std::fabs(cross(e1x, e1y, e2x, e2y)) + std::fabs(cross(e3x, e3y, e4x, e4y));
    if (!(area > 100 && area < float(ctx.pixels)))
        return false;
    float d1 = (e1x + e2x) * (e1x + e2x) + (e1y + e2y) * (e1y + e2y);
    float d2 = (e2x + e3x) * (e2x + e3x) + (e2y + e3y) * (e2y + e3y);
    if (!(d1 > 100 && d2 > 100))
        return false;
    return e1x * e3x + e1y * e3y < 0 && e2x * e4x + e2y * e4y < 0;
}

// A side for scoring, from its start to its end.
struct Side {
    Point from, to;
};

// Step 7: the penalty of the corners against the scoring sides, or -1 when the quad fails.
int score(const QuadContext &ctx, const float x[4], const float y[4], const Side sides[4], bool *touches_border)
{
    float p = 0;
    for (int s = 0; s < 4; ++s)
        p += std::fabs(sides[s].to.x - sides[s].from.x) + std::fabs(sides[s].to.y - sides[s].from.y);
    const float p2 = p * p;
    int penalty = 0;
    *touches_border = false;
    for (int n = 0; n < 4; ++n) {
        const Side &before = sides[(n + 3) % 4], &after = sides[n];
        float e = dist2(x[n], y[n], before.to.x, before.to.y);
        if (e > p2 / 4)
            penalty += 100;
        bool inside = x[n] > k_margin && x[n] < float(ctx.width - k_margin) && y[n] > k_margin &&
                      y[n] < float(ctx.height - k_margin);
        if (!inside) {
            *touches_border = true;
            continue;
        }
        float f = dist2(x[n], y[n], after.from.x, after.from.y);
        penalty += (e > 100) + 100 * (e > 900) + (f > 100) + 100 * (f > 900);
    }
    return penalty;
}

// Corners at the meeting points of the sides' lines in the order (last, first), (first, second), ...
bool corners_of(const line_s *sides[4], float x[4], float y[4])
{
    return quad_meet(*sides[3], *sides[0], &x[0], &y[0]) && quad_meet(*sides[0], *sides[1], &x[1], &y[1]) &&
           quad_meet(*sides[1], *sides[2], &x[2], &y[2]) && quad_meet(*sides[2], *sides[3], &x[3], &y[3]);
}

bool accept_scored(const QuadContext &ctx, const float x[4], const float y[4], const Side sides[4], int polarity,
                   bool broken)
{
    bool touches = false;
    int penalty = score(ctx, x, y, sides, &touches);
    if (penalty > 2)
        return false;
    float cx, cy;
    if (!quad_centre(x, y, &cx, &cy))
        return false;
    unsigned char qual = broken || penalty > 0 ? 2 : touches ? 1 : 0;
    quad_write(ctx, polarity, x, y, cx, cy, quad_area2(x, y), qual);
    return true;
}

bool closed_quad(const QuadContext &ctx, int i, int j, int k, int l, int polarity)
{
    const line_s *lines[4] = {&ctx.lines[i], &ctx.lines[j], &ctx.lines[k], &ctx.lines[l]};
    float x[4], y[4];
    if (!corners_of(lines, x, y))
        return false;
    Side sides[4];
    for (int s = 0; s < 4; ++s)
        sides[s] = Side{start_of(*lines[s]), end_of(*lines[s])};
    return accept_scored(ctx, x, y, sides, polarity, false);
}

bool is_corner(const QuadDir &p, const QuadDir &q)
{
    double d = double(quad_dot(p, q));
    return d * d < k_parallel2 * double(p.len2) * double(q.len2);
}

// Step 6: the first side made of the pieces m and i, m before i.
bool broken_side_quad(const QuadContext &ctx, int i, int j, int k, int l, int m, int polarity)
{
    const QuadDir &di = ctx.dirs[i], &dj = ctx.dirs[j], &dk = ctx.dirs[k], &dl = ctx.dirs[l], &dm = ctx.dirs[m];
    const line_s &li = ctx.lines[i], &lm = ctx.lines[m];
    double dot_im = double(quad_dot(di, dm));
    double sx = double(di.dx + dm.dx), sy = double(di.dy + dm.dy);
    double spanx = double(float(ctx.lines[l].x1) - float(ctx.lines[j].x0));
    double spany = double(float(ctx.lines[l].y1) - float(ctx.lines[j].y0));
    double span2 = spanx * spanx + spany * spany;
    bool on_one_line = std::fabs(distancepoint2line(li.x0, li.y0, lm.a, lm.b, lm.c)) < 10 ||
                       std::fabs(distancepoint2line(lm.x0, lm.y0, li.a, li.b, li.c)) < 10;
    if (!(dot_im > 0 && 9 * (sx * sx + sy * sy) > span2 && on_one_line && span2 > 900 && dj.len2 > 50 &&
          dk.len2 > 50 && dl.len2 > 50 && dot_im * dot_im > k_parallel2 * double(di.len2) * double(dm.len2) &&
          is_corner(di, dj) && is_corner(dj, dk) && is_corner(dk, dl) && is_corner(dl, dm) &&
          *ctx.count < QUAD_MAX_COUNT))
        return false;
    float x[4], y[4];
    if (!quad_meet(ctx.lines[l], lm, &x[0], &y[0]) || !quad_meet(li, ctx.lines[j], &x[1], &y[1]) ||
        !quad_meet(ctx.lines[j], ctx.lines[k], &x[2], &y[2]) || !quad_meet(ctx.lines[k], ctx.lines[l], &x[3], &y[3]))
        return false;
    Side sides[4] = {Side{start_of(lm), end_of(li)}, Side{start_of(ctx.lines[j]), end_of(ctx.lines[j])},
                     Side{start_of(ctx.lines[k]), end_of(ctx.lines[k])},
                     Side{start_of(ctx.lines[l]), end_of(ctx.lines[l])}};
    return accept_scored(ctx, x, y, sides, polarity, true);
}

// Steps 3.3 to 3.6 for one chain i, j, k, l: true when any quad was written for it.
bool search_fourth(const QuadContext &ctx, int i, int j, int k, int l, int polarity)
{
    int n = candidates_after(ctx.lines[l], 3);
    const std::vector<int> &ms = g_finder.candidates[3];
    bool closed = false;
    for (int c = 0; c < n; ++c)
        if (ms[size_t(c)] == i && quad_polarity(ctx.dirs[l], ctx.dirs[i]) == polarity && j > i && k > i && l > i)
            closed = true;
    bool written = false;
    for (int c = 0; c < n; ++c) {
        int m = ms[size_t(c)];
        if (quad_polarity(ctx.dirs[l], ctx.dirs[m]) != polarity || !passes_pretests(ctx, j, k, l, m))
            continue;
        if (closed) {
            if (m == i)
                written |= closed_quad(ctx, i, j, k, l, polarity);
        } else if (quad_find_mode_broken_side_on) {
            written |= broken_side_quad(ctx, i, j, k, l, m, polarity);
        }
    }
    if (!written && quad_find_mode_missing_corner_on && *ctx.count < QUAD_MAX_COUNT)
        written = quad_complete_missing_corner(ctx, i, j, k, l, polarity);
    return written;
}

void search_from(const QuadContext &ctx, int i)
{
    int nj = candidates_after(ctx.lines[i], 0);
    for (int cj = 0; cj < nj; ++cj) {
        int j = g_finder.candidates[0][size_t(cj)];
        if (j == i)
            continue;
        int polarity = quad_polarity(ctx.dirs[i], ctx.dirs[j]);
        int nk = candidates_after(ctx.lines[j], 1);
        for (int ck = 0; ck < nk; ++ck) {
            int k = g_finder.candidates[1][size_t(ck)];
            if (k == j || quad_polarity(ctx.dirs[j], ctx.dirs[k]) != polarity)
                continue;
            bool written = false;
            int nl = candidates_after(ctx.lines[k], 2);
            for (int cl = 0; cl < nl; ++cl) {
                int l = g_finder.candidates[2][size_t(cl)];
                if (l == j || l == k || quad_polarity(ctx.dirs[k], ctx.dirs[l]) != polarity)
                    continue;
                written |= search_fourth(ctx, i, j, k, l, polarity);
            }
            if (!written && quad_find_mode_border_chopping_side_on && *ctx.count < QUAD_MAX_COUNT)
                quad_complete_border(ctx, i, j, k, polarity);
        }
    }
}

} // namespace

void set_fea1_find_params(int width, int height)
{
    fea1_find_image_width = width;
    fea1_find_image_height = height;
}

int init_featype1_find(int width, int height, int max_lines)
{
    close_featype1_find();
    set_fea1_find_params(width, height);
    try {
        g_finder.max_lines = std::max(max_lines, 0);
        g_finder.original_lines.resize(size_t(g_finder.max_lines));
        g_finder.temp_lines.resize(size_t(g_finder.max_lines));
        g_finder.dirs.resize(size_t(g_finder.max_lines));
        for (auto &list : g_finder.candidates)
            list.resize(FEA0_PROCESS_MAX_WORK);
    } catch (const std::bad_alloc &) {
        printf("ERROR:init_featype1_find()\n");
        close_featype1_find();
        return -1;
    }
    quad_find_mode_broken_side_on = 1;
    quad_find_mode_border_chopping_side_on = 1;
    quad_find_mode_missing_corner_on = 1;
    return 0;
}

void close_featype1_find() { g_finder = FinderBuffers{}; }

void featype1_find(line_s *lines, int count, unsigned char *debug_image, int debug_code, quad_s *quads,
                   int *quad_count)
{
    // The debug codes' arrows and outlines go through drawing entries that draw nothing,
    // so the checkerboard is all a debug image shows.
    if (debug_code != -1 && debug_image)
        checkerboard(debug_image, fea1_find_image_width, fea1_find_image_height);
    if (!lines || !quads || !quad_count || g_finder.max_lines == 0)
        return;
    count = std::clamp(count, 0, g_finder.max_lines);
    int n = prepare_lines(lines, count);
    const line_s *prepared = g_finder.temp_lines.data();
    for (int i = 0; i < n; ++i)
        g_finder.dirs[size_t(i)] = quad_dir(prepared[i]);
    // The pixel count goes through a 32-bit float once, as the area tests compare in floats.
    long long pixels = (long long)float(fea1_find_image_width * fea1_find_image_height);
    QuadContext ctx{prepared, g_finder.dirs.data(), fea1_find_image_width, fea1_find_image_height, pixels, quads,
                    quad_count};
    for (int i = 0; i < n; ++i)
        search_from(ctx, i);
}

} // namespace nmspce_ptg5
