// The four-point warps: the scale of a square, bow-ties, positions outside
// the source and just left of it, the clamps at the source's far edges, and
// the interpolating warp against OpenCV's perspective warp.
#include "vtr.jpentagfixed/markerlib/warp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "markerlib_fixture.h"

using namespace nmspce_ptg5;
using markerlib_testing::Grey;
using markerlib_testing::read_pgm;
using markerlib_testing::run_oracle;
using markerlib_testing::ScratchFolder;

namespace {

// A 10 x 10 ramp: pixel (c, r) is 20 c + 2 r, so bilinear samples are exact.
std::vector<unsigned char> ramp()
{
    std::vector<unsigned char> src(100);
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 10; c++)
            src[size_t(r * 10 + c)] = (unsigned char)(20 * c + 2 * r);
    return src;
}

struct Out {
    int w, h;
    std::vector<unsigned char> px;
    Out(int width, int height) : w(width), h(height), px(size_t(std::max(width * height, 1)) + 1, 77) {}
    int at(int u, int v) const { return px[size_t(v * w + u)]; }
};

} // namespace

TEST(Warp, SquareCornersScaleTheDestination)
{
    std::vector<unsigned char> src = ramp();
    Out lin(10, 10), fast(10, 10);
    robbit_4point(0, 0, 9, 0, 9, 9, 0, 9, src.data(), 10, 10, lin.px.data(), 10, 10);
    EXPECT_EQ(robbit_4point_fast(0, 0, 9, 0, 9, 9, 0, 9, src.data(), 10, 10, fast.px.data(), 10, 10), 0);
    EXPECT_EQ(lin.at(5, 5), 99);    // source (4.5, 4.5)
    EXPECT_EQ(fast.at(5, 5), 88);   // source (4, 4)
    EXPECT_EQ(lin.at(0, 0), 0);
    EXPECT_NEAR(lin.at(9, 0), 162, 1);   // source (8.1, 0): short of the far corner
    EXPECT_EQ(lin.px[100], 77);     // nothing past the destination
}

TEST(Warp, BowTieCornersAreSwappedFirst)
{
    std::vector<unsigned char> src = ramp();
    Out tie(8, 8), fixed(8, 8), tie_fast(8, 8), fixed_fast(8, 8);
    robbit_4point(0, 0, 9, 0, 0, 9, 9, 9, src.data(), 10, 10, tie.px.data(), 8, 8);
    robbit_4point(0, 0, 9, 0, 9, 9, 0, 9, src.data(), 10, 10, fixed.px.data(), 8, 8);
    robbit_4point_fast(0, 0, 9, 0, 0, 9, 9, 9, src.data(), 10, 10, tie_fast.px.data(), 8, 8);
    robbit_4point_fast(0, 0, 9, 0, 9, 9, 0, 9, src.data(), 10, 10, fixed_fast.px.data(), 8, 8);
    EXPECT_EQ(tie.px, fixed.px);
    EXPECT_EQ(tie_fast.px, fixed_fast.px);
}

TEST(Warp, OutsideTheSourceAndAtItsEdges)
{
    std::vector<unsigned char> src = ramp();
    // The left half of the quad lies outside: 128 there, or 0 for the fast warp.
    Out lin(10, 1), fast(10, 1);
    robbit_4point(-10, 0, 10, 0, 10, 1, -10, 1, src.data(), 10, 10, lin.px.data(), 10, 1);
    robbit_4point_fast(-10, 0, 10, 0, 10, 1, -10, 1, src.data(), 10, 10, fast.px.data(), 10, 1);
    EXPECT_EQ(lin.at(4, 0), 128);
    EXPECT_EQ(fast.at(4, 0), 0);
    EXPECT_EQ(lin.at(5, 0), 0);    // source (0, 0)
    EXPECT_EQ(fast.at(9, 0), 160);

    // Source x = -0.5 truncates to column 0 and counts as inside; the
    // interpolation then reaches -10, which is held at 0 rather than wrapping.
    Out left(20, 1), left_fast(20, 1);
    robbit_4point(-1, 1, 9, 1, 9, 2, -1, 2, src.data(), 10, 10, left.px.data(), 20, 1);
    robbit_4point_fast(-1, 1, 9, 1, 9, 2, -1, 2, src.data(), 10, 10, left_fast.px.data(), 20, 1);
    EXPECT_EQ(left.at(0, 0), 128);      // x = -1
    EXPECT_EQ(left.at(1, 0), 0);        // 2 - 10
    EXPECT_EQ(left_fast.at(1, 0), 2);   // source (0, 1)

    // At the last column and row the neighbours repeat the edge.
    Out far(20, 20);
    robbit_4point(0, 0, 10, 0, 10, 10, 0, 10, src.data(), 10, 10, far.px.data(), 20, 20);
    EXPECT_EQ(far.at(19, 2), 180 + 2);   // source (9.5, 1): column 9 twice
    EXPECT_EQ(far.at(2, 19), 20 + 18);   // source (1, 9.5): row 9 twice
    EXPECT_EQ(far.at(19, 19), 198);
}

TEST(Warp, DegenerateCornersAndEmptyDestinations)
{
    std::vector<unsigned char> src = ramp();
    Out lin(4, 4), fast(4, 4);
    robbit_4point(0, 0, 5, 0, 5, 5, 5, 9, src.data(), 10, 10, lin.px.data(), 4, 4);   // P2, P3, P4 in a line
    robbit_4point_fast(0, 0, 5, 0, 5, 5, 5, 9, src.data(), 10, 10, fast.px.data(), 4, 4);
    EXPECT_EQ(std::vector<unsigned char>(lin.px.begin(), lin.px.begin() + 16), std::vector<unsigned char>(16, 128));
    EXPECT_EQ(std::vector<unsigned char>(fast.px.begin(), fast.px.begin() + 16), std::vector<unsigned char>(16, 0));

    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 4}}) {
        Out none(1, 1);
        robbit_4point(0, 0, 9, 0, 9, 9, 0, 9, src.data(), 10, 10, none.px.data(), w, h);
        robbit_4point_fast(0, 0, 9, 0, 9, 9, 0, 9, src.data(), 10, 10, none.px.data(), w, h);
        EXPECT_EQ(none.px, std::vector<unsigned char>(2, 77));
    }
}

TEST(Warp, InterpolatingWarpAgreesWithOpenCVWithinOneGreyLevel)
{
    for (int seed : {1, 2, 3}) {
        ScratchFolder dir;
        std::istringstream line(run_oracle("warp " + std::to_string(seed) + " " + dir.path()));
        double c[8];
        int dw = 0, dh = 0;
        for (double &v : c)
            line >> v;
        line >> dw >> dh;
        ASSERT_TRUE(line) << "seed " << seed;
        Grey src = read_pgm(dir.file("source.pgm")), cv = read_pgm(dir.file("opencv.pgm"));
        ASSERT_GT(src.width, 0);
        ASSERT_EQ(cv.width, dw);
        ASSERT_EQ(cv.height, dh);
        std::vector<unsigned char> out(size_t(dw * dh));
        robbit_4point(int(c[0]), int(c[1]), int(c[2]), int(c[3]), int(c[4]), int(c[5]), int(c[6]), int(c[7]),
                      src.pixels.data(), src.width, src.height, out.data(), dw, dh);
        int worst = 0;
        for (size_t i = 0; i < out.size(); i++)
            worst = std::max(worst, std::abs(int(out[i]) - int(cv.pixels[i])));
        EXPECT_LE(worst, 1) << "seed " << seed;
    }
}
