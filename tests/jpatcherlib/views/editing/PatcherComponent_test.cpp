// The editing component offscreen: its world and layers, box components
// following the model into their layer in the patcher's order, the bounds
// update once per burst, the scrollable area fitted to the content, zoom
// and scrolling.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sched/qelem.h"
#include "editing_view_standin.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/jpatcher_accessors.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

// The ids of the boxes whose components a layer holds, back to front.
std::vector<std::string> layer_order(PatcherComponent &pc, juce::Component *layer)
{
    std::vector<std::string> ids;
    for (int i = 0; i < layer->getNumChildComponents(); i++)
        if (auto *c = dynamic_cast<BoxComponent *>(layer->getChildComponent(i)))
            ids.push_back(box_id(c->getBox()));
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
    EditingViewStandin view(p, 400, 300);
    PatcherComponent &pc = view.component();
    PatcherWorldComponent *world = pc.getWorldComponent();
    ASSERT_EQ(world->getNumChildComponents(), 6);
    EXPECT_EQ(world->getWidth(), 65536);
    std::vector<juce::Component *> order = {pc.getBackgroundLayer(), pc.getForegroundLayer(), pc.getCordsLayer(),
                                            pc.getToolsLayer(), pc.getPatchingToolsLayer(),
                                            pc.getPresentationToolsLayer()};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(world->getChildComponent(i), order[i]) << i;
        EXPECT_EQ(order[i]->getBounds(), juce::Rectangle<int>(0, 0, 65536, 65536)) << i;
    }
    // Canvas (0, 0) is world (32768, 32768) and the content's top left.
    int wx, wy, cx, cy;
    pc.canvasToWorld(0, 0, wx, wy);
    pc.canvasToComponentPosition(pc.getPatcherContentComponent(), 0, 0, cx, cy);
    EXPECT_EQ(juce::Point<int>(wx, wy), juce::Point<int>(32768, 32768));
    EXPECT_EQ(juce::Point<int>(cx, cy), juce::Point<int>(0, 0));
    EXPECT_EQ(PatcherComponent::patcherFromContentComponent(pc.getPatcherContentComponent()), p.get());
    EXPECT_EQ(PatcherComponent::patcherFromContentComponent(world), nullptr);
}

TEST(PatcherComponent, BoxComponentsStackInPatcherOrderWithinTheirLayer)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10), background_box("b", 20, 20), testbox_json("c", 30, 30),
                            background_box("d", 40, 40)}));
    EditingViewStandin view(p, 400, 300);
    PatcherComponent &pc = view.component();
    EXPECT_EQ(layer_order(pc, pc.getForegroundLayer()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(layer_order(pc, pc.getBackgroundLayer()), (std::vector<std::string>{"b", "d"}));
    BoxComponent *a = pc.boxComponentFromBox(box_with_id(p, "a"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isVisible());
    // Placed from its rectangle grown by the margin, in world pixels.
    EXPECT_EQ(a->getBounds(), juce::Rectangle<int>(32768 + 7, 32768 + 7, 106, 28));

    // A new box goes to the front of its layer; bringing "a" forward and
    // moving "c" into the background re-stack them.
    t_jbox *a_box = box_with_id(p, "a");
    jbox_bringtofront(a_box);
    EXPECT_EQ(layer_order(pc, pc.getForegroundLayer()), (std::vector<std::string>{"c", "a"}));
    object_attr_setlong(box_with_id(p, "c"), gensym("background"), 1);
    EXPECT_EQ(layer_order(pc, pc.getForegroundLayer()), (std::vector<std::string>{"a"}));
    EXPECT_EQ(layer_order(pc, pc.getBackgroundLayer()), (std::vector<std::string>{"b", "c", "d"}));
}
