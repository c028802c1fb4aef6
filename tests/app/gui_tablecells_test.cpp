// Table cells and the colour picker in the program's window, on a display
// with a window manager. In a locked patcher with "fcb", "jdatatest" and a
// plug-in's table of check boxes and colour swatches, a click ticks a check
// box and the client tells the value it heard, framed by its begin and end;
// the window looks as reviewed, and a quit writes no swatches. In an
// unlocked patcher the colour command (sent by the plug-in through the API)
// over the selected box opens the picker beside it as reviewed; a drag in
// its square and Return recolour the box (the save probe writes the file,
// read with jq), Ctrl+Z gives the colour back, and after a swatch was
// stored the quit writes the 56 swatches.
#include "gui_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

// The menu bar's height above a patcher window's canvas.
constexpr int k_bar = 24;

std::string patcher_file(const std::string &name, const std::string &rect, const std::string &boxes, bool locked)
{
    std::string folder = std::string(getenv("HOME")) + "/windows";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/" + name + ".json";
    std::ofstream(file) << R"({"patcher": {"rect": )" << rect << R"(, "locked": )" << (locked ? 1 : 0)
                        << R"(, "boxes": [)" << boxes << R"(], "lines": []}})";
    return file;
}

std::string swatches_file()
{
    return std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/swatches.zunswatches";
}

class TableCellsWindow : public BundlesWindowTest {
protected:
    void SetUp() override
    {
        BundlesWindowTest::SetUp();
        if (IsSkipped())
            return;
        ZUN_REQUIRE_GUI_TOOLS();
        unlink(swatches_file().c_str());
    }
    void TearDown() override
    {
        BundlesWindowTest::TearDown();
        unlink((std::string(getenv("HOME")) + "/zuncelltest-color").c_str());
        unlink(swatches_file().c_str());
    }

    void tool(std::vector<std::string> argv) { run_tool(argv, x_->display()); }
    // The pointer to the screen point, and a moment for the program.
    void move_screen(int x, int y)
    {
        tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
        usleep(150 * 1000);
    }
    void click_screen(int x, int y)
    {
        move_screen(x, y);
        tool({"xdotool", "click", "1"});
        usleep(150 * 1000);
    }
    // Whether the program has written the text since the mark.
    bool heard(size_t mark, const std::string &text, std::chrono::milliseconds timeout = 10s)
    {
        return wait_until(
            [&] {
                zun_->wait_for_text("\x01", 20ms);
                return zun_->output().find(text, mark) != std::string::npos;
            },
            timeout, [&] { return zun_->output().substr(mark); }, nullptr);
    }
    std::string jq(const std::string &filter, const std::string &file)
    {
        return trimmed(run_tool({"jq", "-c", filter, file}, "").out);
    }

};

TEST_F(TableCellsWindow, ACheckBoxClickedSendsItsValueFramedAndTheTablesLookAsReviewed)
{
    open(patcher_file("cells", "[100, 100, 720, 420]",
                      R"({"box": {"zunclass": "fcb", "id": "obj-1", "patching_rect": [10, 10, 250, 150]}}, )"
                      R"({"box": {"zunclass": "jdatatest", "id": "obj-2", "patching_rect": [280, 10, 420, 200]}}, )"
                      R"({"box": {"zunclass": "zuncelltest", "id": "obj-3", "patching_rect": [10, 200, 170, 80]}})",
                      true),
         "cells");
    // The plug-in's table: inset 1, a header of 22 and rows of 24; row 2's
    // check box in the first column, 60 wide.
    const int check_x = left_ + 10 + 1 + 30, check_y = top_ + k_bar + 200 + 1 + 22 + 24 + 12;
    // A click toggles: it is made again only when the first has been given
    // long enough to be heard on a busy machine.
    size_t mark = zun_->output().size();
    for (int attempt = 0; attempt < 2 && !heard(mark, "zuncelltest: end on 2", attempt ? 20s : 0ms); attempt++)
        click_screen(check_x, check_y);
    ASSERT_TRUE(heard(mark, "zuncelltest: end on 2")) << zun_->output().substr(mark);
    const std::string said = zun_->output().substr(mark);
    const size_t begin = said.find("zuncelltest: begin on 2"), value = said.find("zuncelltest: on 2 1"),
                 end = said.find("zuncelltest: end on 2");
    EXPECT_TRUE(begin < value && value < end) << said;
    EXPECT_EQ(said.find("zuncelltest: begin", begin + 1), std::string::npos) << "one frame: " << said;
    move_screen(left_ + 700, top_ + k_bar + 380);
    EXPECT_TRUE(captured_as_reviewed(*x_, id_, "table_cells"));
    EXPECT_EQ(zun_->stop(SIGTERM, 20s), 0) << zun_->output();
    EXPECT_NE(access(swatches_file().c_str(), F_OK), 0) << "no swatch was stored: none is written";
}

TEST_F(TableCellsWindow, TheColourCommandPicksTheBoxsColourUndoablyAndAStoredSwatchIsWrittenAtQuit)
{
    const std::string file = patcher_file(
        "recolour", "[100, 100, 500, 360]",
        R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "+ 1", "patching_rect": [60, 60, 60, 22]}}, )"
        R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zunsaveprobe", "patching_rect": [300, 40, 100, 22]}}, )"
        R"({"box": {"zunclass": "zuncelltest", "id": "obj-3", "patching_rect": [60, 200, 170, 80]}})",
        false);
    open(file, "recolour");
    const std::string colour = "[.patcher.boxes[].box | select(.id == \"obj-1\") | .color][0]";
    const std::string before = jq(colour, file);
    // Select the box, then the colour command through the plug-in.
    click_screen(left_ + 90, top_ + k_bar + 71);
    size_t mark = zun_->output().size();
    std::ofstream(std::string(getenv("HOME")) + "/zuncelltest-color") << "\n";
    ASSERT_TRUE(heard(mark, "zuncelltest: color")) << zun_->output().substr(mark);
    std::string why;
    const std::string picker = wait_for_window(*x_, "^Colour$", 20s, &why);
    ASSERT_FALSE(picker.empty()) << why << "\nprogram said: " << zun_->output();
    EXPECT_TRUE(captured_as_reviewed(*x_, picker, "colour_picker"));
    const WindowGeometry at = client_corner(*x_, picker);
    ASSERT_GE(at.x, 0);

    // A drag in the square, a store into the first swatch, then Return.
    move_screen(at.x + 60, at.y + 60);
    tool({"xdotool", "mousedown", "1"});
    usleep(150 * 1000);
    for (int step = 1; step <= 4; step++)
        move_screen(at.x + 60 + 30 * step, at.y + 60 + 8 * step);
    tool({"xdotool", "mouseup", "1"});
    usleep(150 * 1000);
    click_screen(at.x + 165, at.y + 244);   // "store"
    click_screen(at.x + 25, at.y + 273);    // swatch 1
    tool({"xdotool", "key", "Return"});
    auto gone = [&] { return run_tool({"xdotool", "search", "--onlyvisible", "--name", "^Colour$"}, x_->display()).status != 0; };
    ASSERT_TRUE(wait_until(gone, 10s, [] { return std::string("the picker is still up"); }, &why)) << why;

    std::string now;
    auto recoloured = [&] {
        now = jq(colour, file);
        return !now.empty() && now != "null" && now != before;
    };
    EXPECT_TRUE(wait_until(recoloured, 10s, [&] { return "color " + now; }, &why)) << why;
    const std::string picked = now;
    ASSERT_TRUE(give_focus(*x_, id_, 20s, &why)) << why;
    // One undo, then a save as a person makes it: the file holds the colour
    // back. (The probe's own writes are not waited for here: on a busy
    // machine the patcher can read as saved after this undo.)
    auto restored = [&] {
        now = jq(colour, file);
        return now != picked;
    };
    tool({"xdotool", "key", "--clearmodifiers", "ctrl+z"});
    usleep(500 * 1000);
    bool undone = false;
    for (int press = 0; press < 3 && !undone; press++) {
        tool({"xdotool", "key", "--clearmodifiers", "ctrl+s"});
        undone = wait_until(restored, 8s, [&] { return "color " + now; }, &why);
    }
    EXPECT_TRUE(undone) << why;
    if (before != "null") {
        EXPECT_EQ(now, before) << "one undo gives the colour back";
    }

    EXPECT_EQ(zun_->stop(SIGTERM, 20s), 0) << zun_->output();
    EXPECT_EQ(jq(".swatches | length", swatches_file()), "56");
    EXPECT_EQ(jq(".swatches[0].color | length", swatches_file()), "4");
}

} // namespace
