// Lock, presentation and layer visibility of a real view made offscreen:
// the boxes, cords, tool layers and clicks of each of the four states, in a
// view made in that state and in one switched to it by message; the
// animation's length; when the cords layer paints through an image; the
// view keeping its place over a presentation switch.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

// plain, hidden, shown (in the presentation), both (hidden, in the
// presentation), deaf (ignores clicks); a plain cord and a hidden one.
std::string patcher_in(bool locked, bool presentation)
{
    auto in_presentation = R"(, "presentation": 1, "presentation_rect": [300, 10, 60, 20])";
    std::string state = std::string(R"(, "locked": )") + (locked ? "1" : "0") + R"(, "openinpresentation": )" +
                        (presentation ? "1" : "0");
    return patcher_json({testbox_json("plain", 10, 10), testbox_json("hidden", 10, 60, 1, 1, R"(, "hidden": 1)"),
                         testbox_json("shown", 10, 110, 1, 1, in_presentation),
                         testbox_json("both", 10, 160, 1, 1, std::string(in_presentation) + R"(, "hidden": 1)"),
                         testbox_json("deaf", 10, 210, 1, 1, R"(, "ignoreclick": 1)")},
                        {cord_json("plain", 0, "shown", 0), cord_json("hidden", 0, "both", 0, R"(, "hidden": 1)")},
                        state);
}

struct State {
    const char *name;
    bool locked, presentation;
    std::vector<std::string> boxes;   // the boxes shown
    int cords;                        // cord components shown
    bool deafclicks;                  // the ignoring box takes clicks
};

const State k_states[] = {
    {"unlocked patching", false, false, {"plain", "hidden", "shown", "both", "deaf"}, 2, true},
    {"locked patching", true, false, {"plain", "shown", "deaf"}, 1, false},
    {"unlocked presentation", false, true, {"shown", "both"}, 0, true},
    {"locked presentation", true, true, {"shown"}, 0, false},
};

void expect_state(OffscreenView &view, t_jpatcher *p, const State &s, const std::string &how)
{
    PatcherComponent &pc = view.component();
    std::vector<std::string> shown;
    for (BoxComponent *c : pc.getBoxComponents())
        if (c->isVisible())
            shown.push_back(box_id(c->getBox()));
    std::vector<std::string> want = s.boxes;
    std::sort(shown.begin(), shown.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(shown, want) << s.name << ", " << how;
    int cords = 0;
    for (PatchlineComponent *c : pc.getLineComponents())
        cords += c->isVisible();
    EXPECT_EQ(cords, s.cords) << s.name << ", " << how;
    EXPECT_TRUE(pc.getCordsLayer()->isVisible()) << s.name << ", " << how;
    EXPECT_EQ(pc.getPatchingToolsLayer()->isVisible(), !s.presentation) << s.name << ", " << how;
    EXPECT_EQ(pc.getPresentationToolsLayer()->isVisible(), s.presentation) << s.name << ", " << how;
    BoxComponent *deaf = pc.boxComponentFromBox(box_with_id(p, "deaf"));
    bool self = false, children = false;
    deaf->getInterceptsMouseClicks(self, children);
    EXPECT_EQ(self, s.deafclicks) << s.name << ", " << how;
}

} // namespace

TEST(PatcherComponentVisibility, EachStateShowsItsBoxesCordsAndToolLayersMadeOrSwitched)
{
    for (const State &s : k_states) {
        // Made in the state.
        Patcher made(patcher_in(s.locked, s.presentation));
        OffscreenView fresh(made, 500, 400);
        ASSERT_EQ(patcherview_get_locked(fresh), s.locked) << s.name;
        ASSERT_EQ(patcherview_get_presentation(fresh), s.presentation) << s.name;
        expect_state(fresh, made, s, "made so");
        // Switched to it by message from the opposite state.
        Patcher other(patcher_in(!s.locked, !s.presentation));
        OffscreenView switched(other, 500, 400);
        object_attr_setlong(switched, gensym("locked"), s.locked);
        object_attr_setlong(switched, gensym("presentation"), s.presentation);
        switched.component().getZoomController()->getComponentAnimator().cancelAllAnimations(true);
        expect_state(switched, other, s, "switched");
    }
}

TEST(PatcherComponentVisibility, ShiftMakesThePresentationAnimationSevenTimesLonger)
{
    Patcher p(patcher_in(false, false));
    object_attr_setlong(p.get(), gensym("boxanimatetime"), 120);
    OffscreenView view(p, 500, 400);
    view.set_presentation(true);
    EXPECT_EQ(view.component().getLastFadeTime(), 120);
    juce::ModifierKeys held = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    view.set_presentation(false);
    juce::ModifierKeys::currentModifiers = held;
    EXPECT_EQ(view.component().getLastFadeTime(), 840);
    // The boxes glided on the zoom controller's animator, which is done with
    // them once told to finish.
    auto &animator = view.component().getZoomController()->getComponentAnimator();
    EXPECT_TRUE(animator.isAnimating());
    animator.cancelAllAnimations(true);
    EXPECT_EQ(view.component().getZoomController()->getAnimationDuration(), 0);
}

TEST(PatcherComponentVisibility, TheCordsLayerPaintsThroughAnImageOnlyWhenACordShows)
{
    struct Case {
        const char *what;
        bool locked;
        std::vector<std::string> cords;
        bool buffered;
    } cases[] = {
        {"locked, every cord hidden", true, {cord_json("a", 0, "b", 0, R"(, "hidden": 1)")}, false},
        {"locked, one cord shown", true, {cord_json("a", 0, "b", 0)}, true},
        {"unlocked, one hidden cord", false, {cord_json("a", 0, "b", 0, R"(, "hidden": 1)")}, true},
        {"unlocked, no cord", false, {}, false},
    };
    for (const Case &c : cases) {
        Patcher p(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 10, 80)}, c.cords,
                               std::string(R"(, "locked": )") + (c.locked ? "1" : "0")));
        OffscreenView view(p, 400, 300);
        view.component().doUpdateBounds();
        EXPECT_EQ(view.component().getCordsLayer()->getBufferComponentAndChildrenToImage(), c.buffered) << c.what;
    }
    // In presentation no cord shows.
    Patcher p(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 10, 80)}, {cord_json("a", 0, "b", 0)},
                           R"(, "locked": 0)"));
    OffscreenView view(p, 400, 300);
    view.set_presentation(true);
    EXPECT_FALSE(view.component().getCordsLayer()->getBufferComponentAndChildrenToImage());
}

TEST(PatcherComponentVisibility, TheCanvasPointAtTheTopLeftStaysOverAPresentationSwitch)
{
    // Far boxes make room to scroll; only one is in the presentation, so the
    // presentation's content is smaller.
    Patcher p(patcher_json({testbox_json("near", 0, 0), testbox_json("far", 1500, 1200),
                            testbox_json("shown", 200, 150, 1, 1,
                                         R"(, "presentation": 1, "presentation_rect": [900, 700, 100, 22])")},
                           {}, R"(, "locked": 0)"));
    OffscreenView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    t_pt corner = {300, 250};
    pc.scrollViewportTo(&corner, false);
    t_rect before = pc.getVisibleCanvasRect();
    ASSERT_NEAR(before.x, 300, 1);
    ASSERT_NEAR(before.y, 250, 1);
    view.set_presentation(true);
    pc.getZoomController()->getComponentAnimator().cancelAllAnimations(true);
    t_rect after = pc.getVisibleCanvasRect();
    EXPECT_NEAR(after.x, 300, 1);
    EXPECT_NEAR(after.y, 250, 1);
    view.set_presentation(false);
    after = pc.getVisibleCanvasRect();
    EXPECT_NEAR(after.x, 300, 1);
    EXPECT_NEAR(after.y, 250, 1);
}
