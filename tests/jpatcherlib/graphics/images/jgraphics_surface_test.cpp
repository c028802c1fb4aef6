// Image surfaces: creation and its failures, surfaces over the caller's
// pixels, pixel access kept inside the surface, clearing, scrolling, the
// device offset, and drawing surfaces into contexts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console_capture.h"
#include "core/kernel/base/post.h"
#include "../graphics_fixture.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

namespace {

// Written out because standard C++ does not promise M_PI. DrawFollowsARotation halves it for its
// quarter turn.
constexpr double k_pi = 3.14159265358979323846;

TEST(Surface, FormatsAndSizes)
{
    struct Case {
        t_jgraphics_format format;
        long width, height;
        long w, h, pixelstride;
    };
    // The columns are the format and size asked for, then the size and bytes per pixel expected. A
    // zero width or height becomes 1, so 0 by 5 gives 1 by 5, and the cast value 9 is stored at
    // one byte a pixel, as A8 is.
    const Case cases[] = {
        {JGRAPHICS_FORMAT_ARGB32, 3, 2, 3, 2, 4}, {JGRAPHICS_FORMAT_RGB24, 3, 2, 3, 2, 3},
        {JGRAPHICS_FORMAT_A8, 3, 2, 3, 2, 1},     {(t_jgraphics_format)9, 3, 2, 3, 2, 1},
        {JGRAPHICS_FORMAT_ARGB32, 0, 5, 1, 5, 4}, {JGRAPHICS_FORMAT_ARGB32, 4, 0, 4, 1, 4},
    };
    for (const Case &k : cases) {
        t_jsurface *s = jgraphics_image_surface_create(k.format, k.width, k.height);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(jgraphics_image_surface_get_width(s), k.w);
        EXPECT_EQ(jgraphics_image_surface_get_height(s), k.h);
        long linestride = 0, pixelstride = 0;
        // Locks by the expected size, not the requested one, so the 0 by 5 case asks for the 1 by
        // 5 pixels that exist. The call is also how the test learns the pixel stride.
        EXPECT_NE(jgraphics_image_surface_lockpixels(s, 0, 0, k.w, k.h, &linestride, &pixelstride), nullptr);
        jgraphics_image_surface_unlockpixels(s, nullptr);
        EXPECT_EQ(pixelstride, k.pixelstride);
        // Cleared: transparent, or black where there is no alpha.
        EXPECT_EQ(pixel_of(s, 0, 0), k.format == JGRAPHICS_FORMAT_RGB24 ? k_black : k_clear);
        jgraphics_surface_destroy(s);
    }
    EXPECT_EQ(jgraphics_image_surface_get_width(nullptr), 0);
}

TEST(Surface, ImagesThatCannotBeMadeAreReported)
{
    // Has to exist before the calls below, since it counts the errors they post.
    ConsoleCapture cap;
    EXPECT_EQ(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, -1, 10), nullptr);
    // At 4 bytes a pixel this would take 50000 * 50000 * 4 = 10,000,000,000 bytes. The error must
    // name the requested size.
    EXPECT_EQ(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 50000, 50000), nullptr);
    EXPECT_TRUE(cap.contains(POST_KIND_ERROR,
                             "jgraphics_image_surface_create: can't allocate an image of 50000 by 50000 pixels"));
    // One error for each refusal: the negative width is reported too, though only the second text
    // is compared.
    EXPECT_EQ(cap.count(POST_KIND_ERROR), 2u);
}

// Counts the calls of the free function made with it as the argument.
struct FreeLog {
    // Read before and after the surface is destroyed, to show when the pixels are handed back and
    // that it happens once.
    int calls = 0;
};

// Matches the free function's signature. The argument must point to a FreeLog that outlives the
// surface.
void log_free(void *arg)
{
    ((FreeLog *)arg)->calls++;
}

TEST(Surface, OverTheCallersPixelsDrawsThereAndHandsThemBack)
{
    // 64 bytes of image and 16 guard bytes make 80. The guard value 0xEE differs from what
    // clearing or the white writes below would leave.
    std::vector<unsigned char> pixels(4 * 4 * 4 + 16, 0xEE);   // 4 x 4 ARGB, then guard bytes
    std::memset(pixels.data(), 0, 64);
    FreeLog log;
    t_jsurface *s = jgraphics_image_surface_create_for_data(pixels.data(), JGRAPHICS_FORMAT_ARGB32, 4, 4, 16,
                                                            log_free, &log);
    ASSERT_NE(s, nullptr);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_rgba(g, 1, 0.5, 0, 1);
    jgraphics_rectangle(g, 1, 1, 1, 1);
    jgraphics_fill(g);
    // Row 1 at 16 bytes a row plus pixel 1 at 4 bytes is offset 20. Reading the vector directly
    // shows that the fill went into the caller's memory and not into a copy.
    const unsigned char *p = &pixels[1 * 16 + 1 * 4];
    EXPECT_EQ(p[0], 0);     // blue first
    // 0.5 * 255 is 127.5, which is rounded up to 128.
    EXPECT_EQ(p[1], 128);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 255);

    // Unchecked, (4, 3) would land at 3 * 16 + 4 * 4 = 64 and (0, 4) at 4 * 16 = 64. Both are the
    // first guard byte, so the loop below would notice the write.
    jgraphics_image_surface_set_pixel(s, 4, 3, {1, 1, 1, 1});   // outside: refused
    jgraphics_image_surface_set_pixel(s, -1, 0, {1, 1, 1, 1});
    jgraphics_image_surface_set_pixel(s, 0, 4, {1, 1, 1, 1});
    for (size_t i = 64; i < pixels.size(); i++)
        EXPECT_EQ(pixels[i], 0xEE);
    jgraphics_image_surface_clear(s, 0, 0, 100, 100);   // clipped to the surface
    EXPECT_EQ(p[3], 0);
    EXPECT_EQ(pixels[64], 0xEE);

    // Destroying the context must not release the pixels. The free function runs when the surface
    // goes, so the vector and the log have to live until then.
    jgraphics_destroy(g);
    EXPECT_EQ(log.calls, 0);
    jgraphics_surface_destroy(s);
    EXPECT_EQ(log.calls, 1);
}

TEST(Surface, BadPixelsAreRefusedAndStayTheCallers)
{
    // Each call below passes a free function, and a refusal must not run it: the caller still owns
    // the pixels and would otherwise see them freed twice.
    ConsoleCapture cap;
    unsigned char pixels[64] = {};
    FreeLog log;
    void *arg = &log;
    EXPECT_EQ(jgraphics_image_surface_create_for_data(nullptr, JGRAPHICS_FORMAT_ARGB32, 4, 4, 16, log_free, arg),
              nullptr);
    // Four ARGB pixels need 16 bytes a row, and only 12 are offered.
    EXPECT_EQ(jgraphics_image_surface_create_for_data(pixels, JGRAPHICS_FORMAT_ARGB32, 4, 4, 12, log_free, arg),
              nullptr);   // rows shorter than the width
    // A zero width is refused here, whereas jgraphics_image_surface_create raises it to 1.
    EXPECT_EQ(jgraphics_image_surface_create_for_data(pixels, JGRAPHICS_FORMAT_RGB24, 0, 4, 12, log_free, arg),
              nullptr);
    EXPECT_EQ(log.calls, 0);
    EXPECT_EQ(cap.count(POST_KIND_ERROR), 3u);
}

TEST(Surface, PremultipliesArgbPixelsInPlace)
{
    struct Case {
        unsigned char in[4], out[4];   // blue, green, red, alpha
    };
    // Colours are scaled by alpha / 255: in the last row 100 * 50 / 255 = 19.6 becomes 20 and 200
    // * 50 / 255 = 39.2 becomes 39. The first row pins the rounding: 255 at alpha 128 must give
    // 127, one below the exact quotient. Alpha 255 changes nothing, and alpha 0 wipes the colour.
    const Case cases[] = {
        {{255, 255, 255, 128}, {127, 127, 127, 128}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{10, 20, 30, 0}, {0, 0, 0, 0}},
        {{100, 200, 50, 50}, {20, 39, 10, 50}},
    };
    for (const Case &k : cases) {
        unsigned char pixel[4];
        std::memcpy(pixel, k.in, 4);
        // No free function is given because the pixel is a local array. It has to outlive the
        // surface, which is destroyed within the same pass.
        t_jsurface *s = jgraphics_image_surface_create_for_data_premult(pixel, JGRAPHICS_FORMAT_ARGB32, 1, 1, 4,
                                                                        nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        // Compares the caller's array rather than reading through the surface, since the
        // conversion is meant to happen in that memory.
        EXPECT_EQ(0, std::memcmp(pixel, k.out, 4))
            << (int)pixel[0] << " " << (int)pixel[1] << " " << (int)pixel[2] << " " << (int)pixel[3];
        jgraphics_surface_destroy(s);
    }
    unsigned char rgb[3] = {255, 255, 255};   // only ARGB is premultiplied
    t_jsurface *s = jgraphics_image_surface_create_for_data_premult(rgb, JGRAPHICS_FORMAT_RGB24, 1, 1, 3, nullptr,
                                                                    nullptr);
    EXPECT_EQ(pixel_of(s, 0, 0), k_white);
    jgraphics_surface_destroy(s);
}

TEST(Surface, PixelsReadAndWrittenStayInside)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    // Components are clamped to 0 to 1 before they are stored: 1.5 becomes 255 and -1 becomes 0.
    jgraphics_image_surface_set_pixel(s, 3, 3, {1.5, 0.5, -1, 1});
    EXPECT_EQ(pixel_of(s, 3, 3), (Rgba8{255, 128, 0, 255}));
    jgraphics_image_surface_set_pixel(s, 0, 0, {0, 0, 1, 0.5});
    EXPECT_EQ(pixel_of(s, 0, 0).a, 128);
    // Blue is kept as about 128 and divided by the alpha again on reading. One step at that alpha
    // is worth about 2, hence the tolerance.
    EXPECT_NEAR(pixel_of(s, 0, 0).b, 255, 2);   // read back from premultiplied 128

    struct Place {
        long x, y;
    };
    // One place just past each edge, then an x of 2 to the 40th, which would turn into 0 and look
    // valid if it were cut to 32 bits.
    const Place outside[] = {{4, 0}, {0, 4}, {-1, 0}, {0, -1}, {1L << 40, 0}};
    for (const Place &p : outside) {
        // Starts at 9 so that a call which leaves the colour alone fails: a read outside must
        // write zeros.
        t_jrgba c = {9, 9, 9, 9};
        jgraphics_image_surface_get_pixel(s, p.x, p.y, &c);
        EXPECT_EQ(c.red + c.green + c.blue + c.alpha, 0) << p.x << ", " << p.y;
        jgraphics_image_surface_set_pixel(s, p.x, p.y, {1, 1, 1, 1});
    }
    t_jrgba c = {9, 9, 9, 9};
    jgraphics_image_surface_get_pixel(nullptr, 0, 0, &c);
    EXPECT_EQ(c.alpha, 0);
    jgraphics_surface_destroy(s);
}

TEST(Surface, LockedPixelsAreTheSurfacesOwn)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    long linestride = 0, pixelstride = 0;
    // The pointer returned is that of pixel (1, 2), the corner of the locked rectangle, not the
    // start of the surface.
    unsigned char *p = jgraphics_image_surface_lockpixels(s, 1, 2, 2, 2, &linestride, &pixelstride);
    ASSERT_NE(p, nullptr);
    // The stride is that of the surface's full row, at least 4 pixels * 4 bytes, although the
    // locked part is 2 pixels wide. Rows may be padded beyond that.
    EXPECT_GE(linestride, 16);
    p[0] = 255;   // blue at (1, 2)
    p[3] = 255;
    // One line stride down and one pixel stride right of (1, 2) is (2, 3), and byte 1 of that
    // pixel is green.
    p[linestride + pixelstride + 1] = 255;   // green at (2, 3)
    p[linestride + pixelstride + 3] = 255;
    jgraphics_image_surface_unlockpixels(s, p);
    EXPECT_EQ(pixel_of(s, 1, 2), k_blue);
    EXPECT_EQ(pixel_of(s, 2, 3), k_green);

    // Both stride pointers may be null when the caller does not need them.
    const unsigned char *r = jgraphics_image_surface_lockpixels_readonly(s, 2, 3, 1, 1, nullptr, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[1], 255);
    jgraphics_image_surface_unlockpixels_readonly(s, r);

    // Columns 3 and 4 are asked for and the last is 3. The lock is refused as a whole, unlike a
    // clear, which is clipped.
    EXPECT_EQ(jgraphics_image_surface_lockpixels(s, 3, 3, 2, 1, nullptr, nullptr), nullptr);   // beyond the edge
    EXPECT_EQ(jgraphics_image_surface_lockpixels(s, -1, 0, 1, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(jgraphics_image_surface_lockpixels(nullptr, 0, 0, 1, 1, nullptr, nullptr), nullptr);
    jgraphics_surface_destroy(s);
}

TEST(Surface, ScrollMovesPixelsAndReportsTheUncoveredPart)
{
    Canvas c(20, 20);
    jgraphics_rectangle(c.g, 0, 0, 10, 10);
    jgraphics_fill(c.g);
    // A blue marker in the corner of the red block, so that the move can be followed to one pixel.
    jgraphics_image_surface_set_pixel(c.surface, 0, 0, {0, 0, 1, 1});
    t_jpath *exposed = nullptr;
    // Moves the 10 by 10 block 2 pixels right, so it covers x from 2 to 11. That is why (11, 5) is
    // red and (12, 5) still clear.
    jgraphics_image_surface_scroll(c.surface, 0, 0, 10, 10, 2, 0, &exposed);
    EXPECT_EQ(c.at(2, 0), k_blue);
    EXPECT_EQ(c.at(11, 5), k_red);
    EXPECT_EQ(c.at(12, 5).a, 0);
    ASSERT_NE(exposed, nullptr);
    // Appended to a context so that its extents can be measured. The uncovered strip is x 0 to 2
    // and y 0 to 10. The path belongs to the caller, who destroys it below.
    jgraphics_append_path(c.g, exposed);
    double x1, y1, x2, y2;
    jgraphics_fill_extents(c.g, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(x2, 2);
    EXPECT_EQ(y2, 10);
    jgraphics_path_destroy(exposed);
    jgraphics_image_surface_scroll(nullptr, 0, 0, 1, 1, 1, 1, nullptr);
}

TEST(Surface, DeviceOffsetMovesDrawingForEveryContext)
{
    Canvas c;
    // The offset is reported back as 5.7 but drawing lands at x 5, so the fraction is dropped for
    // drawing and not rounded to 6.
    jgraphics_surface_set_device_offset(c.surface, 5.7, 3);
    double x = 0, y = 0;
    // Either output may be null, so each coordinate is fetched on its own.
    jgraphics_surface_get_device_offset(c.surface, &x, nullptr);
    jgraphics_surface_get_device_offset(c.surface, nullptr, &y);
    EXPECT_EQ(x, 5.7);
    EXPECT_EQ(y, 3);
    t_jgraphics *other = jgraphics_create(c.surface);
    jgraphics_rectangle(other, 0, 0, 2, 2);
    jgraphics_fill(other);
    jgraphics_destroy(other);
    EXPECT_EQ(c.painted_box(), (Box{5, 3, 7, 5}));
    jgraphics_surface_set_device_offset(c.surface, 0, 0);   // moves back by the change
    // This context was opened before either change of the offset, so the offset has to reach
    // contexts that already exist. Back at 0, the square falls on (0, 0).
    jgraphics_rectangle(c.g, 0, 0, 1, 1);
    jgraphics_fill(c.g);
    EXPECT_EQ(c.at(0, 0), k_red);
    jgraphics_surface_set_device_offset(nullptr, 1, 1);
    jgraphics_surface_get_device_offset(nullptr, &x, &y);
}

TEST(Surface, DrawScalesTheSourceRectangleIntoTheDestination)
{
    Canvas c;
    t_jsurface *s = quad_surface();
    // Rectangles are x, y, width, height, while a Box holds edges: 6 by 6 pixels at (4, 4) end at
    // 10.
    jgraphics_image_surface_draw(c.g, s, {1, 0, 1, 1}, {4, 4, 6, 6});   // the green pixel alone
    EXPECT_EQ(c.painted_box(), (Box{4, 4, 10, 10}));
    EXPECT_EQ(c.at(7, 7), k_green);

    Canvas zoomed(40, 40, 2.0);
    jgraphics_translate(zoomed.g, 1, 0);
    // At scale 2 the translation of 1 becomes 2 pixels and the width of 8 becomes 16, giving edges
    // 2 and 18. Each source pixel covers 8 by 8 target pixels.
    jgraphics_image_surface_draw(zoomed.g, s, {0, 0, 2, 2}, {0, 0, 8, 8});
    EXPECT_EQ(zoomed.painted_box(), (Box{2, 0, 18, 16}));
    EXPECT_EQ(zoomed.at(4, 2), k_red);
    EXPECT_EQ(zoomed.at(15, 13), k_white);

    Canvas faint;
    jgraphics_set_source_rgba(faint.g, 0, 0, 0, 0.5);   // the last solid colour's alpha is the opacity
    jgraphics_image_surface_draw(faint.g, s, {0, 0, 1, 1}, {0, 0, 4, 4});
    EXPECT_NEAR(faint.at(1, 1).a, 128, 1);
    jgraphics_image_surface_draw(faint.g, nullptr, {0, 0, 1, 1}, {0, 0, 4, 4});
    // A source rectangle without width draws nothing. The destination is moved to (10, 10) so that
    // the earlier drawing cannot hide a mistake.
    jgraphics_image_surface_draw(faint.g, s, {0, 0, 0, 1}, {10, 10, 4, 4});
    EXPECT_EQ(faint.at(11, 11).a, 0);
    jgraphics_surface_destroy(s);
}

// Under a rotation the image turns with the user matrix rather than being
// stretched between two mapped corners.
TEST(Surface, DrawFollowsARotation)
{
    Canvas c;
    t_jsurface *s = quad_surface();
    jgraphics_translate(c.g, 20, 0);
    // Translating first makes the turn pivot on (20, 0). A user point (x, y) then lands at (20 -
    // y, x), so the 10 by 4 image covers x 16 to 20 and y 0 to 10.
    jgraphics_rotate(c.g, k_pi / 2);
    jgraphics_image_surface_draw(c.g, s, {0, 0, 2, 2}, {0, 0, 10, 4});   // 10 wide, 4 high before turning
    EXPECT_EQ(c.painted_box(), (Box{16, 0, 20, 10}));
    EXPECT_EQ(c.at(19, 1), k_red);   // red, the top left, is now at the top right
    EXPECT_EQ(c.at(19, 8), k_green);
    EXPECT_EQ(c.at(16, 1), k_blue);
    jgraphics_surface_destroy(s);
}

TEST(Surface, DrawFastPutsTheWholeImageAtTheUserOrigin)
{
    Canvas c(20, 20, 2.0);
    t_jsurface *s = quad_surface();
    jgraphics_translate(c.g, 2.7, 1);   // (5.4, 2) on the target, truncated
    // Only the origin goes through the user matrix. The 2 by 2 image stays 2 by 2 on the target in
    // spite of the scale of 2, where jgraphics_image_surface_draw would enlarge it.
    jgraphics_image_surface_draw_fast(c.g, s);
    EXPECT_EQ(c.painted_box(), (Box{5, 2, 7, 4}));
    EXPECT_EQ(c.at(5, 2), k_red);
    EXPECT_EQ(c.at(6, 3), k_white);
    jgraphics_surface_destroy(s);
}

}  // namespace
