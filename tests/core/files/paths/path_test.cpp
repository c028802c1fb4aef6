// Path identifiers: the application's folders, identity of folders across
// routes and renames, growth of the table, and the look-up edge cases.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "console_capture.h"
#include "core/files/files.h"
#include "fresh_process.h"

namespace {

std::string exe_folder()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe(buf, size_t(n > 0 ? n : 0));
    return exe.substr(0, exe.find_last_of('/'));
}

std::string syspath(short id)
{
    t_fsref ref;
    t_pathobject po;
    if (pathobject_frompath(&po, id) != 0 || pathobject_tofsref(&po, &ref) != 0)
        return "";
    return ref.path;
}

class PathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_init();
        root = std::string(getenv("HOME")) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(root.c_str(), 0755);
        t_fsref ref;
        ASSERT_EQ(fsref_frompath(&ref, root.c_str()), 0);
        rootid = path_fromfsref(&ref);
        ASSERT_LT(rootid, 0);
    }
    std::string root;
    short rootid = 0;
};

TEST_F(PathTest, Path_AppFolderIsFirstAndWellKnownFoldersMapToLinux)
{
    path_init(); // a second call changes nothing
    EXPECT_EQ(path_getapppath(), -1);
    EXPECT_EQ(syspath(-1), exe_folder());
    EXPECT_EQ(path_getdefault(), -1);
    EXPECT_EQ(path_indexlookup(0), path_indexlookup(-1));
    EXPECT_EQ(path_getsupportpath(), -1); // no maker's folder beside the program
    EXPECT_EQ(syspath(path_contentspath()), exe_folder().substr(0, exe_folder().find_last_of('/')));

    // The test program's private runtime folder holds the temporary folder.
    short temp = path_tempfolder();
    ASSERT_LT(temp, 0);
    std::string tp = syspath(temp);
    EXPECT_EQ(tp, std::string(getenv("XDG_RUNTIME_DIR")) + "/zun");
    struct stat st;
    ASSERT_EQ(stat(tp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(path_tempfolder(), temp);
    EXPECT_EQ(reinterpret_cast<void *>(gensym("##temppath##")->s_thing), reinterpret_cast<void *>(&path_tempfolder));

    std::string desk = std::string(getenv("HOME")) + "/Desktop";
    rmdir(desk.c_str());
    EXPECT_EQ(path_desktopfolder(), 0);
    mkdir(desk.c_str(), 0755);
    EXPECT_EQ(syspath(path_desktopfolder()), desk);
}

TEST_F(PathTest, Path_TempFolderIsMadePrivateAgain)
{
    std::string tp = syspath(path_tempfolder());
    ASSERT_FALSE(tp.empty());
    chmod(tp.c_str(), 0777);
    EXPECT_NE(path_tempfolder(), 0);
    struct stat st;
    ASSERT_EQ(stat(tp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PathTest, Path_OneFolderReachedByThreeRoutesHasOneId)
{
    std::string sub = root + "/sub";
    mkdir(sub.c_str(), 0755);
    short viaParent = 0;
    ASSERT_EQ(path_getpath(rootid, "sub", &viaParent), 0);
    t_fsref ref;
    ASSERT_EQ(fsref_frompath(&ref, (root + "/./sub/../sub").c_str()), 0);
    EXPECT_EQ(path_fromfsref(&ref), viaParent);
    short viaName = 0;
    char file[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(("Linux:" + sub).c_str(), &viaName, file), 0);
    EXPECT_EQ(viaName, viaParent);
    EXPECT_STREQ(file, "");
}

TEST_F(PathTest, Path_IdKeepsNamingFolderAfterRenames)
{
    mkdir((root + "/old").c_str(), 0755);
    mkdir((root + "/old/inner").c_str(), 0755);
    short id = 0, inner = 0;
    ASSERT_EQ(path_getpath(rootid, "old", &id), 0);
    ASSERT_EQ(path_getpath(id, "inner", &inner), 0);

    ASSERT_EQ(rename((root + "/old").c_str(), (root + "/new").c_str()), 0);
    mkdir((root + "/old").c_str(), 0755); // a different folder under the old name
    EXPECT_EQ(syspath(id), root + "/new");
    EXPECT_EQ(syspath(inner), root + "/new/inner");
    short again = 0;
    ASSERT_EQ(path_getpath(rootid, "new", &again), 0);
    EXPECT_EQ(again, id);
    ASSERT_EQ(path_getpath(rootid, "old", &again), 0);
    EXPECT_NE(again, id);

    // Moving the folder elsewhere keeps it too.
    mkdir((root + "/elsewhere").c_str(), 0755);
    ASSERT_EQ(rename((root + "/new").c_str(), (root + "/elsewhere/moved").c_str()), 0);
    EXPECT_EQ(syspath(id), root + "/elsewhere/moved");
    char name[MAX_PATH_CHARS];
    short parent = 0;
    ASSERT_EQ(path_getname(id, name, &parent), 0);
    EXPECT_STREQ(name, "moved");

    // A deleted folder keeps its identifier, but nothing can be done with it.
    rmdir((root + "/elsewhere/moved/inner").c_str());
    EXPECT_NE(path_indexlookup(inner), nullptr);
    EXPECT_EQ(path_topathname(inner, nullptr, name), -1);
}

TEST_F(PathTest, Path_LookupEdgeCases)
{
    EXPECT_EQ(path_indexlookup(10), nullptr); // a collective's volume
    t_pathobject po;
    EXPECT_EQ(pathobject_frompath(&po, 10), -1);
    EXPECT_EQ(pathobject_frompath(nullptr, -1), -1);
    EXPECT_EQ(path_fromfsref(nullptr), 0);

    std::string file = root + "/f.txt";
    FILE *f = fopen(file.c_str(), "w");
    fclose(f);
    t_fsref ref;
    ASSERT_EQ(fsref_frompath(&ref, file.c_str()), 0);
    EXPECT_EQ(path_fromfsref(&ref), 0); // files never get identifiers

    short out = 99;
    EXPECT_EQ(path_getpath(rootid, "missing", &out), -1);
    EXPECT_EQ(path_getpath(rootid, "f.txt", &out), -1);
    EXPECT_EQ(path_getpath(rootid, "..", &out), -1);
    EXPECT_EQ(path_getpath(rootid, "a/b", &out), -1);
    EXPECT_EQ(out, 99);

    short slash = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname("/", &slash, name), 0);
    EXPECT_EQ(path_isroot(slash), -1);
    EXPECT_EQ(path_isroot(path_getapppath()), 0);

    path_setdefaultlist(nullptr);
    EXPECT_EQ(path_indexlookup(0), nullptr);
    path_setdefault(path_getapppath(), 0);
    EXPECT_EQ(path_indexlookup(0), path_indexlookup(-1));

    t_pathobject a, b;
    ASSERT_EQ(pathobject_frompath(&a, rootid), 0);
    b = a;
    b.id = 0;
    EXPECT_EQ(pathobject_equal(&a, &b), 1);
    EXPECT_EQ(pathobject_equal(&a, nullptr), 0);
}

// Identifiers and the folders' open handles are never given back: the table
// is filled in a process of its own, so that other tests keep handles for
// the folders they make.
TEST_F(PathTest, Path_TableGrowsBy512SlotsWhenFull)
{
    expect_in_fresh_process([this] {
        // Fill slots in order until the last of the first 1,024 is taken.
        short id = 0;
        for (int i = 0; id != -1023; i++) {
            std::string name = "d" + std::to_string(i);
            ASSERT_EQ(mkdir((root + "/" + name).c_str(), 0755), 0);
            ASSERT_EQ(path_getpath(rootid, name.c_str(), &id), 0);
            ASSERT_GE(id, -1023);
            ASSERT_LT(i, 1100);
        }
        t_pathobject *found = (t_pathobject *)1;
        EXPECT_EQ(stdout_of([&] { found = path_indexlookup(-1024); }), ""); // beyond the table: silent
        EXPECT_EQ(found, nullptr);

        mkdir((root + "/last").c_str(), 0755);
        ASSERT_EQ(path_getpath(rootid, "last", &id), 0);
        EXPECT_EQ(id, -1024);
        EXPECT_EQ(syspath(-1024), root + "/last");
        // Folders past the open-handle budget are still found after a rename.
        ASSERT_EQ(rename((root + "/last").c_str(), (root + "/renamed").c_str()), 0);
        EXPECT_EQ(syspath(-1024), root + "/renamed");

        t_pathobject *first = (t_pathobject *)1, *second = (t_pathobject *)1;
        std::string out = stdout_of([&] {
            first = path_indexlookup(-1535);
            second = path_indexlookup(-1536);
        });
        EXPECT_EQ(out, "path_indexlookup: NULL pointer at 1535\n");
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(second, nullptr);

        // The first folders still resolve after the table moved.
        EXPECT_EQ(syspath(-1), exe_folder());
    });
}

} // namespace
