// File references and file information: types and creators kept in extended
// attributes or derived from suffixes, flags, sizes, dates, folder listing
// and plug-in bundles.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/files.h"
#include "core/files/paths/path_internal.h"
#include "test_folder.h"

namespace {

// Opening with "w" empties a file that is already there, and no newline is added, so the file size
// is exactly the length of the text. A failed ASSERT_NE leaves only this helper; the calling test
// carries on.
void touch(const std::string &p, const char *text = "")
{
    FILE *f = fopen(p.c_str(), "w");
    ASSERT_NE(f, nullptr) << p;
    fputs(text, f);
    fclose(f);
}

// Start-up has made the path table and the file types.
using FilerefTest = TestFolder;

// The type expected for a plain folder, both from path_fileinfo and from the folder listing.
constexpr t_fourcc k_fold = FOURCC('f', 'o', 'l', 'd');

TEST_F(FilerefTest, Fileref_InfoOfFoldersLinksAndTypedFiles)
{
    mkdir((root + "/dir").c_str(), 0755);
    touch(root + "/plain");
    touch(root + "/patch.zunpat", "{}");
    // The link's target is relative, so the system resolves it against the folder holding the
    // link, which is root.
    ASSERT_EQ(symlink("plain", (root + "/alias").c_str()), 0);

    t_fileinfo info;
    ASSERT_EQ(path_fileinfo("dir", rootid, &info), 0);
    EXPECT_EQ(info.flags, FILEINFO_FOLDER);
    EXPECT_EQ(info.type, k_fold);
    ASSERT_EQ(path_fileinfo("alias", rootid, &info), 0);
    // The flags describe the link itself and not the file it leads to: "plain" reports 0 below.
    EXPECT_EQ(info.flags, FILEINFO_ALIAS);
    ASSERT_EQ(path_fileinfo("plain", rootid, &info), 0);
    EXPECT_EQ(info.flags, 0);
    // With no suffix and nothing stored yet, there is no source for a type, so it stays 0.
    EXPECT_EQ(info.type, 0u);
    EXPECT_EQ(path_fileinfo("missing", rootid, &info), -1);
    EXPECT_EQ(path_fileinfo("plain", 10, &info), -1); // no collective is open
    // A name that climbs out of the folder gives the same -1 as a missing file.
    EXPECT_EQ(path_fileinfo("../x", rootid, &info), -1);

    // Type and creator kept with the file, where the suffix says nothing.
    t_fileinfo set = {FOURCC('T', 'E', 'X', 'T'), FOURCC('z', 'u', 'n', '!'), 0, 0};
    ASSERT_EQ(path_setfileinfo("plain", rootid, &set), 0);
    ASSERT_EQ(path_fileinfo("plain", rootid, &info), 0);
    EXPECT_EQ(info.type, set.type);
    EXPECT_EQ(info.creator, set.creator);
    // ... but a type outside the caller's list gives way to the derived one.
    const t_fourcc json = FOURCC('J', 'S', 'O', 'N');
    ASSERT_EQ(path_setfileinfo("patch.zunpat", rootid, &set), 0);
    // The list holds one accepted type, JSON. The stored type is TEXT, which is not in it, so the
    // type derived from the suffix is returned instead.
    ASSERT_EQ(path_extendedfileinfo("patch.zunpat", rootid, &info, &json, 1, 0), 0);
    EXPECT_EQ(info.type, json);

    // The alias flag set through the file information.
    t_fileinfo alias = {0, 0, 0, FILEINFO_ALIAS};
    // This record also carries type 0 and creator 0. The file on disk stays a regular file, so the
    // alias flag read back comes from the stored information and not from a symbolic link.
    ASSERT_EQ(path_setfileinfo("plain", rootid, &alias), 0);
    ASSERT_EQ(path_fileinfo("plain", rootid, &info), 0);
    EXPECT_EQ(info.flags, FILEINFO_ALIAS);
    ASSERT_EQ(path_setfilealias("plain", rootid, 0), 0);
    ASSERT_EQ(path_fileinfo("plain", rootid, &info), 0);
    EXPECT_EQ(info.flags, 0);

    t_fourcc type = 0;
    EXPECT_EQ(getfiletype("patch.zunpat", rootid, &type), 0);
    EXPECT_EQ(type, json);
    // The last record set on "plain" had type 0 and the name has no suffix, so no type is found
    // and the answer is 1 instead of 0.
    EXPECT_EQ(getfiletype("plain", rootid, &type), 1);
}

TEST_F(FilerefTest, Fileref_SizesAndDates)
{
    touch(root + "/small", "12345");
    // Starts at a value the file does not have, so the 5 must have been written by the call.
    uint32_t size = 99;
    ASSERT_EQ(path_getfilesize("small", rootid, &size), 0);
    EXPECT_EQ(size, 5u);

    int fd = open((root + "/big").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // 1 << 32 is 4,294,967,296, one more than a uint32_t can hold and so the smallest size that
    // must fail. The cast to off_t is needed because shifting a plain int that far is undefined.
    ASSERT_EQ(ftruncate(fd, off_t(1) << 32), 0); // sparse: takes no room
    close(fd);
    EXPECT_EQ(path_getfilesize("big", rootid, &size), -1);
    EXPECT_EQ(size, 0u); // the low 32 bits of exactly 4 GiB
    EXPECT_EQ(path_getfilesize("missing", rootid, &size), -1);

    // Dates count seconds from 1904: 1 January 2000 is 3,029,529,600.
    const uint32_t y2000 = 3029529600u;
    ASSERT_EQ(path_setfilemoddate("small", rootid, y2000), 0);
    uint32_t date = 0;
    ASSERT_EQ(path_getfilemoddate("small", rootid, &date), 0);
    EXPECT_EQ(date, y2000);
    struct stat st;
    ASSERT_EQ(stat((root + "/small").c_str(), &st), 0);
    // The file system counts from 1970: 3,029,529,600 - 2,082,844,800 (the seconds from 1904 to
    // 1970) = 946,684,800.
    EXPECT_EQ(st.st_mtime, 946684800);
    ASSERT_EQ(path_getfilecreationdate("small", rootid, &date), 0);
    // Setting the modification date back to 2000 does not take the creation date with it.
    EXPECT_GT(date, y2000);
    // A non-zero start shows that a failed call writes 0 and does not leave the old value in
    // place.
    date = 7;
    EXPECT_EQ(path_getfilemoddate("missing", rootid, &date), -1);
    EXPECT_EQ(date, 0u);
    ASSERT_EQ(path_getmoddate(rootid, &date), 0);
    EXPECT_GT(date, y2000);

    t_fileref fr;
    ASSERT_EQ(fileref_frompath(&fr, rootid, "small"), 0);
    uint64_t mod = 0, access = 0;
    EXPECT_EQ(fileref_setdates(&fr, nullptr, &access, nullptr), -1); // the creation date must come along
    ASSERT_EQ(fileref_getdates(&fr, &mod, &access, nullptr), 0);
    EXPECT_EQ(mod, uint64_t(y2000));
    // A null reference counts as success and yields zero dates. mod still held y2000 from the call
    // above, so the 0 was written here.
    ASSERT_EQ(fileref_getdates(nullptr, &mod, nullptr, nullptr), 0);
    EXPECT_EQ(mod, 0u);
}

TEST_F(FilerefTest, Fileref_ReferencesKnowNameParentTypeAndPackages)
{
    mkdir((root + "/thing.zno").c_str(), 0755);
    touch(root + "/notes.txt");
    touch(root + "/fake.zno"); // a file with a bundle suffix is no package

    t_fileref fr;
    ASSERT_EQ(fileref_frompath(&fr, rootid, "notes.txt"), 0);
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(fileref_getname(&fr, name), 0);
    EXPECT_STREQ(name, "notes.txt");
    EXPECT_EQ(fileref_getparentpath(&fr), rootid);
    EXPECT_EQ(fileref_getfiletype(&fr, 0), FOURCC('T', 'E', 'X', 'T'));
    EXPECT_FALSE(fileref_isfolder(&fr));

    ASSERT_EQ(fileref_frompath(&fr, rootid, "fake.zno"), 0);
    EXPECT_EQ(fileref_ispackage(&fr), 0);

    ASSERT_EQ(fileref_frompath(&fr, rootid, "thing.zno"), 0);
    EXPECT_TRUE(fileref_isfolder(&fr));
    EXPECT_EQ(fileref_ispackage(&fr), 1);
    // The folder's type comes from its bundle suffix, in place of the plain folder type.
    EXPECT_EQ(fileref_getfiletype(&fr, 0), FOURCC('i', 'L', 'a', 'X'));
    t_fileinfo info;
    ASSERT_EQ(path_fileinfo("thing.zno", rootid, &info), 0);
    EXPECT_EQ(info.flags, FILEINFO_FOLDER | FILEINFO_BUNDLE);
    EXPECT_EQ(info.type, FOURCC('i', 'L', 'a', 'X'));
    // The last argument decides how a package counts: with 0 it is a folder, with 1 it is not.
    EXPECT_EQ(path_namesfolder(rootid, "thing.zno", 0), 1);
    EXPECT_EQ(path_namesfolder(rootid, "thing.zno", 1), 0);
    EXPECT_EQ(path_namesfolder(rootid, "notes.txt", 0), 0);
    EXPECT_EQ(path_exists(rootid, "notes.txt"), 1);
    EXPECT_EQ(path_exists(rootid, "nothing"), 0);

    char abs[MAX_PATH_CHARS];
    // With path identifier 0 the name must be complete, volume prefix included. fileref_tostring
    // gives back the same text, so the two calls are inverses here.
    ASSERT_EQ(fileref_frompath(&fr, 0, ("Linux:" + root + "/notes.txt").c_str()), 0);
    ASSERT_EQ(fileref_tostring(&fr, abs), 0);
    EXPECT_EQ(std::string(abs), "Linux:" + root + "/notes.txt");
    EXPECT_EQ(fileref_frompath(&fr, rootid, "a/b"), -1);
}

TEST_F(FilerefTest, Fileref_ListsFolderInNameOrder)
{
    mkdir((root + "/sub").c_str(), 0755);
    mkdir((root + "/plug.zno").c_str(), 0755);
    touch(root + "/b.txt");
    touch(root + "/a.zunpat");
    // Six items are made but five are expected: this one is left out of the listing, while the
    // other dot file is kept.
    touch(root + "/.DS_Store");
    touch(root + "/.hidden");

    struct Item {
        std::string name;
        t_fourcc type;
    };
    // Opens the folder afresh for each call, so every listing starts at the first item, and
    // gathers names and types until path_foldernextfile returns 0.
    auto list = [&](short flags) {
        std::vector<Item> items;
        t_folderstate *x = path_openfolder(rootid);
        EXPECT_NE(x, nullptr);
        t_fourcc type;
        char name[MAX_FILENAME_CHARS];
        // EXPECT_NE does not stop the lambda, so x is tested again before it is used.
        while (x && path_foldernextfile(x, &type, name, flags))
            items.push_back({name, type});
        path_closefolder(x);
        return items;
    };
    std::vector<Item> items = list(0);
    // Must be an ASSERT: the lines below index order[] and items[] on the strength of this count.
    ASSERT_EQ(items.size(), 5u);
    const char *order[] = {".hidden", "a.zunpat", "b.txt", "plug.zno", "sub"};
    for (size_t i = 0; i < items.size(); i++)
        EXPECT_EQ(items[i].name, order[i]);
    EXPECT_EQ(items[1].type, FOURCC('J', 'S', 'O', 'N'));
    EXPECT_EQ(items[3].type, FOURCC('i', 'L', 'a', 'X'));
    EXPECT_EQ(items[4].type, k_fold);
    items = list(PATH_LIST_PACKAGEASFOLDER);
    ASSERT_EQ(items.size(), 5u);
    // The flag changes only how a package is typed; the number of items stays at five.
    EXPECT_EQ(items[3].type, k_fold);

    EXPECT_EQ(path_openfolder(10), nullptr);
    EXPECT_EQ(path_openfolder(-30000), nullptr);
}

// The subfolders a search list walks: folders and links to folders, not
// files, links to files, broken links or packages.
TEST_F(FilerefTest, Fileref_SubfoldersAreFoldersAndLinksToThem)
{
    mkdir((root + "/dir").c_str(), 0755);
    mkdir((root + "/plug.zno").c_str(), 0755);
    touch(root + "/file");
    ASSERT_EQ(symlink("dir", (root + "/dirlink").c_str()), 0);
    ASSERT_EQ(symlink("file", (root + "/filelink").c_str()), 0);
    ASSERT_EQ(symlink("none", (root + "/broken").c_str()), 0);

    std::vector<std::string> names;
    ASSERT_EQ(path_subfolders(rootid, names), 0);
    // The vector is compared in order, so this also fixes the sequence of the names. "plug.zno" is
    // a folder on disk but a package, so it is missing here.
    EXPECT_EQ(names, (std::vector<std::string>{"dir", "dirlink"}));
    names.clear();
    EXPECT_EQ(path_subfolders(-30000, names), -1);
    EXPECT_TRUE(names.empty());
}

TEST_F(FilerefTest, Fileref_BundleContents)
{
    std::string b = root + "/tool.zno";
    mkdir(b.c_str(), 0755);
    mkdir((b + "/Contents").c_str(), 0755);
    mkdir((b + "/Contents/Resources").c_str(), 0755);
    mkdir((b + "/Contents/Resources/onlyfolder").c_str(), 0755);

    t_symbol **names = nullptr;
    // Starts at 9 so that the 0 below must come from the call. A subfolder in Resources is no
    // resource file, and an empty result is a success with a null list, leaving nothing to free.
    long count = 9;
    short res = 0;
    ASSERT_EQ(path_getbundlenamedresfiles("tool.zno", rootid, &names, &count, &res), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(names, nullptr);

    touch(b + "/Contents/Resources/tool.rsrc");
    touch(b + "/Contents/Resources/more.txt");
    ASSERT_EQ(path_getbundlenamedresfiles("tool.zno", rootid, &names, &count, &res), 0);
    ASSERT_EQ(count, 2);
    // Symbols are compared by pointer, as gensym returns the same symbol for the same text. The
    // names come sorted, although "tool.rsrc" was made first.
    EXPECT_EQ(names[0], gensym("more.txt"));
    EXPECT_EQ(names[1], gensym("tool.rsrc"));
    // The array belongs to the caller; the symbols in it are not freed.
    sysmem_freeptr(names);

    char name[MAX_FILENAME_CHARS];
    short out = 0;
    ASSERT_EQ(path_getbundleresfile("tool.zno", rootid, name, &out), 0);
    // Of the two resource files "tool.rsrc" is chosen, not "more.txt", which comes first in the
    // list.
    EXPECT_STREQ(name, "tool.rsrc");
    EXPECT_EQ(out, res);
    // Fails until Info.plist exists, which is looked for directly in Contents and not in
    // Resources.
    EXPECT_EQ(path_getbundleplist("tool.zno", rootid, name, &out), -1);
    touch(b + "/Contents/Info.plist");
    ASSERT_EQ(path_getbundleplist("tool.zno", rootid, name, &out), 0);
    EXPECT_STREQ(name, "Info.plist");
}

} // namespace
