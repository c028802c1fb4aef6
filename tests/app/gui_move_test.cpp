// Boxes moved with the mouse in the program's window, on a display with a
// window manager: in the unlocked patcher two.json (A "t b", B "print two"
// and the save probe, which writes the patcher whenever it is dirty) B is
// dragged with Shift held 30 pixels right and 6 down, which Shift keeps to
// the horizontal: the written file (read with jq) has B 30 to the right at
// its old height and A where it was, and the window shows it as reviewed.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// The menu bar's height above a patcher window's canvas.
constexpr int k_bar = 24;

class MoveWindow : public BundlesProgramTest {
protected:
    static std::string two_file()
    {
        std::string folder = std::string(getenv("HOME")) + "/windows";
        mkdir(folder.c_str(), 0755);
        std::string file = folder + "/two.json";
        std::ofstream(file) << R"({"patcher": {"rect": [120, 140, 400, 300], "locked": 0, "boxes": [)"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "t b",)"
                            << R"( "patching_rect": [40, 40, 40, 22]}}, )"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "print two",)"
                            << R"( "patching_rect": [40, 160, 80, 22]}}, )"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-3", "text": "zunsaveprobe",)"
                            << R"( "patching_rect": [200, 40, 100, 22]}})"
                            << R"(], "lines": []}})";
        return file;
    }
    // The patching rectangle of a box in the file as jq prints it compactly.
    static std::string rect_in(const std::string &file, const std::string &id)
    {
        return trimmed(run_tool({"jq", "-c",
                                 "[.patcher.boxes[].box | select(.id == \"" + id + "\") | .patching_rect][0]", file},
                                "")
                           .out);
    }
};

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
    std::string info = run_tool({"xwininfo", "-id", id}, x.display()).out;
    auto value = [&](const std::string &key) {
        size_t at = info.find(key);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + key.size());
    };
    int left = value("Absolute upper-left X:"), top = value("Absolute upper-left Y:") + k_bar;
    ASSERT_GE(left, 0) << info;
    auto move_to = [&](int cx, int cy) {
        run_tool({"xdotool", "mousemove", std::to_string(left + cx), std::to_string(top + cy)}, x.display());
        usleep(150 * 1000);
    };
    auto tool = [&](std::vector<std::string> argv) { run_tool(argv, x.display()); };

    // B's body, away from its inlet and outlet, then the drag in steps with
    // Shift held throughout. A press the program missed moves nothing and
    // is tried again.
    const std::string before = "[40,160,80,22]";
    auto written = [&] { return zun->output().find("zunsaveprobe: wrote") != std::string::npos; };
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
    ASSERT_FALSE(capture_window(x, id, "move_two", &why).empty()) << why;
    EXPECT_TRUE(matches_reference("move_two"));
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
