// Documents a user may be handed, opened by the real program headless: each
// is refused (or run) with a clear console line, the program keeps
// answering, and SIGTERM still ends it in order with exit status 0. The
// table is the folder of hostile files beside this test; each file's
// `.expect` sidecar holds text the console line must contain.
#include "program.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;
namespace fs = std::filesystem;

const fs::path k_hostile = fs::path(ZUN_SOURCE_DIR) / "tests/app/hostile";

// Every document with a sidecar, in name order.
std::vector<std::string> hostile_documents()
{
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator(k_hostile))
        if (e.path().extension() == ".expect")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class HostileDocument : public ProgramTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(HostileDocument, IsRefusedWithALineAndTheProgramKeepsAnswering)
{
    fs::path file = k_hostile / GetParam();
    std::ifstream sidecar(file.string() + ".expect");
    std::stringstream expected;
    expected << sidecar.rdbuf();
    std::string line = expected.str();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    ASSERT_FALSE(line.empty()) << file << ".expect names no line";

    // A copy in the private home: the document's own folder is then one the
    // test owns, and nothing is written beside the sources.
    fs::path copy = fs::path(getenv("HOME")) / "hostile" / GetParam();
    fs::create_directories(copy.parent_path());
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);

    Program zun({copy.string()});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_text(line, std::chrono::seconds(30))) << zun.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(zun.running()) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(30)), 0) << zun.output();
}

INSTANTIATE_TEST_SUITE_P(Files, HostileDocument, ::testing::ValuesIn(hostile_documents()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

} // namespace
