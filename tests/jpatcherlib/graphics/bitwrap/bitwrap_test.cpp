// Image resampling: the filters and their supports, exact cases of the
// resampler (identity, enlarging, rounding and clamping), its refusals, and
// sources and destinations so small or shrunk so far that the filter
// reaches beyond them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/graphics/bitwrap/bitwrap.h"
#include "jpatcherlib/graphics/gl/sketch_native_image.h"

namespace {

// A four-plane image in a buffer of its own, with room checked at both ends.
struct Image {
    // The descriptor from wrap() points into bytes, so the image has to outlive it. A copied Image
    // has a buffer of its own and needs a wrap() of its own.
    long w, h, rowbytes;
    std::vector<unsigned char> bytes;   // guard, pixels, guard
    static constexpr size_t k_guard = 64;

    // pad widens the stride without widening the picture: a 4 x 4 image with pad 8 has rows of 24
    // bytes, 16 of them pixels.
    Image(long width, long height, long pad = 0) : w(width), h(height), rowbytes(width * 4 + pad)
    {
        // Pixels and padding start as 0xA5 just like the guards. A destination pixel that is never
        // written therefore reads 165, which a test expecting, say, 90 will notice.
        bytes.assign(k_guard * 2 + (size_t)(rowbytes * height), 0xA5);
    }
    unsigned char *data() { return bytes.data() + k_guard; }
    unsigned char *at(long x, long y) { return data() + y * rowbytes + x * 4; }
    t_bitwrap wrap()
    {
        t_bitwrap b;
        bitwrap_set(&b, data(), w, h, rowbytes, 4, 8);
        return b;
    }
    // Walks inwards from both ends at once, so one loop covers the 64 bytes before the pixels and
    // the 64 after the last row.
    bool guards_intact() const
    {
        for (size_t i = 0; i < k_guard; i++)
            if (bytes[i] != 0xA5 || bytes[bytes.size() - 1 - i] != 0xA5)
                return false;
        return true;
    }
    // value is a plain function pointer, so only lambdas without captures can be passed. All four
    // planes get the same byte, which lets a test check whichever plane it likes.
    void fill_gray(unsigned char (*value)(long x, long y))
    {
        for (long y = 0; y < h; y++)
            for (long x = 0; x < w; x++)
                std::memset(at(x, y), value(x, y), 4);
    }
};

// support is the distance from the centre beyond which the filter gives zero, so a filter spans
// twice that in pixels.
struct FilterCase {
    const char *name;
    t_bitwrap_filter filter;
    double support;
};

const FilterCase k_filters[] = {
    {"box", bitwrap_box_filter, 0.5},         {"triangle", bitwrap_triangle_filter, 1},
    {"bell", bitwrap_bell_filter, 1.5},       {"bspline", bitwrap_bspline_filter, 2},
    {"mitchell", bitwrap_mitchell_filter, 2}, {"lanczos3", bitwrap_lanczos3_filter, 3},
    {"filter", bitwrap_filter_filter, 1},
};

} // namespace

TEST(Bitwrap, EachBuiltInFilterReportsItsSupportAndItsStartUpTable)
{
    for (const FilterCase &f : k_filters) {
        SCOPED_TRACE(f.name);
        double support = 1.0, *kernel = nullptr;
        EXPECT_EQ(0, bitwrap_filter_support(f.filter, &support, &kernel));
        EXPECT_EQ(f.support, support);
        ASSERT_NE(nullptr, kernel);
        EXPECT_DOUBLE_EQ(f.filter(0.0), kernel[0]);
        // The table holds 16384 entries for each unit of distance. For the box, n is 8192 and
        // kernel[4096] is the value at 0.25; for Mitchell, n is 32768 and kernel[16384] is the
        // value at 1.
        long n = (long)(f.support * 16384);
        EXPECT_DOUBLE_EQ(f.filter(f.support / 2), kernel[n / 2]);
        EXPECT_EQ(0.0, f.filter(f.support + 0.01)) << "beyond the support";
    }
    EXPECT_EQ(bitwrap_mitchell_filter, bitwrap_filter_default());
}

TEST(Bitwrap, FilterValuesAtTheirEdges)
{
    // The box includes its right edge and excludes its left one, so a point exactly halfway
    // between two pixels is counted once, not twice or not at all.
    EXPECT_EQ(1.0, bitwrap_box_filter(0.5));
    EXPECT_EQ(0.0, bitwrap_box_filter(-0.5));
    // Mitchell is the cubic with B = C = 1/3: the centre is (6 - 2B) / 6 = 8/9, and at distance 1
    // it is B / 6 = 1/18.
    EXPECT_DOUBLE_EQ(8.0 / 9.0, bitwrap_mitchell_filter(0.0));
    EXPECT_NEAR(1.0 / 18.0, bitwrap_mitchell_filter(1.0), 1e-12);
    EXPECT_DOUBLE_EQ(2.0 / 3.0, bitwrap_bspline_filter(0.0));
    // sin(x) / x would be 0 / 0 here, so the centre needs a value of its own.
    EXPECT_EQ(1.0, bitwrap_sinc(0.0));
    // The sine of a rounded pi is not exactly zero, hence a tolerance instead of equality.
    EXPECT_NEAR(0.0, bitwrap_lanczos3_filter(1.0), 1e-15);
}

namespace {
// A raised cosine: 1 at the centre, 0.5 at a distance of 0.5 and 0 from a distance of 1 onwards,
// so its support is 1.
double half_cosine(double x)
{
    return x > -1 && x < 1 ? 0.5 + 0.5 * __builtin_cos(3.141592653589793 * x) : 0.0;
}
} // namespace

TEST(Bitwrap, ACallersFilterKeepsItsSupportAndGetsATableOfItsOwn)
{
    double support = 1.0, *kernel = nullptr;
    ASSERT_EQ(0, bitwrap_filter_support(half_cosine, &support, &kernel));
    EXPECT_EQ(1.0, support);
    ASSERT_NE(nullptr, kernel);
    // Entry 8192 stands for 8192 / 16384 = 0.5, where the cosine term vanishes and 0.5 remains.
    EXPECT_DOUBLE_EQ(0.5, kernel[8192]);
    // A table made for a caller's filter belongs to the caller and is freed here. The built-in
    // filters' tables are shared and must not be freed, so kernel may simply be overwritten below.
    sysmem_freeptr((char *)kernel);

    // Lanczos3 ignores what the caller put in.
    support = 1.0;
    bitwrap_filter_support(bitwrap_lanczos3_filter, &support, &kernel);
    EXPECT_EQ(3.0, support);

    // And the resampler uses a caller's filter with the caller's support.
    Image src(2, 2), dst(3, 3);
    // Columns of 0 and 200: the middle column of the result lies halfway between them, both weigh
    // 0.5, and the sum is 100.
    src.fill_gray([](long x, long y) { return (unsigned char)(x == 0 ? 0 : 200); });
    t_bitwrap s = src.wrap(), d = dst.wrap();
    ASSERT_EQ(0, bitwrap_interp(&s, &d, half_cosine, 1.0));
    EXPECT_EQ(100, dst.at(1, 1)[0]);
}

TEST(Bitwrap, TriangleAtTheSameSizeReproducesTheImage)
{
    // The strides differ, 24 bytes against 16, so mixing up source and destination rowbytes would
    // shift the rows and fail the comparison.
    Image src(4, 4, 8), dst(4, 4);
    for (long y = 0; y < 4; y++)
        for (long x = 0; x < 4; x++)
            for (int c = 0; c < 4; c++)
                src.at(x, y)[c] = (unsigned char)(x * 60 + y * 13 + c * 5);
    t_bitwrap s = src.wrap(), d = dst.wrap();
    // At equal size each destination pixel lands on a source pixel. The triangle is 1 there and 0
    // at the neighbours, so nothing is blended in.
    ASSERT_EQ(0, bitwrap_interp(&s, &d, bitwrap_triangle_filter, 0));
    for (long y = 0; y < 4; y++)
        EXPECT_EQ(0, std::memcmp(src.at(0, y), dst.at(0, y), 16)) << "row " << y;
}

TEST(Bitwrap, TriangleTwoByTwoToThreeByThreeKeepsCornersAndAveragesRoundedHalfUp)
{
    const unsigned char corners[2][2] = {{10, 21}, {200, 255}};
    Image src(2, 2), dst(3, 3);
    for (long y = 0; y < 2; y++)
        for (long x = 0; x < 2; x++)
            std::memset(src.at(x, y), corners[y][x], 4);
    t_bitwrap s = src.wrap(), d = dst.wrap();
    ASSERT_EQ(0, bitwrap_interp(&s, &d, bitwrap_triangle_filter, 0));
    // Corners map onto corners, so the middle row and column fall at 0.5 and take half of each
    // neighbour. The centre is (10 + 21 + 200 + 255) / 4 = 121.5.
    const int expected[3][3] = {{10, 16, 21}, {105, 122, 138}, {200, 228, 255}};
    // 15.5 -> 16, 105, 138, 227.5 -> 228; the centre 121.5 -> 122.
    for (long y = 0; y < 3; y++)
        for (long x = 0; x < 3; x++)
            for (int c = 0; c < 4; c++)
                EXPECT_EQ(expected[y][x], dst.at(x, y)[c]) << x << "," << y << " plane " << c;
    EXPECT_TRUE(dst.guards_intact());
}

TEST(Bitwrap, SumsBelowZeroGiveZeroAndFrom254AndAHalfGive255)
{
    // Filters that scale the one pixel they reach; rows of one pixel's
    // height are replicated, so only the horizontal pass weighs.
    struct Case {
        t_bitwrap_filter filter;
        unsigned char source;
        int expected;
    };
    // The factors only show because the weights are not divided by their sum; otherwise they would
    // cancel and each case would return its source value. As it is, the sums are -10, 256, 254.5
    // and 254.4.
    const Case cases[] = {
        {[](double x) { return -bitwrap_triangle_filter(x); }, 10, 0},
        {[](double x) { return 2 * bitwrap_triangle_filter(x); }, 128, 255},
        {[](double x) { return 254.5 / 200 * bitwrap_triangle_filter(x); }, 200, 255},
        {[](double x) { return 254.4 / 200 * bitwrap_triangle_filter(x); }, 200, 254},
    };
    for (const Case &c : cases) {
        Image src(2, 1), dst(2, 1);
        std::memset(src.data(), c.source, 8);
        t_bitwrap s = src.wrap(), d = dst.wrap();
        ASSERT_EQ(0, bitwrap_interp(&s, &d, c.filter, 1.0));
        EXPECT_EQ(c.expected, dst.at(1, 0)[0]) << "source " << (int)c.source;
    }
}

TEST(Bitwrap, RefusedDescriptorsLeaveTheDestinationAlone)
{
    // Each case spoils one property of an otherwise acceptable call, so a refusal can be traced to
    // that property.
    struct Case {
        const char *name;
        long src_planes, dst_planes, src_depth, dst_depth;
        bool filter;
        bool null_data;
    };
    const Case cases[] = {
        {"three planes in the source", 3, 4, 8, 8, true, false},
        {"three planes in the destination", 4, 3, 8, 8, true, false},
        {"depths 8 against 16", 4, 4, 8, 16, true, false},
        {"no filter", 4, 4, 8, 8, false, false},
        {"no pixels", 4, 4, 8, 8, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Image src(4, 4), dst(4, 4);
        std::memset(src.data(), 7, 64);
        std::memset(dst.data(), 99, 64);
        t_bitwrap s = src.wrap(), d = dst.wrap();
        // Only the descriptors are altered; the buffers stay four planes of 8 bits, 64 bytes in
        // all.
        bitwrap_planecount_set(&s, c.src_planes);
        bitwrap_planecount_set(&d, c.dst_planes);
        bitwrap_bitdepth_set(&s, c.src_depth);
        bitwrap_bitdepth_set(&d, c.dst_depth);
        if (c.null_data)
            bitwrap_data_set(&s, nullptr);
        EXPECT_EQ(-1, bitwrap_interp(&s, &d, c.filter ? bitwrap_triangle_filter : nullptr, 0));
        for (long i = 0; i < 64; i++)
            ASSERT_EQ(99, dst.data()[i]);
    }
}

TEST(Bitwrap, TinySourcesAndStrongShrinksStayInsideTheirBuffers)
{
    struct Case {
        long sw, sh, dw, dh;
    };
    // Shrinking widens the filter along with the step between samples: from 64 pixels to 2, the
    // reach of lanczos3 exceeds the whole source, and its contributions have to be brought back
    // inside.
    const Case cases[] = {{1, 1, 5, 5}, {1, 7, 9, 3}, {64, 64, 2, 2}, {64, 3, 1, 1}, {2, 2, 1, 9}, {3, 1, 64, 1}};
    for (const FilterCase &f : k_filters)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " +
                         std::to_string(c.dw) + "x" + std::to_string(c.dh));
            Image src(c.sw, c.sh), dst(c.dw, c.dh, 4);
            src.fill_gray([](long x, long y) { return (unsigned char)(90); });
            t_bitwrap s = src.wrap(), d = dst.wrap();
            ASSERT_EQ(0, bitwrap_interp(&s, &d, f.filter, 0));
            EXPECT_TRUE(dst.guards_intact());
            // A flat image stays flat within the filters' own rounding.
            for (long y = 0; y < c.dh; y++)
                for (long x = 0; x < c.dw; x++)
                    EXPECT_NEAR(90, dst.at(x, y)[0], 2);
        }
}

TEST(Bitwrap, AOneWideSourceIsReplicatedAndAOneWideDestinationSamplesTheCentre)
{
    // Rows of 40, 90 and 140. The height does not change, so each row must come out with its own
    // value, repeated across the four columns.
    Image column(1, 3), wide(4, 3);
    column.fill_gray([](long x, long y) { return (unsigned char)(40 + 50 * y); });
    t_bitwrap s = column.wrap(), d = wide.wrap();
    ASSERT_EQ(0, bitwrap_interp(&s, &d, bitwrap_triangle_filter, 0));
    for (long y = 0; y < 3; y++)
        for (long x = 0; x < 4; x++)
            EXPECT_EQ(40 + 50 * y, wide.at(x, y)[1]);

    Image row(5, 1), one(1, 1);
    // Only the middle pixel is lit: 250 / 5 = 50, whereas taking the centre pixel alone would give
    // 250.
    row.fill_gray([](long x, long y) { return (unsigned char)(x == 2 ? 250 : 0); });
    s = row.wrap();
    d = one.wrap();
    ASSERT_EQ(0, bitwrap_interp(&s, &d, bitwrap_box_filter, 0));
    EXPECT_EQ(50, one.at(0, 0)[2]) << "the box spread over the whole row averages it";
}

TEST(Bitwrap, DescriptorAccessorsAndANativeImagesRectangle)
{
    // With a null descriptor the setters answer 1 and the getters 0 or null.
    EXPECT_EQ(1, bitwrap_set(nullptr, nullptr, 1, 1, 4, 4, 8));
    EXPECT_EQ(1, bitwrap_width_set(nullptr, 3));
    EXPECT_EQ(0, bitwrap_height_get(nullptr));
    EXPECT_EQ(nullptr, bitwrap_data_get(nullptr));

    t_sketch_native_image *image = sketch_native_image_new(10, 6);
    t_bitwrap b{};
    // Width is 9 - 3 = 6 and height 5 - 2 = 3.
    const Rect r{2, 3, 5, 9};   // top, left, bottom, right
    ASSERT_EQ(0, bitwrap_wrap_gworld(&b, image, &r));
    EXPECT_EQ(6, bitwrap_width_get(&b));
    EXPECT_EQ(3, bitwrap_height_get(&b));
    // The stride stays that of the whole image, not 6 * 4 = 24, because stepping down a row of the
    // rectangle has to cross a full image row.
    EXPECT_EQ(48, bitwrap_rowbytes_get(&b));
    EXPECT_EQ(4, bitwrap_planecount_get(&b));
    EXPECT_EQ(8, bitwrap_bitdepth_get(&b));
    EXPECT_EQ((unsigned char *)sketch_native_image_getdata(image) + 2 * 48 + 3 * 4, bitwrap_data_get(&b));
    // The bottom, 7, lies past the height of 6; the right edge, 10, still equals the width.
    const Rect outside{0, 0, 7, 10};
    EXPECT_EQ(1, bitwrap_wrap_gworld(&b, image, &outside));
    EXPECT_EQ(1, bitwrap_wrap_gworld(&b, nullptr, &r));
    sketch_native_image_free(image);
}

TEST(Bitwrap, ResamplingsOnSeveralThreadsAtOnceGiveWhatOneGives)
{
    Image src(37, 23);
    for (long y = 0; y < 23; y++)
        for (long x = 0; x < 37; x++)
            for (int c = 0; c < 4; c++)
                src.at(x, y)[c] = (unsigned char)((x * 7 + y * 11 + c * 50) & 0xff);
    t_bitwrap s = src.wrap();
    Image expected(61, 17);
    t_bitwrap e = expected.wrap();
    ASSERT_EQ(0, bitwrap_interp(&s, &e, bitwrap_lanczos3_filter, 0));
    // Four copies, each with its own buffer. The vector is not resized afterwards, so the
    // references held by the threads stay valid.
    std::vector<Image> outputs(4, Image(61, 17));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (Image &out : outputs)
        threads.emplace_back([&s, &out, &failures] {
            // The threads share the source descriptor but each writes to its own output; repeating
            // the call makes overlapping runs likelier.
            for (int round = 0; round < 20; round++) {
                t_bitwrap d = out.wrap();
                if (bitwrap_interp(&s, &d, bitwrap_lanczos3_filter, 0) != 0)
                    failures++;
            }
        });
    // Joining comes before the outputs are read, so no thread is still writing during the
    // comparison.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(0, failures.load());
    // Whole buffers are compared, so the guards are covered as well as the pixels.
    for (Image &out : outputs)
        EXPECT_EQ(expected.bytes, out.bytes);
}
