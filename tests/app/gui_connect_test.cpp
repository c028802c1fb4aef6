// A patch cord drawn with the mouse in the program's window, on a display
// with a window manager: in the unlocked patcher two.json (A "t b", B
// "print two" and the save probe, which writes the patcher whenever it is
// dirty) a drag from A's outlet to B's inlet makes one cord A to B, which
// the written file holds (read with jq), and the window shows it as
// reviewed.
#include "two_boxes_window.h"

#include <unistd.h>

#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class ConnectWindow : public TwoBoxesWindowTest {};

TEST_F(ConnectWindow, ADragFromAnOutletToAnInletMakesOneCordThatTheFileKeeps)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    std::string file = two_file();
    auto zun = start_program(x, {file});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^two$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_FALSE(capture_window(x, id, "connect_two_settled", &why).empty()) << why;
    const WindowGeometry origin = canvas_origin(x, id);
    const int left = origin.x, top = origin.y;
    ASSERT_GE(left, 0);
    auto move_to = [&](int cx, int cy) {
        run_tool({"xdotool", "mousemove", std::to_string(left + cx), std::to_string(top + cy)}, x.display());
        usleep(150 * 1000);
    };

    // A's outlet lies at its bottom-left corner, B's inlet at its top-left.
    auto written = [&] { return TwoBoxesWindowTest::written(*zun); };
    for (int attempt = 0; attempt < 3 && !written(); attempt++) {
        move_to(48, 60);
        run_tool({"xdotool", "mousedown", "1"}, x.display());
        usleep(150 * 1000);
        move_to(48, 110);
        move_to(48, 150);
        move_to(48, 162);
        run_tool({"xdotool", "mouseup", "1"}, x.display());
        zun->wait_for_line("zunsaveprobe: wrote", 5s);
    }
    if (!written())
        capture_window(x, id, "connect_two_failed", &why);
    ASSERT_TRUE(written()) << zun->output();
    // The file is read until it holds what the last write left.
    const std::string one_cord = R"([[["obj-1",0],["obj-2",0]]])";
    std::string cords;
    auto settled = [&] {
        cords = trimmed(
            run_tool({"jq", "-c", "[.patcher.lines[].patchline | [.source, .destination]]", file}, "").out);
        return cords == one_cord;
    };
    EXPECT_TRUE(wait_until(settled, 10s, [&] { return cords; }, &why)) << why;

    move_to(390, 270);
    EXPECT_TRUE(captured_as_reviewed(x, id, "connect_two"));
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
