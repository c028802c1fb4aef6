// Pastes a user may be handed, made in the real program headless through
// the plug-in box "zunpasteprobe" (tests/bundles/zunpasteprobe.c), which puts
// a file's text on the clipboard and pastes it through its patcher's edit
// controller, as Edit > Paste does. A compressed paste of a few hundred
// kilobytes that would unpack into 200 MB is refused with a console line
// before it takes the memory (the program's peak stays far below it), while
// a compressed paste of boxes is pasted; the program runs on and ends in
// order on SIGTERM.
#include "program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/patcher/data/compression.h"

namespace {

using namespace zun_test;
namespace fs = std::filesystem;

// The compressed patcher text of a JSON text, as Copy Compressed makes it.
std::string compressed(const std::string &json)
{
    t_handle h = sysmem_newhandle(0);
    std::string text;
    if (h && compression_compressjson(json.data(), (long)json.size(), h) == 0)
        text.assign(*h, (size_t)sysmem_handlesize(h) - 1);
    if (h)
        sysmem_freehandle(h);
    return text;
}

// The program's peak resident memory in kB (VmHWM), or -1.
long peak_kb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

struct Case {
    const char *name;
    std::string paste;      // the clipboard's text
    const char *console;    // a line the paste must post, or ""
    long boxes;             // the patcher's boxes after it (the probe's own counted)
};

class HostilePaste : public BundlesProgramTest {};

TEST_F(HostilePaste, AFloodIsRefusedBeforeItTakesTheMemoryAndBoxesArePasted)
{
    const std::string two_boxes =
        R"({"boxes": [{"box": {"zunclass": "newobj", "id": "obj-1", "text": "t b", "patching_rect": [10, 10, 40, 22]}},)"
        R"( {"box": {"zunclass": "newobj", "id": "obj-2", "text": "+ 1", "patching_rect": [10, 60, 40, 22]}}],)"
        R"( "lines": []})";
    // The paste of boxes first: its peak is the program's own.
    const Case cases[] = {
        {"boxes", compressed(two_boxes), "", 3},
        {"flood", compressed(R"({"boxes": [], "lines": [], "pad": ")" + std::string(200L << 20, ' ') + "\"}"),
         "compressed patcher text: the text unpacks beyond 100 times its packed size", 1},
    };
    long first_peak = 0;
    fs::path folder = fs::path(getenv("HOME")) / "pastes";
    fs::create_directories(folder);
    for (const Case &c : cases) {
        ASSERT_FALSE(c.paste.empty()) << c.name;
        fs::path paste = folder / (std::string(c.name) + ".txt");
        std::ofstream(paste, std::ios::binary) << c.paste;
        fs::path document = folder / (std::string(c.name) + ".zunpat");
        std::ofstream(document) << R"({"patcher": {"boxes": [{"box": {"zunclass": "newobj", "id": "obj-1", )"
                                << R"("text": "zunpasteprobe )" << paste.string()
                                << R"(", "patching_rect": [300, 300, 80, 22]}}], "lines": []}})";
        Program zun({document.string()});
        ASSERT_TRUE(zun.started());
        std::string pasted = "zunpasteprobe: " + std::to_string(c.boxes) + " boxes";
        ASSERT_TRUE(zun.wait_for_line(pasted, std::chrono::seconds(60))) << c.name << "\n" << zun.output();
        if (*c.console) {
            EXPECT_NE(zun.output().find(c.console), std::string::npos) << c.name << "\n" << zun.output();
        }
        // 200 MB of text once unpacked would show here several times over.
        long peak = peak_kb(zun.pid());
        ASSERT_GT(peak, 0) << c.name;
        if (!first_peak)
            first_peak = peak;
        EXPECT_LT(peak - first_peak, 100 * 1024) << c.name;
        EXPECT_TRUE(zun.running()) << c.name;
        EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(30)), 0) << c.name << "\n" << zun.output();
    }
}

} // namespace
