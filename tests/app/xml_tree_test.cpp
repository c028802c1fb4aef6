// XML trees in the real program, run headless: a patcher whose plug-in box
// builds a tree through the plug-in API, writes it, reads it into a second
// document and prints it shows the tree on standard output, and the file it
// wrote is one that xmllint accepts.
#include "program.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace zun_test;

std::string patcher_for(const std::string &folder)
{
    return std::string(R"({"patcher": {"boxes": [)") +
           R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang", "patching_rect": [10, 10, 60, 22]}},)" +
           R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zunxmltest )" + folder +
           R"(", "patching_rect": [10, 60, 60, 22]}}],)" +
           R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
}

TEST_F(ProgramTest, APluginWritesReadsAndPrintsAnXmlTree)
{
    std::string folder = std::string(getenv("HOME")) + "/xmltree";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    std::string file = folder + "/xml.zunpat";
    std::ofstream(file) << patcher_for(folder);
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    const auto wait = std::chrono::seconds(20);
    ASSERT_TRUE(zun.wait_for_line("zunxmltest: done", wait)) << zun.output();
    const std::string &out = zun.output();
    // The written layout's line breaks and tabs come back as text nodes.
    const std::string expected = "<patch>\n"
                                 "    <text />\n"
                                 "    <box id=\"7\" class=\"newobj\">\n"
                                 "        <text />\n"
                                 "    </box>\n"
                                 "    <text />\n"
                                 "    <comment />\n"
                                 "    <text />\n"
                                 "</patch>\n"
                                 "zunxmltest: done\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_EQ(0, system(("xmllint --noout '" + folder + "/tree.xml'").c_str()));
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace
