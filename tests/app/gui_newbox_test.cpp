// A new object box made as a person makes one, on a display with a window
// manager: an unlocked, empty patcher window reads "Double-click to make a
// new object"; a double click on an empty spot makes an empty object box
// there, and the window looks as reviewed before and after.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// The menu bar's height above a patcher window's canvas.
constexpr int k_bar = 24;

class NewBox : public BundlesProgramTest {
protected:
    // newbox.json: nothing in an unlocked window of 400 x 300.
    static std::string empty_file()
    {
        std::string folder = std::string(getenv("HOME")) + "/windows";
        mkdir(folder.c_str(), 0755);
        std::string file = folder + "/newbox.json";
        std::ofstream(file) << R"({"patcher": {"rect": [120, 140, 400, 300], "locked": 0, "boxes": [], "lines": []}})";
        return file;
    }
};

TEST_F(NewBox, ADoubleClickOnTheEmptyCanvasMakesAnObjectBoxThere)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {empty_file()});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^newbox$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    WindowGeometry corner = client_corner(x, id);
    int left = corner.x, top = corner.y;
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    auto move_to = [&](int cx, int cy) {
        run_tool({"xdotool", "mousemove", std::to_string(left + cx), std::to_string(top + k_bar + cy)}, x.display());
        usleep(200 * 1000);
    };
    move_to(390, 290);
    EXPECT_TRUE(captured_as_reviewed(x, id, "newbox_empty"));

    // The pointer rests before the double click; a double click the server
    // delivered too slowly under load is tried again.
    bool made = false;
    for (int attempt = 0; attempt < 3 && !made; attempt++) {
        move_to(120, 100);
        run_tool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}, x.display());
        move_to(390, 290);
        made = wait_until(
            [&] {
                return !capture_window(x, id, "newbox_made", &why).empty() &&
                       capture_difference("newbox_empty", "newbox_made") != "0";
            },
            5s, [] { return std::string("the window did not change"); }, nullptr);
    }
    ASSERT_TRUE(made) << zun->output();
    usleep(300 * 1000);
    EXPECT_TRUE(captured_as_reviewed(x, id, "newbox_made"));
    // The patcher changed, so a quit would ask whether to save it: the
    // program is ended without that question.
    EXPECT_EQ(zun->stop(SIGKILL, 20s), 128 + SIGKILL) << zun->output();
}

} // namespace
