// The table component offscreen with a recording client: notifications it
// does not handle, notifications reaching the clients once per view,
// columns in the header with their flags, the auto-size and right-column
// widths, type-ahead on its own clock, sorting again, selection and Delete,
// Return through cell components, row drags and the column's menu.
#include "jpatcherlib/views/dataview/DataViewComponent.h"
#include "jpatcherlib/views/dataview/DataViewComponent_internal.h"

#include <gtest/gtest.h>

#include <map>

#include "console_capture.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "jpatcherlib/views/dataview/DataTableComponent.h"
#include "jpatcherlib/views/dataview/rowdrag_seam.h"
#include "jpatcherlib/views/dataview/tablecell_seam.h"
#include "jpatcherlib/views/input/jpopupmenu_toolkit.h"
#include "seam_scope.h"
#include "table_fixture.h"
#include "toolkit_loop.h"

namespace {

// The cast relies on the table's header being a DataTableHeader; the reference belongs to the view
// and must not outlive it.
DataTableHeader &header_of(DataViewComponent &v)
{
    return *dynamic_cast<DataTableHeader *>(&v.getTable()->getHeader());
}

TEST(DataViewComponent, NotificationsItDoesNotHandleArePostedAndStillReachTheClientsOncePerView)
{
    struct Case {
        const char *name;
        void (*set)(t_jdataview *);
    };
    const Case cases[] = {
        {"autoheightchanged", [](t_jdataview *dv) { jdataview_setautoheight(dv, 0); }},
        {"cancopychanged", [](t_jdataview *dv) { jdataview_setcancopy(dv, 1); }},
        {"canpastechanged", [](t_jdataview *dv) { jdataview_setcanpaste(dv, 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table t;
        // Two views on one model, since with a single view "once per view" could not be told from
        // "once".
        t.view();
        t.view();
        // Capturing starts after the views are made, so whatever their creation posts is not
        // counted; the two lines expected are one from each view for the single change.
        ConsoleCapture console;
        c.set(t);
        EXPECT_EQ(console.count(), 2u);
        EXPECT_TRUE(console.contains(ConsoleCapture::k_any_kind,
                                     std::string("DataViewComponent::handleNotification: unknown notification [") +
                                         c.name + "]"));
        EXPECT_EQ(t.heard(c.name), 2);
    }
    Table t;
    t.view();
    t.view();
    ConsoleCapture console;
    jdataview_setheight(t, 22);   // handled: nothing posted, heard once per view
    EXPECT_EQ(console.count(), 0u);
    EXPECT_EQ(t.heard("rowheightchanged"), 4);   // twice as the views were made, twice now
}

TEST(DataViewComponent, ColumnsReachTheHeaderWithTheirFlags)
{
    using H = juce::TableHeaderComponent;
    // The setter runs before the view exists, so the flags come from building the header, not from
    // a later change. The whole mask is compared, so a flag too many fails just as a missing one
    // does.
    struct Case {
        const char *what;
        void (*set)(t_jcolumn *);
        int flags;
    };
    const Case cases[] = {
        {"defaults", [](t_jcolumn *) {}, H::visible | H::resizable | H::draggable | H::sortable},
        {"fixed width", [](t_jcolumn *c) { jcolumn_setminwidth(c, 500); }, H::visible | H::draggable | H::sortable},
        {"hideable", [](t_jcolumn *c) { jcolumn_sethideable(c, 1); },
         H::visible | H::resizable | H::draggable | H::appearsOnColumnMenu | H::sortable},
        {"not sortable but initially sorted", [](t_jcolumn *c) {
             // The initial sort is dropped for a column that cannot be sorted: neither the
             // sortable nor the sortedForwards flag may appear.
             jcolumn_setsortable(c, 0);
             jcolumn_setinitiallysorted(c, 1);
         },
         H::visible | H::resizable | H::draggable},
        {"sorted at first", [](t_jcolumn *c) { jcolumn_setinitiallysorted(c, 1); },
         H::visible | H::resizable | H::draggable | H::sortable | H::sortedForwards},
        {"hidden, not draggable", [](t_jcolumn *c) {
             jcolumn_setvisible(c, 0);
             jcolumn_setdraggable(c, 0);
         },
         H::resizable | H::sortable},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Table t;
        // Width 60 with limits 20 and 500. Raising the minimum to 500 makes both limits equal,
        // which takes away the resizable flag, yet the header still reports the width as 60.
        t_jcolumn *c = t.column("a", 60, 20, 500);
        k.set(c);
        DataViewComponent &v = t.view();
        EXPECT_EQ(header_of(v).getColumnFlags((int)c->id), k.flags);
        EXPECT_EQ(header_of(v).getColumnWidth((int)c->id), 60);
    }
}

TEST(DataViewComponent, ColumnsAddedLaterAndChangedKeepTheirPlaceAndWidth)
{
    Table t;
    t_jcolumn *a = t.column("a", 60);
    DataViewComponent &v = t.view();
    DataTableHeader &h = header_of(v);
    // Both columns are added while the view is open, so they must reach a header that already
    // holds "a".
    t_jcolumn *hidden = jdataview_addcolumn_hidden(t, gensym("h"), nullptr, 1);
    t_jcolumn *before = jdataview_addcolumn(t, gensym("first"), gensym("a"), 1);
    EXPECT_FALSE(h.isColumnVisible((int)hidden->id));
    EXPECT_TRUE(h.isColumnVisible((int)before->id));
    // The false counts hidden columns too, so the index is the place among all columns. With
    // "first" at 0, "a" moves to 1 and must stay there through the changes below.
    EXPECT_EQ(h.getIndexOfColumnId((int)before->id, false), 0) << "placed before the column it names";
    jcolumn_setsortable(a, 0);
    // Each setter updates the open header. The new limits 30 and 90 still enclose the width of 60,
    // so the width must not move.
    jcolumn_setminwidth(a, 30);
    jcolumn_setmaxwidth(a, 90);
    EXPECT_EQ(h.getColumnFlags((int)a->id) & juce::TableHeaderComponent::sortable, 0);
    EXPECT_EQ(h.getColumnMinimumWidth((int)a->id), 30);
    EXPECT_EQ(h.getColumnMaximumWidth((int)a->id), 90);
    EXPECT_EQ(h.getColumnWidth((int)a->id), 60);
    EXPECT_EQ(h.getIndexOfColumnId((int)a->id, false), 1);
    jcolumn_setwidth(a, 75);
    EXPECT_EQ(h.getColumnWidth((int)a->id), 75);
    // The widths the model saves: 0 for the hidden column, in header order.
    t_dictionary *d = nullptr;
    jdataview_savecolumnwidths(t, &d);
    // Starts at -1 and holds 75 by the second lookup, so the 0 read for "h" can only come from the
    // dictionary.
    t_atom_long w = -1;
    EXPECT_EQ(dictionary_getlong(d, gensym("a"), &w), ERR_NONE);
    EXPECT_EQ(w, 75);
    EXPECT_EQ(dictionary_getlong(d, gensym("h"), &w), ERR_NONE);
    EXPECT_EQ(w, 0);
    // The save made the dictionary through the pointer passed in, and the caller frees it.
    object_free(d);
}

TEST(DataViewComponent, AutoSizeMeasuresTheCellsOrTakesTheWidthAndFollowsTheZoom)
{
    struct Case {
        double zoom;
        bool autosize;
        int expected;
    };
    // An empty cell measures 32 plus 8, so 40, and 40 * 1.5 = 60 at the larger zoom. Without
    // autosize a width of 0 gives 100, or 150 zoomed.
    const Case cases[] = {{1.0, true, 40}, {1.0, false, 100}, {1.5, true, 60}, {1.5, false, 150}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.zoom) + (k.autosize ? " autosize" : " width 0"));
        // Declared before the table, so it is destroyed after it and outlasts the view made with
        // it.
        ZoomView pv(k.zoom);
        Table t;
        t_jcolumn *c = t.column("a", 60, 0, 500);
        c->autosize = k.autosize ? 1 : 0;
        if (!k.autosize)
            jcolumn_setwidth(c, 0);
        TRow empty{""};
        t.add(&empty);
        DataViewComponent &v = t.view(pv);
        EXPECT_EQ(v.getColumnAutoSizeWidth((int)c->id), k.expected);
    }
    // Text measured in the cell font: wider than the empty 32.
    Table t;
    t_jcolumn *c = t.column("a", 60, 0, 500);
    c->autosize = 1;
    TRow wide{"a rather longer text than thirty-two pixels"};
    t.add(&wide);
    DataViewComponent &v = t.view();
    // The 8 is added before the cast cuts off the fraction: a text of 210.6 would give 218, not
    // 219.
    EXPECT_EQ(v.getColumnAutoSizeWidth((int)c->id),
              (int)(v.getGlobalFont().getStringWidthFloat(juce::String(wide.a)) + 8));
}

TEST(DataViewComponent, TheRightColumnTakesTheFreeWidthOnlyWithinItsLimits)
{
    struct Case {
        int contentwidth;
        int expected;
    };
    // With 140 visible, column "a" takes 50 and 2 stay free: 140 - 50 - 2 = 88, within the limits
    // 50 and 100. With 300 the remainder would be 248, so the maximum of 100 holds.
    for (const Case &k : {Case{140, 88}, Case{300, 100}}) {
        SCOPED_TRACE(k.contentwidth);
        Table t;
        jdataview_setautosizerightcolumn(t, 1);
        t.column("a", 50, 20, 500);
        t_jcolumn *last = t.column("b", 100, 50, 100);
        // Inset 1 on every side: the list is the component less 2.
        DataViewComponent &v = t.view(nullptr, k.contentwidth + 2, 100);
        // The expected widths are worked out from this number, so the test ends here if the layout
        // differs.
        ASSERT_EQ(v.getTable()->getViewport()->getMaximumVisibleWidth(), k.contentwidth);
        v.autoSizeRightColumn();
        EXPECT_EQ(header_of(v).getColumnWidth((int)last->id), k.expected);
    }
}

// The time the type-ahead sees, in milliseconds. It lives outside the test because the clock is a
// plain function without arguments; tests move it by hand, so no real waiting is needed.
uint32_t s_now = 0;

uint32_t test_clock(void)
{
    return s_now;
}

TEST(DataViewComponent, TypeAheadNavigatesWithWhatWasTypedWithinASecondOfItsClock)
{
    // The clock is set for the class, not for one view, so it has to be put back at the end or
    // later tests would run on a time that stands still.
    DataViewComponent::setTypeAheadClock(test_clock);
    Table t;
    t_jcolumn *c = t.column("a");
    jdataview_setsearchcolumn(t, c);
    TRow rows[] = {{"apple"}, {"banana"}, {"berry"}, {"cherry"}};
    for (TRow &r : rows)
        t.add(&r);
    DataViewComponent &v = t.view();
    auto selected = [&] { return v.getTable()->getSelectedRow(); };
    // Moves the clock before the key arrives, as the gap since the last key decides whether the
    // letter extends the text or starts anew.
    auto type = [&](uint32_t at, char key) {
        s_now = at;
        return v.otherKeyPressed(juce::KeyPress(key, 0, (juce::juce_wchar)key), 0);
    };
    // "b" selects the first match, "banana" in row 1; "be", 900 ms later, moves on to "berry" in
    // row 2.
    EXPECT_FALSE(type(5000, 'b')) << "a letter travels on to the parents";
    EXPECT_EQ(selected(), 1);
    type(5900, 'e');   // "be"
    EXPECT_EQ(selected(), 2);
    s_now = 6000;
    EXPECT_TRUE(v.otherKeyPressed(juce::KeyPress(juce::KeyPress::spaceKey, 0, ' '), 2)) << "space is consumed";
    // Still only 900 ms after the "e" at 5900, so "be" is kept and grows to "ber". Had the space
    // been added, the text would no longer match "berry".
    type(6800, 'r');   // "ber": the space was never added
    EXPECT_EQ(selected(), 2);
    // 1200 ms after the last letter. A kept text would be "berc", which matches no row, so
    // reaching "cherry" shows that it was dropped.
    type(8000, 'c');   // more than a second later: "c" alone
    EXPECT_EQ(selected(), 3);
    DataViewComponent::setTypeAheadClock(nullptr);
}

TEST(DataViewComponent, SortColumnSortsAgainWhenColumnAndDirectionAreUnchanged)
{
    Table t;
    t.column("a");
    TRow c{"c"}, a{"a"}, b{"b"};
    t.add(&c);
    t.add(&a);
    DataViewComponent &v = t.view();
    jdataview_sortcolumn(t, gensym("a"), 1);
    // The header reports a changed sort order asynchronously, so the rows are in their new order
    // only once the pending messages have run.
    run_messages();
    EXPECT_EQ(jdataview_id2row(t, 0), &a);
    // The rows are now a, c, b. A JUCE header ignores being set to the column and direction it
    // already has, so the second request must bring about the sort in another way to put b at 1.
    t.add(&b);   // at the end, out of order
    jdataview_sortcolumn(t, gensym("a"), 1);
    run_messages();
    EXPECT_EQ(jdataview_id2row(t, 1), &b);
    EXPECT_EQ(v.getSortColumn(), (int)jdataview_getnamedcolumn(t, gensym("a"))->id);
}

TEST(DataViewComponent, SelectionIsReadInRowOrderAndDeleteKeyFollowsTheModel)
{
    Table t;
    t.column("a");
    TRow rows[] = {{"r0"}, {"r1"}, {"r2"}, {"r3"}};
    for (TRow &r : rows)
        t.add(&r);
    DataViewComponent &v = t.view();
    // With nothing selected the answer is a null pointer, not an empty list, so callers must test
    // for it before reading.
    EXPECT_EQ(v.getSelection(), nullptr);
    // Without multiple selection the list box would drop row 3 when row 1 is selected, even though
    // the last argument below asks to keep the others.
    jdataview_setcanselectmultiple(t, 1);
    v.getTable()->selectRow(3);
    v.getTable()->selectRow(1, false, false);
    // Row references ending with a null, in row order although 3 was selected before 1. The caller
    // owns the array and frees it.
    void **sel = v.getSelection();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel[0], &rows[1]);
    EXPECT_EQ(sel[1], &rows[3]);
    EXPECT_EQ(sel[2], nullptr);
    sysmem_freeptr(sel);
    void **all = v.getRows();
    EXPECT_EQ(all[3], &rows[3]);
    EXPECT_EQ(all[4], nullptr);
    sysmem_freeptr(all);
    v.deleteKeyPressed(3);
    EXPECT_EQ(jdataview_getnumrows(t), 4) << "the Delete key is off by default";
    jdataview_setenabledeletekey(t, 1);
    // The argument names only row 3, but the whole selection goes: rows 1 and 3 are deleted, which
    // leaves two rows and moves "r2" up to index 1.
    v.deleteKeyPressed(3);
    EXPECT_EQ(jdataview_getnumrows(t), 2);
    EXPECT_EQ(jdataview_id2row(t, 1), &rows[2]);
}

// Cell components of the test: each counts the Return it answered.
class CountingCell : public DataTableComponent {
public:
    CountingCell(DataViewComponent *table, long options, bool answers)
        : DataTableComponent(table, options), answers(answers)
    {
    }
    void setState() override {}
    // Counts the call even when it then declines, so a test can tell a cell that was never asked
    // from one that said no.
    bool returnKeyPressed() override
    {
        returns++;
        return answers;
    }
    bool answers;
    int returns = 0;
};

TEST(DataViewComponent, CellComponentsComeForTheirKindsAndReturnGoesToTheFirstThatAnswers)
{
    // Static because the factory below captures nothing. It is filled before the view is made,
    // since a cell reads its answer when it is constructed.
    static std::map<long, bool> answers;
    t_tablecell_seam cells{};
    cells.newcomponent = [](DataViewComponent *table, long kind, long options) -> DataTableComponent * {
        return kind == 1 || kind == 2 ? new CountingCell(table, options, answers[kind]) : nullptr;
    };
    // Comes before the table, so the table and its view are destroyed while the scope still
    // stands.
    SeamScope<t_tablecell_seam> scope(tablecell_seam_install, cells);
    answers = {{1, true}, {2, true}};
    Table t;
    t_jcolumn *check = t.column("a");
    check->component = 1;
    t_jcolumn *label = t.column("b");
    label->component = 2;
    t_jcolumn *plain = t.column("plain");
    TRow r{"x", "y"};
    t.add(&r);
    DataViewComponent &v = t.view();
    auto *c1 = dynamic_cast<CountingCell *>(v.getCellComponent(0, (int)check->id));
    auto *c2 = dynamic_cast<CountingCell *>(v.getCellComponent(0, (int)label->id));
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(v.getCellComponent(0, (int)plain->id), nullptr) << "kind 0: painted";
    EXPECT_EQ(c1->getRowRef(), &r);
    // The row has to be selected before any cell is asked; until then the answer is 0.
    EXPECT_EQ(v.returnKeyAnswer(0), 0) << "the row is not selected";
    v.getTable()->selectRow(0);
    EXPECT_EQ(v.returnKeyAnswer(0), 1);
    EXPECT_EQ(c1->returns, 1);
    EXPECT_EQ(c2->returns, 0) << "only the first that answers";
    // A named return-key column goes ahead of the column order: "b" now gets the key, although the
    // cell in "a" comes first and would answer too.
    jdataview_setreturnkeycolumn(t, label);
    EXPECT_EQ(v.returnKeyAnswer(0), 1);
    EXPECT_EQ(c2->returns, 1);
    // Kept while the cell shows its row; disabled by the option bit.
    EXPECT_EQ(v.refreshComponentForCell(0, (int)check->id, true, c1), c1);
    // Made outside the table, so the test owns it and deletes it.
    juce::Component *fresh = v.newCustomComponent(2, DataTableComponent::OPTION_DISABLED);
    EXPECT_FALSE(fresh->isEnabled());
    delete fresh;
}

t_object *s_dragged = nullptr;

// A "candrag" method that always refuses.
long candrag_no(t_object *)
{
    return 0;
}

TEST(DataViewComponent, OnlyTheFirstSelectedRowIsDraggedWhenModelAndObjectAllowIt)
{
    t_rowdrag_seam drag{};
    drag.dragtext = [](t_object *o) {
        s_dragged = o;
        return juce::String("dragged");
    };
    SeamScope<t_rowdrag_seam> scope(rowdrag_seam_install, drag);
    // Static, so the class is registered once per process even if the test runs repeatedly.
    static t_class *nodrag = [] {
        // The unary plus turns the lambda into a plain function pointer, which the cast to method
        // needs.
        t_class *c = class_new("zunnodrag", (method) + []() -> void * { return nullptr; }, nullptr,
                               sizeof(t_object), nullptr, 0);
        class_addmethod(c, (method)candrag_no, "candrag", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    Table t;
    t.column("a");
    TRow rows[3];
    for (TRow &r : rows)
        t.add(&r);
    DataViewComponent &v = t.view();
    juce::SparseSet<int> three;
    // Ranges exclude their end: {0, 3} is rows 0, 1 and 2, and {1, 2} further down is row 1 alone.
    three.addRange({0, 3});
    EXPECT_TRUE(v.getDragSourceDescription(three).isVoid()) << "the model's drags are off by default";
    jdataview_setdragenabled(t, 1);
    // The client gives the row no object: no drag.
    EXPECT_TRUE(v.getDragSourceDescription(three).isVoid());
    // All null at first. The client is given this array, so it must stay alive for as long as
    // drags are asked about.
    t_object *objects[3] = {};
    t.client()->objects = objects;
    t_object *plain = (t_object *)object_alloc(nodrag);
    objects[0] = (t_object *)t.client();
    rows[1].indent = 1;
    objects[1] = plain;
    // Row 1 is selected as well and its object refuses, yet the drag goes ahead: only the first
    // row's object is consulted.
    EXPECT_EQ(v.getDragSourceDescription(three).toString(), "dragged");
    EXPECT_EQ(s_dragged, (t_object *)t.client()) << "the first selected row's object";
    juce::SparseSet<int> second;
    second.addRange({1, 2});
    EXPECT_TRUE(v.getDragSourceDescription(second).isVoid()) << "its \"candrag\" says no";
    object_free(plain);
}

TEST(DataViewComponent, TheColumnMenuHasIdsFromOneSeparatorsAndGreyedItems)
{
    t_atom items[4];
    atom_setsym(items, gensym("First"));
    atom_setsym(items + 1, gensym("-"));
    atom_setlong(items + 2, 7);
    atom_setsym(items + 3, gensym("Last"));
    // One flag for each item; the 0 greys the third. Passing no array at all leaves every item
    // enabled.
    const char enabled[4] = {1, 1, 0, 1};
    struct Case {
        const char *flags;
        bool thirdenabled;
    };
    for (const Case &k : {Case{enabled, false}, Case{nullptr, true}}) {
        t_jpopupmenu *menu = dataview_columnmenu(4, items, k.flags);
        std::vector<std::string> texts;
        std::vector<int> ids;
        std::vector<bool> on;
        for (juce::PopupMenu::MenuItemIterator it(menu->menu); it.next();) {
            // A separator's text is replaced by "-" so that one list shows the order of all
            // entries. The number 7 must arrive as the text "7".
            const juce::PopupMenu::Item &item = it.getItem();
            texts.push_back(item.isSeparator ? "-" : item.text.toStdString());
            ids.push_back(item.itemID);
            on.push_back(item.isEnabled);
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"First", "-", "7", "Last"}));
        // Ids are the item's position plus one, because a JUCE menu returns 0 when nothing is
        // chosen. The separator uses up a position as well, so "Last" is 4, not 3.
        EXPECT_EQ(ids[0], 1);
        EXPECT_EQ(ids[2], 3);
        EXPECT_EQ(ids[3], 4);
        EXPECT_EQ(on[2], k.thirdenabled);
        jpopupmenu_destroy(menu);
    }
}

TEST(DataViewComponent, TheCellFontIsSizedByCharacterHeightAfterUseCharHeight)
{
    Table plain;
    jdataview_setfontsize(plain, 12);
    DataViewComponent &p = plain.view();
    EXPECT_FLOAT_EQ(p.getGlobalFont().getHeight(), 12.0f);
    Table chars;
    jdataview_setfontsize(chars, 12);
    jdataview_setusecharheightfont(chars, 1);
    DataViewComponent &c = chars.view();
    // How much taller the full height is depends on the typeface, so only a lower bound is
    // checked, with half a unit to rule out rounding.
    EXPECT_GT(c.getGlobalFont().getHeight(), 12.5f) << "the characters are 12 high, the full height more";
}

TEST(DataViewComponent, AClickSelectsTheRowAloneWithoutMultipleSelectionAndTellsTheClient)
{
    Table t;
    t.column("a");
    TRow rows[] = {{"r0"}, {"r1"}};
    for (TRow &r : rows)
        t.add(&r);
    DataViewComponent &v = t.view();
    // Row 0 is selected first, so the click has a selection to replace and not merely one to add
    // to.
    v.getTable()->selectRow(0);
    // A single click without modifier keys or dragging, built by hand and passed straight to the
    // handler, so no window or real mouse is involved.
    juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &v, &v,
                       juce::Time(), {}, juce::Time(), 1, false);
    v.cellClicked(1, (int)jdataview_getnamedcolumn(t, gensym("a"))->id, e);
    EXPECT_EQ(v.selectedRowCount(), 1);
    EXPECT_TRUE(v.getTable()->isRowSelected(1));
    // The client's newest entry names the clicked column and the row's text, so it must come from
    // this click and not from selecting row 0.
    EXPECT_EQ(t.log.back(), "selected a r1");
}

} // namespace
