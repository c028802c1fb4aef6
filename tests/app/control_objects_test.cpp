// The patcher control objects in the real program, run headless: the
// plug-in box "zuncontrolprobe" (tests/bundles/zuncontrolprobe.c) scripts
// boxes into its patcher through a thispatcher at load-bang, reaches the new
// box through a pvar made before it, fires five clocks on a setclock through
// the API entries and presses a key that two key objects report.
#include "program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

using namespace zun_test;

const char k_patch[] = R"({"patcher": {"boxes": [
  {"box": {"zunclass": "newobj", "id": "obj-1", "text": "pvar made", "patching_rect": [20, 20, 80, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-2", "text": "thispatcher", "patching_rect": [20, 60, 80, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-3", "text": "setclock probeclock", "patching_rect": [20, 100, 120, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-4", "text": "key", "patching_rect": [200, 20, 60, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-5", "text": "print k1", "patching_rect": [200, 60, 60, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-6", "text": "print m1", "patching_rect": [260, 60, 60, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-7", "text": "key", "patching_rect": [200, 120, 60, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-8", "text": "print k2", "patching_rect": [200, 160, 60, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-9", "text": "zuncontrolprobe", "patching_rect": [20, 200, 120, 20]}}],
 "lines": [{"patchline": {"source": ["obj-9", 0], "destination": ["obj-2", 0]}},
           {"patchline": {"source": ["obj-9", 1], "destination": ["obj-1", 0]}},
           {"patchline": {"source": ["obj-4", 0], "destination": ["obj-5", 0]}},
           {"patchline": {"source": ["obj-4", 2], "destination": ["obj-6", 0]}},
           {"patchline": {"source": ["obj-7", 3], "destination": ["obj-8", 0]}}]}}
)";

TEST_F(ProgramTest, ControlObjectsScriptReachClockAndHearKeys)
{
    std::string folder = std::string(getenv("HOME")) + "/control";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/control.json";
    std::ofstream(file) << k_patch;
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    EXPECT_TRUE(zun.wait_for_line("zuncontrolprobe: key heard 1", std::chrono::seconds(20))) << zun.output();
    const std::string out = zun.output();
    // In order: the scripted box through the pvar (37 + 5, printed), the
    // clocks each at their own time, the setclock's time after, then the keys
    // right to left (the console mirrors the printed values alone).
    const char *expected[] = {"\n42\n",
                              "zuncontrolprobe: clock at 10",
                              "zuncontrolprobe: clock at 20",
                              "zuncontrolprobe: clock at 30",
                              "zuncontrolprobe: clock at 40",
                              "zuncontrolprobe: clock at 50",
                              "zuncontrolprobe: setclock at 100",
                              "\n97\n768\n97\n",
                              "zuncontrolprobe: key heard 1"};
    size_t at = 0;
    for (const char *line : expected) {
        size_t found = out.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << out;
        if (found != std::string::npos)
            at = found + 1;
    }
    EXPECT_EQ(out.find("not available in this runtime"), std::string::npos) << out;
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace
