// Documents in windows as a person uses them, on a display with a window
// manager and with the program's dialogs answered from an answers file: a
// patcher window carries its toolbar, whose lock button locks the patcher
// (the window then looks as reviewed); Ctrl+N opens "Untitled1", which
// Ctrl+S saves under the name the save dialog is given and retitles; a
// patcher with unsaved changes stays open when its save question is
// cancelled and closes on Don't Save; SIGTERM still quits in order.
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

class Documents : public BundlesProgramTest {
protected:
    std::string home() const { return getenv("HOME"); }
    std::string answers() const { return home() + "/answers.txt"; }
    void answer(const std::string &line) const { std::ofstream(answers(), std::ios::app) << line << "\n"; }

    // draft.json: an unlocked patcher of 400 x 300 with a box of the window
    // tests' box class.
    std::string draft_file() const
    {
        std::string folder = home() + "/documents";
        mkdir(folder.c_str(), 0755);
        std::string file = folder + "/draft.json";
        std::ofstream(file) << R"({"patcher": {"rect": [100, 100, 400, 300], "locked": 0, "boxes": [)"
                            << R"({"box": {"zunclass": "zunguibox", "id": "obj-1", "patching_rect": [40, 40, 80, 60]}}]}})";
        return file;
    }
};

bool window_listed(const XServer &x, const char *title)
{
    std::string list = run_tool({"wmctrl", "-l"}, x.display()).out;
    return list.find(std::string(" ") + title + "\n") != std::string::npos;
}

// Brings the window to the front and gives it the keyboard with a click on
// its empty canvas.
bool focus(const XServer &x, const std::string &id, std::string *why)
{
    run_tool({"xdotool", "windowactivate", "--sync", id}, x.display());
    run_tool({"xdotool", "mousemove", "--window", id, "300", "200", "click", "1"}, x.display());
    return wait_for_focus(x, {id}, 10s, why);
}

void keys(const XServer &x, const char *combination)
{
    run_tool({"xdotool", "key", "--clearmodifiers", combination}, x.display());
}

TEST_F(Documents, ToolbarLocksSaveRetitlesAndADirtyPatcherAsksBeforeClosing)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    std::ofstream(answers()) << "# the program's dialogs, answered in order\n";
    std::vector<std::string> env = gui_environment(x);
    env.push_back("ZUN_DIALOG_ANSWERS=" + answers());
    auto zun = std::make_unique<Program>(std::vector<std::string>{draft_file()}, env);
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^draft$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    // Without a MIDI sequencer device the driver's warning opens the console.
    if (access("/dev/snd/seq", F_OK) != 0) {
        ASSERT_FALSE(wait_for_window(x, "^Zun$", 30s, &why).empty()) << why;
    }
    ASSERT_TRUE(focus(x, id, &why)) << why;

    // The toolbar lies below the 300 pixels of the patcher, its lock button
    // first; a click the button missed (on a loaded machine) is made again.
    WindowGeometry g = window_geometry(x, id);
    EXPECT_EQ(g.width, 400);
    EXPECT_EQ(g.height, 24 + 300 + 26);
    // A missed click that arrives late with the next one would lock and
    // unlock again: the state that counts is the last one the box tells,
    // once it has stayed a second.
    auto last_lock = [&] {
        zun->wait_for_text("\x01", 20ms);   // reads what the program wrote
        const std::string &out = zun->output();
        size_t at = out.rfind("zunguibox: locked ");
        return at == std::string::npos ? -1 : out[at + 18] - '0';
    };
    bool locked = false;
    for (int click = 0; click < 4 && !locked; click++) {
        if (last_lock() != 1) {
            run_tool({"xdotool", "mousemove", "--window", id, "13", std::to_string(g.height - 13)}, x.display());
            std::this_thread::sleep_for(300ms);   // at rest, as a person is before pressing
            run_tool({"xdotool", "click", "1"}, x.display());
            wait_until([&] { return last_lock() == 1; }, 5s, [] { return std::string(); }, nullptr);
        }
        std::this_thread::sleep_for(1s);
        locked = last_lock() == 1;
    }
    ASSERT_TRUE(locked) << zun->output();
    run_tool({"xdotool", "mousemove", "--window", id, "300", "200"}, x.display());   // no caption in the picture
    EXPECT_TRUE(captured_as_reviewed(x, id, "document_window"));

    // Ctrl+N, then Ctrl+S with the save dialog's answer: saved and retitled.
    answer("save " + home() + "/documents/story.zunpat");
    keys(x, "ctrl+n");
    std::string untitled = wait_for_window(x, "^Untitled1$", 20s, &why);
    ASSERT_FALSE(untitled.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_TRUE(focus(x, untitled, &why)) << why;
    keys(x, "ctrl+s");
    ASSERT_FALSE(wait_for_window(x, "^story$", 20s, &why).empty()) << why << "\nprogram said: " << zun->output();
    std::ifstream saved(home() + "/documents/story.zunpat");
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("\"patcher\""), std::string::npos) << text.str();

    // A patcher with changes: Cancel keeps it open, Don't Save closes it.
    std::ofstream(home() + "/zunguibox-dirty") << "\n";
    ASSERT_TRUE(zun->wait_for_line("zunguibox: dirty", 10s)) << zun->output();
    answer("button Cancel");
    ASSERT_TRUE(focus(x, id, &why)) << why;
    keys(x, "ctrl+w");
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(window_listed(x, "draft"));
    answer("button Don't Save");
    ASSERT_TRUE(focus(x, id, &why)) << why;
    keys(x, "ctrl+w");
    EXPECT_TRUE(wait_until([&] { return !window_listed(x, "draft"); }, 20s,
                           [&] { return "still listed: " + run_tool({"wmctrl", "-l"}, x.display()).out; }, &why))
        << why;

    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
