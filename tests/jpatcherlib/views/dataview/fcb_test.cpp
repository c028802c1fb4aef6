// The "fcb" grid box in a patcher shown by an offscreen view: a new box of
// 10 by 10 cells; the list of a row and a column sending that cell's value
// and painting it selected; values stored only as floats; a column added;
// rows, columns and column names outside the grid doing nothing; a cell
// selected alone.
#include "jpatcherlib/views/dataview/jdatatest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atoms.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object_call.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/dataview/DataViewComponent.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "toolkit_loop.h"

namespace {

// What the box's outlet sends, one line per message.
struct Catch {
    // The header has to come first, because the object is handed around as a plain t_object
    // pointer and cast back.
    t_object ob;
    // Borrowed from the fixture, which owns the vector; the catcher only appends to it.
    std::vector<std::string> *heard;
};

// The selector is ignored, since only "list" is bound to this method. Atoms are joined by single
// spaces, so 2, 3 and 26.0 become "L:2 L:3 F:26".
void catch_list(Catch *x, t_symbol *, long argc, t_atom *argv)
{
    std::string line;
    for (long i = 0; i < argc; i++)
        line += (i ? " " : "") + describe(argv[i]);
    x->heard->push_back(line);
}

// One "fcb" box in an unlocked view, its outlet caught.
class Grid : public ::testing::Test {
protected:
    Grid()
        : p(patcher_json({R"({"box": {"zunclass": "fcb", "id": "f", "patching_rect": [10, 10, 1100, 300]}})"})),
          view(p, 1200, 400)
    {
        // The fixture is built again for each test, but a class is registered once per process, so
        // the static keeps it for later tests.
        static t_class *c = [] {
            t_class *made = class_new("zunlistcatch", nullptr, nullptr, sizeof(Catch), nullptr, 0);
            class_addmethod(made, (method)catch_list, "list", ATOMTYPE_GIMME, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        // object_alloc runs no constructor of the class, so the pointer to the log must be set by
        // hand before the outlet can reach the catcher.
        catcher = (Catch *)object_alloc(c);
        catcher->heard = &heard;
        EXPECT_NE(box(), nullptr);
        // Connected last, so the log holds only what the box sends after the fixture is set up.
        outlet_add(outlet_nth(fcb(), 0), (t_object *)catcher);
    }
    ~Grid() override { object_free(catcher); }

    // Looked up by the id given in the JSON above, so the two must stay the same.
    t_jbox *box() { return jpatcher_getboxfromid(p, gensym("f")); }
    t_object *fcb() { return jbox_getobject(box()); }
    // Gives null when the view holds no component for the box or one of another class, which the
    // first test checks.
    DataViewComponent *table()
    {
        juce::Component *c = nullptr;
        object_method(view, gensym("getcontainedcomponent"), box(), &c);
        return dynamic_cast<DataViewComponent *>(c);
    }
    // The arguments are taken by value because the call wants a pointer to atoms it may change. An
    // empty list sends the message with no arguments.
    void send(const char *msg, std::vector<t_atom> args)
    {
        object_method_typed(fcb(), gensym(msg), (long)args.size(), args.data(), nullptr);
    }
    // Row and column count from 0 here, but the box's row ids count from 1: text(3, 4) asks for
    // column "c 4" of row id 4.
    std::string text(long row, long column)
    {
        char buf[64] = "";
        std::string name = "c " + std::to_string(column);
        // The size is widened to pointer width, as the untyped call passes its arguments as
        // pointer-sized values.
        object_method(fcb(), gensym("getcelltext"), gensym(name.c_str()), (void *)(intptr_t)(row + 1), buf,
                      (void *)(t_ptr_int)sizeof buf);
        return buf;
    }
    // The colour the view paints inside a cell, right of its text.
    juce::Colour painted(int row, long column)
    {
        DataViewComponent *t = table();
        t_jcolumn *c = jdataview_getnamedcolumn(t->getModel(), gensym(("c " + std::to_string(column)).c_str()));
        // The cell's position is relative to the table, while the snapshot is of the whole view
        // component, so the rectangle is converted before a pixel is picked.
        juce::Rectangle<int> cell = t->getLocalArea(t->getTable(), t->getTable()->getCellPosition((int)c->id, row, true));
        juce::Image shot = t->createComponentSnapshot(t->getLocalBounds());
        return shot.getPixelAt(cell.getRight() - 8, cell.getCentreY());
    }

    // The patcher is declared before the view made from it, so the view is destroyed first.
    Patcher p;
    OffscreenView view;
    Catch *catcher;
    std::vector<std::string> heard;
};

TEST_F(Grid, ANewBoxShowsTenByTenCellsOfRowTimesColumnPlusTwenty)
{
    ASSERT_NE(table(), nullptr) << "the view shows the box's table";
    EXPECT_EQ(jdataview_getnumcolumns(table()->getModel()), 10);
    EXPECT_EQ(jdataview_getnumrows(table()->getModel()), 10);
    // The value is row times column plus 20, both counted from 0: 3 * 4 + 20 = 32.
    EXPECT_EQ(text(3, 4), "32.00");
    EXPECT_EQ(text(0, 0), "20.00");
    EXPECT_EQ(text(9, 9), "101.00");
}

TEST_F(Grid, TheListOfARowAndColumnSendsItsValueAndPaintsTheCellSelected)
{
    send("list", {L(2), L(3)});
    // The outlet repeats the row and column and adds the value as a float: 2 * 3 + 20 = 26.
    EXPECT_EQ(heard, (std::vector<std::string>{"L:2 L:3 F:26"}));
    // Pending messages run and the table updates its content before the snapshot, so the pixels
    // show the new selection.
    run_messages();
    table()->getTable()->updateContent();
    EXPECT_EQ(painted(2, 3), juce::Colour::fromFloatRGBA(0.67f, 0.67f, 0.67f, 1));
    // Unselected: odd rows (counted from 1) white, odd columns less red.
    EXPECT_EQ(painted(2, 2), juce::Colours::white);
    // Row 2 is the third row, so it counts as odd and is white; column 1 is odd and so loses a
    // tenth of its red.
    EXPECT_EQ(painted(2, 1), juce::Colour::fromFloatRGBA(0.9f, 1, 1, 1));
    // Row 1 is the second row, an even one, so its even column shows the grey.
    EXPECT_EQ(painted(1, 2), juce::Colour::fromFloatRGBA(0.8f, 0.8f, 0.8f, 1));
    // The selection moves: "list" and "selected" keep one cell selected.
    object_method(fcb(), gensym("selected"), gensym("c 5"), (void *)(intptr_t)3);
    // Row id 3 is row 2 here, so the selection moved along the same row from column 3 to column 5,
    // and column 3 must return to its odd-column colour.
    table()->getTable()->updateContent();
    EXPECT_EQ(painted(2, 3), juce::Colour::fromFloatRGBA(0.9f, 1, 1, 1));
    EXPECT_EQ(painted(2, 5), juce::Colour::fromFloatRGBA(0.67f, 0.67f, 0.67f, 1));
}

TEST_F(Grid, OnlyAFloatIsStoredAndThreeAtomsSetACell)
{
    // An integer is refused by "setcellvalue", so the cell keeps its first value of 0 * 0 + 20.
    t_atom v = L(7);
    object_method(fcb(), gensym("setcellvalue"), gensym("c 0"), (void *)(intptr_t)1, (void *)1, &v);
    EXPECT_EQ(text(0, 0), "20.00");
    v = F(1.5);
    object_method(fcb(), gensym("setcellvalue"), gensym("c 0"), (void *)(intptr_t)1, (void *)1, &v);
    EXPECT_EQ(text(0, 0), "1.50");
    // Unlike "setcellvalue", "setcell" takes an integer: 9 is stored and shown as "9.00".
    send("setcell", {L(1), L(1), L(9)});
    send("list", {L(2), L(2), F(0.25)});
    EXPECT_EQ(text(1, 1), "9.00");
    EXPECT_EQ(text(2, 2), "0.25");
    // A list with a third atom stores the value and sends nothing; two atoms would have sent the
    // cell.
    EXPECT_TRUE(heard.empty());
}

TEST_F(Grid, AddedColumnsAndRowsStartAtZeroAndKeepTheRest)
{
    send("addcolumn", {});
    // Names count from 0, so the eleventh column is "c 10".
    EXPECT_NE(jdataview_getnamedcolumn(table()->getModel(), gensym("c 10")), nullptr);
    EXPECT_EQ(text(0, 10), "0.00");
    // A cell from before must keep its value when the grid gets wider.
    EXPECT_EQ(text(3, 4), "32.00");
    send("addrow", {});
    EXPECT_EQ(jdataview_getnumrows(table()->getModel()), 11);
    // New cells are zero and not worked out from their position, which would give 10 * 5 + 20 =
    // 70.
    EXPECT_EQ(text(10, 5), "0.00");
    EXPECT_EQ(text(9, 10), "0.00");
    send("deleterow", {L(0)});
    send("deletecolumn", {L(0)});
    EXPECT_EQ(jdataview_getnumrows(table()->getModel()), 11) << "deleting does nothing";
}

TEST_F(Grid, RowsColumnsAndNamesOutsideTheGridDoNothing)
{
    // Each list is outside by its row, its column or both. The pairs would send a value and the
    // triples would store one, so both uses are covered.
    const std::vector<std::vector<t_atom>> lists = {
        {L(10), L(0)}, {L(-1), L(2)}, {L(0), L(10)}, {L(3), L(-1), F(5)}, {L(10), L(10), F(5)}};
    for (const auto &args : lists)
        send("list", args);
    EXPECT_TRUE(heard.empty());
    // A float and a valid row id are used, so only the column name can be the reason nothing is
    // stored.
    t_atom v = F(5);
    for (const char *name : {"c 99", "c -1", "x", "", "c"})
        object_method(fcb(), gensym("setcellvalue"), gensym(name), (void *)(intptr_t)1, (void *)1, &v);
    object_method(fcb(), gensym("selected"), gensym("c 12"), (void *)(intptr_t)1);
    // Here the column is valid and the row is not: id 11 is one past the last of the ten rows.
    object_method(fcb(), gensym("setcellvalue"), gensym("c 1"), (void *)(intptr_t)11, (void *)1, &v);
    // Every cell is compared with its starting value, so a write that landed in a wrong cell would
    // show up too.
    for (long r = 0; r < 10; r++)
        for (long c = 0; c < 10; c++)
            ASSERT_EQ(text(r, c), juce::String(r * c + 20.0, 2).toStdString()) << r << " " << c;
}

} // namespace
