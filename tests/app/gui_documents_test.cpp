// Documents in windows as a person uses them, on a display with a window
// manager and with the program's dialogs answered from an answers file: a
// patcher window carries its toolbar, whose lock button locks the patcher
// (the window then looks as reviewed); Ctrl+N opens "Untitled1", which
// Ctrl+S saves under the name the save dialog is given and retitles; a
// patcher with unsaved changes stays open when its save question is
// cancelled and closes on Don't Save; SIGTERM still quits in order.
// The user's story, whole: started with no file, the program makes a
// patcher on Ctrl+N, whose boxes are typed and connected with the mouse,
// locked with the toolbar and saved with Ctrl+S; the patcher and the
// console (opened from the Window menu) look as reviewed; the saved file,
// run without a display, prints the load-bang's "bang".
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

    // The program on the server, its dialogs answered from the answers file
    // (empty until the test writes the next answer).
    std::unique_ptr<Program> start_answering(const XServer &x, const std::vector<std::string> &args) const
    {
        std::ofstream(answers()) << "# the program's dialogs, answered in order\n";
        std::vector<std::string> env = gui_environment(x);
        env.push_back("ZUN_DIALOG_ANSWERS=" + answers());
        return std::make_unique<Program>(args, env);
    }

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

TEST_F(Documents, ToolbarLocksSaveRetitlesAndADirtyPatcherAsksBeforeClosing)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_answering(x, {draft_file()});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^draft$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    // Without a MIDI sequencer device the driver's warning opens the console.
    if (access("/dev/snd/seq", F_OK) != 0) {
        ASSERT_FALSE(wait_for_window(x, "^Zun$", 30s, &why).empty()) << why;
    }
    ASSERT_TRUE(click_focus(x, id, &why)) << why;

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
    press_keys(x, "ctrl+n");
    std::string untitled = wait_for_window(x, "^Untitled1$", 20s, &why);
    ASSERT_FALSE(untitled.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_TRUE(click_focus(x, untitled, &why)) << why;
    press_keys(x, "ctrl+s");
    ASSERT_FALSE(wait_for_window(x, "^story$", 20s, &why).empty()) << why << "\nprogram said: " << zun->output();
    std::ifstream saved(home() + "/documents/story.zunpat");
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("\"patcher\""), std::string::npos) << text.str();

    // A patcher with changes: Cancel keeps it open, Don't Save closes it.
    std::ofstream(home() + "/zunguibox-dirty") << "\n";
    ASSERT_TRUE(zun->wait_for_line("zunguibox: dirty", 10s)) << zun->output();
    answer("button Cancel");
    ASSERT_TRUE(click_focus(x, id, &why)) << why;
    press_keys(x, "ctrl+w");
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(window_listed(x, "draft"));
    answer("button Don't Save");
    ASSERT_TRUE(click_focus(x, id, &why)) << why;
    press_keys(x, "ctrl+w");
    EXPECT_TRUE(wait_until([&] { return !window_listed(x, "draft"); }, 20s,
                           [&] { return "still listed: " + run_tool({"wmctrl", "-l"}, x.display()).out; }, &why))
        << why;

    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

// ---- The user's story from an empty start to a patcher that runs headless.

// Where the story's boxes go on the canvas (below the menu bar): "loadbang"
// above "print hello", their left edges lined up, so that the cord from the
// one's outlet (its bottom-left corner) to the other's inlet (its top-left
// corner) runs straight down.
constexpr int k_bar = 24;
constexpr int k_left = 60, k_loadbang_top = 60, k_print_top = 160, k_box_height = 22;

// The share of dark pixels (darker than half) in an area "WxH+X+Y" of a
// picture.
double dark_share(const std::string &picture, const std::string &area)
{
    ToolResult r = run_tool({"convert", picture, "-crop", area, "+repage", "-colorspace", "Gray", "-threshold", "50%",
                             "-format", "%[fx:1-mean]", "info:"},
                            "");
    return r.status == 0 ? std::atof(r.out.c_str()) : -1;
}

class Story : public Documents {
protected:
    // The story needs none of the test bundles: the user's settings hold
    // only the mirror of the console to standard output, where the test
    // reads the questions the program asked and how they were answered.
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        std::string folder = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
        mkdir(folder.c_str(), 0755);
        std::ofstream(folder + "/zunsearchpaths.txt") << "zun setmirrortoconsole 1;\n";
    }
};

TEST_F(Story, ANewPatcherTypedConnectedLockedAndSavedRunsHeadlessAndUnsavedChangesAreAskedFor)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_answering(x, {});
    ASSERT_TRUE(zun->started());

    // With no file the program shows its console alone; Ctrl+N there opens
    // "Untitled1".
    std::string why;
    std::string console = wait_for_window(x, "^Zun$", 30s, &why);
    ASSERT_FALSE(console.empty()) << why << "\nprogram said: " << zun->output();
    std::string id;
    for (int press = 0; press < 3 && id.empty(); press++) {
        run_tool({"xdotool", "windowactivate", "--sync", console}, x.display());
        ASSERT_TRUE(wait_for_focus(x, {console}, 10s, &why)) << why;
        press_keys(x, "ctrl+n");
        id = wait_for_window(x, "^Untitled1$", 10s, &why);
    }
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    EXPECT_TRUE(window_listed(x, "Untitled1"));
    ASSERT_TRUE(click_focus(x, id, &why)) << why;
    WindowGeometry corner = client_corner(x, id);
    ASSERT_GE(corner.x, 0);
    ASSERT_GE(corner.y, 0);
    auto move_to = [&](int cx, int cy) {
        run_tool({"xdotool", "mousemove", std::to_string(corner.x + cx), std::to_string(corner.y + k_bar + cy)},
                 x.display());
        std::this_thread::sleep_for(200ms);   // at rest, as a person is before pressing
    };
    const WindowGeometry size = window_geometry(x, id);
    auto rest = [&] { move_to(size.width - 10, size.height - k_bar - 40); };

    // A double click on an empty spot opens a new box (the window changes);
    // one the server delivered too slowly is made again. The text typed and
    // Shift-Return make the object.
    auto type_box = [&](int cx, int cy, const std::string &text, const std::string &name) {
        rest();
        if (capture_window(x, id, name + "_before", &why).empty())
            return false;
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; attempt++) {
            move_to(cx, cy);
            run_tool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}, x.display());
            rest();
            opened = wait_until(
                [&] {
                    return !capture_window(x, id, name + "_opened", nullptr).empty() &&
                           capture_difference(name + "_before", name + "_opened") != "0";
                },
                5s, [] { return std::string("no new box opened"); }, &why);
        }
        if (!opened)
            return false;
        run_tool({"xdotool", "type", "--delay", "120", text}, x.display());
        std::this_thread::sleep_for(400ms);
        run_tool({"xdotool", "key", "shift+Return"}, x.display());
        std::this_thread::sleep_for(400ms);
        return true;
    };
    ASSERT_TRUE(type_box(k_left, k_loadbang_top, "loadbang", "story_loadbang")) << why << "\n" << zun->output();
    ASSERT_TRUE(type_box(k_left, k_print_top, "print hello", "story_print")) << why << "\n" << zun->output();

    // A drag from the outlet to the inlet draws the cord down the strip
    // between the boxes; a drag the window missed is made again.
    const int cord_x = k_left + 8;
    const std::string strip = "16x" + std::to_string(k_print_top - k_loadbang_top - k_box_height - 20) + "+" +
                              std::to_string(cord_x - 8) + "+" +
                              std::to_string(k_bar + k_loadbang_top + k_box_height + 10);
    double dark = 0;
    auto cord_drawn = [&] {
        std::string picture = capture_window(x, id, "story_cord", nullptr);
        dark = picture.empty() ? 0 : dark_share(picture, strip);
        return dark > 0.02;
    };
    for (int attempt = 0; attempt < 3 && !cord_drawn(); attempt++) {
        move_to(cord_x, k_loadbang_top + k_box_height - 2);
        run_tool({"xdotool", "mousedown", "1"}, x.display());
        move_to(cord_x, k_loadbang_top + 50);
        move_to(cord_x, k_print_top - 10);
        move_to(cord_x, k_print_top + 2);
        run_tool({"xdotool", "mouseup", "1"}, x.display());
        rest();
    }
    ASSERT_TRUE(cord_drawn()) << "dark share " << dark << " of the strip " << strip << "\n" << zun->output();

    // The toolbar's lock button, at the window's bottom-left, locks: the
    // grid of the editing canvas goes (an empty part of the canvas changes);
    // a click the button missed is made again.
    const std::string empty_part = "300x200+" + std::to_string(size.width - 320) + "+" + std::to_string(k_bar + 80);
    ASSERT_FALSE(capture_window(x, id, "story_unlocked", &why).empty()) << why;
    bool locked = false;
    for (int click = 0; click < 3 && !locked; click++) {
        run_tool({"xdotool", "mousemove", "--window", id, "13", std::to_string(size.height - 13)}, x.display());
        std::this_thread::sleep_for(300ms);
        run_tool({"xdotool", "click", "1"}, x.display());
        rest();
        locked = wait_until(
            [&] {
                std::string now = capture_window(x, id, "story_patcher", nullptr);
                return !now.empty() &&
                       trimmed(run_tool({"compare", "-metric", "AE", "-extract", empty_part, now,
                                         gui_work_dir("story_unlocked") + "/actual.png", "null:"},
                                        "")
                                   .out) != "0";
            },
            5s, [] { return std::string("the canvas keeps its grid"); }, &why);
    }
    ASSERT_TRUE(locked) << why << "\n" << zun->output();
    EXPECT_TRUE(captured_as_reviewed(x, id, "story_patcher"));

    // The console comes forward as a person brings a window forward, and
    // looks as reviewed (with a MIDI sequencer device the driver's start-up
    // line is missing). The Window menu's items have their own test; a
    // click that a loaded machine put on the menu's neighbouring item
    // (Minimize All, Close All) would end the story here.
    ASSERT_TRUE(give_focus(x, console, 10s, &why)) << why;
    ASSERT_TRUE(wait_until([&] { return above(x, console, id); }, 10s,
                           [] { return std::string("the console stays behind the patcher"); }, &why))
        << why;
    run_tool({"xdotool", "mousemove", "1270", "1010"}, x.display());
    if (access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_TRUE(captured_as_reviewed(x, console, "story_console"));
    }

    // Ctrl+S with the save dialog's answer saves and retitles; the
    // window, now clean, closes on Ctrl+W without a question.
    const std::string story = home() + "/documents/story.zunpat";
    mkdir((home() + "/documents").c_str(), 0755);
    answer("save " + story);
    bool saved = false;
    for (int press = 0; press < 3 && !saved; press++) {
        ASSERT_TRUE(click_focus(x, id, &why)) << why;
        press_keys(x, "ctrl+s");
        saved = zun->wait_for_line("save: " + story, 10s);
    }
    ASSERT_TRUE(saved) << zun->output();
    ASSERT_FALSE(wait_for_window(x, "^story$", 20s, &why).empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_TRUE(click_focus(x, id, &why)) << why;
    press_keys(x, "ctrl+w");
    EXPECT_TRUE(wait_until([&] { return !window_listed(x, "story"); }, 20s,
                           [&] { return "still listed: " + run_tool({"wmctrl", "-l"}, x.display()).out; }, &why))
        << why;
    EXPECT_FALSE(zun->wait_for_text("before closing?", 2s)) << zun->output();

    // A second patcher with a box typed in it has changes: Cancel keeps it
    // open, Don't Save closes it. A Ctrl+W the window missed asks nothing,
    // and is pressed again.
    std::string second;
    for (int press = 0; press < 3 && second.empty(); press++) {
        run_tool({"xdotool", "windowactivate", "--sync", console}, x.display());
        ASSERT_TRUE(wait_for_focus(x, {console}, 10s, &why)) << why;
        press_keys(x, "ctrl+n");
        second = wait_for_window(x, "^Untitled2$", 10s, &why);
    }
    ASSERT_FALSE(second.empty()) << why << "\nprogram said: " << zun->output();
    id = second;
    ASSERT_TRUE(click_focus(x, id, &why)) << why;
    corner = client_corner(x, id);
    ASSERT_TRUE(type_box(k_left, k_loadbang_top, "print again", "story_second")) << why << "\n" << zun->output();
    auto close_answered = [&](const std::string &button) {
        answer("button " + button);
        for (int press = 0; press < 3; press++) {
            if (!click_focus(x, id, &why))
                return false;
            press_keys(x, "ctrl+w");
            if (zun->wait_for_text("before closing? [" + button + "]", 5s))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(close_answered("Cancel")) << zun->output();
    EXPECT_TRUE(window_listed(x, "Untitled2"));
    ASSERT_TRUE(close_answered("Don't Save")) << zun->output();
    EXPECT_TRUE(wait_until([&] { return !window_listed(x, "Untitled2"); }, 20s,
                           [&] { return "still listed: " + run_tool({"wmctrl", "-l"}, x.display()).out; }, &why))
        << why;
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();

    // The saved patcher holds the two boxes and the cord, and runs without a
    // display: the load-bang's "bang" reaches the print box, whose line the
    // standard-output mirror carries as its text alone.
    auto jq = [&](const std::string &filter) { return trimmed(run_tool({"jq", "-c", filter, story}, "").out); };
    EXPECT_EQ(jq("[.patcher.boxes[].box.text] | sort"), R"(["loadbang","print hello"])");
    EXPECT_EQ(jq("(.patcher.boxes | map({(.box.id): .box.text}) | add) as $text"
                 " | [.patcher.lines[].patchline | [$text[.source[0]], $text[.destination[0]]]]"),
              R"([["loadbang","print hello"]])");
    Program headless({story}, {"DISPLAY="});
    ASSERT_TRUE(headless.started());
    EXPECT_TRUE(headless.wait_for_line("bang", 30s)) << headless.output();
    EXPECT_EQ(headless.stop(SIGTERM, 20s), 0) << headless.output();
}

} // namespace
