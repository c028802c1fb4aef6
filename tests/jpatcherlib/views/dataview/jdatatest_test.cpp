// The "jdatatest" box in a patcher shown by an offscreen view: its texts;
// sorting by "two" ordering rows by twice their number, a click on the
// header of "three" sorting nothing; row 2 editable every other time it is
// asked; "paint3" drawing both diagonals over its grey; odd rows taking
// 0.9 of their column's colour; the editor kinds of column "five"; its
// messages adding rows and columns and renaming "three".
#include "jpatcherlib/views/dataview/jdatatest.h"

#include <gtest/gtest.h>

#include <string>

#include "console_capture.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object_call.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/dataview/CheckBoxCustomComponent.h"
#include "jpatcherlib/views/dataview/ColorCustomComponent.h"
#include "jpatcherlib/views/dataview/DataViewComponent.h"
#include "jpatcherlib/views/dataview/LabelCustomComponent.h"
#include "jpatcherlib/views/dataview/SliderCustomComponent.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "toolkit_loop.h"

namespace {

// Row ids in this table are the numbers 1, 2, 3 and so on, carried in a pointer; the pointer is
// never one to follow.
void *row(long n)
{
    return (void *)(intptr_t)n;
}

class TestTable : public ::testing::Test {
protected:
    TestTable()
        : p(patcher_json({R"({"box": {"zunclass": "jdatatest", "id": "t", "patching_rect": [10, 10, 600, 240]}})"})),
          view(p, 700, 300)
    {
        EXPECT_NE(table(), nullptr);
    }
    // The object inside the box, which takes messages such as "addrow"; the view is asked about
    // the box itself instead.
    t_object *box() { return jbox_getobject(jpatcher_getboxfromid(p, gensym("t"))); }
    // Asked of the view on each call and not kept, and null if the contained component is of
    // another class.
    DataViewComponent *table()
    {
        juce::Component *c = nullptr;
        object_method(view, gensym("getcontainedcomponent"), jpatcher_getboxfromid(p, gensym("t")), &c);
        return dynamic_cast<DataViewComponent *>(c);
    }
    t_jdataview *model() { return table()->getModel(); }
    // The header and the cell lookups go by number, not by name. The column must exist, as its id
    // is read without a check.
    int id(const char *column) { return (int)jdataview_getnamedcolumn(model(), gensym(column))->id; }
    std::string text(const char *column, long n)
    {
        // Starts empty, so a call that writes nothing reads as an empty text.
        char buf[64] = "";
        jdataview_getcelltext(model(), gensym(column), row(n), buf, sizeof buf);
        return buf;
    }
    // Lists row ids by their place on screen, so a sort shows as a change of order while the ids
    // stay the same.
    std::vector<long> order()
    {
        std::vector<long> out;
        for (long i = 0; i < jdataview_getnumrows(model()); i++)
            out.push_back((long)(intptr_t)jdataview_id2row(model(), i));
        return out;
    }

    // Declared in this order so that the view is destroyed before the patcher it shows.
    Patcher p;
    OffscreenView view;
};

TEST_F(TestTable, ItsColumnsAndTexts)
{
    EXPECT_EQ(jdataview_getnumcolumns(model()), 5);
    EXPECT_EQ(jcolumn_getlabel(jdataview_getnamedcolumn(model(), gensym("four")))->s_name, std::string("checked?"));
    EXPECT_DOUBLE_EQ(jdataview_getcolumnheaderheight(model()), 40.0);
    // Column "two" shows twice the row's number, 2 * 3 = 6, while "one" and "three" show their own
    // number and then the row's.
    EXPECT_EQ(text("two", 3), "6");
    EXPECT_EQ(text("one", 3), "1--3");
    EXPECT_EQ(text("three", 2), "3--2");
    EXPECT_EQ(text("four", 1), "0--1");
    object_method_typed(box(), gensym("addrow"), 0, nullptr, nullptr);
    // The table starts with four rows, so the added one has id 5.
    EXPECT_EQ(jdataview_getnumrows(model()), 5);
    EXPECT_EQ(text("one", 5), "1--0") << "rows above 4 count as 0";
    object_method_typed(box(), gensym("colname"), 0, nullptr, nullptr);
    // Read from the header on screen and not from the model, so this also checks that a new label
    // reaches the view.
    EXPECT_EQ(table()->getTable()->getHeader().getColumnName(id("three")), "oof!");
    object_method_typed(box(), gensym("addcolumn"), 0, nullptr, nullptr);
    // The box started with five columns, and the new one is named after its place as the sixth.
    ASSERT_NE(jdataview_getnamedcolumn(model(), gensym("col 6")), nullptr);
    EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(model(), gensym("col 6"))), 100);
    EXPECT_TRUE(jcolumn_getvisible(jdataview_getnamedcolumn(model(), gensym("col 6"))));
}

TEST_F(TestTable, SortingByTwoOrdersByTwiceTheNumberAndThreeDoesNotSort)
{
    // A direction of 0 sorts downwards and 1 upwards. The rows' sort values are 2, 4, 6 and 8, so
    // downwards gives ids 4, 3, 2, 1.
    jdataview_sort(model(), gensym("two"), 0);
    EXPECT_EQ(order(), (std::vector<long>{4, 3, 2, 1}));
    jdataview_sort(model(), gensym("two"), 1);
    EXPECT_EQ(order(), (std::vector<long>{1, 2, 3, 4}));
    juce::TableHeaderComponent &header = table()->getTable()->getHeader();
    // The sort was asked of the model, so the header has to have followed it. This is also the
    // state the clicks below start from.
    EXPECT_EQ(header.getSortColumnId(), id("two")) << "sorted at first";
    // What a click on a column's header does.
    auto click_header = [&](const char *column) {
        // The header tells its listeners of a new sort order asynchronously, so the messages must
        // run before the result is complete.
        header.columnClicked(id(column), {});
        run_messages();
    };
    click_header("three");
    EXPECT_EQ(header.getSortColumnId(), id("two")) << "three is not sortable";
    // Shows that the click helper does work, so the unchanged sort column after "three" comes from
    // that column and not from a click that did nothing.
    click_header("one");
    EXPECT_EQ(header.getSortColumnId(), id("one")) << "a sortable column sorts";
}

TEST_F(TestTable, RowTwoIsEditableEveryOtherTimeItIsAsked)
{
    // Asking changes the next answer for row 2, so the loop asks exactly once per entry; one more
    // call before it would turn the sequence into 0, 1, 0, 1.
    std::vector<long> answers;
    for (int i = 0; i < 4; i++)
        answers.push_back(jdataview_getcelleditable(model(), gensym("one"), row(2)));
    EXPECT_EQ(answers, (std::vector<long>{1, 0, 1, 0}));
    // Other rows do not take part in the alternation.
    EXPECT_EQ(jdataview_getcelleditable(model(), gensym("one"), row(3)), 1);
}

TEST_F(TestTable, ColumnsHaveTheirColoursAndOddRowsNineTenthsOfThem)
{
    struct Case {
        const char *column;
        double r, g, b;
    };
    const Case cases[] = {{"one", 198, 198, 198}, {"two", 215, 232, 137}, {"three", 185, 206, 226}, {"five", 239, 211, 225}};
    for (const Case &k : cases) {
        // The row stays 1 in both passes, so the darker shade must come from the odd argument and
        // not from the row's number.
        for (long odd : {0L, 1L}) {
            t_jrgba c;
            jdataview_getcellcolor(model(), gensym(k.column), row(1), odd, &c);
            const double f = odd ? 0.9 : 1.0;
            // For example, the red of "two" is 215 / 255 = 0.843, and 0.9 of that, 0.759, when
            // odd.
            EXPECT_NEAR(c.red, f * k.r / 255, 1e-9) << k.column << odd;
            EXPECT_NEAR(c.green, f * k.g / 255, 1e-9) << k.column << odd;
            EXPECT_NEAR(c.blue, f * k.b / 255, 1e-9) << k.column << odd;
        }
    }
}

TEST_F(TestTable, PaintThreeDrawsBothDiagonalsOverItsGrey)
{
    DataViewComponent *t = table();
    // Moved from the table's coordinates to those of the view component, which is what the
    // snapshot shows.
    juce::Rectangle<int> cell = t->getLocalArea(t->getTable(), t->getTable()->getCellPosition(id("three"), 0, true));
    juce::Image shot = t->createComponentSnapshot(t->getLocalBounds());
    // Turns fractions of the cell into a pixel kept off its borders: in a cell 100 wide, 0.25
    // gives 24 + 1 = 25, and 1 gives 99.
    auto at = [&](double fx, double fy) {
        return shot.getPixelAt(cell.getX() + (int)(fx * (cell.getWidth() - 2)) + 1,
                               cell.getY() + (int)(fy * (cell.getHeight() - 2)) + 1);
    };
    // In a narrow cell the points sampled below would lie too close together to tell the lines
    // from the grey, so the test stops here.
    ASSERT_GT(cell.getWidth(), 40);
    // The crossing of the diagonals and a point on each away from it.
    for (juce::Colour c : {at(0.5, 0.5), at(0.25, 0.25), at(0.75, 0.25)})
        EXPECT_LT(c.getBrightness(), 0.7f) << c.toString();   // the lines are smoothed
    // Inside the inset: the grey; left of it, the column's colour.
    const juce::Colour grey = shot.getPixelAt(cell.getX() + cell.getWidth() / 2, cell.getY() + 6);
    EXPECT_NEAR(grey.getRed(), 229, 2);
    // Near the left edge the diagonals are at the corners, so at centre height only the column's
    // own colour shows. The first row has it in full, not at 0.9, so it is not an odd one here.
    const juce::Colour edge = shot.getPixelAt(cell.getX() + 2, cell.getCentreY());
    EXPECT_EQ(edge, juce::Colour(185, 206, 226)) << "row 1: the colour of column three";
}

TEST_F(TestTable, ColumnFiveHasTheRowsNumberAsItsEditorAndColumnFourCheckBoxes)
{
    DataViewComponent *t = table();
    // The first argument is the row's place from 0, so places 0 to 3 are row ids 1 to 4, each with
    // a different kind of editor. The cast gives null for a missing component as well as for one
    // of another kind.
    EXPECT_NE(dynamic_cast<CheckBoxCustomComponent *>(t->getCellComponent(0, id("five"))), nullptr);
    EXPECT_NE(dynamic_cast<LabelCustomComponent *>(t->getCellComponent(1, id("five"))), nullptr);
    EXPECT_NE(dynamic_cast<SliderCustomComponent *>(t->getCellComponent(2, id("five"))), nullptr);
    EXPECT_NE(dynamic_cast<ColorCustomComponent *>(t->getCellComponent(3, id("five"))), nullptr);
    auto *check = dynamic_cast<CheckBoxCustomComponent *>(t->getCellComponent(0, id("four")));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->getButton().getToggleState()) << "rows 1 to 4 start checked";
    // Made before the key is pressed, so that it catches what the row posts.
    ConsoleCapture console;
    auto *first = dynamic_cast<CheckBoxCustomComponent *>(t->getCellComponent(0, id("five")));
    first->returnKeyPressed();
    EXPECT_TRUE(console.contains(ConsoleCapture::k_any_kind, "row one value5"));
    // The box starts checked, so this press unchecks it and 0 is what must be stored.
    check->returnKeyPressed();
    t_atom v;
    // The count goes in as the room in the buffer, a single atom.
    long n = 1;
    jdataview_getcellvalue(model(), gensym("four"), row(1), &n, &v);
    EXPECT_EQ(atom_getlong(&v), 0) << "check4 stored the click";
    // The checks after the first press only report and do not leave the test, so this second press
    // still runs when one of them fails.
    check->returnKeyPressed();   // back as the next test finds it
}

} // namespace
