// Code sampling: one candidate quad becomes zero or more marker results.
// A threshold from eight points around the border, 3 x 3 patches at the
// 25 cell centres, the code in its four quarter turns through the
// decoder, and a second, higher threshold only when nothing decoded.
#include "vtr.jpentagfixed/markerlib/ptg5_internal.h"

#include <cstring>

#include "vtr.jpentagfixed/markerlib/ptg5_coding.h"

namespace nmspce_ptg5 {

namespace {

constexpr double k_first_centre = 0.214286, k_cell_step = 0.142857, k_last_centre = 0.843;
constexpr double k_patch_step = 0.02;

struct Sampler {
    const unsigned char *image;
    char colour;
    const homography_s &H;
    int fetch(double u, double v) const
    {
        return pentag_quad_fetch_pixel(image, pentag_width, pentag_height, colour, H, u, v);
    }
};

// The two thresholds from the points just inside and just outside the border.
void thresholds(const Sampler &s, int *t1, int *t2)
{
    static constexpr double points[8][2] = {{0.1, 0.1},   {0.1, 0.9}, {0.9, 0.1}, {0.9, 0.9},
                                            {-0.1, -0.1}, {-0.1, 1.1}, {1.1, -0.1}, {1.1, 1.1}};
    int sum = 0, n = 0;
    for (const auto &p : points) {
        int value = s.fetch(p[0], p[1]);
        if (value != -1) {
            sum += value;
            ++n;
        }
    }
    *t1 = n ? (2 * sum) / (3 * n) : 0;
    *t2 = n ? sum / n : 10;
}

// The 25 cell values; a cell with no pixel repeats the one before it (0 for the first).
void sample_cells(const Sampler &s, int cells[PTG5_CODE_LENGTH])
{
    int k = 0, last = 0;
    for (double cv = k_first_centre; cv <= k_last_centre && k < PTG5_CODE_LENGTH; cv += k_cell_step)
        for (double cu = k_first_centre; cu <= k_last_centre && k < PTG5_CODE_LENGTH; cu += k_cell_step) {
            int sum = 0, n = 0;
            for (double v = cv - k_patch_step; v <= cv + k_patch_step; v += k_patch_step)
                for (double u = cu - k_patch_step; u <= cu + k_patch_step; u += k_patch_step) {
                    int value = s.fetch(u, v);
                    if (value != -1) {
                        sum += value;
                        ++n;
                    }
                }
            if (n)
                last = sum / n;
            cells[k++] = last;
        }
    for (; k < PTG5_CODE_LENGTH; ++k)
        cells[k] = last;
}

// H turned by k quarter turns, so that it carries the unit square onto result corners 0..3.
homography_s turned(const homography_s &H, int k)
{
    const double *h = H.h;
    homography_s out{};
    switch (k) {
    case 1:
        out = {{h[1], -h[0], h[2] + h[0], h[4], -h[3], h[5] + h[3], h[7], -h[6], h[8] + h[6]}};
        break;
    case 2:
        out = {{-h[0], -h[1], h[2] + h[0] + h[1], -h[3], -h[4], h[5] + h[3] + h[4], -h[6], -h[7],
                h[8] + h[6] + h[7]}};
        break;
    case 3:
        out = {{-h[1], h[0], h[2] + h[1], -h[4], h[3], h[5] + h[4], -h[7], h[6], h[8] + h[7]}};
        break;
    default:
        out = H;
    }
    return out;
}

void emit(const Ptg5Results &r, int marker, int k, const double cx[4], const double cy[4], const quad_s &quad,
          const homography_s &H)
{
    const int m = *r.count;
    r.ids[m] = marker;
    for (int j = 0; j < 4; ++j) {
        r.x[j][m] = cx[(k + j) % 4];
        r.y[j][m] = cy[(k + j) % 4];
    }
    r.size[m] = quad.area2 * 0.5;
    pentag_internal_marker_homog[m] = turned(H, k);
    ++*r.count;
}

// Thresholds the cells, decodes the four turns and emits each that decodes; the number emitted.
int decode_turns(const int cells[PTG5_CODE_LENGTH], int threshold, const double cx[4], const double cy[4],
                 const quad_s &quad, const homography_s &H, const Ptg5Results &r)
{
    char code[64], turns[4][64];
    for (int k = 0; k < PTG5_CODE_LENGTH; ++k)
        code[k] = cells[k] > threshold ? '1' : '0';
    code[PTG5_CODE_LENGTH] = '\0';
    rotate_code5(code, turns[0], turns[1], turns[2], turns[3]);
    int emitted = 0;
    for (int k = 0; k < 4; ++k) {
        unsigned char corrected = 0;
        int marker = ptg5_decode(turns[k], &corrected);
        if (marker == -1)
            continue;
        ++emitted;
        if (*r.count < PTG5_MAX_RESULTS)
            emit(r, marker, k, cx, cy, quad, H);
    }
    return emitted;
}

} // namespace

int pentag_quad_fetch_pixel(const unsigned char *image, int width, int height, char colour, homography_s H,
                            double u, double v)
{
    double x = 0, y = 0;
    if (forward_homography(u, v, &H, &x, &y) != 0)
        return -1;
    // Bounds are checked in double first: a far point must not overflow the conversion.
    x += 0.5;
    y += 0.5;
    if (!(x > -1.0 && x < double(width) && y > -1.0 && y < double(height)))
        return -1;
    const int column = int(x), row = int(y);
    if (column < 0 || column >= width || row < 0 || row >= height)
        return -1;
    const size_t at = size_t(row) * size_t(width) + size_t(column);
    if (!colour)
        return image[at];
    return image[3 * at] + image[3 * at + 1] + image[3 * at + 2];
}

void rotate_code5(const char *source, char *out0, char *out1, char *out2, char *out3)
{
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            out0[r * 5 + c] = source[r * 5 + c];
            out1[r * 5 + c] = source[c * 5 + 4 - r];
            out2[r * 5 + c] = source[(4 - r) * 5 + 4 - c];
            out3[r * 5 + c] = source[(4 - c) * 5 + r];
        }
    out0[25] = out1[25] = out2[25] = out3[25] = '\0';
}

void pentag_sample_quad(const unsigned char *image, char colour, const quad_s &quad, const Ptg5Results &results)
{
    static constexpr int order[4] = {0, 3, 2, 1};
    double cx[4], cy[4];
    for (int j = 0; j < 4; ++j) {
        cx[j] = quad.x[order[j]];
        cy[j] = quad.y[order[j]];
    }
    homography_s H{};
    find_forward_homography(cx[0], cy[0], cx[1], cy[1], cx[2], cy[2], cx[3], cy[3], 1.0, 1.0, &H);
    const Sampler s{image, colour, H};
    int t1 = 0, t2 = 0, cells[PTG5_CODE_LENGTH];
    thresholds(s, &t1, &t2);
    sample_cells(s, cells);
    if (decode_turns(cells, t1, cx, cy, quad, H, results) == 0)
        decode_turns(cells, t2, cx, cy, quad, H, results);
}

} // namespace nmspce_ptg5
