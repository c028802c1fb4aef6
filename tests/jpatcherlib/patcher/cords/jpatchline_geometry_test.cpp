// The shape of a patch cord: its ends on the ports, midpoints snapped level
// or plumb, straight first and last legs, the segment messages, the trail's
// growth, the cached path's bounds and the hit tests per segment.
#include <gtest/gtest.h>

#include "atoms.h"
#include "patcher_fixtures.h"

#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"

namespace {

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

std::vector<double> midpoints(t_jpatchline *l)
{
    std::vector<double> out;
    t_pt pts[64];
    long n = jpatchline_get_midpoints(l, pts, 64);
    for (long i = 0; i < n; i++)
        out.insert(out.end(), {pts[i].x, pts[i].y});
    return out;
}

void set_midpoints(t_jpatchline *l, std::vector<double> xy)
{
    std::vector<t_atom> av;
    for (double v : xy)
        av.push_back(F((t_atom_float)v));
    object_attr_setvalueof((t_object *)l, gensym("midpoints"), (long)av.size(), av.data());
}

// A message to the cord; its long result.
long send(t_jpatchline *l, const char *message, std::vector<t_atom> av)
{
    t_atom rv;
    atom_setlong(&rv, 12345);
    object_method_typed(l, gensym(message), (long)av.size(), av.data(), &rv);
    return atom_getlong(&rv);
}

t_pt end_of(t_jpatchline *l, bool source)
{
    t_pt p{-1, -1};
    if (source)
        jpatchline_getstartpoint(l, &p.x, &p.y);
    else
        jpatchline_getendpoint(l, &p.x, &p.y);
    return p;
}

// Places the box so that the given port's end point (middle of the bottom
// row of an outlet, middle of the top of an inlet) lies at (x, y).
void place_port_end(t_jbox *b, bool outlet, double x, double y)
{
    t_rect port{}, r{};
    ASSERT_EQ(jbox_ioplacement(b, nullptr, 0, &port, nullptr, outlet), ERR_NONE);
    jbox_get_rect_for_sym(b, gensym("patching_rect"), &r);
    r.x = x - (port.x + 0.5 * port.width);
    r.y = outlet ? y - (port.y + port.height - 1) : y - port.y;
    jbox_set_rect_for_sym(b, gensym("patching_rect"), &r);
}

// A cord from S to D whose ends lie at (100, 119) and (280, 200).
struct ExampleCord {
    Patcher p{patcher_json({testbox_json("S", 0, 0), testbox_json("D", 0, 300)}, {cord_json("S", 0, "D", 0)})};
    t_jpatchline *l = nullptr;
    ExampleCord()
    {
        place_port_end(box(p, "S"), true, 100, 119);
        place_port_end(box(p, "D"), false, 280, 200);
        l = jpatcher_getfirstline(p);
    }
};

// A cord whose ends lie far from x 50 and 90, so that its midpoints keep
// the values they are given.
struct FarCord {
    Patcher p{patcher_json({testbox_json("S", 300, 0), testbox_json("D", 300, 400)}, {cord_json("S", 0, "D", 0)})};
    t_jpatchline *l = jpatcher_getfirstline(p);
};

} // namespace

TEST(PatchlineGeometry, EndsLieOnTheBottomRowOfTheOutletAndTheTopOfTheInlet)
{
    Patcher p(patcher_json({testbox_json("S", 100, 100, 1, 2), testbox_json("D", 50, 300, 3, 1)},
                           {cord_json("S", 1, "D", 2)}));
    t_jpatchline *l = jpatcher_getfirstline(p);
    ASSERT_NE(l, nullptr);
    t_rect out{}, in{};
    ASSERT_EQ(jbox_ioplacement(box(p, "S"), nullptr, 1, &out, nullptr, 1), ERR_NONE);
    ASSERT_EQ(jbox_ioplacement(box(p, "D"), nullptr, 2, &in, nullptr, 0), ERR_NONE);
    t_pt start = end_of(l, true), end = end_of(l, false);
    EXPECT_DOUBLE_EQ(start.x, 100 + out.x + 0.5 * out.width);
    EXPECT_DOUBLE_EQ(start.y, 100 + out.y + out.height - 1);
    EXPECT_DOUBLE_EQ(end.x, 50 + in.x + 0.5 * in.width);
    EXPECT_DOUBLE_EQ(end.y, 300 + in.y);
    // The attributes answer the same.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof((t_object *)l, gensym("endpoint"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_FLOAT_EQ(atom_getfloat(av), (float)end.x);
    sysmem_freeptr(av);

    // A cord still pending has no destination end: -1 and (0, 0).
    t_atom args[3];
    atom_setobj(args, p.get());
    atom_setobj(args + 1, box(p, "S"));
    atom_setlong(args + 2, 0);
    auto *pending = (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 3, args);
    ASSERT_NE(pending, nullptr);
    double x = 5, y = 5;
    EXPECT_EQ(jpatchline_getendpoint(pending, &x, &y), -1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    object_free(pending);
}

TEST(PatchlineGeometry, MidpointsSnapToTheirLegsAndTheEndsStayStraight)
{
    ExampleCord c;
    ASSERT_NE(c.l, nullptr);
    t_pt start = end_of(c.l, true), end = end_of(c.l, false);
    ASSERT_EQ(start.x, 100);
    ASSERT_EQ(start.y, 119);
    ASSERT_EQ(end.x, 280);
    ASSERT_EQ(end.y, 200);

    set_midpoints(c.l, {102, 150, 300, 152});
    EXPECT_EQ(midpoints(c.l), (std::vector<double>{100, 150, 280, 150}));
    EXPECT_EQ(c.l->pl_straightstart, 1);
    EXPECT_EQ(c.l->pl_straightend, 1);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof((t_object *)c.l, gensym("allpoints"), &ac, &av), ERR_NONE);
    std::vector<double> all;
    for (long i = 0; i < ac; i++)
        all.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    EXPECT_EQ(all, (std::vector<double>{100, 119, 100, 150, 280, 150, 280, 200}));

    // Straight ends follow their boxes.
    t_rect r{};
    jbox_get_rect_for_sym(box(c.p, "D"), gensym("patching_rect"), &r);
    r.x += 40;
    jbox_set_rect_for_sym(box(c.p, "D"), gensym("patching_rect"), &r);
    EXPECT_EQ(midpoints(c.l), (std::vector<double>{100, 150, 320, 150}));
}

TEST(PatchlineGeometry, SnappingFollowsTheThreshold)
{
    struct Case {
        double thresh;
        std::vector<double> in, out;
    };
    const Case cases[] = {
        {6, {150, 150, 300, 152}, {100, 150, 280, 150}},   // level within 6: onto both ends
        {6, {150, 150, 300, 160}, {150, 150, 300, 160}},   // beyond 6
        {6, {150, 150, 154, 300}, {150, 150, 150, 300}},   // plumb within 6
        {0, {150, 150, 300, 152}, {150, 150, 300, 152}},   // never snapped
        {6, {150, 150, 300}, {150, 150}},                  // an odd value is ignored
        {6, {}, {}},
    };
    for (const Case &k : cases) {
        ExampleCord c;
        object_attr_setfloat(c.l, gensym("straightthresh"), k.thresh);
        set_midpoints(c.l, k.in);
        EXPECT_EQ(midpoints(c.l), k.out) << k.thresh << " " << k.in.size();
    }
}

TEST(PatchlineGeometry, MovingASegmentSlidesItAcrossItsOwnDirection)
{
    struct Case {
        std::vector<double> trail;
        std::vector<t_atom> args;
        long result;
        std::vector<double> after;
    };
    const Case cases[] = {
        {{50, 50, 50, 90}, {L(1), F(10), F(10)}, 0, {60, 50, 60, 90}},
        {{50, 50, 50, 90}, {L(1), F(10), F(10), L(1)}, 0, {60, 60, 60, 100}},
        {{50, 50, 50, 90, 90, 90, 90, 130}, {L(2), F(10), F(10)}, 0, {50, 50, 50, 100, 90, 100, 90, 130}},
        {{50, 50, 50, 90}, {L(0), F(10), F(10)}, -1, {50, 50, 50, 90}},
        {{50, 50, 50, 90}, {L(2), F(10), F(10)}, -1, {50, 50, 50, 90}},
        {{50, 50, 50, 90}, {L(1), F(10)}, -1, {50, 50, 50, 90}},
    };
    for (const Case &k : cases) {
        FarCord c;
        set_midpoints(c.l, k.trail);
        ASSERT_EQ(midpoints(c.l), k.trail);
        EXPECT_EQ(send(c.l, "movesegment", k.args), k.result);
        EXPECT_EQ(midpoints(c.l), k.after);
    }
}

TEST(PatchlineGeometry, SegmentsAreInsertedRemovedAndTheTrailGrowsByTwenty)
{
    FarCord c;
    EXPECT_EQ(c.l->pl_midpoints, nullptr);   // a straight cord has no trail until its first midpoint
    EXPECT_EQ(send(c.l, "removesegment", {L(0)}), 0);   // nothing to remove
    EXPECT_EQ(midpoints(c.l), (std::vector<double>{}));
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(send(c.l, "insertsegment", {L(-1), F(10.f * i), F(5)}), 0);
    EXPECT_EQ(c.l->pl_midpoints->m_room, 10);
    EXPECT_EQ(send(c.l, "insertsegment", {L(-1), F(100), F(5)}), 0);
    EXPECT_EQ(c.l->pl_midpoints->m_room, 30);
    ASSERT_EQ(jpatchline_get_nummidpoints(c.l), 11);
    EXPECT_EQ(midpoints(c.l)[20], 100);
    EXPECT_EQ(midpoints(c.l)[18], 90);   // the old points were kept

    EXPECT_EQ(send(c.l, "insertsegment", {L(1), F(7), F(8)}), 0);
    std::vector<double> m = midpoints(c.l);
    EXPECT_EQ((std::vector<double>{m[0], m[2], m[3], m[4]}), (std::vector<double>{0, 7, 8, 10}));
    EXPECT_EQ(send(c.l, "removesegment", {L(1)}), 0);
    EXPECT_EQ(midpoints(c.l)[2], 10);
    EXPECT_EQ(send(c.l, "removesegment", {L(-1)}), 0);   // the last one
    EXPECT_EQ(jpatchline_get_nummidpoints(c.l), 10);
    EXPECT_EQ(midpoints(c.l)[18], 90);

    // Room for as many points as are set, never less than 10.
    ASSERT_EQ(jpatchline_alloctrail(c.l, 4), ERR_NONE);
    EXPECT_EQ(c.l->pl_midpoints->m_room, 10);
    EXPECT_EQ(jpatchline_get_nummidpoints(c.l), 0);
}

TEST(PatchlineGeometry, OffsettingMovesEveryMidpoint)
{
    FarCord c;
    set_midpoints(c.l, {50, 50, 50, 90});
    object_method_typed(c.l, gensym("offsetmidpoints"), 2, std::vector<t_atom>{F(5), F(-5)}.data(), nullptr);
    EXPECT_EQ(midpoints(c.l), (std::vector<double>{55, 45, 55, 85}));
    // "setmidpoint" snaps as the setter does.
    EXPECT_EQ(jpatchline_setmidpoint(c.l, 1, 58, 120), ERR_NONE);
    EXPECT_EQ(midpoints(c.l), (std::vector<double>{55, 45, 55, 120}));
}

TEST(PatchlineGeometry, TheBoundsSurroundThePathWithAMarginOfSeven)
{
    ExampleCord c;
    set_midpoints(c.l, {102, 150, 300, 152});   // (100, 150) (280, 150)
    t_rect r{};
    jpatchline_getbounds(c.l, &r);
    // Legs on pixel centres from (100.5, 119.5) to (280.5, 200.5).
    EXPECT_NEAR(r.x, 100.5 - 7, 1e-3);
    EXPECT_NEAR(r.y, 119.5 - 7, 1e-3);
    EXPECT_NEAR(r.width, 180 + 14, 1e-3);
    EXPECT_NEAR(r.height, 81 + 14, 1e-3);
    // A change drops the path; the next question rebuilds it.
    EXPECT_EQ(send(c.l, "movesegment", {L(1), F(0), F(-20)}), 0);
    EXPECT_EQ(c.l->pl_path, nullptr);
    jpatchline_getbounds(c.l, &r);
    EXPECT_NE(c.l->pl_path, nullptr);
    EXPECT_NEAR(r.y, 119.5 - 7, 1e-3);
    EXPECT_NEAR(r.height, 81 + 14, 1e-3);
}

TEST(PatchlineGeometry, SegmentPairsMeetAsThirtyTwoBitSegmentsDo)
{
    struct Case {
        float s[8];
        long meet;
    };
    const Case cases[] = {
        {{0, 0, 10, 10, 0, 10, 10, 0}, 1},     // crossing
        {{0, 0, 10, 0, 5, -5, 5, 0}, 1},       // one ends on the other
        {{0, 0, 10, 0, 5, 1, 5, 5}, 0},        // apart
        {{0, 0, 10, 0, 10, 0, 20, 5}, 1},      // the first's end is the second's start
        {{0, 0, 10, 0, 5, 0, 15, 0}, 0},       // parallel and overlapping
        {{0, 0, 0, 0, 1, 1, 5, 5}, 0},         // degenerate first
        {{0, 0, 10, 0, 0, 5, 10, 5}, 0},       // parallel
    };
    for (const Case &c : cases) {
        const float *s = c.s;
        EXPECT_EQ(juce_lineIntersection(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.meet)
            << s[0] << "," << s[1] << " " << s[2] << "," << s[3] << " / " << s[4] << "," << s[5] << " " << s[6]
            << "," << s[7];
    }
}

TEST(PatchlineGeometry, HitTestsAnswerTheFirstSegmentMet)
{
    const t_rect box{100, 100, 20, 20};
    struct Segment {
        t_pt a, b;
        long hit;
    };
    const Segment segments[] = {
        {{105, 105}, {115, 115}, 0},   // wholly inside, touching no edge
        {{90, 110}, {130, 110}, 1},    // across
        {{110, 90}, {110, 105}, 1},    // into it through the top
        {{90, 90}, {95, 130}, 0},      // left of it
        {{100, 100}, {90, 90}, 1},     // touching its corner
    };
    for (const Segment &s : segments)
        EXPECT_EQ(jpatchline_lineintersectsrect(&s.a, &s.b, &box), s.hit) << s.a.x << "," << s.a.y;

    ExampleCord c;
    struct Case {
        std::vector<double> trail;
        std::vector<t_atom> rect;
        long hit;
    };
    const Case cases[] = {
        {{}, {F(185), F(155), F(10), F(10)}, 0},              // the straight line, end to end
        {{}, {F(300), F(150), F(20), F(10)}, -1},
        {{}, {F(50), F(50), F(400), F(400)}, -1},             // holds the whole cord, touching no edge
        {{102, 150, 300, 152}, {F(95), F(130), F(10), F(5)}, 0},    // from the outlet down
        {{102, 150, 300, 152}, {F(180), F(145), F(10), F(10)}, 1},  // across
        {{102, 150, 300, 152}, {F(275), F(180), F(10), F(5)}, 2},   // down into the inlet
        {{102, 150, 300, 152}, {F(150), F(160), F(10), F(10)}, -1},
        {{102, 150, 300, 152}, {F(180), F(145), F(10)}, -1},        // three values
    };
    for (const Case &k : cases) {
        set_midpoints(c.l, k.trail);
        EXPECT_EQ(send(c.l, "hittest", k.rect), k.hit) << k.trail.size() << " " << atom_getfloat(&k.rect[0]);
    }
}
