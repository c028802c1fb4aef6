// The zoom controller and zoomable components: canvas, world and component
// conversions with their rounding (halves upward), placing components from
// canvas rectangles so that touching rectangles keep touching at any zoom,
// the re-placing after a zoom change, and the refusal of factors that are
// not positive and finite.
#include "jpatcherlib/views/view/ZoomController.h"
#include "jpatcherlib/views/box/ZoomableComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A zoomable component at a fixed canvas rectangle.
class Placed : public ZoomableComponent {
public:
    Placed(ZoomController *zc, double x, double y, double w, double h) : ZoomableComponent(zc), r{x, y, w, h} {}
    void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override
    {
        x = r[0];
        y = r[1];
        w = r[2];
        h = r[3];
    }
    double r[4];
};

// An editing component's arrangement: a root holding a world component at
// (-32768, -32768), so that canvas (0, 0) sits at the root's top left at zoom 1.
struct View {
    juce::Component root;
    juce::Component world;
    ZoomController zoom{&root, &world, 32768, 32768};
    View()
    {
        root.setBounds(0, 0, 400, 300);
        root.addAndMakeVisible(world);
        world.setBounds(-32768, -32768, 65536, 65536);
    }
    ~View() { world.deleteAllChildren(); }
    Placed *place(double x, double y, double w, double h)
    {
        auto *p = new Placed(&zoom, x, y, w, h);   // the world component's child, deleted with the view
        world.addAndMakeVisible(p);
        p->updateComponentBounds();
        return p;
    }
};

TEST(ZoomController, CanvasToWorldRoundsHalvesUpward)
{
    struct Case {
        double zoom, x, y;
        int wx, wy;
    };
    const Case cases[] = {
        {1, 0, 0, 32768, 32768},
        {1, 10.4, -3.6, 32778, 32764},
        {2, 10.25, 0, 32789, 32768},
        {1, -2.5, 2.5, 32766, 32771},      // halves go up, below zero too
        {1.5, 10.5, 1, 32784, 32770},      // 15.75 and 1.5
        {0.5, 3, -3, 32770, 32767},        // 1.5 and -1.5
    };
    for (const Case &c : cases) {
        View v;
        ASSERT_TRUE(v.zoom.ZoomTo(c.zoom));
        int wx = 0, wy = 0;
        v.zoom.canvasToWorld(c.x, c.y, wx, wy);
        EXPECT_EQ(wx, c.wx) << c.zoom << " " << c.x;
        EXPECT_EQ(wy, c.wy) << c.zoom << " " << c.y;
    }
}

TEST(ZoomController, WorldToCanvasAndBackKeepsTheIntegersAtAnyZoom)
{
    for (double z : {0.25, 1.0, 1.5, 3.0, 7.0}) {
        View v;
        v.zoom.ZoomTo(z);
        for (int w : {32768 - 1001, 32767, 32768, 32769, 32768 + 777}) {
            double x, y;
            v.zoom.worldToCanvas(w, w + 3, x, y);
            EXPECT_DOUBLE_EQ(x, (w - 32768) / z);
            int wx, wy;
            v.zoom.canvasToWorld(x, y, wx, wy);
            EXPECT_EQ(wx, w) << z;
            EXPECT_EQ(wy, w + 3) << z;
        }
    }
}

TEST(ZoomController, ComponentConversionsGoThroughTheWorldComponent)
{
    View v;
    v.zoom.ZoomTo(2);
    juce::Component inner;
    v.root.addAndMakeVisible(inner);
    inner.setBounds(30, 40, 100, 100);
    int px, py;
    v.zoom.canvasToComponentPosition(&inner, 20, 25, px, py);
    EXPECT_EQ(px, 40 - 30);
    EXPECT_EQ(py, 50 - 40);
    double x, y;
    v.zoom.componentPositionToCanvas(&inner, 11, 0, x, y);
    EXPECT_DOUBLE_EQ(x, 20.5);
    EXPECT_DOUBLE_EQ(y, 20);
}

TEST(ZoomController, TouchingRectanglesMeetAtAnyZoom)
{
    for (double z : {1.0, 1.5, 0.75, 2.25, 3.3}) {
        View v;
        v.zoom.ZoomTo(z);
        Placed *a = v.place(0, 0, 10.5, 5);
        Placed *b = v.place(10.5, 0, 9.5, 5);
        EXPECT_EQ(a->getRight(), b->getX()) << z;
        EXPECT_GT(b->getWidth(), 0) << z;
    }
    View v;
    v.zoom.ZoomTo(1.5);
    Placed *a = v.place(0, 0, 10.5, 5);
    EXPECT_EQ(a->getBoundsInParent(), juce::Rectangle<int>(32768, 32768, 16, 8));   // 15.75 and 7.5 round up
}

TEST(ZoomController, ZoomingReplacesEveryZoomableComponentBeforeReturning)
{
    View v;
    Placed *outer = v.place(10, 20, 100, 50);
    // A child of a zoomable component, placed within it: its canvas
    // rectangle still converts through the world component.
    auto *inner = new Placed(&v.zoom, 12, 22, 4, 0);
    outer->addAndMakeVisible(inner);
    inner->updateComponentBounds();
    EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(2, 2, 4, 0));
    ASSERT_TRUE(v.zoom.ZoomTo(2));
    EXPECT_EQ(outer->getBoundsInParent(), juce::Rectangle<int>(32788, 32808, 200, 100));
    EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(4, 4, 8, 0));   // height 0 stays 0
    EXPECT_EQ(v.zoom.getTransformForPaint().mat00, 2.0f);
    EXPECT_EQ(v.zoom.getTransformForPaint().mat11, 2.0f);
    EXPECT_TRUE((bool)outer->getProperties()[ZoomableComponent::PROP_ZOOMABLECOMPONENT]);
}

TEST(ZoomController, RefusesFactorsThatAreNotPositiveAndFinite)
{
    View v;
    Placed *p = v.place(10, 10, 10, 10);
    v.zoom.ZoomTo(2);
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        EXPECT_FALSE(v.zoom.ZoomTo(bad)) << bad;
        EXPECT_EQ(v.zoom.getZoomFactor(), 2.0);
        EXPECT_EQ(p->getWidth(), 20);
    }
}

TEST(ZoomController, OffsetSkipsNullPointersAndAnimationDelaysThePlacement)
{
    View v;
    int x = 1, y = 2;
    v.zoom.getOffset(nullptr, nullptr);
    v.zoom.getOffset(&x, nullptr);
    EXPECT_EQ(x, 32768);
    EXPECT_EQ(y, 2);
    v.zoom.getOffset(nullptr, &y);
    EXPECT_EQ(y, 32768);

    Placed *p = v.place(0, 0, 10, 10);
    v.zoom.setAnimationDuration(500);
    p->r[2] = 40;
    p->updateComponentBounds();
    EXPECT_EQ(p->getWidth(), 10);   // the animator moves it later, from the message loop
    EXPECT_TRUE(v.zoom.getComponentAnimator().isAnimating(p));
    v.zoom.getComponentAnimator().cancelAllAnimations(true);
    EXPECT_EQ(p->getWidth(), 40);
}

} // namespace
