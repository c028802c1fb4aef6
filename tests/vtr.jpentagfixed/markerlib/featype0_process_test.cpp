// Line grouping and merging: where the index files a start point and
// which queries find it (the half-cell grids, the row wrap of shifted
// keys, the border lists), the merge and duplicate passes on their
// examples, the pool running out, and the caps on inputs and outputs.
#include "vtr.jpentagfixed/markerlib/featype0_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "markerlib_fixture.h"

using namespace nmspce_ptg5;
using markerlib_testing::stdout_of;

namespace {

line_s segment(double x0, double y0, double x1, double y1)
{
    // The normalised line through both ends, with c >= 0 as the edge stage gives it.
    double a = y0 - y1, b = x1 - x0, c = x0 * y1 - x1 * y0;
    double n = std::sqrt(a * a + b * b);
    a /= n, b /= n, c /= n;
    if (c < 0)
        a = -a, b = -b, c = -c;
    return line_s{a, b, c, x0, y0, x1, y1};
}

class LineStage : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(init_featype0_process(640, 480, 10, 30000), 0); }
    void TearDown() override { close_featype0_process(); }

    static std::vector<int> near(double x, double y, bool all = false)
    {
        std::vector<int> found(FEA0_PROCESS_MAX_WORK);
        int n = all ? fea0_process_get_startlines_all(x, y, found.data()) : fea0_process_get_startlines(x, y, found.data());
        found.resize(size_t(n));
        return found;
    }
};

} // namespace

TEST_F(LineStage, QueriesFindStartsThroughTheShiftedGrids)
{
    std::vector<line_s> lines = {segment(16.4, 3.0, 16.4, 40), segment(636, 3, 600, 3)};
    fea0_process_featype02lookup(lines.data(), int(lines.size()));
    struct Case {
        double x, y;
        std::vector<int> found;
    } cases[] = {
        {16.4, 3.0, {0}},
        {13.0, 3.0, {0}},   // grid 0, cell (1, 0)
        {24.0, 3.0, {0}},   // grid 1 only: (24 + 5) / 10 = 2 as (16.4 + 5) / 10
        {26.0, 3.0, {}},
        {5.0, 3.0, {}},
        {16.4, 14.0, {}},   // one row of cells down in every grid
        {639.0, 3.0, {1}},
        // (636 + 5) / 10 = 64, one past the last of 64 cells across: the first cell of row 1.
        {3.0, 13.0, {1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(near(c.x, c.y), c.found) << c.x << "," << c.y;
}

TEST_F(LineStage, BorderListsHoldSegmentsLeavingABorder)
{
    std::vector<line_s> lines = {segment(3, 50, 40, 50), segment(40, 60, 3, 60), segment(637, 50, 600, 50),
                                 segment(300, 2, 300, 40), segment(300, 478, 300, 440)};
    fea0_process_featype02lookup(lines.data(), int(lines.size()));
    fea0_process_lines_add_borders2lookup(lines.data(), int(lines.size()));
    EXPECT_EQ(near(2, 300, true), std::vector<int>{0});
    EXPECT_EQ(near(639, 300, true), std::vector<int>{2});
    EXPECT_EQ(near(100, 1, true), std::vector<int>{3});
    EXPECT_EQ(near(100, 479, true), std::vector<int>{4});
    // A corner gets both lists, after what the grids found and without removing repeats.
    EXPECT_EQ(near(3, 3, true), (std::vector<int>{3, 0}));
    EXPECT_EQ(near(300, 2, true), (std::vector<int>{3, 3}));
    EXPECT_TRUE(near(100, 300, true).empty());
}

TEST_F(LineStage, MergeJoinsCloseCollinearSegments)
{
    struct Case {
        const char *name;
        line_s i, j;
        int merges;
    } cases[] = {
        {"gap 5", segment(0, 0, 20, 0), segment(25, 0, 50, 0), 1},
        {"gap 7 is over a quarter of 23", segment(0, 0, 20, 0), segment(27, 0, 50, 0), 0},
        {"opposite directions", segment(0, 0, 20, 0), segment(50, 0, 25, 0), 0},
        {"20 degrees off and 4 away", segment(0, 0, 20, 0), segment(25, 0, 50, 9.1), 0},
        {"longer first keeps its own equation", segment(0, 0, 40, 0), segment(45, 0, 60, 0), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<line_s> in = {c.i, c.j}, out(3);
        // j's equation turned round, to tell which one survives.
        in[1].b = -in[1].b, in[1].a = -in[1].a;
        int n = -1;
        EXPECT_EQ(fea0_process_combine(in.data(), 2, out.data(), &n, 15.0, 8.0), c.merges);
        ASSERT_EQ(n, 2 - c.merges);
        if (c.merges == 0)
            continue;
        EXPECT_EQ(out[0].x0, 0.0);
        EXPECT_EQ(out[0].x1, c.j.x1);
        bool j_longer = c.j.x1 - c.j.x0 >= c.i.x1 - c.i.x0;
        EXPECT_EQ(out[0].b, j_longer ? -c.j.b : c.i.b);
    }
}

TEST_F(LineStage, DuplicatesLeaveTheLongerOrTheLaterOne)
{
    struct Case {
        const char *name;
        line_s i, j;
        int dropped;
        double survivor_y;
    } cases[] = {
        {"shorter second", segment(0, 0, 30, 0), segment(2, 1, 29, 1), 1, 0},
        {"equal lengths", segment(0, 0, 30, 0), segment(1, 1, 31, 1), 1, 1},
        {"ends too far apart", segment(0, 0, 30, 0), segment(2, 1, 45, 1), 0, 0},
        {"11 degrees apart", segment(0, 0, 30, 0), segment(0, 3, 30, -3), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<line_s> in = {c.i, c.j}, out(2);
        int n = -1;
        EXPECT_EQ(fea0_process_remove_duplicates(in.data(), 2, out.data(), &n, 10.0, 10.0), c.dropped);
        ASSERT_EQ(n, 2 - c.dropped);
        EXPECT_EQ(out[0].y0, c.survivor_y);
    }
}

TEST_F(LineStage, AnExhaustedPoolWarnsOncePerListAndLosesOnlyThatSegment)
{
    std::vector<line_s> lines(7501, segment(50, 50, 50, 90));
    lines[7500] = segment(300, 300, 300, 340);
    std::string warned = stdout_of([&] { fea0_process_featype02lookup(lines.data(), 7500); });
    EXPECT_EQ(warned, "");
    EXPECT_EQ(near(50, 50).size(), 7500u);
    std::string line = "WARNING: fea0_process_featype02lookup() - linked list out of space\n";
    warned = stdout_of([&] { fea0_process_featype02lookup(lines.data(), 7501); });
    EXPECT_EQ(warned, line + line + line + line);
    EXPECT_TRUE(near(300, 300).empty());
    // The border lists get nothing either, each refusal warned.
    lines[0] = segment(2, 100, 40, 100);
    fea0_process_featype02lookup(lines.data(), 7500);
    EXPECT_EQ(stdout_of([&] { fea0_process_lines_add_borders2lookup(lines.data(), 7500); }), line);
}

TEST_F(LineStage, PassesAndQueriesStopAtTheirCaps)
{
    close_featype0_process();
    ASSERT_EQ(init_featype0_process(640, 480, 10, 60000), 0);
    // A query returns at most 10,000 of the 12,000 segments that start at one point.
    std::vector<line_s> crowd(12000, segment(100, 100, 100, 130));
    fea0_process_featype02lookup(crowd.data(), 12000);
    EXPECT_EQ(near(100, 100).size(), size_t(FEA0_PROCESS_MAX_WORK));
    // The passes take the first 10,000 inputs (these start off the grids: no candidates).
    std::vector<line_s> in(12000, segment(-50, -50, -50, -20));
    std::vector<line_s> out(10000);
    int n = -1;
    EXPECT_EQ(fea0_process_combine(in.data(), 12000, out.data(), &n, 15.0, 8.0), 0);
    EXPECT_EQ(n, 10000);
    n = -1;
    EXPECT_EQ(fea0_process_remove_duplicates(in.data(), 12000, out.data(), &n, 10.0, 10.0), 0);
    EXPECT_EQ(n, 10000);
    // Concatenation stops at the destination's room.
    std::vector<line_s> dest(5);
    int count = 3;
    fea0_process_concatentate(dest.data(), &count, in.data(), 4, 5);
    EXPECT_EQ(count, 5);
}

TEST_F(LineStage, TheSimpleMergeTracesAroundItsPoint)
{
    std::vector<line_s> in = {segment(200, 93, 227, 93), segment(232, 93, 260, 93)}, out(2);
    int n = -1;
    std::string trace = stdout_of([&] { EXPECT_EQ(fea0_process_combinedebug(in.data(), 2, out.data(), &n, 15, 8), 1); });
    EXPECT_EQ(n, 1);
    EXPECT_EQ(out[0].x0, 200.0);
    EXPECT_EQ(out[0].x1, 260.0);
    EXPECT_EQ(trace, "-----------line 0\n"
                     "  startx1,starty1=200.000000,93.000000    endx1,endy1=227.000000,93.000000\n"
                     "  a1,b1,c1=-0.000000,-1.000000,93.000000\n"
                     "num_lines2=1\n"
                     " templines2[l2]=1\n"
                     "        startx2,starty2=232.000000,93.000000    endx2,endy2=260.000000,93.000000\n"
                     "        a2,b2,c2=-0.000000,-1.000000,93.000000\n"
                     "id2=1  fabs(a1*a2+b1*b2)=1.000000  dotthresh=0.965926\n");
}
