// A patcher that uses an external bundle and an abstraction, built into a
// collective: the dependency list names the bundle where it was found, the
// build stores the bundle's pieces beside the patcher and the abstraction,
// and the patcher opened from the collective gives what it gave from disk.
// A program of its own, so that the bundle's class is loaded from disk here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/containers/linklist.h"
#include "core/documents/dependencylist.h"
#include "core/documents/jpatcher_dependencylist.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filedialog_seam.h"
#include "core/files/io/filetype.h"
#include "core/documents/lowload.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "patcher_files.h"
#include "system/machoglue.h"
#include "system/machoglue_internal.h"
#include "test_folder.h"

namespace {

constexpr t_fourcc k_bundle = FOURCC('i', 'L', 'a', 'X');

class CollectiveBuild : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        char leaf[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(ZUN_TEST_BUNDLES_DIR, &bundles, leaf), 0);
        path_addsearchpath(bundles, 0);
        path_addsearchpath(rootid, 0);
        relay_class();
        relay_log().clear();
    }
    void TearDown() override
    {
        path_removepath(rootid);
        path_removepath(bundles);
    }
    void write(const std::string &name, const std::string &text) { std::ofstream(root + "/" + name) << text; }
    short bundles = 0;
};

TEST_F(CollectiveBuild, APatcherWithABundleIsListedBuiltAndRunsFromItsCollective)
{
    // in -> the bundle's object (passes ints on) -> +1 abstraction -> out
    write("zunsysadd.zunpat", operator_abstraction("+ 1", false));
    write("zunsystop.zunpat",
          patcher_filetext({newobj_json("obj-1", "zunrelay in"), newobj_json("obj-2", "zunbundletest", 10, 40),
                            newobj_json("obj-3", "zunsysadd", 10, 70), newobj_json("obj-4", "zunrelay out", 10, 100)},
                           {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 0, "obj-3", 0),
                            cord_json("obj-3", 0, "obj-4", 0)}));
    auto *disk = (t_jpatcher *)fileload("zunsystop.zunpat", rootid);
    ASSERT_NE(disk, nullptr);
    drive(disk, 3);
    const std::vector<std::string> fromdisk = relay_log();
    ASSERT_EQ(fromdisk, (std::vector<std::string>{"out loadbang 1", "in loadbang 1", "in int 3", "out int 4"}));

    auto *list = (t_dependencylist *)jpatcher_getdependencylist(disk);
    t_fourcc external = k_bundle;
    t_dependency *bundle = dependencylist_getnamed(list, gensym("zunbundletest"), &external, 1);
    ASSERT_NE(bundle, nullptr);
    EXPECT_STREQ(bundle->d_name->s_name, "zunbundletest.zno");
    EXPECT_EQ(bundle->d_path, bundles);
    EXPECT_EQ(dependencylist_getsize(list), 2);

    filedialog_script(FILEDIALOG_SAVE, "zunsystop.znf", rootid, -1);
    t_atom build;
    atom_setsym(&build, gensym("build"));
    jpatcher_dependency(disk, gensym("dependency"), 1, &build);
    object_free(disk);
    for (const char *name : {"zunsysadd.zunpat", "zunsystop.zunpat"})
        ASSERT_EQ(std::remove((root + "/" + name).c_str()), 0) << name;

    OpenCollective coll("zunsystop.znf", rootid);
    ASSERT_NE(coll, nullptr);
    // The patcher, the abstraction, the bundle's stand-in and its pieces.
    std::vector<std::string> names;
    long pieces = 0;
    for (long i = 0; i < linklist_getsize(coll->c_entries); i++) {
        auto *e = (t_xpcentry *)linklist_getindex(coll->c_entries, i);
        if (xpcentry_ismachosubfile(e))
            pieces++;
        else
            names.push_back(e->e_filename->s_name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"zunsystop.zunpat", "zunsysadd.zunpat", "zunbundletest.zno"}));
    EXPECT_GE(pieces, 1);

    relay_log().clear();
    t_jpatcher *loaded = load_collective(coll);
    ASSERT_NE(loaded, nullptr);
    drive(loaded, 3);
    EXPECT_EQ(relay_log(), fromdisk);
    object_free(loaded);
}

} // namespace
