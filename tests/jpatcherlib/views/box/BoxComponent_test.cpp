// Box components painted headless in a real patcher view made offscreen: the margin on
// whole pixels at zoom 1 and 1.5 with the class's drawing clipped to the
// box, the frame before the class when locked (after it otherwise or with
// "drawinlast"), ports only where they belong, the presentation halo, the
// selection fill, the annotation mark and the drag-hover ring; and the
// component's placement, type and notifications.
#include "jpatcherlib/views/box/BoxComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/views/view/patcherview_internal.h"
#include "offscreen_view.h"
#include "jpatcherlib/views/view/patcherview_internal.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

struct Rgb {
    int r, g, b;
};

::testing::AssertionResult near(juce::Colour c, Rgb want, int tolerance = 3)
{
    if (std::abs(c.getRed() - want.r) <= tolerance && std::abs(c.getGreen() - want.g) <= tolerance &&
        std::abs(c.getBlue() - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << (int)c.getRed() << ", " << (int)c.getGreen() << ", "
                                         << (int)c.getBlue() << ") not (" << want.r << ", " << want.g << ", "
                                         << want.b << ")";
}

constexpr Rgb k_green{0, 255, 0}, k_white{255, 255, 255}, k_red{255, 0, 0};

// One painting box at canvas (10, 10), 60 x 20, in a patcher with its own
// port colours (unlocked magenta, locked cyan), shown in a view unlocked as
// its lock switch will unlock it.
struct Scene {
    Patcher patcher;
    PaintBox *box;
    std::unique_ptr<OffscreenView> made;
    explicit Scene(long flags = 0, int width = 400, int height = 300)
        : patcher(patcher_json({paintbox_json("obj-1", 10, 10, 60, 20, flags)})),
          box((PaintBox *)box_with_id(patcher, "obj-1"))
    {
        t_jrgba unlocked = {1, 0, 1, 1}, locked = {0, 1, 1, 1};
        object_attr_setjrgba(patcher.get(), gensym("unlocked_iocolor"), &unlocked);
        object_attr_setjrgba(patcher.get(), gensym("locked_iocolor"), &locked);
        made = std::make_unique<OffscreenView>(patcher, width, height);
        // The patcher's ports, a thick red border, no body, square corners.
        jbox_getdrawparams(&box->box, view(), &box->params);
        box->own_params = true;
        box->params.d_borderthickness = 2;
        box->params.d_bordercolor = {1, 0, 0, 1};
        box->params.d_boxfillcolor = {1, 1, 1, 0};
        set_locked(false);
    }
    OffscreenView &view() { return *made; }
    t_jbox *jbox() { return &box->box; }
    BoxComponent *component() { return view().component().boxComponentFromBox(jbox()); }
    void set_locked(bool on)
    {
        view().set_locked(on);
        component()->notify_locked(on);
    }
    void set_presentation(bool on) { view().set_presentation(on); }
    void select() { view().component().getSelectedBoxSet().addToSelection(component()); }
    // Zooms, then scrolls back to the canvas origin, which the zoom moved.
    void zoom(double factor)
    {
        view().set_zoom(factor);
        t_pt origin = {0, 0};
        view().component().scrollViewportTo(&origin, false);
    }
    juce::Colour at(int x, int y) { return view().render(200, 120).getPixelAt(x, y); }
    // The box's component painting on every render, straight rather than
    // through the toolkit's image buffer (so unclipped).
    BoxComponent *unbuffered()
    {
        object_attr_setlong(jbox(), gensym("useimagebuffer"), 0);
        EXPECT_EQ(component()->getCachedComponentImage(), nullptr);
        EXPECT_TRUE(component()->isPaintingUnclipped());
        return component();
    }
    // Where a component lies in the rendered view.
    juce::Rectangle<int> placed(BoxComponent *c) { return view().component().getLocalArea(c, c->getLocalBounds()); }
};

TEST(BoxComponent, TheClassDrawsInsideTheBoxOnAMarginOfWholePixels)
{
    struct Case {
        double zoom;
        int left, top, right, bottom;   // the green area, right and bottom excluded
    };
    // Zoom 1: margin 3 pixels, the component at (7, 7). Zoom 1.5: margin
    // 4.5 rounds to 5 pixels; the component's corners 10.5 and 109.5 round
    // to 11 and 110 (49.5 to 50), so the box shows at 16 to 105 by 16 to 45.
    const Case cases[] = {{1.0, 10, 10, 70, 30}, {1.5, 16, 16, 105, 45}};
    for (const Case &c : cases) {
        Scene s;
        s.box->params.d_borderthickness = 0;
        s.zoom(c.zoom);
        s.set_locked(true);   // no ports, no frame
        juce::Image image = s.view().render(200, 120);
        int mid = (c.top + c.bottom) / 2, centre = (c.left + c.right) / 2;
        EXPECT_TRUE(near(image.getPixelAt(c.left, mid), k_green)) << c.zoom;
        EXPECT_TRUE(near(image.getPixelAt(c.right - 1, mid), k_green)) << c.zoom;
        EXPECT_TRUE(near(image.getPixelAt(c.left - 1, mid), k_white)) << c.zoom;
        EXPECT_TRUE(near(image.getPixelAt(c.right, mid), k_white)) << c.zoom;
        EXPECT_TRUE(near(image.getPixelAt(centre, c.top), k_green)) << c.zoom;
        EXPECT_TRUE(near(image.getPixelAt(centre, c.top - 1), k_white)) << c.zoom;
        EXPECT_TRUE(near(image.getPixelAt(centre, c.bottom - 1), k_green)) << c.zoom;
        EXPECT_TRUE(near(image.getPixelAt(centre, c.bottom), k_white)) << c.zoom;
    }
}

TEST(BoxComponent, PaintsFrameAndMarksWhereTheStateAsks)
{
    struct Case {
        const char *what;
        long flags;
        std::function<void(Scene &)> setup;
        int x, y;   // the pixel probed (zoom 1: box-local (bx, by) is (10 + bx, 10 + by))
        Rgb want;
    };
    auto locked = [](Scene &s) { s.set_locked(true); };
    t_rect inlet = {}, outlet = {};
    {
        Scene s;
        double corner = 0;
        jbox_ioplacement(s.jbox(), s.view(), 0, &inlet, &corner, 0);
        jbox_ioplacement(s.jbox(), s.view(), 0, &outlet, &corner, 1);
    }
    int inx = 10 + (int)(inlet.x + inlet.width / 2), iny = 10 + (int)(inlet.y + inlet.height / 2);
    int outx = 10 + (int)(outlet.x + outlet.width / 2), outy = 10 + (int)(outlet.y + outlet.height / 2);
    const Case cases[] = {
        // The border (box-local 0 to 2) over the class when unlocked, under it
        // when locked, over it again with "drawinlast".
        {"unlocked border", 0, nullptr, 40, 10, k_red},
        {"locked border", 0, locked, 40, 10, k_green},
        {"locked drawinlast", BOXFLAG_DRAWINLAST, locked, 40, 10, k_red},
        // Ports: unlocked in the unlocked colour; none when locked; with
        // "lockedports" (drawn last) in the locked colour.
        {"unlocked inlet", 0, nullptr, inx, iny, {255, 0, 255}},
        {"unlocked outlet", 0, nullptr, outx, outy, {255, 0, 255}},
        {"locked inlet", BOXFLAG_DRAWINLAST, locked, inx, iny, k_red},   // the border, no port
        {"lockedports", BOXFLAG_DRAWINLAST | BOXFLAG_LOCKEDPORTS, locked, inx, iny, {0, 255, 255}},
        {"presentation inlet", 0,
         [](Scene &s) {
             jbox_set_presentation(s.jbox(), 1);
             s.set_presentation(true);
         },
         inx, iny, k_red},
        // The salmon halo (alpha 0.25) of a presentation box in an unlocked
        // patching view, seen over the white beside the box.
        {"no halo", 0, nullptr, 8, 20, k_white},
        {"halo", 0, [](Scene &s) { jbox_set_presentation(s.jbox(), 1); }, 8, 20, {254, 223, 220}},
        // Selection fills the box in the view's selection colour (the
        // toolkit's grey at 0.5, over the class's green), unless an
        // inspector edit is active or the view presents.
        {"selected", 0, [](Scene &s) { s.select(); }, 40, 20, {64, 192, 64}},
        {"selected editactive", 0,
         [](Scene &s) {
             s.select();
             s.jbox()->b_editactive = 1;
         },
         40, 20, k_green},
        {"selected locked", 0,
         [](Scene &s) {
             s.select();
             s.set_locked(true);
         },
         40, 20, k_green},
        {"selected presentation", 0,
         [](Scene &s) {
             jbox_set_presentation(s.jbox(), 1);
             s.set_presentation(true);
             s.select();
         },
         40, 20, k_green},
        // The annotation mark, palegoldenrod at 0.5 over the class, 6 x 6 at
        // box-local (51, 3); none when locked.
        {"annotation", 0, [](Scene &s) { jbox_set_annotation(s.jbox(), "a note"); }, 64, 16, {119, 244, 85}},
        {"annotation locked", 0,
         [](Scene &s) {
             jbox_set_annotation(s.jbox(), "a note");
             s.set_locked(true);
         },
         64, 16, k_green},
        // The drag-hover ring, mediumblue at 0.25, 6 wide round box-local
        // (3, 3, 54, 14): over the class at box-local (3, 10).
        {"drag hover", 0, [](Scene &s) { s.jbox()->b_draghover = 1; }, 13, 20, {0, 191, 51}},
        {"no drag hover", 0, nullptr, 13, 20, k_green},
        // The file-drag ring, lightblue at 0.65, outside the box.
        {"file drag", 0, [](Scene &s) { s.component()->setFileDragHighlight(true); }, 9, 20,
         {202, 230, 239}},
    };
    for (const Case &c : cases) {
        Scene s(c.flags);
        if (c.setup)
            c.setup(s);
        EXPECT_TRUE(near(s.at(c.x, c.y), c.want)) << c.what;
    }
}

TEST(BoxComponent, DrawsNothingBeyondItsBounds)
{
    // At these zooms boxes of fractional place and size get layer images a
    // pixel wider or taller than the component, and the halo and rings
    // reach its edges: none of it may show beside the component, painted
    // straight (unbuffered, as most boxes paint).
    for (double zoom : {1.5, 2.75, 8.0})
        for (double fraction : {0.0, 0.3, 0.6, 0.9}) {
            Scene s(0, 800, 600);
            BoxComponent *c = s.unbuffered();
            t_rect r = {10, 10 + fraction, 40 + 2 * fraction, 20 + 2 * fraction};
            jbox_set_patching_rect(s.jbox(), &r);
            jbox_set_presentation(s.jbox(), 1);
            s.jbox()->b_draghover = 1;
            c->setFileDragHighlight(true);
            s.zoom(zoom);
            c->updateComponentBounds();
            juce::Rectangle<int> bounds = s.placed(c);
            juce::Image image = s.view().render(bounds.getRight() + 20, bounds.getBottom() + 20);
            // The view as it is without the box: its background and grid.
            c->setVisible(false);
            juce::Image bare = s.view().render(image.getWidth(), image.getHeight());
            c->setVisible(true);
            int beyond = 0;
            for (int y = 0; y < image.getHeight(); y++)
                for (int x = 0; x < image.getWidth(); x++)
                    beyond += !bounds.contains(x, y) && image.getPixelAt(x, y) != bare.getPixelAt(x, y);
            EXPECT_EQ(beyond, 0) << "zoom " << zoom << ", fraction " << fraction;
        }
}

TEST(BoxComponent, ClipsAChildThatReachesBeyondIt)
{
    struct Red : juce::Component {
        void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::red); }
    };
    Scene s;
    BoxComponent *c = s.unbuffered();
    c->setContainedComponent(new Red());
    c->getContainedComponent()->setBounds(-5, -5, 80, 40);   // as a class may place it
    juce::Image image = s.view().render(100, 60);
    EXPECT_TRUE(near(image.getPixelAt(8, 8), k_red));
    EXPECT_TRUE(near(image.getPixelAt(5, 5), k_white));   // beside the component at (7, 7)
}

TEST(BoxComponent, IsPaintedOnlyWhereTheClipReachesIt)
{
    Scene s;
    s.unbuffered();
    s.view().render(100, 60);
    long before = s.box->paints;
    // A clip of two areas either side of the component, which it misses.
    juce::Image image(juce::Image::ARGB, 100, 60, true);
    juce::Graphics g(image);
    juce::RectangleList<int> around;
    around.add({0, 0, 100, 5});
    around.add({0, 40, 100, 20});
    g.reduceClipRegion(around);
    s.view().component().paintEntireComponent(g, false);
    EXPECT_EQ(s.box->paints, before);
    s.view().render(100, 60);
    EXPECT_EQ(s.box->paints, before + 1);
}

TEST(BoxComponent, AnOpaqueBoxKeepsTheBoxesBeneathOutOfItsBounds)
{
    // The box in front is opaque and its margin lies over the box behind,
    // whose class paints green: the margin stays as the view left it.
    Patcher p(patcher_json({paintbox_json("obj-1", 30, 25, 60, 20), paintbox_json("obj-2", 10, 10, 60, 20)}));
    t_jbox *under = box_with_id(p, "obj-2"), *over = box_with_id(p, "obj-1");
    ASSERT_EQ(jpatcher_get_firstobject(p), under) << "the first box stands behind";
    under->b_useimagebuffer = over->b_useimagebuffer = 0;
    over->b_opaque = 1;
    OffscreenView view(p, 400, 300);
    view.set_locked(true);   // no ports
    juce::Image image = view.render(120, 60);
    EXPECT_TRUE(near(image.getPixelAt(40, 15), k_green));
    EXPECT_TRUE(near(image.getPixelAt(40, 23), k_white));
}

TEST(BoxComponent, PaintsAtTheRectangleOfTheLastChange)
{
    // The rectangle kept for painting follows a move and resize after a
    // paint, and a new presentation rectangle in a presenting view.
    struct Case {
        const char *what;
        bool presentation;
    };
    for (Case c : {Case{"patching", false}, Case{"presentation", true}}) {
        Scene s;
        BoxComponent *component = s.unbuffered();
        if (c.presentation) {
            jbox_set_presentation(s.jbox(), 1);
            s.set_presentation(true);
            component->notify_presentation();
            component->updateComponentBounds();
        }
        EXPECT_TRUE(near(s.at(40, 20), k_green)) << c.what;
        t_rect moved = {100, 50, 30, 40};
        if (c.presentation) {
            jbox_set_presentation_rect(s.jbox(), &moved);
            component->notify_presentation_rect();
        } else {
            jbox_set_patching_rect(s.jbox(), &moved);
            component->notify_rect();
        }
        juce::Image image = s.view().render(200, 120);
        EXPECT_TRUE(near(image.getPixelAt(40, 20), k_white)) << c.what;
        EXPECT_TRUE(near(image.getPixelAt(115, 70), k_green)) << c.what;
        EXPECT_TRUE(near(image.getPixelAt(128, 70), k_red)) << c.what;   // the border, 2 wide inside the box
        EXPECT_TRUE(near(image.getPixelAt(115, 88), k_red)) << c.what;
    }
    // A view that turns to presentation paints the presentation rectangle
    // (here 30 x 10 at the same place) of a box in both.
    Scene s;
    s.unbuffered();
    jbox_set_presentation(s.jbox(), 1);
    t_rect small = {10, 10, 30, 10};
    jbox_set_presentation_rect(s.jbox(), &small);
    EXPECT_TRUE(near(s.at(39, 15), k_green));
    s.set_presentation(true);
    EXPECT_TRUE(near(s.at(39, 15), k_red));
}

TEST(BoxComponent, ReachesTheMarginBeyondTheBoxAndFollowsItsRectangle)
{
    Scene s;
    BoxComponent *c = s.component();
    juce::Component *content = s.view().component().getPatcherContentComponent();
    auto placed = [&] { return content->getLocalArea(c, c->getLocalBounds()); };
    EXPECT_EQ(placed(), juce::Rectangle<int>(7, 7, 66, 26));
    EXPECT_EQ(c->getType(), gensym("box"));
    EXPECT_EQ(c->getObject(), (t_object *)s.jbox());
    EXPECT_TRUE((bool)c->getProperties()[BoxComponent::PROP_BOXCOMPONENT]);
    t_rect moved = {100, 50, 30, 40};
    jbox_set_patching_rect(s.jbox(), &moved);
    c->notify_rect();
    EXPECT_EQ(placed(), juce::Rectangle<int>(97, 47, 36, 46));
    s.zoom(2);
    c->notify_rect();
    EXPECT_EQ(placed(), juce::Rectangle<int>(194, 94, 72, 92));
}

TEST(BoxComponent, HitOnTheBoxNotItsMarginAndEvenWithoutClicksInTheSpecialMode)
{
    Scene s;
    BoxComponent *c = s.component();   // 66 x 26 pixels, the box 3 in from each side
    EXPECT_TRUE(c->hitTest(30, 13));
    EXPECT_FALSE(c->hitTest(1, 13)) << "the margin is not the box";
    c->setInterceptsMouseClicks(false, false);
    EXPECT_FALSE(c->hitTest(30, 13));
    BoxComponent::setSpecialHitTestMode(true);   // as the tooltip window looks
    EXPECT_TRUE(c->hitTest(30, 13));
    EXPECT_FALSE(c->hitTest(1, 13));
    BoxComponent::setSpecialHitTestMode(false);
    EXPECT_FALSE(c->hitTest(30, 13));
}

TEST(BoxComponent, LockingDecidesFocusAndTheContainedComponentsClicks)
{
    Scene s;
    BoxComponent *c = s.component();
    auto *inner = new juce::Component();   // handed over: the box component deletes it
    inner->setInterceptsMouseClicks(true, false);
    c->setContainedComponent(inner);
    EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(3, 3, 60, 20));
    bool self = true, children = true;
    inner->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);   // unlocked: the view edits
    EXPECT_TRUE(c->getWantsKeyboardFocus());
    s.set_locked(true);
    inner->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self && !children);   // locked: its own flags again
    EXPECT_FALSE(c->getWantsKeyboardFocus());   // the box cannot take the focus
    s.jbox()->b_canhilite = 1;
    c->notify_canhilite(true);
    EXPECT_TRUE(c->getWantsKeyboardFocus());
    c->setContainedComponent(nullptr);
    EXPECT_EQ(c->getContainedComponent(), nullptr);
    EXPECT_EQ(c->getNumChildComponents(), 0);
}

TEST(BoxComponent, PresentationShowsOnlyTheBoxesOfThePresentation)
{
    Scene s;
    BoxComponent *c = s.component();
    s.set_presentation(true);
    c->notify_presentation();
    EXPECT_FALSE(c->isVisible());
    jbox_set_presentation(s.jbox(), 1);
    c->notify_presentation();
    EXPECT_TRUE(c->isVisible());
}

TEST(PatcherviewJgraphics, HoldsTheContextOnlyWhileABoxPaints)
{
    Scene s;
    EXPECT_EQ(patcherview_get_jgraphics(s.view()), nullptr);
    EXPECT_EQ(patcherview_get_jgraphics(nullptr), nullptr);
    // The class's paint sees the context; afterwards it is gone.
    long before = s.box->paints;
    s.view().render(100, 60);
    EXPECT_EQ(s.box->paints, before + 1);
    EXPECT_TRUE(s.box->painted_with_context);
    EXPECT_EQ(patcherview_get_jgraphics(s.view()), nullptr);
    int token = 0;
    auto *fake = (t_jgraphics *)&token;
    EXPECT_EQ(patcherview_set_jgraphics(s.view(), fake), 0);
    EXPECT_EQ(patcherview_get_jgraphics(s.view()), fake);
    EXPECT_EQ(patcherview_set_jgraphics(nullptr, fake), -1);   // nothing for a null view
    EXPECT_EQ(patcherview_set_jgraphics(s.view(), nullptr), 0);
    EXPECT_EQ(patcherview_get_jgraphics(s.view()), nullptr);
}

} // namespace
