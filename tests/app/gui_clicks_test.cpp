// The program operated with the mouse and keys as a person does, on a
// display with a window manager. In a locked patcher the window tests' box
// class tells what it hears: presses at points from its top-left corner in
// canvas units at zoom 1 and 2 with the modifier bits, nothing for a press
// outside it, the context menu (not the press) for a Super-click, keys while
// it has the focus, which Escape gives back to the view, and drags reported
// as deltas with the pointer put back where the press was. In an unlocked
// patcher a rubber band selects two boxes and a Ctrl-click reaches the box,
// and the window, with its selection and cord, looks as reviewed. Every
// click, key and release is made once and must be heard: the program hands
// on the events that its own questions to the X server left waiting, where
// they once waited for the next event (a slow run lost a release so).
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// The menu bar's height above a patcher window's canvas.
constexpr int k_bar = 24;

// The box class's boxes and cords in a patcher file of a 400 x 300 window.
std::string patcher_file(const std::string &name, const std::string &boxes, const std::string &lines,
                         const std::string &extra)
{
    std::string folder = std::string(getenv("HOME")) + "/windows";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/" + name + ".json";
    std::ofstream(file) << R"({"patcher": {"rect": [120, 140, 400, 300], "boxes": [)" << boxes
                        << R"(], "lines": [)" << lines << "]" << extra << "}}";
    return file;
}

std::string figure(const char *id, int x, int y, int w, int h, const char *extra = "")
{
    std::ostringstream s;
    s << R"({"box": {"zunclass": "zunguibox", "id": ")" << id << R"(", "patching_rect": [)" << x << ", " << y << ", "
      << w << ", " << h << "]" << extra << "}}";
    return s.str();
}

class Clicks : public BundlesWindowTest {
protected:
    void SetUp() override
    {
        BundlesWindowTest::SetUp();
        if (IsSkipped())
            return;
        ZUN_REQUIRE_GUI_TOOLS();
    }
    void TearDown() override
    {
        BundlesWindowTest::TearDown();
        unlink(zoom_request().c_str());
    }
    static std::string zoom_request() { return std::string(getenv("HOME")) + "/zunguibox-zoom"; }

    // Moves the pointer to the canvas's pixel (x, y), below the menu bar.
    void move_to(int x, int y)
    {
        tool({"xdotool", "mousemove", std::to_string(left_ + x), std::to_string(top_ + k_bar + y)});
    }
    void tool(std::vector<std::string> argv) { run_tool(argv, x_->display()); }
    // Moves the pointer to the canvas's pixel (x, y) and clicks there,
    // with the keys held (xdotool's names).
    void click_at(int x, int y, const std::vector<std::string> &keys = {}, const char *button = "1")
    {
        move_to(x, y);
        for (const std::string &k : keys)
            tool({"xdotool", "keydown", k});
        settle();
        tool({"xdotool", "click", button});
        settle();
        for (const std::string &k : keys)
            tool({"xdotool", "keyup", k});
    }
    // The program's new lines (from the mark) once text is among them.
    bool heard(size_t mark, const std::string &text, std::chrono::milliseconds timeout = 10s)
    {
        return wait_until([&] {
            zun_->wait_for_text("\x01", 20ms);   // reads what the program wrote
            return zun_->output().find(text, mark) != std::string::npos;
        }, timeout, [&] { return zun_->output().substr(mark); }, nullptr);
    }
    // Clicks at the canvas's pixel (x, y); true once the program's new
    // lines (from the mark) have text.
    bool click_heard(size_t mark, int x, int y, const std::string &text)
    {
        click_at(x, y);
        return heard(mark, text);
    }
    std::string since(size_t mark) { return zun_->output().substr(mark); }
    size_t mark() { return zun_->output().size(); }
    // Lets the program handle what the server sent before the next step.
    static void settle() { usleep(150 * 1000); }

};

TEST_F(Clicks, ALockedBoxHearsPressesAtCanvasPointsKeysAndDeltas)
{
    open(patcher_file("clicks",
                      figure("obj-1", 150, 110, 80, 60) + ", " +
                          figure("obj-2", 20, 200, 60, 40, R"(, "zunguibox_dragdelta": 1)"),
                      "", ""),
         "clicks");
    struct Case {
        const char *what;
        int x, y;                        // canvas pixels
        std::vector<std::string> keys;   // held
        const char *heard;               // expected, or empty for nothing
    } zoom1[] = {
        {"inside", 160, 116, {}, "obj-1 mousedown 10 6 16"},
        {"outside", 300, 40, {}, ""},
        {"with Alt", 190, 130, {"alt"}, "obj-1 mousedown 40 20 24"},
        {"at the corner", 150, 110, {}, "obj-1 mousedown 0 0 16"},
    };
    for (const Case &c : zoom1) {
        if (!*c.heard) {
            size_t m = mark();
            click_at(c.x, c.y, c.keys);
            settle();
            EXPECT_EQ(since(m).find("mousedown"), std::string::npos) << c.what << "\n" << since(m);
            continue;
        }
        // The box hears the press and the release of one click.
        std::string up = std::string(c.heard).replace(std::string(c.heard).find("mousedown"), 9, "mouseup");
        size_t m = mark();
        click_at(c.x, c.y, c.keys);
        EXPECT_TRUE(heard(m, c.heard)) << c.what << "\n" << since(m);
        EXPECT_TRUE(heard(m, up)) << c.what << "\n" << since(m);
    }

    // Super makes the click the context menu's: the menu's first item is
    // chosen, and the box hears no press.
    size_t m = mark();
    click_at(170, 120, {"super"});
    std::string why;
    ASSERT_FALSE(wait_for_window(*x_, "^menu$", 20s, &why).empty()) << why << "\n" << since(m);
    settle();
    tool({"xdotool", "key", "Down"});
    tool({"xdotool", "key", "Return"});
    EXPECT_TRUE(heard(m, "zunguibox: chose 1")) << since(m);
    EXPECT_EQ(since(m).find("mousedown"), std::string::npos) << since(m);
    // The menu's window goes before the next clicks, which would reach it.
    auto menu_gone = [&] {
        return trimmed(run_tool({"xdotool", "search", "--onlyvisible", "--name", "^menu$"}, x_->display()).out).empty();
    };
    ASSERT_TRUE(wait_until(menu_gone, 20s, [] { return std::string("the menu stays"); }, &why)) << why;

    // A click on the empty canvas takes the focus from the box; a click on
    // the box gives it back, and keys reach the box until Escape gives the
    // focus to the view.
    m = mark();
    EXPECT_TRUE(click_heard(m, 300, 40, "obj-1 focuslost")) << since(m);
    m = mark();
    EXPECT_TRUE(click_heard(m, 160, 116, "obj-1 focusgained")) << since(m);
    tool({"xdotool", "key", "x"});
    EXPECT_TRUE(heard(m, "obj-1 key 120 0 120")) << since(m);
    tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(heard(m, "obj-1 focuslost")) << since(m);
    tool({"xdotool", "key", "y"});
    settle();
    EXPECT_EQ(since(m).find("key 121"), std::string::npos) << since(m);
    EXPECT_EQ(since(m).find("focusgained", since(m).find("focusgained") + 1), std::string::npos) << since(m);

    // Deltas: the pointer goes back to the press at the release.
    m = mark();
    move_to(40, 220);
    settle();
    tool({"xdotool", "mousedown", "1"});
    settle();
    tool({"xdotool", "mousemove_relative", "--", "30", "0"});
    settle();
    tool({"xdotool", "mousemove_relative", "--", "0", "-12"});
    settle();
    tool({"xdotool", "mouseup", "1"});
    EXPECT_TRUE(heard(m, "obj-2 mouseup 20 20 16")) << since(m);
    EXPECT_NE(since(m).find("obj-2 mousedragdelta 30 0 16"), std::string::npos) << since(m);
    EXPECT_NE(since(m).find("obj-2 mousedragdelta 0 -12 16"), std::string::npos) << since(m);
    EXPECT_EQ(since(m).find("obj-2 mousedrag "), std::string::npos) << since(m);
    std::string where = run_tool({"xdotool", "getmouselocation", "--shell"}, x_->display()).out;
    EXPECT_NE(where.find("X=" + std::to_string(left_ + 40) + "\n"), std::string::npos) << where;
    EXPECT_NE(where.find("Y=" + std::to_string(top_ + k_bar + 220) + "\n"), std::string::npos) << where;

    // At zoom 2 (which scrolls to keep the middle in view) the box tells
    // where its corner went; 10 pixels right and 6 down of it are 5 and 3
    // canvas units.
    m = mark();
    std::ofstream(zoom_request()) << "2\n";
    ASSERT_TRUE(zun_->wait_for_line("zunguibox: zoom 2", 20s)) << zun_->output();
    int cx = 0, cy = 0;
    std::string told = since(m);
    size_t at = told.find("obj-1 corner ");
    ASSERT_NE(at, std::string::npos) << told;
    ASSERT_EQ(sscanf(told.c_str() + at, "obj-1 corner %d %d", &cx, &cy), 2) << told;
    cx -= left_;
    cy -= top_ + k_bar;
    settle();
    struct Case2 {
        int dx, dy;
        const char *heard;
    } zoom2[] = {{10, 6, "obj-1 mousedown 5 3 16"}, {0, 0, "obj-1 mousedown 0 0 16"}};
    for (const Case2 &c : zoom2) {
        m = mark();
        EXPECT_TRUE(click_heard(m, cx + c.dx, cy + c.dy, c.heard))
            << "corner at " << cx << ", " << cy << "\n" << since(m);
    }
    m = mark();
    click_at(cx + 2, cy - 2);
    settle();
    EXPECT_EQ(since(m).find("mousedown"), std::string::npos) << "outside at zoom 2\n" << since(m);

    EXPECT_EQ(zun_->stop(SIGTERM, 20s), 0) << zun_->output();
}

TEST_F(Clicks, AnUnlockedPatcherSelectsByBandAndPassesCtrlClicks)
{
    open(patcher_file("unlocked",
                      figure("obj-1", 40, 40, 60, 40) + ", " + figure("obj-2", 160, 40, 60, 40) + ", " +
                          figure("obj-3", 100, 170, 80, 60),
                      R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}})", R"(, "locked": 0)"),
         "unlocked");
    // A band from (20, 20) to (250, 110) over the first two boxes.
    move_to(20, 20);
    settle();
    tool({"xdotool", "mousedown", "1"});
    settle();
    move_to(140, 70);
    settle();
    move_to(250, 110);
    settle();
    tool({"xdotool", "mouseup", "1"});
    settle();
    // A Ctrl-click reaches the box and leaves the selection as it was.
    size_t m = mark();
    click_at(140, 200, {"ctrl"});
    EXPECT_TRUE(heard(m, "obj-3 mousedown 40 30 17")) << since(m);
    EXPECT_TRUE(heard(m, "obj-3 mouseup 40 30 17")) << since(m);
    EXPECT_EQ(since(m).find("obj-1 mouse"), std::string::npos) << since(m);
    move_to(390, 290);
    std::string why;
    EXPECT_TRUE(captured_as_reviewed(*x_, id_, "unlocked_selection"));
    EXPECT_EQ(zun_->stop(SIGTERM, 20s), 0) << zun_->output();
}

} // namespace
