// The Edit menu's keys in the program's unlocked patcher window, on a
// display with a window manager, as a person uses them: a click selects box
// A, Ctrl+C puts A as JSON patcher text on the X clipboard (another program
// reads it there), Ctrl+V pastes a copy 15 right and down, which the
// document written by the save probe holds, and the window looks as
// reviewed; Ctrl+Z takes the paste back.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <tuple>
#include <string>
#include <vector>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// The menu bar's height above a patcher window's canvas.
constexpr int k_bar = 24;

class ClipboardWindow : public BundlesProgramTest {
protected:
    static std::string home(const std::string &name) { return std::string(getenv("HOME")) + "/" + name; }
    // two.json: A "t b" and B "print two", unlocked, with the save probe.
    static std::string two_file()
    {
        std::string folder = home("windows");
        mkdir(folder.c_str(), 0755);
        std::string file = folder + "/two.json";
        std::ofstream(file)
            << R"({"patcher": {"rect": [120, 140, 400, 300], "locked": 0, "boxes": [)"
            << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "t b", "patching_rect": [40, 40, 60, 22]}}, )"
            << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "print two", )"
            << R"("patching_rect": [40, 160, 90, 22]}}, )"
            << R"({"box": {"zunclass": "newobj", "id": "obj-3", "text": "zunsaveprobe", )"
            << R"("patching_rect": [220, 240, 120, 22]}}], "lines": []}})";
        return file;
    }
    void tool(std::vector<std::string> argv) { run_tool(argv, x_->display()); }
    void move_to(int x, int y)
    {
        tool({"xdotool", "mousemove", std::to_string(left_ + x), std::to_string(top_ + k_bar + y)});
    }
    static void settle() { usleep(200 * 1000); }
    // What jq makes of a text (the filter's output, trimmed), or "" when
    // it is not JSON.
    std::string jq(const std::string &filter, const std::string &file)
    {
        ToolResult r = run_tool({"jq", "-c", filter, file}, "");
        return r.status == 0 ? trimmed(r.out) : "";
    }
    // Waits for the probe's next write after the mark.
    bool written_since(size_t mark)
    {
        return wait_until([&] {
            zun_->wait_for_text("\x01", 20ms);
            return zun_->output().find("zunsaveprobe: wrote", mark) != std::string::npos;
        }, 20s, [&] { return zun_->output().substr(mark); }, nullptr);
    }

    std::unique_ptr<XServer> x_;
    std::unique_ptr<WindowManager> wm_;
    std::unique_ptr<Program> zun_;
    int left_ = 0, top_ = 0;
};

TEST_F(ClipboardWindow, CopyReachesTheXClipboardAndPasteTheDocument)
{
    ZUN_REQUIRE_GUI_TOOLS();
    if (run_tool({"xclip", "-version"}, "").status != 0)
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh)";
    x_ = std::make_unique<XServer>();
    ASSERT_TRUE(x_->started());
    wm_ = std::make_unique<WindowManager>(*x_);
    ASSERT_TRUE(wm_->started());
    std::string file = two_file();
    zun_ = start_program(*x_, {file});
    ASSERT_TRUE(zun_->started());
    std::string why;
    std::string id = wait_for_window(*x_, "^two$", 60s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun_->output();
    ASSERT_FALSE(capture_window(*x_, id, "clipboard_settled", &why).empty()) << why;
    const WindowGeometry corner = client_corner(*x_, id);
    left_ = corner.x;
    top_ = corner.y;
    ASSERT_GE(left_, 0);
    ASSERT_GE(top_, 0);
    ASSERT_TRUE(give_focus(*x_, id, 20s, &why)) << why;

    // A click on A selects it; Ctrl+C puts it on the X clipboard. A missed
    // click is tried again.
    std::string copied;
    for (int attempt = 0; attempt < 3 && copied.empty(); attempt++) {
        move_to(60, 50);
        settle();
        tool({"xdotool", "click", "1"});
        settle();
        tool({"xdotool", "key", "ctrl+c"});
        settle();
        std::string clip = home("clip.json");
        ToolResult out = run_tool({"sh", "-c", "xclip -o -selection clipboard > " + clip}, x_->display());
        if (out.status == 0)
            copied = jq("[.. | objects | select(has(\"zunclass\")) | .text]", clip);
    }
    EXPECT_EQ(copied, R"(["t b"])");

    // Ctrl+V: a copy of A 15 right and down, in the document the probe
    // writes.
    size_t mark = zun_->output().size();
    tool({"xdotool", "key", "ctrl+v"});
    ASSERT_TRUE(written_since(mark)) << zun_->output().substr(mark);
    const std::string boxes = "[.patcher.boxes[].box | select(.text == \"t b\") | .patching_rect[0:2]] | sort";
    EXPECT_EQ(jq(boxes, file), "[[40,40],[55,55]]") << zun_->output().substr(mark);
    EXPECT_EQ(jq(".patcher.boxes | length", file), "4");

    move_to(390, 290);
    EXPECT_TRUE(captured_as_reviewed(*x_, id, "clipboard_paste"));

    // Ctrl+Z takes the paste back: the document holds A alone again.
    mark = zun_->output().size();
    tool({"xdotool", "key", "ctrl+z"});
    ASSERT_TRUE(written_since(mark)) << zun_->output().substr(mark);
    EXPECT_TRUE(wait_until([&] { return jq(".patcher.boxes | length", file) == "3"; }, 10s, [] { return ""; },
                           nullptr));
    EXPECT_EQ(jq(boxes, file), "[[40,40]]");
    EXPECT_EQ(zun_->stop(SIGTERM, 20s), 0) << zun_->output();
}

} // namespace
