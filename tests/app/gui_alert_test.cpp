// The program with a display, through the window tests' harness: a plug-in's
// standard alert becomes a real window of the toolkit on the test's own X
// server, it looks as its reviewed reference does, and keys answer it
// (Return the default button, Escape the cancel button); and the display
// rectangles a plug-in reads on a server with two monitors; the Control
// (Super) and Caps Lock it reads from the X server; a plug-in's popup
// menu, which looks as reviewed and answers the keys; and the text dialog,
// typed into and answered by keys, or answered from the answers file with
// and without a display.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class WindowTest : public BundlesProgramTest {
protected:
    void SetUp() override
    {
        BundlesProgramTest::SetUp();
        if (IsSkipped())
            return;
        ZUN_REQUIRE_GUI_TOOLS();
    }

    // A patcher whose load-bang bangs one box of the given text.
    static std::string patcher_banging(const std::string &cls, const std::string &args = "")
    {
        std::string folder = std::string(getenv("HOME")) + "/windows";
        mkdir(folder.c_str(), 0755);
        // Not named after the class: the patcher's own folder is searched
        // first, and a file of that name would be taken for the class.
        std::string file = folder + "/banging_" + cls + ".json";
        std::ofstream(file) << R"({"patcher": {"boxes": [)"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang",)"
                            << R"( "patching_rect": [10, 10, 60, 22]}},)"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": ")" << cls << args << R"(",)"
                            << R"( "patching_rect": [10, 60, 60, 22]}}],)"
                            << R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
        return file;
    }
};

TEST_F(WindowTest, APlugInsAlertIsAWindowThatLooksAsReviewedAndKeysAnswer)
{
    struct Case {
        const char *key;
        const char *answer;
    };
    for (const Case &c : {Case{"Return", "chose 1"}, Case{"Escape", "chose 2"}}) {
        SCOPED_TRACE(c.key);
        XServer x;
        ASSERT_TRUE(x.started());
        auto zun = start_program(x, {patcher_banging("zunguitest")});
        ASSERT_TRUE(zun->started());
        std::string why;
        std::string id = wait_for_window(x, "^Zun window test$", 30s, &why);
        ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
        WindowGeometry g = window_geometry(x, id);
        EXPECT_GT(g.width, 0);
        if (c.answer == std::string("chose 1")) {
            EXPECT_TRUE(captured_as_reviewed(x, id, "alert_window"));
        }
        // A loaded machine may map the alert before it takes keys: the key
        // goes again while no answer has come.
        bool answered = false;
        for (int attempt = 0; attempt < 10 && !answered; attempt++) {
            run_tool({"xdotool", "mousemove", "--window", id, "5", "5"}, x.display());
            run_tool({"xdotool", "key", "--clearmodifiers", c.key}, x.display());
            answered = zun->wait_for_line(c.answer, 3s);
        }
        EXPECT_TRUE(answered) << zun->output();
        EXPECT_EQ(zun->stop(SIGTERM, 20s), 0);
    }
}

TEST_F(WindowTest, APlugInReadsTheRectanglesOfTwoMonitors)
{
    XServer x(true);
    ASSERT_TRUE(x.started());
    auto zun = start_program(x, {patcher_banging("zunguitest", " displays")});
    ASSERT_TRUE(zun->started());
    ASSERT_TRUE(zun->wait_for_text("forpoint", 30s)) << zun->output();
    ASSERT_TRUE(zun->wait_for_line("forpoint 0 0 1280 1024", 5s)) << zun->output();
    // Xvfb lays both screens at the origin, and the toolkit then gives the
    // second, covered by the first, no area of its own: only its count and
    // the first screen's rectangle can be checked here.
    for (const char *line : {"displays 2", "display 0 0 0 1280 1024", "all 0 0 1280 1024"})
        EXPECT_NE(zun->output().find(std::string(line) + "\n"), std::string::npos) << line << "\n" << zun->output();
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0);
}

TEST_F(WindowTest, APlugInReadsControlAndCapsLockFromTheXServer)
{
    XServer x;
    ASSERT_TRUE(x.started());
    // Super held is the system's Control; Caps Lock is switched on. The
    // toolkit reports neither.
    run_tool({"xdotool", "keydown", "super"}, x.display());
    run_tool({"xdotool", "key", "Caps_Lock"}, x.display());
    auto zun = start_program(x, {patcher_banging("zunguitest", " modifiers")});
    ASSERT_TRUE(zun->started());
    EXPECT_TRUE(zun->wait_for_line("modifiers 260", 30s)) << zun->output();
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0);
}

TEST_F(WindowTest, APlugInsPopupMenuLooksAsReviewedAndReturnsTheItemChosen)
{
    struct Case {
        std::vector<std::string> keys;
        const char *answer;
    };
    // The third item is the fourth line: a separator lies between the second and the third.
    for (const Case &c : {Case{{"Down", "Down", "Down", "Return"}, "chose 3"}, Case{{"Escape"}, "chose 0"}}) {
        SCOPED_TRACE(c.answer);
        XServer x;
        ASSERT_TRUE(x.started());
        auto zun = start_program(x, {patcher_banging("zunguitest", " menu")});
        ASSERT_TRUE(zun->started());
        std::string why;
        std::string id = wait_for_window(x, "^menu$", 30s, &why);
        ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
        if (c.keys.size() > 1) {
            EXPECT_TRUE(captured_as_reviewed(x, id, "popup_menu"));
        }
        // The keys reach the menu through the window that has the focus:
        // the patcher's, which opened with its file, or the menu's own.
        std::string patcher = wait_for_window(x, "^banging_zunguitest$", 30s, &why);
        ASSERT_FALSE(patcher.empty()) << why;
        ASSERT_TRUE(wait_for_focus(x, {id, patcher}, 10s, &why)) << why;
        // Keys the menu missed in its first moments leave it open with no
        // answer: they are sent again (a wrong item chosen still fails).
        auto menu_shown = [&] {
            return run_tool({"xdotool", "search", "--onlyvisible", "--name", "^menu$"}, x.display()).status == 0;
        };
        bool answered = false;
        for (int round = 0; round < 3 && !answered; round++) {
            for (const std::string &key : c.keys)
                run_tool({"xdotool", "key", "--clearmodifiers", key}, x.display());
            answered = zun->wait_for_line(c.answer, 7s);
            if (!answered && !menu_shown())
                break;   // the menu went without the answer
        }
        EXPECT_TRUE(answered) << zun->output();
        EXPECT_EQ(zun->stop(SIGTERM, 20s), 0);
    }
}

TEST_F(WindowTest, ASigtermWhileAPopupMenuIsOpenStillQuits)
{
    // The menu's modal loop refuses the windows' closing; the quit waits
    // for the menu to go instead of being dropped.
    XServer x;
    ASSERT_TRUE(x.started());
    auto zun = start_program(x, {patcher_banging("zunguitest", " menu")});
    ASSERT_TRUE(zun->started());
    std::string why;
    ASSERT_FALSE(wait_for_window(x, "^menu$", 30s, &why).empty()) << why << "\nprogram said: " << zun->output();
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
    EXPECT_TRUE(zun->wait_for_line("chose 0", 5s)) << zun->output();   // the menu's call returned first
}

TEST_F(WindowTest, TheTextDialogTakesTypedTextOnReturnAndNothingOnEscape)
{
    struct Case {
        std::vector<std::string> keys;
        const char *answer;
    };
    for (const Case &c : {Case{{"ctrl+a", "BackSpace", "n", "e", "w", "Return"}, "text 1 new"},
                          Case{{"Escape"}, "text 0"}}) {
        SCOPED_TRACE(c.answer);
        XServer x;
        ASSERT_TRUE(x.started());
        auto zun = start_program(x, {patcher_banging("zunguitest", " textdialog")});
        ASSERT_TRUE(zun->started());
        std::string why;
        // The prompt has no title: it is the window the program shows that has none.
        std::string patcher = wait_for_window(x, "^banging_zunguitest$", 30s, &why);
        ASSERT_FALSE(patcher.empty()) << why << "\nprogram said: " << zun->output();
        std::string id;
        auto shown = [&] {
            ToolResult r = run_tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(zun->pid())},
                                    x.display());
            std::istringstream ids(r.out);
            for (std::string one; std::getline(ids, one);)
                if (!trimmed(one).empty() && trimmed(run_tool({"xdotool", "getwindowname", one}, x.display()).out).empty()) {
                    id = trimmed(one);
                    return true;
                }
            return false;
        };
        ASSERT_TRUE(wait_until(shown, 30s, [] { return std::string("no untitled window of the program"); }, &why))
            << why;
        if (c.keys.size() > 1) {
            EXPECT_TRUE(captured_as_reviewed(x, id, "text_dialog"));
        }
        // The field takes the keys once its window has the focus; keys
        // that went nowhere in its first moments are sent again.
        run_tool({"xdotool", "windowfocus", "--sync", id}, x.display());
        bool answered = false;
        for (int round = 0; round < 3 && !answered; round++) {
            for (const std::string &key : c.keys)
                run_tool({"xdotool", "key", "--clearmodifiers", key}, x.display());
            answered = zun->wait_for_line(c.answer, 7s);
        }
        EXPECT_TRUE(answered) << zun->output();
        EXPECT_EQ(zun->stop(SIGTERM, 20s), 0);
    }
}

TEST_F(WindowTest, TheAnswersFileAnswersTheTextDialogWithAndWithoutADisplay)
{
    std::string answers = std::string(getenv("HOME")) + "/text_answers.txt";
    for (bool display : {true, false}) {
        SCOPED_TRACE(display ? "with a display" : "without one");
        std::ofstream(answers) << "# the test's answers\ntext from the file\n";
        XServer x;
        ASSERT_TRUE(x.started());
        std::vector<std::string> env = {"ZUN_DIALOG_ANSWERS=" + answers};
        if (display)
            for (const std::string &e : gui_environment(x))
                env.push_back(e);
        Program zun({patcher_banging("zunguitest", " textdialog")}, env);
        ASSERT_TRUE(zun.started());
        EXPECT_TRUE(zun.wait_for_line("text 1 from the file", 30s)) << zun.output();
        EXPECT_EQ(zun.stop(SIGTERM, 20s), 0);
    }
}

} // namespace
