// The sketch's pixels, textures and projections: single pixels in plain and
// supersampled sketches, copies between sketches and images with and
// without blending, textures padded to powers of two and read back through
// a drawn quad, and the projections between the world and the pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <dlfcn.h>

#include <cmath>

#include "console_capture.h"
#include "sketch_fixture.h"

namespace {

// Snaps both sides of a comparison to the same grid, so vectors holding float noise can be
// compared with ==. Both sides must go through it. The default step of 0.001 is finer than one
// byte level, 1/255 or about 0.004, so different levels stay apart.
std::vector<double> rounded(std::vector<double> v, double step = 1e-3)
{
    for (double &d : v)
        d = std::round(d / step) * step;
    return v;
}

// A sketch whose pixels are its logical pixels (sketches are supersampled by default).
class PlainSketch : public Sketch {
public:
    // Sent from the constructor, so no test can draw or read before supersampling is off.
    PlainSketch(long w, long h) : Sketch({L(w), L(h)}) { send("fsaa", {L(0)}); }
};

} // namespace

TEST(SketchPixels, SinglePixelsPlainAndSupersampled)
{
    PlainSketch p(16, 16);
    EXPECT_EQ(p.query("getpixel", {L(1), L(1)}), (std::vector<double>{1, 1, 1, 1})) << "fresh: opaque white";
    EXPECT_EQ(p.query("getpixel", {L(-1), L(99)}), (std::vector<double>{0, 0, 0, 1})) << "outside";
    // Red 0.5 * 255 = 127.5 truncates to 127, blue 2 is held to 1 and gives 255, and alpha -1 is
    // held to 0.
    p.send("setpixel", {L(2), L(3), F(0.5f), L(0), L(2), F(-1)});
    EXPECT_EQ(p.rgba(2, 3), (std::array<int, 4>{127, 0, 255, 0})) << "clamped, times 255";
    // The renderer copies its own buffer into the image when work finishes:
    // the pixel written into memory must survive drawing elsewhere.
    p.send("glbegin", {S("points")});
    // Far from pixel (2, 3), so the point cannot cover the value under test.
    p.send("glvertex", {F(0.9f), F(0.9f)});
    p.send("glend");
    EXPECT_EQ(p.rgba(2, 3), (std::array<int, 4>{127, 0, 255, 0})) << "kept after more drawing";

    Sketch s({L(16), L(16)});
    ASSERT_TRUE(sketch_supersampled(s.get()));
    EXPECT_EQ(s.query("getpixel", {L(1), L(1)}), (std::vector<double>{1, 1, 1, 1}));
    // Alpha is left out and counts as 1. Logical pixel (3, 4) covers columns 6 and 7 and rows 8
    // and 9 of the doubled buffer.
    s.send("setpixel", {L(3), L(4), L(1), L(0), L(0)});
    for (long y = 8; y <= 9; y++)
        for (long x = 6; x <= 7; x++)
            EXPECT_EQ(s.rgba(x, y), k_red) << x << ", " << y;
    // This neighbour and the next touch the block from the left and from its lower right corner,
    // so a block too large or shifted would show.
    EXPECT_EQ(s.rgba(5, 8), k_white);
    EXPECT_EQ(s.rgba(8, 10), k_white);
    EXPECT_EQ(s.query("getpixel", {L(3), L(4)}), (std::vector<double>{1, 0, 0, 1}));
    // One of the four buffer pixels behind logical (0, 0) turns black, so each colour averages
    // 3/4. The query without arguments reads that pixel.
    sketch_native_image_setpixelchar(s.image(), 0, 0, 0, 0, 0, 255);
    EXPECT_EQ(rounded(s.query("getpixel")), rounded({0.75, 0.75, 0.75, 1})) << "the mean of the block";
}

TEST(SketchPixels, CopiesReplaceOrBlendAndShiftForNegativeDestinations)
{
    PlainSketch src(8, 8), dst(8, 8);
    // Red tells the source column, so 30 means column 3. Alpha 100 differs from the opaque
    // destination, which shows whether alpha was copied.
    for (long x = 0; x < 8; x++)
        sketch_native_image_setpixelchar(src.image(), x, 0, (unsigned char)(x * 10), 0, 0, 100);
    dst.send("gldisable", {S("blend")});
    dst.send("copypixels", {O(src.get())});
    EXPECT_EQ(dst.rgba(3, 0), (std::array<int, 4>{30, 0, 0, 100})) << "without blending: replaced, alpha too";

    // The earlier copy changed row 0, so it is set back to opaque white and the blend starts from
    // 255.
    dst.send("glclearcolor", {L(1), L(1), L(1), L(1)});
    dst.send("glclear");
    dst.send("glenable", {S("blend")});
    dst.send("glcolor", {L(1), L(1), L(1), F(0.5f)});
    dst.send("copypixels", {O(src.get())});
    std::array<int, 4> blended = dst.rgba(3, 0);
    EXPECT_EQ(blended[3], 255) << "blending keeps the destination's alpha";
    // The colour's 0.5 gives about 142. Were the source's alpha 100 multiplied in as well, the
    // weight would fall to about 0.2 and red would be near 211, well outside the tolerance.
    EXPECT_NEAR(blended[0], (30 + 255) / 2, 2) << "weighed by the colour's alpha alone";

    dst.send("gldisable", {S("blend")});
    // Of the 4 columns asked for, two fall off the left edge, so source columns 2 and 3 land on 0
    // and 1.
    dst.send("copypixels", {O(src.get()), L(-2), L(0), L(0), L(0), L(4), L(1)});
    EXPECT_EQ(dst.rgba(0, 0)[0], 20) << "a negative x takes the source from 2 further right";
    EXPECT_EQ(dst.rgba(1, 0)[0], 30);

    // A supersampled destination from a plain source doubles each pixel.
    Sketch big({L(8), L(8)});
    ASSERT_TRUE(sketch_supersampled(big.get()));
    big.send("gldisable", {S("blend")});
    big.send("copypixels", {O(src.get())});
    // Buffer pixel (7, 1) belongs to source pixel (3, 0), whose red is 30.
    EXPECT_EQ(big.rgba(7, 1)[0], 30);

    // Others than sketches and images copy nothing.
    SketchImage im({L(2), L(2)});
    im.send("clear", {L(0), L(1), L(0)});
    dst.send("copypixels", {O(im.get()), L(5), L(5)});
    EXPECT_EQ(dst.rgba(5, 5), (std::array<int, 4>{0, 255, 0, 255}));
    // No expectation follows: the call just has to return.
    dst.send("copypixels", {S("nothing")});
}

TEST(SketchPixels, TexturesArePaddedToPowersOfTwoAndScaledByTheTextureMatrix)
{
    PlainSketch s(16, 16);
    // Side 2 is already a power of two and still becomes 4, so padding has a lower bound as well
    // as rounding up.
    struct Case {
        long w, h, W, H;
    } cases[] = {{100, 30, 128, 32}, {2, 2, 4, 4}};
    for (const Case &c : cases) {
        SketchImage im({L(c.w), L(c.h)});
        // The bottom right pixel is the one the padding's far corner must repeat.
        im.send("setpixel", {L(c.w - 1), L(c.h - 1), L(0), L(0), L(1)});
        s.send("glbindtexture", {O(im.get())});
        EXPECT_EQ(s->texwidth, c.W);
        EXPECT_EQ(s->texheight, c.H);
        // The texture OpenGL holds, asked of the renderer (opened with its symbols global).
        auto level = (void (*)(GLenum, GLint, GLenum, GLint *))dlsym(RTLD_DEFAULT, "glGetTexLevelParameteriv");
        ASSERT_NE(level, nullptr);
        GLint W = 0, H = 0;
        // These direct calls ask whichever context is current, so they depend on the sketch's
        // context still being current after the bind.
        level(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &W);
        level(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &H);
        EXPECT_EQ(W, c.W);
        EXPECT_EQ(H, c.H);
        GLfloat m[16];
        glGetFloatv(GL_TEXTURE_MATRIX, m);
        // Elements 0 and 5 are the x and y scales: 100 / 128 = 0.78125 and 30 / 32 = 0.9375.
        // Through them a texture coordinate of 1 meets the image's own edge and not the padding's.
        EXPECT_FLOAT_EQ(m[0], (float)c.w / c.W);
        EXPECT_FLOAT_EQ(m[5], (float)c.h / c.H);
        // The padding repeats the last pixel of each row, and the last row.
        auto *staged = (const unsigned char *)s->texbuffer;
        // The staging rows are packed at the padded width. For 128 x 32 the last pixel starts at
        // byte (31 * 128 + 127) * 4 = 16380, with blue first and red third.
        const unsigned char *corner = staged + ((c.H - 1) * c.W + (c.W - 1)) * 4;
        EXPECT_EQ(corner[0], 255) << "the last pixel, blue, fills the padding right and below";
        EXPECT_EQ(corner[2], 0);
    }
    // The loop ended on the 2 x 2 image, so the buffer is 4 x 4, and the 3 x 3 image below pads to
    // that size too.
    void *buffer = s->texbuffer;
    SketchImage other({L(3), L(3)});
    s.send("glbindtexture", {O(other.get())});
    EXPECT_EQ(s->texbuffer, buffer) << "the same padded size reuses the staging buffer";
    s.send("glbindtexture", {L(1)});
    EXPECT_EQ(s->texwidth, 4) << "not an image: nothing";
}

TEST(SketchPixels, ATexturedQuadReadsBackItsTexture)
{
    PlainSketch s(32, 32);
    SketchImage im({L(8), L(8)});
    im.send("clear", {L(1), L(0), L(0)});
    for (long y = 0; y < 8; y++)
        for (long x = 4; x < 8; x++)
            im.send("setpixel", {L(x), L(y), L(0), L(0), L(1)});
    s.send("glbindtexture", {O(im.get())});
    // White, because under OpenGL's default texture mode the current colour multiplies the texels.
    s.send("glcolor", {L(1), L(1), L(1)});
    s.send("glbegin", {S("quads")});
    // Each row is u, v, x, y. The corners span -1 to 1 both ways, so the quad fills the square
    // sketch.
    const float corners[4][4] = {{0, 0, -1, -1}, {1, 0, 1, -1}, {1, 1, 1, 1}, {0, 1, -1, 1}};
    for (const auto &c : corners) {
        // A vertex takes the texture coordinate current when it is sent, so the coordinate has to
        // come first.
        s.send("gltexcoord", {F(c[0]), F(c[1])});
        s.send("glvertex", {F(c[2]), F(c[3]), L(0)});
    }
    s.send("glend");
    // Columns 4 and 27 lie well away from the seam at 16 and from the quad's edges, so filtering
    // cannot mix the colours there.
    EXPECT_EQ(s.rgba(4, 16), k_red) << "the texture's left half";
    EXPECT_EQ(s.rgba(27, 16), (std::array<int, 4>{0, 0, 255, 255})) << "its right half";
}

TEST(SketchPixels, ProjectionsBetweenWorldAndPixels)
{
    PlainSketch s(64, 64);
    s.send("ortho3d");
    std::vector<double> p = s.query("worldtoscreen", {L(0), L(0), L(0)});
    // An ASSERT, since the lines below index into the result.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0], 32, 1e-3);
    EXPECT_NEAR(p[1], 32, 1e-3);
    // Results are positions and not pixel indices: the right edge is 64, one past the last column.
    p = s.query("worldtoscreen", {L(1), L(1), L(0)});
    EXPECT_NEAR(p[0], 64, 1e-3) << "the view spans -1..1";
    EXPECT_NEAR(p[1], 0, 1e-3) << "y grows downwards";
    // The depth in p[2] goes back in with x and y, as the inverse needs all three window
    // coordinates.
    std::vector<double> back = s.query("screentoworld", {F(p[0]), F(p[1]), F(p[2])});
    EXPECT_NEAR(back[0], 1, 1e-3);
    EXPECT_NEAR(back[1], 1, 1e-3);
    for (double v : s.query("screentoworld"))
        EXPECT_NEAR(v, 0, 1e-3) << "no argument: the world origin";

    Sketch ss({L(64), L(64)});
    ASSERT_TRUE(sketch_supersampled(ss.get()));
    ss.send("ortho3d");
    p = ss.query("worldtoscreen");
    EXPECT_NEAR(p[0], 32, 1e-3) << "logical pixels when supersampled";
    EXPECT_NEAR(p[1], 32, 1e-3);
    // Nothing has been drawn, so the depth is still at the far end of OpenGL's default range.
    std::vector<double> depth = s.query("depthatpixel", {L(32), L(32)});
    ASSERT_EQ(depth.size(), 1u);
    EXPECT_NEAR(depth[0], 1.0, 1e-6) << "cleared depth";
}
