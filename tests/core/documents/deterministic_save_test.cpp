// Saving a patcher file gives the same bytes whatever the process: a patcher
// with every kind of saved content (object boxes, a subpatcher with inlets
// and outlets, hidden cords, midpoints, an abstraction box, saved
// attributes) is loaded and saved in two fresh processes, whose files must
// match byte for byte, and loading that file and saving it again gives it
// back unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/documents/lowload.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/objects/object.h"
#include "fresh_process.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "patcher_files.h"
#include "test_folder.h"

namespace {

// The folder the test and its fresh starts share: the fresh starts find it
// in the environment they inherit.
constexpr const char *k_shared = "ZUN_TEST_SAVE_FOLDER";

std::string file_text(const std::string &patcher)
{
    return R"({"patcher": )" + patcher + "}";
}

const std::string k_abstraction = file_text(
    patcher_json({port_box_json("inlet", "obj-1", 10), newobj_json("obj-2", "+ #1", 10, 40), port_box_json("outlet", "obj-3", 10)},
                 {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 0, "obj-3", 0)}));

const std::string k_inner =
    patcher_json({port_box_json("inlet", "obj-1", 10), port_box_json("inlet", "obj-2", 60), newobj_json("obj-3", "* 2", 10, 40),
                  port_box_json("outlet", "obj-4", 10)},
                 {cord_json("obj-1", 0, "obj-3", 0), cord_json("obj-2", 0, "obj-3", 1), cord_json("obj-3", 0, "obj-4", 0)});

const std::string k_fixture = file_text(patcher_json(
    {newobj_json("obj-1", "i 3", 10, 10), newobj_json("obj-2", "t b i", 10, 40, R"(, "varname": "fan")"),
     R"({"box": {"zunclass": "newobj", "id": "obj-3", "text": "p inner", "patching_rect": [10.0, 80.0, 60.0, 22.0], )"
     R"("hint": "a subpatcher", "patcher": )" + k_inner + "}}",
     newobj_json("obj-4", "zunsaveabs 5", 10, 120), newobj_json("obj-5", "print result", 10, 160)},
    {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 1, "obj-3", 0, R"(, "hidden": 1)"),
     cord_json("obj-2", 0, "obj-3", 1, R"(, "midpoints": [40.0, 60.0, 80.0, 60.0])"), cord_json("obj-3", 0, "obj-4", 0),
     cord_json("obj-4", 0, "obj-5", 0, R"(, "hidden": 1, "midpoints": [20.0, 140.0])")}));

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads the patcher file from the folder (which goes on the search path, for
// the abstraction) and saves it there under another name.
void load_and_save(const std::string &folder, const char *from, const char *to)
{
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
    path_addsearchpath(id, 0);
    auto *p = (t_jpatcher *)fileload(from, id);
    ASSERT_NE(p, nullptr) << from;
    EXPECT_EQ(jpatcher_saveto(p, nullptr, to, id, 0), 0);
    object_free(p);
    path_removepath(id);
}

class SaveAcrossProcesses : public TestFolder {
protected:
    void TearDown() override
    {
        if (m_owner)
            unsetenv(k_shared);
    }
    // The shared folder: this test's own, unless a fresh start inherited it.
    std::string shared()
    {
        if (const char *folder = getenv(k_shared))
            return folder;
        m_owner = true;
        setenv(k_shared, root.c_str(), 1);
        return root;
    }
    bool m_owner = false;
};

TEST_F(SaveAcrossProcesses, TwoProcessesWriteTheSameBytesAndASecondSaveChangesNothing)
{
    std::string folder = shared();
    if (m_owner) {
        std::ofstream(folder + "/zunsaveabs.zunpat") << k_abstraction;
        std::ofstream(folder + "/zunsaved.zunpat") << k_fixture;
    }
    for (const char *to : {"first.zunpat", "second.zunpat"})
        expect_in_fresh_process([&] { load_and_save(folder, "zunsaved.zunpat", to); });
    const std::string first = read_file(folder + "/first.zunpat");
    ASSERT_FALSE(first.empty());
    for (const char *kept : {"\"p inner\"", "\"zunclass\" : \"inlet\"", "\"zunclass\" : \"outlet\"", "\"hidden\" : 1",
                             "\"midpoints\"", "\"zunsaveabs 5\"", "\"saved_object_attributes\"", "\"varname\" : \"fan\"",
                             "\"hint\" : \"a subpatcher\""})
        EXPECT_NE(first.find(kept), std::string::npos) << kept << "\n" << first;
    EXPECT_EQ(read_file(folder + "/second.zunpat"), first);

    load_and_save(folder, "first.zunpat", "third.zunpat");
    EXPECT_EQ(read_file(folder + "/third.zunpat"), first);
}

} // namespace
