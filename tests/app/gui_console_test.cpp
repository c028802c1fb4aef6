// The console as a person meets it, on a display with a window manager and
// fresh preferences: the program opens the window "Zun" at start-up, the
// lines a patcher posts at load-bang show in it as reviewed (the error row
// coloured), a row clicked and deleted with the Delete key is gone, and after
// SIGTERM the column widths are in "zunwindow.zunpref". The console's "copy"
// puts the selected rows' text on the X clipboard, read back with xclip.
// Without a display the lines go to standard output and no console is made.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class ConsoleWindow : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        ZUN_REQUIRE_GUI_TOOLS();
    }
    void TearDown() override
    {
        std::string prefs = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/";
        for (const char *file : {"zunsearchpaths.txt", "zunpreferences.zunpref", "zunwindow.zunpref"})
            unlink((prefs + file).c_str());
    }

    static std::string folder()
    {
        std::string f = std::string(getenv("HOME")) + "/windows";
        mkdir(f.c_str(), 0755);
        return f;
    }
    static std::string object(const char *id, const std::string &text, int x, int y)
    {
        return R"({"box": {"zunclass": "newobj", "id": ")" + std::string(id) + R"(", "text": ")" + text +
               R"(", "patching_rect": [)" + std::to_string(x) + ", " + std::to_string(y) + ", 120, 22]}}";
    }
    static std::string cord(const char *from, int outlet, const char *to)
    {
        return R"({"patchline": {"source": [")" + std::string(from) + R"(", )" + std::to_string(outlet) +
               R"(], "destination": [")" + to + R"(", 0]}})";
    }
    // noisy.json: at load-bang a trigger of 0 to 20 sends 20 to 1 to a print
    // box, then 0 to a thispatcher, which does not understand it: 20 lines
    // and one error.
    static std::string noisy_file()
    {
        std::string t = "t";
        for (int i = 0; i <= 20; i++)
            t += " " + std::to_string(i);
        std::string lines = cord("obj-1", 0, "obj-2") + ", " + cord("obj-2", 0, "obj-4");
        for (int i = 1; i <= 20; i++)
            lines += ", " + cord("obj-2", i, "obj-3");
        std::string file = folder() + "/noisy.json";
        std::ofstream(file) << R"({"patcher": {"rect": [40, 60, 400, 200], "boxes": [)"
                            << object("obj-1", "loadbang", 10, 10) << ", " << object("obj-2", t, 10, 50) << ", "
                            << object("obj-3", "print noisy", 10, 90) << ", "
                            << object("obj-4", "thispatcher", 200, 90) << R"(], "lines": [)" << lines << "]}}";
        return file;
    }
    static std::string probe_file()
    {
        std::string file = folder() + "/probe.json";
        std::ofstream(file) << R"({"patcher": {"rect": [40, 60, 300, 150], "boxes": [)"
                            << object("obj-1", "loadbang", 10, 10) << ", " << object("obj-2", "zunconsoleprobe", 10, 50)
                            << R"(], "lines": [)" << cord("obj-1", 0, "obj-2") << "]}}";
        return file;
    }
};

// The colour of each pixel of column x of a picture, top to bottom.
std::vector<std::array<int, 3>> column_of(const std::string &picture, int x)
{
    std::vector<std::array<int, 3>> out;
    ToolResult r = run_tool({"convert", picture, "-crop", "1x10000+" + std::to_string(x) + "+0", "+repage", "-depth",
                             "8", "txt:-"},
                            "");
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        int px = 0, py = 0, red = 0, green = 0, blue = 0;
        if (sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &px, &py, &red, &green, &blue) == 5)
            out.push_back({red, green, blue});
    }
    return out;
}

// The top and height of the first band of the error rows' colour (red well
// above green and blue) in column x; top -1 when there is none.
std::pair<int, int> error_band(const std::string &picture, int x)
{
    std::vector<std::array<int, 3>> column = column_of(picture, x);
    int top = -1, height = 0;
    for (int y = 0; y < (int)column.size(); y++) {
        const std::array<int, 3> &c = column[(size_t)y];
        bool pink = c[0] > 200 && c[0] - c[1] > 40 && c[0] - c[2] > 40;
        if (pink && top < 0)
            top = y;
        if (pink)
            height++;
        else if (top >= 0)
            break;
    }
    return {top, height};
}

TEST_F(ConsoleWindow, OpensAtStartUpLooksAsReviewedAndADeletedRowIsGoneAndTheWidthsAreSaved)
{
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {noisy_file()});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^Zun$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    std::string listed = run_tool({"wmctrl", "-l"}, x.display()).out;
    EXPECT_NE(listed.find(" Zun\n"), std::string::npos) << listed;
    // The start-up's own lines come first: with a MIDI sequencer device the
    // driver says nothing, and the rows stand one higher than reviewed.
    std::string picture;
    if (access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_TRUE(captured_as_reviewed(x, id, "console_window", 0.005, "2%"));
        picture = gui_work_dir("console_window") + "/actual.png";
    } else {
        picture = capture_window(x, id, "console_window", &why);
        ASSERT_FALSE(picture.empty()) << why;
    }
    auto [top, height] = error_band(picture, 400);
    ASSERT_GT(top, 0) << "no error row in " << picture;
    ASSERT_GT(height, 8);
    // Click the row just above the error row, the last, and delete it.
    run_tool({"xdotool", "mousemove", "--window", id, "400", std::to_string(top - height / 2), "click", "1"},
             x.display());
    ASSERT_TRUE(wait_for_focus(x, {id}, 10s, &why)) << why;
    run_tool({"xdotool", "key", "--clearmodifiers", "Delete"}, x.display());
    int now = top;
    auto moved_up = [&] {
        std::string after = capture_window(x, id, "console_window_deleted", nullptr);
        now = after.empty() ? -1 : error_band(after, 400).first;
        // One row up; the band's measure may take in a grid pixel.
        return now >= top - height - 2 && now <= top - height + 2;
    };
    EXPECT_TRUE(wait_until(moved_up, 10s, [&] { return "the error row stands at " + std::to_string(now); }, &why))
        << why;
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0);
    std::ifstream saved(std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunwindow.zunpref");
    std::stringstream text;
    text << saved.rdbuf();
    for (const char *column : {"\"order\"", "\"object\"", "\"message\""})
        EXPECT_NE(text.str().find(column), std::string::npos) << column << " in " << text.str();
}

TEST_F(ConsoleWindow, WithoutADisplayTheLinesGoToStandardOutputAndNothingIsSaved)
{
    Program zun({noisy_file()});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("doesn't understand \"int\"", 30s)) << zun.output();
    for (int i = 1; i <= 20; i++)
        EXPECT_NE(zun.output().find("\n" + std::to_string(i) + "\n"), std::string::npos) << i;
    EXPECT_EQ(zun.stop(SIGTERM, 20s), 0);
    std::string settings = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunwindow.zunpref";
    EXPECT_NE(access(settings.c_str(), F_OK), 0) << "no console was made";
}

TEST_F(ConsoleWindow, CopyPutsTheSelectedRowsOnTheXClipboard)
{
    if (run_tool({"sh", "-c", "command -v xclip"}, "").status != 0)
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh installs it)";
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    XServer x;
    ASSERT_TRUE(x.started());
    auto zun = start_program(x, {probe_file()});
    ASSERT_TRUE(zun->started());
    ASSERT_TRUE(zun->wait_for_line("copied", 30s)) << zun->output();
    std::string clip;
    auto read = [&] {
        clip = run_tool({"xclip", "-o", "-selection", "clipboard"}, x.display()).out;
        return clip == "patcher: a\rb\r";
    };
    std::string why;
    EXPECT_TRUE(wait_until(read, 10s, [&] { return "the clipboard holds [" + clip + "]"; }, &why)) << why;
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0);
}

} // namespace
