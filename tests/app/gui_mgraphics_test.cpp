// A plug-in box that draws by messages, on a display with a window manager:
// its paint goes through an mgraphics object in relative units (a
// background filled by autofill, a ring and a line) with the image of a
// sketch it drew by GL messages in the middle, and the window shows it as
// reviewed.
#include "gui_session.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class MgraphicsWindow : public BundlesProgramTest {
protected:
    // A 320 x 200 window without a toolbar holding one 240 x 140 box.
    static std::string file()
    {
        std::string folder = std::string(getenv("HOME")) + "/mgraphics";
        mkdir(folder.c_str(), 0755);
        std::string path = folder + "/drawing.json";
        std::ofstream(path) << R"({"patcher": {"rect": [100, 100, 320, 200], "toolbarvisible": 0, "boxes": [)"
                            << R"({"box": {"zunclass": "zunmgraphicsbox", "id": "obj-1",)"
                            << R"( "patching_rect": [40, 30, 240, 140]}}]}})";
        return path;
    }
};

TEST_F(MgraphicsWindow, APluginBoxPaintsThroughMgraphicsWithASketchsImageInside)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {file()});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^drawing$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_TRUE(zun->wait_for_line("zunmgraphicsbox: painted", 20s)) << zun->output();
    EXPECT_TRUE(captured_as_reviewed(x, id, "mgraphics_box"));
    EXPECT_EQ(std::string::npos, zun->output().find("mgraphics:")) << zun->output();
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
