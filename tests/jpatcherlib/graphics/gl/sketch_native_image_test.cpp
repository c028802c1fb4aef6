// Native images: their row layout, single pixels with clamping, copies with
// their clipping and blending, channel operations, flips and transposition.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/gl/sketch_native_image.h"

namespace {

// unique_ptr skips its deleter when it holds null, so a failed creation never reaches
// sketch_native_image_free.
struct ImageFree {
    void operator()(t_sketch_native_image *x) const { sketch_native_image_free(x); }
};
using ImagePtr = std::unique_ptr<t_sketch_native_image, ImageFree>;

// Hands ownership to the caller, so the image is freed when the ImagePtr leaves scope, also when
// an ASSERT returns early.
ImagePtr image(long w, long h)
{
    return ImagePtr(sketch_native_image_new(w, h));
}

// Bytes blue, green, red, alpha of pixel (x, y).
std::array<int, 4> bgra(t_sketch_native_image *x, long px, long py)
{
    // Rows can be padded, so the row offset must come from the stride and not from 4 times the
    // width: in an image 5 wide the stride is 32, and pixel (1, 2) starts at byte 2 * 32 + 4 = 68.
    // Nothing checks the position, so callers must stay inside the image.
    auto *p = (unsigned char *)sketch_native_image_getdata(x) + py * sketch_native_image_getrowstride(x) + 4 * px;
    return {p[0], p[1], p[2], p[3]};
}

// Each pixel's red is its column, green its row.
void coordinates(t_sketch_native_image *x)
{
    // The casts keep positions distinct only below 256. Blue 9 and alpha 200 are constant, so a
    // mixed-up channel shows as a wrong constant.
    for (long y = 0; y < sketch_native_image_getheight(x); y++)
        for (long px = 0; px < sketch_native_image_getwidth(x); px++)
            sketch_native_image_setpixelchar(x, px, y, (unsigned char)px, (unsigned char)y, 9, 200);
}

} // namespace

TEST(SketchNativeImage, RowsAreSixteenByteMultiplesOfFourBytesAPixel)
{
    struct Case {
        long width, rowbytes;
    };
    // One pixel takes 4 bytes, rounded up to 16, and four fill 16 exactly. Five need 20 and go up
    // to 32, which eight fill exactly.
    for (Case c : {Case{1, 16}, Case{4, 16}, Case{5, 32}, Case{8, 32}}) {
        ImagePtr x = image(c.width, 3);
        EXPECT_EQ(c.rowbytes, sketch_native_image_getrowstride(x.get())) << "width " << c.width;
        EXPECT_EQ(3, sketch_native_image_getheight(x.get()));
    }
    // The raw pointer needs no owner here, as the expected result is null.
    EXPECT_EQ(nullptr, sketch_native_image_new(0, 4));
    EXPECT_EQ(-1, sketch_native_image_getwidth(nullptr));
}

TEST(SketchNativeImage, PixelsAreClampedScaledAndTruncatedIntoBlueGreenRedAlpha)
{
    ImagePtr x = image(4, 4);
    // Arguments run red, green, blue, alpha, while bgra lists blue first. Red 0.5 * 255 = 127.5
    // becomes 127, green 1.5 is held to 1 and gives 255, blue -1 is held to 0, and alpha 0.999 *
    // 255 = 254.7 becomes 254.
    ASSERT_EQ(0, sketch_native_image_setpixelfloat(x.get(), 1, 2, 0.5f, 1.5f, -1.0f, 0.999f));
    EXPECT_EQ((std::array<int, 4>{0, 255, 127, 254}), bgra(x.get(), 1, 2));
    // 7 lies outside the 0 to 1 range of a read channel, so a failed read that still wrote
    // something would show.
    float rgba[4] = {7, 7, 7, 7};
    EXPECT_EQ(-1, sketch_native_image_getpixelfloat(x.get(), 4, 0, rgba));
    EXPECT_EQ(-1, sketch_native_image_setpixelfloat(x.get(), -1, 0, 1, 1, 1, 1));
    EXPECT_EQ(7.0f, rgba[0]) << "untouched outside";
    ASSERT_EQ(0, sketch_native_image_getpixelfloat(x.get(), 1, 2, rgba));
    // Reading divides the stored byte by 255, so the 0.5 written above comes back as about 0.498:
    // the truncation is not undone.
    EXPECT_FLOAT_EQ(127 / 255.0f, rgba[0]);
    EXPECT_FLOAT_EQ(1.0f, rgba[1]);
}

TEST(SketchNativeImage, ACopyToANegativeXStartsThatFarIntoTheSource)
{
    ImagePtr src = image(10, 10), dst = image(12, 8);
    coordinates(src.get());
    // Alpha 0 marks pixels the copy did not reach, since copied ones carry alpha 200.
    sketch_native_image_clearchar(dst.get(), 0, 0, 0, 0);
    // With x -3, source columns 3 to 9 land on columns 0 to 6. With y 2, source rows 0 to 5 land
    // on rows 2 to 7, and the other four are cut off at the destination's height of 8.
    ASSERT_EQ(0, sketch_native_image_copypixels(dst.get(), src.get(), 0, -3, 2, 0, 0, 0, 0, 0, 0, 1.0f));
    for (long y = 0; y < 8; y++)
        for (long px = 0; px < 12; px++) {
            std::array<int, 4> got = bgra(dst.get(), px, y);
            // 7 is the source width 10 less the 3 columns skipped. Rows need no upper bound,
            // because the source would reach past the last destination row.
            bool copied = px < 7 && y >= 2;
            std::array<int, 4> want = copied ? std::array<int, 4>{9, (int)(y - 2), (int)(px + 3), 200}
                                             : std::array<int, 4>{0, 0, 0, 0};
            ASSERT_EQ(want, got) << px << "," << y;
        }
    // Wholly outside: nothing, and still success.
    EXPECT_EQ(0, sketch_native_image_copypixels(dst.get(), src.get(), 0, 13, 0, 0, 0, 0, 0, 0, 0, 1.0f));
    // A null source is an error, unlike a copy that clipping leaves empty.
    EXPECT_EQ(-1, sketch_native_image_copypixels(dst.get(), nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f));
}

TEST(SketchNativeImage, BlendsWeighByAlphaAndKeepTheDestinationsAlpha)
{
    struct Case {
        const char *name;
        long flags;
        float alpha;
        unsigned char src_alpha;
        std::array<int, 4> expected;   // blue green red alpha at (0, 0)
    };
    // Source (b, g, r) = (200, 100, 0) over destination (0, 0, 200, alpha 77).
    const Case cases[] = {
        {"constant alpha 1 replaces the colour exactly", SKETCH_COPY_BLEND | SKETCH_COPY_CONSTALPHA, 1.0f, 0,
         {200, 100, 0, 77}},
        {"constant alpha one half", SKETCH_COPY_BLEND | SKETCH_COPY_CONSTALPHA, 0.5f, 0, {99, 49, 100, 77}},
        {"the source's own alpha 255 counts as full", SKETCH_COPY_BLEND, 1.0f, 255, {200, 100, 0, 77}},
        {"the source's alpha 128 times 1", SKETCH_COPY_BLEND, 1.0f, 128, {100, 50, 100, 77}},
        {"no blend: every byte", 0, 1.0f, 128, {200, 100, 0, 128}},
        {"no blend, constant alpha", SKETCH_COPY_CONSTALPHA, 0.5f, 128, {200, 100, 0, 127}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr src = image(2, 2), dst = image(2, 2);
        // clearchar takes red first, so 0, 100, 200 reads back through bgra as 200, 100, 0.
        sketch_native_image_clearchar(src.get(), 0, 100, 200, c.src_alpha);
        // Alpha 77 differs from the source alphas in the table, so a kept destination alpha cannot
        // be confused with a copied one.
        sketch_native_image_clearchar(dst.get(), 200, 0, 0, 77);
        ASSERT_EQ(0, sketch_native_image_copypixels(dst.get(), src.get(), c.flags, 0, 0, 0, 0, 0, 0, 0, 0, c.alpha));
        EXPECT_EQ(c.expected, bgra(dst.get(), 0, 0));
    }
}

TEST(SketchNativeImage, DoubleSizedSidesAverageBlocksAndWriteBlocks)
{
    ImagePtr big = image(4, 4), small = image(2, 2);
    coordinates(big.get());
    ASSERT_EQ(0, sketch_native_image_copypixels(small.get(), big.get(), SKETCH_COPY_SRC_DOUBLE, 0, 0, 0, 0, 0, 0, 0,
                                                0, 1.0f));
    // Block (1, 1) holds columns 2 and 3, rows 2 and 3: means 2.5 and 2.5, truncated.
    EXPECT_EQ((std::array<int, 4>{9, 2, 2, 200}), bgra(small.get(), 1, 1));
    ImagePtr back = image(4, 4);
    // Cleared to zero so that a pixel of the block left unwritten fails the comparison below.
    sketch_native_image_clearchar(back.get(), 0, 0, 0, 0);
    ASSERT_EQ(0, sketch_native_image_copypixels(back.get(), small.get(), SKETCH_COPY_DST_DOUBLE, 0, 0, 0, 0, 0, 0,
                                                0, 0, 1.0f));
    for (long y = 2; y < 4; y++)
        for (long px = 2; px < 4; px++)
            EXPECT_EQ(bgra(small.get(), 1, 1), bgra(back.get(), px, y));
}

TEST(SketchNativeImage, ChannelsByNameCopyInvertBlendAndAdjust)
{
    // The channel numbers are the byte offsets within a pixel, so they also index the array bgra
    // returns.
    EXPECT_EQ(2, sketch_native_image_channel_sym2int(gensym("red")));
    EXPECT_EQ(3, sketch_native_image_channel_sym2int(gensym("alpha")));
    EXPECT_EQ(-1, sketch_native_image_channel_sym2int(gensym("purple")));
    // The sizes differ on purpose: the two images share just 2 x 2 pixels, which leaves the
    // destination's row 2 out of reach.
    ImagePtr src = image(3, 2), dst = image(2, 3);
    sketch_native_image_clearchar(src.get(), 60, 0, 0, 0);
    sketch_native_image_clearchar(dst.get(), 100, 0, 100, 255);
    EXPECT_EQ(-1, sketch_native_image_copychannel(dst.get(), src.get(), 0, -1, 2, 1.0f));
    // The destination channel comes before the source channel: red 60 is inverted to 255 - 60 =
    // 195 and lands in blue.
    ASSERT_EQ(0, sketch_native_image_copychannel(dst.get(), src.get(), SKETCH_CHANNEL_INVERT, 0, 2, 1.0f));
    EXPECT_EQ(195, bgra(dst.get(), 1, 1)[0]);
    EXPECT_EQ(100, bgra(dst.get(), 1, 2)[0]) << "untouched beyond the smaller height";
    // Red still holds 100 here, because the inverted copy wrote blue alone.
    ASSERT_EQ(0, sketch_native_image_copychannel(dst.get(), src.get(), SKETCH_CHANNEL_BLEND, 2, 2, 0.25f));
    EXPECT_EQ(90, bgra(dst.get(), 0, 0)[2]);   // (64 * 60 + 100 * 192) / 256
    ASSERT_EQ(0, sketch_native_image_adjustchannel(dst.get(), 3, 0.5f, 0.1f));
    EXPECT_EQ(152, bgra(dst.get(), 0, 0)[3]);   // 25 + (128 * 255) / 256
    // Works on the 152 left by the previous call: four times that is 608, far over a byte's range.
    ASSERT_EQ(0, sketch_native_image_adjustchannel(dst.get(), 3, 4.0f, 0.0f));
    EXPECT_EQ(255, bgra(dst.get(), 0, 0)[3]) << "clamped";
}

TEST(SketchNativeImage, FlipsAndTransposition)
{
    // An odd width gives a middle column, which a horizontal flip must map onto itself.
    ImagePtr x = image(3, 2);
    coordinates(x.get());
    ASSERT_EQ(0, sketch_native_image_flip(x.get(), 1, 0));
    EXPECT_EQ(2, bgra(x.get(), 0, 0)[2]);
    EXPECT_EQ(1, bgra(x.get(), 1, 0)[2]) << "the middle stays";
    EXPECT_EQ(0, bgra(x.get(), 2, 0)[2]);
    ASSERT_EQ(0, sketch_native_image_flip(x.get(), 0, 1));
    EXPECT_EQ(1, bgra(x.get(), 0, 0)[1]);
    ImagePtr t = image(2, 3);
    // The flips have moved the values, so they are written afresh before red and green can again
    // tell a pixel's source position.
    coordinates(x.get());
    ASSERT_EQ(0, sketch_native_image_swapxy(t.get(), x.get()));
    EXPECT_EQ((std::array<int, 4>{9, 1, 2, 200}), bgra(t.get(), 1, 2));   // from column 2, row 1
    EXPECT_EQ(-1, sketch_native_image_flip(nullptr, 1, 1));
}
