// A new object box typed as a person types one, on a display with a window
// manager: in the unlocked patcher typed.json (only the save probe, which
// writes the patcher whenever it is dirty) a double click on the empty
// canvas opens a new box for editing; "pri" offers the class names that
// begin with it, "print" first and filled in, as reviewed; Space takes the
// name, " hello" and Shift-Return (Return alone starts a new line in an
// object box) make the box "print hello", which the written file holds
// (read with jq). A box typed "nosuch" stays in the file as typed, and its
// error reaches standard output: a start-up file in the user's own data
// folder turns console mirroring on, as a user would.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// The menu bar's height above a patcher window's canvas.
constexpr int k_bar = 24;

class TypingWindow : public BundlesProgramTest {
protected:
    void SetUp() override
    {
        BundlesProgramTest::SetUp();
        std::string folder = std::string(getenv("XDG_DATA_HOME")) + "/Zun";
        for (const std::string &f : {folder, folder + "/init"})
            mkdir(f.c_str(), 0755);
        std::ofstream(mirror_file()) << "zun setmirrortoconsole 1;\n";
    }
    void TearDown() override
    {
        unlink(mirror_file().c_str());
        BundlesProgramTest::TearDown();
    }
    static std::string mirror_file() { return std::string(getenv("XDG_DATA_HOME")) + "/Zun/init/mirror.txt"; }
    static std::string typed_file()
    {
        std::string folder = std::string(getenv("HOME")) + "/windows";
        mkdir(folder.c_str(), 0755);
        std::string file = folder + "/typed.json";
        std::ofstream(file) << R"({"patcher": {"rect": [120, 140, 400, 300], "locked": 0, "boxes": [)"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "zunsaveprobe",)"
                            << R"( "patching_rect": [200, 20, 100, 22]}})"
                            << R"(], "lines": []}})";
        return file;
    }
    // How many object boxes of that text the file holds, as jq counts them.
    static std::string boxes_of_text(const std::string &file, const std::string &text)
    {
        return trimmed(run_tool({"jq",
                                 "[.patcher.boxes[].box | select(.zunclass == \"newobj\" and .text == \"" + text +
                                     "\")] | length",
                                 file},
                                "")
                           .out);
    }
};

TEST_F(TypingWindow, ABoxTypedWithCompletionBecomesTheObjectAndAMissingOneAPlaceholder)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    std::string file = typed_file();
    auto zun = start_program(x, {file});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^typed$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    WindowGeometry corner = client_corner(x, id);
    int left = corner.x, top = corner.y;
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    auto move_to = [&](int cx, int cy) {
        run_tool({"xdotool", "mousemove", std::to_string(left + cx), std::to_string(top + k_bar + cy)}, x.display());
        usleep(200 * 1000);
    };
    auto type = [&](const std::string &text) {
        run_tool({"xdotool", "type", "--delay", "120", text}, x.display());
        usleep(400 * 1000);
    };
    auto key = [&](const std::string &name) {
        run_tool({"xdotool", "key", name}, x.display());
        usleep(400 * 1000);
    };

    // A double click on an empty spot opens a new box; one the server
    // delivered too slowly under load is tried again.
    auto open_new_box = [&](int cx, int cy, const std::string &name) {
        move_to(390, 290);
        if (capture_window(x, id, name + "_before", &why).empty())
            return false;
        for (int attempt = 0; attempt < 3; attempt++) {
            move_to(cx, cy);
            run_tool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}, x.display());
            move_to(390, 290);
            bool opened = wait_until(
                [&] {
                    return !capture_window(x, id, name + "_opened", &why).empty() &&
                           capture_difference(name + "_before", name + "_opened") != "0";
                },
                5s, [] { return std::string("the window did not change"); }, nullptr);
            if (opened)
                return true;
        }
        return false;
    };

    ASSERT_TRUE(open_new_box(60, 120, "typing")) << zun->output();
    type("pri");
    usleep(500 * 1000);
    // The list is a window of its own over the patcher's: the screen is taken.
    const std::string area = "400x350+" + std::to_string(left) + "+" + std::to_string(top);
    EXPECT_TRUE(captured_as_reviewed(x, "root", "typing_completion", 0.005, "3%", area));
    key("space");
    type("hello");
    key("shift+Return");
    auto made = [&] { return boxes_of_text(file, "print hello") == "1"; };
    EXPECT_TRUE(wait_until(made, 10s, [&] { return zun->output(); }, &why)) << why;

    const std::string missing = "nosuch: No such object";
    EXPECT_FALSE(zun->wait_for_text(missing, 500ms)) << zun->output();
    ASSERT_TRUE(open_new_box(60, 200, "nosuch")) << zun->output();
    type("nosuch");
    key("shift+Return");
    auto kept = [&] { return boxes_of_text(file, "nosuch") == "1"; };
    EXPECT_TRUE(wait_until(kept, 10s, [&] { return zun->output(); }, &why)) << why;
    EXPECT_TRUE(zun->wait_for_text(missing, 10s)) << zun->output();

    // The patcher is saved, but a quit could still find it changed: the
    // program is ended without that question.
    EXPECT_EQ(zun->stop(SIGKILL, 20s), 128 + SIGKILL) << zun->output();
}

} // namespace
