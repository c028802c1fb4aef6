// A plug-in table client in the real program, run headless: the bundle
// zundvtest makes a table model through the API's table group, sorts its
// 1,000 rows by number (descending) and by text, trims every third row, and
// posts what stands at the top; the lines match an order computed here.
#include "program.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>


namespace {

using namespace zun_test;

struct Expected {
    int index, value;
    std::string label;
};

std::vector<Expected> all_rows()
{
    std::vector<Expected> rows;
    for (int i = 0; i < 1000; i++)
        rows.push_back({i, (i * 37) % 1000, "k" + std::to_string((i * 613) % 1000)});
    return rows;
}

std::string line(const char *what, int at, const Expected &r)
{
    return "zundvtest: " + std::string(what) + " " + std::to_string(at) + ": row" + std::to_string(r.index) +
           " value " + std::to_string(r.value) + " label " + r.label;
}

TEST_F(ProgramTest, APluginTableSortsAndTrimsItsRows)
{
    std::vector<Expected> rows = all_rows();
    std::vector<std::string> expected = {"zundvtest: 3 columns, 1000 rows"};
    std::stable_sort(rows.begin(), rows.end(), [](auto &a, auto &b) { return a.value > b.value; });
    for (int i = 0; i < 5; i++)
        expected.push_back(line("by value", i, rows[i]));
    std::stable_sort(rows.begin(), rows.end(), [](auto &a, auto &b) { return a.label < b.label; });
    for (int i = 0; i < 5; i++)
        expected.push_back(line("by label", i, rows[i]));
    expected.push_back("zundvtest: 666 rows left");

    std::string file = std::string(getenv("HOME")) + "/dv.json";
    std::ofstream(file)
        << R"({"patcher": {"boxes": [)"
        << R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang", "patching_rect": [10, 10, 60, 22]}},)"
        << R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zundvtest", "patching_rect": [10, 60, 60, 22]}}],)"
        << R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line(expected.back(), std::chrono::seconds(20))) << zun.output();
    std::vector<std::string> got;
    const std::string &out = zun.output();
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
        if (out.compare(at, 11, "zundvtest: ") == 0)
            got.push_back(out.substr(at, nl - at));
    EXPECT_EQ(got, expected) << out;
    EXPECT_EQ(out.find("not available in this runtime"), std::string::npos) << out;
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace
