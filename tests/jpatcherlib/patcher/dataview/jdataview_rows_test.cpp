// Rows of a table model: one "numrowschanged" per call, a present row added
// once, the selection read from the first view, enabling, delayed editing,
// and redraws from the main thread and from workers (coalesced full
// redraws, single cells and rows carried to the main thread), none of which
// reaches a model freed meanwhile.
#include <gtest/gtest.h>

#include <thread>

#include "dataview_fixture.h"
#include "scheduler_time.h"
#include "core/sched/qelem.h"

namespace {

using Log = std::vector<std::string>;

// A model with one view, the columns a and b, and three rows.
struct Table {
    // Members are destroyed in reverse order, so the views outlive the model, which tells them
    // when it goes.
    FakeViews views;
    Model dv;
    // The model knows rows by their addresses, so this vector must not grow or be reordered once
    // they are added.
    std::vector<Row> rows{{"r0"}, {"r1"}, {"r2"}};
    Table()
    {
        jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
        jdataview_addcolumn(dv, gensym("b"), nullptr, 0);
        auto p = pointers(rows);
        jdataview_addrows(dv, (long)p.size(), p.data());
        // The view is made only after the columns and rows are in, then its queued set-up is
        // served and the log emptied. Tests thus start with an empty log and no set-up left to
        // slip into a later sched_dequeue.
        jdataview_patchervis(dv, nullptr, nullptr);
        sched_dequeue();
        view().log.clear();
    }
    FakeView &view() { return views[0]; }
};

TEST(DataViewRows, EachCallNotifiesOnce)
{
    Table t;
    Row extra{"x"}, stranger{"s"};
    void *both[] = {&t.rows[0], &t.rows[2], &stranger};
    // The cases build on each other, so their order matters: x is added once and stays until the
    // clear. Calls that change nothing, such as adding x again or deleting a stranger, still
    // notify once. Deleting several takes out r0 and r2, ignores the stranger and sends one
    // notification, not one per row.
    struct Case {
        const char *what;
        std::function<void()> call;
        std::vector<std::string> order;
    } cases[] = {
        {"add", [&] { jdataview_addrow(t.dv, &extra); }, {"r0", "r1", "r2", "x"}},
        {"add a present row", [&] { jdataview_addrow(t.dv, &extra); }, {"r0", "r1", "r2", "x"}},
        {"delete a stranger", [&] { jdataview_deleterow(t.dv, &stranger); }, {"r0", "r1", "r2", "x"}},
        {"delete one", [&] { jdataview_deleterow(t.dv, &t.rows[1]); }, {"r0", "r2", "x"}},
        {"delete several", [&] { jdataview_deleterows(t.dv, 3, both); }, {"x"}},
        {"clear", [&] { jdataview_clear(t.dv); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        t.view().log.clear();
        c.call();
        EXPECT_EQ(t.view().log, (Log{"numrowschanged"}));
        EXPECT_EQ(order(t.dv), c.order);
    }
}

TEST(DataViewRows, PositionsAndCellDescriptors)
{
    Table t;
    Row stranger;
    EXPECT_EQ(jdataview_row2id(t.dv, &t.rows[2]), 2);
    EXPECT_EQ(jdataview_row2id(t.dv, &stranger), -1);
    EXPECT_EQ(jdataview_id2row(t.dv, 3), nullptr);
    t_celldesc d;
    jdataview_celldesc(t.dv, gensym("b"), &t.rows[1], &d);
    EXPECT_EQ(d.row, 1);
    EXPECT_EQ(d.col, jdataview_colname2id(t.dv, gensym("b")));
    // Neither the column nor the row is known, and both fields are set to -1 rather than left with
    // the values of the call before.
    jdataview_celldesc(t.dv, gensym("nosuch"), &stranger, &d);
    EXPECT_EQ(d.row, -1);
    EXPECT_EQ(d.col, -1);
}

TEST(DataViewRows, SelectionComesFromTheFirstView)
{
    Table t;
    EXPECT_EQ(jdataview_selectedrowcount(t.dv), 0);
    // Unlike deleting a stranger, deleting an empty selection sends no notification at all.
    jdataview_deleteselectedrows(t.dv);   // nothing selected: nothing changes
    EXPECT_EQ(jdataview_getnumrows(t.dv), 3);
    EXPECT_TRUE(t.view().log.empty());
    t.view().selected = {&t.rows[0], &t.rows[2]};
    EXPECT_EQ(jdataview_selectedrowcount(t.dv), 2);
    jdataview_deleteselectedrows(t.dv);
    EXPECT_EQ(order(t.dv), (std::vector<std::string>{"r1"}));
    // The recording view empties its selection only when told to select none, so this shows that
    // the model does so after deleting; otherwise the view would keep pointers to rows that are
    // gone.
    EXPECT_TRUE(t.view().selected.empty());
    EXPECT_EQ(t.view().log, (Log{"numrowschanged"}));
}

TEST(DataViewRows, SelectingACellTellsTheViewsAndAClientThatListens)
{
    // The second class binds no "selected" method: the views must still be told, and the client is
    // passed over without harm.
    for (const char *cls : {"dvtestclient", "dvbareclient"}) {
        SCOPED_TRACE(cls);
        Table t;
        TestClient client(cls);
        jdataview_setclient(t.dv, client.get());
        jdataview_selectcell(t.dv, gensym("b"), &t.rows[1]);
        long b = jdataview_colname2id(t.dv, gensym("b"));
        EXPECT_EQ(t.view().log, (Log{"selectcell 1," + std::to_string(b)}));
        EXPECT_EQ(client.log, std::string(cls) == "dvtestclient" ? Log{"selected b r1"} : Log{});
    }
}

TEST(DataViewRows, EnablingNotifiesTheFlagThenTheRedraw)
{
    Table t;
    long a = jdataview_colname2id(t.dv, gensym("a"));
    // A notification about a whole row carries -1 as its column.
    jdataview_enablerow(t.dv, &t.rows[2], 0);
    jdataview_enablecell(t.dv, gensym("a"), &t.rows[1], 1);
    // An unknown column is not refused: both notifications go out with column -1 and the right
    // row.
    jdataview_enablecell(t.dv, gensym("nosuch"), &t.rows[1], 1);
    std::string ca = std::to_string(a);
    EXPECT_EQ(t.view().log, (Log{"rowenabled 2,-1,0", "rowchanged 2,-1", "cellenabled 1," + ca + ",1",
                                 "1cellchanged 1," + ca, "cellenabled 1,-1,1", "1cellchanged 1,-1"}));
}

TEST(DataViewRows, EditCellComesNoEarlierThan300ms)
{
    // Time goes back to zero before the edit is asked for, so the 300 ms below count from a known
    // start.
    scheduler_time_reset();
    Table t;
    jdataview_editcell(t.dv, gensym("a"), &t.rows[1]);
    run_scheduler(1, 299);
    // The main thread's queue is served here too, so an empty log means the edit is not yet due,
    // not merely waiting in the queue.
    sched_dequeue();
    EXPECT_TRUE(t.view().log.empty());
    poll_scheduler_at(300);
    sched_dequeue();
    long a = jdataview_colname2id(t.dv, gensym("a"));
    EXPECT_EQ(t.view().log, (Log{"editcell 1," + std::to_string(a)}));
}

TEST(DataViewRows, RedrawsOnTheMainThread)
{
    Table t;
    long a = jdataview_colname2id(t.dv, gensym("a"));
    Row stranger;
    // A cell or row that can be found is redrawn alone; when the row or the column is unknown, the
    // model falls back to redrawing everything.
    struct Case {
        const char *what;
        std::function<void()> call;
        Log expected;
    } cases[] = {
        {"one cell", [&] { jdataview_redrawcell(t.dv, gensym("a"), &t.rows[1]); }, {"1cellchanged 1," + std::to_string(a)}},
        {"an absent row", [&] { jdataview_redrawcell(t.dv, gensym("a"), &stranger); }, {"cellschanged"}},
        {"an unknown column", [&] { jdataview_redrawcell(t.dv, gensym("zz"), &t.rows[1]); }, {"cellschanged"}},
        {"one row", [&] { jdataview_redrawrow(t.dv, &t.rows[2]); }, {"rowchanged 2,-1"}},
        {"an absent row's row", [&] { jdataview_redrawrow(t.dv, &stranger); }, {"cellschanged"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        t.view().log.clear();
        c.call();   // at once, before the queue is served
        EXPECT_EQ(t.view().log, c.expected);
    }
    t.view().log.clear();
    // These six requests send nothing at once; they merge into a single full redraw when the queue
    // is served.
    for (int i = 0; i < 3; i++) {
        jdataview_redrawcell(t.dv, gensym(""), &t.rows[0]);
        jdataview_redrawrow(t.dv, nullptr);
    }
    EXPECT_TRUE(t.view().log.empty());
    sched_dequeue();
    EXPECT_EQ(t.view().log, (Log{"cellschanged"}));
}

TEST(DataViewRows, RedrawsFromAWorkerArriveOnTheMainThread)
{
    Table t;
    long c = jdataview_colname2id(t.dv, gensym("b"));
    std::thread worker([&] {
        // Five equal requests must merge into one full redraw, while the single cell and the row
        // after them each keep their own notification.
        for (int i = 0; i < 5; i++)
            jdataview_redrawcell(t.dv, gensym(""), &t.rows[0]);
        jdataview_redrawcell(t.dv, gensym("b"), &t.rows[2]);
        jdataview_redrawrow(t.dv, &t.rows[1]);
    });
    // Joining first ensures that every request has been made and that the log is not read while
    // the worker runs.
    worker.join();
    EXPECT_TRUE(t.view().log.empty());
    sched_dequeue();
    Log log = t.view().log;
    // The order in which the three arrive is not part of what is promised, so the log is sorted;
    // the expected list is in sorted order too.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Log{"1cellchanged 2," + std::to_string(c), "cellschanged", "rowchanged 1,-1"}));
    EXPECT_FALSE(t.view().off_main_thread);
}

TEST(DataViewRows, AModelFreedWithWorkPendingIsNeverReached)
{
    scheduler_time_reset();
    FakeViews views;
    std::vector<Row> rows{{"r0"}, {"r1"}};
    auto *dv = jdataview_new();
    jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
    jdataview_addrow(dv, &rows[0]);
    jdataview_addrow(dv, &rows[1]);
    jdataview_patchervis(dv, nullptr, nullptr);   // queues the view's set-up
    // Leaves a full redraw, a cell and a row waiting for the main thread; with the view's set-up
    // and the delayed edit below, five pieces of work are pending when the model is freed.
    std::thread worker([&] {
        jdataview_redrawcell(dv, gensym(""), nullptr);
        jdataview_redrawcell(dv, gensym("a"), &rows[1]);
        jdataview_redrawrow(dv, &rows[0]);
    });
    worker.join();
    jdataview_editcell(dv, gensym("a"), &rows[0]);
    // Emptied just before the free, so whatever appears later came from work that outlived the
    // model.
    views[0].log.clear();
    object_free(dv);
    EXPECT_TRUE(views[0].modelgone);
    // Runs beyond the edit's 300 ms delay, so that the edit would have come due, then serves the
    // queue for the rest.
    run_scheduler(1, 400);
    sched_dequeue();
    EXPECT_TRUE(views[0].log.empty());
}

TEST(DataViewRows, TextOfRows)
{
    FakeViews views;
    Model dv;
    TestClient client;
    jdataview_setclient(dv, client.get());
    jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
    jdataview_addcolumn_hidden(dv, gensym("b"), nullptr, 0);
    jdataview_addcolumn(dv, gensym("c"), nullptr, 0);
    // The last letter differs from the others, so a cell cut short or missing its end can't
    // compare equal.
    std::string longtext(3000, 'w');
    longtext.back() = 'E';
    // Each row is its visible cells joined by the separator and ended by a carriage return. A
    // separator goes in only after some text, so a row with an empty first cell gives "y\r", and a
    // row whose visible cells are all empty gives nothing, not even the return.
    struct Case {
        const char *what;
        std::vector<Row> rows;
        const char *separator;
        std::string expected;
    } cases[] = {
        {"two rows, the hidden column left out", {{"x", "h", "y"}, {"x", "h", "y"}}, "\t", "x\ty\rx\ty\r"},
        {"an empty row adds nothing", {{"x", "h", "y"}, {"", "h", ""}}, "\t", "x\ty\r"},
        {"an empty first cell takes no separator", {{"", "h", "y"}}, ", ", "y\r"},
        {"a long cell comes back whole", {{longtext, "", "z"}}, "|", longtext + "|z\r"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<void *> p = pointers(c.rows);
        // The list of rows carries no count; a null pointer ends it.
        p.push_back(nullptr);
        char *text = nullptr;
        jdataview_gettextinrows(dv, p.data(), (char *)c.separator, &text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.expected);
        // The text is allocated for the caller, who must free it.
        sysmem_freeptr(text);
    }
    std::vector<Row> empty{{"", "h", ""}};
    void *p[] = {&empty[0], nullptr};
    // When no row gives any text, the caller's pointer is left as it was, neither nulled nor set
    // to an empty string, so a caller must initialise it before the call.
    char *untouched = (char *)"before";
    jdataview_gettextinrows(dv, p, (char *)"\t", &untouched);
    EXPECT_STREQ(untouched, "before");
}

} // namespace
