// Documents that nest subpatchers deeply, made here (too big to keep) and
// opened by the real program headless: a thousand levels load whole, their
// load bangs run and the program quits at once; deeper levels are refused
// with one console line while the rest of the document loads, runs and
// quits in order.
#include "program.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace zun_test;
namespace fs = std::filesystem;

const std::string k_refused = "patcher: subpatchers nested more than 1000 deep are not made";

// A patcher nesting "p deep" boxes levels deep, each level with an inlet
// and an outlet corded through the box below; the innermost holds a load
// bang into "print innermost", the top one a load bang into "print top".
std::string nested_document(long levels)
{
    const std::string ports = R"({"box": {"zunclass": "inlet", "id": "obj-i", "patching_rect": [10, 0, 25, 25]}}, )"
                              R"({"box": {"zunclass": "outlet", "id": "obj-o", "patching_rect": [10, 90, 25, 25]}}, )";
    auto printing = [](const std::string &name) {
        return R"({"box": {"zunclass": "newobj", "id": "obj-lb", "text": "loadbang", "patching_rect": [90, 10, 60, 20]}}, )"
               R"({"box": {"zunclass": "newobj", "id": "obj-pr", "text": "print )" + name +
               R"(", "patching_rect": [90, 40, 60, 20]}})";
    };
    const std::string printed = R"({"patchline": {"source": ["obj-lb", 0], "destination": ["obj-pr", 0]}})";
    const std::string open = R"({"boxes": [)" + ports +
                             R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "p deep", "patching_rect": [10, 40, 60, 20], "patcher": )";
    const std::string close = R"(}}], "lines": [{"patchline": {"source": ["obj-i", 0], "destination": ["obj-1", 0]}}, )"
                              R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-o", 0]}}]})";
    std::string text = R"({"patcher": {"boxes": [)" + printing("top") +
                       R"(, {"box": {"zunclass": "newobj", "id": "obj-1", "text": "p deep", "patching_rect": [10, 40, 60, 20], "patcher": )";
    text.reserve(text.size() + (size_t)levels * (open.size() + close.size()) + 1024);
    for (long i = 1; i < levels; i++)
        text += open;
    text += R"({"boxes": [)" + ports + printing("innermost") + R"(], "lines": [)" + printed +
            R"(, {"patchline": {"source": ["obj-i", 0], "destination": ["obj-o", 0]}}]})";
    for (long i = 1; i < levels; i++)
        text += close;
    text += R"(}}], "lines": [)" + printed + "]}}\n";
    return text;
}

fs::path write_document(const std::string &name, long levels)
{
    fs::path file = fs::path(getenv("HOME")) / name;
    std::ofstream(file) << nested_document(levels);
    return file;
}

// Reads the output until it holds count lines "bang" (what "print" shows of
// a bang); false after the timeout.
bool wait_for_bangs(Program &zun, size_t count, std::chrono::seconds timeout)
{
    auto end = Clock::now() + timeout;
    for (;;) {
        size_t seen = 0;
        const std::string &out = zun.output();
        for (size_t at = 0; (at = out.find("\nbang\n", at)) != std::string::npos; at += 5)
            seen++;
        if (seen >= count)
            return true;
        if (Clock::now() > end)
            return false;
        zun.wait_for_line("(output so far)", std::chrono::milliseconds(50));
    }
}

TEST_F(ProgramTest, AThousandNestedLevelsLoadWholeRunAndQuitAtOnce)
{
    Program zun({write_document("thousand.zunpat", 1000).string()});
    ASSERT_TRUE(zun.started());
    // The innermost patcher's load bang and the top one's.
    ASSERT_TRUE(wait_for_bangs(zun, 2, std::chrono::seconds(30))) << zun.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(zun.output().find(k_refused), std::string::npos) << zun.output();
    EXPECT_TRUE(zun.running());
    auto asked = Clock::now();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(30)), 0) << zun.output();
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5));
}

TEST_F(ProgramTest, TenThousandNestedLevelsAreRefusedPastTheDeepestAndTheRestRuns)
{
    Program zun({write_document("tenthousand.zunpat", 10000).string()});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_text(k_refused, std::chrono::seconds(30))) << zun.output();
    // The levels above the refused one load and run: the top's load bang.
    ASSERT_TRUE(wait_for_bangs(zun, 1, std::chrono::seconds(30))) << zun.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(zun.running()) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(30)), 0) << zun.output();
}

} // namespace
