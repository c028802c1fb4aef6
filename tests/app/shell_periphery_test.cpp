// The shell's small services in the real program, run headless: an
// old-format patcher that maps its font and names boxes by font number holds
// two boxes of a plug-in built against the API stub only; the first posts
// its box's mapped font, what the font tables answer after its own "zun"
// messages, a sound-file header, a keyed list and whether the object
// defaults started, the second which box the global symbol the first bound
// names.
#include "program.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;

void put32(std::vector<char> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((char)((v >> (8 * i)) & 0xFF));
}

void put16(std::vector<char> &out, uint16_t v)
{
    out.push_back((char)(v & 0xFF));
    out.push_back((char)(v >> 8));
}

// A WAVE file of 100 frames of stereo 16-bit silence at 22,050 Hz.
void write_wave(const std::string &name)
{
    const uint32_t frames = 100, channels = 2, bytes = 2, rate = 22050;
    const uint32_t data = frames * channels * bytes;
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);
    put16(out, (uint16_t)channels);
    put32(out, rate);
    put32(out, rate * channels * bytes);
    put16(out, (uint16_t)(channels * bytes));
    put16(out, (uint16_t)(bytes * 8));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, data);
    out.resize(out.size() + data, 0);
    std::ofstream(name, std::ios::binary).write(out.data(), (std::streamsize)out.size());
}

// Font 3 at size 9 (196617) for every box, the default font set by name.
std::string old_patcher(const std::string &folder)
{
    return "zun v2;\n"
           "zun fontmap Zunoldfont Zunmappedfont;\n"
           "#N vpatcher 10 10 300 300;\n"
           "#P window setfont Zunoldfont 10.;\n"
           "#P newex 10 10 60 196617 loadbang;\n"
           "#P newex 10 40 60 196617 zunperiphtest " + folder + " 1;\n"
           "#P newex 10 70 60 196617 zunperiphtest " + folder + " 2;\n"
           "#P connect 2 0 1 0;\n"
           "#P connect 1 0 0 0;\n"
           "#P pop;\n";
}

TEST_F(ProgramTest, AnOldPatchersPluginSeesFontsSoundHeadersKeyedListsAndGlobalSymbols)
{
    std::string folder = std::string(getenv("HOME")) + "/periphery";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    write_wave(folder + "/tone.wav");
    std::string file = folder + "/old.pat";
    std::ofstream(file) << old_patcher(folder);
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("zunperiphtest: done", std::chrono::seconds(20))) << zun.output();
    const std::string expected = "zunperiphtest: box font Zunmappedfont 10\n"
                                 "zunperiphtest: fonts Geneva Zunfourhundred 400\n"
                                 "zunperiphtest: mapped Zunpluginmapped 1\n"
                                 "zunperiphtest: sound 22050 Hz 2 channels 2 bytes 100 frames\n"
                                 "zunperiphtest: keyed 3 three (2 entries)\n"
                                 "zunperiphtest: defaults there\n"
                                 "zunperiphtest: bound to instance 1\n"
                                 "zunperiphtest: done\n";
    EXPECT_NE(zun.output().find(expected), std::string::npos) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace
