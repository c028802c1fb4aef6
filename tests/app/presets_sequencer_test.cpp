// Presets and the sequencer in the real program, run headless. A plug-in
// box built on the API stub alone ("zunpresetprobe",
// tests/bundles/zunpresetprobe.c) stores two presets over two pack boxes and
// itself and has its patcher write itself; a second run on the written file
// recalls them. A seq plays a file that csvmidi made out of the loopback
// MIDI port into a second seq recording from it ("zunseqprobe" starts both
// and has the recording written), and midicsv reads back the same notes.
#include "program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"

namespace {

using namespace zun_test;

const char k_presets[] = R"({"patcher": {"boxes": [
  {"box": {"zunclass": "preset", "id": "obj-1", "patching_rect": [20, 20, 100, 40]}},
  {"box": {"zunclass": "newobj", "id": "obj-2", "text": "pack 0 0", "patching_rect": [20, 100, 60, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-3", "text": "pack 0 0", "patching_rect": [120, 100, 60, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-4", "text": "print A", "patching_rect": [20, 140, 60, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-5", "text": "print B", "patching_rect": [120, 140, 60, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-6", "text": "zunpresetprobe", "patching_rect": [220, 20, 100, 20]}}],
 "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
           {"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}},
           {"patchline": {"source": ["obj-1", 0], "destination": ["obj-6", 0]}},
           {"patchline": {"source": ["obj-1", 1], "destination": ["obj-6", 1]}},
           {"patchline": {"source": ["obj-6", 0], "destination": ["obj-1", 0]}},
           {"patchline": {"source": ["obj-6", 1], "destination": ["obj-2", 0]}},
           {"patchline": {"source": ["obj-6", 2], "destination": ["obj-3", 0]}},
           {"patchline": {"source": ["obj-2", 0], "destination": ["obj-4", 0]}},
           {"patchline": {"source": ["obj-3", 0], "destination": ["obj-5", 0]}}]}}
)";

// The lines of text between the line start and the line end.
std::vector<std::string> lines_between(const std::string &text, const std::string &start, const std::string &end)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == end && inside)
            break;
        if (inside)
            out.push_back(line);
        inside = inside || line == start;
    }
    return out;
}

bool holds(const std::vector<std::string> &lines, const std::string &line)
{
    for (const std::string &l : lines)
        if (l == line)
            return true;
    return false;
}

class ProgramFiles : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        folder = std::string(getenv("HOME")) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(folder.c_str(), 0755);
        write_searchpath(ZUN_TEST_BUNDLES_DIR);
    }
    void TearDown() override { unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str()); }
    std::string folder;
};

TEST_F(ProgramFiles, PresetsStoredAndWrittenByThePatcherAreRecalledInASecondRun)
{
    std::string file = folder + "/presets.json";
    std::ofstream(file) << k_presets;
    {
        Program zun({file});
        ASSERT_TRUE(zun.started());
        EXPECT_TRUE(zun.wait_for_line("zunpresetprobe: stored and written", std::chrono::seconds(20)))
            << zun.output();
        EXPECT_EQ(zun.output().find("not available in this runtime"), std::string::npos) << zun.output();
        EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    }
    std::ifstream in(file);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("preset_data"), std::string::npos) << saved;

    Program zun({file});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("zunpresetprobe: done", std::chrono::seconds(20))) << zun.output();
    const std::string out = zun.output();
    EXPECT_EQ(out.find("stored and written"), std::string::npos) << out;
    // Each recall: the number first, then each recorded object's messages
    // (the pack boxes print their lists, the probe its three records).
    struct Recall {
        const char *start, *end;
        std::vector<std::string> lines;
    } recalls[] = {
        {"zunpresetprobe: slot 1 recalled", "zunpresetprobe: slot 2 recalled",
         {"1 2", "3 4", "zunpresetprobe: int 5", "zunpresetprobe: set 50", "zunpresetprobe: value 500"}},
        {"zunpresetprobe: slot 2 recalled", "zunpresetprobe: done",
         {"10 20", "30 40", "zunpresetprobe: int 7", "zunpresetprobe: set 70", "zunpresetprobe: value 700"}},
    };
    for (const Recall &r : recalls) {
        std::vector<std::string> got = lines_between(out, r.start, r.end);
        EXPECT_EQ(got.size(), r.lines.size()) << r.start << "\n" << out;
        for (const std::string &line : r.lines)
            EXPECT_TRUE(holds(got, line)) << r.start << ": " << line << "\n" << out;
    }
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
}

struct Note {
    long tick;
    std::string kind;   // "Note_on_c" or "Note_off_c"
    long pitch, velocity;
};

// The note records of midicsv's output, in order.
std::vector<Note> notes_of(const std::string &csv)
{
    std::vector<Note> out;
    std::istringstream in(csv);
    std::string line;
    while (std::getline(in, line)) {
        char kind[32];
        long track, tick, channel, pitch, velocity;
        if (sscanf(line.c_str(), "%ld, %ld, %31[A-Za-z_], %ld, %ld, %ld", &track, &tick, kind, &channel, &pitch,
                   &velocity) == 6 &&
            std::string(kind).rfind("Note_", 0) == 0)
            out.push_back({tick, kind, pitch, velocity});
    }
    return out;
}

const char k_score[] = "0, 0, Header, 0, 1, 96\n"
                       "1, 0, Start_track\n"
                       "1, 0, Note_on_c, 0, 60, 100\n"
                       "1, 48, Note_off_c, 0, 60, 0\n"
                       "1, 96, Note_on_c, 0, 62, 90\n"
                       "1, 144, Note_off_c, 0, 62, 0\n"
                       "1, 192, Note_on_c, 0, 64, 80\n"
                       "1, 192, Note_on_c, 0, 67, 80\n"
                       "1, 288, Note_off_c, 0, 64, 0\n"
                       "1, 288, Note_off_c, 0, 67, 0\n"
                       "1, 288, End_track\n"
                       "0, 0, End_of_file\n";

TEST_F(ProgramFiles, ASeqPlayedThroughTheLoopbackPortIsRecordedAndWrittenWithTheSameNotes)
{
    if (system("command -v midicsv >/dev/null 2>&1 && command -v csvmidi >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "midicsv and csvmidi are not installed";
    // The program's loopback driver stands in only where the machine has no
    // sequencer device.
    if (access("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this machine has a sequencer device, so the program has no loopback port";
    std::string csv = folder + "/score.csv", in = folder + "/score.mid", out = folder + "/out.mid";
    std::ofstream(csv) << k_score;
    ASSERT_EQ(system(("csvmidi " + csv + " " + in).c_str()), 0);
    std::string patch = std::string(R"({"patcher": {"boxes": [
  {"box": {"zunclass": "newobj", "id": "obj-1", "text": "seq )") + in + R"(", "patching_rect": [20, 20, 200, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-2", "text": "midiout loopback", "patching_rect": [20, 60, 100, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-3", "text": "midiin loopback", "patching_rect": [20, 100, 100, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-4", "text": "seq", "patching_rect": [20, 140, 60, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-5", "text": "zunseqprobe )" + out + R"(", "patching_rect": [240, 20, 200, 20]}}],
 "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
           {"patchline": {"source": ["obj-1", 1], "destination": ["obj-5", 0]}},
           {"patchline": {"source": ["obj-3", 0], "destination": ["obj-4", 0]}},
           {"patchline": {"source": ["obj-5", 0], "destination": ["obj-4", 0]}},
           {"patchline": {"source": ["obj-5", 1], "destination": ["obj-1", 0]}}]}}
)";
    std::string file = folder + "/loop.json";
    std::ofstream(file) << patch;
    std::vector<Note> played = notes_of(command_output("midicsv " + in));
    ASSERT_EQ(played.size(), 8u);
    // The recording starts with the playing, so the first note may come a
    // little late; the notes keep their order and their distances, within
    // 4 ticks (about 20 ms) as a loaded machine can make a note late. The
    // run is tried up to three times for the timing; a wrong note fails at
    // once.
    long worst = 0;
    for (int attempt = 0; attempt < 3; attempt++) {
        unlink(out.c_str());
        {
            Program zun({file});
            ASSERT_TRUE(zun.started());
            EXPECT_TRUE(zun.wait_for_line("writing: " + out, std::chrono::seconds(30))) << zun.output();
            EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
        }
        std::vector<Note> recorded = notes_of(command_output("midicsv " + out));
        ASSERT_EQ(recorded.size(), played.size()) << command_output("midicsv " + out);
        worst = std::labs(recorded[0].tick);
        for (size_t i = 0; i < played.size(); i++) {
            ASSERT_EQ(recorded[i].pitch, played[i].pitch) << i;
            ASSERT_EQ(recorded[i].velocity, played[i].velocity) << i;
            ASSERT_EQ(recorded[i].kind, played[i].kind) << i;
            worst = std::max(worst, std::labs(recorded[i].tick - recorded[0].tick - played[i].tick));
        }
        if (worst <= 4)
            break;
    }
    EXPECT_LE(worst, 4) << "ticks off the score (or the first note off 0)\n" << command_output("midicsv " + out);
}

} // namespace
