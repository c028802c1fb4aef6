// Quad de-duplication and listing: which of two near-identical quads
// stays live (resolution, then quality, then order), the tolerances'
// strict edges, corners running the other way, the three-record chain,
// dead records, and the listing's truncation toward zero.
#include "vtr.jpentagfixed/markerlib/featype1.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "markerlib_fixture.h"

using namespace nmspce_ptg5;

namespace {

// A 40-pixel square at (x, y), corners from n0 on in the order of `order` (1 or -1).
quad_s square(float x, float y, unsigned char res, unsigned char qual, int n0 = 0, int order = 1)
{
    const float cx[4] = {x, x + 40, x + 40, x}, cy[4] = {y, y, y + 40, y + 40};
    quad_s q{};
    for (int n = 0; n < 4; ++n) {
        int from = ((n0 + order * n) % 4 + 4) % 4;
        q.x[n] = cx[from];
        q.y[n] = cy[from];
    }
    q.centrex = x + 20;
    q.centrey = y + 20;
    q.area2 = 3200;
    q.valid = 1;
    q.res = res;
    q.qual = qual;
    return q;
}

std::vector<int> live_of(const std::vector<quad_s> &quads)
{
    std::vector<int> live;
    for (size_t i = 0; i < quads.size(); ++i)
        if (quads[i].valid)
            live.push_back(int(i));
    return live;
}

std::string listed(const std::vector<quad_s> &quads)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    quad_list(out, quads.data(), int(quads.size()));
    fclose(out);
    std::string s(text, size);
    free(text);
    return s;
}

} // namespace

TEST(QuadDuplicates, OneOfEachGroupStaysLive)
{
    struct Case {
        const char *name;
        std::vector<quad_s> quads;
        int pairs;
        std::vector<int> live;
    } cases[] = {
        {"closed and its rotated copy", {square(10, 10, 0, 2, 1), square(10, 10, 0, 0)}, 1, {1}},
        {"full resolution over quarter despite quality", {square(10, 10, 2, 0), square(11, 10, 0, 3, 2)}, 1, {1}},
        {"equal res and qual: the earlier", {square(10, 10, 1, 2), square(12, 12, 1, 2, 3)}, 1, {0}},
        {"centres exactly 8 apart", {square(10, 10, 0, 0), square(18, 10, 0, 0)}, 0, {0, 1}},
        {"corner 11 apart", {square(10, 10, 0, 0), square(10, 10, 0, 0)}, 1, {0}},
        {"same corners the other way round", {square(10, 10, 0, 0), square(10, 10, 0, 0, 0, -1)}, 0, {0, 1}},
        // The first drops the second, which is then compared no more: the third stays.
        {"a chain of three", {square(10, 10, 0, 0), square(16, 10, 0, 1), square(22, 10, 0, 0)}, 1, {0, 2}},
        // The second wins over the first and then over the third.
        {"a chain won by its middle", {square(10, 10, 0, 1), square(16, 10, 0, 0), square(22, 10, 0, 1)}, 2, {1}},
        {"dead records are not compared", {square(10, 10, 0, 0), square(10, 10, 0, 0)}, 0, {1}},
        {"nothing live", {square(10, 10, 0, 0), square(10, 10, 0, 0)}, 0, {}},
    };
    cases[4].quads[1].y[2] += 11;   // one corner exactly at the tolerance
    cases[4].pairs = 0, cases[4].live = {0, 1};
    cases[8].quads[0].valid = 0;
    cases[9].quads[0].valid = cases[9].quads[1].valid = 0;
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quad_remove_duplicates(c.quads.data(), int(c.quads.size()), 8.0f, 11.0f), c.pairs);
        EXPECT_EQ(live_of(c.quads), c.live);
    }
}

TEST(QuadList, ListsLiveQuadsTruncatedTowardZero)
{
    std::vector<quad_s> quads = {square(10, 10, 0, 0), square(50, 50, 1, 3), square(100, 10, 2, 4)};
    quads[1].valid = 0;
    quads[2].x[0] = 12.9f;
    quads[2].y[0] = -3.2f;
    quads[2].w_bbar = -1;
    EXPECT_EQ(listed(quads), "0: 10,10  50,10  50,50  10,50 : 30,30 :w_bbar=0 res=0 qual=0\n"
                             "2: 12,-3  140,10  140,50  100,50 : 120,30 :w_bbar=-1 res=2 qual=4\n");
}
