// Creating, replacing, copying, renaming and deleting files and folders by
// (name, path identifier), and temporary files.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "core/kernel/containers/dictionary.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/io/sysfile.h"
#include "console_capture.h"
#include "file_tree.h"

namespace {

// The stream is a temporary that is closed at the end of the statement, so the text can be read
// back on the next line. Earlier contents are dropped.
void write_file(const std::string &p, const std::string &text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// lstat looks at the entry itself, so a link counts as existing even when its target is gone.
bool exists(const std::string &p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// Returns names in whatever order the system gives them, so callers test counts or single names.
// Only "." and ".." are skipped: other dot names are kept, so that a hidden temporary file left by
// a save is noticed. A folder that cannot be opened gives an empty list.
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

// Gives each test its own new folder, known both as a slash path (dir) and as a path identifier
// (id). A test can thus act through the identifier and check the result on disk through at().
class PathFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path table and the file formats are set up before path_frompathname is asked for an
        // identifier.
        path_init();
        fileformat_init();
        dir = std::string(getenv("HOME")) + "/pf-XXXXXX";
        // mkdtemp writes the final letters over the X's in place, so it needs the string's own
        // writable buffer, and dir then holds the real name.
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        char name[MAX_FILENAME_CHARS] = "";
        ASSERT_EQ(path_frompathname(dir.c_str(), &id, name), 0);
        // An empty name means that the whole path was taken as a folder, so id stands for dir
        // itself and not for its parent.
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
    // With identifier 0 the name is a full path. The second creation below reaches the same file
    // by plain name and id.
    ASSERT_EQ(path_createsysfile(full.c_str(), 0, FOURCC('T', 'E', 'X', 'T'), &fh), 0);
    long n = 5;
    sysfile_write(fh, &n, "hello");
    sysfile_close(fh);
    EXPECT_EQ(read_text(full), "hello");

    ASSERT_EQ(path_createsysfile("made.txt", id, FOURCC('T', 'E', 'X', 'T'), &fh), 0);
    long size = 0;
    sysfile_geteof(fh, &size);
    // Creating over an existing file opens it without emptying it: the five bytes of "hello" are
    // still there.
    EXPECT_EQ(size, 5);
    sysfile_close(fh);

    ASSERT_EQ(path_opensysfile("made.txt", id, &fh, READ_PERM), 0);
    n = 2;
    // A handle opened with READ_PERM refuses to write.
    EXPECT_NE(sysfile_write(fh, &n, "xx"), 0);
    sysfile_close(fh);
    EXPECT_NE(path_opensysfile("missing.txt", id, &fh, READ_PERM), 0);
    // fh still held the closed handle from above, so a failed open must have set it to null.
    EXPECT_EQ(fh, nullptr);
}

TEST_F(PathFile, NamesCannotWalkOutOfTheirFolder)
{
    // The file really exists beside the test folder, so the refusals below are due to the name and
    // not to a missing file. The process id keeps test programs running side by side apart.
    write_file(dir + "/../outside-" + std::to_string(getpid()), "keep");
    std::string escaping = "../outside-" + std::to_string(getpid());
    t_filehandle fh = nullptr;
    EXPECT_NE(path_opensysfile(escaping.c_str(), id, &fh, READ_PERM), 0);
    EXPECT_NE(path_deletefile(escaping.c_str(), id), 0);
    EXPECT_NE(path_renamefile(escaping.c_str(), id, "x"), 0);
    EXPECT_NE(path_createfolder(id, "..", nullptr), 0);
    // Here ".." would be the home folder that holds all the test folders.
    EXPECT_NE(path_deletefolder(id, ".."), 0);
    EXPECT_TRUE(exists(dir + "/../outside-" + std::to_string(getpid())));
    // Lies outside dir, so the test removes it by hand.
    unlink((dir + "/../outside-" + std::to_string(getpid())).c_str());
}

TEST_F(PathFile, OverwriteReplacesContentsAndKeepsSource)
{
    write_file(at("new.tmp"), "new contents");
    // The old text is the longer one: if the new text were merely written over its start, the old
    // tail would show in the comparison.
    write_file(at("doc.txt"), "old contents that are longer");
    ASSERT_EQ(path_overwritefile("new.tmp", id, "doc.txt", FOURCC('T', 'E', 'X', 'T')), 0);
    EXPECT_EQ(read_text(at("doc.txt")), "new contents");
    EXPECT_EQ(read_text(at("new.tmp")), "new contents");
    // A file written over itself succeeds and leaves no extra item: the count below stays at two.
    EXPECT_EQ(path_overwritefile("doc.txt", id, "doc.txt", 0), 0);
    EXPECT_EQ(listing(dir).size(), 2u);
}

TEST_F(PathFile, OverwriteThatFailsMidWayLeavesOldFileIntact)
{
    // Four times the 64 KB limit set below, so the copy starts well and then fails. Both files are
    // written before the limit is in force.
    std::string big(256 * 1024, 'n');
    write_file(at("big.tmp"), big);
    write_file(at("doc.txt"), "precious old contents");
    ConsoleCapture cap;
    // Writes beyond 64 KB fail with EFBIG in the middle of the copy.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. Ignoring it turns the oversized write into an ordinary
    // error that the copy can report.
    auto oldsig = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    struct rlimit small = {64 * 1024, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    short err = path_overwritefile("big.tmp", id, "doc.txt", 0);
    // Limit and signal handler are put back before anything is checked, so that the test's own
    // output and later tests are not held to 64 KB.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldsig);

    EXPECT_NE(err, 0);
    EXPECT_EQ(read_text(at("doc.txt")), "precious old contents");
    EXPECT_TRUE(cap.mentions(ConsoleCapture::k_any_kind, "big.tmp: error"));
    EXPECT_EQ(listing(dir).size(), 2u);   // no temporary file left behind
}

TEST_F(PathFile, OverwriteReportsReadOnlyAndMissingSource)
{
    write_file(at("new.tmp"), "new");
    write_file(at("locked.txt"), "locked");
    chmod(at("locked.txt").c_str(), 0444);
    ConsoleCapture cap;
    // A write-protected target has an error code of its own; for the missing source below any
    // non-zero result will do.
    EXPECT_EQ(path_overwritefile("new.tmp", id, "locked.txt", 0), PATH_ERR_READONLY);
    EXPECT_TRUE(cap.contains(ConsoleCapture::k_any_kind, "locked.txt: file is read-only"));
    EXPECT_EQ(read_text(at("locked.txt")), "locked");

    EXPECT_NE(path_overwritefile("absent.tmp", id, "locked.txt", 0), 0);
    EXPECT_TRUE(cap.mentions(ConsoleCapture::k_any_kind, "absent.tmp: error"));
    EXPECT_TRUE(cap.mentions(ConsoleCapture::k_any_kind, "renaming file"));
}

TEST_F(PathFile, WriteFileReplacesTheWholeFileOrLeavesItAsItWas)
{
    write_file(at("w.txt"), "old contents, longer");
    // The length is passed separately and exactly that many bytes are written. The old text is
    // longer, so a leftover tail would show.
    ASSERT_EQ(path_writefile("w.txt", id, "new", 3, FOURCC('T', 'E', 'X', 'T')), 0);
    EXPECT_EQ(read_text(at("w.txt")), "new");
    ASSERT_EQ(path_writefile("fresh.json", id, "{}", 2, FOURCC('J', 'S', 'O', 'N')), 0);
    t_fileinfo info{};
    ASSERT_EQ(path_fileinfo("fresh.json", id, &info), 0);
    EXPECT_EQ(info.type, FOURCC('J', 'S', 'O', 'N'));   // a new file gets the type
    ASSERT_EQ(path_writefile(at("full.txt").c_str(), 0, "by path name", 12, 0), 0);
    EXPECT_EQ(read_text(at("full.txt")), "by path name");

    // A folder in the way cannot be replaced: it stays, and no temporary
    // file is left behind.
    mkdir(at("busy").c_str(), 0700);
    // The file inside makes the folder non-empty and shows afterwards that its contents were not
    // touched.
    write_file(at("busy/inside.txt"), "kept");
    EXPECT_NE(path_writefile("busy", id, "x", 1, 0), 0);
    EXPECT_EQ(read_text(at("busy/inside.txt")), "kept");
    for (const std::string &item : listing(dir))
        EXPECT_EQ(item.find(".zun-save"), std::string::npos) << item;

    EXPECT_EQ(path_writefile(nullptr, id, "x", 1, 0), -1);
    EXPECT_EQ(path_writefile("n.txt", id, nullptr, 1, 0), -1);
    EXPECT_EQ(path_writefile("n.txt", id, "x", -1, 0), -1);
    // The three refused calls (null name, null data, negative length) did not create the file on
    // their way to failing.
    EXPECT_FALSE(exists(at("n.txt")));
}

TEST_F(PathFile, DeleteFolderRemovesExactlyThatFolderAndNeverFollowsLinks)
{
    std::string outside = std::string(getenv("HOME")) + "/outside-" + std::to_string(getpid());
    mkdir(outside.c_str(), 0700);
    write_file(outside + "/victim", "must survive");

    // Spaces, quotes and a semicolon would be split or run as a command if the name ever went
    // through a shell. It must be taken as one plain folder name.
    std::string odd = "a 'b\"; rm -rf x";
    std::string tree = at(odd);
    mkdir(tree.c_str(), 0700);
    mkdir((tree + "/sub").c_str(), 0700);
    write_file(tree + "/sub/f", "x");
    // Links to the outer folder sit at the top and one level down, so removal must delete the link
    // itself at both depths. Following either one would reach "victim".
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/link").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/link2").c_str()), 0);
    // A sibling that must still be there after the deletion.
    mkdir(at("neighbour").c_str(), 0700);

    EXPECT_EQ(path_deletefolder(id, odd.c_str()), 0);
    EXPECT_FALSE(exists(tree));
    EXPECT_TRUE(exists(at("neighbour")));
    EXPECT_EQ(read_text(outside + "/victim"), "must survive");
    unlink((outside + "/victim").c_str());
    rmdir(outside.c_str());
}

TEST_F(PathFile, CreateNewFolderLeavesEmptyFolderAndCreateFolderKeepsOne)
{
    short sub = 0, again = 0;
    ASSERT_EQ(path_createfolder(id, "f", &sub), 0);
    write_file(at("f/inside"), "x");
    ASSERT_EQ(path_createfolder(id, "f", &again), 0);
    // Creating a folder that exists is a success that hands back the same identifier and keeps the
    // contents.
    EXPECT_EQ(sub, again);
    EXPECT_TRUE(exists(at("f/inside")));
    // Unlike path_createfolder, this call leaves the folder empty, so "inside" is gone afterwards.
    ASSERT_EQ(path_createnewfolder(id, "f", &again), 0);
    EXPECT_TRUE(exists(at("f")));
    EXPECT_TRUE(listing(at("f")).empty());
    write_file(at("plain"), "x");
    // A regular file with the wanted name is an error; it is not replaced by a folder.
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

    // Longer than "alpha", so a copy that did not drop the old contents would leave a tail.
    write_file(at("dst/a.txt"), "stale and longer");
    EXPECT_EQ(path_copyfile(src, "a.txt", dst, "a.txt"), 0);
    EXPECT_EQ(read_text(at("dst/a.txt")), "alpha");
    mkdir(at("dst/inner").c_str(), 0700);
    write_file(at("dst/inner/stale.txt"), "stale");
    EXPECT_EQ(path_copyfile(src, "inner", dst, "inner"), 0);   // the old folder is replaced whole
    EXPECT_EQ(read_text(at("dst/inner/b.txt")), "beta");
    EXPECT_FALSE(exists(at("dst/inner/stale.txt")));
    EXPECT_EQ(path_copyfile(src, "absent", dst, "absent"), -1);

    short copy = 0;
    EXPECT_EQ(path_copyfolder(src, id, "copy", 1, &copy), 0);
    // The new folder's identifier is handed back through the last argument.
    EXPECT_NE(copy, 0);
    EXPECT_EQ(read_text(at("copy/inner/b.txt")), "beta");
    EXPECT_EQ(read_text(at("copy/a.txt")), "alpha");

    EXPECT_EQ(path_renamefile("a.txt", src, "c.txt"), 0);
    EXPECT_EQ(read_text(at("src/c.txt")), "alpha");
    // "inner" is a folder in src. The refused rename leaves "c.txt" under its own name, which is
    // why the deletion that follows succeeds.
    EXPECT_EQ(path_renamefile("c.txt", src, "inner"), -1);   // never over another item
    EXPECT_EQ(path_deletefile("c.txt", src), 0);
    // The second deletion fails because the first really removed the file.
    EXPECT_EQ(path_deletefile("c.txt", src), -1);
}

TEST_F(PathFile, TemporaryFilesArePrivateUniqueAndDeletedAtQuit)
{
    char a[256], b[256];
    short ta = 0, tb = 0;
    path_tempfilename(".txt", a, &ta);
    // The suffix is given here without its dot. Both forms must end in a single ".txt", as the
    // loop below checks, and both names belong to the same temporary folder.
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
    // path_topathname gives the program's own path form. It is turned into slash form so that the
    // plain system calls below can use it.
    path_nameconform(folder, slash, PATH_STYLE_SLASH, PATH_TYPE_BOOT);
    std::string tfolder(slash);
    // Drops a closing slash, so that joining with "/" gives exactly one.
    if (!tfolder.empty() && tfolder.back() == '/')
        tfolder.pop_back();
    std::string tfile = tfolder + "/" + tname;
    EXPECT_EQ(read_text(tfile), "temporary copy");
    struct stat st;
    ASSERT_EQ(stat(tfolder.c_str(), &st), 0);
    // 077 covers the rights of group and others. None may be set, neither on the temporary folder
    // nor on the copy inside it.
    EXPECT_EQ(st.st_mode & 077, 0u);
    ASSERT_EQ(stat(tfile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // Called directly, so the clean-up can be checked while the test is still running.
    path_deletetempfiles();
    EXPECT_FALSE(exists(tfile));
}

// The same operations by folder record, also for a folder that has no
// identifier yet.
TEST_F(PathFile, FolderRecordFormsMakeChangeAndDeleteFiles)
{
    t_pathobject root;
    ASSERT_EQ(pathobject_frompath(&root, id), 0);
    t_pathobject sub;
    // The third argument chooses what happens to an existing folder: 0 keeps its contents, 1
    // empties it. Both cases are tried further down.
    ASSERT_EQ(pathobject_createfolder(&root, "sub", 0, &sub), 0);
    EXPECT_EQ(sub.id, 0);   // no identifier given out on the way
    EXPECT_TRUE(exists(at("sub")));

    t_filehandle fh = nullptr;
    ASSERT_EQ(pathobject_createfile(&sub, "a.txt", &fh, FOURCC('T', 'E', 'X', 'T')), 0);
    long n = 5;
    sysfile_write(fh, &n, "hello");
    sysfile_close(fh);
    t_fileinfo info{};
    ASSERT_EQ(pathobject_getfileinfo(&sub, "a.txt", &info, nullptr, 0, 0), 0);
    EXPECT_EQ(info.type, FOURCC('T', 'E', 'X', 'T'));
    // No creator was passed to pathobject_createfile; the call stores this one by itself.
    EXPECT_EQ(info.creator, FOURCC('z', 'u', 'n', '2'));
    ASSERT_EQ(pathobject_openfile(&sub, "a.txt", &fh, READ_PERM), 0);
    // Eight zeroed bytes for five read ones, so the text is already terminated for the string
    // comparison.
    char buf[8] = {};
    n = 5;
    EXPECT_EQ(sysfile_read(fh, &n, buf), 0);
    EXPECT_STREQ(buf, "hello");
    sysfile_close(fh);

    ASSERT_EQ(pathobject_copyfile(&sub, "a.txt", &root, "b.txt"), 0);
    EXPECT_EQ(read_text(at("b.txt")), "hello");
    EXPECT_EQ(pathobject_renamefile(&root, "b.txt", "c.txt"), 0);
    write_file(at("d.txt"), "x");
    // As with path_renamefile, an existing item is never replaced. "c.txt" keeps its name and can
    // be deleted next.
    EXPECT_EQ(pathobject_renamefile(&root, "c.txt", "d.txt"), -1);
    EXPECT_EQ(pathobject_deletefile(&root, "c.txt"), 0);
    EXPECT_EQ(pathobject_deletefile(&root, "c.txt"), -1);

    // Replacing a folder leaves it empty; keeping it keeps its contents.
    ASSERT_EQ(pathobject_createfolder(&root, "sub", 0, nullptr), 0);
    EXPECT_TRUE(exists(at("sub/a.txt")));
    ASSERT_EQ(pathobject_createfolder(&root, "sub", 1, &sub), 0);
    EXPECT_TRUE(listing(at("sub")).empty());
    short made = 0, again = 0;
    ASSERT_EQ(path_docreatefolder(id, "sub", &made, 0), 0);
    ASSERT_EQ(path_createfolder(id, "sub", &again), 0);
    // Both calls name the same folder, so they must agree on one identifier.
    EXPECT_EQ(made, again);

    struct Bad {
        const t_pathobject *po;
        const char *name;
    };
    // Four inputs that must fail: no folder record, a name leaving the folder, an empty name and a
    // file that does not exist. An empty name must not be taken as the folder itself, least of all
    // when deleting.
    for (const Bad &b : {Bad{nullptr, "x"}, Bad{&root, "../x"}, Bad{&root, ""}, Bad{&root, "missing.txt"}}) {
        EXPECT_NE(pathobject_openfile(b.po, b.name, &fh, READ_PERM), 0) << b.name;
        // Holds after every failed open, so a caller can test the handle alone.
        EXPECT_EQ(fh, nullptr);
        EXPECT_NE(pathobject_deletefile(b.po, b.name), 0) << b.name;
    }
    // A name with a slash is refused: the record names the folder, and the name may only be an
    // item directly in it.
    EXPECT_NE(pathobject_createfile(&root, "a/b", &fh, 0), 0);
    EXPECT_NE(pathobject_createfolder(&root, "d.txt", 0, nullptr), 0);   // a file is in the way
}

// Message buffers and dictionaries are kernel records, but their files are
// named like every other file: a name in a folder's path identifier.
TEST_F(PathFile, KernelFilesAreReadAndWrittenByFolderAndName)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("n"), 5);
    ASSERT_EQ(dictionary_write(d, "d.json", id), 0);
    // Freed before reading, so that the value found below comes from the newly read dictionary.
    object_free(d);
    t_dictionary *back = nullptr;
    ASSERT_EQ(dictionary_read("d.json", id, &back), 0);
    ASSERT_NE(back, nullptr);
    t_atom_long n = 0;
    EXPECT_EQ(dictionary_getlong(back, gensym("n"), &n), 0);
    EXPECT_EQ(n, 5);
    object_free(back);

    t_binbuf *b = binbuf_new();
    std::string text = "a 1; b 2;";
    // binbuf_text takes the address of the text pointer, so it needs a variable of its own.
    char *p = text.data();
    binbuf_text(b, &p, (long)text.size());
    ASSERT_EQ(binbuf_write(b, "m.txt", id, 0), 0);
    EXPECT_EQ(read_text(at("m.txt")), "a 1;\nb 2;\n");   // the platform's line breaks
    // Emptied first, so the atoms counted afterwards can only come from the file.
    binbuf_clear(b);
    ASSERT_EQ(binbuf_read(b, "m.txt", id, 0), 0);
    // The semicolons count as atoms too: a, 1, ;, b, 2, ; makes six.
    EXPECT_EQ(binbuf_countatoms(b), 6);
    // The binary format goes through the same file access.
    ASSERT_EQ(binbuf_write(b, "m.bin", id, 1), 0);
    binbuf_clear(b);
    ASSERT_EQ(binbuf_read(b, "m.bin", id, 1), 0);
    EXPECT_EQ(binbuf_countatoms(b), 6);

    struct Case {
        const char *name;
        t_fourcc type;
    };
    for (const Case &c : {Case{"d.json", FOURCC('J', 'S', 'O', 'N')}, Case{"m.txt", FOURCC('T', 'E', 'X', 'T')}}) {
        t_fileinfo info{};
        ASSERT_EQ(path_fileinfo(c.name, id, &info), 0);
        EXPECT_EQ(info.type, c.type) << c.name;
    }

    ConsoleCapture cap;
    t_dictionary *none = nullptr;
    EXPECT_NE(dictionary_read("absent.json", id, &none), 0);
    // A failed read leaves the caller's pointer null, so there is nothing to free.
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(binbuf_read(b, "absent.txt", id, 0), 0);
    EXPECT_TRUE(cap.contains(1, "absent.txt: can't load, error 2"));
    freeobject((t_object *)b);
}

namespace {
// Extends the fixture with a table of ways to save, so that a test can put every one of them
// against the same awkward target and expect the same behaviour.
class HostileInputs : public PathFile {
protected:
    // Every way a save or copy puts a file in place, each onto the name.
    struct Saver {
        const char *label;
        std::function<long(const char *name)> save;
    };
    // The functions capture this, so they may be called only while the test object lives. They
    // return 0 on success and take a name in the test folder.
    std::vector<Saver> savers()
    {
        return {
            {"dictionary", [this](const char *name) {
                 t_dictionary *d = dictionary_new();
                 dictionary_appendlong(d, gensym("saved"), 1);
                 long err = dictionary_write(d, name, id);
                 object_free(d);
                 return err;
             }},
            {"message buffer", [this](const char *name) {
                 t_binbuf *b = binbuf_new();
                 binbuf_addsym(b, gensym("saved"));
                 long err = binbuf_write(b, name, id, 0);
                 freeobject((t_object *)b);
                 return err;
             }},
            {"whole file", [this](const char *name) { return path_writefile(name, id, "saved", 5, 0); }},
            {"overwrite", [this](const char *name) {
                 write_file(at("source.tmp"), "saved");
                 long err = path_overwritefile("source.tmp", id, name, FOURCC('T', 'E', 'X', 'T'));
                 // The source is removed whether or not the save worked, so a listing taken
                 // afterwards shows only what the save itself left behind.
                 unlink(at("source.tmp").c_str());
                 return err;
             }},
            {"copy", [this](const char *name) {
                 write_file(at("source.tmp"), "saved");
                 long err = path_copyfile(id, "source.tmp", id, name);
                 unlink(at("source.tmp").c_str());
                 return err;
             }},
            {"create", [this](const char *name) {
                 t_filehandle fh = nullptr;
                 long err = path_createsysfile(name, id, FOURCC('T', 'E', 'X', 'T'), &fh);
                 // A refused creation may leave no handle, so it is closed only if there is one.
                 if (fh)
                     sysfile_close(fh);
                 return err;
             }},
            {"collective", [this](const char *name) {
                 t_xpcoll *w = nullptr;
                 long err = xpcoll_beginwrite(name, id, &w);
                 // A collective can be refused at the start or at the end. If a writer was made,
                 // the result of xpcoll_endwrite is the one that counts, and the writer is freed
                 // either way.
                 if (w) {
                     err = xpcoll_endwrite(w);
                     freeobject((t_object *)w);
                 }
                 return err;
             }},
        };
    }
};
} // namespace

// Saving follows a symbolic link to the file it names (the link stays), and
// a name as long as a folder allows can be saved: the temporary file of a
// save has a short name of its own.
TEST_F(HostileInputs, SavesFollowLinksAndFitTheLongestNames)
{
    // This local type and table hide the ones of the fixture. The table holds only savers that end
    // with the word "saved" in the target, which the checks below look for.
    struct Saver {
        const char *label;
        std::function<long(const char *name)> save;
    };
    const Saver savers[] = {
        {"dictionary", [&](const char *name) {
             t_dictionary *d = dictionary_new();
             dictionary_appendlong(d, gensym("saved"), 1);
             long err = dictionary_write(d, name, id);
             object_free(d);
             return err;
         }},
        {"message buffer", [&](const char *name) {
             t_binbuf *b = binbuf_new();
             binbuf_addsym(b, gensym("saved"));
             long err = binbuf_write(b, name, id, 0);
             freeobject((t_object *)b);
             return err;
         }},
        {"whole file", [&](const char *name) { return path_writefile(name, id, "saved", 5, 0); }},
        {"overwrite", [&](const char *name) {
             write_file(at("source.tmp"), "saved");
             long err = path_overwritefile("source.tmp", id, name, FOURCC('T', 'E', 'X', 'T'));
             unlink(at("source.tmp").c_str());
             return err;
         }},
    };
    // 251 + 4 = 255 bytes, the longest name a Linux folder usually takes. A temporary name made by
    // adding to this one would not fit.
    const std::string longest = std::string(251, 'n') + ".txt";   // 255 bytes
    for (const Saver &s : savers) {
        SCOPED_TRACE(s.label);
        // From the second round on the folder exists and this call simply fails. The target is set
        // back to "old" and the link made anew, so no saver can pass on the work of the one
        // before.
        mkdir(at("real").c_str(), 0700);
        write_file(at("real/target.txt"), "old");
        unlink(at("link.txt").c_str());
        ASSERT_EQ(symlink("real/target.txt", at("link.txt").c_str()), 0);
        ASSERT_EQ(s.save("link.txt"), 0);
        struct stat st;
        ASSERT_EQ(lstat(at("link.txt").c_str(), &st), 0);
        // lstat does not follow the link, so this shows that the link was not replaced by a
        // regular file.
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // Searched for and not compared whole, since dictionaries and message buffers write their
        // own format around the word.
        EXPECT_NE(read_text(at("real/target.txt")).find("saved"), std::string::npos);

        // Frees the long name again, so each saver has to create the file and not just replace it.
        unlink(at(longest).c_str());
        ASSERT_EQ(s.save(longest.c_str()), 0);
        EXPECT_NE(read_text(at(longest)).find("saved"), std::string::npos);
        for (const std::string &item : listing(dir))
            EXPECT_EQ(item.find(".zun-save"), std::string::npos) << item;
        // The linked file's folder is checked as well, since a save through the link could leave
        // its temporary file there.
        for (const std::string &item : listing(at("real")))
            EXPECT_EQ(item, "target.txt");
    }
}

// A temporary copy whose fresh name is already taken tries another name.
TEST_F(HostileInputs, CopyToTempFileTriesAnotherNameWhenOneIsTaken)
{
    write_file(at("data.txt"), "copied");
    char name[256];
    short tpath = 0;
    // Asked for only to learn the temporary folder and where the counter stands. For
    // "u123000007.txt", characters 4 to 9 are "000007", so next becomes 8.
    path_tempfilename("txt", name, &tpath);
    char folder[MAX_PATH_CHARS], slash[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(tpath, "", folder), 0);
    path_nameconform(folder, slash, PATH_STYLE_SLASH, PATH_TYPE_BOOT);
    std::string tfolder(slash);
    if (tfolder.back() == '/')
        tfolder.pop_back();
    // Names are "u", three random digits and a counter: take every name the
    // next counter value can give.
    long next = std::stol(std::string(name).substr(4, 6)) + 1;
    std::vector<std::string> taken;
    // Runs through 000 to 999, every value the random digits can have, so the first name tried by
    // the copy is certain to be taken.
    for (int r = 0; r < 1000; r++) {
        char n[64];
        std::snprintf(n, sizeof n, "%s/u%03d%06ld.txt", tfolder.c_str(), r, next);
        write_file(n, "someone else's");
        taken.push_back(n);
    }
    char tname[256];
    // Can succeed only by moving on to a name with a later counter value.
    EXPECT_EQ(path_copytotempfile(id, "data.txt", &tpath, tname), 0);
    EXPECT_EQ(read_text(tfolder + "/" + tname), "copied");
    for (const std::string &t : taken) {
        // Taken names must be passed over, not written into. The test made these files, so it
        // removes them itself; the copy goes with path_deletetempfiles.
        EXPECT_EQ(read_text(t), "someone else's");
        unlink(t.c_str());
    }
    path_deletetempfiles();
}

// A save renames a new file over the old one, which the folder alone would
// allow: a file whose mode forbids writing it (named directly or through a
// link) is kept as it was, with its mode, and the refusal is posted.
TEST_F(HostileInputs, SavesKeepAWriteProtectedFile)
{
    write_file(at("locked.txt"), "kept");
    chmod(at("locked.txt").c_str(), 0444);
    // Relative link in the same folder, giving a second way to reach the protected file.
    ASSERT_EQ(symlink("locked.txt", at("locked-link").c_str()), 0);
    for (const Saver &s : savers()) {
        for (const char *name : {"locked.txt", "locked-link"}) {
            SCOPED_TRACE(std::string(s.label) + " onto " + name);
            // A new capture for each round, so the message must come from this very save and not
            // from an earlier one.
            ConsoleCapture cap;
            EXPECT_NE(s.save(name), 0);
            EXPECT_TRUE(cap.mentions(ConsoleCapture::k_any_kind, ": file is read-only")) << cap.last_text();
            EXPECT_EQ(read_text(at("locked.txt")), "kept");
            struct stat st;
            ASSERT_EQ(stat(at("locked.txt").c_str(), &st), 0);
            // 07777 keeps the permission bits and drops the file type. The mode must be exactly as
            // set, so a save may not lift the protection for a moment and forget to restore it.
            EXPECT_EQ(st.st_mode & 07777, 0444u);
            // Looks for both kinds of temporary name, ".zun-save" and ".part", since the savers do
            // not all use the same one.
            for (const std::string &item : listing(dir))
                EXPECT_TRUE(item.find(".zun-save") == std::string::npos && item.find(".part") == std::string::npos)
                    << item;
        }
    }
    // The loop accepts any error; here the exact code is fixed for path_writefile.
    EXPECT_EQ(path_writefile("locked.txt", id, "saved", 5, 0), PATH_ERR_READONLY);
}

// A save never replaces nor writes into what is not a regular file: a pipe
// or a device, named directly or through a link, is refused with a line and
// stays as it was, and the save leaves nothing behind.
TEST_F(HostileInputs, SavesRefuseWhatIsNotARegularFile)
{
    // Opening a pipe for writing normally waits for a reader, and there is none here. A save that
    // opened it that way would hang and not just fail.
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    // A device node of our own (the null device) where the system lets us
    // make one; the pipe stands for every kind that is not a file otherwise.
    bool device = mknod(at("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    ASSERT_EQ(symlink("pipe", at("pipe-link").c_str()), 0);
    // Made even when the device node could not be; the link then leads nowhere and is not added to
    // the targets.
    ASSERT_EQ(symlink("null", at("null-link").c_str()), 0);
    // name is what the save is aimed at, node is the item that must survive, and kind is the file
    // type that node must still have.
    struct Target {
        const char *name;
        const char *node;
        mode_t kind;
    };
    std::vector<Target> targets = {{"pipe", "pipe", S_IFIFO}, {"pipe-link", "pipe", S_IFIFO}};
    if (device) {
        targets.push_back({"null", "null", S_IFCHR});
        targets.push_back({"null-link", "null", S_IFCHR});
    }
    for (const Saver &s : savers()) {
        for (const Target &t : targets) {
            SCOPED_TRACE(std::string(s.label) + " onto " + t.name);
            ConsoleCapture cap;
            EXPECT_NE(s.save(t.name), 0);
            EXPECT_TRUE(cap.mentions(1, "not a regular file, not saved"));
            struct stat st;
            // Looks at the node without following links: a save that renamed a new file over it
            // would show up here as a regular file.
            ASSERT_EQ(lstat(at(t.node).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, t.kind);
            // Compares the text, not the pointers. Only for the link targets do the two names
            // differ, and then the link itself must still be a link.
            if (t.node != std::string(t.name)) {
                ASSERT_EQ(lstat(at(t.name).c_str(), &st), 0);
                EXPECT_TRUE(S_ISLNK(st.st_mode));
            }
            for (const std::string &item : listing(dir))
                EXPECT_TRUE(item.find(".zun-save") == std::string::npos && item.find(".part") == std::string::npos)
                    << item;
        }
    }
}
