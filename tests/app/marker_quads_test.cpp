// The marker library's quad stages in the real program, run headless: a
// patcher whose plug-in box names two frames drawn with OpenCV (a dark and
// a light square) finds one live quad in each and posts it in the quad
// listing's format; a frame that is no PGM is reported and the rest goes on.
#include "program.h"

#include <sys/stat.h>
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
           R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zunquadtest )" + frames +
           R"(", "patching_rect": [10, 60, 60, 22]}}],)" +
           R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
}

TEST_F(ProgramTest, APluginFindsTheQuadsOfTwoFrames)
{
    ScratchFolder frames;
    ASSERT_FALSE(run_oracle("scene dark " + frames.path()).empty());
    ASSERT_FALSE(run_oracle("scene light " + frames.path()).empty());
    std::string dark = frames.file("dark.pgm"), light = frames.file("light.pgm");
    std::string missing = frames.file("none.pgm");
    std::string file = frames.file("quads.zunpat");
    std::ofstream(file) << patcher_naming(dark + " " + missing + " " + light);
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    const auto wait = std::chrono::seconds(20);
    ASSERT_TRUE(zun.wait_for_line("zunquadtest: " + dark + ": 1 quads", wait)) << zun.output();
    EXPECT_TRUE(zun.wait_for_line("0: 198,160  208,72  119,61  109,150 : 159,111 :w_bbar=0 res=0 qual=0", wait))
        << zun.output();
    EXPECT_TRUE(zun.wait_for_line("zunquadtest: can't read " + missing, wait)) << zun.output();
    EXPECT_TRUE(zun.wait_for_line("zunquadtest: " + light + ": 1 quads", wait)) << zun.output();
    EXPECT_TRUE(zun.wait_for_line("0: 109,150  119,61  208,72  198,160 : 159,111 :w_bbar=1 res=0 qual=0", wait))
        << zun.output();
    // The dark frame's quad comes before the light frame's header.
    const std::string &out = zun.output();
    EXPECT_LT(out.find("w_bbar=0"), out.find("zunquadtest: " + light));
    EXPECT_EQ(out.find("No such object"), std::string::npos) << out;
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace
