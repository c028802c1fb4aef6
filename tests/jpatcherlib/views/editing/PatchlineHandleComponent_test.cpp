// The handles at the ends of a cord in an unlocked view made offscreen:
// their diamonds lie 8 units from the outlet end and 7 from the inlet end of
// a straight cord of 100, start 1 and 2 units outside the ends of a cord of
// 16, follow the last segment of a bent cord, and take only presses inside
// the diamond, not in the corners of their square.
#include "jpatcherlib/views/editing/PatchlineHandleComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

std::vector<juce::Point<float>> points_of(t_jpatchline *cord)
{
    std::vector<juce::Point<float>> points;
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof((t_object *)cord, gensym("allpoints"), &ac, &av);
    for (long i = 0; i + 1 < ac; i += 2)
        points.push_back({(float)atom_getfloat(av + i), (float)atom_getfloat(av + i + 1)});
    sysmem_freeptr(av);
    return points;
}

// Box b below box a, the cord from a's outlet to b's inlet straight down
// (or bent through the given corners).
struct CordScene {
    CordScene(double gap, const std::string &bends = "")
        : patcher(patcher_json({testbox_json("a", 50, 20), testbox_json("b", 50, 42 + gap)},
                               {cord_json("a", 0, "b", 0, bends)}, R"(, "locked": 0)")),
          view(patcher, 400, 400)
    {
        cord = jpatcher_get_firstline(patcher);
        line = view.component().PatchlineComponentFromPatchline(cord);
    }
    std::unique_ptr<PatchlineHandleComponent> handle(long point)
    {
        auto h = std::make_unique<PatchlineHandleComponent>(&view.component(), line, point);
        view.component().getToolsLayer()->addAndMakeVisible(h.get());
        h->update();
        return h;
    }
    Patcher patcher;
    OffscreenView view;
    t_jpatchline *cord;
    PatchlineComponent *line;
};

TEST(PatchlineHandleComponent, OnAStraightCordTheDiamondsLieAFewUnitsInsideTheEnds)
{
    struct Case {
        const char *name;
        double length;
        double outletStart, inletStart;   // how far inside each end the handle's line starts
        double outletCentre, inletCentre;
    } const cases[] = {
        {"100 units", 100, 3, 2, 8, 7},
        {"16 units: the starts reach past the ends", 16, -1, -2, 4, 3},
    };
    for (const Case &c : cases) {
        // The outlet's bottom lies 2 units above the box's bottom edge and
        // the inlet's top 2 below the top edge: the gap between the boxes
        // sets the cord's length.
        CordScene s(0);
        std::vector<juce::Point<float>> probe = points_of(s.cord);
        ASSERT_EQ(probe.size(), 2u);
        const double gap = c.length - (probe[1].y - probe[0].y);
        CordScene scene(gap);
        std::vector<juce::Point<float>> points = points_of(scene.cord);
        ASSERT_EQ(points.size(), 2u) << c.name;
        ASSERT_NEAR(points[0].getDistanceFrom(points[1]), c.length, 1e-3) << c.name;
        auto out = scene.handle(0), in = scene.handle(1);
        EXPECT_TRUE(out->getIsOnOutletSide());
        EXPECT_EQ(out->getBox(), box_with_id(scene.patcher, "a"));
        EXPECT_EQ(in->getBox(), box_with_id(scene.patcher, "b"));
        EXPECT_NEAR(out->getCentre().y - points[0].y, c.outletCentre, 1e-3) << c.name;
        EXPECT_NEAR(points[1].y - in->getCentre().y, c.inletCentre, 1e-3) << c.name;
        EXPECT_NEAR(out->getHandleLine().getStart().y - points[0].y, c.outletStart, 1e-3) << c.name;
        EXPECT_NEAR(points[1].y - in->getHandleLine().getStart().y, c.inletStart, 1e-3) << c.name;
        EXPECT_NEAR(out->getHandleLine().getLength(), 10, 1e-3);
        EXPECT_EQ(out->getFillColour(), juce::Colours::lightgreen.withAlpha(0.3f));
        EXPECT_EQ(in->getFillColour(), juce::Colours::red.withAlpha(0.3f));
    }
}

TEST(PatchlineHandleComponent, OnABentCordTheInletHandleFollowsTheLastSegment)
{
    CordScene s(100, R"(, "midpoints": [56.0, 80.0, 200.0, 80.0, 200.0, 120.0])");
    std::vector<juce::Point<float>> points = points_of(s.cord);
    ASSERT_GE(points.size(), 4u);
    auto in = s.handle((long)points.size() - 1);
    const juce::Point<float> last = points.back(), before = points[points.size() - 2];
    const juce::Line<float> handle = in->getHandleLine();
    // Along the last segment, not along the line between the cord's ends.
    const juce::Point<float> along = (before - last) / last.getDistanceFrom(before);
    const juce::Point<float> d = (handle.getEnd() - handle.getStart()) / handle.getLength();
    EXPECT_NEAR(d.x, along.x, 1e-3);
    EXPECT_NEAR(d.y, along.y, 1e-3);
}

TEST(PatchlineHandleComponent, OnlyAPressInsideTheDiamondHitsIt)
{
    CordScene s(100);
    auto out = s.handle(0);
    ASSERT_EQ(out->getWidth(), 20);
    ASSERT_EQ(out->getHeight(), 20);
    EXPECT_TRUE(out->hitTest(10, 10)) << "its centre";
    EXPECT_TRUE(out->hitTest(10, 6));
    for (juce::Point<int> corner : {juce::Point<int>(2, 2), {17, 2}, {2, 17}, {17, 17}, {10, 3}})
        EXPECT_FALSE(out->hitTest(corner.x, corner.y)) << corner.toString();
}

} // namespace
