// A whole editing session in the program's window, on a display with a
// window manager, as a person works: in the unlocked patcher two.json (A
// "t b", B "print two" and the save probe, which writes the patcher
// whenever it is dirty) a drag from A's outlet to B's inlet makes a cord,
// a Shift-drag of B 30 right and 6 down moves it only right, a click on A
// and Ctrl+C put A on the X clipboard, Ctrl+V pastes a copy and Ctrl+Z
// takes the paste back. The written file (read with jq) holds the cord, B
// moved right and the two boxes; the window looks as reviewed.
#include "two_boxes_window.h"

#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class GesturesWindow : public TwoBoxesWindowTest {
protected:
    void tool(std::vector<std::string> argv) { run_tool(argv, x_->display()); }
    // The pointer at a canvas point, rested there.
    void move_to(int cx, int cy)
    {
        tool({"xdotool", "mousemove", std::to_string(left_ + cx), std::to_string(top_ + cy)});
        usleep(150 * 1000);
    }
    void drag(std::vector<std::pair<int, int>> path)
    {
        move_to(path[0].first, path[0].second);
        tool({"xdotool", "mousedown", "1"});
        usleep(150 * 1000);
        for (size_t i = 1; i < path.size(); i++)
            move_to(path[i].first, path[i].second);
        tool({"xdotool", "mouseup", "1"});
        usleep(150 * 1000);
    }
    // What jq makes of the document (compact, trimmed).
    std::string jq(const std::string &filter) { return trimmed(run_tool({"jq", "-c", filter, file_}, "").out); }
    // Waits until the written document gives the expected answer, reading
    // the program's output meanwhile; on failure why holds the last answer.
    bool file_says(const std::string &filter, const std::string &expected, std::chrono::milliseconds timeout)
    {
        std::string seen;
        return wait_until([&] {
            zun_->wait_for_text("\x01", 20ms);
            seen = jq(filter);
            return seen == expected;
        }, timeout, [&] { return filter + " gave " + seen; }, &why_);
    }
    // A gesture tried up to three times while the document does not show
    // its effect (a missed press or key changes nothing).
    bool until_file_says(const std::function<void()> &gesture, const std::string &filter,
                         const std::string &expected, std::chrono::milliseconds wait)
    {
        for (int attempt = 0; attempt < 3; attempt++) {
            gesture();
            if (file_says(filter, expected, wait))
                return true;
        }
        return false;
    }
    // The boxes' texts on the X clipboard, as another program reads them.
    std::string clipboard_texts()
    {
        std::string clip = std::string(getenv("HOME")) + "/clip.json";
        if (run_tool({"sh", "-c", "xclip -o -selection clipboard > " + clip}, x_->display()).status != 0)
            return "";
        return trimmed(run_tool({"jq", "-c", "[.. | objects | select(has(\"zunclass\")) | .text]", clip}, "").out);
    }

    std::unique_ptr<XServer> x_;
    std::unique_ptr<Program> zun_;
    std::string file_, why_;
    int left_ = 0, top_ = 0;
};

const std::string k_cords = "[.patcher.lines[].patchline | [.source, .destination]]";
const std::string k_one_cord = R"([[["obj-1",0],["obj-2",0]]])";
const std::string k_count = ".patcher.boxes | length";
const std::string k_b_rects = "[.patcher.boxes[].box | select(.id == \"obj-2\") | .patching_rect]";
const std::string k_a_rects = "[.patcher.boxes[].box | select(.text == \"t b\") | .patching_rect]";

TEST_F(GesturesWindow, ACordAMoveACopyAPasteAndItsUndoLeaveTheDocumentAsDrawn)
{
    ZUN_REQUIRE_GUI_TOOLS();
    if (run_tool({"xclip", "-version"}, "").status != 0)
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh)";
    x_ = std::make_unique<XServer>();
    ASSERT_TRUE(x_->started());
    WindowManager wm(*x_);
    ASSERT_TRUE(wm.started());
    file_ = two_file();
    zun_ = start_program(*x_, {file_});
    ASSERT_TRUE(zun_->started());
    std::string id = wait_for_window(*x_, "^two$", 60s, &why_);
    ASSERT_FALSE(id.empty()) << why_ << "\nprogram said: " << zun_->output();
    ASSERT_FALSE(capture_window(*x_, id, "gestures_two_settled", &why_).empty()) << why_;
    const WindowGeometry origin = canvas_origin(*x_, id);
    left_ = origin.x;
    top_ = origin.y;
    ASSERT_GE(left_, 0);
    ASSERT_TRUE(give_focus(*x_, id, 20s, &why_)) << why_;

    // A's outlet lies at its bottom-left corner, B's inlet at its top-left.
    auto connect = [&] { drag({{48, 60}, {48, 110}, {48, 150}, {48, 162}}); };
    ASSERT_TRUE(until_file_says(connect, k_cords, k_one_cord, 5s)) << why_;

    // B's body, away from its ports, dragged in steps with Shift held.
    auto shift_drag = [&] {
        move_to(80, 171);
        tool({"xdotool", "keydown", "shift"});
        usleep(150 * 1000);
        drag({{80, 171}, {90, 173}, {100, 175}, {110, 177}});
        tool({"xdotool", "keyup", "shift"});
    };
    ASSERT_TRUE(until_file_says(shift_drag, k_b_rects, "[[70,160,80,20]]", 5s))
        << why_;

    // A click on A selects it alone; Ctrl+C puts it on the X clipboard.
    std::string copied;
    for (int attempt = 0; attempt < 3 && copied != R"(["t b"])"; attempt++) {
        move_to(60, 50);
        tool({"xdotool", "click", "1"});
        usleep(200 * 1000);
        tool({"xdotool", "key", "ctrl+c"});
        wait_until([&] { return (copied = clipboard_texts()) == R"(["t b"])"; }, 3s, [] { return ""; }, nullptr);
    }
    ASSERT_EQ(copied, R"(["t b"])");

    // Ctrl+V pastes the copy; Ctrl+Z takes that paste back and only it.
    ASSERT_TRUE(until_file_says([&] { tool({"xdotool", "key", "ctrl+v"}); }, k_count, "4", 10s)) << why_;
    ASSERT_TRUE(until_file_says([&] { tool({"xdotool", "key", "ctrl+z"}); }, k_count, "3", 15s)) << why_;

    EXPECT_EQ(jq(k_cords), k_one_cord);
    EXPECT_EQ(rect_in(file_, "obj-2"), "[70,160,80,20]") << "B moved 30 right only";
    EXPECT_EQ(jq(k_a_rects), "[[40,40,40,20]]") << "A alone, where it was";

    move_to(390, 270);
    EXPECT_TRUE(captured_as_reviewed(*x_, id, "gestures_two"));
    EXPECT_EQ(zun_->stop(SIGTERM, 20s), 0) << zun_->output();
}

} // namespace
