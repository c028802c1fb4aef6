// The segment fitter of the edge stage: a contour of edge points is cut
// into straight segments by seeds of six points grown forwards and then
// backwards while the least-squares error stays small. It keeps running
// sums in single precision, so adding or dropping a point costs the same
// whatever the segment's length. Called by featype0_find for each contour.
#include "vtr.jpentagfixed/markerlib/featype0.h"
#include "vtr.jpentagfixed/markerlib/featype0_internal.h"
#include "vtr.jpentagfixed/markerlib/geometry.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace nmspce_ptg5 {

namespace {

// Running sums of the fit u = m v + q.
struct FitSums {
    float n = 0, su = 0, sv = 0, suu = 0, svv = 0, suv = 0;
};

struct Fit {
    float m, q, error;
};

void add_point(FitSums &s, float u, float v, float sign)
{
    s.n += sign;
    s.su += sign * u;
    s.sv += sign * v;
    s.suu += sign * u * u;
    s.svv += sign * v * v;
    s.suv += sign * u * v;
}

Fit refit(const FitSums &s)
{
    Fit f;
    f.m = (s.n * s.suv - s.su * s.sv) / (s.n * s.svv - s.sv * s.sv);
    f.q = (s.su - f.m * s.sv) / s.n;
    f.error = std::fabs(s.suu + f.m * f.m * s.svv + s.n * f.q * f.q - 2 * f.m * s.suv - 2 * f.q * s.su +
                        2 * f.m * f.q * s.sv);
    return f;
}

// The fitter's working state over one contour.
struct Fitter {
    const point_s *p;
    bool fit_y_on_x;
    bool trace;
    FitSums sums;
    float error = 0;

    float u(int i) const { return float(fit_y_on_x ? p[i].y : p[i].x); }
    float v(int i) const { return float(fit_y_on_x ? p[i].x : p[i].y); }
    void add(int i, float sign) { add_point(sums, u(i), v(i), sign); }

    // Adds point i when it raises the error little enough; forward growth also caps the mean error.
    bool grow(int i, bool forward)
    {
        add(i, 1);
        Fit f = refit(sums);
        float increase = f.error - error;
        if (trace) {
            printf(forward ? "down:added j=%d  x0,y0=%d,%d\n" : "up:added j=%d  x0,y0=%d,%d\n", i, p[i].x, p[i].y);
            printf(forward ? "down:error=%2f increase=%2f\n" : "up:error=%2f increase=%2f\n", double(f.error),
                   double(increase));
        }
        bool ok = increase / sums.n < 0.15f && increase < 1.5f && (!forward || f.error / sums.n < 1.5f);
        if (!ok) {
            add(i, -1);
            return false;
        }
        error = f.error;
        return true;
    }
};

void append_segment(const Fitter &f, int first, int last, bool reverse, line_s *lines, int *num_lines)
{
    Fit fit = refit(f.sums);
    float a, b, c;
    if (f.fit_y_on_x) {
        a = fit.m, b = -1, c = fit.q;
    } else {
        a = 1, b = -fit.m, c = -fit.q;
    }
    normalizeline_float(&a, &b, &c);
    float xs, ys, xe, ye;
    closestpointonline_float(float(f.p[first].x), float(f.p[first].y), a, b, c, &xs, &ys);
    closestpointonline_float(float(f.p[last].x), float(f.p[last].y), a, b, c, &xe, &ye);
    if (reverse) {
        std::swap(xs, xe);
        std::swap(ys, ye);
    }
    if (f.trace)
        printf("--total line first=%d last=%d  x0,y0=%d,%d  x1,y1=%d,%d\n", first, last, featype0_to_int(xs),
               featype0_to_int(ys), featype0_to_int(xe), featype0_to_int(ye));
    lines[*num_lines] = line_s{a, b, c, xs, ys, xe, ye};
    ++*num_lines;
}

// Copies the contour into chain order, in the stage's buffer when it is large enough.
const point_s *contour_in_order(const point_s *points, int start, int count, std::vector<point_s> &spare)
{
    point_s *out = featype0_temp_points(count);
    if (!out) {
        spare.resize(size_t(count));
        out = spare.data();
    }
    int at = start;
    for (int i = 0; i < count; ++i) {
        out[i] = points[at];
        at = points[at].next;
    }
    return out;
}

void paint_contour(const point_s *p, int n, unsigned char *debug_image, int width, int height)
{
    for (int i = 0; i < n; ++i)
        if (p[i].x >= 0 && p[i].x < width && p[i].y >= 0 && p[i].y < height)
            debug_image[p[i].y * width + p[i].x] = 255;
}

} // namespace

int featype0_to_int(float value)
{
    if (!(value > -2e9f && value < 2e9f))
        return 0;
    return int(value);
}

int chain2lines_thesis96_fast_float(const point_s *points, int start, int count, unsigned char fit_y_on_x,
                                    unsigned char reverse, line_s *lines, int *num_lines,
                                    unsigned char *debug_image, int width, int height, int debug_mode,
                                    int max_lines)
{
    if (!points || !lines || !num_lines || count <= 0)
        return 0;
    std::vector<point_s> spare;
    const point_s *p = contour_in_order(points, start, count, spare);
    Fitter f{p, fit_y_on_x == 1, debug_mode == 1, {}, 0};
    if (debug_image && (debug_mode == 0 || debug_mode == 1)) {
        memset(debug_image, 0, size_t(width) * size_t(height));
        if (debug_mode == 0)
            paint_contour(p, count, debug_image, width, height);
    }
    if (f.trace)
        printf("-------------num_points=%d\n", count);
    int appended = 0;
    int i = 0, prev_last = 0;
    while (i + 5 < count && *num_lines < max_lines) {
        int first = i, last = i + 5;
        f.sums = FitSums{};
        for (int k = first; k <= last; ++k)
            f.add(k, 1);
        f.error = refit(f.sums).error;
        if (f.trace) {
            printf("5point seed j=%d  x0,y0=%d,%d\n", i, p[i].x, p[i].y);
            printf("error=%2f\n", double(f.error));
        }
        // A degenerate seed has a non-finite error and fails here like any poor one.
        if (!(f.error / f.sums.n < 0.2f)) {
            ++i;
            continue;
        }
        if (f.trace)
            printf("---selected---first=%d  last=%d\n", first, last);
        while (last + 1 < count && f.grow(last + 1, true))
            ++last;
        while (first > prev_last && f.grow(first - 1, false))
            --first;
        append_segment(f, first, last, reverse == 1, lines, num_lines);
        ++appended;
        prev_last = last;
        i = last + 2;
    }
    return appended;
}

int fea0_find_list_copy(const line_s *source, int count, line_s *destination, int *count_out)
{
    for (int i = 0; i < count; ++i)
        destination[i] = source[i];
    *count_out = count;
    return count;
}

void draw_fea0s(unsigned char *, int, int, const line_s *, int, unsigned char, double, double) {}

void lf_fatal(const char *message)
{
    fputs(message, stdout);
    fflush(stdout);
}

} // namespace nmspce_ptg5
