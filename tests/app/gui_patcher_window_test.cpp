// The program opening a patcher file as a person does, on a display with a
// window manager: one window titled with the file's name (without its
// suffix, as the patcher is named) shows the
// patcher's boxes (object boxes and boxes of the window tests' box class)
// as reviewed, and again as reviewed once the box class has set the view's
// zoom to 2; SIGTERM still quits in order. Without a display the same file
// runs headless: its console lines reach standard output and its patcher
// has no view.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class PatcherWindow : public BundlesProgramTest {
protected:
    void TearDown() override
    {
        BundlesProgramTest::TearDown();
        unlink(zoom_request().c_str());
    }

    // Where the box class looks for the zoom it is asked to set.
    static std::string zoom_request() { return std::string(getenv("HOME")) + "/zunguibox-zoom"; }
    static void ask_for_zoom(const char *zoom) { std::ofstream(zoom_request()) << zoom << "\n"; }

    // demo.json: a loadbang banging a print box, a number box of the
    // operators, and three boxes of the box class at and beside the canvas
    // origin, in a window of 400 x 300 without a toolbar (whose look follows
    // the window's activation, which the pictures leave out).
    static std::string demo_file()
    {
        std::string folder = std::string(getenv("HOME")) + "/windows";
        mkdir(folder.c_str(), 0755);
        std::string file = folder + "/demo.json";
        auto object = [](const char *id, const char *text, int x, int y, int w) {
            std::ostringstream s;
            s << R"({"box": {"zunclass": "newobj", "id": ")" << id << R"(", "text": ")" << text
              << R"(", "patching_rect": [)" << x << ", " << y << ", " << w << ", 22]}}";
            return s.str();
        };
        auto figure = [](const char *id, int x, int y, int w, int h) {
            std::ostringstream s;
            s << R"({"box": {"zunclass": "zunguibox", "id": ")" << id << R"(", "patching_rect": [)" << x << ", "
              << y << ", " << w << ", " << h << "]}}";
            return s.str();
        };
        std::ofstream(file) << R"({"patcher": {"rect": [120, 140, 400, 300], "toolbarvisible": 0, "boxes": [)"
                            << object("obj-1", "loadbang", 20, 20, 70) << ", "
                            << object("obj-2", "print demo", 20, 80, 80) << ", "
                            << object("obj-3", "+ 1", 140, 20, 40) << ", "
                            << figure("obj-4", 140, 80, 80, 60) << ", " << figure("obj-5", 240, 30, 40, 40) << ", "
                            << figure("obj-6", 60, 150, 120, 50) << R"(],)"
                            << R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
        return file;
    }
};

// The windows on the display named exactly title, one identifier a line.
std::string windows_named(const XServer &x, const std::string &title)
{
    return trimmed(run_tool({"xdotool", "search", "--onlyvisible", "--name", title}, x.display()).out);
}

TEST_F(PatcherWindow, AFileOpensInOneWindowTitledWithItsNameAndZoomsAsReviewed)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {demo_file()});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^demo$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    EXPECT_EQ(windows_named(x, "^demo$"), id);
    EXPECT_EQ(trimmed(run_tool({"xprop", "-id", id, "_NET_WM_NAME"}, x.display()).out),
              "_NET_WM_NAME(UTF8_STRING) = \"demo\"");
    // The patcher's 400 x 300 below the menu bar's 24 pixels (the file
    // shows no toolbar).
    WindowGeometry g = window_geometry(x, id);
    EXPECT_EQ(g.width, 400);
    EXPECT_EQ(g.height, 300 + 24);

    EXPECT_TRUE(captured_as_reviewed(x, id, "patcher_window"));

    ask_for_zoom("2");
    ASSERT_TRUE(zun->wait_for_line("zunguibox: zoom 2", 20s)) << zun->output();
    EXPECT_TRUE(captured_as_reviewed(x, id, "patcher_window_zoom2"));
    EXPECT_EQ(windows_named(x, "^demo$"), id);

    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

TEST_F(PatcherWindow, WithoutADisplayTheSameFileRunsHeadless)
{
    Program zun({demo_file()});
    ASSERT_TRUE(zun.started());
    // The console mirrors its lines (the print box's "bang") to standard
    // output only headless.
    ASSERT_TRUE(zun.wait_for_line("bang", 30s)) << zun.output();
    ask_for_zoom("2");
    EXPECT_TRUE(zun.wait_for_line("zunguibox: zoom without a view", 20s)) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, 20s), 0) << zun.output();
}

} // namespace
