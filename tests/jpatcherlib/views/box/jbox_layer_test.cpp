// Cached paint layers: a second start without invalidation gives nothing
// and the first drawing still shows, images stop at zoom 4 and are scaled
// beyond, a box of width 0 gets no image, painting outside a paint draws
// nothing, invalidation reaches one layer, all of a box's or every view's,
// and the component's own layers follow its draw parameters; in real patcher
// views made offscreen.
#include "jpatcherlib/views/box/jbox_layer.h"
#include "jpatcherlib/views/box/jbox_layer_internal.h"

#include <gtest/gtest.h>

#include <memory>

#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/views/view/patcherview_internal.h"
#include "offscreen_view.h"
#include "jpatcherlib/views/view/patcherview_internal.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

// A box at canvas (10, 10), 60 x 20, drawing through its layer "figure",
// in a locked view (no frame or ports over the figure).
struct LayerScene {
    Patcher patcher;
    PaintBox *box;
    std::unique_ptr<OffscreenView> made;
    LayerScene()
        : patcher(patcher_json({paintbox_json("obj-1", 10, 10, 60, 20)})),
          box((PaintBox *)box_with_id(patcher, "obj-1"))
    {
        box->layer = true;
        box->own_params = true;
        box->params.d_borderthickness = 0;
        box->box.b_useimagebuffer = 0;   // every render paints
        made = std::make_unique<OffscreenView>(patcher, 1000, 800);
    }
    OffscreenView &view() { return *made; }
    BoxComponent *component(OffscreenView &v) { return v.component().boxComponentFromBox(&box->box); }
    t_object *object() { return (t_object *)box; }
    t_boxlayer *layer(const char *name) { return component(view())->getLayer(gensym(name), false); }
    // Zooms, then scrolls back to the canvas origin, which the zoom moved.
    void zoom(double factor)
    {
        view().set_zoom(factor);
        t_pt origin = {0, 0};
        view().component().scrollViewportTo(&origin, false);
    }
};

TEST(BoxLayer, SecondStartGivesNothingAndTheFirstDrawingStillShows)
{
    LayerScene s;
    t_symbol *name = gensym("figure");
    ASSERT_NE(jbox_start_layer(s.object(), s.view(), name, 0, 0), nullptr);
    EXPECT_EQ(jbox_end_layer(s.object(), s.view(), name), 0);
    EXPECT_EQ(jbox_end_layer(s.object(), s.view(), name), -1);   // nothing to end now
    EXPECT_EQ(jbox_start_layer(s.object(), s.view(), name, 0, 0), nullptr);
    EXPECT_EQ(jbox_invalidate_layer(s.object(), s.view(), name), 0);

    for (int paint = 0; paint < 2; paint++) {
        juce::Image image = s.view().render(120, 60);
        EXPECT_EQ(image.getPixelAt(20, 20), juce::Colour(0xffff0000)) << paint;
        EXPECT_EQ(image.getPixelAt(60, 20), juce::Colour(0xff00ff00)) << paint;
        EXPECT_EQ(s.box->layer_paint_answer, 0);
    }
    EXPECT_EQ(s.box->layer_draws, 1);
    EXPECT_EQ(s.box->paints, 2);

    // A zoom change invalidates every layer: the next paint redraws.
    s.zoom(2);
    s.view().render(200, 100);
    EXPECT_EQ(s.box->layer_draws, 2);
    EXPECT_EQ(jgraphics_image_surface_get_width(s.layer("figure")->surface), 120);
}

TEST(BoxLayer, AboveZoomFourTheImageStaysAtZoomFourAndIsDrawnScaled)
{
    LayerScene s;
    s.zoom(8);
    juce::Image image = s.view().render(640, 280);
    t_boxlayer *layer = s.layer("figure");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(layer->surface), 240);
    EXPECT_EQ(jgraphics_image_surface_get_height(layer->surface), 80);
    // The box starts at pixel 80 (the component at 56, margin 24); its
    // halves meet at 80 + 30 x 8 = 320, as drawn twice the image's size.
    EXPECT_EQ(image.getPixelAt(316, 150), juce::Colour(0xffff0000));
    EXPECT_EQ(image.getPixelAt(324, 150), juce::Colour(0xff00ff00));
    EXPECT_EQ(image.getPixelAt(84, 84), juce::Colour(0xffff0000));
    EXPECT_EQ(image.getPixelAt(555, 235), juce::Colour(0xff00ff00));
}

TEST(BoxLayer, ABoxOfWidthZeroGetsNoImageAndNothingPaintsOutsideAPaint)
{
    LayerScene empty;
    t_symbol *name = gensym("figure");
    empty.box->box.b_patching_rect.width = 0;   // below what sizing allows, as a class may leave it
    EXPECT_EQ(jbox_start_layer(empty.object(), empty.view(), name, 0, 0), nullptr);
    empty.view().render(100, 60);
    EXPECT_EQ(empty.box->layer_draws, 0);
    EXPECT_EQ(empty.box->layer_paint_answer, -1);

    LayerScene s;
    s.view().render(100, 60);
    EXPECT_EQ(s.box->layer_paint_answer, 0);
    // The image exists, but the view is not painting.
    EXPECT_EQ(jbox_paint_layer(s.object(), s.view(), name, 0, 0), -1);
    EXPECT_EQ(jbox_paint_layer(nullptr, s.view(), name, 0, 0), -1);
    EXPECT_EQ(jbox_start_layer(s.object(), nullptr, name, 10, 10), nullptr);
}

TEST(BoxLayer, InvalidationReachesOneLayerAllOfABoxsOrEveryView)
{
    LayerScene s;
    OffscreenView second(s.patcher, 1000, 800);   // after the first in the patcher's views
    t_symbol *a = gensym("a"), *b = gensym("b");
    auto made_valid = [&](OffscreenView &v, t_symbol *name) {
        jbox_start_layer(s.object(), v, name, 10, 10);
        jbox_end_layer(s.object(), v, name);
        return s.component(v)->getLayer(name, false);
    };
    t_boxlayer *a1 = made_valid(s.view(), a), *b1 = made_valid(s.view(), b), *a2 = made_valid(second, a);
    ASSERT_TRUE(a1 && b1 && a2);
    EXPECT_FALSE(a1->invalid || b1->invalid || a2->invalid);

    EXPECT_EQ(jbox_invalidate_layer(s.object(), s.view(), a), 0);
    EXPECT_TRUE(a1->invalid && !b1->invalid && !a2->invalid);
    made_valid(s.view(), a);
    EXPECT_EQ(jbox_invalidate_layer(s.object(), s.view(), nullptr), 0);
    EXPECT_TRUE(a1->invalid && b1->invalid && !a2->invalid);
    made_valid(s.view(), a);
    made_valid(s.view(), b);
    EXPECT_EQ(jbox_invalidate_layer(s.object(), nullptr, a), 0);   // the last view's answer
    EXPECT_TRUE(a1->invalid && !b1->invalid && a2->invalid);
    EXPECT_EQ(jbox_invalidate_layer(s.object(), nullptr, b), -1);   // the second view has no "b"

    EXPECT_EQ(jbox_remove_layer(s.object(), s.view(), a), 0);
    EXPECT_EQ(s.component(s.view())->getLayer(a, false), nullptr);
    EXPECT_EQ(jbox_invalidate_layer(s.object(), s.view(), a), -1);
    s.view().component().boxnotify(gensym("free"), &s.box->box);   // the view drops the component
    EXPECT_EQ(jbox_invalidate_layer(s.object(), s.view(), b), -1);   // no component
    EXPECT_EQ(jbox_remove_layer(s.object(), s.view(), b), -1);
}

TEST(BoxLayer, TheBodyColourRedrawsOnlyTheBackgroundTheBorderColourBoth)
{
    LayerScene s;
    s.box->layer = false;
    s.box->box.b_drawbody = 1;
    s.box->params = {};
    s.box->params.d_borderthickness = 1;
    s.box->params.d_bordercolor = {0, 0, 0, 1};
    s.box->params.d_boxfillcolor = {1, 1, 0, 1};
    // Unlocked, as the lock switch will make it: background and frame in
    // layers of their own.
    s.view().set_locked(false);
    BoxComponent *c = s.component(s.view());
    c->notify_locked(false);
    // The first paint's frame invalidates the background again (the frame
    // redraws both); the second finds both valid.
    s.view().render(100, 60);
    s.view().render(100, 60);
    t_boxlayer *bg = s.layer("#bglayer"), *frame = s.layer("#framelayer");
    ASSERT_TRUE(bg && frame);
    ASSERT_FALSE(bg->invalid || frame->invalid);

    t_jboxdrawparams body = s.box->params;
    body.d_boxfillcolor = {0, 1, 1, 1};
    c->invalidateBGIfChanged(body);
    c->invalidateFrameIfChanged(body);
    EXPECT_TRUE(bg->invalid);
    EXPECT_FALSE(frame->invalid);

    s.box->params = body;
    s.view().render(100, 60);
    s.view().render(100, 60);
    ASSERT_FALSE(bg->invalid || frame->invalid);
    t_jboxdrawparams border = body;
    border.d_bordercolor = {0, 0, 1, 1};
    c->invalidateBGIfChanged(border);
    c->invalidateFrameIfChanged(border);
    EXPECT_TRUE(bg->invalid);
    EXPECT_TRUE(frame->invalid);
}

} // namespace
