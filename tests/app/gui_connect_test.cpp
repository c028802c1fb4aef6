// A patch cord drawn with the mouse in the program's window, on a display
// with a window manager: in the unlocked patcher two.json (A "t b", B
// "print two" and the save probe, which writes the patcher whenever it is
// dirty) a drag from A's outlet to B's inlet makes one cord A to B, which
// the written file holds (read with jq), and the window shows it as
// reviewed.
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

class ConnectWindow : public BundlesProgramTest {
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
};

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

    // A's outlet lies at its bottom-left corner, B's inlet at its top-left.
    auto written = [&] { return zun->output().find("zunsaveprobe: wrote") != std::string::npos; };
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
    ASSERT_FALSE(capture_window(x, id, "connect_two", &why).empty()) << why;
    EXPECT_TRUE(matches_reference("connect_two"));
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
