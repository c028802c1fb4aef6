// Undo and redo in the real program, run headless: the plug-in box
// "zunundoprobe" (tests/bundles/zunundoprobe.c) edits its patcher through
// the edit controller at load-bang (creates a box, connects a cord to it,
// moves a box, retypes one, removes one), undoes every step and redoes every
// step, keeping the patcher's dictionary before, after the edits, after the
// undo and after the redo. In canonical order (keys sorted, boxes by id,
// cords by their ends) the undone patcher is the one before the edits and
// the redone one the edited one.
#include "program.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;

std::string fixture(const std::string &folder)
{
    return R"({"patcher": {"boxes": [
  {"box": {"zunclass": "newobj", "id": "obj-1", "text": "i", "patching_rect": [20, 20, 50, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-2", "text": "print two", "patching_rect": [20, 100, 80, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-3", "text": "print three", "patching_rect": [150, 100, 80, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-4", "text": "print four", "patching_rect": [150, 200, 80, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-5", "text": "zunundoprobe )" + folder + R"(",
           "patching_rect": [400, 400, 120, 20]}}],
 "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}},
           {"patchline": {"source": ["obj-1", 0], "destination": ["obj-4", 0]}}]}}
)";
}

// What jq prints for the file in canonical order (a child process).
std::string canonical(const std::string &file)
{
    std::string filter = ".patcher | .boxes |= sort_by(.box.id) | .lines |= ((. // []) | "
                         "sort_by(.patchline.source, .patchline.destination))";
    std::string command = "jq -S '" + filter + "' '" + file + "' 2>&1";
    FILE *child = popen(command.c_str(), "r");
    if (!child)
        return "jq did not start";
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, child))
        out.append(buf, n);
    int status = pclose(child);
    return status == 0 ? out : "jq failed (" + std::to_string(status) + "): " + out;
}

TEST_F(ProgramTest, EditsThroughTheControllerAreUndoneAndRedoneWhole)
{
    std::string folder = std::string(getenv("HOME")) + "/undo";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/base.json";
    std::ofstream(file) << fixture(folder);
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    EXPECT_TRUE(zun.wait_for_line("zunundoprobe: write 0", std::chrono::seconds(20))) << zun.output();
    for (const char *line : {"zunundoprobe: created obj-6", "zunundoprobe: dirty after edits 1",
                             "zunundoprobe: undid 5", "zunundoprobe: dirty after undo 0", "zunundoprobe: redid 5"})
        EXPECT_NE(zun.output().find(line), std::string::npos) << line << "\n" << zun.output();
    EXPECT_EQ(zun.output().find("not available in this runtime"), std::string::npos) << zun.output();

    std::string before = canonical(folder + "/before.json"), edited = canonical(folder + "/edited.json");
    EXPECT_NE(before, edited);
    EXPECT_EQ(canonical(folder + "/undone.json"), before);
    EXPECT_EQ(canonical(folder + "/redone.json"), edited);
    // The edits, as the edited file holds them.
    EXPECT_NE(edited.find("print made"), std::string::npos);
    EXPECT_NE(edited.find("print retyped"), std::string::npos);
    EXPECT_EQ(edited.find("print four"), std::string::npos);
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace
