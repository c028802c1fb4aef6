// Pictures of a patcher view: a box alone at four times its size without
// its selection marks, the view's zoom, selection and scroll as they were;
// a box of another patcher gives none and leaves the view alone; an area at
// zoom 1 from a view at zoom 2, and at another zoom, the view back at its
// own.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

using t_areafn = t_jsurface *(*)(t_object *, const t_rect *);
using t_zoomedfn = t_jsurface *(*)(t_object *, const t_rect *, const double *);
using t_boxfn = t_jsurface *(*)(t_object *, t_object *, const t_rect *);

// A view of a painting box "p" (100 x 20, a red border) and a test box,
// unlocked, scrolled away from the origin.
class Images : public ::testing::Test {
protected:
    Images() : p(patcher_json({paintbox_json("p", 40, 40, 100, 20), testbox_json("t", 300, 300)})), view(p, 300, 200)
    {
        view.set_locked(false);
        auto *x = (PaintBox *)jpatcher_getboxfromid(p, gensym("p"));
        x->own_params = true;
        x->params.d_borderthickness = 1;
        x->params.d_bordercolor = {1, 0, 0, 1};
        x->params.d_boxfillcolor = {1, 1, 1, 1};
        t_pt at = {20, 30};
        view.component().scrollViewportTo(&at, false);
    }
    PatcherComponent &pc() { return view.component(); }
    t_jbox *box(const char *id) { return jpatcher_getboxfromid(p, gensym(id)); }
    juce::Point<int> scroll() { return {pc().getViewport()->getViewPositionX(), pc().getViewport()->getViewPositionY()}; }
    void select(const char *id)
    {
        t_atom a;
        atom_setsym(&a, gensym(id));
        pc().setSelectedBoxes(1, &a);
    }
    t_jsurface *box_image(t_jbox *b, double w, double h)
    {
        t_rect r = {0, 0, w, h};
        return ((t_boxfn)zgetfn(view, gensym("getboximage")))(view, (t_object *)b, &r);
    }

    Patcher p;
    OffscreenView view;
};

bool same_pixels(const juce::Image &a, const juce::Image &b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); y++)
        for (int x = 0; x < a.getWidth(); x++)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

} // namespace

TEST_F(Images, ABoxAloneAtFourTimesItsSizeWithoutSelectionMarks)
{
    t_jsurface *plain = box_image(box("p"), 100, 20);
    ASSERT_NE(plain, nullptr);
    juce::Image unselected = jgraphics_image_surface_get_juce_image(plain);
    EXPECT_EQ(unselected.getWidth(), 400);
    EXPECT_EQ(unselected.getHeight(), 80);
    // The red border at the edge, the class's green inside.
    EXPECT_EQ(unselected.getPixelAt(1, 40), juce::Colour(0xffff0000));
    EXPECT_EQ(unselected.getPixelAt(200, 40), juce::Colour(0xff00ff00));

    // Selected, the view shows the selection's fill; the picture does not.
    EXPECT_EQ(view.render(300, 200).getPixelAt(60, 20), juce::Colour(0xff00ff00));   // canvas (80, 50)
    select("p");
    EXPECT_NE(view.render(300, 200).getPixelAt(60, 20), juce::Colour(0xff00ff00)) << "the view marks it";
    juce::Point<int> before = scroll();
    t_jsurface *s = box_image(box("p"), 100, 20);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(same_pixels(jgraphics_image_surface_get_juce_image(s), unselected));
    jgraphics_surface_destroy(s);
    jgraphics_surface_destroy(plain);

    // A rectangle out of range gives at most the box's component.
    s = box_image(box("p"), 1e12, std::nan(""));
    EXPECT_EQ(s, nullptr);
    s = box_image(box("p"), 1e12, 20);
    ASSERT_NE(s, nullptr);
    EXPECT_LE(jgraphics_image_surface_get_width(s), 424);
    jgraphics_surface_destroy(s);

    EXPECT_DOUBLE_EQ(pc().getZoomFactor(), 1.0);
    EXPECT_EQ(scroll(), before);
    EXPECT_EQ(pc().boxselectcount(), 1);
    EXPECT_TRUE(pc().boxComponentFromBox(box("p"))->isSelected());
}

TEST_F(Images, AnotherPatchersBoxGivesNoneAndLeavesTheView)
{
    Patcher other(patcher_json({testbox_json("x", 10, 10)}));
    view.set_zoom(1.5);
    juce::Point<int> before = scroll();
    EXPECT_EQ(box_image(jpatcher_get_firstobject(other), 100, 22), nullptr);
    EXPECT_DOUBLE_EQ(pc().getZoomFactor(), 1.5);
    EXPECT_EQ(scroll(), before);
}

TEST_F(Images, AnAreaAtZoomOneFromAViewAtZoomTwoAndAtAZoomOfItsOwn)
{
    view.set_zoom(2);
    t_rect area = {30, 30, 120, 40};
    t_jsurface *s = ((t_areafn)zgetfn(view, gensym("getimage")))(view, &area);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 120);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 40);
    juce::Image image = jgraphics_image_surface_get_juce_image(s);
    EXPECT_EQ(image.getPixelAt(60, 20), juce::Colour(0xff00ff00));   // canvas (90, 50): in the box
    EXPECT_NE(image.getPixelAt(5, 5), juce::Colour(0xff00ff00));     // canvas (35, 35): beside it
    jgraphics_surface_destroy(s);
    EXPECT_DOUBLE_EQ(pc().getZoomFactor(), 2.0);

    double zoom = 3;
    s = ((t_zoomedfn)zgetfn(view, gensym("getzoomedimage")))(view, &area, &zoom);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 360);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 120);
    jgraphics_surface_destroy(s);
    EXPECT_DOUBLE_EQ(pc().getZoomFactor(), 2.0);
}
