// What a step of a move of many boxes asks the toolkit to repaint, in a real
// view made offscreen, unlocked: a few rectangles that cover the old and the
// new places of every moved box and of every cord that moved with them, and
// nothing at all from a view that is hidden.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "offscreen_view.h"
#include "paint_box.h"
#include "patcher_fixtures.h"
#include "repaint_probe.h"

namespace {

constexpr int k_columns = 8, k_rows = 6;

std::string id_of(int c, int r)
{
    return "b" + std::to_string(r * k_columns + c);
}

// A grid of boxes 130 apart and 50 apart, each row chained outlet 0 to
// inlet 0, in a view of 1200 x 400.
struct Grid {
    Patcher patcher;
    OffscreenView view;
    Grid() : patcher(patcher_json(boxes(), cords(), R"(, "locked": 0)")), view(patcher, 1200, 400) {}
    static std::vector<std::string> boxes()
    {
        std::vector<std::string> out;
        for (int r = 0; r < k_rows; r++)
            for (int c = 0; c < k_columns; c++)
                out.push_back(testbox_json(id_of(c, r), 10 + 130 * c, 10 + 50 * r));
        return out;
    }
    static std::vector<std::string> cords()
    {
        std::vector<std::string> out;
        for (int r = 0; r < k_rows; r++)
            for (int c = 1; c < k_columns; c++)
                out.push_back(cord_json(id_of(c - 1, r), 0, id_of(c, r), 0));
        return out;
    }
    PatcherComponent &pc() { return view.component(); }
    // Selects the boxes of the first columns.
    void select_columns(int columns)
    {
        std::vector<t_atom> av;
        for (int r = 0; r < k_rows; r++)
            for (int c = 0; c < columns; c++) {
                av.emplace_back();
                atom_setobj(&av.back(), box_with_id(patcher, id_of(c, r).c_str()));
            }
        pc().setSelectedBoxes((long)av.size(), av.data());
    }
    // The places of the components of the moved boxes and of the cords that
    // touch them, in the probe's pixels.
    std::vector<juce::Rectangle<int>> places(int columns, const RepaintProbe &probe)
    {
        std::vector<juce::Rectangle<int>> out;
        std::set<t_jbox *> moved;
        for (int r = 0; r < k_rows; r++)
            for (int c = 0; c < columns; c++) {
                t_jbox *box = box_with_id(patcher, id_of(c, r).c_str());
                moved.insert(box);
                BoxComponent *b = pc().boxComponentFromBox(box);
                out.push_back(probe.getLocalArea(b, b->getLocalBounds()));
            }
        for (PatchlineComponent *l : pc().getLineComponents())
            if (moved.count(jpatchline_get_box1(l->getPatchline())) || moved.count(jpatchline_get_box2(l->getPatchline())))
                out.push_back(probe.getLocalArea(l, l->getLocalBounds()));
        return out;
    }
};

juce::RectangleList<int> asked(const RepaintProbe &probe)
{
    juce::RectangleList<int> all;
    for (const juce::Rectangle<int> &r : const_cast<RepaintProbe &>(probe).areas())
        all.add(r);
    return all;
}

} // namespace

TEST(PatcherComponentRepaint, AMoveStepAsksForAFewRectanglesOverTheOldAndNewPlacesOfWhatMoved)
{
    struct Case {
        int columns;   // of the grid, moved
        double dx, dy;
    } const cases[] = {
        {1, 3, 2},      // a column, a small step
        {4, 3, 2},      // half the grid
        {4, 400, 120},  // half the grid, far
        {8, -5, 0},     // all of it
    };
    for (const Case &c : cases) {
        Grid g;
        RepaintProbe probe(g.pc());
        g.select_columns(c.columns);
        g.pc().beginMoveSelectedBoxes();
        std::vector<juce::Rectangle<int>> before = g.places(c.columns, probe);
        probe.areas().clear();
        g.pc().moveBoxes(c.dx, c.dy);
        std::vector<juce::Rectangle<int>> after = g.places(c.columns, probe);
        juce::RectangleList<int> repainted = asked(probe);
        size_t requests = probe.areas().size();
        g.pc().endMoveBoxes();

        for (const auto *places : {&before, &after})
            for (const juce::Rectangle<int> &r : *places)
                EXPECT_TRUE(repainted.containsRectangle(r.getIntersection(probe.getLocalBounds())))
                    << c.columns << " columns by " << c.dx << ", " << c.dy << ": " << r.toString().toStdString();
        // Each layer hands the toolkit at most a few rectangles, however many
        // components moved (the toolkit compares each with all it has).
        EXPECT_LE(requests, 16u) << c.columns << " columns by " << c.dx << ", " << c.dy;
    }
}

TEST(PatcherComponentRepaint, AHiddenViewAsksForNoRepaintWhenItsBoxesMove)
{
    for (bool shown : {true, false}) {
        Grid g;
        RepaintProbe probe(g.pc());
        g.select_columns(4);
        g.pc().setVisible(shown);
        probe.areas().clear();
        g.pc().beginMoveSelectedBoxes();
        g.pc().moveBoxes(20, 10);
        g.pc().endMoveBoxes();
        EXPECT_EQ(probe.areas().empty(), !shown) << (shown ? "shown" : "hidden");
        BoxComponent *moved = g.pc().boxComponentFromBox(box_with_id(g.patcher, id_of(0, 0).c_str()));
        int x = 0, y = 0;
        g.pc().canvasToComponentPosition(moved->getParentComponent(), 30 - BoxComponent::getMargin(),
                                         20 - BoxComponent::getMargin(), x, y);
        EXPECT_EQ(moved->getPosition(), juce::Point<int>(x, y)) << "placed either way";
        EXPECT_TRUE(moved->isVisible()) << "shown again after its move";
    }
}
