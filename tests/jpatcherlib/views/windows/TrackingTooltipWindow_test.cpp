// The tracking tooltip window on a private X server, its time stepped by the
// test: a long tip wraps at 400 pixels in a window 8 wider and 4 taller; a
// tip shows once the pointer has rested for the delay and goes when it
// moves or clicks; tracking keeps the tip through moves and clicks until
// stopTracking hides it; a component without a tip passes the search to its
// parent. Each case runs in a start of this program of its own with the
// server as display.
#include "jpatcherlib/views/windows/TrackingTooltipWindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui_session.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"

namespace {

using namespace zun_test;

const char *const k_long_tip =
    "A long tip, which says in many words what the thing under the pointer does, how it is used, what it "
    "expects at each of its inlets and what it sends out of its outlets, so that it cannot fit one line.";

// A desktop window holding a child in its left half; either may have a tip.
struct Scene {
    struct Tipped : juce::Component, juce::SettableTooltipClient {};
    Scene()
    {
        window.setBounds(100, 100, 300, 200);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        child.setBounds(0, 0, 150, 200);
        window.addAndMakeVisible(child);
    }
    ~Scene() { window.removeFromDesktop(); }
    Tipped window, child;
};

class TooltipChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!in_window_checks())
            GTEST_SKIP() << "run by the Tooltip tests on their own X server";
        tooltip = std::make_unique<TrackingTooltipWindow>(nullptr, 700, [this] { return now; });
    }
    void TearDown() override { tooltip.reset(); }
    juce::uint32 now = 1000;
    std::unique_ptr<TrackingTooltipWindow> tooltip;
};

::testing::AssertionResult checks_pass(const XServer &x, const std::string &name)
{
    return window_checks_pass(x, "TooltipChecks." + name);
}

TEST(Tooltip, OnItsOwnServer)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    for (const char *name : {"ALongTipWrapsInAWindowAFewPixelsLarger", "ATipShowsAfterTheDelayAndGoesOnAMove",
                             "TrackingKeepsTheTipUntilItStops", "AComponentWithoutATipPassesTheSearchUp"})
        EXPECT_TRUE(checks_pass(x, name)) << name;
}

TEST_F(TooltipChecks, ALongTipWrapsInAWindowAFewPixelsLarger)
{
    ASSERT_NE(dynamic_cast<ZunLookAndFeel *>(&tooltip->getLookAndFeel()), nullptr);
    juce::TextLayout layout = zunLookAndFeelLayoutTooltipText(k_long_tip);
    EXPECT_LE(layout.getWidth(), 400.0f);
    EXPECT_GT(layout.getWidth(), 300.0f);
    EXPECT_GE(layout.getNumLines(), 3);
    tooltip->showFor(k_long_tip, {200, 200});
    ASSERT_TRUE(tooltip->isOnDesktop());
    EXPECT_TRUE(tooltip->isVisible());
    EXPECT_EQ(tooltip->getWidth(), (int)std::ceil(layout.getWidth()) + 8);
    EXPECT_EQ(tooltip->getHeight(), (int)std::ceil(layout.getHeight()) + 4);
    EXPECT_TRUE(juce::Desktop::getInstance().getDisplays().getTotalBounds(true).contains(tooltip->getScreenBounds()));
    tooltip->hideTip();
    EXPECT_FALSE(tooltip->isVisible());
    EXPECT_TRUE(tooltip->getTipShowing().isEmpty());
}

TEST_F(TooltipChecks, ATipShowsAfterTheDelayAndGoesOnAMove)
{
    Scene scene;
    scene.child.setTooltip("child");
    juce::Point<int> on(150, 200), elsewhere(160, 210);
    tooltip->pointerStep(on, false);
    now += 699;
    tooltip->pointerStep(on, false);
    EXPECT_FALSE(tooltip->isVisible()) << "not rested long enough";
    now += 1;
    tooltip->pointerStep(on, false);
    EXPECT_TRUE(tooltip->isVisible());
    EXPECT_EQ(tooltip->getTipShowing(), "child");
    tooltip->pointerStep(elsewhere, false);
    EXPECT_FALSE(tooltip->isVisible()) << "a move hides it";
    now += 700;
    tooltip->pointerStep(elsewhere, false);
    EXPECT_TRUE(tooltip->isVisible()) << "resting again shows it again";
    tooltip->pointerStep(elsewhere, true);
    EXPECT_FALSE(tooltip->isVisible()) << "a click hides it";
    now += 2000;
    tooltip->pointerStep(elsewhere, false);
    EXPECT_FALSE(tooltip->isVisible()) << "not again until the pointer rests anew";
}

TEST_F(TooltipChecks, TrackingKeepsTheTipUntilItStops)
{
    Scene scene;
    scene.child.setTooltip("tracked");
    tooltip->startTracking();
    EXPECT_TRUE(tooltip->isTracking());
    EXPECT_FALSE(tooltip->hideWhenMouseMoves());
    tooltip->trackMouse(&scene.child);
    EXPECT_TRUE(tooltip->isVisible());
    EXPECT_EQ(tooltip->getTipShowing(), "tracked");
    tooltip->pointerStep({300, 250}, true);
    tooltip->pointerStep({310, 260}, false);
    EXPECT_TRUE(tooltip->isVisible()) << "moves and clicks keep it";
    tooltip->stopTracking();
    EXPECT_FALSE(tooltip->isVisible());
    EXPECT_FALSE(tooltip->isTracking());
    EXPECT_TRUE(tooltip->hideWhenMouseIsClicked());
}

TEST_F(TooltipChecks, AComponentWithoutATipPassesTheSearchUp)
{
    Scene scene;
    juce::Point<int> over_child(150, 200), over_window(350, 200);
    EXPECT_EQ(tooltip->getTooltipComponent(over_child), nullptr) << "no tips at all";
    scene.window.setTooltip("window");
    EXPECT_EQ(tooltip->getTooltipComponent(over_child), &scene.window);
    scene.child.setTooltip("child");
    EXPECT_EQ(tooltip->getTooltipComponent(over_child), &scene.child);
    EXPECT_EQ(tooltip->getTooltipComponent(over_window), &scene.window);
    EXPECT_EQ(tooltip->getTooltipComponent({50, 50}), nullptr) << "outside every window";
}

} // namespace
