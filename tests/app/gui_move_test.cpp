// Boxes moved with the mouse in the program's window, on a display with a
// window manager: in the unlocked patcher two.json (A "t b", B "print two"
// and the save probe, which writes the patcher whenever it is dirty) B is
// dragged with Shift held 30 pixels right and 6 down, which Shift keeps to
// the horizontal: the written file (read with jq) has B 30 to the right at
// its old height and A where it was, and the window shows it as reviewed.
#include "two_boxes_window.h"

#include <unistd.h>

#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class MoveWindow : public TwoBoxesWindowTest {};

TEST_F(MoveWindow, AShiftDragOfThirtyRightAndSixDownMovesTheBoxOnlyRight)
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
    ASSERT_FALSE(capture_window(x, id, "move_two_settled", &why).empty()) << why;
    const WindowGeometry origin = canvas_origin(x, id);
    const int left = origin.x, top = origin.y;
    ASSERT_GE(left, 0);
    auto move_to = [&](int cx, int cy) {
        run_tool({"xdotool", "mousemove", std::to_string(left + cx), std::to_string(top + cy)}, x.display());
        usleep(150 * 1000);
    };
    auto tool = [&](std::vector<std::string> argv) { run_tool(argv, x.display()); };

    // B's body, away from its inlet and outlet, then the drag in steps with
    // Shift held throughout. A press the program missed moves nothing and
    // is tried again.
    const std::string before = "[40,160,80,22]";
    auto written = [&] { return TwoBoxesWindowTest::written(*zun); };
    for (int attempt = 0; attempt < 3 && !written(); attempt++) {
        move_to(80, 171);
        tool({"xdotool", "keydown", "shift"});
        usleep(150 * 1000);
        tool({"xdotool", "mousedown", "1"});
        usleep(150 * 1000);
        move_to(90, 173);
        move_to(100, 175);
        move_to(110, 177);
        tool({"xdotool", "mouseup", "1"});
        usleep(150 * 1000);
        tool({"xdotool", "keyup", "shift"});
        zun->wait_for_line("zunsaveprobe: wrote", 5s);
    }
    if (!written())
        capture_window(x, id, "move_two_failed", &why);
    ASSERT_TRUE(written()) << zun->output();
    std::string moved;
    auto settled = [&] {
        moved = rect_in(file, "obj-2");
        return moved == "[70,160,80,20]";
    };
    EXPECT_TRUE(wait_until(settled, 10s, [&] { return moved; }, &why)) << why;
    EXPECT_EQ(rect_in(file, "obj-1"), "[40,40,40,20]") << "A stays where it was";
    EXPECT_EQ(trimmed(run_tool({"jq", ".patcher.boxes | length", file}, "").out), "3");

    move_to(390, 270);
    EXPECT_TRUE(captured_as_reviewed(x, id, "move_two"));
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
