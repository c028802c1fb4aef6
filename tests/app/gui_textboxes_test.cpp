// The message box and the comment, the bundles shipped beside the program,
// as a person uses them, with nothing on the user's search path: on a
// display with a window manager, a message box "hello 1 2" pasted as
// patcher text into an unlocked window, corded to a print box by a drag,
// locked with Ctrl+E and saved with Ctrl+S, prints its text once a click
// on it in the document closed and opened again (in the console and once
// on standard output); an old-format patcher of "#P message" and
// "#P comment" lines shows both as reviewed. Without a display a load-bang
// into a message box prints its text.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// The menu bar's height above a patcher window's canvas.
constexpr int k_bar = 24;

class TextBoxes : public ProgramTest {
protected:
    // The user's settings hold only the console's mirror to standard output.
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        mkdir(settings().c_str(), 0755);
        std::ofstream(settings() + "/zunsearchpaths.txt") << "zun setmirrortoconsole 1;\n";
    }
    void TearDown() override { unlink((settings() + "/zunsearchpaths.txt").c_str()); }

    static std::string settings() { return std::string(getenv("XDG_CONFIG_HOME")) + "/Zun"; }
    static std::string file(const std::string &name, const std::string &text)
    {
        std::string folder = std::string(getenv("HOME")) + "/documents";
        mkdir(folder.c_str(), 0755);
        std::string path = folder + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    static std::string jq(const std::string &filter, const std::string &path)
    {
        ToolResult r = run_tool({"jq", "-c", filter, path}, "");
        return r.status == 0 ? trimmed(r.out) : "";
    }
};

// The number of whole lines of the text equal to line.
int lines_equal(const std::string &text, const std::string &line)
{
    int n = 0;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        n += text.compare(at, nl - at, line) == 0 ? 1 : 0;
    return n;
}

// The bounds of the dark (darker than half) pixels within an area
// "WxH+X+Y" of a picture whose corners are light, relative to the area;
// false when it has none.
bool dark_bounds(const std::string &picture, const std::string &area, int *x, int *y, int *w, int *h)
{
    ToolResult r = run_tool({"convert", picture, "-crop", area, "+repage", "-colorspace", "Gray", "-threshold",
                             "50%", "-format", "%@", "info:"},
                            "");
    // The bounds come last, after any warning (none found: 0x0).
    size_t at = r.out.rfind('\n');
    at = at == std::string::npos ? 0 : at + 1;
    return r.status == 0 && sscanf(r.out.c_str() + at, "%dx%d+%d+%d", w, h, x, y) == 4 && *w > 0 && *h > 0;
}

TEST_F(TextBoxes, APastedMessageBoxCordedLockedSavedAndReopenedPrintsOnAClick)
{
    ZUN_REQUIRE_GUI_TOOLS();
    if (run_tool({"xclip", "-version"}, "").status != 0)
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh)";
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    // An unlocked patcher with a print box at (55, 160), where the pasted
    // message box (copied at 40, 40) lands 15 right of and below its copy:
    // the cord from its outlet runs straight down.
    const std::string doc = file("e2e.json", R"({"patcher": {"rect": [120, 140, 400, 300], "locked": 0, "boxes": [)"
                                             R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "print", )"
                                             R"("patching_rect": [55, 160, 60, 22]}}], "lines": []}})");
    const std::string clip = file("clip.json", R"({"boxes": [{"box": {"zunclass": "message", "id": "obj-9", )"
                                               R"("text": "hello 1 2", "patching_rect": [40, 40, 80, 22]}}], )"
                                               R"("lines": []})");
    // The program's dialogs answered from a file, empty until the test
    // writes the next answer.
    const std::string answers = file("answers.txt", "# the program's dialogs, answered in order\n");
    std::vector<std::string> env = gui_environment(x);
    env.push_back("ZUN_DIALOG_ANSWERS=" + answers);
    Program zun({doc}, env);
    ASSERT_TRUE(zun.started());
    std::string why;
    std::string id = wait_for_window(x, "^e2e$", 60s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun.output();
    // Fresh settings open the console at start-up.
    std::string console = wait_for_window(x, "^Zun$", 30s, &why);
    ASSERT_FALSE(console.empty()) << why;
    ASSERT_TRUE(give_focus(x, id, 20s, &why)) << why;
    WindowGeometry corner = client_corner(x, id);
    ASSERT_GE(corner.x, 0);
    auto move_to = [&](int cx, int cy) {
        run_tool({"xdotool", "mousemove", std::to_string(corner.x + cx), std::to_string(corner.y + k_bar + cy)},
                 x.display());
        std::this_thread::sleep_for(200ms);   // at rest, as a person is before pressing
    };
    auto keys = [&](const char *combination) {
        run_tool({"xdotool", "key", "--clearmodifiers", combination}, x.display());
    };
    // Brings another of the program's windows forward as a person does.
    auto activate = [&](const std::string &window) {
        run_tool({"xdotool", "windowactivate", "--sync", window}, x.display());
        return wait_for_focus(x, {window}, 10s, &why);
    };

    // Ctrl+V pastes the message box the X clipboard holds: the window
    // changes where it lands. A press the window missed is made again, but
    // only after long enough that a slow paste is not pasted twice.
    // (xclip leaves a process behind that serves the clipboard until the
    // server goes: it is not run as a tool whose output is waited for.)
    pid_t xclip = spawn_with({"xclip", "-selection", "clipboard", "-i", clip}, environment_with_display(x.display()), -1);
    ASSERT_GT(xclip, 0);
    int status = -1;
    ASSERT_EQ(waitpid(xclip, &status, 0), xclip);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    move_to(300, 250);
    ASSERT_FALSE(capture_window(x, id, "textboxes_before", &why).empty()) << why;
    const std::string landing = "80x22+55+" + std::to_string(k_bar + 55);
    auto pasted = [&] {
        std::string now = capture_window(x, id, "textboxes_pasted", nullptr);
        return !now.empty() && trimmed(run_tool({"compare", "-metric", "AE", "-extract", landing, now,
                                                 gui_work_dir("textboxes_before") + "/actual.png", "null:"},
                                                "")
                                           .out) != "0";
    };
    bool done = false;
    for (int press = 0; press < 2 && !done; press++) {
        keys("ctrl+v");
        done = wait_until(pasted, 20s, [] { return std::string(); }, nullptr);
    }
    ASSERT_TRUE(done) << zun.output();

    // A drag from its outlet (9 units in from its left edge) to the print
    // box's inlet draws the cord down the strip between the boxes; a drag
    // the window missed is made again.
    auto cord_drawn = [&] {
        std::string now = capture_window(x, id, "textboxes_cord", nullptr);
        int dx, dy, dw, dh;
        return !now.empty() && dark_bounds(now, "16x60+56+" + std::to_string(k_bar + 90), &dx, &dy, &dw, &dh) &&
               dh > 50;
    };
    done = false;
    for (int attempt = 0; attempt < 3 && !done; attempt++) {
        move_to(64, 55 + 20 - 2);
        run_tool({"xdotool", "mousedown", "1"}, x.display());
        move_to(64, 100);
        move_to(64, 150);
        move_to(64, 162);
        run_tool({"xdotool", "mouseup", "1"}, x.display());
        move_to(300, 250);
        done = cord_drawn();
    }
    ASSERT_TRUE(done) << zun.output();

    // Ctrl+E locks and Ctrl+S saves: the file holds the box and the cord.
    keys("ctrl+e");
    auto saved = [&] {
        return jq("[.patcher.boxes[].box | select(.zunclass == \"message\") | .text]", doc) == R"(["hello 1 2"])" &&
               jq(".patcher.lines | length", doc) == "1";
    };
    done = false;
    for (int press = 0; press < 3 && !done; press++) {
        keys("ctrl+s");
        done = wait_until(saved, 5s, [] { return std::string(); }, nullptr);
    }
    ASSERT_TRUE(done) << "saved: " << jq(".", doc) << "\nprogram said: " << zun.output();
    EXPECT_EQ(jq("[.patcher.lines[].patchline | [.source[1], .destination[1]]]", doc), "[[0,0]]");

    // Ctrl+W closes the saved window without a question; Ctrl+O in the
    // console, answered with the file, opens it again.
    auto listed = [&] { return run_tool({"wmctrl", "-l"}, x.display()).out.find(" e2e\n") != std::string::npos; };
    for (int press = 0; press < 3 && listed(); press++) {
        ASSERT_TRUE(activate(id)) << why;
        keys("ctrl+w");
        wait_until([&] { return !listed(); }, 5s, [] { return std::string(); }, nullptr);
    }
    ASSERT_FALSE(listed()) << zun.output();
    std::ofstream(answers, std::ios::app) << "open " << doc << "\n";
    id.clear();
    for (int press = 0; press < 3 && id.empty(); press++) {
        ASSERT_TRUE(activate(console)) << why;
        keys("ctrl+o");
        id = wait_for_window(x, "^e2e$", 10s, &why);
    }
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun.output();

    // Reopened locked: a click on the message box prints its text, in the
    // console under the print box and once on standard output.
    ASSERT_TRUE(give_focus(x, id, 20s, &why)) << why;
    corner = client_corner(x, id);
    bool printed = false;
    for (int click = 0; click < 3 && !printed; click++) {
        move_to(95, 66);
        run_tool({"xdotool", "click", "1"}, x.display());
        printed = zun.wait_for_line("hello 1 2", 10s);
    }
    ASSERT_TRUE(printed) << zun.output();
    zun.wait_for_text("\x01", 1s);   // anything more it writes meanwhile
    EXPECT_EQ(lines_equal(zun.output(), "hello 1 2"), 1) << zun.output();

    // The console's last row, clicked and copied with Ctrl+C, reads as the
    // print box posted it.
    ASSERT_TRUE(activate(console)) << why;
    std::string rows = capture_window(x, console, "textboxes_console", &why);
    ASSERT_FALSE(rows.empty()) << why;
    // The rows' texts in the message column, below its header.
    int dx = 0, dy = 0, dw = 0, dh = 0;
    ASSERT_TRUE(dark_bounds(rows, "200x2000+52+47", &dx, &dy, &dw, &dh)) << rows;
    const int last = 47 + dy + dh;   // just below the last row's text
    std::string copied;
    auto copy = [&] {
        run_tool({"xdotool", "mousemove", "--window", console, "300", std::to_string(last - 5), "click", "1"},
                 x.display());
        std::this_thread::sleep_for(300ms);
        keys("ctrl+c");
        copied = run_tool({"xclip", "-o", "-selection", "clipboard"}, x.display()).out;
        return trimmed(copied) == "print: hello 1 2";
    };
    EXPECT_TRUE(wait_until(copy, 10s, [&] { return "the clipboard holds [" + copied + "]"; }, &why)) << why;
    EXPECT_EQ(zun.stop(SIGTERM, 20s), 0) << zun.output();
}

// old.pat: a load-bang into a message box of two lines (a comma and a
// semicolon in it) into a print box, and a comment wrapped on two lines
// beside them, in the old text format.
std::string old_patcher()
{
    return "zun v2;\n"
           "#N vpatcher 120 140 420 340;\n"
           "#P newex 20 20 60 196617 loadbang;\n"
           "#P message 20 60 110 196617 hello 1 2 \\, \\$1 \\; r1 again;\n"
           "#P newex 20 120 60 196617 print;\n"
           "#P user com 160 100 110 196617 and a two-byte one;\n"
           "#P window linecount 2;\n"
           "#P comment 160 20 110 196617 a comment of the old format \\, wrapped;\n"
           "#P connect 4 0 3 0;\n"
           "#P connect 3 0 2 0;\n"
           "#P pop;\n";
}

TEST_F(TextBoxes, AnOldFormatPatcherShowsItsMessageBoxAndCommentsAsReviewed)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {file("old.pat", old_patcher())});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^old$", 60s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    // The canvas alone, below the menu bar: the frame around it (the
    // toolbar, its looks in an active window) is the window tests' own.
    run_tool({"xdotool", "mousemove", "--window", id, "290", "190"}, x.display());
    EXPECT_TRUE(captured_as_reviewed(x, id, "textboxes_oldformat", 0.005, "3%",
                                     "300x150+0+" + std::to_string(k_bar)));
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

TEST_F(TextBoxes, HeadlessALoadbangIntoAMessageBoxPrintsItsText)
{
    Program zun({file("old.pat", old_patcher())});
    ASSERT_TRUE(zun.started());
    EXPECT_TRUE(zun.wait_for_line("hello 1 2", 30s)) << zun.output();
    EXPECT_TRUE(zun.wait_for_line("\"$\" variable out of range (1)", 10s)) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, 20s), 0) << zun.output();
}

} // namespace
