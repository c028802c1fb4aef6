// The marker detector in the real program, run headless: a patcher whose
// plug-in box names a colour frame (binary PPM) with two markers, one of
// them turned, posts both numbers and centres; a frame that cannot be read
// is reported and the rest goes on.
#include "program.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include "../vtr.jpentagfixed/markerlib/markerlib_fixture.h"

namespace {

using namespace zun_test;
using markerlib_testing::run_oracle;
using markerlib_testing::ScratchFolder;

std::string patcher_naming(const std::string &frames)
{
    return std::string(R"({"patcher": {"boxes": [)") +
           R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang", "patching_rect": [10, 10, 60, 22]}},)" +
           R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zunptg5test )" + frames +
           R"(", "patching_rect": [10, 60, 60, 22]}}],)" +
           R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
}

TEST_F(ProgramTest, APluginFindsTheMarkersOfAColourFrame)
{
    ScratchFolder frames;
    ASSERT_EQ(run_oracle("ppmframe " + frames.path()), "320 240\n");
    std::string frame = frames.file("frame.ppm"), missing = frames.file("none.ppm");
    std::string file = frames.file("markers.zunpat");
    std::ofstream(file) << patcher_naming(missing + " " + frame);
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    const auto wait = std::chrono::seconds(20);
    EXPECT_TRUE(zun.wait_for_line("zunptg5test: can't read " + missing, wait)) << zun.output();
    ASSERT_TRUE(zun.wait_for_line("zunptg5test: " + frame + ": 2 markers", wait)) << zun.output();
    EXPECT_TRUE(zun.wait_for_line("zunptg5test: id 0 centre 96.0,96.0", wait)) << zun.output();
    EXPECT_TRUE(zun.wait_for_line("zunptg5test: id 3 centre 232.5,112.5", wait)) << zun.output();
    EXPECT_EQ(zun.output().find("No such object"), std::string::npos) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace
