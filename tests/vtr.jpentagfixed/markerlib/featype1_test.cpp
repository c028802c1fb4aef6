// Quadrilateral finding with its completions: frames drawn with OpenCV
// run through the edge, line and quad stages and de-duplication (closed
// dark and light squares, a corner near the border, a broken side, a
// covered corner, a square cut by the border), the shape pre-tests on
// made-up segments, and the cap of 1,000 quads with its warnings.
#include "vtr.jpentagfixed/markerlib/featype1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "markerlib_fixture.h"
#include "vtr.jpentagfixed/markerlib/featype0.h"
#include "vtr.jpentagfixed/markerlib/featype0_process.h"

using namespace nmspce_ptg5;
using markerlib_testing::Grey;
using markerlib_testing::read_pgm;
using markerlib_testing::run_oracle;
using markerlib_testing::ScratchFolder;
using markerlib_testing::stdout_of;

namespace {

constexpr int k_lines = 30000;

// The three stages set up for one frame size, as the detector sets them up.
class QuadStages : public testing::Test {
protected:
    void SetUp() override { set_up(320, 240); }
    void TearDown() override
    {
        close_featype1_find();
        close_featype0_process();
        stdout_of([] { close_featype0_find(); });
    }

    void set_up(int width, int height)
    {
        ASSERT_EQ(init_featype0_find(width, height), 0);
        ASSERT_EQ(init_featype0_process(width, height, 10, k_lines), 0);
        ASSERT_EQ(init_featype1_find(width, height, k_lines), 0);
        m_width = width;
        m_height = height;
    }

    // The quads of a frame's one full-resolution pass, appended from *count on.
    void find_quads(const Grey &frame, std::vector<quad_s> &quads, int *count)
    {
        std::vector<line_s> lines(k_lines);
        int n = featype0_find(frame.pixels.data(), frame.width, frame.height, nullptr, -1, lines.data(), 0, k_lines);
        find_quads(lines, n, quads, count);
    }

    void find_quads(std::vector<line_s> &lines, int n, std::vector<quad_s> &quads, int *count)
    {
        set_fea0_process_params(m_width, m_height, 10, k_lines);
        set_fea1_find_params(m_width, m_height);
        featype1_find(lines.data(), n, nullptr, -1, quads.data(), count);
    }

    // The live quads of the frame after de-duplication.
    std::vector<quad_s> live_quads(const Grey &frame)
    {
        std::vector<quad_s> quads(3000);
        int count = 0;
        find_quads(frame, quads, &count);
        quad_remove_duplicates(quads.data(), count, 8.0f, 11.0f);
        std::vector<quad_s> live;
        for (int i = 0; i < count; ++i)
            if (quads[size_t(i)].valid)
                live.push_back(quads[size_t(i)]);
        return live;
    }

    Grey scene(const std::string &name)
    {
        EXPECT_FALSE(run_oracle("scene " + name + " " + m_dir.path()).empty());
        return read_pgm(m_dir.file(name + ".pgm"));
    }

    ScratchFolder m_dir;
    int m_width = 0, m_height = 0;
};

// Twice the signed area of the corners' outline; negative when they run counter-clockwise on screen.
float signed_area2(const quad_s &q)
{
    float s = 0;
    for (int n = 0; n < 4; ++n)
        s += q.x[n] * q.y[(n + 1) % 4] - q.x[(n + 1) % 4] * q.y[n];
    return s;
}

// The four segments around an axis-parallel square, drawn as a dark square's edges run
// (counter-clockwise on screen), each stopping a pixel short of its corners.
std::vector<line_s> dark_square(double x, double y, double side)
{
    auto seg = [](double x0, double y0, double x1, double y1, double a, double b, double c) {
        return line_s{a, b, c, x0, y0, x1, y1};
    };
    double r = x + side, d = y + side;
    return {seg(r - 1, y, x + 1, y, 0, 1, -y), seg(x, y + 1, x, d - 1, 1, 0, -x),
            seg(x + 1, d, r - 1, d, 0, 1, -d), seg(r, d - 1, r, y + 1, 1, 0, -r)};
}

} // namespace

TEST_F(QuadStages, DrawnScenesGiveOneLiveQuadOfTheirKind)
{
    struct Case {
        const char *scene;
        int w_bbar, qual;
        float corner0_x, corner0_y;   // NAN: not checked
    } cases[] = {
        {"dark", 0, 0, NAN, NAN},
        {"light", 1, 0, NAN, NAN},
        {"corner6", 0, 1, NAN, NAN},
        {"split", 0, 2, NAN, NAN},
        // Corner 0 is the hidden one, where the shortened sides' lines cross.
        {"covered", 0, 4, 100, 60},
        // Corner 0 lies 100 pixels along the bottom side from the visible corner, past the border.
        {"cut", 0, 3, -30, 171},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scene);
        auto live = live_quads(scene(c.scene));
        ASSERT_EQ(live.size(), 1u);
        const quad_s &q = live[0];
        EXPECT_EQ(q.w_bbar, c.w_bbar);
        EXPECT_EQ(q.qual, c.qual);
        EXPECT_EQ(signed_area2(q) > 0, c.w_bbar == 1);
        EXPECT_NEAR(std::fabs(signed_area2(q)), q.area2, 1.0f);
        if (!std::isnan(c.corner0_x)) {
            EXPECT_NEAR(q.x[0], c.corner0_x, 1.5);
            EXPECT_NEAR(q.y[0], c.corner0_y, 1.5);
        }
    }
}

TEST_F(QuadStages, ModesSwitchTheirKindsOff)
{
    quad_find_mode_missing_corner_on = 0;
    EXPECT_TRUE(live_quads(scene("covered")).empty());
    quad_find_mode_missing_corner_on = 1;
    quad_find_mode_border_chopping_side_on = 0;
    EXPECT_TRUE(live_quads(scene("cut")).empty());
    quad_find_mode_border_chopping_side_on = 1;
    // Without the broken-side kind a dark square is found once only, from its lowest side.
    quad_find_mode_broken_side_on = 0;
    std::vector<quad_s> quads(3000);
    int count = 0;
    find_quads(scene("dark"), quads, &count);
    EXPECT_EQ(count, 1);
    quad_find_mode_broken_side_on = 1;
    count = 0;
    find_quads(scene("dark"), quads, &count);
    EXPECT_EQ(count, 4);
}

TEST_F(QuadStages, AreaPretestsBoundTheSquare)
{
    struct Case {
        double side;
        size_t live;
    } cases[] = {{7, 0}, {12, 1}, {190, 1}, {230, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.side);
        std::vector<line_s> lines = dark_square(5, 5, c.side);
        lines.resize(k_lines);
        std::vector<quad_s> quads(3000);
        int count = 0;
        find_quads(lines, 4, quads, &count);
        quad_remove_duplicates(quads.data(), count, 8.0f, 11.0f);
        size_t live = 0;
        for (int i = 0; i < count; ++i)
            live += quads[size_t(i)].valid;
        EXPECT_EQ(live, c.live);
    }
}

TEST_F(QuadStages, NothingInNothingOut)
{
    std::vector<line_s> lines(k_lines);
    std::vector<quad_s> quads(3, quad_s{});
    int count = 2;
    featype1_find(lines.data(), 0, nullptr, 5, quads.data(), &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(quads[2].valid, 0);
    // A debug code other than -1 lays a checkerboard on the debug image.
    std::vector<unsigned char> debug(size_t(m_width * m_height), 0);
    featype1_find(lines.data(), 0, debug.data(), 0, quads.data(), &count);
    EXPECT_EQ(debug[0], 128);
    EXPECT_EQ(debug[1], 148);
    EXPECT_EQ(debug[size_t(m_width + 1)], 128);
}

TEST_F(QuadStages, TheLastCountedQuadAndTheWarningsAfterIt)
{
    // A dark square gives its closed quad first, then its three broken-side copies.
    Grey dark = scene("dark");
    struct Case {
        int start, end;
        int warnings;
    } cases[] = {{996, 1000, 0}, {998, 1000, 0}, {999, 1000, 0}, {1000, 1000, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        std::vector<quad_s> quads(1001, quad_s{});
        int count = c.start;
        std::string out = stdout_of([&] { find_quads(dark, quads, &count); });
        EXPECT_EQ(count, c.end);
        std::string expected;
        for (int w = 0; w < c.warnings; ++w)
            expected += "WARNING: ran out of quad space\n";
        EXPECT_EQ(out, expected);
        EXPECT_EQ(quads[1000].valid, 0);
        if (c.start < 1000) {
            EXPECT_EQ(quads[size_t(c.start)].qual, 0);
        }
    }
}

TEST_F(QuadStages, AFrameOfOver1000SquaresStopsAt1000)
{
    TearDown();
    set_up(1920, 1080);
    Grey tiled = scene("tiled");
    ASSERT_EQ(tiled.width, 1920);
    std::vector<quad_s> quads(1001, quad_s{});
    int count = 0;
    std::string out = stdout_of([&] { find_quads(tiled, quads, &count); });
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(quads[1000].valid, 0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(quads[size_t(i)].valid, 1) << i;
    size_t dropped = 0;
    for (size_t at = out.find("WARNING: ran out of quad space\n"); at != std::string::npos;
         at = out.find("WARNING: ran out of quad space\n", at + 1))
        ++dropped;
    // Past the cap only closed quads are still tried, each refused with one line: run again
    // from a full count, every closed quad of the frame is refused that way.
    count = 1000;
    std::string again = stdout_of([&] { find_quads(tiled, quads, &count); });
    size_t closed = 0;
    for (size_t at = again.find("WARNING: ran out of quad space\n"); at != std::string::npos;
         at = again.find("WARNING: ran out of quad space\n", at + 1))
        ++closed;
    EXPECT_EQ(count, 1000);
    EXPECT_GT(dropped, 100u);
    EXPECT_LT(dropped, closed);
}

TEST_F(QuadStages, HostileFramesKeepEveryCap)
{
    // Noise, fine checkerboards and degenerate sizes through the three stages, with the
    // segment array's room cut short: nothing is written past either array.
    std::mt19937 rng(7);
    struct Case {
        const char *name;
        int width, height, line_room;
        std::function<int(int, int)> pixel;
    } cases[] = {
        {"noise", 320, 240, 30000, [&](int, int) { return int(rng() % 256); }},
        {"noise, little room", 320, 240, 40, [&](int, int) { return int(rng() % 256); }},
        {"checkerboard of 3", 320, 240, 30000, [](int x, int y) { return ((x / 3 + y / 3) % 2) * 255; }},
        {"checkerboard of 9", 320, 240, 100, [](int x, int y) { return ((x / 9 + y / 9) % 2) * 255; }},
        {"one pixel", 1, 1, 10, [](int, int) { return 255; }},
        {"five by five", 5, 5, 10, [](int x, int) { return x > 2 ? 255 : 0; }},
        {"two columns", 2, 240, 10, [](int x, int) { return x * 255; }},
        {"two rows", 320, 2, 10, [](int, int y) { return y * 255; }},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grey frame{c.width, c.height, std::vector<unsigned char>(size_t(c.width * c.height))};
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                frame.pixels[size_t(y * c.width + x)] = (unsigned char)c.pixel(x, y);
        std::vector<line_s> lines(size_t(c.line_room) + 1, line_s{7, 7, 7, 7, 7, 7, 7});
        int n = featype0_find(frame.pixels.data(), c.width, c.height, nullptr, -1, lines.data(), 0, c.line_room);
        ASSERT_LE(n, c.line_room);
        if (c.line_room < 1000 && c.width > 100 && c.height > 100) {
            EXPECT_EQ(n, c.line_room) << "the frame fills the room it is given";
        }
        EXPECT_EQ(lines[size_t(c.line_room)].a, 7.0);
        std::vector<quad_s> quads(QUAD_MAX_COUNT + 1, quad_s{});
        int count = 0;
        set_fea0_process_params(c.width, c.height, 10, k_lines);
        set_fea1_find_params(c.width, c.height);
        stdout_of([&] { featype1_find(lines.data(), n, nullptr, -1, quads.data(), &count); });
        EXPECT_LE(count, QUAD_MAX_COUNT);
        EXPECT_EQ(quads[QUAD_MAX_COUNT].valid, 0);
    }
}

TEST_F(QuadStages, SegmentEndsFarFromTheirCornersCostPoints)
{
    // A 60-pixel square at (40, 40); its sides top, left, bottom, right. Moving the end of
    // one side 15 pixels from a corner, with the next side starting 10 from it, costs one point.
    quad_find_mode_broken_side_on = 0;
    quad_find_mode_missing_corner_on = 0;
    auto end_at = [](line_s &l, double x, double y) { l.x1 = x, l.y1 = y; };
    auto start_at = [](line_s &l, double x, double y) { l.x0 = x, l.y0 = y; };
    struct Case {
        const char *name;
        std::function<void(std::vector<line_s> &)> change;
        int quads, qual;
    } cases[] = {
        {"ends at the corners", [](std::vector<line_s> &) {}, 1, 0},
        {"one end 15 pixels off",
         [&](std::vector<line_s> &s) { end_at(s[3], 100, 54.9), start_at(s[0], 100, 50); }, 1, 2},
        {"one end 31 pixels off",
         [&](std::vector<line_s> &s) { end_at(s[3], 100, 71), start_at(s[0], 100, 70); }, 0, 0},
        {"two ends 15 pixels off",
         [&](std::vector<line_s> &s) {
             end_at(s[3], 100, 54.9), start_at(s[0], 100, 50);
             end_at(s[1], 40, 85.1), start_at(s[2], 40, 90);
         },
         1, 2},
        {"three ends 15 pixels off",
         [&](std::vector<line_s> &s) {
             end_at(s[3], 100, 54.9), start_at(s[0], 100, 50);
             end_at(s[0], 54.9, 40), start_at(s[1], 50, 40);
             end_at(s[1], 40, 85.1), start_at(s[2], 40, 90);
         },
         0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<line_s> lines = dark_square(40, 40, 60);
        c.change(lines);
        lines.resize(k_lines);
        std::vector<quad_s> quads(3000);
        int count = 0;
        find_quads(lines, 4, quads, &count);
        ASSERT_EQ(count, c.quads);
        if (count == 1) {
            EXPECT_EQ(quads[0].qual, c.qual);
            EXPECT_NEAR(quads[0].x[0], 100, 1e-3);
            EXPECT_NEAR(quads[0].y[0], 40, 1e-3);
        }
    }
    quad_find_mode_broken_side_on = 1;
    quad_find_mode_missing_corner_on = 1;
}
