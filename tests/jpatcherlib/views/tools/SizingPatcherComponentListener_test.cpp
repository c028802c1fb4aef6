// Grid snapping and layout bubbles as boxes are moved and sized in an
// unlocked view made offscreen (grid 15): with "gridsnap" a move snaps the
// box under the pointer and shifts the others by as much, Command
// reversing "gridsnap" either way; a size snaps only with Command held and
// only the edges its handle moves; a snap shifts a "nogrow" box and keeps a
// "growy" box's proportions; the move and size texts in the bubble, or in
// the clue window with "layoutbubbles" off, cleared at the end.
#include "jpatcherlib/views/tools/SizingPatcherComponentListener.h"

#include <gtest/gtest.h>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/clue/jclue_internal.h"
#include "jpatcherlib/views/tools/MyBubbleComponent.h"
#include "tools_scene.h"

namespace {

constexpr int k_command = juce::ModifierKeys::commandModifier;
constexpr int k_left = juce::ModifierKeys::leftButtonModifier;

// Boxes a and b on a grid of 15; the view snaps when gridsnap is set.
struct Grid : ToolScene {
    explicit Grid(bool gridsnap, long flags = 0)
        : ToolScene({paintbox_json("a", 20, 45, 50, 20, flags), paintbox_json("b", 100, 60, 50, 20, flags)})
    {
        const double size[2] = {15, 15};
        object_attr_setdouble_array(patcher, gensym("gridsize"), 2, size);
        object_attr_setlong(view, gensym("gridsnap"), gridsnap);
    }
    SizingPatcherComponentListener *listener()
    {
        for (PatcherComponentListener *l : pc().getListeners())
            if (auto *s = dynamic_cast<SizingPatcherComponentListener *>(l))
                return s;
        return nullptr;
    }
    // Presses a's body at (30, 50), drags by (dx, dy) holding keys and,
    // unless asked to hold on, releases.
    void move(double dx, double dy, int keys, bool release = true)
    {
        pc().mouseDown(on("a", 30, 50), box("a"), 0, 0, false);
        HeldKeys held(keys | k_left);
        pc().mouseDrag(on("a", 30 + dx, 50 + dy, k_left, 30, 50), box("a"));
        if (release)
            pc().mouseUp(on("a", 30 + dx, 50 + dy, k_left, 30, 50), box("a"));
    }
    // Presses a's bottom-right sizing handle and drags it by (dx, dy).
    void size(double dx, double dy, int keys)
    {
        const t_rect r = rect("a");
        const double x = r.x + r.width - 2, y = r.y + r.height - 3;
        pc().mouseDown(on("a", x, y), box("a"), HITTEST_SIZINGHANDLE, SIZING_BOTTOMRIGHT, false);
        HeldKeys held(keys | k_left);
        pc().mouseDrag(on("a", x + dx, y + dy, k_left, x, y), box("a"));
        pc().mouseUp(on("a", x + dx, y + dy, k_left, x, y), box("a"));
    }
};

TEST(GridSnapping, AMoveSnapsTheBoxUnderThePointerAndShiftsTheOthersAsMuchCommandReversing)
{
    struct Case {
        const char *name;
        bool gridsnap;
        int keys;
        double ax, bx;   // a's and b's x after a move of 17 from 20 and 100
    } const cases[] = {
        {"gridsnap: 37 snaps to 30, b shifted by -7 too", true, 0, 30, 110},
        {"gridsnap with Command: no snap", true, k_command, 37, 117},
        {"no gridsnap: no snap", false, 0, 37, 117},
        {"no gridsnap with Command: snaps", false, k_command, 30, 110},
    };
    for (const Case &c : cases) {
        Grid g(c.gridsnap);
        g.select({"a", "b"});
        g.move(17, 0, c.keys);
        EXPECT_EQ(g.rect("a").x, c.ax) << c.name;
        EXPECT_EQ(g.rect("b").x, c.bx) << c.name;
        EXPECT_EQ(g.rect("a").y, 45) << c.name;
        EXPECT_EQ(g.rect("b").y, 60) << c.name << ": the group keeps its arrangement";
    }
}

// Steps of a drag that stay in one grid cell leave the boxes where the
// snap put them: a box is not moved by the step and back by the snap.
TEST(GridSnapping, DragStepsWithinAGridCellDoNotMoveTheBoxesThereAndBack)
{
    struct MoveCounter : juce::ComponentListener {
        int moves = 0;
        void componentMovedOrResized(juce::Component &, bool moved, bool) override { moves += moved; }
    };
    Grid g(true);
    g.select({"a", "b"});
    g.pc().mouseDown(g.on("a", 30, 50), g.box("a"), 0, 0, false);
    HeldKeys held(k_left);
    // 20 + 3 snaps to 30 (b to 110); 20 + 4 to 20 + 10 stay there.
    g.pc().mouseDrag(g.on("a", 33, 50, k_left, 30, 50), g.box("a"));
    ASSERT_EQ(g.rect("b").x, 110);
    MoveCounter counter;
    g.box("b")->addComponentListener(&counter);
    for (int dx = 4; dx <= 10; dx++)
        g.pc().mouseDrag(g.on("a", 30 + dx, 50, k_left, 30, 50), g.box("a"));
    g.box("b")->removeComponentListener(&counter);
    EXPECT_EQ(counter.moves, 0);
    EXPECT_EQ(g.rect("a").x, 30);
    EXPECT_EQ(g.rect("b").x, 110);
    g.pc().mouseUp(g.on("a", 40, 50, k_left, 30, 50), g.box("a"));
}

TEST(GridSnapping, ASizeSnapsTheHandlesEdgesOnlyWithCommand)
{
    for (bool command : {true, false}) {
        Grid g(true, BOXFLAG_GROWBOTH);
        object_attr_setdouble_array(g.boxOf("a"), gensym("patching_rect"), 4,
                                    std::vector<double>{22, 31, 50, 20}.data());
        g.select({"a"});
        g.size(10, 10, command ? k_command : 0);
        const t_rect r = g.rect("a");
        EXPECT_EQ(r.x, 22) << "the left edge is not the handle's";
        EXPECT_EQ(r.y, 31) << "nor the top";
        EXPECT_EQ(r.x + r.width, command ? 75 : 82) << (command ? "snapped" : "without Command, not even with gridsnap");
        EXPECT_EQ(r.y + r.height, command ? 60 : 61);
    }
}

TEST(GridSnapping, ASnapShiftsANogrowBoxAndKeepsAGrowyBoxsProportions)
{
    struct Case {
        const char *name;
        long flags;
        t_rect from, to;
    } const cases[] = {
        {"nogrow: only shifted", BOXFLAG_NOGROW, {40, 40, 33, 20}, {45, 45, 33, 20}},
        {"growy: its proportions kept", BOXFLAG_GROWY, {40, 40, 34, 17}, {45, 45, 30, 15}},
        {"growboth: both ways", BOXFLAG_GROWBOTH, {40, 40, 34, 17}, {45, 45, 30, 15}},
        {"other: the width only", 0, {40, 40, 34, 17}, {45, 45, 30, 17}},
    };
    for (const Case &c : cases) {
        Grid g(true, c.flags);
        object_attr_setdouble_array(g.boxOf("a"), gensym("patching_rect"), 4, &c.from.x);
        t_atom a;
        atom_setobj(&a, g.boxOf("a"));
        using L = SizingPatcherComponentListener;
        L::snapBoxesToGrid(&g.pc(), 1, &a, g.boxOf("a"), L::SNAP_LEFT | L::SNAP_TOP | L::SNAP_RIGHT | L::SNAP_BOTTOM,
                           true);
        const t_rect r = g.rect("a");
        EXPECT_EQ(r.x, c.to.x) << c.name;
        EXPECT_EQ(r.y, c.to.y) << c.name;
        EXPECT_EQ(r.width, c.to.width) << c.name;
        EXPECT_EQ(r.height, c.to.height) << c.name;
    }
}

TEST(LayoutBubbles, AMoveShowsItsDistanceInTheBubbleOrTheClueWindow)
{
    for (bool bubbles : {true, false}) {
        Grid g(false);
        g.preferences({{"layoutbubbles", bubbles ? 1 : 0}}, {{"system_fontname", "Arial"}});
        g.select({"a"});
        jclue_writetext(0, "", "");
        g.move(12, -4, 0, false);
        if (bubbles) {
            MyBubbleMessageComponent *b = g.listener()->getBubble();
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getText(), juce::String::fromUTF8("Δx: 12 Δy: -4"));
            EXPECT_TRUE(b->isVisible());
        } else {
            EXPECT_EQ(g.listener()->getBubble(), nullptr);
            EXPECT_STREQ(jclue_lastheading(), "Move Object");
            EXPECT_STREQ(jclue_lasttext(), "Δx: 12 Δy: -4");
        }
        g.pc().mouseUp(g.on("a", 42, 46, k_left, 30, 50), g.box("a"));
        EXPECT_EQ(g.listener()->getBubble(), nullptr) << "the move's end gives the bubble up";
        if (!bubbles) {
            EXPECT_STREQ(jclue_lasttext(), "") << "and clears the clue window";
        }
    }
}

TEST(LayoutBubbles, WithLayoutBubblesOffTheClueWindowShowsSizeObjectUntilTheEnd)
{
    Grid g(false, BOXFLAG_GROWBOTH);
    g.preferences({{"layoutbubbles", 0}}, {{"system_fontname", "Arial"}});
    g.select({"a"});
    const t_rect r = g.rect("a");
    const double x = r.x + r.width - 2, y = r.y + r.height - 3;
    g.pc().mouseDown(g.on("a", x, y), g.box("a"), HITTEST_SIZINGHANDLE, SIZING_BOTTOMRIGHT, false);
    {
        HeldKeys held(k_left);
        g.pc().mouseDrag(g.on("a", x + 10, y + 5, k_left, x, y), g.box("a"));
    }
    EXPECT_STREQ(jclue_lastheading(), "Size Object");
    EXPECT_STREQ(jclue_lasttext(), "zunpaintbox: Δw: 10 Δh: 5, w: 60 h: 25");
    g.pc().mouseUp(g.on("a", x + 10, y + 5, k_left, x, y), g.box("a"));
    EXPECT_STREQ(jclue_lastheading(), "");
    EXPECT_STREQ(jclue_lasttext(), "");
}

} // namespace
