// The About box as a person opens it, on a display with a window manager:
// Zun > About shows one locked window of 570 x 486, centred on the screen's
// usable area, with the about picture over the version line as reviewed;
// asking again shows the same window, and after it is closed the next About
// makes it again.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// Where the bar's first title, "Zun", lies in a window.
constexpr int k_bar_y = 12, k_zun_x = 18;

class AboutBox : public ProgramTest {
protected:
    static std::string host_file()
    {
        std::string folder = std::string(getenv("HOME")) + "/about";
        mkdir(folder.c_str(), 0755);
        std::string file = folder + "/host.json";
        std::ofstream(file) << R"({"patcher": {"rect": [40, 40, 320, 200], "toolbarvisible": 0, "boxes": []}})";
        return file;
    }
};

int windows_named(const XServer &x, const std::string &title)
{
    std::string list = run_tool({"wmctrl", "-l"}, x.display()).out;
    int n = 0;
    for (size_t at = 0; (at = list.find(" " + title + "\n", at)) != std::string::npos; at++)
        n++;
    return n;
}

// Zun > About, its first item, chosen with the pointer as a person would:
// the pointer rests on the item, and the button stays down long enough for
// the menu's poll to see it; a missed press is made again. Making the
// About box keeps the program busy a while: the menu may close late.
bool choose_about(const XServer &x, const std::string &window, std::string *why)
{
    for (int attempt = 0; attempt < 3; attempt++) {
        std::string menu;
        for (int click = 0; click < 3 && menu.empty(); click++) {
            give_focus(x, window, 10s, why);
            run_tool({"xdotool", "mousemove", "--window", window, std::to_string(k_zun_x), std::to_string(k_bar_y),
                      "sleep", "0.3", "click", "1"},
                     x.display());
            menu = wait_for_window(x, "^menu$", 7s, why);
        }
        if (menu.empty())
            continue;
        run_tool({"xdotool", "mousemove", "--window", menu, "40", "14", "sleep", "0.5", "mousedown", "1", "sleep",
                  "0.3", "mouseup", "1"},
                 x.display());
        bool closed = wait_until(
            [&] { return run_tool({"xdotool", "search", "--onlyvisible", "--name", "^menu$"}, x.display()).status != 0; },
            15s, [] { return std::string("the menu stays"); }, why);
        if (closed)
            return true;
    }
    return false;
}

TEST_F(AboutBox, ZunAboutShowsOneWindowAndMakesItAgainAfterItClosed)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {host_file()});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string host = wait_for_window(x, "^host$", 30s, &why);
    ASSERT_FALSE(host.empty()) << why << "\nprogram said: " << zun->output();
    if (access("/dev/snd/seq", F_OK) != 0) {
        ASSERT_FALSE(wait_for_window(x, "^Zun$", 30s, &why).empty()) << why;
    }
    ASSERT_TRUE(give_focus(x, host, 10s, &why)) << why;

    ASSERT_TRUE(choose_about(x, host, &why)) << why << "\nprogram said: " << zun->output();
    std::string about = wait_for_window(x, "^ $", 30s, &why);
    ASSERT_FALSE(about.empty()) << why << "\nprogram said: " << zun->output();
    WindowGeometry g = window_geometry(x, about);
    EXPECT_EQ(g.width, 570);
    EXPECT_GE(g.height, 486) << "the content, the menu bar above it";
    EXPECT_TRUE(captured_as_reviewed(x, about, "about_box"));

    // Asked again, the same window comes forward.
    ASSERT_TRUE(give_focus(x, host, 10s, &why)) << why;
    ASSERT_TRUE(choose_about(x, host, &why)) << why;
    usleep(500 * 1000);
    EXPECT_EQ(windows_named(x, " "), 1) << run_tool({"wmctrl", "-l"}, x.display()).out;

    // Closed, and asked for again: a new one.
    ASSERT_TRUE(give_focus(x, about, 10s, &why)) << why;
    run_tool({"xdotool", "key", "--clearmodifiers", "ctrl+w"}, x.display());
    ASSERT_TRUE(wait_until([&] { return windows_named(x, " ") == 0; }, 20s,
                           [&] { return "still listed: " + run_tool({"wmctrl", "-l"}, x.display()).out; }, &why))
        << why;
    ASSERT_TRUE(give_focus(x, host, 10s, &why)) << why;
    ASSERT_TRUE(choose_about(x, host, &why)) << why;
    EXPECT_FALSE(wait_for_window(x, "^ $", 30s, &why).empty()) << why;
    EXPECT_EQ(zun->output().find("no such object"), std::string::npos) << zun->output();
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
