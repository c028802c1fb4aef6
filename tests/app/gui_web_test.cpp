// Web pages and the documentation window as a person uses them, on a
// display with a window manager and the real web view helper (WebKitGTK,
// no accelerated compositing). A locked patcher with two web view boxes:
// a click on a local page's zunmessage link reaches a print box, a click on
// its zun:openfilefront link opens the help patcher, a box half scrolled out
// of the window shows its page over its visible half only (the reviewed
// picture), and a helper killed leaves the program running with one line
// said. "showdoc" twice gives one documentation window, whose search field
// shows a typed search's result page. A reference window moved and closed
// opens where it was left after the program starts again.
#include "gui_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// The menu bar's height above a patcher window's canvas.
constexpr int k_bar = 24;

class WebWindows : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        folder = std::string(getenv("HOME")) + "/web";
        mkdir(folder.c_str(), 0755);
        mkdir(settings().c_str(), 0755);
        // The console mirrored to standard output; the test's folder on the search path.
        std::ofstream(settings() + "/zunsearchpaths.txt")
            << "zun setmirrortoconsole 1;\nzun setsearchpath 1 \"" << folder << "\" \"<none>\";\n";
    }
    void TearDown() override { unlink((settings() + "/zunsearchpaths.txt").c_str()); }

    static std::string settings() { return std::string(getenv("XDG_CONFIG_HOME")) + "/Zun"; }
    std::string write(const std::string &name, const std::string &text)
    {
        std::string path = folder + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // A patcher that sends its lines to the zun object as it loads.
    std::string loader(const std::string &name, const std::string &lines)
    {
        return write(name, R"({"patcher": {"rect": [900, 700, 200, 100], "toolbarvisible": 0, "boxes": [)"
                           R"({"box": {"zunclass": "newobj", "id": "lb", "text": "loadbang", "patching_rect": [5, 5, 60, 20]}},)"
                           R"({"box": {"zunclass": "message", "id": "m", "text": ")" +
                               lines + R"(", "patching_rect": [5, 35, 150, 20]}}],)"
                           R"( "lines": [{"patchline": {"source": ["lb", 0], "destination": ["m", 0]}}]}})");
    }
    // The window manager's titles, one a line.
    static std::string titles(const XServer &x) { return run_tool({"wmctrl", "-l"}, x.display()).out; }
    static int count_of(const std::string &text, const std::string &what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            n++;
        return n;
    }

    std::string folder;
};

// The helper the program started: its child of that name.
pid_t helper_of(pid_t program)
{
    std::ifstream children("/proc/" + std::to_string(program) + "/task/" + std::to_string(program) + "/children");
    pid_t pid;
    while (children >> pid) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        comm >> name;
        if (name == "zun-webhelper")
            return pid;
    }
    return 0;
}

TEST_F(WebWindows, PagesInBoxesSendTheirLinksShowTheirVisiblePartAndOutliveTheirHelper)
{
    ZUN_REQUIRE_GUI_TOOLS();
    write("links.html", R"(<html><head><title>Links</title><style>
        body { margin: 0; background: #ffffff; font: 14px sans-serif; }
        a { display: block; width: 260px; height: 40px; margin: 10px; background: #dde4ff; }
        </style></head><body>
        <a href="zunmessage:set/1/2.5/abc">zunmessage</a>
        <a href="zun:openfilefront/webhelp.zunhelp/webhelp.zunhelp">help</a>
        </body></html>)");
    write("half.html", R"(<html><head><title>Half</title></head>
        <body style="margin: 0; background: #2f8f5f;"><div style="margin: 20px; width: 100px; height: 60px;
        background: #f0d020;"></div></body></html>)");
    write("webhelp.zunhelp", R"({"patcher": {"rect": [600, 80, 200, 120], "boxes": []}})");
    std::string page = "file://" + folder;
    std::string patcher = write(
        "web.json", R"({"patcher": {"rect": [60, 60, 420, 300], "toolbarvisible": 0, "boxes": [)"
                    R"({"box": {"zunclass": "jweb", "id": "links", "patching_rect": [10, 10, 290, 120],)"
                    R"( "url": ")" + page + R"(/links.html"}},)"
                    R"({"box": {"zunclass": "jweb", "id": "half", "patching_rect": [10, 200, 200, 200],)"
                    R"( "url": ")" + page + R"(/half.html"}},)"
                    R"({"box": {"zunclass": "newobj", "id": "p", "text": "print web", "patching_rect": [320, 10, 70, 20]}}],)"
                    R"( "lines": [{"patchline": {"source": ["links", 0], "destination": ["p", 0]}}]}})");
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {patcher});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^web$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_TRUE(zun->wait_for_line("title Links", 30s)) << zun->output();
    ASSERT_TRUE(give_focus(x, id, 10s, &why)) << why;
    WindowGeometry g = client_corner(x, id);
    // The first link, 10 pixels into the page, which starts 10 into the canvas.
    run_tool({"xdotool", "mousemove", std::to_string(g.x + 10 + 40), std::to_string(g.y + k_bar + 10 + 30), "click",
              "1"},
             x.display());
    EXPECT_TRUE(zun->wait_for_line("zunmessage set 1 2.5 abc", 15s)) << zun->output();
    run_tool({"xdotool", "mousemove", std::to_string(g.x + 10 + 40), std::to_string(g.y + k_bar + 10 + 80), "click",
              "1"},
             x.display());
    EXPECT_TRUE(wait_until([&] { return titles(x).find("webhelp") != std::string::npos; }, 15s,
                           [&] { return titles(x); }, &why))
        << why << zun->output();
    // The lower box reaches past the window's bottom: its page covers what shows.
    EXPECT_TRUE(zun->wait_for_line("title Links", 1s));
    EXPECT_TRUE(captured_as_reviewed(x, id, "web_half_scrolled"));
    // The helper killed: the program stays, says so once, and shows placeholders.
    pid_t helper = helper_of(zun->pid());
    ASSERT_GT(helper, 0);
    kill(helper, SIGKILL);
    EXPECT_TRUE(zun->wait_for_text("jweb: the web view helper has ended", 10s)) << zun->output();
    // Said once: the mirror repeats a line posted without an object on
    // standard output, so one line shows there at most twice, and no more
    // come as the boxes go to their placeholders.
    std::this_thread::sleep_for(200ms);
    zun->wait_for_text("never said", 200ms);
    int said = count_of(zun->output(), "the web view helper has ended");
    std::this_thread::sleep_for(800ms);
    zun->wait_for_text("never said", 200ms);
    EXPECT_TRUE(zun->running());
    EXPECT_LE(said, 2) << zun->output();
    EXPECT_EQ(count_of(zun->output(), "the web view helper has ended"), said) << zun->output();
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

TEST_F(WebWindows, OneDocumentationWindowShowsTheSearchTyped)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {loader("twice.json", "; zun showdoc docintro.zunvig.xml; zun showdoc docintro.zunvig.xml")});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^Documentation: Getting Started$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(count_of(titles(x), "Documentation"), 1) << titles(x);
    ASSERT_TRUE(give_focus(x, id, 10s, &why)) << why;
    WindowGeometry g = client_corner(x, id);
    run_tool({"xdotool", "mousemove", std::to_string(g.x + 100), std::to_string(g.y + k_bar + 10), "click", "1"},
             x.display());
    std::this_thread::sleep_for(300ms);
    run_tool({"xdotool", "type", "--delay", "30", "jweb"}, x.display());
    run_tool({"xdotool", "key", "Return"}, x.display());
    EXPECT_FALSE(wait_for_window(x, "^Documentation: Search Results$", 20s, &why).empty())
        << why << titles(x) << zun->output();
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

TEST_F(WebWindows, AMovedReferenceWindowOpensThereAgainAfterARestart)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    std::string patcher = loader("reference.json", "; zun showdoc jweb.zunref.xml reference");
    WindowGeometry moved;
    {
        auto zun = start_program(x, {patcher});
        std::string why;
        std::string id = wait_for_window(x, "^Documentation: jweb$", 30s, &why);
        ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
        run_tool({"xdotool", "windowmove", "--sync", id, "230", "170"}, x.display());
        std::this_thread::sleep_for(500ms);
        moved = client_corner(x, id);
        ASSERT_TRUE(give_focus(x, id, 10s, &why)) << why;
        run_tool({"xdotool", "key", "ctrl+w"}, x.display());
        EXPECT_TRUE(wait_until([&] { return titles(x).find("Documentation") == std::string::npos; }, 10s,
                               [&] { return titles(x); }, &why))
            << why;
        EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
    }
    auto zun = start_program(x, {patcher});
    std::string why;
    std::string id = wait_for_window(x, "^Documentation: jweb$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    std::this_thread::sleep_for(500ms);
    WindowGeometry again = client_corner(x, id);
    // Where it was left, not where the style opens by default (500, 100).
    // The window is placed by its frame's corner and read by its client's,
    // so it comes back lower and righter by at most the window manager's
    // title bar and border.
    EXPECT_GE(again.x, moved.x - 2);
    EXPECT_LE(again.x, moved.x + 30);
    EXPECT_GE(again.y, moved.y - 2);
    EXPECT_LE(again.y, moved.y + 30);
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
