// The scaling tool in an unlocked view made offscreen: its bottom-right
// handle dragged to twice the width of two boxes side by side doubles both
// widths and their distance, with Command only their distance; dragging its
// inside moves them; one undo restores every rectangle, font size and cord
// corner of the drag, as the saved files show (read with jq); the scale
// command given again, or a new selection, takes the tool away.
#include "jpatcherlib/views/tools/BoxScalingComponent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "command_output.h"
#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "text_box.h"
#include "tools_scene.h"

namespace {

constexpr int k_command = juce::ModifierKeys::commandModifier;
constexpr int k_left = juce::ModifierKeys::leftButtonModifier;

// Boxes a and b side by side, 50 wide, 100 apart, a bent cord between them,
// and a text box below them when asked.
struct Scaling : ToolScene {
    explicit Scaling(bool text = false)
        : ToolScene(text ? std::vector<std::string>{paintbox_json("a", 100, 100, 50, 20),
                                                    paintbox_json("b", 200, 100, 50, 20),
                                                    textbox_json("t", 100, 160, "words")}
                         : std::vector<std::string>{paintbox_json("a", 100, 100, 50, 20),
                                                    paintbox_json("b", 200, 100, 50, 20)},
                    {cord_json("a", 0, "b", 0, R"(, "midpoints": [110.0, 140.0, 205.0, 140.0, 205.0, 90.0])")})
    {
        if (text)
            select({"a", "b", "t"});
        else
            select({"a", "b"});
        pc().menu_scale();
    }
    BoxScalingComponent *tool() { return dynamic_cast<BoxScalingComponent *>(pc().getScalingTool()); }
    // Presses the tool at a component pixel, drags by (dx, dy) pixels with
    // keys held, releases.
    void drag(juce::Point<float> from, float dx, float dy, int keys = 0)
    {
        BoxScalingComponent *t = tool();
        const juce::Point<float> to = from + juce::Point<float>(dx, dy);
        t->mouseDown(mouse_event(*t, from, juce::ModifierKeys(k_left)));
        HeldKeys held(keys | k_left);
        t->mouseDrag(mouse_event(*t, to, juce::ModifierKeys(keys | k_left), 1, juce::Time(1000), from));
        t->mouseUp(mouse_event(*t, to, juce::ModifierKeys(keys | k_left), 1, juce::Time(1000), from));
    }
    // The bottom-right handle's middle, in the tool's pixels.
    juce::Point<float> bottomRight()
    {
        const t_rect &span = tool()->getSpan();
        return {(float)(6 + span.width), (float)(6 + span.height)};
    }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)jpatcher_get_controller(patcher); }
};

TEST(BoxScalingComponent, TheBottomRightHandleAtTwiceTheWidthDoublesTheBoxesOrWithCommandTheirDistance)
{
    struct Case {
        const char *name;
        int keys;
        double width, bx;
    } const cases[] = {
        {"scale objects", 0, 100, 300},
        {"scale spacing (Command)", k_command, 50, 300},
    };
    for (const Case &c : cases) {
        Scaling s;
        ASSERT_NE(s.tool(), nullptr);
        const t_rect span = s.tool()->getSpan();
        EXPECT_EQ(span.x, 100);
        EXPECT_EQ(span.width, 150) << "the cord's corners lie inside the boxes' span";
        s.drag(s.bottomRight(), (float)span.width, 0, c.keys);
        EXPECT_EQ(s.rect("a").x, 100) << c.name;
        EXPECT_EQ(s.rect("a").width, c.width) << c.name;
        EXPECT_EQ(s.rect("b").x, c.bx) << c.name << ": the distance doubled";
        EXPECT_EQ(s.rect("b").width, c.width) << c.name;
        EXPECT_STREQ(jpatchercontroller_topundoname(s.controller()), "Scale boxes") << c.name;
    }
}

TEST(BoxScalingComponent, DraggingTheInsideMovesTheBoxes)
{
    Scaling s;
    s.drag({60, 16}, 30, 12);
    EXPECT_EQ(s.rect("a").x, 130);
    EXPECT_EQ(s.rect("a").y, 112);
    EXPECT_EQ(s.rect("b").x, 230);
    EXPECT_EQ(s.rect("a").width, 50);
}

// The boxes and cords of the patcher as saved, through jq.
std::string saved(t_jpatcher *p, const std::string &file)
{
    t_handle text = nullptr;
    long length = 0;
    if (jpatcher_tojsontext(p, &text, &length) != 0 || !text)
        return "(not saved)";
    std::ofstream(file) << std::string(*text, (size_t)length);
    sysmem_freehandle(text);
    return command_output("jq -S -c '.patcher | {boxes, lines}' " + file);
}

TEST(BoxScalingComponent, OneUndoRestoresEveryRectangleFontSizeAndCordCorner)
{
    Scaling s(true);
    const std::string folder = std::string(getenv("HOME")) + "/scaling";
    std::filesystem::create_directories(folder);
    const double font = jbox_get_fontsize(s.boxOf("t"));
    const std::string before = saved(s.patcher, folder + "/before.json");
    ASSERT_NE(before.find("midpoints"), std::string::npos) << before;
    s.drag(s.bottomRight(), 150, 20);
    EXPECT_NE(jbox_get_fontsize(s.boxOf("t")), font) << "the text box's font scaled";
    const std::string scaled = saved(s.patcher, folder + "/scaled.json");
    EXPECT_NE(scaled, before);
    jpatchercontroller_undo(s.controller());
    EXPECT_EQ(saved(s.patcher, folder + "/undone.json"), before);
    EXPECT_FALSE(jpatchercontroller_canundo(s.controller())) << "the drag was one step";
}

TEST(BoxScalingComponent, TheCommandAgainOrANewSelectionTakesTheToolAway)
{
    Scaling s;
    ASSERT_NE(s.tool(), nullptr);
    EXPECT_TRUE(s.pc().isScaleActive());
    s.pc().menu_scale();
    EXPECT_EQ(s.tool(), nullptr);
    s.pc().menu_scale();
    ASSERT_NE(s.tool(), nullptr);
    s.select({"a"});
    EXPECT_EQ(s.tool(), nullptr);
}

} // namespace
