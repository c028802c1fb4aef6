// The console's commands on a real patcher view made offscreen: saving the
// rows as text (or saying why not), the enablers that "updatecommand"
// answers from the selection, clearing the selected rows or all, and the
// column widths kept across closing and reopening the window.
#include "jpatcherlib/views/console/jzunwindow.h"
#include "jpatcherlib/views/console/jzunwindow_internal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "console_fixture.h"
#include "core/files/paths/path.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/dataview/DataViewComponent.h"
#include "jpatcherlib/views/view/patcherview.h"
#include "patcher_fixtures.h"

namespace {

// Drives the console through the messages a window or menu would send it, and checks the outcome
// in files, rows and the table. SetUp gives a test its own folder and a view, without which
// table() finds nothing. A test posts, drains so that the lines become rows, and then sends
// "saveto", "updatecommand" or a clearing command through the helpers. The selection lives in the
// table component while the rows live in the viewer, so the tests look at both sides.
class ConsoleCommands : public ConsoleTest {
protected:
    void SetUp() override
    {
        patcherview_initclass();   // "vis" makes a view: offscreen, with no window
        ConsoleTest::SetUp();
        // The folder bears the running test's name, so files saved by one test are not found by
        // another.
        folder = std::string(getenv("HOME")) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The result is not looked at: a folder left by an earlier run makes mkdir fail, and is
        // then used as it is.
        mkdir(folder.c_str(), 0755);
        char name[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(folder.c_str(), &path, name), 0);
    }
    // The console's table in its window's view.
    DataViewComponent *table() const
    {
        // Looked up on each call, since closing the window takes the patcher and its view away.
        // With no view c stays null, and the cast of null gives null, so callers assert the result
        // before using it.
        t_object *view = x->z_patcher ? jpatcher_get_firstview((t_jpatcher *)x->z_patcher) : nullptr;
        juce::Component *c = nullptr;
        if (view)
            object_method(view, gensym("getcontainedcomponent"), x->z_viewer, &c);
        return dynamic_cast<DataViewComponent *>(c);
    }
    long enabled(const char *command) const
    {
        // Starts at 0 so that the 1 expected below must have been written by the method. That
        // holds for a disabled or unknown command too; the enabled flag is the return value.
        long state = 0;
        auto on = (long)(t_ptr_int)object_method(x, gensym("updatecommand"), gensym(command), &state);
        EXPECT_EQ(state, 1);
        return on;
    }
    void command(const char *name) const
    {
        // ERR_NONE says that the message was delivered, and the atom holds the command's own
        // answer. A failed ASSERT here leaves this helper but not the calling test.
        t_atom rv;
        ASSERT_EQ(object_method_typed(x, gensym(name), 0, nullptr, &rv), ERR_NONE) << name;
        EXPECT_EQ(atom_getlong(&rv), 1) << name;
    }
    static std::string contents(const std::string &file)
    {
        // Binary mode keeps the "\r" that ends each row. A file that is missing also reads as no
        // text, so a test for an empty file needs stat as well.
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string folder;
    short path = 0;
};

TEST_F(ConsoleCommands, SaveToWritesTheRowsTextOrSaysWhyNot)
{
    Patcher p;
    object_post((t_object *)p.get(), "a");
    post("b");
    drain();
    auto saveto = [&](const char *name, short where) {
        return (t_err)(t_ptr_int)object_method(x, gensym("saveto"), (void *)name, (void *)(t_ptr_int)where);
    };
    EXPECT_EQ(saveto("rows.txt", path), ERR_NONE);
    EXPECT_EQ(contents(folder + "/rows.txt"), "patcher: a\rb\r");
    zunviewer_clearall(viewer());
    // Saving under the same name must replace the 13 bytes of the first save; a save that skipped
    // an empty console would leave them there.
    EXPECT_EQ(saveto("rows.txt", path), ERR_NONE);
    struct stat st;
    ASSERT_EQ(stat((folder + "/rows.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0) << "an empty console writes an empty file";
    // A folder nobody can write to, whatever the rights: an error, posted.
    post("kept");
    drain();
    short proc = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname("/proc", &proc, name), 0);
    EXPECT_NE(saveto("other.txt", proc), ERR_NONE);
    EXPECT_NE(access("/proc/other.txt", F_OK), 0);
    // The failure is reported as a post, so it becomes a row only after another drain.
    drain();
    EXPECT_NE(texts().back().find("could not save other.txt"), std::string::npos) << texts().back();
    EXPECT_EQ(row(rows() - 1)->p_kind, 1);
}

TEST_F(ConsoleCommands, ItsWindowsSaveWritesTheRowsNotAPatcher)
{
    post("a row");
    drain();
    t_object *view = jpatcher_get_firstview((t_jpatcher *)x->z_patcher);
    ASSERT_NE(view, nullptr);
    // Symbols are unique per name, so comparing the pointers before and after shows whether the
    // save gave the patcher another file name.
    t_symbol *filename = object_attr_getsym(x->z_patcher, gensym("filename"));
    EXPECT_EQ((long)(t_ptr_int)object_method(view, gensym("saveto"), (void *)"rows.txt", (void *)(t_ptr_int)path,
                                             (void *)0),
              0);
    EXPECT_EQ(contents(folder + "/rows.txt"), "a row\r");
    EXPECT_EQ(object_attr_getsym(x->z_patcher, gensym("filename")), filename) << "no patcher was saved";
}

TEST_F(ConsoleCommands, SaveToWithoutATableIsAnError)
{
    // Frees the patcher with its table box while x itself stays and still answers messages.
    object_free(x->z_patcher);
    auto saveto = (t_err)(t_ptr_int)object_method(x, gensym("saveto"), (void *)"none.txt", (void *)(t_ptr_int)path);
    EXPECT_NE(saveto, ERR_NONE);
    EXPECT_NE(access((folder + "/none.txt").c_str(), F_OK), 0);
}

TEST_F(ConsoleCommands, EnablersFollowTheSelectionAndTheRowsPosters)
{
    ASSERT_NE(table(), nullptr);
    t_object *poster = new_poster();
    t_object *freed = new_poster();
    object_post(poster, "with a poster");
    post("without one");
    object_post(freed, "poster freed later");
    drain();
    // Freed after the drain, so its row was made while the poster was alive.
    object_free(freed);
    struct Case {
        std::vector<int> selected;
        long copy, reveal;
    };
    // Copying needs at least one selected row, revealing exactly one whose line had a poster. Row
    // 1 had none, so {1} gives 1, 0. Row 2 still gives 1, 1 although its poster is freed, and {0,
    // 2} gives 1, 0 because two rows are selected.
    const Case cases[] = {
        {{}, 0, 0}, {{0}, 1, 1}, {{1}, 1, 0}, {{2}, 1, 1}, {{0, 2}, 1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.selected));
        table()->deselect();
        // The last argument false adds the row to the selection; the default, true, would leave
        // just the last row of a case selected.
        for (int r : k.selected)
            table()->getTable()->selectRow(r, false, false);
        for (const char *c : {"copy", "cut", "clr"})
            EXPECT_EQ(enabled(c), k.copy) << c;
        for (const char *c : {"reveal", "dialog"})
            EXPECT_EQ(enabled(c), k.reveal) << c;
        for (const char *c : {"selectall", "sortbytime", "zunclearall", "windsave"})
            EXPECT_EQ(enabled(c), 1) << c;
    }
    EXPECT_EQ(enabled("nosuchcommand"), 0);
    object_free(poster);
}

TEST_F(ConsoleCommands, ClearRemovesTheSelectedRowsAndClearAllRemovesEveryRow)
{
    ASSERT_NE(table(), nullptr);
    for (const char *text : {"one", "two", "three", "four"})
        post("%s", text);
    drain();
    // The first call replaces the selection and the second adds to it, so rows 1 and 3, "two" and
    // "four", are the ones cleared.
    table()->getTable()->selectRow(1);
    table()->getTable()->selectRow(3, false, false);
    command("clr");
    EXPECT_EQ(texts(), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(viewer()->z_rows.size(), 2u) << "the rows left the viewer's list";
    command("zunclearall");
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(viewer()->z_rows.empty());
    post("after");
    drain();
    EXPECT_EQ(texts(), (std::vector<std::string>{"after"}));
}

TEST_F(ConsoleCommands, ColumnWidthsComeBackAfterTheWindowClosesAndReopens)
{
    ASSERT_NE(table(), nullptr);
    t_jcolumn *object = jdataview_getnamedcolumn(viewer()->z_dv, gensym("object"));
    table()->getTable()->getHeader().setColumnWidth((int)object->id, 123);
    t_jcolumn *order = jdataview_getnamedcolumn(viewer()->z_dv, gensym("order"));
    table()->getTable()->getHeader().setColumnVisible((int)order->id, true);
    // Closing goes through the view, as for a user's close, and the widths must be stored before
    // the table is gone.
    object_method(jpatcher_get_firstview((t_jpatcher *)x->z_patcher), gensym("close"));
    ASSERT_EQ(x->z_patcher, nullptr);
    jzunwindow_show();
    ASSERT_NE(table(), nullptr);
    // The reopened window has a new viewer and model, so the columns are looked up again by name;
    // the earlier pointers belong to the closed one.
    object = jdataview_getnamedcolumn(viewer()->z_dv, gensym("object"));
    order = jdataview_getnamedcolumn(viewer()->z_dv, gensym("order"));
    EXPECT_EQ(table()->getTable()->getHeader().getColumnWidth((int)object->id), 123);
    EXPECT_TRUE(table()->getTable()->getHeader().isColumnVisible((int)order->id)) << "shown as it was left";
}

} // namespace
