// The QuickDraw-style layer on image surfaces: a new state paints and
// erases in black; lines are the pen's square below and right of their
// points, straight ones with square caps and slanted ones with round caps,
// exactly as the same strokes drawn straight; wedges turn from 12 o'clock;
// polygons are recorded only between their own open and close; the integer
// records convert with their truncations and inclusive edges.
#include <gtest/gtest.h>

#include <functional>

#include "core/kernel/objects/object.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/views/qd/qd.h"

namespace {

// An image surface with its context and a "qd" state on it, white at first.
class Canvas {
public:
    Canvas(int w = 40, int h = 40) : s_(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h))
    {
        g_ = jgraphics_create(s_);
        jgraphics_set_source_rgba(g_, 1, 1, 1, 1);
        jgraphics_paint(g_);
        jgraphics_set_source_rgba(g_, 0, 0, 0, 1);   // a new context's source
        qd_ = qd_new(g_);
    }
    ~Canvas()
    {
        object_free(qd_);
        jgraphics_destroy(g_);
        jgraphics_surface_destroy(s_);
    }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    t_qd *qd() const { return qd_; }
    t_jgraphics *g() const { return g_; }
    t_jrgba pixel(int x, int y) const
    {
        t_jrgba c{};
        jgraphics_image_surface_get_pixel(s_, x, y, &c);
        return c;
    }
    bool dark(int x, int y) const { return pixel(x, y).red < 0.5; }
    // True when every pixel equals the other canvas's.
    bool same_as(const Canvas &o) const
    {
        for (int y = 0; y < jgraphics_image_surface_get_height(s_); y++)
            for (int x = 0; x < jgraphics_image_surface_get_width(s_); x++) {
                t_jrgba a = pixel(x, y), b = o.pixel(x, y);
                if (a.red != b.red || a.green != b.green || a.blue != b.blue)
                    return false;
            }
        return true;
    }

private:
    t_jsurface *s_;
    t_jgraphics *g_;
    t_qd *qd_;
};

Rect rect(short top, short left, short bottom, short right)
{
    return Rect{top, left, bottom, right};
}

// The same stroke drawn straight with the drawing library.
void stroke(Canvas &c, double x1, double y1, double x2, double y2, double width, t_jgraphics_line_cap cap)
{
    jgraphics_set_source_rgba(c.g(), 0, 0, 0, 1);
    jgraphics_move_to(c.g(), x1, y1);
    jgraphics_line_to(c.g(), x2, y2);
    jgraphics_set_line_width(c.g(), width);
    jgraphics_set_line_cap(c.g(), cap);
    jgraphics_stroke(c.g());
}

TEST(QuickDraw, ANewStatePaintsAndErasesInBlack)
{
    Canvas c;
    Rect r = rect(5, 5, 15, 15);
    qd_PaintRect(c.qd(), &r);
    EXPECT_TRUE(c.dark(10, 10));
    Canvas e;
    qd_EraseRect(e.qd(), &r);
    EXPECT_TRUE(e.dark(10, 10)) << "the background starts opaque black";
    EXPECT_FALSE(e.dark(20, 20));
    // After an erase the source is the foreground again.
    Canvas f;
    RGBColor red = {0xFFFF, 0, 0}, white = {0xFFFF, 0xFFFF, 0xFFFF};
    qd_RGBForeColor(f.qd(), &red);
    qd_RGBBackColor(f.qd(), &white);
    qd_EraseRect(f.qd(), &r);
    Rect other = rect(20, 20, 30, 30);
    qd_PaintRect(f.qd(), &other);
    EXPECT_EQ(f.pixel(25, 25).red, 1);
    EXPECT_EQ(f.pixel(25, 25).green, 0);
}

TEST(QuickDraw, LinesAreThePensSquareWithSquareOrRoundCaps)
{
    struct Case {
        double tox, toy;
        t_jgraphics_line_cap cap, other;
    };
    const Case cases[] = {
        {10, 0, JGRAPHICS_LINE_CAP_SQUARE, JGRAPHICS_LINE_CAP_BUTT},
        {0, 10, JGRAPHICS_LINE_CAP_SQUARE, JGRAPHICS_LINE_CAP_ROUND},
        {10, 10, JGRAPHICS_LINE_CAP_ROUND, JGRAPHICS_LINE_CAP_SQUARE},
    };
    for (const Case &k : cases) {
        Canvas qd, straight, not_it;
        qd_PenSize(qd.qd(), 2, 2);
        qd_MoveTo(qd.qd(), 5, 5);
        qd_LineTo(qd.qd(), 5 + k.tox, 5 + k.toy);
        stroke(straight, 6, 6, 6 + k.tox, 6 + k.toy, 2, k.cap);
        stroke(not_it, 6, 6, 6 + k.tox, 6 + k.toy, 2, k.other);
        EXPECT_TRUE(qd.same_as(straight)) << k.tox << ", " << k.toy;
        EXPECT_FALSE(qd.same_as(not_it)) << k.tox << ", " << k.toy;
        double px = 0, py = 0;
        qd_GetPenLoc(qd.qd(), &px, &py);
        EXPECT_EQ(px, 5 + k.tox);
        EXPECT_EQ(py, 5 + k.toy);
    }
}

TEST(QuickDraw, AWedgeTurnsClockwiseFrom12OClock)
{
    Canvas c(100, 100);
    Rect r = rect(0, 0, 100, 100);
    qd_PaintArc(c.qd(), &r, 0, 90);
    EXPECT_TRUE(c.dark(70, 30)) << "between 12 and 3 o'clock";
    EXPECT_FALSE(c.dark(30, 30));
    EXPECT_FALSE(c.dark(70, 70));
    EXPECT_FALSE(c.dark(30, 70));
    Canvas d(100, 100);
    qd_PaintArc(d.qd(), &r, 180, 90);
    EXPECT_TRUE(d.dark(30, 70)) << "between 6 and 9 o'clock";
    EXPECT_FALSE(d.dark(70, 30));
}

TEST(QuickDraw, PolygonsAndRegionsAreRecordedOnlyBetweenTheirOwnOpenAndClose)
{
    Canvas c;
    EXPECT_EQ(qd_ClosePoly(c.qd()), nullptr) << "never opened";
    qd_OpenPoly(c.qd());
    qd_MoveTo(c.qd(), 5, 5);
    qd_LineTo(c.qd(), 35, 5);
    qd_LineTo(c.qd(), 5, 35);
    EXPECT_FALSE(c.dark(10, 5)) << "recording draws nothing";
    qd_OpenRgn(c.qd());
    EXPECT_EQ(c.qd()->q_recording, QD_RECORD_POLY) << "a region is not opened during a polygon";
    EXPECT_EQ(qd_CloseRgn(c.qd()), nullptr);
    t_jpath *poly = qd_ClosePoly(c.qd());
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(c.qd()->q_recording, QD_RECORD_NONE);
    qd_PaintPoly(c.qd(), poly);
    EXPECT_TRUE(c.dark(10, 10));
    EXPECT_FALSE(c.dark(30, 30));
    qd_KillPoly(c.qd(), poly);
    qd_KillPoly(c.qd(), nullptr);
}

TEST(QuickDraw, CopiedStatesKeepTheirOwnContexts)
{
    Canvas a, b;
    RGBColor blue = {0, 0, 0xFFFF};
    qd_RGBForeColor(a.qd(), &blue);
    qd_PenSize(a.qd(), 3, 4);
    qd_MoveTo(a.qd(), 7, 8);
    qd_copystate(b.qd(), a.qd());
    EXPECT_EQ(b.qd()->q_g, b.g());
    EXPECT_EQ(b.qd()->q_penwidth, 3);
    EXPECT_EQ(b.qd()->q_penheight, 4);
    EXPECT_EQ(b.qd()->q_penx, 7);
    RGBColor got{};
    qd_GetForeColor(b.qd(), &got);
    EXPECT_EQ(got.blue, 0xFFFF);
}

TEST(QuickDrawRecords, PointsInRectanglesCountEveryEdge)
{
    Rect r = rect(10, 20, 30, 40);
    t_rect t = {20, 10, 20, 20};
    struct Case {
        short h, v;
        long inside;
    };
    const Case cases[] = {{20, 10, 1}, {40, 30, 1}, {40, 10, 1}, {30, 20, 1}, {41, 20, 0}, {19, 20, 0}, {30, 31, 0}};
    for (const Case &k : cases) {
        EXPECT_EQ(qd_PtInRect(Point{k.v, k.h}, &r), k.inside) << k.h << ", " << k.v;
        EXPECT_EQ(qd_TPtInTRect(t_pt{(double)k.h, (double)k.v}, &t), k.inside) << k.h << ", " << k.v;
    }
}

TEST(QuickDrawRecords, ConversionsTruncateTowardZero)
{
    t_rect t = {-0.5, 2.7, 1, 3};
    Rect r{};
    qd_TRectToRect(&t, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 5);
    Point p{};
    t_pt tp = {2.5, -0.7};
    qd_TPtToPoint(&tp, &p);
    EXPECT_EQ(p.h, 3);
    EXPECT_EQ(p.v, 0);
    Rect back = rect(1, 2, 11, 22);
    qd_RectToTRect(&back, &t);
    EXPECT_EQ(t.x, 2);
    EXPECT_EQ(t.width, 20);
    EXPECT_EQ(t.height, 10);
    qd_InsetRect(&back, 1, 2);
    EXPECT_EQ(back.left, 3);
    EXPECT_EQ(back.right, 21);
    EXPECT_EQ(back.top, 3);
    EXPECT_EQ(back.bottom, 9);
    Rect wrap = rect(0, 32767, 0, 32767);
    qd_OffsetRect(&wrap, 1, 0);
    EXPECT_EQ(wrap.left, -32768) << "16-bit arithmetic wraps";
    struct Colour {
        double in;
        unsigned short out;
    };
    for (Colour k : {Colour{0, 0}, Colour{1, 65535}, Colour{0.5, 32768}, Colour{0.1, 6554}}) {
        t_jrgba j = {k.in, k.in, k.in, 1};
        RGBColor c{};
        qd_JRGBAToRGBColor(&j, &c);
        EXPECT_EQ(c.red, k.out) << k.in;
        t_jrgba again{};
        qd_RGBColorToJRGBA(&c, &again);
        EXPECT_NEAR(again.red, k.in, 1.0 / 65535);
        EXPECT_EQ(again.alpha, 1);
    }
}

} // namespace
