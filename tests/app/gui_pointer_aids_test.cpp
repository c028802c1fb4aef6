// The clue window, the assistance bubbles and the handles of unlocked views
// in the program's windows, on a display with a window manager, three
// program starts with one reviewed picture each:
// - with "cluewindow_startup" on, the clue window opens at start-up and is
//   listed by the window manager as "Clue"; an old-format patcher (made from
//   arguments) whose load-bang asks the zun object for "definejargon foo bar
//   baz" and "jargon foo" shows foo / bar baz in it, and the patcher's
//   "allowmod" shows the clues file's warning in its message bar;
// - the pointer resting on an inlet of an unlocked view circles it and shows
//   the object's assistance text in a bubble beside it;
// - a hovered box shows its sizing handle and a selected cord its two
//   handles; a box selected in a presentation view shows eight.
#include "two_boxes_window.h"

#include <unistd.h>

#include <fstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class PointerAids : public TwoBoxesWindowTest {
protected:
    static std::string folder()
    {
        std::string f = std::string(getenv("HOME")) + "/aids";
        mkdir(f.c_str(), 0755);
        return f;
    }
    static void write_preferences(const std::string &json)
    {
        std::string prefs = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
        mkdir(prefs.c_str(), 0755);
        std::ofstream(preferences_file()) << json;
    }
    void TearDown() override
    {
        unlink(preferences_file().c_str());
        TwoBoxesWindowTest::TearDown();
    }
    // The area of the screen from the window's client corner, grown.
    static std::string area(const WindowGeometry &corner, int left, int top, int width, int height)
    {
        return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(corner.x - left) + "+" +
               std::to_string(corner.y - top);
    }
};

TEST_F(PointerAids, TheClueWindowOpensAtStartupAndShowsJargonBesideTheAllowmodWarning)
{
    ZUN_REQUIRE_GUI_TOOLS();
    write_preferences(R"({ "preferences" : { "cluewindow_startup" : 1, "zunatstartup" : 0,)"
                      R"( "cluewindow_rect" : [560, 160, 200, 120] } })");
    std::string file = folder() + "/fromargs.pat";
    std::ofstream(file) << "zun v2;\n"
                           "#N vpatcher 100 140 460 340;\n"
                           "#P newex 20 20 60 196617 loadbang;\n"
                           "#P message 20 60 300 196617 \\; zun definejargon foo bar baz \\; zun jargon foo;\n"
                           "#P newex 20 120 140 196617 zunguitest allowmod;\n"
                           "#P connect 2 0 1 0;\n"
                           "#P pop;\n";
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    // The patcher allowed to change asks at quit whether to save it.
    std::string answers = folder() + "/answers.txt";
    std::ofstream(answers) << "button Don't Save\n";
    std::vector<std::string> env = gui_environment(x);
    env.push_back("ZUN_DIALOG_ANSWERS=" + answers);
    auto zun = std::make_unique<Program>(std::vector<std::string>{file}, env);
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string clue = wait_for_window(x, "^Clue$", 30s, &why);
    ASSERT_FALSE(clue.empty()) << why << "\nprogram said: " << zun->output();
    std::string patcher = wait_for_window(x, "^fromargs$", 30s, &why);
    ASSERT_FALSE(patcher.empty()) << why << "\nprogram said: " << zun->output();
    EXPECT_NE(run_tool({"wmctrl", "-l"}, x.display()).out.find(" Clue"), std::string::npos) << "listed as Clue";
    EXPECT_TRUE(zun->wait_for_line("allowmod sent 1", 20s)) << zun->output();
    // Both windows, from the patcher's corner to past the clue window.
    const WindowGeometry corner = client_corner(x, patcher);
    ASSERT_GE(corner.x, 0);
    EXPECT_TRUE(captured_as_reviewed(x, "root", "pointer_aids_clue", 0.005, "3%", area(corner, 10, 40, 700, 260)));
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

TEST_F(PointerAids, ThePointerRestingOnAnInletShowsItsAssistance)
{
    ZUN_REQUIRE_GUI_TOOLS();
    write_preferences(R"({ "preferences" : { "zunatstartup" : 0 } })");
    std::string file = folder() + "/assist.json";
    std::ofstream(file) << R"({"patcher": {"rect": [120, 140, 400, 260], "locked": 0, "boxes": [)"
                        << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "+ 1",)"
                        << R"( "patching_rect": [60, 120, 60, 22]}}], "lines": []}})";
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {file});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^assist$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_FALSE(capture_window(x, id, "pointer_aids_assist_settled", &why).empty()) << why;
    const WindowGeometry origin = canvas_origin(x, id);
    ASSERT_GE(origin.x, 0);
    // Over the left inlet: into the box, then up onto its top edge (clear of
    // the inspector button at the box's left edge).
    for (int y : {140, 131, 121})
        run_tool({"xdotool", "mousemove", std::to_string(origin.x + 68), std::to_string(origin.y + y)}, x.display());
    const WindowGeometry corner = client_corner(x, id);
    EXPECT_TRUE(captured_as_reviewed(x, "root", "pointer_aids_assist", 0.005, "3%", area(corner, 10, 10, 480, 300)));
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

TEST_F(PointerAids, AHoveredBoxASelectedCordAndAPresentationBoxShowTheirHandles)
{
    ZUN_REQUIRE_GUI_TOOLS();
    write_preferences(R"({ "preferences" : { "zunatstartup" : 0 } })");
    std::string shown = folder() + "/shown.json";
    std::ofstream(shown) << R"({"patcher": {"rect": [560, 140, 300, 200], "locked": 0,)"
                         << R"( "openinpresentation": 1, "boxes": [)"
                         << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "t b", "presentation": 1,)"
                         << R"( "patching_rect": [40, 40, 40, 22], "presentation_rect": [80, 70, 100, 40]}}],)"
                         << R"( "lines": []}})";
    // Its load-bang opens the presentation patcher beside it, from boxes
    // beyond the window's right edge (the file's path changes from run to
    // run).
    std::string file = folder() + "/handles.json";
    std::ofstream(file) << R"({"patcher": {"rect": [100, 140, 400, 260], "locked": 0, "boxes": [)"
                        << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "t b",)"
                        << R"( "patching_rect": [40, 40, 40, 22]}}, )"
                        << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "print two",)"
                        << R"( "patching_rect": [40, 160, 80, 22]}}, )"
                        << R"({"box": {"zunclass": "newobj", "id": "obj-3", "text": "loadbang",)"
                        << R"( "patching_rect": [600, 40, 60, 22]}}, )"
                        << R"({"box": {"zunclass": "message", "id": "obj-4", "text": "; zun openfile shownwindow )" << shown
                        << R"(", "patching_rect": [600, 100, 180, 22]}}], "lines": [)"
                        << R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},)"
                        << R"({"patchline": {"source": ["obj-3", 0], "destination": ["obj-4", 0]}}]}})";
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {file});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^handles$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    std::string other = wait_for_window(x, "^shown$", 30s, &why);
    ASSERT_FALSE(other.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_FALSE(capture_window(x, other, "pointer_aids_handles_settled", &why).empty()) << why;
    auto click = [&](const WindowGeometry &o, int cx, int cy) {
        run_tool({"xdotool", "mousemove", std::to_string(o.x + cx), std::to_string(o.y + cy), "click", "1"},
                 x.display());
        usleep(300 * 1000);
    };
    auto move = [&](const WindowGeometry &o, int cx, int cy) {
        run_tool({"xdotool", "mousemove", std::to_string(o.x + cx), std::to_string(o.y + cy)}, x.display());
        usleep(150 * 1000);
    };
    // The presentation box selected, then the cord in the first window, then
    // the pointer at the bottom-right of "print two".
    const WindowGeometry shownOrigin = canvas_origin(x, other), origin = canvas_origin(x, id);
    ASSERT_GE(shownOrigin.x, 0);
    ASSERT_GE(origin.x, 0);
    click(shownOrigin, 130, 80);
    click(origin, 49, 110);
    move(origin, 100, 172);
    move(origin, 118, 176);
    const WindowGeometry corner = client_corner(x, id);
    EXPECT_TRUE(
        captured_as_reviewed(x, "root", "pointer_aids_handles", 0.005, "3%", area(corner, 10, 40, 800, 320)));
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
