// External bundles inside collectives: a bundle from disk stored as entries
// and rebuilt as a folder with its code where the loader looks, names from
// the collective refused before anything is written, and the private folder
// that loading rebuilds bundles in.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "collective_file.h"
#include "console_capture.h"
#include "file_tree.h"
#include "open_collective.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/collectives/xpcoll_bundle_internal.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;
constexpr long k_error = 1;
constexpr t_fourcc k_bundle = FOURCC('i', 'L', 'a', 'X');
constexpr t_fourcc k_collective = FOURCC('z', 'n', '@', 'c');

// Makes the parent folders first, so a test can name a file deep inside a bundle without preparing
// the way to it.
void write_file(const std::string &p, const std::string &text)
{
    make_dirs(fs::path(p).parent_path().string());
    write_text(p, text);
}

// The error code form of the iterator gives an empty list for a folder that can't be opened, where
// the plain form would throw. Names are sorted by byte value, so capitals come before small
// letters: "Info.plist" before "extra.txt".
std::vector<std::string> listing(const std::string &dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &item : fs::directory_iterator(dir, ec))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The folder has to exist before it is given an id, so both steps are kept together here.
short made_folder(const std::string &path)
{
    make_dirs(path);
    return folder_id(path);
}

class CollectiveBundles : public TestFolder {
protected:
    // Held until the test ends.
    t_xpcoll *open(const char *file)
    {
        // The holder converts to the collective's pointer on return. Keeping it in the vector is
        // what keeps that pointer usable: a local holder would let the collective go at the
        // closing brace.
        return *opened.emplace_back(std::make_unique<OpenCollective>(file, rootid));
    }
    std::vector<std::unique_ptr<OpenCollective>> opened;
};

// The code is a real shared object; its property list names it "librt.so",
// the bundle's resources folder has a name with capitals.
TEST_F(CollectiveBundles, ABundleRoundTripsWithItsCodeWhereTheLoaderLooks)
{
    // Real code is needed because the last step of the test asks the loader's own look-up for the
    // executable of the rebuilt bundle.
    const std::string code =
        read_text(std::string(ZUN_TEST_BUNDLES_DIR) + "/zunbundletest.zno/Contents/Linux/zunbundletest");
    ASSERT_FALSE(code.empty());
    const std::string plist = "<plist><dict><key>CFBundleExecutable</key><string>librt.so</string></dict></plist>\n";
    const std::string src = root + "/src/ZunRound.zno/Contents";
    write_file(src + "/Linux/librt.so", code);
    write_file(src + "/Info.plist", plist);
    write_file(src + "/Resources/ZunRound.rsrc", "rsrc");
    write_file(src + "/Resources/Extra.TXT", "extra");
    // The same external built for the other platform, found on the search path.
    write_file(root + "/src/ZunRound.zne", "other platform");
    const uint32_t date = 3800000000u;
    const short srcid = made_folder(root + "/src");
    // On the search path so that adding the bundle can find ZunRound.zne. The bundle itself is
    // found through srcid.
    path_addsearchpath(srcid, 0);

    // The builder adds a bundle as a file of its type.
    t_xpcoll *w = nullptr;
    // The order is begin, add, end, free. The object is freed by the caller even after a
    // successful end.
    ASSERT_EQ(xpcoll_beginwrite("round.znf", rootid, &w), 0);
    EXPECT_EQ(xpcoll_addfile(w, "ZunRound.zno", nullptr, srcid, k_bundle, date, XPCENTRY_FLAG_LOWPRIORITY), 0);
    ASSERT_EQ(xpcoll_endwrite(w), 0);
    freeobject((t_object *)w);
    path_removepath(srcid);

    t_xpcoll *c = open("round.znf");
    ASSERT_NE(c, nullptr);
    struct Stored {
        std::string name;
        t_fourcc type;
        uint32_t size;
        long piece;
    };
    // The order matters, since entries are compared by index. The bundle comes first with four
    // bytes of data, then its pieces under the name without ".zno", then the other platform's
    // file. Every piece takes over the low priority flag given for the bundle.
    const std::vector<Stored> expected = {
        {"ZunRound.zno", k_bundle, 4, 0},
        {"ZunRound/executable", 0, uint32_t(code.size()), 1},
        {"ZunRound/plist", 0, uint32_t(plist.size()), 1},
        {"ZunRound/resource", 0, 4, 1},
        {"ZunRound/resfile/Extra.TXT", 0, 5, 1},
        {"ZunRound/resfile/ZunRound.rsrc", 0, 4, 1},
        {"ZunRound.zne", FOURCC('x', 'd', 'l', 'l'), 14, 0},
    };
    ASSERT_EQ(linklist_getsize(c->c_entries), long(expected.size()));
    for (size_t i = 0; i < expected.size(); i++) {
        auto *e = (t_xpcentry *)linklist_getindex(c->c_entries, long(i));
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(e->e_filename->s_name, expected[i].name.c_str());
        EXPECT_EQ(e->e_type, expected[i].type);
        EXPECT_EQ(e->e_size, expected[i].size);
        EXPECT_EQ(e->e_flags, XPCENTRY_FLAG_LOWPRIORITY);
        EXPECT_EQ(xpcentry_ismachosubfile(e), expected[i].piece);
        // The bundle and its pieces carry the date passed to xpcoll_addfile. The other platform's
        // file was not named by the caller, so it carries its own date from disk.
        if (e->e_type != FOURCC('x', 'd', 'l', 'l')) {
            EXPECT_EQ(e->e_moddate, date);
        } else {
            uint32_t ondisk = 0;
            EXPECT_EQ(path_getfilemoddate("ZunRound.zne", srcid, &ondisk), 0);
            EXPECT_EQ(e->e_moddate, ondisk);
        }
    }

    const std::string dest = root + "/dest";
    short destid = made_folder(dest);
    // The look-up name is lower case while the stored name is "ZunRound.zno". The type is needed
    // as well as the name to pick out the bundle.
    t_xpcentry *e = xpcoll_gettypenamedentry(c, gensym("zunround.zno"), k_bundle);
    ASSERT_NE(e, nullptr);
    // A second rebuild replaces the first copy whole.
    for (int pass = 0; pass < 2; pass++) {
        ASSERT_EQ(xpcoll_writemachoextern(c, e, "zunround.zno", "ZunRound.zno", destid, 1), 0);
        // A file that is in no piece. It would survive a rebuild that merely wrote over the old
        // folder, so its absence in the listing below proves the old copy was removed.
        write_file(dest + "/ZunRound.zno/stray", "left over");
    }
    ASSERT_EQ(xpcoll_writemachoextern(c, e, "zunround.zno", "ZunRound.zno", destid, 1), 0);
    const std::string built = dest + "/ZunRound.zno/Contents";
    // The one check that catches the stray file: with it left over, the list would be "Contents"
    // and "stray".
    EXPECT_EQ(listing(dest + "/ZunRound.zno"), std::vector<std::string>{"Contents"});
    EXPECT_EQ(listing(built), (std::vector<std::string>{"Info.plist", "Linux", "PkgInfo", "Resources"}));
    // The code was stored from "librt.so" but comes back under the bundle's name without its
    // extension.
    EXPECT_EQ(listing(built + "/Linux"), std::vector<std::string>{"ZunRound"});
    EXPECT_EQ(read_text(built + "/Linux/ZunRound"), code);
    // The property list is copied byte for byte, so it still names "librt.so" after the code was
    // renamed.
    EXPECT_EQ(read_text(built + "/Info.plist"), plist);
    // The bundle's four-character type, followed by four question marks where a creator would
    // stand.
    EXPECT_EQ(read_text(built + "/PkgInfo"), "iLaX????");
    // Resource files come back under their look-up names, in lower case.
    EXPECT_EQ(listing(built + "/Resources"), (std::vector<std::string>{"ZunRound.rsrc", "extra.txt", "zunround.rsrc"}));
    EXPECT_EQ(read_text(built + "/Resources/extra.txt"), "extra");
    // This one is written from the "resource" piece and keeps the bundle's capitals.
    // "zunround.rsrc" beside it is the same file stored a second time as a resource file, under
    // its lower-case look-up name.
    EXPECT_EQ(read_text(built + "/Resources/ZunRound.rsrc"), "rsrc");
    uint32_t folderdate = 0;
    // The date belongs to the bundle's folder, so it has to be set after the files are written
    // into it: adding entries to a folder changes its modification time.
    EXPECT_EQ(path_getfilemoddate("ZunRound.zno", destid, &folderdate), 0);
    EXPECT_EQ(folderdate, date);
    // The loader finds the code although the property list names another file.
    char exe[MAX_FILENAME_CHARS];
    short exepath = 0;
    ASSERT_EQ(path_getbundleexecutable("ZunRound.zno", destid, exe, &exepath), 0);
    EXPECT_STREQ(exe, "ZunRound");
}

// The reader refuses entry names that could leave a folder; the names the
// loader and a merge pass in are checked here as well.
TEST_F(CollectiveBundles, BundleNamesThatAreNotPlainNamesAreRefusedBeforeAnythingIsWritten)
{
    // The bundle's own data is four zero bytes, the size the builder gives it. What is rebuilt
    // comes from the pieces whose names start with "good/".
    write_collective(root + "/names.znf", {
                                              {"good.zno", k_bundle, std::string(4, '\0')},
                                              {"good/executable", 0, "code"},
                                              // Another bundle's resources end in "good/resfile/".
                                              {"xgood/resfile/other", 0, "not good's"},
                                          });
    t_xpcoll *c = open("names.znf");
    ASSERT_NE(c, nullptr);
    const std::string dest = root + "/dest";
    short destid = made_folder(dest);
    t_xpcentry *good = xpcoll_gettypenamedentry(c, gensym("good.zno"), k_bundle);
    ASSERT_NE(good, nullptr);
    // Both names are passed in separately and both must be plain. The last two cases have a good
    // lower-case name and a bad name with capitals kept, so checking the first alone would let
    // them through.
    struct Case {
        const char *lower;
        const char *name;
    } cases[] = {
        {"../good.zno", "../good.zno"}, {"/tmp/good.zno", "/tmp/good.zno"}, {"a\\b.zno", "a\\b.zno"},
        {"..", ".."},                   {".", "."},                         {"", ""},
        {"good.zno", "x/../good.zno"},  {"good.zno", "good/.zno"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ConsoleCapture cap;
        EXPECT_EQ(xpcoll_writemachoextern(c, good, k.lower, k.name, destid, 0), -1);
        EXPECT_TRUE(cap.mentions(k_error, "is not a plain file name")) << cap.last_text();
        EXPECT_TRUE(listing(dest).empty());
        // Looking at the test's root as well as dest matters for "../good.zno", which would land
        // beside dest and leave dest itself empty.
        EXPECT_EQ(listing(root), (std::vector<std::string>{"dest", "names.znf"}));
    }
    // The plain bundle is rebuilt, without the other bundle's resource.
    ASSERT_EQ(xpcoll_writemachoextern(c, good, "good.zno", "good.zno", destid, 0), 0);
    // With neither a property list nor resources among the pieces, the rebuild makes no
    // Info.plist, PkgInfo or Resources. A match on the end of "xgood/resfile/" would have made a
    // Resources folder here.
    EXPECT_EQ(listing(dest + "/good.zno/Contents"), std::vector<std::string>{"Linux"});
    EXPECT_EQ(read_text(dest + "/good.zno/Contents/Linux/good"), "code");
}

// A rebuild leaves the collective to its holders: it goes when its opener
// lets go. Pieces whose names meet in "Resources" (the resource file is among
// the resource files, names differ only in case) give one file each, the
// first.
TEST_F(CollectiveBundles, RebuildingKeepsTheFirstPieceOfANameAndLeavesTheCollectiveToItsOpener)
{
    write_collective(root + "/loose.znf", {
                                              {"loose.zno", k_bundle, std::string(4, '\0')},
                                              {"loose/executable", 0, "code"},
                                              {"loose/plist", 0, "plist"},
                                              {"loose/resource", 0, "rsrc"},
                                              {"loose/resfile/loose.rsrc", 0, "rsrc"},
                                              {"loose/resfile/Notes", 0, "first"},
                                              {"loose/resfile/notes", 0, "second"},
                                          });
    // Opened directly and not through the fixture, because the test itself drops the one reference
    // at the end. A holder would drop it a second time.
    t_xpcoll *c = xpcoll_open("loose.znf", rootid, k_collective, 0, 0, nullptr);
    ASSERT_NE(c, nullptr);
    // Read while the collective is alive, since after the last dereference its object can't be
    // asked.
    const short vol = xpcoll_getvol(c);
    t_xpcentry *e = xpcoll_gettypenamedentry(c, gensym("loose.zno"), k_bundle);
    ASSERT_NE(e, nullptr);
    const std::string dest = root + "/dest";
    ASSERT_EQ(xpcoll_writemachoextern(c, e, "loose.zno", "loose.zno", made_folder(dest), 0), 0);
    // Four pieces give two files: "resource" and "resfile/loose.rsrc" both become "loose.rsrc",
    // and "Notes" and "notes" both become "notes".
    EXPECT_EQ(listing(dest + "/loose.zno/Contents/Resources"), (std::vector<std::string>{"loose.rsrc", "notes"}));
    EXPECT_EQ(read_text(dest + "/loose.zno/Contents/Resources/loose.rsrc"), "rsrc");
    // "Notes" stands first in the directory, so its contents win even though the second piece has
    // exactly the resulting name.
    EXPECT_EQ(read_text(dest + "/loose.zno/Contents/Resources/notes"), "first");
    EXPECT_EQ(read_text(dest + "/loose.zno/Contents/Info.plist"), "plist");
    // The rebuild must not drop a reference it did not take, or the volume would already be gone
    // here.
    EXPECT_EQ(xpcoll_fromvolid(vol), c);
    xpcoll_dereference(c);
    EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
}

// A merge copies the bundle it found on disk, not the stored one.
TEST_F(CollectiveBundles, TheDiskCopyOfABundleIsCopiedWithItsFolders)
{
    // The stored bundle below has four zero bytes and no pieces, so "disk code" in the result can
    // have come from this file alone.
    write_file(root + "/disk/Zun.zno/Contents/Linux/Zun", "disk code");
    write_collective(root + "/merge.znf", {{"Zun.zno", k_bundle, std::string(4, '\0')}});
    t_xpcoll *c = open("merge.znf");
    ASSERT_NE(c, nullptr);
    t_xpcentry *e = xpcoll_gettypenamedentry(c, gensym("zun.zno"), k_bundle);
    ASSERT_NE(e, nullptr);
    const std::string dest = root + "/dest";
    const short destid = made_folder(dest);
    // The folder exists but holds no Zun.zno. The copy has to fail without leaving an empty bundle
    // folder in dest.
    e->e_diskpath = made_folder(root + "/elsewhere");
    EXPECT_EQ(xpcoll_copymachoextern(c, e, destid), -1);
    EXPECT_TRUE(listing(dest).empty());
    // The entry says which folder the copy is taken from. Pointing it at the right one makes the
    // same call succeed.
    e->e_diskpath = made_folder(root + "/disk");
    ASSERT_EQ(xpcoll_copymachoextern(c, e, destid), 0);
    EXPECT_EQ(read_text(dest + "/Zun.zno/Contents/Linux/Zun"), "disk code");
}

// Old code fragments are never loaded; a fragment is chosen over a bundle of
// the same name, as it always was.
TEST_F(CollectiveBundles, AnOldCodeFragmentIsRefusedWithTheLoadersError)
{
    // Fragment and bundle share a name and differ by type, so the choice between them shows in the
    // result: the bundle would lead to its executable piece, the fragment leads to the error.
    write_collective(root + "/frag.znf", {
                                             {"zunfrag", FOURCC('i', 'L', 'a', 'F'), "fragment"},
                                             {"zunfrag", k_bundle, std::string(4, '\0')},
                                             {"zunfrag/executable", 0, "code"},
                                         });
    t_xpcoll *c = open("frag.znf");
    ASSERT_NE(c, nullptr);
    // Switched on for the one call and off again straight after it, so that the setting does not
    // reach other tests.
    xpcoll_allownativecode(1);
    ConsoleCapture cap;
    EXPECT_EQ(xpcoll_extload("ZunFrag", gensym("zunfrag"), xpcoll_getvol(c)), -1);
    xpcoll_allownativecode(0);
    // The message uses the first argument with its capitals, while the entry is found by the
    // lower-case symbol.
    EXPECT_TRUE(cap.contains(k_error, "ZunFrag: loading old CFM externals disabled")) << cap.last_text();
    // One line alone: after the fragment is refused, no further error follows from trying the
    // bundle of the same name.
    EXPECT_EQ(cap.lines(k_error).size(), 1u);
    // Volumes that are no open collective's give -1 at once.
    for (short vol : {short(-1), short(0), short(32000)})
        EXPECT_EQ(xpcoll_extload("zunfrag", gensym("zunfrag"), vol), -1) << vol;
}

// The prefix is what follows the last dot plus "-znt". Sixteen letters and four make 20 and fit.
// Seventeen and four make 21, so 19 characters are kept and the suffix shrinks to "-z". Nothing
// after the last dot leaves the bare suffix, and no identifier gives a default.
TEST(CollectiveTempFolder, ItsNameKeepsTheIdentifiersLastPartUpToTwentyCharacters)
{
    struct Case {
        const char *identifier;
        const char *prefix;
    } cases[] = {
        {"com.example.abcdefghijklmnop", "abcdefghijklmnop-znt"},   // 20: whole
        {"com.example.abcdefghijklmnopq", "abcdefghijklmnopq-z"},   // 21: cut to 19
        {"nodots", "nodots-znt"},
        {"ends.with.", "-znt"},
        {nullptr, "Zun-znt"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(xpcoll_tempfolderprefix(k.identifier), k.prefix) << (k.identifier ? k.identifier : "(none)");
}

TEST_F(CollectiveBundles, OnlyAFolderOfTheUsersOwnWithMode0700IsUsed)
{
    const std::string ok = root + "/ok", open_ = root + "/open", group = root + "/group", file = root + "/file",
                      link = root + "/link";
    mkdir(ok.c_str(), 0700);
    mkdir(open_.c_str(), 0755);
    mkdir(group.c_str(), 0770);
    // mkdir's mode is cut by the process's umask: with 022, 0770 would become 0750. chmod is not,
    // so the group really gets write access.
    chmod(group.c_str(), 0770);
    write_file(file, "x");
    // Given the right mode, so that it can be refused for nothing but being a file.
    chmod(file.c_str(), 0700);
    // Points at the good folder: a check that followed the link would accept it, so the link
    // itself has to be looked at.
    ASSERT_EQ(symlink(ok.c_str(), link.c_str()), 0);
    // Null means there is no problem. Any other result describes one.
    EXPECT_EQ(xpcoll_privatefolderproblem(ok.c_str(), getuid()), nullptr);
    for (const std::string &p : {open_, group, file, link, root + "/missing"})
        EXPECT_NE(xpcoll_privatefolderproblem(p.c_str(), getuid()), nullptr) << p;
    // The same good folder, judged for another user's id, so ownership is the one thing that
    // differs.
    EXPECT_NE(xpcoll_privatefolderproblem(ok.c_str(), getuid() + 1), nullptr);
}

TEST(CollectiveTempFolder, EachMakingIsAFreshPrivateFolderInTheUsersTemporaryFolder)
{
    ASSERT_EQ(xpcoll_createtempfolder(), 0);
    // Kept as a copy, because the second making below changes the current name.
    const std::string first = xpcoll_tempfoldername();
    t_pathobject temp;
    t_fsref ref;
    ASSERT_EQ(pathobject_tempfolder(&temp), 0);
    ASSERT_EQ(pathobject_tofsref(&temp, &ref), 0);
    EXPECT_EQ(fs::path(first).parent_path().string(), ref.path);
    // The prefix is compared at position 0. What follows the dot differs from one making to the
    // next.
    EXPECT_EQ(fs::path(first).filename().string().rfind("Zun-znt.", 0), 0u) << first;
    struct stat st;
    // lstat does not follow a link, so a link to a folder would show up as a link here.
    ASSERT_EQ(lstat(first.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask 07777 takes in the set-id and sticky bits too, so none of those may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(read_text(first + "/oobo").size(), 1u);
    short id = folder_id(first);
    EXPECT_EQ(xpcoll_istemppath(id), 1);
    // The user's temporary folder holds the private one but is not it: the test is for the folder
    // itself, not for its neighbourhood.
    EXPECT_EQ(xpcoll_istemppath(path_tempfolder()), 0);

    // A second making removes the first folder.
    ASSERT_EQ(xpcoll_createtempfolder(), 0);
    const std::string second = xpcoll_tempfoldername();
    EXPECT_NE(second, first);
    EXPECT_FALSE(fs::exists(first));
    // The old id must stop counting once its folder is replaced, or files at that place would
    // still pass as the collective's own.
    EXPECT_EQ(xpcoll_istemppath(id), 0);
    xpcoll_deletetempfolder();
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(xpcoll_tempfoldername(), "");
    ASSERT_EQ(xpcoll_createtempfolder(), 0);   // as start-up left it
}

// A symbolic link among a bundle's pieces would store the contents of a file
// outside the bundle: the bundle is refused whole with a line, and the rest
// of the collective is built.
TEST_F(CollectiveBundles, ABundleWithALinkAmongItsPiecesIsRefusedWhole)
{
    write_file(root + "/outside/secret.txt", "outside the bundle");
    // Relative targets are read from the folder the link is in. From Contents/Resources it takes
    // four steps up to the test's root, past Contents, the bundle and its source folder. From
    // Contents itself it takes three.
    struct Case {
        const char *label;
        const char *link;     // inside the bundle's Contents
        const char *target;   // absolute, or relative to the link's folder
    } cases[] = {
        {"a resource file", "Resources/Notes.txt", "../../../../outside/secret.txt"},
        {"the resources folder", "Resources", "../../../outside"},
        {"the property list", "Info.plist", "../../../outside/secret.txt"},
        {"the code", "Linux/ZunLinked", "../../../../outside/secret.txt"},
    };
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.label);
        // A new source folder for each case, src0 to src3, so no link from an earlier case is left
        // in the bundle.
        const std::string src = root + "/src" + std::to_string(n++);
        const std::string contents = src + "/ZunLinked.zno/Contents";
        write_file(contents + "/Linux/ZunLinked", "code");
        write_file(contents + "/Info.plist", "<plist/>");
        write_file(contents + "/Resources/Own.txt", "own");
        // The real piece has to go first, as symlink fails on a name already in use. For
        // "Resources" that removes the folder with Own.txt in it.
        fs::remove_all(contents + "/" + k.link);
        make_dirs(fs::path(contents + "/" + k.link).parent_path().string());
        ASSERT_EQ(symlink(k.target, (contents + "/" + k.link).c_str()), 0);
        // Reads through the link to make sure it works. A dangling link could be refused for being
        // unreadable, which would prove nothing about links.
        ASSERT_EQ(read_text(contents + "/" + k.link + (std::string(k.link) == "Resources" ? "/secret.txt" : "")),
                  "outside the bundle");
        write_file(src + "/plain.txt", "plain");
        const short srcid = made_folder(src);

        ConsoleCapture cap;
        t_xpcoll *w = nullptr;
        ASSERT_EQ(xpcoll_beginwrite("linked.znf", rootid, &w), 0);
        // The refusal is this call's result alone. The next add and the end of the build still
        // succeed, so one bad bundle does not spoil the writer.
        EXPECT_NE(xpcoll_addfile(w, "ZunLinked.zno", nullptr, srcid, k_bundle, 0, 0), 0);
        EXPECT_EQ(xpcoll_addfile(w, "plain.txt", nullptr, srcid, FOURCC('T', 'E', 'X', 'T'), 0, 0), 0);
        ASSERT_EQ(xpcoll_endwrite(w), 0);
        freeobject((t_object *)w);
        EXPECT_TRUE(cap.mentions(k_error, "is a symbolic link: the bundle is not added")) << cap.last_text();

        OpenCollective c("linked.znf", rootid);
        ASSERT_NE(c, nullptr);
        // One entry means that neither the bundle nor any piece gathered before the link was met
        // stayed behind in the directory.
        ASSERT_EQ(linklist_getsize(c->c_entries), 1);
        EXPECT_STREQ(((t_xpcentry *)linklist_getindex(c->c_entries, 0))->e_filename->s_name, "plain.txt");
    }
}

} // namespace
