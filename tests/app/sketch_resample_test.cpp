// The sketch and the resampler in the real program, run headless: a
// patcher whose plug-in box draws a triangle, a stroke and a blended quad
// into a sketch by messages and resizes the image with bitwrap_interp writes
// both pictures, each matching its reviewed reference. OpenGL is loaded for
// the first sketch, not by a start that makes none.
#include "gui_session.h"
#include "program.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace zun_test;

std::string patcher_for(const std::string &folder)
{
    return std::string(R"({"patcher": {"boxes": [)") +
           R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang", "patching_rect": [10, 10, 60, 22]}},)" +
           R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zunsketchtest )" + folder +
           R"(", "patching_rect": [10, 60, 60, 22]}}],)" +
           R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
}

bool maps_osmesa(const Program &zun)
{
    std::ifstream maps("/proc/" + std::to_string(zun.pid()) + "/maps");
    std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return mapped.find("libOSMesa") != std::string::npos;
}

// The PPM as the picture name's actual.png, published for review.
bool as_picture(const std::string &ppm, const std::string &name)
{
    std::string png = gui_work_dir(name) + "/actual.png";
    if (run_tool({"convert", ppm, png}, "").status != 0)
        return false;
    publish_picture(name, "actual.png");
    return true;
}

TEST_F(ProgramTest, APluginDrawsIntoASketchByMessagesAndResizesItsImage)
{
    std::string folder = std::string(getenv("HOME")) + "/sketch";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    std::string file = folder + "/sketch.zunpat";
    std::ofstream(file) << patcher_for(folder);
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("zunsketchtest: done", std::chrono::seconds(20))) << zun.output();
    for (const char *failure : {"zunsketchtest: no", "refused", "could not", "GL Error"})
        EXPECT_EQ(std::string::npos, zun.output().find(failure)) << zun.output();
    EXPECT_TRUE(maps_osmesa(zun));
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    // Software rendering is exact from run to run; the bound allows for
    // another Mesa's edge pixels (a pixel counts when a channel is off by
    // more than 2 %).
    ASSERT_TRUE(as_picture(folder + "/sketch.ppm", "sketch_offscreen"));
    EXPECT_TRUE(matches_reference("sketch_offscreen", 0.01, "2%"));
    ASSERT_TRUE(as_picture(folder + "/resized.ppm", "sketch_resized"));
    EXPECT_TRUE(matches_reference("sketch_resized", 0.01, "2%"));
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

TEST_F(ProgramTest, AStartThatMakesNoSketchLoadsNoOpenGL)
{
    Program zun({});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("Zun: unable to open []", std::chrono::seconds(20))) << zun.output();
    EXPECT_FALSE(maps_osmesa(zun));
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
}

} // namespace
