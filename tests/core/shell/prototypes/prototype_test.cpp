// Object prototypes: a class folder's files become one prototype per name,
// a ".zunproto" file winning whatever the order; look-ups answer unknown
// classes and names with -1 or 0; an old text patcher reads as a message
// buffer but not as a dictionary; the prototypes folder leaves the search
// path; a class's folder is made once on request; the edit controller
// applies a stored prototype as one undo step. The table lasts the process,
// so the tests that scan a folder run in a fresh process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "fresh_process.h"
#include "patcher_fixtures.h"
#include "test_folder.h"
#include "core/files/io/filedialog.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/binbuf.h"
#include "core/shell/prototypes/prototype.h"
#include "core/shell/prototypes/prototype_internal.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_names.h"

namespace {

t_symbol *s(const char *name)
{
    return gensym(name);
}

// A folder "object-prototypes" with class folders in the test's folder, on
// the search path.
class Prototypes : public TestFolder {
protected:
    void folder(const std::string &name) { mkdir((root + "/" + name).c_str(), 0755); }
    void write(const std::string &name, const std::string &text) { std::ofstream(root + "/" + name) << text; }
    void SetUp() override
    {
        TestFolder::SetUp();
        folder("object-prototypes");
    }
    void search() { path_addpath(rootid, 1, 0); }
    // A prototype file of the test box class, as a patcher saves one.
    void save_prototype(const char *name, double width)
    {
        Patcher p(patcher_json({testbox_json("obj-1", 0, 0, 1, 1)}));
        t_jbox *b = jpatcher_getboxfromid(p, s("obj-1"));
        t_rect r = {0, 0, width, 22};
        jbox_set_patching_rect(b, &r);
        short prototypes = 0, classfolder = 0;
        ASSERT_EQ(path_getpath(rootid, "object-prototypes", &prototypes), 0);
        ASSERT_EQ(path_getpath(prototypes, "zuntestbox", &classfolder), 0);
        ASSERT_EQ(jpatcher_writeprototype(p, b, nullptr, name, classfolder), ERR_NONE);
    }
    static std::vector<std::string> names_of(const char *classname)
    {
        std::vector<std::string> out;
        long count = 0;
        t_atom *names = nullptr;
        short path = 0;
        if (prototype_getlist(s(classname), &path, &count, &names) != 0)
            return out;
        for (long i = 0; i < count; i++)
            out.push_back(atom_getsym(names + i)->s_name);
        sysmem_freeptr(names);
        return out;
    }
};

// Two files of one name: the ".zunproto" one backs the prototype whichever
// comes first.
TEST(PrototypeRecords, AZunprotoFileWinsOverAnotherFileOfTheSameNameInEitherOrder)
{
    for (bool proto_first : {true, false}) {
        t_linklist *list = linklist_new();
        const char *first = proto_first ? "big.zunproto" : "big.zunpat";
        const char *second = proto_first ? "big.zunpat" : "big.zunproto";
        prototype_addrec(list, protorec_new(first, 3));
        prototype_addrec(list, protorec_new(second, 3));
        prototype_addrec(list, protorec_new("small.zunpat", 3));
        ASSERT_EQ(linklist_getsize(list), 2) << proto_first;
        auto *big = (t_protorec *)linklist_getindex(list, 0);
        EXPECT_EQ(big->p_name, s("big"));
        EXPECT_EQ(big->p_filename, s("big.zunproto")) << proto_first;
        EXPECT_EQ(((t_protorec *)linklist_getindex(list, 1))->p_name, s("small"));
        object_free(list);
    }
}

TEST_F(Prototypes, AClassFolderGivesItsPrototypesAndTheFolderLeavesTheSearchPath)
{
    folder("object-prototypes/zuntestbox");
    folder("object-prototypes/jpatcher");
    save_prototype("big", 300);
    write("object-prototypes/zuntestbox/big.zunpat", R"({"patcher": {"boxes": []}})");
    write("object-prototypes/zuntestbox/old.pat", "zun v2;\n#N vpatcher 10 10 200 200;\n#P pop;\n");
    write("object-prototypes/zuntestbox/notes.txt.bak", "not a patcher");
    write("object-prototypes/jpatcher/hidden.zunpat", R"({"patcher": {"boxes": []}})");
    search();
    expect_in_fresh_process([] {
        char name[MAX_FILENAME_CHARS] = "hidden.zunpat";
        short path = 0;
        t_fourcc type = 0;
        ASSERT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 0) << "found before the scan";
        prototype_startup();
        EXPECT_NE(locatefile_extended(name, &path, &type, nullptr, 0), 0) << "no prototype is an abstraction";
        EXPECT_EQ(names_of("zuntestbox"), (std::vector<std::string>{"big", "old"}));
        EXPECT_EQ(prototype_count(s("zuntestbox")), 2);
        EXPECT_EQ(prototype_contains(s("zuntestbox"), s("big")), 1);
        EXPECT_EQ(prototype_contains(s("zuntestbox"), s("hidden")), 0);
        EXPECT_EQ(prototype_contains(s("jpatcher"), s("hidden")), 1);
        char file[MAX_FILENAME_CHARS] = "";
        EXPECT_EQ(prototype_pathlookup(s("zuntestbox"), s("big"), file, &path), 0);
        EXPECT_STREQ(file, "big.zunproto");
        // The ".zunproto" file reads as a dictionary; the old text patcher only
        // as a message buffer.
        t_dictionary *d = nullptr;
        EXPECT_EQ(prototype_getdictionary(s("zuntestbox"), s("big"), &d), 0);
        EXPECT_NE(d, nullptr);
        object_free(d);
        d = nullptr;
        EXPECT_EQ(prototype_getdictionary(nullptr, s("hidden"), &d), -1) << "not a .zunproto file";
        EXPECT_EQ(d, nullptr);
        EXPECT_EQ(prototype_getdictionary(s("zuntestbox"), s("old"), &d), -1);
        EXPECT_EQ(d, nullptr);
        t_binbuf *b = nullptr;
        EXPECT_EQ(prototype_getbinbuf(s("zuntestbox"), s("old"), &b), 0);
        ASSERT_NE(b, nullptr);
        EXPECT_GT(binbuf_countatoms(b), 5) << "the old text patcher's atoms";
        binbuf_free(b);
        // The edit controller asks through its seam: the same answers.
        EXPECT_EQ(edit_seam().prototype_contains(s("zuntestbox"), s("old")), 1);
        EXPECT_EQ(edit_seam().prototype_getdictionary(s("zuntestbox"), s("old")), nullptr);
    });
}

TEST_F(Prototypes, UnknownClassesAndNamesAnswerUnknown)
{
    search();
    expect_in_fresh_process([] {
        prototype_startup();
        short path = 0;
        long count = 0;
        t_atom *names = nullptr;
        t_dictionary *d = nullptr;
        t_binbuf *b = nullptr;
        char file[MAX_FILENAME_CHARS];
        EXPECT_EQ(prototype_count(s("noclass")), 0);
        EXPECT_EQ(prototype_contains(s("noclass"), s("x")), 0);
        EXPECT_EQ(prototype_getlist(s("noclass"), &path, &count, &names), -1);
        EXPECT_EQ(prototype_getdictionary(s("noclass"), s("x"), &d), -1);
        EXPECT_EQ(prototype_getbinbuf(s("noclass"), s("x"), &b), -1);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(prototype_pathlookup(s("noclass"), nullptr, file, &path), -1);
        EXPECT_EQ(prototype_getpath(s("noclass"), 0), 0);
    });
}

TEST_F(Prototypes, AClassFolderIsMadeOnceOnRequest)
{
    search();
    expect_in_fresh_process([this] {
        prototype_startup();
        short made = prototype_getpath(s("zzproto_new"), 1);
        EXPECT_NE(made, 0);
        struct stat st;
        EXPECT_EQ(stat((root + "/object-prototypes/zzproto_new").c_str(), &st), 0);
        EXPECT_EQ(prototype_getpath(s("zzproto_new"), 1), made);
        EXPECT_EQ(prototype_getpath(s("zzproto_new"), 0), made);
        // A file put there later is found when the list is updated.
        write("object-prototypes/zzproto_new/later.zunpat", R"({"patcher": {"boxes": []}})");
        EXPECT_EQ(prototype_count(s("zzproto_new")), 0);
        prototype_updatelist(s("zzproto_new"));
        EXPECT_EQ(prototype_contains(s("zzproto_new"), s("later")), 1);
    });
}

TEST_F(Prototypes, ApplyingAStoredPrototypeIsOneUndoStep)
{
    folder("object-prototypes/zuntestbox");
    save_prototype("wide", 300);
    search();
    expect_in_fresh_process([] {
        prototype_startup();
        Patcher p(patcher_json({testbox_json("obj-1", 10, 10)}));
        auto *c = (t_jpatchercontroller *)jpatcher_get_controller(p);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(jpatchercontroller_applyboxprototype(c, jpatcher_getboxfromid(p, s("obj-1")), s("wide"), 0), 0);
        t_jbox *b = jpatcher_getfirstobject(p);
        ASSERT_NE(b, nullptr);
        t_rect r;
        jbox_get_patching_rect(b, &r);
        EXPECT_EQ(r.width, 300);
        ASSERT_EQ(jpatchercontroller_canundo(c), 1);
        EXPECT_EQ(jpatchercontroller_undo(c), ERR_NONE);
        jbox_get_patching_rect(jpatcher_getfirstobject(p), &r);
        EXPECT_EQ(r.width, 100);
        EXPECT_EQ(jpatchercontroller_canundo(c), 0) << "one step";
    });
}

} // namespace
