// The real program, run headless as a child process: it reports a command
// line that names no file and keeps running; SIGTERM, SIGINT and SIGHUP each
// lead to an orderly shutdown (the preferences file is written) and exit
// status 0; a display it cannot open is said and it runs headless; the
// README's example runs headless;
// it has loaded the plug-in API's stub library from its Frameworks folder;
// a patcher file named on the command line opens, makes its objects by name
// (a plug-in class from the search path) and fires its load-bang objects.
#include "program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace zun_test;

// NAME in the test's "headless" folder: a patcher whose load-bang bangs one
// object box of the text.
std::string banging_file(const std::string &name, const std::string &text)
{
    std::string folder = std::string(getenv("HOME")) + "/headless";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/" + name;
    std::ofstream(file) << R"({"patcher": {"boxes": [)"
                        << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang",)"
                        << R"( "patching_rect": [10, 10, 60, 22]}},)"
                        << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": ")" << text << R"(",)"
                        << R"( "patching_rect": [10, 60, 60, 22]}}],)"
                        << R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
    return file;
}

TEST_F(ProgramTest, AMissingFileIsReportedAndSigtermShutsDownInOrder)
{
    Program zun({"/nope"});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("Zun: unable to open [/nope]", std::chrono::seconds(20))) << zun.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(zun.running());
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    struct stat st;
    EXPECT_EQ(stat(preferences_file().c_str(), &st), 0) << "shutdown wrote no preferences";
}

// An interrupt and the end of the terminal ask to quit as SIGTERM does.
TEST_F(ProgramTest, SigintAndSighupAlsoAskToQuit)
{
    for (int sig : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        unlink(preferences_file().c_str());
        Program zun({});
        ASSERT_TRUE(zun.started());
        ASSERT_TRUE(zun.wait_for_line("Zun: unable to open []", std::chrono::seconds(20))) << zun.output();
        EXPECT_EQ(zun.stop(sig, std::chrono::seconds(20)), 0);
        struct stat st;
        EXPECT_EQ(stat(preferences_file().c_str(), &st), 0) << "shutdown wrote no preferences";
    }
}

// The README's example runs headless: its load-bang sends the message box
// "hello world" to a print box.
TEST_F(ProgramTest, TheExampleRunsHeadless)
{
    Program zun({ZUN_SOURCE_DIR "/examples/hello.zunpat"});
    ASSERT_TRUE(zun.started());
    EXPECT_TRUE(zun.wait_for_line("hello world", std::chrono::seconds(20))) << zun.output();
    EXPECT_EQ(zun.output().find("No such object"), std::string::npos) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0) << zun.output();
}

// A display that names no X server is said, and the patcher runs headless.
TEST_F(ProgramTest, ADisplayThatCannotBeOpenedIsSaidAndThePatcherRunsWithoutWindows)
{
    int number = 2000;
    while (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0 ||
           access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
        number++;
    const std::string display = ":" + std::to_string(number);
    Program zun({banging_file("nodisplay.zunpat", "print unseen")}, {"DISPLAY=" + display});
    ASSERT_TRUE(zun.started());
    EXPECT_TRUE(zun.wait_for_line("cannot open display " + display + ": running without windows",
                                  std::chrono::seconds(20)))
        << zun.output();
    // The standard-output mirror carries the print box's text alone.
    EXPECT_TRUE(zun.wait_for_line("bang", std::chrono::seconds(20))) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0) << zun.output();
}

TEST_F(ProgramTest, TheStubLibraryIsLoadedFromTheProgramsFrameworksFolder)
{
    Program zun({});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("Zun: unable to open []", std::chrono::seconds(20))) << zun.output();
    char stub[PATH_MAX];
    ASSERT_NE(realpath(ZUN_FRAMEWORKS_DIR "/libZunAPI.so", stub), nullptr);
    std::ifstream maps("/proc/" + std::to_string(zun.pid()) + "/maps");
    std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(mapped.find(stub), std::string::npos) << mapped;
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
}

TEST_F(ProgramTest, APatcherOnTheCommandLineRunsHeadless)
{
    std::string file = banging_file("zunstart.zunpat", "zunbundletest");
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("zunbundletest: bang", std::chrono::seconds(20))) << zun.output();
    EXPECT_NE(zun.output().find("zunbundletest: loaded"), std::string::npos);
    EXPECT_EQ(zun.output().find("No such object"), std::string::npos) << zun.output();
    EXPECT_TRUE(zun.running());
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

// The four bytes of a number, first byte highest.
std::string be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

TEST_F(ProgramTest, ACollectiveOnTheCommandLineRunsItsPatcher)
{
    std::string folder = std::string(getenv("HOME")) + "/headless";
    mkdir(folder.c_str(), 0755);
    std::string patcher = R"({"patcher": {"boxes": [)"
                          R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang",)"
                          R"( "patching_rect": [10, 10, 60, 22]}},)"
                          R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zunbundletest",)"
                          R"( "patching_rect": [10, 60, 60, 22]}}],)"
                          R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
    // One entry, "inside.json", opened at load as the top-level patcher.
    std::string name("inside.json\0", 12);
    std::string dire = "type" + be32(12) + "JSON" + "fnam" + be32(8 + 12) + name + "sz32" + be32(12) +
                       be32((uint32_t)patcher.size()) + "of32" + be32(12) + be32(16) + "flag" + be32(12) + be32(0x11);
    std::string dlst = "dire" + be32(8 + (uint32_t)dire.size()) + dire;
    std::string file = folder + "/zunstart.znf";
    std::ofstream(file, std::ios::binary) << "zn@c" + be32(16) + be32(0) + be32(16 + (uint32_t)patcher.size()) +
                                                 patcher + "dlst" + be32(8 + (uint32_t)dlst.size()) + dlst;
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("zunbundletest: bang", std::chrono::seconds(20))) << zun.output();
    EXPECT_EQ(zun.output().find("unable to open"), std::string::npos) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace
