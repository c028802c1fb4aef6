// Columns of a table model: ids from one counter, insertion before a named
// column, setters that notify only on change, the check-box setter,
// deleting, and widths saved through the first view and restored.
#include <gtest/gtest.h>

#include "console_capture.h"
#include "dataview_fixture.h"
#include "fresh_process.h"

namespace {

using Log = std::vector<std::string>;

// Lists columns by position in the model, hidden ones included, so a test can check insertion
// order without a view.
std::vector<std::string> names(t_jdataview *dv)
{
    std::vector<std::string> out;
    for (long i = 0; i < jdataview_getnumcolumns(dv); i++)
        out.push_back(jdataview_getnthcolumn(dv, i)->name->s_name);
    return out;
}

TEST(DataViewColumns, IdsComeFromOneCounterStartingAtOne)
{
    // Both models draw ids from one counter shared across the process: the second model's first
    // column gets 2, not 1. A column added by an earlier test in the same process would shift
    // these numbers, hence the fresh one.
    expect_in_fresh_process([] {
        Model first, second;
        EXPECT_EQ(jcolumn_getid(jdataview_addcolumn(first, gensym("a"), nullptr, 0)), 1);
        EXPECT_EQ(jcolumn_getid(jdataview_addcolumn(second, gensym("a"), nullptr, 0)), 2);
        EXPECT_EQ(jdataview_colname2id(second, gensym("a")), 2);
        EXPECT_EQ(jdataview_id2colname(first, 1), gensym("a"));
        // Id 2 exists, but in the other model; a lookup by id answers only for the model's own
        // columns.
        EXPECT_EQ(jdataview_id2column(first, 2), nullptr);
    });
}

TEST(DataViewColumns, AddingBeforeANamedColumn)
{
    FakeViews views;
    Model dv;
    // This call makes the view, so views[0] may be used only after it. The views are declared
    // before the model because freeing the model calls back into them.
    jdataview_patchervis(dv, nullptr, nullptr);
    views[0].log.clear();
    jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
    jdataview_addcolumn(dv, gensym("b"), gensym("a"), 0);
    // A name to insert before that matches no column puts the new column at the end, so the order
    // becomes b, a, c.
    jdataview_addcolumn_hidden(dv, gensym("c"), gensym("nosuch"), 0);
    EXPECT_EQ(names(dv), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(views[0].log, (Log{"columnadded", "columnadded", "columnadded_hidden"}));
    EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(dv, gensym("c"))), 0);
    EXPECT_EQ(jdataview_getnumcolumns(dv), 3);
}

TEST(DataViewColumns, SettersNotifyOnlyOnChange)
{
    FakeViews views;
    Model dv;
    jdataview_patchervis(dv, nullptr, nullptr);
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
    // The cases share one column and run in order, each starting from the state the last one left.
    // The unchanged cases at the start also pin the defaults: width 50, minimum width 50, sortable
    // and visible. For example, "same label" is silent only because the case before it set the
    // label to A, and "neither 0 nor 1" finds the column hidden and must leave it so, or "show"
    // would have nothing to report.
    struct Case {
        const char *what;
        void (*set)(t_jcolumn *);
        Log expected;
    } cases[] = {
        {"same width", [](t_jcolumn *c) { jcolumn_setwidth(c, 50); }, {}},
        {"new width", [](t_jcolumn *c) { jcolumn_setwidth(c, 80); }, {"columnwidthchanged"}},
        {"max width", [](t_jcolumn *c) { jcolumn_setmaxwidth(c, 200); }, {"columnminmaxchanged"}},
        {"same min width", [](t_jcolumn *c) { jcolumn_setminwidth(c, 50); }, {}},
        {"label", [](t_jcolumn *c) { jcolumn_setlabel(c, gensym("A")); }, {"columnnamechanged"}},
        {"same label", [](t_jcolumn *c) { jcolumn_setlabel(c, gensym("A")); }, {}},
        {"hideable", [](t_jcolumn *c) { jcolumn_sethideable(c, 1); }, {"hideablechanged"}},
        {"sortable unchanged", [](t_jcolumn *c) { jcolumn_setsortable(c, 1); }, {}},
        {"draggable", [](t_jcolumn *c) { jcolumn_setdraggable(c, 0); }, {"draggablechanged"}},
        {"visible already", [](t_jcolumn *c) { jcolumn_setvisible(c, 1); }, {}},
        {"hide", [](t_jcolumn *c) { jcolumn_setvisible(c, 0); }, {"visibilitychanged"}},
        {"neither 0 nor 1", [](t_jcolumn *c) { jcolumn_setvisible(c, 2); }, {}},
        {"show", [](t_jcolumn *c) { jcolumn_setvisible(c, 1); }, {"visibilitychanged"}},
        {"plain setter", [](t_jcolumn *c) { jcolumn_setnumeric(c, 1); }, {}},
        {"update", [](t_jcolumn *c) { jcolumn_update(c, gensym("anything")); }, {"anything"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Drops what earlier cases logged, so the comparison covers this setter alone and also
        // catches a surplus notification.
        views[0].log.clear();
        k.set(c);
        EXPECT_EQ(views[0].log, k.expected);
    }
}

TEST(DataViewColumns, CheckBoxSetterFollowsItsMessage)
{
    Model dv;
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
    jcolumn_setcheckbox(c, gensym("toggle"));
    EXPECT_EQ(jcolumn_getvaluemsg(c), gensym("toggle"));
    EXPECT_EQ(jcolumn_getcomponent(c), 1);
    EXPECT_EQ(jcolumn_getnumeric(c), 1);
    // A null message undoes all three settings together, not just the message.
    jcolumn_setcheckbox(c, nullptr);
    EXPECT_EQ(jcolumn_getvaluemsg(c), nullptr);
    EXPECT_EQ(jcolumn_getcomponent(c), 0);
    EXPECT_EQ(jcolumn_getnumeric(c), 0);
}

TEST(DataViewColumns, DeletingByNameAndTheErrorForAnUnknownName)
{
    FakeViews views;
    Model dv;
    jdataview_patchervis(dv, nullptr, nullptr);
    jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
    t_jcolumn *b = jdataview_addcolumn(dv, gensym("b"), nullptr, 0);
    // The id is read while the column still exists; afterwards it serves to show that the lookup
    // by id forgets the column as well as the lookup by name.
    long bid = jcolumn_getid(b);
    views[0].log.clear();
    jdataview_colname_delete(dv, gensym("b"));
    EXPECT_EQ(views[0].log, (Log{"columndeleted"}));
    EXPECT_EQ(jdataview_getnamedcolumn(dv, gensym("b")), nullptr);
    EXPECT_EQ(jdataview_id2column(dv, bid), nullptr);
    EXPECT_EQ(names(dv), (std::vector<std::string>{"a"}));
    ConsoleCapture console;
    jdataview_colname_delete(dv, gensym("b"));
    EXPECT_TRUE(console.contains(1, "jdataview: no column b to delete"));
}

TEST(DataViewColumns, WidthsAreSavedThroughTheFirstViewAndRestored)
{
    // With no view to ask, saving still creates a dictionary, an empty one, and the caller has to
    // free it.
    Model none;
    t_dictionary *empty = nullptr;
    jdataview_savecolumnwidths(none, &empty);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dictionary_getentrycount(empty), 0);
    object_free(empty);

    FakeViews views;
    Model dv;
    jdataview_patchervis(dv, nullptr, nullptr);
    t_jcolumn *cols[3];
    const char *colnames[] = {"a", "b", "c"};
    for (int i = 0; i < 3; i++) {
        cols[i] = jdataview_addcolumn(dv, gensym(colnames[i]), nullptr, 0);
        // The recording view writes widths only for the ids in its header, so without this the
        // saved dictionary would hold no columns.
        views[0].header.push_back(jcolumn_getid(cols[i]));
    }
    jcolumn_setwidth(cols[0], 70);
    // A hidden column is saved as width 0, whatever its real width, so the dictionary holds a 70,
    // b 0 and c 90.
    jcolumn_setvisible(cols[1], 0);
    jcolumn_setwidth(cols[2], 90);
    t_dictionary *d = nullptr;
    jdataview_savecolumnwidths(dv, &d);
    t_atom_long w = -1;
    ASSERT_EQ(dictionary_getlong(d, gensym("b"), &w), ERR_NONE);
    EXPECT_EQ(w, 0);
    // A saved width may name a column the model doesn't have; restoring must pass over it and not
    // create the column.
    dictionary_appendlong(d, gensym("nosuch"), 40);

    // Moves every column away from its saved state, so the checks below can pass only if restoring
    // really sets each one.
    jcolumn_setvisible(cols[1], 1);
    jcolumn_setwidth(cols[0], 10);
    jcolumn_setwidth(cols[2], 10);
    jdataview_restorecolumnwidths(dv, d);
    EXPECT_EQ(jcolumn_getwidth(cols[0]), 70);
    // The saved 0 is read back as hidden.
    EXPECT_EQ(jcolumn_getvisible(cols[1]), 0);
    EXPECT_EQ(jcolumn_getwidth(cols[2]), 90);
    EXPECT_EQ(jdataview_getnamedcolumn(dv, gensym("nosuch")), nullptr);
    object_free(d);
}

} // namespace
