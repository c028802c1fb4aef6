// The edge stage: a table of synthetic images (steps, short and broken
// contours, close edges, a bend) with the segments they give, the
// gradient debug images against OpenCV's Sobel, the point and contour
// debug images, the progress lines, the fitter's trace, and
// the stage's limits: refused sizes, larger images, the caller's capacity
// and the closing line.
#include "vtr.jpentagfixed/markerlib/featype0.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "markerlib_fixture.h"

using namespace nmspce_ptg5;
using markerlib_testing::Grey;
using markerlib_testing::read_pgm;
using markerlib_testing::run_oracle;
using markerlib_testing::ScratchFolder;
using markerlib_testing::stdout_of;

namespace {

constexpr int W = 40, H = 30;

// The stage set up for W x H, closed (its line swallowed) after the test.
class EdgeStage : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(init_featype0_find(W, H), 0); }
    void TearDown() override { stdout_of([] { close_featype0_find(); }); }

    std::vector<line_s> find(const Grey &g, int capacity = 30000)
    {
        std::vector<line_s> lines(size_t(capacity) + 1);
        int n = featype0_find(g.pixels.data(), g.width, g.height, nullptr, -1, lines.data(), 0, capacity);
        lines.resize(size_t(n));
        return lines;
    }
};

Grey paint(int width, int height, const std::function<int(int, int)> &f)
{
    Grey g{width, height, std::vector<unsigned char>(size_t(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            g.pixels[size_t(y * width + x)] = (unsigned char)f(x, y);
    return g;
}

bool vertical(const line_s &l) { return std::fabs(l.b) < 0.05; }

std::vector<line_s> verticals(const std::vector<line_s> &all)
{
    std::vector<line_s> out;
    for (const line_s &l : all)
        if (vertical(l))
            out.push_back(l);
    return out;
}

} // namespace

TEST_F(EdgeStage, UniformOrFaintImagesGiveNoSegments)
{
    EXPECT_TRUE(find(paint(W, H, [](int, int) { return 90; })).empty());
    // A step of 20 gives responses of 80 at most: not above the threshold.
    EXPECT_TRUE(find(paint(W, H, [](int x, int) { return x < 20 ? 100 : 120; })).empty());
}

TEST_F(EdgeStage, StepsGiveOneSegmentWithTheDarkSideOnTheLeft)
{
    struct Case {
        int k;
        bool rising;
    } cases[] = {{1, true}, {12, true}, {W - 5, true}, {1, false}, {20, false}, {W - 5, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "k=" << c.k << " rising=" << c.rising);
        auto lines = find(paint(W, H, [&](int x, int) { return (x < c.k) == c.rising ? 0 : 255; }));
        ASSERT_EQ(lines.size(), 1u);
        const line_s &l = lines[0];
        EXPECT_NEAR(l.a, -1.0, 1e-6);
        EXPECT_NEAR(l.b, 0.0, 1e-6);
        EXPECT_NEAR(l.c, c.k, 1e-4);
        double top = 1, bottom = H - 2;
        EXPECT_NEAR(l.x0, c.k, 1e-4);
        EXPECT_NEAR(l.x1, c.k, 1e-4);
        EXPECT_NEAR(l.y0, c.rising ? bottom : top, 1e-4);
        EXPECT_NEAR(l.y1, c.rising ? top : bottom, 1e-4);
    }
}

TEST_F(EdgeStage, HorizontalStepsRunSoTheDarkSideIsOnTheLeft)
{
    // Dark above: the segment runs right to left. Dark below: left to right.
    for (bool dark_above : {true, false}) {
        auto lines = find(paint(W, H, [&](int, int y) { return (y < 10) == dark_above ? 0 : 255; }));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(std::fabs(lines[0].b), 1.0, 1e-6);
        EXPECT_NEAR(lines[0].y0, 10, 1e-4);
        EXPECT_GE(lines[0].c, 0.0);
        EXPECT_EQ(lines[0].x1 > lines[0].x0, dark_above);
    }
}

// A vertical edge at column 12 over a band of rows, the rest uniform: contours,
// gaps and neighbours by the vertical segments they give.
TEST_F(EdgeStage, ContoursByTheirVerticalSegments)
{
    auto band = [](int from, int to, bool rising) {
        return [=](int x, int y) { return (y >= from && y <= to && x >= 12) == rising ? 255 : 0; };
    };
    auto broken = [](int gap_rows, bool rising) {
        // Image rows 12 .. 11 + gap_rows hold no edge; the smoothing turns 3 of them into a
        // gap of one row of points and 4 into a gap of two.
        return [=](int x, int y) { return (x >= 12 && !(y >= 12 && y < 12 + gap_rows)) == rising ? 255 : 0; };
    };
    struct Case {
        const char *name;
        std::function<int(int, int)> image;
        size_t segments;
    } cases[] = {
        // A band of 4 rows gives points on 6 centre rows, of 5 rows on 7.
        {"six points", band(10, 13, true), 0},
        {"seven points", band(10, 14, true), 1},
        {"seven points falling", band(10, 14, false), 1},
        {"one-row gap", broken(3, true), 1},
        {"one-row gap falling", broken(3, false), 1},
        {"two-row gap", broken(4, true), 2},
        {"two-row gap falling", broken(4, false), 2},
        // 0 | 150 | 255 with the steps 4 columns apart: two contours of one polarity.
        {"edges 4 apart", [](int x, int) { return x < 12 ? 0 : x < 16 ? 150 : 255; }, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = verticals(find(paint(W, H, c.image)));
        ASSERT_EQ(lines.size(), c.segments);
        for (const line_s &l : lines)
            EXPECT_NEAR(std::fabs(l.c), l.x0, 1e-3);
    }
    auto apart = verticals(find(paint(W, H, [](int x, int) { return x < 12 ? 0 : x < 16 ? 150 : 255; })));
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_NEAR(apart[0].x0, 12, 1e-4);
    EXPECT_NEAR(apart[1].x0, 16, 1e-4);
}

TEST_F(EdgeStage, ABendGivesSegmentsThatMeetAtTheBend)
{
    // Dark left of x = 10 above row 14, then of x = y - 4 below: a turn of 45 degrees.
    auto lines = find(paint(W, H, [](int x, int y) { return x < 10 + std::max(0, y - 14) ? 0 : 255; }));
    ASSERT_GE(lines.size(), 3u);
    // The x sweep's contour, in row order, splits at the bend; rising edges run upwards.
    const line_s &upright = lines[0], &slant = lines[1];
    EXPECT_LT(std::fabs(upright.b), 0.05);
    EXPECT_NEAR(std::fabs(slant.b / slant.a), 1.0, 1e-3);
    EXPECT_LT(upright.y1, upright.y0);
    EXPECT_LT(slant.y1, slant.y0);
    // They meet at the bend, where the slanted one ends and the upright one starts.
    EXPECT_NEAR(slant.x1, upright.x0, 1.0);
    EXPECT_NEAR(slant.y1, upright.y0, 1.0);
    EXPECT_NEAR(slant.y1, 15.0, 1.0);
}

TEST_F(EdgeStage, GradientDebugModesMatchOpenCVsSobel)
{
    ScratchFolder dir;
    ASSERT_FALSE(run_oracle("sobel 7 " + dir.path()).empty());
    Grey src = read_pgm(dir.file("source.pgm"));
    ASSERT_GT(src.width, 0);
    stdout_of([] { close_featype0_find(); });
    ASSERT_EQ(init_featype0_find(src.width, src.height), 0);
    std::vector<line_s> lines(30000);
    for (auto [mode, file] : {std::pair{0, "sobelx.pgm"}, std::pair{2, "sobely.pgm"}}) {
        SCOPED_TRACE(file);
        Grey expected = read_pgm(dir.file(file));
        ASSERT_EQ(expected.width, src.width);
        std::vector<unsigned char> debug(src.pixels.size(), 0);
        featype0_find(src.pixels.data(), src.width, src.height, debug.data(), mode, lines.data(), 0, 30000);
        int wrong = 0;
        for (int y = 1; y < src.height - 1; ++y)
            for (int x = 1; x < src.width - 1; ++x)
                wrong += debug[size_t(y * src.width + x)] != expected.pixels[size_t(y * src.width + x)];
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(EdgeStage, PointAndContourDebugModesPaintThePoints)
{
    auto rising = paint(W, H, [](int x, int) { return x < 12 ? 0 : 255; });
    auto falling = paint(W, H, [](int x, int) { return x < 12 ? 255 : 0; });
    auto dark_above = paint(W, H, [](int, int y) { return y < 10 ? 0 : 255; });
    struct Case {
        const char *name;
        const Grey *image;
        int mode;
        int background, point;   // the point's value at (12, 5) or (5, 10)
        int last_row;   // the point modes leave the last row as it was (9)
    } cases[] = {
        {"x points, rising", &rising, 1, 128, 255, 9},
        {"x points, falling", &falling, 1, 128, 0, 9},
        {"y points of a vertical edge", &rising, 3, 128, 128, 9},
        // Chain 0 of each polarity: (0 - 56) and (0 - 106) modulo 256 when rising, 0 when falling.
        {"x contours, rising", &rising, 10, 128, 200, 128},
        {"x contours, falling", &falling, 10, 128, 0, 128},
        {"y contours, rising", &dark_above, 30, 128, 150, 128},
        {"the fitter's painting of x contour 0", &rising, 1000, 0, 255, 0},
        {"no y contour 0 to paint", &rising, 3000, 9, 9, 9},
    };
    std::vector<line_s> lines(16);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> debug(size_t(W * H), 9);
        featype0_find(c.image->pixels.data(), W, H, debug.data(), c.mode, lines.data(), 0, 16);
        bool vertical_edge = c.image != &dark_above;
        EXPECT_EQ(debug[size_t(vertical_edge ? 5 * W + 12 : 10 * W + 5)], c.point);
        EXPECT_EQ(debug[size_t(3 * W + 30)], c.background);
        EXPECT_EQ(debug[size_t((H - 1) * W + 3)], c.last_row);
    }
}

TEST_F(EdgeStage, TheProgressSwitchReportsEachSweep)
{
    auto rising = paint(W, H, [](int x, int) { return x < 12 ? 0 : 255; });
    std::vector<line_s> lines(16);
    fea0_find_debug_on = 1;
    std::string progress = stdout_of([&] { featype0_find(rising.pixels.data(), W, H, nullptr, -1, lines.data(), 0, 16); });
    fea0_find_debug_on = 0;
    std::string trace = stdout_of([&] { featype0_find(rising.pixels.data(), W, H, nullptr, 2000, lines.data(), 0, 16); });
    EXPECT_EQ(trace, "") << "the fitter's trace needs a debug image";
    std::vector<unsigned char> debug(size_t(W * H));
    trace = stdout_of([&] { featype0_find(rising.pixels.data(), W, H, debug.data(), 2000, lines.data(), 0, 16); });
    EXPECT_EQ(trace.substr(0, 26), "-------------num_points=28");
    EXPECT_EQ(progress, "Generated sobelx image\n"
                        "Extracted 1 black-to-white and 0 white-to-black vertical contours\n"
                        "1 black-to-white lines   0 white-to-black lines = total 1 vertical lines\n"
                        "Generated sobely image\n"
                        "0 black-to-white lines   0 white-to-black lines = total 0 horizontal lines\n"
                        "1 lines found\n");
}

TEST_F(EdgeStage, TheFitterTracesItsChoices)
{
    std::vector<point_s> points;
    for (int y = 1; y <= 7; ++y)
        points.push_back(point_s{5, y, int(points.size()) + 1});
    std::vector<line_s> lines(4);
    int count = 0;
    std::vector<unsigned char> debug(size_t(W * H), 9);
    std::string trace = stdout_of([&] {
        chain2lines_thesis96_fast_float(points.data(), 0, 7, 0, 0, lines.data(), &count, debug.data(), W, H, 1);
    });
    EXPECT_EQ(trace, "-------------num_points=7\n"
                     "5point seed j=0  x0,y0=5,1\n"
                     "error=0.000000\n"
                     "---selected---first=0  last=5\n"
                     "down:added j=6  x0,y0=5,7\n"
                     "down:error=0.000000 increase=0.000000\n"
                     "--total line first=0 last=6  x0,y0=5,1  x1,y1=5,7\n");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(std::count(debug.begin(), debug.end(), 0), W * H);
    // Mode 0 paints the contour instead, silently.
    count = 0;
    EXPECT_EQ(stdout_of([&] {
                  chain2lines_thesis96_fast_float(points.data(), 0, 7, 0, 1, lines.data(), &count, debug.data(), W,
                                                  H, 0);
              }),
              "");
    EXPECT_EQ(std::count(debug.begin(), debug.end(), 255), 7);
    EXPECT_EQ(debug[size_t(4 * W + 5)], 255);
    EXPECT_EQ(lines[0].y0, 7.0);
}

TEST_F(EdgeStage, DegenerateSeedsAreSkipped)
{
    // Points on one row cannot give x as a function of y: every seed fails, nothing is written.
    std::vector<point_s> points;
    for (int x = 0; x < 9; ++x)
        points.push_back(point_s{x, 3, int(points.size()) + 1});
    std::vector<line_s> lines(1, line_s{7, 7, 7, 7, 7, 7, 7});
    int count = 0;
    EXPECT_EQ(chain2lines_thesis96_fast_float(points.data(), 0, 9, 0, 0, lines.data(), &count, nullptr, 0, 0, -1), 0);
    EXPECT_EQ(count, 0);
    // The same points fitted the other way give one segment along the row.
    EXPECT_EQ(chain2lines_thesis96_fast_float(points.data(), 0, 9, 1, 0, lines.data(), &count, nullptr, 0, 0, -1), 1);
    EXPECT_NEAR(lines[0].x1, 8.0, 1e-5);
}

TEST_F(EdgeStage, LimitsAreKept)
{
    stdout_of([] { close_featype0_find(); });
    for (auto [w, h] : {std::pair{4095, 10}, std::pair{10, 4095}, std::pair{0, 10}, std::pair{10, -1}})
        EXPECT_EQ(init_featype0_find(w, h), -1) << w << "x" << h;
    std::vector<line_s> lines(8);
    Grey step = paint(W, H, [](int x, int) { return x < 10 ? 0 : 255; });
    EXPECT_EQ(featype0_find(step.pixels.data(), W, H, nullptr, -1, lines.data(), 0, 8), 0) << "not initialised";
    ASSERT_EQ(init_featype0_find(W - 1, H), 0);
    EXPECT_EQ(featype0_find(step.pixels.data(), W, H, nullptr, -1, lines.data(), 0, 8), 0) << "wider than set up";
    ASSERT_EQ(init_featype0_find(W, H), 0);
    // Eight rising steps give eight segments; a capacity of 3 stores three and writes nothing past them.
    Grey stripes = paint(W, H, [](int x, int) { return (x / 4) % 2 ? 255 : 0; });
    EXPECT_GT(find(stripes).size(), 3u);
    std::vector<line_s> few(4, line_s{7, 7, 7, 7, 7, 7, 7});
    EXPECT_EQ(featype0_find(stripes.pixels.data(), W, H, nullptr, -1, few.data(), 0, 3), 3);
    EXPECT_EQ(few[3].a, 7.0);
}

TEST(EdgeStageClose, PrintsWholeAddressesThenFrees)
{
    ASSERT_EQ(init_featype0_find(16, 16), 0);
    std::string first = stdout_of([] { close_featype0_find(); });
    EXPECT_TRUE(std::regex_match(first, std::regex("llf_sobelx=0x[0-9a-f]{1,16}   llf_sobely=0x[0-9a-f]{1,16}\n")))
        << first;
    EXPECT_NE(first, "llf_sobelx=0x0   llf_sobely=0x0\n");
    EXPECT_EQ(stdout_of([] { close_featype0_find(); }), "llf_sobelx=0x0   llf_sobely=0x0\n");
}
