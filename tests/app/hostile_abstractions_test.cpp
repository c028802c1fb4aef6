// Hostile files found as abstractions: a document whose box names a patcher
// file on the search path whose top level is no patcher dictionary. The
// real program refuses that file with a line, the box becomes a placeholder
// ("No such object"), and the program runs on and ends in order on SIGTERM.
#include "program.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace zun_test;
namespace fs = std::filesystem;

struct Case {
    const char *name;   // the abstraction's name, and its file's without ".zunpat"
    const char *text;   // the abstraction file
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

const Case k_cases[] = {
    {"emptyarray", "[]"},
    {"numbers", "[1, 2, 3]"},
    {"patcherword", R"(["patcher"])"},
    {"patchernumber", R"({"patcher": 3})"},
};

class HostileAbstraction : public ProgramTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override { fs::remove(fs::path(getenv("XDG_CONFIG_HOME")) / "Zun/zunsearchpaths.txt"); }
};

TEST_P(HostileAbstraction, IsRefusedAndItsBoxBecomesAPlaceholder)
{
    const Case &c = GetParam();
    fs::path folder = fs::path(getenv("HOME")) / "abstractions";
    fs::create_directories(folder);
    std::ofstream(folder / (std::string(c.name) + ".zunpat")) << c.text;
    fs::path document = folder / "outer.zunpat";
    std::ofstream(document) << R"({"patcher": {"boxes": [{"box": {"zunclass": "newobj", "id": "obj-1", "text": ")"
                            << c.name << R"(", "patching_rect": [10, 10, 60, 22]}}], "lines": []}})";
    write_searchpath(folder.string());

    Program zun({document.string()});
    ASSERT_TRUE(zun.started());
    std::string refused = "patcher file " + std::string(c.name) + ".zunpat missing patcher!";
    ASSERT_TRUE(zun.wait_for_text(refused, std::chrono::seconds(30))) << zun.output();
    ASSERT_TRUE(zun.wait_for_text(std::string(c.name) + ": No such object", std::chrono::seconds(30)))
        << zun.output();
    EXPECT_TRUE(zun.running()) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(30)), 0) << zun.output();
}

INSTANTIATE_TEST_SUITE_P(Files, HostileAbstraction, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
