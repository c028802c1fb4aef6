// Six drawing demonstration boxes in a window, on a display with a window
// manager: the samples 0, 7, 11, 17, 20 and 24 (the rectangle, the
// gradients, the line caps, the clock, the doughnut and the text layout),
// each chosen by a hidden message box at load, look as reviewed; the window
// is locked, so the hidden boxes and their hidden cords stay out of the picture.
#include "gui_session.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class TesterWindow : public ProgramTest {
protected:
    // A 420 x 300 window, the testers in two rows of three, each 120 x 120.
    static std::string file()
    {
        std::string folder = std::string(getenv("HOME")) + "/testers";
        mkdir(folder.c_str(), 0755);
        std::string path = folder + "/testers.json";
        const int samples[6] = {0, 7, 11, 17, 20, 24};
        std::ostringstream boxes, lines;
        boxes << R"({"box": {"zunclass": "newobj", "id": "go", "text": "loadbang", "hidden": 1,)"
              << R"( "patching_rect": [0, 0, 60, 22]}})";
        for (int i = 0; i < 6; i++) {
            int x = 15 + (i % 3) * 135, y = 20 + (i / 3) * 135;
            boxes << R"(, {"box": {"zunclass": "jgraphics_tester", "id": "t)" << i << R"(", "patching_rect": [)" << x
                  << ", " << y << R"(, 120, 120]}})";
            boxes << R"(, {"box": {"zunclass": "message", "id": "m)" << i << R"(", "text": ")" << samples[i]
                  << R"(", "hidden": 1, "patching_rect": [)" << x << ", " << y << R"(, 30, 22]}})";
            lines << (i ? ", " : "") << R"({"patchline": {"source": ["go", 0], "destination": ["m)" << i
                  << R"(", 0], "hidden": 1}}, {"patchline": {"source": ["m)" << i << R"(", 0], "destination": ["t)"
                  << i << R"(", 0], "hidden": 1}})";
        }
        std::ofstream(path) << R"({"patcher": {"rect": [60, 60, 420, 300], "locked": 1, "toolbarvisible": 0, "boxes": [)"
                            << boxes.str() << R"(], "lines": [)" << lines.str() << "]}}";
        return path;
    }
};

TEST_F(TesterWindow, SixSamplesLookAsReviewed)
{
    ZUN_REQUIRE_GUI_TOOLS();
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {file()});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^testers$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    EXPECT_TRUE(captured_as_reviewed(x, id, "tester_samples"));
    EXPECT_EQ(zun->output().find("no such object"), std::string::npos) << zun->output();
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
