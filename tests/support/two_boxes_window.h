// The window tests' document two.json, opened unlocked by the real program
// in a window "two": A "t b" at (40, 40), B "print two" at (40, 160) and the
// save probe's box, which writes the patcher to its file whenever it is
// dirty (printing "zunsaveprobe: wrote"), so that a test reads what the
// mouse did with jq.
#pragma once

#include "gui_session.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zun_test {

class TwoBoxesWindowTest : public BundlesProgramTest {
protected:
    // The menu bar's height above a patcher window's canvas.
    static constexpr int k_bar = 24;

    static std::string two_file()
    {
        std::string folder = std::string(getenv("HOME")) + "/windows";
        mkdir(folder.c_str(), 0755);
        std::string file = folder + "/two.json";
        std::ofstream(file) << R"({"patcher": {"rect": [120, 140, 400, 300], "locked": 0, "boxes": [)"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "t b",)"
                            << R"( "patching_rect": [40, 40, 40, 22]}}, )"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "print two",)"
                            << R"( "patching_rect": [40, 160, 80, 22]}}, )"
                            << R"({"box": {"zunclass": "newobj", "id": "obj-3", "text": "zunsaveprobe",)"
                            << R"( "patching_rect": [200, 40, 100, 22]}})"
                            << R"(], "lines": []}})";
        return file;
    }

    // The patching rectangle of a box in the file as jq prints it compactly.
    static std::string rect_in(const std::string &file, const std::string &id)
    {
        return trimmed(run_tool({"jq", "-c",
                                 "[.patcher.boxes[].box | select(.id == \"" + id + "\") | .patching_rect][0]", file},
                                "")
                           .out);
    }

    // The screen point of the canvas's origin in the window (below the
    // menu bar); -1, -1 when the window's corner cannot be read.
    static WindowGeometry canvas_origin(const XServer &x, const std::string &id)
    {
        WindowGeometry corner = client_corner(x, id);
        if (corner.x >= 0 && corner.y >= 0)
            corner.y += k_bar;
        return corner;
    }

    // Whether the save probe has written the patcher since the start.
    static bool written(Program &zun)
    {
        return zun.output().find("zunsaveprobe: wrote") != std::string::npos;
    }
};

} // namespace zun_test
