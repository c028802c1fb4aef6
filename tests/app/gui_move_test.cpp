// Boxes moved with the mouse in the program's window, on a display with a
// window manager: in the unlocked patcher two.json (A "t b", B "print two"
// and the save probe, which writes the patcher whenever it is dirty) B is
// dragged with Shift held 30 pixels right and 6 down, which Shift keeps to
// the horizontal: the written file (read with jq) has B 30 to the right at
// its old height and A where it was, and the window shows it as reviewed.
// On a loaded machine: in loaded.json five boxes over five others, each
// pair joined by a cord, and a box that takes 50 ms over each move it hears
// of, so that every step of the drag takes that long, are taken by a band
// and dragged in quick motions 90 right and 30 down: the written file has
// every one of them 90 right and 30 down, the window shows both ends of
// each cord there and none where they were, and the slow box hears of its
// window minimised and restored.
#include "two_boxes_window.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>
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

// The loaded patcher: a0 to a4 at (40 + 70 i, 40), b0 to b4 70 units
// below, a cord from each a's outlet 0 to its b's inlet 0, the slow box w
// at (40, 200) and the save probe out of the band's way.
std::string loaded_file()
{
    std::string folder = std::string(getenv("HOME")) + "/windows";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/loaded.json";
    std::ostringstream j;
    j << R"({"patcher": {"rect": [120, 140, 500, 400], "locked": 0, "boxes": [)";
    for (int i = 0; i < 5; i++)
        for (const char *row : {"a", "b"})
            j << R"({"box": {"zunclass": "newobj", "id": ")" << row << i << R"(", "text": "+ 1", "patching_rect": [)"
              << 40 + 70 * i << ", " << (*row == 'a' ? 40 : 110) << ", 40, 20]}}, ";
    j << R"({"box": {"zunclass": "zunwatchbox", "id": "w", "patching_rect": [40, 200, 40, 20],)"
      << R"( "zunwatchbox_delay": 50}}, )"
      << R"({"box": {"zunclass": "newobj", "id": "probe", "text": "zunsaveprobe",)"
      << R"( "patching_rect": [300, 300, 100, 20]}}], "lines": [)";
    for (int i = 0; i < 5; i++)
        j << (i ? ", " : "") << R"({"patchline": {"source": ["a)" << i << R"(", 0], "destination": ["b)" << i
          << R"(", 0]}})";
    j << "]}}";
    std::ofstream(file) << j.str();
    return file;
}

// Whether the capture has a dark pixel (a cord's) in the rectangle.
bool dark_within(const std::string &picture, int x, int y, int w, int h)
{
    std::ostringstream crop;
    crop << w << "x" << h << "+" << x << "+" << y;
    std::istringstream pixels(run_tool({"convert", picture, "-crop", crop.str(), "-depth", "8", "txt:-"}, "").out);
    std::string line;
    while (std::getline(pixels, line)) {
        int r = 255, g = 255, b = 255;
        size_t open = line.find(": (");
        if (open != std::string::npos && std::sscanf(line.c_str() + open, ": (%d,%d,%d", &r, &g, &b) == 3 &&
            r < 110 && g < 110 && b < 110)
            return true;
    }
    return false;
}

TEST_F(MoveWindow, ADragOfManyBoxesWhoseStepsAreSlowEndsWhereTheButtonIsReleased)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    std::string file = loaded_file();
    auto zun = start_program(x, {file});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^loaded$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_FALSE(capture_window(x, id, "move_loaded_settled", &why).empty()) << why;
    const WindowGeometry origin = canvas_origin(x, id);
    ASSERT_GE(origin.x, 0);
    auto at = [&](int cx, int cy) { return std::vector<std::string>{std::to_string(origin.x + cx), std::to_string(origin.y + cy)}; };
    auto xdotool = [&](std::vector<std::string> argv) {
        argv.insert(argv.begin(), "xdotool");
        run_tool(argv, x.display());
    };
    auto press_at = [&](int cx, int cy) {
        std::vector<std::string> move{"mousemove"};
        for (const std::string &v : at(cx, cy))
            move.push_back(v);
        xdotool(move);
        usleep(150 * 1000);
        xdotool({"mousedown", "1"});
        usleep(150 * 1000);
    };
    // One run of motions, as fast as the tool sends them.
    auto motions = [&](int cx, int cy, int dx, int dy, int steps) {
        std::vector<std::string> argv;
        for (int i = 1; i <= steps; i++) {
            argv.push_back("mousemove");
            for (const std::string &v : at(cx + dx * i, cy + dy * i))
                argv.push_back(v);
        }
        xdotool(argv);
    };

    // The band from the empty corner over both rows and the slow box.
    press_at(10, 10);
    motions(10, 10, 40, 22, 10);
    usleep(200 * 1000);
    xdotool({"mouseup", "1"});
    usleep(300 * 1000);
    // a0's body, then 30 quick motions of 3 right and 1 down, released at
    // once: the box hears of each step 50 ms late.
    press_at(60, 50);
    motions(60, 50, 3, 1, 30);
    xdotool({"mouseup", "1"});

    auto moved_rect = [&](const char *row, int i) {
        return "[" + std::to_string(40 + 70 * i + 90) + "," + std::to_string((*row == 'a' ? 40 : 110) + 30) +
               ",40,20]";
    };
    std::string seen;
    auto arrived = [&] {
        seen = rect_in(file, "b4");
        return seen == moved_rect("b", 4);
    };
    ASSERT_TRUE(wait_until(arrived, 30s, [&] { return "b4 at " + seen; }, &why)) << why << "\n" << zun->output();
    for (int i = 0; i < 5; i++)
        for (const char *row : {"a", "b"})
            EXPECT_EQ(rect_in(file, row + std::to_string(i)), moved_rect(row, i)) << row << i;
    EXPECT_EQ(rect_in(file, "w"), "[130,230,40,20]");
    EXPECT_EQ(rect_in(file, "probe"), "[300,300,100,20]") << "outside the band";

    // A click on the empty canvas leaves the boxes unselected; the capture's
    // canvas starts below the menu bar.
    press_at(450, 250);
    xdotool({"mouseup", "1"});
    std::string picture = capture_window(x, id, "move_loaded", &why);
    ASSERT_FALSE(picture.empty()) << why;
    for (int i = 0; i < 5; i++) {
        int left = 40 + 70 * i;
        EXPECT_TRUE(dark_within(picture, left + 90 - 2, k_bar + 70 + 20 + 3, 16, 2)) << "the cord leaves a" << i;
        EXPECT_TRUE(dark_within(picture, left + 90 - 2, k_bar + 140 - 4, 16, 2)) << "the cord reaches b" << i;
        EXPECT_FALSE(dark_within(picture, left - 2, k_bar + 40 + 20 + 3, 16, 2)) << "nothing left below a" << i;
        EXPECT_FALSE(dark_within(picture, left - 2, k_bar + 110 - 4, 16, 2)) << "nothing left above b" << i;
    }

    // The slow box hears of its window minimised and restored.
    auto visible_lines = [&](const std::string &line) {
        zun->wait_for_line("(output so far)", 50ms);
        std::istringstream out(zun->output());
        int n = 0;
        for (std::string l; std::getline(out, l);)
            n += l == line;
        return n;
    };
    int shown = visible_lines("zunwatchbox: w visible 1");
    xdotool({"windowminimize", id});
    EXPECT_TRUE(wait_until([&] { return visible_lines("zunwatchbox: w visible 0") > 0; }, 10s,
                           [&] { return zun->output(); }, &why))
        << why;
    xdotool({"windowactivate", id});
    EXPECT_TRUE(wait_until([&] { return visible_lines("zunwatchbox: w visible 1") > shown; }, 10s,
                           [&] { return zun->output(); }, &why))
        << why;
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
