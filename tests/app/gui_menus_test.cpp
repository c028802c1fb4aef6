// The menu bar as a person uses it, on a display with a window manager: a
// patcher opened with its file shows the bar built from the program's
// interface description; File opens and looks as reviewed; choosing
// Options > Overdrive checks it (as the reopened menu shows) and the
// preferences file keeps it after a SIGTERM; the Window menu lists the
// window; Ctrl+W closes it.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// Where the bar's titles lie in the window, as the program's fonts set them.
constexpr int k_bar_y = 12;
constexpr int k_file_x = 74, k_options_x = 244, k_window_x = 321;

class MenuBar : public ProgramTest {
protected:
    // menus.json: a patcher of a window 480 x 360 with two boxes.
    static std::string menus_file()
    {
        std::string folder = std::string(getenv("HOME")) + "/menubar";
        mkdir(folder.c_str(), 0755);
        std::string file = folder + "/menus.json";
        std::ofstream(file) << R"({"patcher": {"rect": [100, 100, 480, 360], "boxes": [)"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang",)"
                            << R"( "patching_rect": [20, 20, 70, 22]}},)"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "print menus",)"
                            << R"( "patching_rect": [20, 80, 90, 22]}}],)"
                            << R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
        return file;
    }
    static std::string preferences_file()
    {
        return std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunpreferences.zunpref";
    }
};

// The window's area of the screen ("WxH+X+Y"), for captures that take the
// menus over it: the X server's own absolute place of the window.
std::string area_of(const XServer &x, const std::string &id)
{
    std::string info = run_tool({"xwininfo", "-id", id}, x.display()).out;
    auto field = [&](const char *label) {
        size_t at = info.find(label);
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + strlen(label));
    };
    std::ostringstream crop;
    crop << field("Width:") << "x" << field("Height:") << "+" << field("Absolute upper-left X:") << "+"
         << field("Absolute upper-left Y:");
    return crop.str();
}

// Clicks the bar's title at x and waits for its menu; the menu's window.
// A click the bar missed (on a loaded machine) is made again, as a person
// would: a menu shows within a second when the click is seen.
std::string open_menu(const XServer &x, const std::string &window, int title_x, std::string *why)
{
    std::string menu;
    for (int click = 0; click < 3 && menu.empty(); click++) {
        run_tool({"xdotool", "mousemove", "--window", window, std::to_string(title_x), std::to_string(k_bar_y),
                  "click", "1"},
                 x.display());
        menu = wait_for_window(x, "^menu$", 7s, why);
    }
    return menu;
}

// Whether a menu is open: its window is shown.
bool menu_shown(const XServer &x)
{
    return run_tool({"xdotool", "search", "--onlyvisible", "--name", "^menu$"}, x.display()).status == 0;
}

bool window_listed(const XServer &x, const char *title)
{
    std::string list = run_tool({"wmctrl", "-l"}, x.display()).out;
    return list.find(std::string(" ") + title + "\n") != std::string::npos;
}

TEST_F(MenuBar, FileOpensOverdriveIsKeptTheWindowIsListedAndCtrlWClosesIt)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {menus_file()});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^menus$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    // Without a MIDI sequencer device the driver's warning opens the console
    // too, and takes the keyboard when it comes second: once it is shown, a
    // click on the patcher's empty canvas gives the keys back to it.
    if (access("/dev/snd/seq", F_OK) != 0) {
        ASSERT_FALSE(wait_for_window(x, "^Zun$", 30s, &why).empty()) << why;
    }
    run_tool({"xdotool", "mousemove", "--window", id, "300", "250", "click", "1"}, x.display());
    ASSERT_TRUE(give_focus(x, id, 10s, &why)) << why;
    EXPECT_TRUE(window_listed(x, "menus"));

    // The bar, with File open over the window.
    std::string menu = open_menu(x, id, k_file_x, &why);
    ASSERT_FALSE(menu.empty()) << why << "\nprogram said: " << zun->output();
    EXPECT_TRUE(captured_as_reviewed(x, "root", "menus_file", 0.005, "2%", area_of(x, id)));
    run_tool({"xdotool", "key", "--clearmodifiers", "Escape"}, x.display());
    ASSERT_TRUE(wait_until([&] { return !menu_shown(x); }, 10s, [] { return std::string("the menu stays"); }, &why));

    // Options > Overdrive, its first item, chosen with the pointer, is
    // checked when Options opens again.
    menu = open_menu(x, id, k_options_x, &why);
    ASSERT_FALSE(menu.empty()) << why;
    // The toolkit's menus read the button by polling it, and take no
    // release in a menu's first moments (the one of the press that opened
    // it): the pointer rests on the item first, and the button stays down
    // long enough for a poll to see it, as a person's press does. A press
    // the menu missed leaves it open, and the person presses again; the
    // item's check below tells a second choice from one.
    bool chosen = false;
    for (int press = 0; press < 3 && !chosen; press++) {
        run_tool({"xdotool", "mousemove", "--window", menu, "40", "14", "sleep", "0.5", "mousedown", "1", "sleep",
                  "0.3", "mouseup", "1"},
                 x.display());
        chosen = wait_until([&] { return !menu_shown(x); }, 4s, [] { return std::string("the menu stays"); }, &why);
    }
    ASSERT_TRUE(chosen) << why << "; the pointer: "
                        << run_tool({"xdotool", "getmouselocation"}, x.display()).out << "; the menu: "
                        << run_tool({"xdotool", "getwindowgeometry", menu}, x.display()).out;
    menu = open_menu(x, id, k_options_x, &why);
    ASSERT_FALSE(menu.empty()) << why;
    EXPECT_TRUE(captured_as_reviewed(x, "root", "menus_options", 0.005, "2%", area_of(x, id)));
    run_tool({"xdotool", "key", "--clearmodifiers", "Escape"}, x.display());
    ASSERT_TRUE(wait_until([&] { return !menu_shown(x); }, 10s, [] { return std::string("the menu stays"); }, &why));

    // The Window menu lists the window by its title.
    menu = open_menu(x, id, k_window_x, &why);
    ASSERT_FALSE(menu.empty()) << why;
    EXPECT_TRUE(captured_as_reviewed(x, "root", "menus_window", 0.005, "2%", area_of(x, id)));
    run_tool({"xdotool", "key", "--clearmodifiers", "Escape"}, x.display());
    ASSERT_TRUE(wait_until([&] { return !menu_shown(x); }, 10s, [] { return std::string("the menu stays"); }, &why));

    // Ctrl+W is Close, for the window with the keyboard.
    ASSERT_TRUE(give_focus(x, id, 10s, &why)) << why;
    run_tool({"xdotool", "key", "--clearmodifiers", "ctrl+w"}, x.display());
    EXPECT_TRUE(wait_until([&] { return !window_listed(x, "menus"); }, 20s,
                           [&] { return "still listed: " + run_tool({"wmctrl", "-l"}, x.display()).out; }, &why))
        << why;

    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
    std::ifstream in(preferences_file());
    std::string prefs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(prefs.find("\"overdrive\" : 1"), std::string::npos) << prefs;
}

} // namespace
