// The editing component offscreen: its world and layers, box components
// following the model into their layer in the patcher's order, the bounds
// update once per burst, the scrollable area fitted to the content, zoom
// and scrolling.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sched/qelem.h"
#include "offscreen_view.h"
#include "repaint_probe.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

// A real view made offscreen and unlocked, its boxes shown or hidden for
// an unlocked view, as its lock switch will make it; zoomed at the
// component's own precision (the view's attribute holds a float).
struct EditingView : OffscreenView {
    // Unlocking comes first, then a "hidden" notification for each box, because that notification
    // makes a component work out its visibility again from the current lock state.
    EditingView(t_jpatcher *p, int width, int height) : OffscreenView(p, width, height)
    {
        set_locked(false);
        for (BoxComponent *c : component().getBoxComponents())
            component().boxnotify(gensym("hidden"), c->getBox());
    }
    void set_zoom(double zoom) { component().ZoomTo(zoom); }
};

// The ids of the boxes whose components a layer holds, back to front.
std::vector<std::string> layer_order(PatcherComponent &pc, juce::Component *layer)
{
    // Child 0 of a JUCE component is the one drawn first, so counting up gives back to front.
    // Children that are not box components are skipped.
    std::vector<std::string> ids;
    for (int i = 0; i < layer->getNumChildComponents(); i++)
        if (auto *c = dynamic_cast<BoxComponent *>(layer->getChildComponent(i)))
            ids.push_back(box_id(c->getBox()));
    return ids;
}

// The ids of the patcher's boxes in or out of the background, in its
// drawing order (back to front).
std::vector<std::string> patcher_order(t_jpatcher *p, bool background)
{
    // Walks the model's own list and keeps one side of the background flag, so the result can be
    // compared directly with layer_order for the matching layer.
    std::vector<std::string> ids;
    for (t_jbox *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
        if ((jbox_get_background(b) != 0) == background)
            ids.push_back(box_id(b));
    return ids;
}

std::string background_box(const std::string &id, double x, double y)
{
    return testbox_json(id, x, y, 1, 1, R"(, "background": 1)");
}

} // namespace

TEST(PatcherComponent, WorldAndLayersStandAsTheViewNeedsThem)
{
    Patcher p;
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    PatcherWorldComponent *world = pc.getWorldComponent();
    ASSERT_EQ(world->getNumChildComponents(), 6);
    EXPECT_EQ(world->getWidth(), 65536);
    // Child order is also drawing order: the background layer lies at the bottom, cords are drawn
    // over the foreground boxes, and the three tools layers lie above both.
    std::vector<juce::Component *> order = {pc.getBackgroundLayer(), pc.getForegroundLayer(), pc.getCordsLayer(),
                                            pc.getToolsLayer(), pc.getPatchingToolsLayer(),
                                            pc.getPresentationToolsLayer()};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(world->getChildComponent(i), order[i]) << i;
        EXPECT_EQ(order[i]->getBounds(), juce::Rectangle<int>(0, 0, 65536, 65536)) << i;
    }
    // Canvas (0, 0) is world (32768, 32768) and the content's top left.
    int wx, wy, cx, cy;
    // The world is 65536 pixels wide and the canvas origin sits at its middle, 65536 / 2 = 32768,
    // which leaves room for boxes at negative coordinates.
    pc.canvasToWorld(0, 0, wx, wy);
    pc.canvasToComponentPosition(pc.getPatcherContentComponent(), 0, 0, cx, cy);
    EXPECT_EQ(juce::Point<int>(wx, wy), juce::Point<int>(32768, 32768));
    EXPECT_EQ(juce::Point<int>(cx, cy), juce::Point<int>(0, 0));
    EXPECT_EQ(PatcherComponent::patcherFromContentComponent(pc.getPatcherContentComponent()), p.get());
    // The world is not a content component, so the lookup gives null instead of a patcher.
    EXPECT_EQ(PatcherComponent::patcherFromContentComponent(world), nullptr);
}

TEST(PatcherComponent, BoxComponentsStackInPatcherOrderWithinTheirLayer)
{
    // Loaded with the background boxes behind the others in the list, as
    // the model keeps them.
    Patcher p(patcher_json({testbox_json("a", 10, 10), testbox_json("c", 30, 30), testbox_json("e", 50, 50),
                            background_box("b", 20, 20), background_box("d", 40, 40)}));
    // The JSON lists the background boxes last, so a background box at the head of the list shows
    // that loading reordered them. The comparisons below rely on that.
    ASSERT_TRUE(jbox_get_background(jpatcher_get_firstobject(p)));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    // Compares both layers each time, so a change to one layer that disturbs the other is caught
    // as well.
    auto stacked_as_patcher = [&](const char *when) {
        EXPECT_EQ(layer_order(pc, pc.getForegroundLayer()), patcher_order(p, false)) << when;
        EXPECT_EQ(layer_order(pc, pc.getBackgroundLayer()), patcher_order(p, true)) << when;
    };
    stacked_as_patcher("loaded");
    EXPECT_EQ(patcher_order(p, false).size(), 3u);
    t_jbox *a = box_with_id(p, "a");
    jbox_sendtoback(a);
    EXPECT_EQ(layer_order(pc, pc.getForegroundLayer()).front(), "a");
    stacked_as_patcher("sent to the back");
    jbox_bringtofront(a);
    EXPECT_EQ(layer_order(pc, pc.getForegroundLayer()).back(), "a");
    stacked_as_patcher("brought to the front");
    // No notification is sent by hand here: setting the attribute must reach the view by itself.
    // The background then holds "b", "d" and "c", hence 3.
    object_attr_setlong(box_with_id(p, "c"), gensym("background"), 1);
    EXPECT_EQ(layer_order(pc, pc.getBackgroundLayer()).size(), 3u);
    stacked_as_patcher("moved into the background");

    BoxComponent *c = pc.boxComponentFromBox(a);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    // Placed from its rectangle grown by the margin, in world pixels.
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(32768 + 7, 32768 + 7, 106, 28));
}

TEST(PatcherComponent, BoxesMadeInOneBurstFitTheAreaOnce)
{
    Patcher p;
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    std::vector<std::string> boxes;
    for (int i = 0; i < 100; i++)
        boxes.push_back(testbox_json("b" + std::to_string(i), 10 * i, 12 * i));
    t_dictionary *d = dictionary_from_json(patcher_json(boxes));
    // The count is taken after the view is built, so updates made during construction do not enter
    // the comparison.
    long before = pc.getBoundsUpdateCount();
    jpatcher_pastefromdictionary(p, d);
    object_free(d);
    EXPECT_EQ(pc.getBoxComponents().size(), 100u);
    EXPECT_EQ(pc.getBoundsUpdateCount(), before) << "the update waits for the queue";
    // Runs the queued work. The hundred new boxes share one pending update, so the count rises by
    // 1 and not by 100.
    sched_dequeue();
    EXPECT_EQ(pc.getBoundsUpdateCount(), before + 1);
    // The area now reaches the last box: 990 + 100 wide, 1188 + 22 high.
    EXPECT_EQ(pc.getPatcherContentComponent()->getWidth(), 1090);
    EXPECT_EQ(pc.getPatcherContentComponent()->getHeight(), 1210);
}

TEST(PatcherComponent, TheFirstBoxAndFreeingTheLastRepaintTheWholeView)
{
    Patcher p;
    EditingView view(p, 400, 300);
    // The patcher is still empty when the probe is attached, so the paste below brings in the
    // first box.
    RepaintProbe probe(view.component());
    juce::Rectangle<int> all(0, 0, 400, 300);
    t_dictionary *d = dictionary_from_json(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 50, 50)}));
    jpatcher_pastefromdictionary(p, d);
    object_free(d);
    EXPECT_TRUE(probe.covered(all));

    // Drops what the paste asked for, so the next check sees only the requests caused by freeing
    // "a".
    probe.areas().clear();
    object_free(box_with_id(p, "a"));
    EXPECT_FALSE(probe.covered(all)) << "a box remains";
    // The areas are not cleared between the two frees. The check before this one found the view
    // not covered, so full coverage now must come from freeing "b".
    object_free(box_with_id(p, "b"));
    EXPECT_TRUE(probe.covered(all));
    EXPECT_TRUE(view.component().getBoxComponents().empty());
    EXPECT_EQ(view.component().getForegroundLayer()->getNumChildComponents(), 0);
}

TEST(PatcherComponent, NotificationsForBoxesWithoutComponentsStillAskForTheBounds)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    t_jbox *a = box_with_id(p, "a");
    // Only the component goes; the box itself stays alive in the patcher, so its pointer remains
    // valid for the notifications sent below.
    pc.boxnotify(gensym("free"), a);   // the view forgets the box's component
    ASSERT_EQ(pc.boxComponentFromBox(a), nullptr);
    // These keys can change which area the boxes take up, so each must queue one update even
    // though no component is found. Draining the queue inside the loop keeps one key's update from
    // merging with the next.
    for (const char *key : {"patching_rect", "hidden", "background", "presentation_rect", "free"}) {
        long before = pc.getBoundsUpdateCount();
        pc.boxnotify(gensym(key), a);
        sched_dequeue();
        EXPECT_EQ(pc.getBoundsUpdateCount(), before + 1) << key;
    }
    // These keys do not ask for new bounds when the box has no component, so the count must stay
    // the same even after the queue has run.
    for (const char *key : {"redraw", "color", "zorder", "annotation", "inletoutlet", "outline", "opaque",
                            "useimagebuffer", "fontchanged", "textchanged", "canhilite", "presentation",
                            "ignoreclick", "redrawcontents"}) {
        long before = pc.getBoundsUpdateCount();
        pc.boxnotify(gensym(key), a);
        sched_dequeue();
        EXPECT_EQ(pc.getBoundsUpdateCount(), before) << key;
    }
}

TEST(PatcherComponent, HiddenBoxesShowOnlyWhereTheViewShowsThem)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10, 1, 1, R"(, "hidden": 1)"), testbox_json("b", 50, 50)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    BoxComponent *a = pc.boxComponentFromBox(box_with_id(p, "a"));
    EXPECT_TRUE(a->isVisible()) << "unlocked views show hidden boxes";
    view.set_locked(true);
    // The notification makes the component check its visibility against the new lock state, as the
    // constructor of EditingView does after unlocking.
    pc.boxnotify(gensym("hidden"), box_with_id(p, "a"));
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(pc.boxComponentFromBox(box_with_id(p, "b"))->isVisible());
}

TEST(PatcherComponent, IgnoreclickTakesEffectOnlyInALockedView)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10, 1, 1, R"(, "ignoreclick": 1)")}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    t_jbox *a = box_with_id(p, "a");
    BoxComponent *c = pc.boxComponentFromBox(a);
    bool self = false, children = false, was_self = false, was_children = false;
    // The pair (true, false) differs from both results expected in a locked view, (false, false)
    // and (true, true), so any interference while unlocked would show.
    c->setInterceptsMouseClicks(true, false);
    c->getInterceptsMouseClicks(was_self, was_children);
    pc.boxnotify(gensym("ignoreclick"), a);
    c->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self == was_self && children == was_children) << "unlocked: unchanged";
    view.set_locked(true);
    pc.boxnotify(gensym("ignoreclick"), a);
    c->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children) << "locked";
    // Clearing the flag turns on clicks for the component and its children alike, so the earlier
    // (true, false) is not restored.
    jbox_set_ignoreclick(a, 0);
    pc.boxnotify(gensym("ignoreclick"), a);
    c->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self && children) << "locked, clicks taken again";
}

// ---- The scrollable area.

TEST(PatcherComponent, AnEmptyPatcherCoversTheComponentFromTheCanvasOrigin)
{
    Patcher p;
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    EXPECT_EQ(pc.getPatcherContentComponent()->getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    // With the content starting at canvas (0, 0), the world is shifted by -32768 both ways so that
    // the canvas origin falls on the content's top left.
    EXPECT_EQ(pc.getWorldComponent()->getPosition(), juce::Point<int>(-32768, -32768));
}

// The content covers the component's 400 x 300 from the canvas origin, joined with the boxes and
// the minimum span. For the box at (-100, -60) it runs from -100 to 400 and from -60 to 300, so it
// is 500 x 360, and the world moves to -32768 + 100 = -32668 and -32768 + 60 = -32708.
TEST(PatcherComponent, BoxesAndTheMinimumSpanWidenTheArea)
{
    struct Case {
        const char *name;
        double bx, by;           // a box of 100 x 22 there
        bool span;               // a "minimumviewspan" of (-50, -40, 10, 10)
        juce::Rectangle<int> content;   // its size
        juce::Point<int> world;
    } cases[] = {
        {"box at the origin", 0, 0, false, {0, 0, 400, 300}, {-32768, -32768}},
        {"box up and left", -100, -60, false, {0, 0, 500, 360}, {-32668, -32708}},
        {"box beyond the corner", 500, 400, false, {0, 0, 600, 422}, {-32768, -32768}},
        {"minimum span up and left", 0, 0, true, {0, 0, 450, 340}, {-32718, -32728}},
    };
    for (const Case &c : cases) {
        Patcher p(patcher_json({testbox_json("a", c.bx, c.by)}));
        EditingView view(p, 400, 300);
        PatcherComponent &pc = view.component();
        if (c.span) {
            view.set_minimumviewspan(-50, -40, 10, 10);
            // The direct call fits the area at once, without going through the queue.
            pc.doUpdateBounds();
        }
        // Local bounds start at (0, 0), so this compares the size alone; the shift towards
        // negative coordinates is checked through the world's position.
        EXPECT_EQ(pc.getPatcherContentComponent()->getLocalBounds(), c.content) << c.name;
        EXPECT_EQ(pc.getWorldComponent()->getPosition(), c.world) << c.name;
    }
}

TEST(PatcherComponent, BoundsWaitWhileBoxesMove)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    // While this is set, a changed rectangle must not resize the area, even when the queue runs.
    // Otherwise the content would shift under the boxes during a drag.
    pc.setMovingOrSizing(true);
    t_rect far = {900, 10, 100, 22};
    jbox_set_patching_rect(box_with_id(p, "a"), &far);
    sched_dequeue();
    EXPECT_EQ(pc.getPatcherContentComponent()->getWidth(), 400);
    pc.setMovingOrSizing(false);
    // The update is asked for explicitly once the move is over. The box then ends at 900 + 100 =
    // 1000, which becomes the width.
    pc.updateBounds(true);
    sched_dequeue();
    EXPECT_EQ(pc.getPatcherContentComponent()->getWidth(), 1000);
}

// ---- Zoom and scrolling.

TEST(PatcherComponent, ZoomNearOneIsOneAndTheSameFactorKeepsThePosition)
{
    // The distant box makes the content larger than the view, so there is room to scroll to (123,
    // 77).
    Patcher p(patcher_json({testbox_json("a", 1000, 800)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    pc.ZoomTo(2);
    EXPECT_DOUBLE_EQ(pc.getZoomFactor(), 2);
    pc.getViewport()->setViewPosition(123, 77);
    // A factor only 0.0005 away counts as the same one: the zoom stays exactly 2 and the scroll
    // position is not recomputed.
    pc.ZoomTo(2.0005);
    EXPECT_DOUBLE_EQ(pc.getZoomFactor(), 2);
    EXPECT_EQ(pc.getViewport()->getViewPosition(), juce::Point<int>(123, 77));
    // 1.005 is close enough to 1 to be snapped to it, so the factor reads exactly 1.
    pc.ZoomTo(1.005);
    EXPECT_DOUBLE_EQ(pc.getZoomFactor(), 1);
}

TEST(PatcherComponent, ZoomKeepsTheVisibleCentreOrTheSelectionsCentre)
{
    Patcher p(patcher_json({testbox_json("a", 1000, 800), testbox_json("b", 300, 200)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    pc.getViewport()->setViewPosition(200, 100);
    t_rect v = pc.getVisibleCanvasRect();
    // The centre is kept in canvas units, which can be compared across zoom factors, unlike pixel
    // positions.
    double cx = v.x + v.width / 2, cy = v.y + v.height / 2;
    pc.ZoomTo(2);
    v = pc.getVisibleCanvasRect();
    // The viewport scrolls by whole pixels, so the centre may be off by a fraction; a tolerance of
    // 1 allows for that.
    EXPECT_NEAR(v.x + v.width / 2, cx, 1);
    EXPECT_NEAR(v.y + v.height / 2, cy, 1);

    pc.getSelectedBoxSet().addToSelection(pc.boxComponentFromBox(box_with_id(p, "b")));   // centre (350, 211)
    // At 0.5 the view spans about 800 canvas units, so centring on 350 would need a left edge near
    // -50, outside the content. The centre is therefore checked only after zooming to 1.5, which
    // must aim at the selection again and not at the clamped centre left by this step.
    pc.ZoomTo(0.5);
    pc.ZoomTo(1.5);
    v = pc.getVisibleCanvasRect();
    EXPECT_NEAR(v.x + v.width / 2, 350, 1);
    EXPECT_NEAR(v.y + v.height / 2, 211, 1);
}

TEST(PatcherComponent, AnimatedScrollReadsItsTargetAndArrives)
{
    Patcher p(patcher_json({testbox_json("a", 2000, 2000)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    PatcherViewport *vp = pc.getViewport();
    t_pt to = {600, 500};
    // A static setting shared by all components. It is set before the scroll starts, so the
    // animation is long enough to need several steps.
    PatcherComponent::s_scrollanimatetime = 200;
    pc.scrollViewportTo(&to, true);
    EXPECT_TRUE(vp->isAnimating());
    // During an animation the separate X and Y getters give the target, while getViewPosition
    // gives the place actually shown. Code that scrolls in the meantime can thus build on where
    // the view is going.
    EXPECT_EQ(vp->getViewPositionX(), 600);
    EXPECT_EQ(vp->getViewPositionY(), 500);
    EXPECT_EQ(vp->getViewPosition(), juce::Point<int>(0, 0)) << "nothing moved before the first step";
    // A bounds update meanwhile keeps the target, not the way there.
    pc.doUpdateBounds();
    EXPECT_EQ(vp->getViewPositionX(), 600);
    int steps = 0;
    // The timer is driven by hand, with a real sleep between calls because progress depends on
    // elapsed time. The limit of 100 ends the loop if the animation never finishes, and the check
    // after it then fails.
    while (vp->isAnimating() && steps++ < 100) {
        juce::Thread::sleep(PatcherViewport::k_animationInterval);
        vp->timerCallback();
    }
    EXPECT_FALSE(vp->isAnimating());
    // More than one step shows that the view travelled to its target and did not jump there on the
    // first callback.
    EXPECT_GT(steps, 1);
    EXPECT_EQ(vp->getViewPosition(), juce::Point<int>(600, 500));
}

TEST(PatcherComponent, ScrollingToShowMovesTheLeastAndNothingForWhatIsVisible)
{
    Patcher p(patcher_json({testbox_json("a", 2000, 2000)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    PatcherViewport *vp = pc.getViewport();
    // The expected positions are worked out from the viewport's own visible size, which scroll
    // bars can make smaller than 400 x 300.
    int vw = vp->getMaximumVisibleWidth(), vh = vp->getMaximumVisibleHeight();
    // Each axis moves just enough to bring the nearer edge into view. A rectangle ending at 500 +
    // 40 = 540 past the right edge puts the left of the view at 540 - vw, while one above the top
    // puts the top at its own y, 30. One too wide to fit is aligned by its left edge, 100.
    struct Case {
        const char *name;
        t_rect rect;
        juce::Point<int> from, to;
    } cases[] = {
        {"visible", {50, 50, 20, 20}, {0, 0}, {0, 0}},
        {"beyond the right edge", {500, 50, 40, 20}, {0, 0}, {540 - vw, 0}},
        {"above the top", {500, 30, 40, 20}, {500, 200}, {500, 30}},
        {"larger than the view, left edge out", {100, 100, 1000, 10}, {300, 100}, {100, 100}},
        {"below and right", {900, 900, 10, 10}, {0, 0}, {910 - vw, 910 - vh}},
    };
    for (const Case &c : cases) {
        vp->setViewPosition(c.from.x, c.from.y, 0);
        // The scroll is animated, yet no timer steps are needed: the X and Y getters already give
        // the target. A rectangle that is fully visible must not start an animation at all.
        pc.scrollViewportToShow(&c.rect, true);
        EXPECT_EQ(vp->isAnimating(), c.from != c.to) << c.name;
        EXPECT_EQ(juce::Point<int>(vp->getViewPositionX(), vp->getViewPositionY()), c.to) << c.name;
        vp->setViewPosition(0, 0, 0);
    }
}

TEST(PatcherComponent, TheViewPositionIsClampedToTheContent)
{
    Patcher p(patcher_json({testbox_json("a", 900, 10)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    PatcherViewport *vp = pc.getViewport();
    t_pt before_origin = {-200, -200};
    // The content starts at the canvas origin because no box lies at negative coordinates, so a
    // target before it ends at (0, 0).
    pc.scrollViewportTo(&before_origin, false);
    EXPECT_EQ(vp->getViewPosition(), juce::Point<int>(0, 0));
    t_pt far = {5000, 0};
    pc.scrollViewportTo(&far, false);
    // The furthest position puts the content's right edge at the view's right edge. With the box
    // ending at 900 + 100 = 1000, that is 1000 less the visible width, far short of the 5000 asked
    // for.
    EXPECT_EQ(vp->getViewPositionX(), pc.getPatcherContentComponent()->getWidth() - vp->getMaximumVisibleWidth());
}
