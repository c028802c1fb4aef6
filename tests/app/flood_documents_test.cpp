// Documents made to flood the program's hash tables, too big to keep beside
// the sources, so each test writes its own: a patcher whose dictionary keys
// were chosen to share one chain under a fixed hash must load as promptly
// as any patcher of its size, and the program then runs and quits in order.
#include "colliding_names.h"
#include "program.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;

// The name as a JSON string.
std::string json_string(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A patcher whose print object posts "bang" once it is loaded, beside a dictionary of
// the names as keys (1.5 MB for 100,000 names).
void write_flood_patcher(const std::string &file, const std::vector<std::string> &names)
{
    std::ofstream out(file);
    out << R"({"patcher": {"boxes": [)"
        << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang", "patching_rect": [10, 10, 60, 22]}},)"
        << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "print flood", "patching_rect": [10, 60, 60, 22]}}],)"
        << R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]},)"
        << "\n\"flood\": {";
    for (size_t i = 0; i < names.size(); i++)
        out << (i ? ",\n" : "\n") << json_string(names[i]) << ": " << i;
    out << "\n}}\n";
}

} // namespace

// Under the fixed hash this load took from 20 to 40 seconds; it now takes a
// moment, well inside the wait.
TEST_F(ProgramTest, APatcherOfKeysChosenToCollideLoadsPromptly)
{
    std::vector<std::string> names = names_sharing_one_unkeyed_hash(100000, 0x0badc0de);
    ASSERT_EQ(names.size(), 100000u);
    std::string folder = std::string(getenv("HOME")) + "/flood";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/flood.zunpat";
    write_flood_patcher(file, names);

    Program zun({file});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("bang", std::chrono::seconds(10))) << zun.output();
    EXPECT_TRUE(zun.running()) << zun.output();
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(30)), 0) << zun.output();
}
