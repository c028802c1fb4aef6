// Windows as a person keeps them, on a display with a window manager. A
// patcher saved and reopened three times stands where its file says, its
// client area at the rectangle's corner, the toolbar below the rectangle's
// height and the menu bar above it; the console, open at each quit (by
// SIGTERM or SIGHUP, each in order), opens at the next start. New patchers
// cascade over six places and the seventh takes the first again; the
// pointer moved along an open menu bar opens each menu in turn, and a
// click on the bar after a click in the window opens its menu; Select All
// is greyed in a patcher window's Edit menu (as reviewed), and in the
// console Ctrl+A and Ctrl+C copy every row; an object box hides the grid of
// an unlocked patcher; a line posted reaches standard output once. The
// save question answers Ctrl+C, Ctrl+D and Ctrl+S and stays above the
// console brought forward meanwhile; the save chooser opens with the name
// field taking the keys, a name typed without suffix is saved as a patcher
// file, which the open chooser lists (as reviewed), and Escape cancels it.
// The README's example shows as reviewed and its message boxes send.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// The menu bar above a window's canvas, and the toolbar below it.
constexpr int k_bar = 24, k_toolbar = 26;

class Windows : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        ZUN_REQUIRE_GUI_TOOLS();
        if (run_tool({"xclip", "-version"}, "").status != 0)
            GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh)";
    }
    void TearDown() override
    {
        for (const char *file : {"zunsearchpaths.txt", "zunpreferences.zunpref", "zunwindow.zunpref",
                                 "zundialogpaths.txt"})
            unlink((settings() + file).c_str());
    }

    static std::string home() { return getenv("HOME"); }
    static std::string settings()
    {
        std::string folder = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/";
        mkdir(folder.c_str(), 0755);
        return folder;
    }
    static std::string documents()
    {
        std::string folder = home() + "/documents";
        mkdir(folder.c_str(), 0755);
        return folder;
    }
    static std::string write(const std::string &name, const std::string &text)
    {
        std::string file = documents() + "/" + name;
        std::ofstream(file) << text;
        return file;
    }
    static std::string jq(const std::string &filter, const std::string &file)
    {
        return trimmed(run_tool({"jq", "-c", filter, file}, "").out);
    }
    // What changes when a file is saved anew (it is written beside and
    // renamed over): its inode and time.
    static std::string stamp(const std::string &file)
    {
        struct stat st {};
        if (stat(file.c_str(), &st) != 0)
            return "";
        return std::to_string(st.st_ino) + "." + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    }
    static std::string object(const char *id, const char *text, int x, int y, int w)
    {
        return R"({"box": {"zunclass": "newobj", "id": ")" + std::string(id) + R"(", "text": ")" + text +
               R"(", "patching_rect": [)" + std::to_string(x) + ", " + std::to_string(y) + ", " +
               std::to_string(w) + ", 22]}}";
    }
};

// The x of every visible menu window, left to right.
std::vector<int> menu_lefts(const XServer &x)
{
    std::vector<int> lefts;
    std::string ids = run_tool({"xdotool", "search", "--onlyvisible", "--name", "^menu$"}, x.display()).out;
    for (size_t at = 0, nl; (nl = ids.find('\n', at)) != std::string::npos; at = nl + 1)
        lefts.push_back(client_corner(x, ids.substr(at, nl - at)).x);
    return lefts;
}

// The share of pixels that are not white in an area "WxH+X+Y" of a picture.
double unwhite_share(const std::string &picture, const std::string &area)
{
    ToolResult r = run_tool({"convert", picture, "-crop", area, "+repage", "-colorspace", "Gray", "-threshold",
                             "99%", "-format", "%[fx:1-mean]", "info:"},
                            "");
    return r.status == 0 ? std::atof(r.out.c_str()) : -1;
}

TEST_F(Windows, APatcherReopensWhereItWasSavedAndTheConsoleOpenAtAQuitOpensAgain)
{
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    const std::string file = write("place.zunpat", R"({"patcher": {"rect": [150, 170, 500, 300], "boxes": []}})");
    for (int sig : {SIGTERM, SIGHUP, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        auto zun = start_program(x, {file});
        ASSERT_TRUE(zun->started());
        std::string why;
        std::string id = wait_for_window(x, "^place$", 30s, &why);
        ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
        // Fresh preferences count the console as open at the last quit.
        EXPECT_FALSE(wait_for_window(x, "^Zun$", 30s, &why).empty()) << why;
        const WindowGeometry corner = client_corner(x, id), size = window_geometry(x, id);
        EXPECT_EQ(corner.x, 150);
        EXPECT_EQ(corner.y, 170);
        EXPECT_EQ(size.width, 500);
        EXPECT_EQ(size.height, k_bar + 300 + k_toolbar);

        const std::string before = stamp(file);
        ASSERT_TRUE(give_focus(x, id, 20s, &why)) << why;
        press_keys(x, "ctrl+s");
        EXPECT_TRUE(wait_until([&] { return stamp(file) != before; }, 20s, [] { return "not saved"; }, &why))
            << why << "\nprogram said: " << zun->output();
        EXPECT_EQ(jq("[.patcher.rect, .patcher.defrect]", file), "[[150,170,500,300],[150,170,500,300]]");

        EXPECT_EQ(zun->stop(sig, 20s), 0) << zun->output();
        EXPECT_EQ(jq(".preferences.zunatstartup", preferences_file()), "1");
    }
}

TEST_F(Windows, NewPatchersCascadeTheBarOpensEachMenuAndTheConsoleCopiesEveryRow)
{
    // The console's lines are mirrored to standard output.
    std::ofstream(settings() + "zunsearchpaths.txt") << "zun setmirrortoconsole 1;\n";
    const std::string file = write(
        "start.zunpat", R"({"patcher": {"rect": [560, 60, 500, 300], "locked": 0, "boxes": [)" +
                            object("obj-1", "loadbang", 20, 20, 70) + ", " + object("obj-2", "print hello", 20, 100, 90) +
                            ", " + object("obj-3", "t", 200, 40, 200) +
                            R"(], "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})");
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {file});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^start$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    std::string console = wait_for_window(x, "^Zun$", 30s, &why);
    ASSERT_FALSE(console.empty()) << why;

    // A line posted reaches standard output once: no line repeats the one
    // before it (the print box's text, a MIDI driver's warning).
    ASSERT_TRUE(zun->wait_for_line("bang", 20s)) << zun->output();
    const std::string &out = zun->output();
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos && nl + 1 < out.size(); at = nl + 1) {
        size_t next = out.find('\n', nl + 1);
        EXPECT_NE(out.substr(at, nl - at), out.substr(nl + 1, next == std::string::npos ? next : next - nl - 1))
            << out;
    }

    // The grid shows on the canvas but not inside the box "t", right of its
    // text, within its frame and ports.
    ASSERT_TRUE(give_focus(x, id, 20s, &why)) << why;
    std::string picture = capture_window(x, id, "windows_grid", &why);
    ASSERT_FALSE(picture.empty()) << why;
    EXPECT_EQ(unwhite_share(picture, "170x12+220+" + std::to_string(k_bar + 45)), 0);
    EXPECT_GT(unwhite_share(picture, "170x40+220+" + std::to_string(k_bar + 120)), 0);

    // The pointer along the open bar opens each of its seven menus in turn.
    const WindowGeometry corner = client_corner(x, id);
    auto move_to = [&](int cx, int cy) {
        run_tool({"xdotool", "mousemove", std::to_string(corner.x + cx), std::to_string(corner.y + cy)}, x.display());
    };
    move_to(20, k_bar / 2);
    std::this_thread::sleep_for(200ms);
    run_tool({"xdotool", "click", "1"}, x.display());
    ASSERT_TRUE(wait_until([&] { return !menu_lefts(x).empty(); }, 10s, [] { return "no menu"; }, &why)) << why;
    std::vector<int> opened;
    for (int cx = 20; cx < 480; cx += 6) {
        move_to(cx, k_bar / 2);
        std::this_thread::sleep_for(60ms);
        std::vector<int> now = menu_lefts(x);
        if (now.size() == 1 && (opened.empty() || opened.back() != now[0]))
            opened.push_back(now[0]);
    }
    EXPECT_EQ(opened.size(), 7u) << "menus opened at " << testing::PrintToString(opened);
    EXPECT_TRUE(std::is_sorted(opened.begin(), opened.end())) << testing::PrintToString(opened);
    press_keys(x, "Escape");
    ASSERT_TRUE(wait_until([&] { return menu_lefts(x).empty(); }, 10s, [] { return "the menu stays"; }, &why)) << why;

    // A click on the bar after a click on the canvas opens the menu: the
    // Edit menu of a patcher window has Select All greyed.
    ASSERT_GE(opened.size(), 3u);
    const int edit = opened[2] - corner.x + 10;
    for (int turn = 0; turn < 3; turn++) {
        SCOPED_TRACE(turn);
        move_to(450, 250);
        run_tool({"xdotool", "click", "1"}, x.display());
        std::this_thread::sleep_for(200ms);
        move_to(edit, k_bar / 2);
        run_tool({"xdotool", "click", "1"}, x.display());
        EXPECT_TRUE(wait_until([&] { return menu_lefts(x).size() == 1; }, 3s, [] { return "no menu"; }, &why));
        if (turn == 0) {
            std::string menu = wait_for_window(x, "^menu$", 5s, &why);
            ASSERT_FALSE(menu.empty()) << why;
            EXPECT_TRUE(captured_as_reviewed(x, menu, "menus_edit_patcher"));
        }
        press_keys(x, "Escape");
        wait_until([&] { return menu_lefts(x).empty(); }, 5s, [] { return ""; }, nullptr);
    }

    // In the console Ctrl+A selects every row and Ctrl+C copies them.
    ASSERT_TRUE(give_focus(x, console, 20s, &why)) << why;
    press_keys(x, "ctrl+a");
    press_keys(x, "ctrl+c");
    std::string clip = home() + "/rows.txt";
    std::string rows;
    EXPECT_TRUE(wait_until(
        [&] {
            run_tool({"sh", "-c", "xclip -o -selection clipboard > " + clip}, x.display());
            std::ifstream in(clip);
            rows.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return rows.find("hello: bang") != std::string::npos &&
                   (access("/dev/snd/seq", F_OK) == 0 || rows.find("hostmidi: no MIDI") != std::string::npos);
        },
        10s, [&] { return "the clipboard holds: " + rows; }, &why))
        << why;

    // Seven new patchers: slots 0 to 5 each 25 pixels further in from the
    // work area's corner and the frame, the seventh in slot 0 again.
    std::vector<std::string> untitled;
    for (int n = 1; n <= 7; n++) {
        press_keys(x, "ctrl+n");
        untitled.push_back(wait_for_window(x, "^Untitled" + std::to_string(n) + "$", 20s, &why));
        ASSERT_FALSE(untitled.back().empty()) << why << "\nprogram said: " << zun->output();
    }
    int left = 0, right = 0, top = 0, bottom = 0;
    std::string extents = run_tool({"xprop", "-id", untitled[0], "_NET_FRAME_EXTENTS"}, x.display()).out;
    ASSERT_EQ(sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &left, &right, &top, &bottom),
              4)
        << extents;
    for (int n = 1; n <= 7; n++) {
        const int slot = (n - 1) % 6;
        const WindowGeometry c = client_corner(x, untitled[(size_t)n - 1]);
        EXPECT_EQ(c.x, left + 25 * slot + 25) << "Untitled" << n;
        EXPECT_EQ(c.y, top + 25 * slot + 25) << "Untitled" << n;
    }
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

TEST_F(Windows, QuestionsAnswerByKeyAndStayAboveAndChoosersSaveAndOpenPatchers)
{
    // The windows' save chooser and the open chooser open in a folder of
    // this test's own.
    const std::string saved = documents() + "/saved";
    mkdir(saved.c_str(), 0755);
    std::ofstream(settings() + "zundialogpaths.txt")
        << "zun setdialogpath jwnd \"" << saved << "\";\nzun setdialogpath mopn \"" << saved << "\";\n";
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string console = wait_for_window(x, "^Zun$", 30s, &why);
    ASSERT_FALSE(console.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_TRUE(give_focus(x, console, 20s, &why)) << why;
    std::vector<std::string> untitled;
    for (int n = 1; n <= 2; n++) {
        press_keys(x, "ctrl+n");
        untitled.push_back(wait_for_window(x, "^Untitled" + std::to_string(n) + "$", 20s, &why));
        ASSERT_FALSE(untitled.back().empty()) << why << "\nprogram said: " << zun->output();
    }
    // What Ctrl+V pastes into a patcher, which then has changes.
    run_tool({"sh", "-c",
              "printf '%s' '{\"boxes\": [" + object("obj-1", "t b", 40, 40, 40) +
                  "], \"lines\": []}' | xclip -i -selection clipboard >/dev/null 2>&1"},
             x.display());

    const std::string story = saved + "/story.zunpat";
    struct Case {
        size_t window;       // Untitled1 or 2
        const char *key;     // answering the question
        bool closes;
        bool saves;          // through the save chooser, as story.zunpat
    } cases[] = {{1, "ctrl+c", false, false}, {1, "ctrl+d", true, false}, {0, "ctrl+s", true, true}};
    bool pasted[2] = {false, false};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const std::string &id = untitled[c.window];
        const std::string title = "Untitled" + std::to_string(c.window + 1);
        ASSERT_TRUE(click_focus(x, id, &why)) << why;
        if (!pasted[c.window]) {
            press_keys(x, "ctrl+v");
            pasted[c.window] = true;
        }
        press_keys(x, "ctrl+w");
        std::string question = wait_for_window(x, "before closing", 20s, &why);
        ASSERT_FALSE(question.empty()) << why << "\nprogram said: " << zun->output();
        if (&c == &cases[0]) {
            // The console brought forward meanwhile stays below the question.
            run_tool({"xdotool", "windowactivate", console}, x.display());
            std::this_thread::sleep_for(1s);
            EXPECT_TRUE(above(x, question, console));
        }
        ASSERT_TRUE(give_focus(x, question, 20s, &why)) << why;
        press_keys(x, c.key);
        EXPECT_TRUE(wait_until([&] { return wait_for_window(x, "before closing", 0ms, nullptr).empty(); }, 10s,
                               [] { return "the question stays"; }, &why))
            << why;
        if (c.saves) {
            std::string chooser = wait_for_window(x, "^Save", 20s, &why);
            ASSERT_FALSE(chooser.empty()) << why << "\nprogram said: " << zun->output();
            ASSERT_TRUE(give_focus(x, chooser, 20s, &why)) << why;
            // The name field has the keyboard and the name's stem selected.
            EXPECT_TRUE(captured_as_reviewed(x, chooser, "save_chooser_name", 0.005, "3%", "560x24+30+426"));
            run_tool({"xdotool", "type", "--delay", "60", "story"}, x.display());
            // Return goes again while the chooser stays: in about one run of
            // twenty here it kept the name typed and did not take a Return.
            bool saved_once = false;
            for (int press = 0; press < 2 && !saved_once; press++) {
                press_keys(x, "Return");
                saved_once = wait_until([&] { return !stamp(story).empty(); }, 8s, [] { return ""; }, nullptr);
            }
            EXPECT_TRUE(saved_once) << "the folder holds: " << run_tool({"ls", saved}, "").out;
            EXPECT_EQ(jq("[.patcher.boxes[].box.text]", story), R"(["t b"])");
        }
        EXPECT_EQ(wait_until([&] { return !window_listed(x, c.saves ? "story" : title) &&
                                          !window_listed(x, title); },
                             c.closes ? 20s : 2s, [] { return ""; }, nullptr),
                  c.closes)
            << run_tool({"wmctrl", "-l"}, x.display()).out;
    }

    // The open chooser lists the saved patcher; Escape cancels it.
    ASSERT_TRUE(give_focus(x, console, 20s, &why)) << why;
    press_keys(x, "ctrl+o");
    std::string chooser = wait_for_window(x, "^Open", 20s, &why);
    ASSERT_FALSE(chooser.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_TRUE(give_focus(x, chooser, 20s, &why)) << why;
    // The names in the list, left of the sizes and dates.
    EXPECT_TRUE(captured_as_reviewed(x, chooser, "open_chooser", 0.005, "3%", "300x66+10+75"));
    press_keys(x, "Escape");
    EXPECT_TRUE(wait_until([&] { return wait_for_window(x, "^Open", 0ms, nullptr).empty(); }, 10s,
                           [] { return "the chooser stays"; }, &why))
        << why;
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

// The README's example in a window: the message box the load-bang sends
// prints, the patcher looks as reviewed, and a click on the message box "2
// 3" sends it into "+", which prints 5.
TEST_F(Windows, TheExampleLooksAsReviewedAndItsMessageBoxesSend)
{
    std::ofstream(settings() + "zunsearchpaths.txt") << "zun setmirrortoconsole 1;\n";
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {ZUN_SOURCE_DIR "/examples/hello.zunpat"});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^hello$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    EXPECT_TRUE(zun->wait_for_line("hello world", 20s)) << zun->output();
    ASSERT_TRUE(give_focus(x, id, 20s, &why)) << why;
    run_tool({"xdotool", "mousemove", "--window", id, "470", "310"}, x.display());   // no caption in the picture
    EXPECT_TRUE(captured_as_reviewed(x, id, "example_hello"));
    const WindowGeometry corner = client_corner(x, id);
    run_tool({"xdotool", "mousemove", std::to_string(corner.x + 235), std::to_string(corner.y + k_bar + 71), "click",
              "1"},
             x.display());
    EXPECT_TRUE(zun->wait_for_line("5", 20s)) << zun->output();
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
