// A patcher and what it needs, packed into a collective by "dependency
// build" and run from it: the dependency list names each abstraction once
// and runs no load-bang, the collective holds the patcher and its files, and
// the patcher opened from the volume gives what the one from disk gave. A
// patcher opened from a collective keeps it ("frontcoll", "collective").
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/documents/dependencylist.h"
#include "core/documents/jpatcher_dependencylist.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filedialog_seam.h"
#include "core/files/io/filetype.h"
#include "core/documents/lowload.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/file/jpatcher_coll.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "patcher_files.h"
#include "test_folder.h"
#include "tick_standin.h"

namespace {

constexpr t_fourcc k_collective = FOURCC('z', 'n', '@', 'c');

// Puts the test folder on the search path, so that an abstraction named in a box is found there,
// and empties the relay log, which the tests share.
class PatcherCollective : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        relay_class();
        relay_log().clear();
        path_addsearchpath(rootid, 0);
    }
    void TearDown() override { path_removepath(rootid); }
    void write(const std::string &name, const std::string &text) { std::ofstream(root + "/" + name) << text; }
    TickStandIn m_tick;
};

TEST_F(PatcherCollective, APatcherBuiltIntoACollectiveRunsFromItAsFromDisk)
{
    // in -> +1 -> +1 -> +1 -> *2 -> out; each "+ 1" abstraction has a load-bang.
    write("zuncolladd.zunpat", operator_abstraction("+ 1", true));
    // No load-bang in this one, so the log below holds three lb pairs for the boxes that name
    // zuncolladd and none for this box.
    write("zuncolldouble.zunpat", operator_abstraction("* 2", false));
    write("zuncollnotes.txt", "notes");
    write("zuncolltop.zunpat",
          patcher_filetext({newobj_json("obj-1", "zunrelay in"), newobj_json("obj-2", "zuncolladd", 10, 40),
                        newobj_json("obj-3", "zuncolladd", 10, 70), newobj_json("obj-4", "zuncolladd", 10, 100),
                        newobj_json("obj-5", "zuncolldouble", 10, 130), newobj_json("obj-6", "zunrelay out", 10, 160)},
                       {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 0, "obj-3", 0),
                        cord_json("obj-3", 0, "obj-4", 0), cord_json("obj-4", 0, "obj-5", 0),
                        cord_json("obj-5", 0, "obj-6", 0)}));
    auto *disk = (t_jpatcher *)fileload("zuncolltop.zunpat", rootid);
    ASSERT_NE(disk, nullptr);
    // Sends 3 through the chain: 3 + 1 + 1 + 1 = 6, and 6 * 2 = 12 comes out.
    drive(disk, 3);
    // Kept as the yardstick for the patcher opened from the collective; it holds the load-bangs
    // run on loading as well as the numbers driven through.
    const std::vector<std::string> fromdisk = relay_log();
    ASSERT_EQ(fromdisk, (std::vector<std::string>{"lb loadbang 1", "lb bang", "lb loadbang 1", "lb bang", "lb loadbang 1",
                                                  "lb bang", "out loadbang 1", "in loadbang 1", "in int 3",
                                                  "out int 12"}));
    // No box names this file. The patcher lists it as an entry of its own, and that is how it gets
    // into the collective.
    jpatcher_adddependency(disk, gensym("zuncollnotes.txt"), FOURCC('T', 'E', 'X', 'T'));

    // Listed: each abstraction once, found through the patcher; no load-bang.
    relay_log().clear();
    auto *list = (t_dependencylist *)jpatcher_getdependencylist(disk);
    std::vector<std::string> listed;
    for (long i = 0; i < dependencylist_getsize(list); i++) {
        t_dependency *d = dependencylist_getindex(list, i);
        long ac = 0;
        t_atom *av = nullptr;
        // With av null the getter allocates the atoms, which are freed at the end of the round. An
        // entry with no source or more than one shows as ?, so the comparison fails.
        object_attr_getvalueof((t_object *)d, gensym("sources"), &ac, &av);
        listed.push_back(std::string(d->d_name->s_name) + " <- " + (ac == 1 ? atom_getsym(av)->s_name : "?"));
        sysmem_freeptr(av);
    }
    // The patcher's own entry comes first, then the abstractions from the last box to the first;
    // the three boxes that name zuncolladd give one line with one source.
    EXPECT_EQ(listed, (std::vector<std::string>{"zuncollnotes.txt <- zuncolltop.zunpat",
                                                "zuncolldouble.zunpat <- zuncolltop.zunpat",
                                                "zuncolladd.zunpat <- zuncolltop.zunpat"}));
    EXPECT_TRUE(relay_log().empty());

    // "dependency build" asks where to save, then writes everything.
    filedialog_script(FILEDIALOG_SAVE, "zuncolltop.znf", rootid, -1);
    t_atom build;
    atom_setsym(&build, gensym("build"));
    // The dialog's answer is set up before this message, because the build asks for the file while
    // the message is handled.
    jpatcher_dependency(disk, gensym("dependency"), 1, &build);
    object_free(disk);
    // Only the collective can answer from here on.
    for (const char *name : {"zuncolladd.zunpat", "zuncolldouble.zunpat", "zuncolltop.zunpat", "zuncollnotes.txt"})
        ASSERT_EQ(std::remove((root + "/" + name).c_str()), 0) << name;

    // coll holds a reference to the volume until the test ends, so the counts further down are
    // compared with refs and not with fixed numbers.
    OpenCollective coll("zuncolltop.znf", rootid);
    ASSERT_NE(coll, nullptr);
    t_xpcentry *notes = xpcoll_getnamedentry(coll, gensym("zuncollnotes.txt"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->e_size, 5u);
    relay_log().clear();
    t_jpatcher *loaded = load_collective(coll);
    ASSERT_NE(loaded, nullptr);
    drive(loaded, 3);
    // The log was emptied before loading, so equality covers the load-bangs in their order and not
    // just the 12 at the end.
    EXPECT_EQ(relay_log(), fromdisk);

    // Kept by the patcher opened from it, which may no longer be edited.
    long refs = coll->c_refcount;
    object_method(loaded, gensym("frontcoll"), coll.get(), (void *)0);
    EXPECT_EQ(jpatcher_get_collective(loaded), coll);
    EXPECT_EQ(object_attr_getobj(loaded, gensym("collective")), (t_object *)coll.get());
    EXPECT_EQ(object_attr_getchar(loaded, gensym("noedit")), 1);
    // The patcher holds one reference of its own and gives it back when freed; without it the
    // volume could go away under an open patcher.
    EXPECT_EQ(coll->c_refcount, refs + 1);
    object_free(loaded);
    EXPECT_EQ(coll->c_refcount, refs);
}

// Two copies of one host are loaded and one is tied to a collective. After the abstraction's file
// changes, the same message reaches both: the copy from disk takes the new content, the other
// keeps what it was loaded with, so files on disk cannot change a patcher run from a collective.
TEST_F(PatcherCollective, ClassUpdateRebuildsTheBoxesOfTheFileUnlessThePatcherCameFromACollective)
{
    write("zuncolladd.zunpat", operator_abstraction("+ 1", false));
    write("zuncollhost.zunpat", patcher_filetext({newobj_json("obj-1", "zunrelay in"),
                                              newobj_json("obj-2", "zuncolladd", 10, 40),
                                              newobj_json("obj-3", "zunrelay out", 10, 70)},
                                             {cord_json("obj-1", 0, "obj-2", 0), cord_json("obj-2", 0, "obj-3", 0)}));
    auto *fromdisk = (t_jpatcher *)fileload("zuncollhost.zunpat", rootid);
    auto *fromcoll = (t_jpatcher *)fileload("zuncollhost.zunpat", rootid);
    ASSERT_TRUE(fromdisk && fromcoll);
    // An empty collective stands for the one the second patcher came from.
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("zuncollempty.znf", rootid, &w), 0);
    ASSERT_EQ(xpcoll_endwrite(w), 0);
    // Writing is ended and the writer freed before the file is opened again as a volume.
    freeobject((t_object *)w);
    OpenCollective coll("zuncollempty.znf", rootid);
    ASSERT_NE(coll, nullptr);
    jpatcher_frontcoll(fromcoll, coll, 0);

    // Same name, new content: the message below carries this name, and the boxes made from it are
    // the ones to rebuild.
    write("zuncolladd.zunpat", operator_abstraction("+ 5", false));
    for (t_jpatcher *p : {fromdisk, fromcoll})
        object_method(p, gensym("classupdate"), gensym("zuncolladd.zunpat"));
    // Emptied after the update, so that the four lines compared come from the two drives alone.
    relay_log().clear();
    drive(fromdisk, 1);
    drive(fromcoll, 1);
    // 1 + 5 = 6 from the rebuilt box, 1 + 1 = 2 from the one left alone.
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"in int 1", "out int 6", "in int 1", "out int 2"}));
    object_free(fromdisk);
    object_free(fromcoll);
}

} // namespace
