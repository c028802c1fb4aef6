// Frames for the compositor's tests: four-byte pixels (alpha, red, green,
// blue) on a plain background, with markers drawn from the marker
// library's own images through the homography that carries the marker's
// unit square onto four given corners (corner 0 the marker's own top-left,
// then clockwise on screen), and overlay images of plain colours or
// quadrants.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "vtr.jpentagfixed/markerlib/homography.h"
#include "vtr.jpentagfixed/markerlib/ptg5_marker.h"

namespace marker_frames {

using namespace nmspce_ptg5;

using Pixel = std::array<unsigned char, 4>;   // alpha, red, green, blue

// Corners x0, y0 .. x3, y3 of a marker in frame pixels (pixel (0, 0) covers [0, 1) x [0, 1)).
struct Quad {
    double x[4], y[4];
};

// An axis-aligned square of the given side whose corner 0 lies at the marker's top-left,
// turned by quarter turns clockwise about its centre.
inline Quad square(double left, double top, double side, int turns = 0)
{
    const double xs[4] = {left, left + side, left + side, left}, ys[4] = {top, top, top + side, top + side};
    Quad q;
    for (int j = 0; j < 4; ++j) {
        const int k = (j + turns) % 4;
        q.x[j] = xs[k];
        q.y[j] = ys[k];
    }
    return q;
}

// The homography that carries the unit square onto the quad.
inline homography_s unit_to(const Quad &q)
{
    homography_s H{};
    find_forward_homography(q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3], 1.0, 1.0, &H);
    return H;
}

// Where (u, v) of the marker's unit square lands in the frame.
inline void at(const Quad &q, double u, double v, int *x, int *y)
{
    homography_s H = unit_to(q);
    double X, Y;
    forward_homography(u, v, &H, &X, &Y);
    *x = int(std::floor(X));
    *y = int(std::floor(Y));
}

struct Frame {
    int width, height;
    std::vector<unsigned char> pixels;
    Frame(int w, int h, Pixel fill = {255, 255, 255, 255}) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4)
    {
        for (size_t p = 0; p < size_t(w) * size_t(h); ++p)
            std::copy(fill.begin(), fill.end(), pixels.begin() + long(4 * p));
    }
    Pixel pixel(int x, int y) const
    {
        const unsigned char *p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    unsigned char *data() { return pixels.data(); }
    const unsigned char *data() const { return pixels.data(); }
};

// Draws a marker's 70 x 70 image onto the quad, sampled at pixel centres; alpha is left alone.
inline void draw_marker(Frame &f, int marker, const Quad &q)
{
    std::vector<unsigned char> image(70 * 70);
    nmspce_ptg5::ptg5_create_marker(marker, 10, image.data());
    homography_s H = unit_to(q), inverse{};
    find_inverse_homography(&H, &inverse);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            double u, v;
            forward_homography(x + 0.5, y + 0.5, &inverse, &u, &v);
            if (!(u >= 0 && u < 1 && v >= 0 && v < 1))
                continue;
            const unsigned char grey = image[size_t(int(v * 70)) * 70 + size_t(int(u * 70))];
            unsigned char *p = &f.pixels[(size_t(y) * size_t(f.width) + size_t(x)) * 4];
            p[1] = p[2] = p[3] = grey;
        }
}

// An overlay image of one colour.
inline Frame plain(int w, int h, Pixel colour) { return Frame(w, h, colour); }

// An overlay image of four quadrants: top-left, top-right, bottom-left, bottom-right.
inline Frame quadrants(int w, int h, const Pixel colours[4])
{
    Frame f(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel &c = colours[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
            std::copy(c.begin(), c.end(), f.pixels.begin() + long((size_t(y) * size_t(w) + size_t(x)) * 4));
        }
    return f;
}

// The area of the quad in square pixels.
inline double area(const Quad &q)
{
    double a = 0;
    for (int j = 0; j < 4; ++j)
        a += q.x[j] * q.y[(j + 1) % 4] - q.x[(j + 1) % 4] * q.y[j];
    return std::fabs(a) / 2;
}

} // namespace marker_frames
