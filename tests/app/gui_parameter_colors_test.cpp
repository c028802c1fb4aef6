// A device patcher in a window on a display with a window manager, whose
// stand-in host ("zunfakehost") sends a colour scheme at load-bang: the
// patcher's background follows the host's "surface_bg" through its object
// default, and the window looks as reviewed.
#include "gui_session.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// colors.json: a loadbang cueing the host's scheme, the host and a
// parameter box, in a window of 360 x 200 without a toolbar.
std::string device_file()
{
    std::string folder = std::string(getenv("HOME")) + "/windows";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/colors.json";
    auto object = [](const char *id, const char *text, int x, int y, int w) {
        return R"({"box": {"zunclass": "newobj", "id": ")" + std::string(id) + R"(", "text": ")" + text +
               R"(", "patching_rect": [)" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) +
               ", 22]}}";
    };
    std::ofstream(file) << R"({"patcher": {"rect": [120, 140, 360, 200], "toolbarvisible": 0, "boxes": [)"
                        << object("obj-1", "loadbang", 20, 20, 70) << ", "
                        << object("obj-2", "zuncue colors surface_bg 0.16 0.2 0.28 1. control_fg 1. 1. 1. 1.", 20,
                                  70, 320)
                        << ", " << object("obj-3", "zunfakehost", 20, 120, 90) << ", "
                        << object("obj-4", "zunparamprobe", 140, 120, 110) << R"(], "lines": [)"
                        << R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}, )"
                        << R"({"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}}]}})";
    return file;
}

TEST_F(BundlesProgramTest, ADeviceTakesTheHostsColoursAsReviewed)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {device_file()});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^colors$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    EXPECT_TRUE(captured_as_reviewed(x, id, "parameter_host_colors")) << zun->output();
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
