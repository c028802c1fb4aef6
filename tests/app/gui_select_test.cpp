// A plug-in selecting boxes and picturing one in the program's patcher
// window, on a display with a window manager: the plug-in sets the view's
// "selectedboxes" to two boxes and reads them back in that order; the
// picture it writes of one box (100 x 20) is a 400 x 80 PNG that pngcheck
// accepts and that matches its reviewed reference, without selection
// marks; taking it leaves the window as it was.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class SelectWindow : public BundlesProgramTest {
protected:
    void TearDown() override
    {
        BundlesProgramTest::TearDown();
        unlink(home("zunselectprobe-box.png").c_str());
    }
    static std::string home(const std::string &name) { return std::string(getenv("HOME")) + "/" + name; }
    static void cue(const char *name) { std::ofstream(home(name)) << "\n"; }

    // select.json: the probe naming obj-2 and obj-3, and three boxes of the
    // window tests' box class, in a window of 400 x 300.
    static std::string select_file()
    {
        std::string folder = home("windows");
        mkdir(folder.c_str(), 0755);
        std::string file = folder + "/select.json";
        auto figure = [](const char *id, int x, int y, int w, int h) {
            std::ostringstream s;
            s << R"({"box": {"zunclass": "zunguibox", "id": ")" << id << R"(", "patching_rect": [)" << x << ", "
              << y << ", " << w << ", " << h << "]}}";
            return s.str();
        };
        std::ofstream(file) << R"({"patcher": {"rect": [120, 140, 400, 300], "boxes": [)"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "zunselectprobe obj-3 obj-2",)"
                            << R"( "patching_rect": [20, 20, 180, 22]}}, )" << figure("obj-2", 20, 80, 100, 20)
                            << ", " << figure("obj-3", 160, 80, 100, 20) << ", " << figure("obj-4", 20, 150, 240, 60)
                            << R"(], "lines": []}})";
        return file;
    }
};

TEST_F(SelectWindow, APluginSelectsTwoBoxesAndPicturesOneLeavingTheWindowAsItWas)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {select_file()});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^select$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();

    // The window has the focus before the first capture: on a loaded
    // machine the window manager may give it only later, which changes the
    // menu bar's looks between the two captures.
    ASSERT_TRUE(give_focus(x, id, 10s, &why)) << why;
    cue("zunselectprobe-select");
    ASSERT_TRUE(zun->wait_for_line("zunselectprobe: selected obj-3 obj-2", 20s)) << zun->output();
    // The selection is painted before the first capture, which a loaded
    // machine may put off for a while.
    std::this_thread::sleep_for(1s);
    ASSERT_FALSE(capture_window(x, id, "select_window_before", &why).empty()) << why;

    cue("zunselectprobe-image");
    ASSERT_TRUE(zun->wait_for_line("zunselectprobe: wrote 400 80", 20s)) << zun->output();
    std::string picture = home("zunselectprobe-box.png");
    ToolResult identified = run_tool({"identify", "-format", "%m %wx%h", picture}, "");
    EXPECT_EQ(identified.status, 0) << identified.out;
    EXPECT_EQ(trimmed(identified.out), "PNG 400x80");
    ToolResult checked = run_tool({"pngcheck", picture}, "");
    EXPECT_EQ(checked.status, 0) << checked.out;
    ASSERT_EQ(run_tool({"cp", picture, gui_work_dir("select_box_image") + "/actual.png"}, "").status, 0);
    publish_picture("select_box_image", "actual.png");
    EXPECT_TRUE(matches_reference("select_box_image"));

    ASSERT_FALSE(capture_window(x, id, "select_window_after", &why).empty()) << why;
    ToolResult same = run_tool({"compare", "-metric", "AE", gui_work_dir("select_window_before") + "/actual.png",
                                gui_work_dir("select_window_after") + "/actual.png", "null:"},
                               "");
    EXPECT_EQ(trimmed(same.out), "0") << "the window changed while the picture was taken";

    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
