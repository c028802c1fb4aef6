// Bubbles without a display (their monitor, clock and desktop replaced):
// where a bubble goes beside a rectangle near each screen edge and which
// side its arrow leaves from, a long text wrapped into balanced lines no
// wider than 250 pixels, the minimum width, bubbles without fades shown and
// deleted at once, a 250 ms fade-out stepped every 33 ms ending in the
// bubble's deletion, and the bounds grown by the zoomed circle line.
#include "jpatcherlib/views/tools/MyBubbleComponent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "bubble_environment.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"

namespace {

// A bubble whose content has a fixed size.
class SizedBubble : public MyBubbleComponent {
public:
    // Without an editor the base gets null; the zoom test below passes a view's component so that
    // the bubble has a zoom to follow.
    SizedBubble(int w, int h, PatcherComponent *editor = nullptr) : MyBubbleComponent(editor), w(w), h(h) {}
    // A fixed content size keeps the expected rectangles below free of font measurements.
    void getContentSize(int &width, int &height) override
    {
        width = w;
        height = h;
    }
    void paintContent(juce::Graphics &, int, int) override {}
    int w, h;
};

struct Placement {
    const char *name;
    juce::Rectangle<int> target;
    MyBubbleComponent::Side arrow;   // the body's side the arrow leaves from
};

TEST(MyBubbleComponent, GoesWhereTheScreenHasRoomWithItsArrowOnTheFacingSide)
{
    BubbleEnvironment world({0, 0, 1280, 1024});
    // Each target leaves too little room on one side for a body 96 wide: 1240 to 1280 leaves 40
    // pixels at the right, 1020 to 1024 leaves 4 at the bottom. The side opposite is expected even
    // where the other two have room.
    const Placement cases[] = {
        {"near the right edge: on the left", {1200, 500, 40, 20}, MyBubbleComponent::Right},
        {"near the top edge: below", {600, 5, 40, 20}, MyBubbleComponent::Top},
        {"near the bottom edge: above", {600, 1000, 40, 20}, MyBubbleComponent::Bottom},
        {"near the left edge: on the right", {5, 500, 40, 20}, MyBubbleComponent::Left},
    };
    for (const Placement &c : cases) {
        SizedBubble b(80, 20);
        // The margins come before setPosition, which places the body by its full size: 80 + 16
        // gives the 96 checked below.
        b.setMargins(16, 16, 0);
        b.setPosition(c.target);
        EXPECT_EQ(b.getArrowSide(), c.arrow) << c.name;
        // The content rectangle is in the bubble's own coordinates; adding the position makes it
        // comparable with the target.
        const juce::Rectangle<int> content = b.getContentRectangle() + b.getPosition();
        EXPECT_EQ(content.getWidth(), 96) << c.name;
        // The body keeps 6 pixels from the target on the arrow's side. For the first case its
        // right edge is at 1200 - 6 = 1194, so its left edge is at 1098.
        switch (c.arrow) {
        case MyBubbleComponent::Right:
            EXPECT_EQ(content.getRight(), c.target.getX() - 6) << c.name;
            break;
        case MyBubbleComponent::Left:
            EXPECT_EQ(content.getX(), c.target.getRight() + 6) << c.name;
            break;
        case MyBubbleComponent::Top:
            EXPECT_EQ(content.getY(), c.target.getBottom() + 6) << c.name;
            break;
        case MyBubbleComponent::Bottom:
            EXPECT_EQ(content.getBottom(), c.target.getY() - 6) << c.name;
            break;
        }
        // The arrow's tip touches the rectangle.
        const juce::Rectangle<float> outline = b.getBubblePath().getBounds() + b.getPosition().toFloat();
        // Rectangles that merely share an edge do not intersect, so the outline is grown by a
        // pixel to let a touching tip count.
        EXPECT_TRUE(outline.expanded(1).intersects(c.target.toFloat())) << c.name;
    }
}

TEST(MyBubbleComponent, ALongTextWrapsIntoBalancedLinesNoWiderThan250)
{
    BubbleEnvironment world;
    MyBubbleMessageComponent b(nullptr);
    b.setText("an inlet that takes a number, a list of numbers, or the message set followed by a number");
    const juce::TextLayout &layout = b.getLayout();
    ASSERT_GE(layout.getNumLines(), 2);
    EXPECT_LE(layout.getWidth(), 250.0f);
    float shortest = 1e9f, longest = 0;
    for (int i = 0; i < layout.getNumLines(); i++) {
        const float w = layout.getLine(i).getLineBoundsX().getLength();
        shortest = std::min(shortest, w);
        longest = std::max(longest, w);
    }
    // With a longest line of 240 pixels, each line must be over 144; filling lines greedily could
    // leave a last line of one word.
    EXPECT_GT(shortest, longest * 0.6f) << "lines of balanced lengths, not one full line and a short one";
    int w, h;
    b.getContentSize(w, h);
    // The width is rounded up, so a fraction of a pixel never cuts the text.
    EXPECT_EQ(w, (int)std::ceil(layout.getWidth()));
}

TEST(MyBubbleComponent, TheMinimumWidthHoldsOnlyWhenTheContentIsNarrower)
{
    SizedBubble b(20, 10);
    // Width 20 + 12 = 32 and height 10 + 8 = 18; the third number, 10, enters neither.
    b.setMargins(12, 8, 10);
    int w, h;
    b.getBubbleSize(w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 18) << "the extra height is not part of the content";
    // The minimum is compared with the width including margins: 53 beats 32 and is not widened by
    // 12 more, while 20 loses to 32.
    b.setMinimumWidth(53);
    b.getBubbleSize(w, h);
    EXPECT_EQ(w, 53);
    b.setMinimumWidth(20);
    b.getBubbleSize(w, h);
    EXPECT_EQ(w, 32);
}

TEST(MyBubbleMessageComponent, WithoutFadesItShowsAndGoesAtOnce)
{
    BubbleEnvironment world;
    // Counted as a difference, so bubbles alive before this test do not matter.
    const int before = MyBubbleMessageComponent::liveCount();
    auto *b = new MyBubbleMessageComponent(nullptr);
    b->setFadeTimes(0, 0);
    b->showAt({300, 300, 40, 20}, "text");
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(b->isFading());
    EXPECT_FALSE(b->hasSnapshot());
    EXPECT_EQ(MyBubbleMessageComponent::liveCount(), before + 1);
    // With a fade-out time of 0 this deletes the bubble before returning, so b must not be used
    // afterwards.
    b->deleteMe();
    EXPECT_EQ(MyBubbleMessageComponent::liveCount(), before);
}

TEST(MyBubbleMessageComponent, AFadeOutIn33MsStepsEndsDeletedAfter250Ms)
{
    BubbleEnvironment world;
    auto *b = new MyBubbleMessageComponent(nullptr);
    // The pointer turns null when the bubble is deleted, which is how the loop below notices the
    // end.
    juce::Component::SafePointer<MyBubbleMessageComponent> alive(b);
    b->setFadeTimes(100, 250);
    b->showAt({300, 300, 40, 20}, "text");
    EXPECT_TRUE(b->hasSnapshot()) << "a fade draws a picture of the bubble";
    // Five steps make 165 ms, past the 100 ms fade-in, so the fade-out starts from full opacity.
    for (int i = 0; i < 5; i++) {
        world.advance(33);
        b->fadeStep();
    }
    ASSERT_DOUBLE_EQ(b->getOpacity(), 1.0);
    EXPECT_FALSE(b->isFading());
    b->deleteMe();
    double last = 1.0;
    int elapsed = 0;
    // The 1000 ms limit ends the loop if the bubble is never deleted.
    while (alive && elapsed < 1000) {
        world.advance(33);
        elapsed += 33;
        alive->fadeStep();
        // The step just made may have deleted the bubble, so the pointer is tested again before
        // its opacity is read.
        if (alive) {
            EXPECT_LT(alive->getOpacity(), last) << "at " << elapsed << " ms";
            last = alive->getOpacity();
        }
    }
    EXPECT_EQ(alive, nullptr);
    EXPECT_GE(elapsed, 250);
    // Seven steps reach 231 ms and the eighth 264, the first past 250.
    EXPECT_LT(elapsed, 250 + 33) << "deleted at the first step after the fade's end";
}

TEST(MyBubbleComponent, AtZoom2TheBoundsReachTheZoomedCircleLineBeyondThePaths)
{
    BubbleEnvironment world;
    Patcher p(patcher_json({}));
    OffscreenView view(p, 400, 300);
    view.set_zoom(2);
    SizedBubble b(60, 14, &view.component());
    b.setUseCircle(true, 14, 6, MyBubbleComponent::Inlet, false);
    b.setPosition(500, 500, {470, 480, 100, 40});
    // A path's bounds leave out the thickness of its stroke, so the component needs a border
    // around them: line width 6 times zoom 2 gives the 12 taken off each side.
    const juce::Rectangle<float> paths = b.getBubblePath().getBounds().getUnion(b.getCirclePath().getBounds());
    EXPECT_EQ(paths.getSmallestIntegerContainer(), b.getLocalBounds().reduced(12));
    EXPECT_EQ(b.getCircleColour(), juce::Colours::red.withAlpha(0.3f));
}

} // namespace
