// Creating, replacing, copying, renaming and deleting files and folders by
// (name, path identifier), and temporary files.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/filetype.h"
#include "core/files/path.h"
#include "core/files/path_file.h"
#include "core/files/sysfile.h"
#include "console_capture.h"

namespace {

// A missing file reads as an empty string, so comparing with non-empty text also proves that the
// file exists.
std::string read_file(const std::string &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &p, const std::string &text)
{
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the caller goes on.
    std::ofstream(p, std::ios::binary) << text;
}

bool exists(const std::string &p)
{
    struct stat st;
    // lstat looks at the item itself, so a symbolic link counts as existing even when its target
    // is gone.
    return lstat(p.c_str(), &st) == 0;
}

// Leaves out only "." and "..", so a hidden temporary file would still be counted. The order is
// whatever readdir gives, and a folder that cannot be opened yields an empty list.
std::vector<std::string> listing(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    while (struct dirent *e = d ? readdir(d) : nullptr)
        if (e->d_name[0] != '.' || (std::string(e->d_name) != "." && std::string(e->d_name) != ".."))
            names.push_back(e->d_name);
    if (d)
        closedir(d);
    return names;
}

class PathFile : public ::testing::Test {
protected:
    // Runs before each test, so both init calls are repeated within one process. Each test gets a
    // fresh folder, which is why exact counts of its entries can be checked.
    void SetUp() override
    {
        path_init();
        fileformat_init();
        dir = std::string(getenv("HOME")) + "/pf-XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        char name[MAX_FILENAME_CHARS] = "";
        // The path names a folder, so all of it goes into the identifier and no file name is left
        // over.
        ASSERT_EQ(path_frompathname(dir.c_str(), &id, name), 0);
        ASSERT_STREQ(name, "");
    }
    std::string at(const std::string &name) const { return dir + "/" + name; }

    std::string dir;
    short id = 0;
};

}  // namespace

TEST_F(PathFile, CreateMakesFileFromFullPathNameAndKeepsExistingContents)
{
    t_filehandle fh = nullptr;
    std::string full = at("made.txt");
    // With a full path name the identifier can be 0. The same file is reached below by its short
    // name and the folder's identifier.
    ASSERT_EQ(path_createsysfile(full.c_str(), 0, FOURCC('T', 'E', 'X', 'T'), &fh), 0);
    long n = 5;
    sysfile_write(fh, &n, "hello");
    sysfile_close(fh);
    EXPECT_EQ(read_file(full), "hello");

    // Creating a file that exists opens it without emptying it, so its size is still the 5 bytes
    // of "hello".
    ASSERT_EQ(path_createsysfile("made.txt", id, FOURCC('T', 'E', 'X', 'T'), &fh), 0);
    long size = 0;
    sysfile_geteof(fh, &size);
    EXPECT_EQ(size, 5);
    sysfile_close(fh);

    ASSERT_EQ(path_opensysfile("made.txt", id, &fh, READ_PERM), 0);
    n = 2;
    EXPECT_NE(sysfile_write(fh, &n, "xx"), 0);
    sysfile_close(fh);
    // A failed open sets the handle to null, replacing the value left from the file just closed.
    EXPECT_NE(path_opensysfile("missing.txt", id, &fh, READ_PERM), 0);
    EXPECT_EQ(fh, nullptr);
}

TEST_F(PathFile, NamesCannotWalkOutOfTheirFolder)
{
    // The file lies next to the test's folder, in the shared home folder, so the process number
    // keeps parallel runs apart.
    write_file(dir + "/../outside-" + std::to_string(getpid()), "keep");
    std::string escaping = "../outside-" + std::to_string(getpid());
    t_filehandle fh = nullptr;
    EXPECT_NE(path_opensysfile(escaping.c_str(), id, &fh, READ_PERM), 0);
    EXPECT_NE(path_deletefile(escaping.c_str(), id), 0);
    EXPECT_NE(path_renamefile(escaping.c_str(), id, "x"), 0);
    // The bare ".." is refused as well; otherwise the delete below would aim at the parent of the
    // test's folder.
    EXPECT_NE(path_createfolder(id, "..", nullptr), 0);
    EXPECT_NE(path_deletefolder(id, ".."), 0);
    EXPECT_TRUE(exists(dir + "/../outside-" + std::to_string(getpid())));
    unlink((dir + "/../outside-" + std::to_string(getpid())).c_str());
}

TEST_F(PathFile, OverwriteReplacesContentsAndKeepsSource)
{
    write_file(at("new.tmp"), "new contents");
    write_file(at("doc.txt"), "old contents that are longer");
    ASSERT_EQ(path_overwritefile("new.tmp", id, "doc.txt", FOURCC('T', 'E', 'X', 'T')), 0);
    EXPECT_EQ(read_file(at("doc.txt")), "new contents");
    EXPECT_EQ(read_file(at("new.tmp")), "new contents");
    // Source and destination are the same item here. The call must succeed without harming it, and
    // the count of 2 shows that no extra file remains.
    EXPECT_EQ(path_overwritefile("doc.txt", id, "doc.txt", 0), 0);
    EXPECT_EQ(listing(dir).size(), 2u);
}

TEST_F(PathFile, OverwriteThatFailsMidWayLeavesOldFileIntact)
{
    std::string big(256 * 1024, 'n');
    write_file(at("big.tmp"), big);
    write_file(at("doc.txt"), "precious old contents");
    ConsoleCapture cap;
    // Writes beyond 64 KB fail with EFBIG in the middle of the copy.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead, so
    // it has to be set before anything writes past the limit.
    auto oldsig = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. Keeping the hard limit is what allows an ordinary process to
    // raise it again afterwards.
    struct rlimit small = {64 * 1024, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    short err = path_overwritefile("big.tmp", id, "doc.txt", 0);
    // The limit applies to the whole process, so it is restored before the checks, which may print
    // and end the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldsig);

    EXPECT_NE(err, 0);
    // The failure comes after about 64 of 256 KB. The old text can survive that only if the new
    // contents are gathered elsewhere and put in place once complete.
    EXPECT_EQ(read_file(at("doc.txt")), "precious old contents");
    EXPECT_TRUE(cap.mentions(ConsoleCapture::kAnyKind, "big.tmp: error"));
    EXPECT_EQ(listing(dir).size(), 2u);   // no temporary file left behind
}

TEST_F(PathFile, OverwriteReportsReadOnlyAndMissingSource)
{
    write_file(at("new.tmp"), "new");
    write_file(at("locked.txt"), "locked");
    chmod(at("locked.txt").c_str(), 0444);
    ConsoleCapture cap;
    // Replacing a file by renaming over it needs write permission on the folder only, so the
    // file's own mode must be looked at separately for this error to appear.
    EXPECT_EQ(path_overwritefile("new.tmp", id, "locked.txt", 0), PATH_ERR_READONLY);
    EXPECT_TRUE(cap.contains(ConsoleCapture::kAnyKind, "locked.txt: file is read-only"));
    EXPECT_EQ(read_file(at("locked.txt")), "locked");

    EXPECT_NE(path_overwritefile("absent.tmp", id, "locked.txt", 0), 0);
    EXPECT_TRUE(cap.mentions(ConsoleCapture::kAnyKind, "absent.tmp: error"));
    EXPECT_TRUE(cap.mentions(ConsoleCapture::kAnyKind, "renaming file"));
}

TEST_F(PathFile, DeleteFolderRemovesExactlyThatFolderAndNeverFollowsLinks)
{
    std::string outside = std::string(getenv("HOME")) + "/outside-" + std::to_string(getpid());
    mkdir(outside.c_str(), 0700);
    write_file(outside + "/victim", "must survive");

    // The quotes, the semicolon and the spaces would split the name if it ever passed through a
    // shell. It has to be treated as one plain name.
    std::string odd = "a 'b\"; rm -rf x";
    std::string tree = at(odd);
    mkdir(tree.c_str(), 0700);
    mkdir((tree + "/sub").c_str(), 0700);
    write_file(tree + "/sub/f", "x");
    // Both links point to a folder outside the tree, one at the top and one a level down. The
    // recursion must remove the link itself at either depth; going through it would delete the
    // victim file.
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/link").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/link2").c_str()), 0);
    mkdir(at("neighbour").c_str(), 0700);

    EXPECT_EQ(path_deletefolder(id, odd.c_str()), 0);
    EXPECT_FALSE(exists(tree));
    EXPECT_TRUE(exists(at("neighbour")));
    EXPECT_EQ(read_file(outside + "/victim"), "must survive");
    // This folder is not inside the test's own folder, so it is removed by hand.
    unlink((outside + "/victim").c_str());
    rmdir(outside.c_str());
}

TEST_F(PathFile, CreateNewFolderLeavesEmptyFolderAndCreateFolderKeepsOne)
{
    short sub = 0, again = 0;
    ASSERT_EQ(path_createfolder(id, "f", &sub), 0);
    write_file(at("f/inside"), "x");
    // A folder that exists is kept with its contents and gives the same identifier.
    // path_createnewfolder below instead leaves an empty one under that name.
    ASSERT_EQ(path_createfolder(id, "f", &again), 0);
    EXPECT_EQ(sub, again);
    EXPECT_TRUE(exists(at("f/inside")));
    ASSERT_EQ(path_createnewfolder(id, "f", &again), 0);
    EXPECT_TRUE(exists(at("f")));
    EXPECT_TRUE(listing(at("f")).empty());
    write_file(at("plain"), "x");
    // A plain file of that name is not accepted as the folder.
    EXPECT_NE(path_createfolder(id, "plain", &again), 0);
}

TEST_F(PathFile, CopyRenameAndDeleteItems)
{
    short src = 0, dst = 0;
    ASSERT_EQ(path_createfolder(id, "src", &src), 0);
    ASSERT_EQ(path_createfolder(id, "dst", &dst), 0);
    write_file(at("src/a.txt"), "alpha");
    mkdir(at("src/inner").c_str(), 0700);
    write_file(at("src/inner/b.txt"), "beta");

    // The old text is longer than "alpha", so a copy that did not shorten the file would leave a
    // tail behind.
    write_file(at("dst/a.txt"), "stale and longer");
    EXPECT_EQ(path_copyfile(src, "a.txt", dst, "a.txt"), 0);
    EXPECT_EQ(read_file(at("dst/a.txt")), "alpha");
    mkdir(at("dst/inner").c_str(), 0700);
    write_file(at("dst/inner/stale.txt"), "stale");
    EXPECT_EQ(path_copyfile(src, "inner", dst, "inner"), 0);   // the old folder is replaced whole
    EXPECT_EQ(read_file(at("dst/inner/b.txt")), "beta");
    EXPECT_FALSE(exists(at("dst/inner/stale.txt")));
    EXPECT_EQ(path_copyfile(src, "absent", dst, "absent"), -1);

    short copy = 0;
    // The copy takes the contents of src, nested folders included, into a folder named "copy" and
    // returns its identifier.
    EXPECT_EQ(path_copyfolder(src, id, "copy", 1, &copy), 0);
    EXPECT_NE(copy, 0);
    EXPECT_EQ(read_file(at("copy/inner/b.txt")), "beta");
    EXPECT_EQ(read_file(at("copy/a.txt")), "alpha");

    EXPECT_EQ(path_renamefile("a.txt", src, "c.txt"), 0);
    EXPECT_EQ(read_file(at("src/c.txt")), "alpha");
    EXPECT_EQ(path_renamefile("c.txt", src, "inner"), -1);   // never over another item
    // This delete succeeding also shows that the refused rename left c.txt where it was. The
    // second delete finds nothing and returns -1.
    EXPECT_EQ(path_deletefile("c.txt", src), 0);
    EXPECT_EQ(path_deletefile("c.txt", src), -1);
}

TEST_F(PathFile, TemporaryFilesArePrivateUniqueAndDeletedAtQuit)
{
    char a[256], b[256];
    short ta = 0, tb = 0;
    // The extension may be given with or without its dot; both names end in a single ".txt".
    path_tempfilename(".txt", a, &ta);
    path_tempfilename("txt", b, &tb);
    EXPECT_NE(ta, 0);
    EXPECT_EQ(ta, tb);
    EXPECT_STRNE(a, b);
    for (const char *n : {a, b}) {
        std::string s(n);
        EXPECT_EQ(s.size(), 14u) << s;     // "u" and nine digits, then ".txt"
        EXPECT_EQ(s.substr(10), ".txt");
    }

    write_file(at("data.txt"), "temporary copy");
    short tpath = 0;
    char tname[256];
    ASSERT_EQ(path_copytotempfile(id, "data.txt", &tpath, tname), 0);
    char folder[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(tpath, "", folder), 0);
    char slash[MAX_PATH_CHARS];
    // The path is brought into slash form for the direct system calls. A final slash is then
    // dropped so that joining the file name adds exactly one.
    path_nameconform(folder, slash, PATH_STYLE_SLASH, PATH_TYPE_BOOT);
    std::string tfolder(slash);
    if (!tfolder.empty() && tfolder.back() == '/')
        tfolder.pop_back();
    std::string tfile = tfolder + "/" + tname;
    EXPECT_EQ(read_file(tfile), "temporary copy");
    struct stat st;
    ASSERT_EQ(stat(tfolder.c_str(), &st), 0);
    // The mask 077 covers the rights of group and others. A mode of 0700 passes, while 0755 would
    // leave 055 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
    ASSERT_EQ(stat(tfile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // The test calls the clean-up itself, so the deletion can be seen while the process is still
    // running.
    path_deletetempfiles();
    EXPECT_FALSE(exists(tfile));
}
