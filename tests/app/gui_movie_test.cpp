// A plug-in box that imports a movie's frame through the API, on a display
// with a window manager: ffmpeg makes the movie (testsrc2, 320 x 240, 25
// frames a second), the box takes its frame at 1 s and paints it over
// itself, and the window shows it as reviewed.
#include "gui_session.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

using namespace zun_test;
using namespace std::chrono_literals;

class MovieWindow : public BundlesProgramTest {
protected:
    // A 400 x 300 window without a toolbar holding one 320 x 240 box.
    static std::string file()
    {
        std::string folder = std::string(getenv("HOME")) + "/movie";
        mkdir(folder.c_str(), 0755);
        std::string path = folder + "/movie.json";
        std::ofstream(path) << R"({"patcher": {"rect": [100, 100, 400, 300], "toolbarvisible": 0, "boxes": [)"
                            << R"({"box": {"zunclass": "zunmoviebox", "id": "obj-1",)"
                            << R"( "patching_rect": [40, 30, 320, 240]}}]}})";
        return path;
    }
};

TEST_F(MovieWindow, APluginBoxPaintsAMoviesFrameAtOneSecond)
{
    ZUN_REQUIRE_GUI_TOOLS();
    if (run_tool({"ffmpeg", "-version"}, "").status != 0)
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
    std::string patcher = file();
    std::string movie = std::string(getenv("HOME")) + "/movie/clip.mp4";
    ToolResult made = run_tool({"ffmpeg", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                "testsrc2=size=320x240:rate=25:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                movie},
                               "");
    ASSERT_EQ(made.status, 0) << made.out;
    XServer x;
    ASSERT_TRUE(x.started());
    WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    auto zun = start_program(x, {patcher});
    ASSERT_TRUE(zun->started());
    std::string why;
    std::string id = wait_for_window(x, "^movie$", 30s, &why);
    ASSERT_FALSE(id.empty()) << why << "\nprogram said: " << zun->output();
    ASSERT_TRUE(zun->wait_for_line("zunmoviebox: painted", 20s)) << zun->output();
    EXPECT_EQ(std::string::npos, zun->output().find("zunmoviebox: no")) << zun->output();
    EXPECT_TRUE(captured_as_reviewed(x, id, "movie_frame"));
    EXPECT_EQ(zun->stop(SIGTERM, 20s), 0) << zun->output();
}

} // namespace
