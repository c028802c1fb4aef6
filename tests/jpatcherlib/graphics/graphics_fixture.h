// What the drawing library's tests share: an offscreen ARGB surface with a
// context drawing into it, read back pixel by pixel as 8-bit colours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>

#include "jpatcherlib/graphics/jgraphics.h"

// An 8-bit colour, not premultiplied, as a pixel reads back.
struct Rgba8 {
    int r, g, b, a;
    bool operator==(const Rgba8 &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::ostream &operator<<(std::ostream &os, const Rgba8 &c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

constexpr Rgba8 k_clear{0, 0, 0, 0};
constexpr Rgba8 k_black{0, 0, 0, 255};
constexpr Rgba8 k_red{255, 0, 0, 255};
constexpr Rgba8 k_green{0, 255, 0, 255};
constexpr Rgba8 k_blue{0, 0, 255, 255};
constexpr Rgba8 k_white{255, 255, 255, 255};

// The 2 x 2 picture several tests draw and read: red, green on top; blue,
// white below.
const Rgba8 k_quad[2][2] = {{k_red, k_green}, {k_blue, k_white}};

// A new surface (the caller's) holding k_quad.
inline t_jsurface *quad_surface()
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 2, 2);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++) {
            const Rgba8 &c = k_quad[y][x];
            jgraphics_image_surface_set_pixel(s, x, y, {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0});
        }
    return s;
}

// A test name made of a case's description (letters and digits kept).
inline std::string case_name(const char *description)
{
    std::string name;
    for (const char *p = description; *p; p++)
        name += isalnum((unsigned char)*p) ? *p : '_';
    return name;
}

inline Rgba8 pixel_of(t_jsurface *s, long x, long y)
{
    t_jrgba c;
    jgraphics_image_surface_get_pixel(s, x, y, &c);
    auto byte = [](double v) { return (int)(v * 255.0 + 0.5); };
    return {byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha)};
}

// A box of pixels: left and top inclusive, right and bottom exclusive.
struct Box {
    long left, top, right, bottom;
    bool operator==(const Box &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Box &b)
{
    return os << "[" << b.left << ", " << b.top << " .. " << b.right << ", " << b.bottom << ")";
}

// A transparent surface of the size and a context on it (red source unless
// the test sets another). Both are freed with the fixture.
class Canvas {
public:
    explicit Canvas(long width = 40, long height = 40, double zoom = 1.0)
    {
        surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, width, height);
        g = zoom == 1.0 ? jgraphics_create(surface) : jgraphics_create_zoomed(surface, zoom);
        jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    }
    ~Canvas()
    {
        if (g)
            jgraphics_destroy(g);
        jgraphics_surface_destroy(surface);
    }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    Rgba8 at(long x, long y) const { return pixel_of(surface, x, y); }
    // The number of pixels whose alpha is not 0.
    long painted() const
    {
        long n = 0;
        for (long y = 0; y < jgraphics_image_surface_get_height(surface); y++)
            for (long x = 0; x < jgraphics_image_surface_get_width(surface); x++)
                n += at(x, y).a != 0;
        return n;
    }
    // The box around the pixels of at least that alpha; all -1 when none.
    Box painted_box(int min_alpha = 128) const
    {
        long l = -1, t = -1, r = -1, b = -1;
        for (long y = 0; y < jgraphics_image_surface_get_height(surface); y++)
            for (long x = 0; x < jgraphics_image_surface_get_width(surface); x++)
                if (at(x, y).a >= min_alpha) {
                    l = l < 0 ? x : std::min(l, x);
                    t = t < 0 ? y : std::min(t, y);
                    r = std::max(r, x + 1);
                    b = std::max(b, y + 1);
                }
        return {l, t, r, b};
    }

    t_jsurface *surface = nullptr;
    t_jgraphics *g = nullptr;
};

// The folder of the test files kept with the sources.
inline std::string fixture_folder()
{
    return std::string(ZUN_SOURCE_DIR) + "/tests/jpatcherlib/graphics/fixtures";
}
