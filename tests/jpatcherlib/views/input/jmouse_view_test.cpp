// Cursors in patcher views (two real views of one patcher, offscreen): a
// type out of range is the arrow, a box's component in one view, in every
// view of its patcher without a view, the view's content without a box, and
// a cursor from a surface's image.
#include "jpatcherlib/views/input/jmouse.h"

#include <gtest/gtest.h>

#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

using Cursor = juce::MouseCursor;

struct TwoViews {
    Patcher patcher{patcher_json({paintbox_json("obj-1", 10, 10, 60, 20)})};
    OffscreenView first{patcher, 400, 300};
    OffscreenView second{patcher, 400, 300};
    t_jbox *box = box_with_id(patcher, "obj-1");
    Cursor in_first() { return first.component().boxComponentFromBox(box)->getMouseCursor(); }
    Cursor in_second() { return second.component().boxComponentFromBox(box)->getMouseCursor(); }
};

TEST(JmouseCursor, StandardTypesGoToTheBoxInOneViewOrInEvery)
{
    struct Case {
        long type;
        Cursor::StandardCursorType shown;
    };
    const Case cases[] = {
        {3, Cursor::IBeamCursor}, {6, Cursor::PointingHandCursor}, {18, Cursor::BottomRightCornerResizeCursor},
        {25, Cursor::NormalCursor}, {-1, Cursor::NormalCursor},
    };
    for (const Case &c : cases) {
        TwoViews v;
        jmouse_setcursor(v.first, (t_object *)v.box, JMOUSE_CURSOR_WAIT);   // not the answer of any case
        jmouse_setcursor(v.first, (t_object *)v.box, c.type);
        EXPECT_EQ(v.in_first(), Cursor(c.shown)) << c.type;
        EXPECT_EQ(v.in_second(), Cursor()) << c.type;   // the other view keeps its own
    }
    TwoViews v;
    jmouse_setcursor(nullptr, (t_object *)v.box, JMOUSE_CURSOR_CROSSHAIR);
    EXPECT_EQ(v.in_first(), Cursor(Cursor::CrosshairCursor));
    EXPECT_EQ(v.in_second(), Cursor(Cursor::CrosshairCursor));
}

TEST(JmouseCursor, WithoutABoxTheViewsContentTakesIt)
{
    TwoViews v;
    jmouse_setcursor(v.first, nullptr, JMOUSE_CURSOR_DRAGGINGHAND);
    EXPECT_EQ(v.first.component().getPatcherContentComponent()->getMouseCursor(), Cursor(Cursor::DraggingHandCursor));
    EXPECT_EQ(v.in_first(), Cursor());
    jmouse_setcursor(nullptr, nullptr, JMOUSE_CURSOR_IBEAM);   // nowhere to go: nothing happens
}

TEST(JmouseCursor, ASurfaceMakesACursorOfItsOwn)
{
    TwoViews v;
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
    jmouse_setcursor_surface(v.first, (t_object *)v.box, s, 8, 8);
    Cursor made = v.in_first();
    EXPECT_NE(made, Cursor());
    EXPECT_NE(made, Cursor(Cursor::NormalCursor));
    jmouse_setcursor_surface(v.first, (t_object *)v.box, nullptr, 0, 0);   // no image: unchanged
    EXPECT_EQ(v.in_first(), made);
    jgraphics_surface_destroy(s);
}

} // namespace
