// The file-name cache: look-ups by full name and by name without suffix,
// the duplicate-name warning, dropping files that are gone, and removing a
// folder without taking another folder's name with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console_capture.h"
#include "file_tree.h"
#include "test_folder.h"
#include "core/kernel/containers/hashtab.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/search/pathcache.h"
#include "core/kernel/objects/object.h"

namespace {

// Builds a small cache on real folders for each test and asks it for names, first with all files
// present and then after files or folders have gone. The order of the folder() calls is the search
// order, so it decides which of two equal names is found. The cache is checked against the disk at
// look-up, which is why several tests delete a file behind its back and then ask for it.
constexpr t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc k_binary = FOURCC('z', 'u', 'n', 'b');
constexpr t_fourcc k_text = FOURCC('T', 'E', 'X', 'T');

class Cache : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        fileformat_init();
        cache = pathcache_fast_new();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a null
        // cache.
        ASSERT_NE(cache, nullptr);
    }
    void TearDown() override { object_free(cache); }

    // A folder under the test folder with the given files, read into the cache.
    short folder(const std::string &name, std::initializer_list<const char *> files)
    {
        // The files have to be written before pathcache_fast_addfolder, which reads the folder as
        // it stands at that moment.
        make_dirs(root + "/" + name);
        for (const char *f : files)
            write_text(root + "/" + name + "/" + f, "text");
        short id = folder_id(root + "/" + name);
        EXPECT_EQ(pathcache_fast_addfolder(cache, id), 0);
        return id;
    }
    // Returns 0 when found. The name goes in and comes out: asking for foo.zunpat can leave
    // Foo.zunpat in it, so a test sets it again before the next look-up.
    long find(std::string &name, short &path, const t_fourcc *types = nullptr, long count = 0)
    {
        char buf[MAX_PATH_CHARS];
        strcpy(buf, name.c_str());
        t_fourcc type = 0;
        long r = pathcache_fast_locatefile(cache, buf, &path, &type, types, count);
        name = buf;
        return r;
    }

    t_pathcache_fast *cache = nullptr;
};

} // namespace

TEST_F(Cache, TheFirstFolderWinsWithTheNameAsOnDiskAndTheDuplicateWarning)
{
    short a = folder("a", {"Foo.zunpat"});
    folder("b", {"foo.zunpat"});
    // Capturing starts after both folders are added, so the warning seen here comes from the
    // look-up.
    ConsoleCapture cap;
    std::string name = "foo.zunpat";
    short path = 0;
    ASSERT_EQ(find(name, path), 0);
    EXPECT_EQ(path, a);
    EXPECT_EQ(name, "Foo.zunpat");
    EXPECT_TRUE(cap.contains(0, "Warning: you have multiple files in your search path with the name Foo.zunpat"));
    EXPECT_TRUE(cap.mentions(0, "  using this file: "));
    EXPECT_TRUE(cap.mentions(0, "/a/Foo.zunpat"));
}

TEST_F(Cache, WithoutASuffixTheTypeOrderDecidesBeforeTheFolderOrder)
{
    // The folder added first has only the binary file. JSON stands before zunb in the type list,
    // so synth.zunpat in the later folder is found first.
    folder("early", {"synth.znb"});
    short late = folder("late", {"synth.zunpat"});
    const t_fourcc patchers[] = {k_json, k_binary, k_text};
    std::string name = "synth";
    short path = 0;
    ASSERT_EQ(find(name, path, patchers, 3), 0);
    EXPECT_EQ(path, late);
    EXPECT_EQ(name, "synth.zunpat");

    // A file named exactly so, of a wanted type, comes before the suffixed ones.
    short exact = folder("exact", {"synth"});
    // The name has no suffix to tell its type, so the type is set on the file itself; otherwise
    // the type filter would have nothing to match.
    t_fileinfo info = {k_text, 0, 0, 0};
    ASSERT_EQ(path_setfileinfo("synth", exact, &info), 0);
    name = "synth";
    ASSERT_EQ(find(name, path, patchers, 3), 0);
    EXPECT_EQ(path, exact);
    EXPECT_EQ(name, "synth");
}

TEST_F(Cache, AFileThatIsGoneIsDroppedAndDotNamesAreNeverCached)
{
    short a = folder("a", {"gone.txt", ".hidden.txt"});
    // Two files were written but the size is 1, as the name with the leading dot is left out.
    EXPECT_EQ(pathcache_fast_getsize(cache), 1);
    ASSERT_EQ(remove((root + "/a/gone.txt").c_str()), 0);
    std::string name = "gone.txt";
    short path = 0;
    EXPECT_NE(find(name, path), 0);
    // The failed look-up itself took the entry out, bringing the size from 1 to 0.
    EXPECT_EQ(pathcache_fast_getsize(cache), 0);
    name = ".hidden.txt";
    EXPECT_NE(find(name, path), 0);
    (void)a;
}

TEST_F(Cache, AGoneFileGivesItsNameToTheNextFolderThatHasIt)
{
    folder("a", {"n.txt"});
    short b = folder("b", {"n.txt"});
    ASSERT_EQ(remove((root + "/a/n.txt").c_str()), 0);
    ConsoleCapture cap;
    std::string name = "n.txt";
    short path = 0;
    ASSERT_EQ(find(name, path), 0);
    EXPECT_EQ(path, b);
    // The deleted copy in a must not count as a duplicate, so b's file is found without a warning.
    EXPECT_FALSE(cap.mentions(0, "multiple files"));
}

// Removing a folder used to delete the full-name key even when another
// folder's file held it, leaving that file unreachable by its full name.
TEST_F(Cache, RemovingAFolderRemovesOnlyItsOwnNames)
{
    short a = folder("a", {"same.txt", "onlya.txt"});
    short b = folder("b", {"same.txt"});
    short c = folder("c", {"same.txt"});
    std::string name = "same.txt";
    short path = 0;

    // Here a holds the full name same.txt, as it was added first; taking b out must leave that key
    // alone.
    pathcache_fast_removefolder(cache, b);
    ASSERT_EQ(find(name, path), 0);
    EXPECT_EQ(path, a);

    // Now the holder goes, and the name has to pass on to c, the last folder with such a file.
    pathcache_fast_removefolder(cache, a);
    ConsoleCapture cap;
    name = "same.txt";
    ASSERT_EQ(find(name, path), 0);
    EXPECT_EQ(path, c);
    EXPECT_FALSE(cap.mentions(0, "multiple files"));   // c is the only one left
    name = "onlya.txt";
    EXPECT_NE(find(name, path), 0);
    EXPECT_EQ(pathcache_fast_getsize(cache), 1);
}

TEST_F(Cache, TablesGrowWithTheFilesTheyHold)
{
    make_dirs(root + "/many");
    for (int i = 0; i < 1000; i++)
        write_text(root + "/many/f" + std::to_string(i) + ".txt", "x");
    short id = folder_id(root + "/many");
    ASSERT_EQ(pathcache_fast_addfolder(cache, id), 0);
    EXPECT_EQ(pathcache_fast_getsize(cache), 1000);
    // Both tables are checked because a file is entered in each: by its full name and by its name
    // without suffix.
    EXPECT_GT(cache->pc_fullnames->slotcount, 101);
    EXPECT_GT(cache->pc_basenames->slotcount, 101);
    // The first, middle and last file are asked for in capitals, to see that names entered before
    // and after the tables grew are still found whatever their letter case.
    for (int i : {0, 499, 999}) {
        std::string name = "F" + std::to_string(i) + ".TXT";
        short path = 0;
        ASSERT_EQ(find(name, path), 0) << i;
        EXPECT_EQ(path, id);
    }
    // A name without suffix goes through the other table, and TEXT supplies the .txt.
    const t_fourcc text[] = {k_text};
    std::string name = "f7";
    short path = 0;
    ASSERT_EQ(find(name, path, text, 1), 0);
    EXPECT_EQ(name, "f7.txt");
}
