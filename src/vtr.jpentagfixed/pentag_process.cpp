// The compositor's frame: the output and the detector's colour copy in one
// pass, one detection, then each overlay placed on its marker, inverted
// once and drawn by inverse mapping over the box around its corners, with
// nearest-pixel sampling and the edge weight and blending per pixel. A
// frame allocates nothing: the detector's results live in fixed storage.
#include "vtr.jpentagfixed/pentag_process.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "vtr.jpentagfixed/markerlib/ptg5.h"
#include "vtr.jpentagfixed/markerlib/ptg5_entry.h"
#include "vtr.jpentagfixed/pentag.h"
#include "vtr.jpentagfixed/pentag_homography.h"
#include "vtr.jpentagfixed/pentag_internal.h"

namespace {

constexpr int k_room = 1024;              // results a frame the arrays hold
constexpr float k_focal_length = 350.0f;  // the camera the height displacement assumes, for every size
constexpr float k_ramp_pixels = 2.5f;     // the soft edge's width in box pixels

// The detector's results of the frame in progress.
struct Results {
    int ids[k_room];
    double corner[8][k_room];   // x0, y0, x1, y1, x2, y2, x3, y3
    double size[k_room];
};
Results g_results;

// A float truncated toward zero, kept within a range whose differences an int holds; NaN is 0.
int trunc_int(float v)
{
    constexpr float k_limit = float(1 << 30);
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -k_limit, k_limit));
}

int trunc_int(double v) { return trunc_int(float(std::clamp(v, -1e9, 1e9))); }

unsigned char byte_of(float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f)); }

// The output starts as the frame or the chroma key; the detector reads the frame's colour bytes.
void prepare_frame(unsigned char *out, const unsigned char *frame, bool live)
{
    const size_t pixels = size_t(imageIn->width) * size_t(imageIn->height);
    const unsigned char key[4] = {static_cast<unsigned char>(chromaKeyColor[3]),
                                  static_cast<unsigned char>(chromaKeyColor[0]),
                                  static_cast<unsigned char>(chromaKeyColor[1]),
                                  static_cast<unsigned char>(chromaKeyColor[2])};
    unsigned char *rgb = imageIn->data;
    for (size_t p = 0; p < pixels; ++p) {
        const unsigned char *in = frame + 4 * p;
        memcpy(out + 4 * p, live ? in : key, 4);
        memcpy(rgb + 3 * p, in + 1, 3);
    }
}

// The divisors that scale overlay i on its marker: its scalings' reciprocals, corrected for the
// image's aspect by the compositor's mode.
void divisors(const PenTag *a, int i, float *xdiv, float *ydiv)
{
    *xdiv = 1.0f / a->overlayXScaling[i];
    *ydiv = 1.0f / a->overlayYScaling[i];
    const image *rec = a->imageArray[i];
    float aspect = float(rec->width) * (1.0f / float(rec->height));
    if (std::fabs(double(aspect) - 1.0) < 0.05)
        aspect = 1.0f;   // nearly square images are left as they are
    if (a->correctAspectRatio > 0) {
        if (aspect > 1.0f)
            *xdiv *= aspect;
        else if (aspect < 1.0f)
            *ydiv /= aspect;
    } else if (a->correctAspectRatio < 0) {
        if (aspect > 1.0f)
            *xdiv /= aspect;
        else if (aspect < 1.0f)
            *ydiv *= aspect;
    }
}

// The box around the overlay's corners as placed, in frame pixels, before clamping.
struct Box {
    int lowX, highX, lowY, highY;
};

Box corner_box(const float *G, int W, int H)
{
    const float corners[4][2] = {
        {G[2] / G[8], G[5] / G[8]},
        {(G[0] + G[2]) / (G[6] + G[8]), (G[3] + G[5]) / (G[6] + G[8])},
        {(G[1] + G[2]) / (G[7] + G[8]), (G[4] + G[5]) / (G[7] + G[8])},
        {(G[0] + G[1] + G[2]) / (G[6] + G[7] + G[8]), (G[3] + G[4] + G[5]) / (G[6] + G[7] + G[8])},
    };
    Box b{W, 0, H, 0};
    for (const auto &c : corners) {
        const int x = trunc_int(c[0]), y = trunc_int(c[1]);
        b.lowX = std::min(b.lowX, x);
        b.lowY = std::min(b.lowY, y);
        b.highX = std::max(b.highX, x);
        b.highY = std::max(b.highY, y);
    }
    return b;
}

void clamp_box(Box &b, int W, int H)
{
    if (b.highX >= W)
        b.highX = W - 1;
    if (b.lowX < 0)
        b.lowX = 0;
    if (b.highY >= H)
        b.highY = H - 1;
    if (b.lowY < 0)
        b.lowY = 0;
}

// What the pixel loop of one overlay needs, held by value: the output's bytes may alias
// anything, and the loop must not read the matrix back after every store.
struct Drawing {
    float M[9];                 // the placed homography's inverse
    const unsigned char *overlay;
    int ow, oh;
    size_t overlay_bytes;
    float wx, wy;               // 2.5 box pixels, as fractions of the overlay
    bool narrow_ramps;          // wx <= 1 - wx and wy <= 1 - wy
};

// The soft edge's weight at (u, v): it rises from 0 at the overlay's border to 1. A coordinate
// at least the ramp's width inside needs no quotient: it would be 1 or more, and the weight is
// at most 1. For a ramp narrower than half the overlay, that is wx <= u and wx <= 1 - u (and
// so for v), tested first, as most pixels lie there.
inline float edge_weight(const Drawing &d, float u, float v)
{
    if (d.narrow_ramps && u >= d.wx && 1.0f - u >= d.wx && v >= d.wy && 1.0f - v >= d.wy)
        return 1.0f;
    const float ax = u <= 0.5f ? std::min(u, d.wx) : std::min(1.0f - u, 1.0f - d.wx);
    const float ay = v <= 0.5f ? std::min(v, d.wy) : std::min(1.0f - v, 1.0f - d.wy);
    const float qx = ax >= d.wx ? 1.0f : float(double(ax) / double(d.wx));
    const float qy = ay >= d.wy ? 1.0f : float(double(ay) / double(d.wy));
    return qy < qx ? qy : qx;   // both at most 1
}

// One pixel of the box: the overlay pixel it maps to, weighted and blended into o. A weight
// or a factor of exactly 1 leaves the value as it is, so its mix is not computed.
template <bool Antialiasing, bool Blending>
inline void draw_pixel(const Drawing &d, float u, float v, unsigned char *o)
{
    const int column = int(float(d.ow) * u), row = int(float(d.oh) * v);
    const size_t offset = (size_t(column) + size_t(row) * size_t(d.ow)) * 4;
    if (offset >= d.overlay_bytes)
        return;
    const unsigned char *p = d.overlay + offset;
    // Blended, an alpha of 0 keeps the output's colour and 255 (a factor of exactly 1) takes
    // the overlay's, whatever the weight did to it.
    if (Blending && p[0] == 0)
        return;
    const float a = Antialiasing ? edge_weight(d, u, v) : 1.0f;
    if (a == 1.0f && (!Blending || p[0] == 255)) {
        if (Blending)
            memcpy(o + 1, p + 1, 3);   // the output's alpha stays
        else
            memcpy(o, p, 4);
        return;
    }
    if (!Blending)
        o[0] = p[0];
    const float alpha = Blending ? float(double(p[0]) * 0.0039215686274509803) : 1.0f;
    for (int c = 1; c < 4; ++c) {
        float value = p[c];
        const float old = o[c];
        if (Antialiasing && a != 1.0f)
            value = value * a + (1.0f - a) * old;
        if (Blending && alpha != 1.0f)
            value = value * alpha + (1.0f - alpha) * old;
        o[c] = byte_of(value);
    }
}

constexpr int k_run = 64;   // pixels of a row mapped at once

// The inverse mapping of a run of pixels of one row (a whole run, also past the box's end),
// kept apart from the drawing so that the compiler can do it several pixels at a time; each
// pixel's arithmetic is the same.
void map_run(const float *M, float ru, float rv, float rw, int x0, float *u, float *v)
{
    for (int k = 0; k < k_run; ++k) {
        const float fx = float(x0 + k);
        const float w = 1.0f / (fx * M[6] + rw);
        u[k] = (fx * M[0] + ru) * w;
        v[k] = (fx * M[3] + rv) * w;
    }
}

template <bool Antialiasing, bool Blending>
void draw_box(unsigned char *out, int W, const Box &b, const Drawing d)
{
    const float *M = d.M;
    float u[k_run], v[k_run];
    for (int y = b.lowY; y < b.highY; ++y) {
        const float fy = float(y);
        const float ru = fy * M[1] + M[2], rv = fy * M[4] + M[5], rw = fy * M[7] + M[8];
        unsigned char *row = out + size_t(y) * size_t(W) * 4;
        for (int x0 = b.lowX; x0 < b.highX; x0 += k_run) {
            const int n = std::min(k_run, b.highX - x0);
            map_run(M, ru, rv, rw, x0, u, v);
            for (int k = 0; k < n; ++k)
                if (u[k] >= 0.0f && u[k] < 1.0f && v[k] >= 0.0f && v[k] < 1.0f)
                    draw_pixel<Antialiasing, Blending>(d, u[k], v[k], row + size_t(x0 + k) * 4);
        }
    }
}

void draw_box(unsigned char *out, int W, const Box &b, const Drawing &d, bool antialiasing, bool blending)
{
    if (antialiasing)
        blending ? draw_box<true, true>(out, W, b, d) : draw_box<true, false>(out, W, b, d);
    else
        blending ? draw_box<false, true>(out, W, b, d) : draw_box<false, false>(out, W, b, d);
}

} // namespace

int pentag_draw_overlay(unsigned char *out, const unsigned char *overlay, int i, const float F[9])
{
    PenTag *a = pPTG5;
    if (!pentag_require(a != nullptr, "pPTG5 != NULL") ||
        !pentag_require(0 <= i && i < a->markerNum, "0<=marker_index && marker_index < a->markerNum") ||
        !pentag_require(out != nullptr && F != nullptr, "out != NULL && F != NULL"))
        return -1;
    const int W = imageIn->width, H = imageIn->height;
    float xdiv, ydiv;
    divisors(a, i, &xdiv, &ydiv);
    float *G = vtr_poi_matrixG;
    adjust_homography(F, a->overlayXOffset[i], a->overlayYOffset[i], xdiv, ydiv, G);
    adjust_homography_for_height(G, k_focal_length, -a->overlayHeight[i], vtr_poi_matrixG2);
    memcpy(G, vtr_poi_matrixG2, 9 * sizeof(float));

    Box b = corner_box(G, W, H);
    // The centre of the overlay as it will be drawn, before the box is cut to the frame.
    a->xCentre[i] = trunc_int(double(b.lowX) + (double(b.highX) - double(b.lowX)) * 0.5);
    a->yCentre[i] = trunc_int(double(b.lowY) + (double(b.highY) - double(b.lowY)) * 0.5);
    clamp_box(b, W, H);

    // A singular placement has no inverse: drawing through the previous overlay's would put
    // this one on another marker.
    float *M = vtr_poi_matrixH;
    if (invert_3x3_matrix(G[0], G[1], G[2], G[3], G[4], G[5], G[6], G[7], G[8], &M[0], &M[1], &M[2], &M[3], &M[4],
                          &M[5], &M[6], &M[7], &M[8]) != 0 ||
        !overlay)
        return -1;
    const image *rec = a->imageArray[i];
    Drawing d{{}, overlay, rec->width, rec->height, size_t(rec->width) * size_t(rec->height) * 4, 0.0f, 0.0f, false};
    memcpy(d.M, M, sizeof d.M);
    if (b.lowX < b.highX)
        d.wx = (1.0f / float(b.highX - b.lowX)) * k_ramp_pixels;
    if (b.lowY < b.highY)
        d.wy = (1.0f / float(b.highY - b.lowY)) * k_ramp_pixels;
    d.narrow_ramps = d.wx <= 1.0f - d.wx && d.wy <= 1.0f - d.wy;
    draw_box(out, W, b, d, a->useAntialiasing != 0, a->useAlphablending != 0);
    return 0;
}

void vek_pentag_process_overlay_images(unsigned char *out, const unsigned char *frame,
                                       const unsigned char *const *overlay_images, int overlay_count,
                                       char live_video)
{
    if (!pentag_require(pPTG5 != nullptr, "pPTG5 != NULL") ||
        !pentag_require(0 < overlay_count && overlay_count <= pPTG5->markerNum,
                        "0 < overlay_count && overlay_count <= pPTG5->markerNum") ||
        !pentag_require(out != nullptr, "out != NULL") || !pentag_require(frame != nullptr, "frame != NULL") ||
        !pentag_require(overlay_images != nullptr, "overlay_images != NULL"))
        return;
    prepare_frame(out, frame, live_video != 0);
    Results &r = g_results;
    int count = 0;
    ptg5_find_marker(imageIn->data, char(imageIn->colour), r.ids, r.corner[0], r.corner[1], r.corner[2],
                     r.corner[3], r.corner[4], r.corner[5], r.corner[6], r.corner[7], r.size, &count);
    count = std::clamp(count, 0, k_room);
    PenTag *a = pPTG5;
    for (int i = 0; i < overlay_count; ++i) {
        int chosen = -1;
        for (int j = 0; j < count; ++j)
            if (r.ids[j] == a->markerId[i])
                chosen = j;   // the last result of that number wins
        a->isDetected[i] = chosen >= 0;
        if (chosen < 0)
            continue;
        a->sizeEstimate[i] = trunc_int(r.size[chosen]);
        // Only the first results keep a homography: a later one would be drawn through
        // whatever the matrix held before, so it is recorded at its corners' centre, not drawn.
        if (chosen >= nmspce_ptg5::PTG5_MAX_RESULTS) {
            double lx = r.corner[0][chosen], hx = lx, ly = r.corner[1][chosen], hy = ly;
            for (int k = 1; k < 4; ++k) {
                lx = std::min(lx, r.corner[2 * k][chosen]);
                hx = std::max(hx, r.corner[2 * k][chosen]);
                ly = std::min(ly, r.corner[2 * k + 1][chosen]);
                hy = std::max(hy, r.corner[2 * k + 1][chosen]);
            }
            a->xCentre[i] = trunc_int((lx + hx) * 0.5);
            a->yCentre[i] = trunc_int((ly + hy) * 0.5);
            continue;
        }
        float *F = vtr_poi_matrixF;
        ptg5_get_marker_homography(chosen, &F[0], &F[1], &F[2], &F[3], &F[4], &F[5], &F[6], &F[7], &F[8]);
        pentag_draw_overlay(out, overlay_images[i], i, F);
    }
}

void vek_pentag_process_six_overlay_images(unsigned char *out, const unsigned char *frame, const unsigned char *o0,
                                           const unsigned char *o1, const unsigned char *o2,
                                           const unsigned char *o3, const unsigned char *o4,
                                           const unsigned char *o5, char live_video)
{
    const unsigned char *const overlays[6] = {o0, o1, o2, o3, o4, o5};
    vek_pentag_process_overlay_images(out, frame, overlays, 6, live_video);
}

void vek_draw_antialiasing_line(float x0, float y0, float x1, float y1, const image *im, unsigned char *out)
{
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!im || !out || !(double(length) >= 0.001 && x1 > x0 && y1 > y0) || std::isinf(length))
        return;
    const float sx = dx / length, sy = dy / length;
    const size_t bytes = im->width > 0 && im->height > 0 ? size_t(im->width) * size_t(im->height) * 4 : 0;
    // One point a pixel of length; a step too small to move a far-off point ends the line.
    const double steps = std::ceil(double(length)) + 1;
    float x = x0, y = y0;
    for (double n = 0; n < steps; ++n) {
        const long long offset = (static_cast<long long>(trunc_int(y)) * im->width + trunc_int(x)) * 4;
        if (offset >= 0 && size_t(offset) < bytes) {
            unsigned char *p = out + offset;
            p[0] = 255;
            p[1] = 255;
            p[2] = 0;
            p[3] = 0;
        }
        const float nx = x + sx, ny = y + sy;
        if (nx == x && ny == y)
            break;
        x = nx;
        y = ny;
        if (!(x < x1 && y < y1))
            break;
    }
}

void vek_do_antialiasing(const float *x, const float *y, const image *im, unsigned char *out)
{
    if (!x || !y)
        return;
    static constexpr int k_path[5] = {0, 2, 3, 1, 0};
    for (int s = 0; s < 4; ++s)
        vek_draw_antialiasing_line(x[k_path[s]], y[k_path[s]], x[k_path[s + 1]], y[k_path[s + 1]], im, out);
}
