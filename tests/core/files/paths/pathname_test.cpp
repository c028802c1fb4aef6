// Path names: conversions between styles and kinds, the text operations on
// names, and round trips between names and (identifier, file name) pairs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "core/files/files.h"
#include "test_folder.h"

namespace {

// The application folder's platform path without its leading '/'.
std::string app_rel()
{
    char buf[PATH_MAX];
    // readlink does not end the text with a zero, so the string takes its length from the result,
    // and a failure counts as length 0.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe(buf, size_t(n > 0 ? n : 0));
    // For "/opt/t/bin/prog" the last '/' is at 10, so 9 characters from position 1 give
    // "opt/t/bin". The table rows write the '/' before $APP themselves.
    return exe.substr(1, exe.find_last_of('/') - 1);
}

// Puts the application folder in place of every $APP. Each search starts again from the front, so
// the folder's own path must not contain "$APP". "$APPLE" becomes the folder's path followed by
// "LE": a neighbour sharing its first letters, which must not count as being inside it.
std::string expand(std::string s)
{
    for (size_t at; (at = s.find("$APP")) != std::string::npos;)
        s.replace(at, 4, app_rel());
    return s;
}

// A failed ASSERT here leaves only this helper; the calling test is marked as failed but runs on.
void touch(const std::string &p)
{
    FILE *f = fopen(p.c_str(), "w");
    ASSERT_NE(f, nullptr) << p;
    fclose(f);
}

// Start-up has made the path table and the file types.
using PathnameTest = TestFolder;

TEST_F(PathnameTest, Pathname_ConformTable)
{
    // The rows spell out "Linux" as the boot volume's name, so nothing below would mean much under
    // another name.
    ASSERT_STREQ(path_getboot(), "Linux");
    // Styles 2, 3 and 4 write ':', '/' and '\'. Going by the rows, type 0 changes the separators,
    // 1 puts the volume first, 2 is relative to the application folder, 3 is a platform path and 4
    // a name under TDL:. In type 3 the boot volume's name drops out, so "/Volumes/Linux/Users/x"
    // gives "/Users/x", while "/Volumes/Data/x" stays whole. The unknown type 9 leaves its name as
    // it was.
    struct Case {
        const char *src;
        long style, type;
        const char *expected;
        short result;
    } cases[] = {
        // separators only
        {"/Volumes/Data/x", 3, 0, "Data:/x", 0},
        {"Linux:Users:x", 3, 0, "Linux:/Users/x", 0},
        {"Linux:/Users/x", 2, 0, "Linux:Users:x", 0},
        {"Linux:/Users/x", 4, 0, "Linux:\\Users\\x", 0},
        {"/a/b", 2, 0, "^:a:b", 0},
        {"^:a:b", 3, 0, "/a/b", 0},
        {"\\a\\b", 3, 0, "/a/b", 0},
        {":a:b", 3, 0, "./a/b", 0},
        {"./a/b", 2, 0, ":a:b", 0},
        {"../x", 3, 0, "./../x", 0},
        {"TDLX:/a", 3, 1, "TDLX:/a", 0},
        {"", 3, 1, "", 0},
        {"Linux:/a", 3, 9, "Linux:/a", 0},
        // absolute and platform forms
        {"/Volumes/Data/x", 3, 3, "/Volumes/Data/x", 0},
        {"Data:x", 3, 5, "/Volumes/Data/x", 0},
        {"Linux:/Users/x", 3, 3, "/Users/x", 0},
        {"/Volumes/Linux/Users/x", 3, 3, "/Users/x", 0},
        {"/Users/x", 3, 1, "Linux:/Users/x", 0},
        {"/Users/x", 2, 1, "Linux:Users:x", 0},
        // Linux names may hold ':' and '\': slash-style names keep them
        {"/home/a:b/c\\d", 3, 1, "Linux:/home/a:b/c\\d", 0},
        {"Linux:/home/a:b/c\\d", 3, 3, "/home/a:b/c\\d", 0},
        {"Linux:/:x", 3, 5, "/:x", 0},
        // relative to the application folder (which is also the support folder here)
        {"./x", 3, 1, "Linux:/$APP/x", 0},
        {"./x", 3, 3, "/$APP/x", 0},
        {"Linux:/$APP/sub/f", 3, 2, "./sub/f", 0},
        {"/$APP/sub/f", 2, 2, ":sub:f", 0},
        {"Linux:/$APP", 3, 2, "./", 0},
        {"TDL:/externals", 3, 1, "Linux:/$APP/externals", 0},
        {"tdl:/externals", 3, 3, "/$APP/externals", 0},
        {"Linux:/$APP/externals", 3, 4, "TDL:/externals", 0},
        {"TDL:/externals", 3, 4, "TDL:/externals", 0},
        // impossible conversions
        {"Linux:/elsewhere/x", 3, 2, "", -1},
        {"Linux:/$APPLE/x", 3, 2, "", -1},
        {"Data:/x", 3, 4, "", -1},
        {"./x", 3, 4, "", -1},
        {"TDL:/externals", 3, 2, "", -1},
    };
    for (const Case &c : cases) {
        std::string src = expand(c.src);
        // The buffer starts with text in it because a failed conversion must empty it, not just
        // return -1.
        char out[MAX_PATH_CHARS] = "junk";
        EXPECT_EQ(path_nameconform(src.c_str(), out, c.style, c.type), c.result)
            << src << " style " << c.style << " type " << c.type;
        EXPECT_EQ(std::string(out), expand(c.expected)) << src << " style " << c.style << " type " << c.type;
    }
    char out[MAX_PATH_CHARS];
    EXPECT_EQ(path_nameconform(nullptr, out, 3, 0), -1);
    EXPECT_EQ(path_nameconform("a", nullptr, 3, 0), -1);
    // A name that is too long is refused outright, with an empty result, and is not cut to fit.
    std::string huge(3000, 'x');
    EXPECT_EQ(path_nameconform(huge.c_str(), out, 3, 0), -1);
    EXPECT_STREQ(out, "");
}

TEST_F(PathnameTest, Pathname_TextOperations)
{
    // Style and separator are separate answers: "a\b" has the separator '\' but no style (-1), and
    // a name without separators gives -1 and 0.
    struct Style {
        const char *name;
        long style;
        char sep;
    } styles[] = {
        {"Vol:/a", 3, '/'}, {"Vol:a", 2, ':'}, {"Vol:\\a", 4, ':'}, {"a/b", 3, '/'},
        {"a\\b", -1, '\\'}, {"name", -1, 0},    {"", -1, 0},
    };
    for (const Style &s : styles) {
        EXPECT_EQ(path_getstyle(s.name), s.style) << s.name;
        EXPECT_EQ(path_getseparator(s.name), s.sep) << s.name;
    }

    // The three splitting functions differ at the edges. For "a/b/" path_lastname gives "b" but
    // path_namefrompathname gives nothing; for "/x" the first gives "x" and the second keeps "/x";
    // and path_splitnames puts a bare "name" in the folder part, leaving the last part empty.
    struct Split {
        const char *name, *folder, *last, *lastname, *fromname;
    } splits[] = {
        {"a/b/", "a", "b", "b", ""},
        {"name", "name", "", "name", "name"},
        {"Vol:a:b", "Vol:a", "b", "b", "b"},
        {"Vol:/a/b:c", "Vol:/a", "b:c", "b:c", "b:c"}, // a Linux name with a colon
        {"/x", "", "x", "x", "/x"},
    };
    for (const Split &s : splits) {
        char folder[MAX_PATH_CHARS], last[MAX_PATH_CHARS];
        path_splitnames(s.name, folder, last);
        EXPECT_STREQ(folder, s.folder) << s.name;
        EXPECT_STREQ(last, s.last) << s.name;
        path_lastname(s.name, last);
        EXPECT_STREQ(last, s.lastname) << s.name;
        path_namefrompathname(s.name, last);
        EXPECT_STREQ(last, s.fromname) << s.name;
    }

    // 9 is none of the expected answers, so an output that was not written is noticed.
    long kind = 9, flag = 9;
    EXPECT_EQ(path_nameisrelative(":a", &kind), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(path_nameisrelative(".\\a", &kind), 1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(path_nameisrelative("a/b", &kind), 0);
    EXPECT_EQ(kind, 0);
    // The flag tells names that start at a volume or at the root ("Vol:a", "/a") from those that
    // merely contain a separator ("a/b").
    EXPECT_EQ(path_namehasseparators("a/b", &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(path_namehasseparators("Vol:a", &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(path_namehasseparators("/a", &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(path_namehasseparators("plain", &flag), 0);

    char buf[MAX_PATH_CHARS] = "a";
    path_finalseparator(buf, 2);
    EXPECT_STREQ(buf, "a:");
    // A name that already ends in a separator gets no second one, even of another style, so "a:"
    // does not become "a:/". path_concat treats "Vol:" the same way below.
    path_finalseparator(buf, 3);
    EXPECT_STREQ(buf, "a:");
    path_concat(buf, "dir", "f", '/');
    EXPECT_STREQ(buf, "dir/f");
    path_concat(buf, "Vol:", "f", '/');
    EXPECT_STREQ(buf, "Vol:f");
    add_percent_escapes("a b  c", buf);
    EXPECT_STREQ(buf, "a%20b%20%20c");
}

TEST_F(PathnameTest, Pathname_NamesWithColonsAndBackslashesRoundTrip)
{
    // ':' and '\' separate names in the other styles but are ordinary characters in a Linux name,
    // so a slash-style name must carry them through unsplit.
    std::string folder = root + "/x:y\\z";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    touch(folder + "/a:b\\c.txt");
    short fid = 0;
    ASSERT_EQ(path_getpath(rootid, "x:y\\z", &fid), 0);

    char abs[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(fid, "a:b\\c.txt", abs), 0);
    EXPECT_EQ(std::string(abs), "Linux:" + folder + "/a:b\\c.txt");

    short back = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(abs, &back, name), 0);
    EXPECT_EQ(back, fid);
    EXPECT_STREQ(name, "a:b\\c.txt");

    char platform[MAX_PATH_CHARS];
    // Only the leading "Linux:" is dropped; the later colons belong to the names. The platform
    // form must lead back to the same pair as the absolute one.
    ASSERT_EQ(path_nameconform(abs, platform, 3, 3), 0);
    EXPECT_EQ(std::string(platform), folder + "/a:b\\c.txt");
    ASSERT_EQ(path_frompathname(platform, &back, name), 0);
    EXPECT_EQ(back, fid);
    EXPECT_STREQ(name, "a:b\\c.txt");

    // The folder itself: its own identifier and an empty name.
    ASSERT_EQ(path_topathname(fid, nullptr, abs), 0);
    ASSERT_EQ(path_frompathname(abs, &back, name), 0);
    EXPECT_EQ(back, fid);
    EXPECT_STREQ(name, "");
}

TEST_F(PathnameTest, Pathname_EveryStyleNamesTheSameFile)
{
    mkdir((root + "/sub").c_str(), 0755);
    touch(root + "/sub/f.txt");
    short sub = 0;
    ASSERT_EQ(path_getpath(rootid, "sub", &sub), 0);
    // root begins with '/', so after the loop a root of "/tmp/t" gives "Linux:tmp:t:sub:f.txt".
    // Dropping the first 5 characters and putting "^" in front names the boot volume without its
    // name: "^:tmp:t:sub:f.txt".
    std::string colon = "Linux" + root + "/sub/f.txt";
    for (char &c : colon)
        if (c == '/')
            c = ':';
    const std::string names[] = {
        "Linux:" + root + "/sub/f.txt", root + "/sub/f.txt", colon, "/Volumes/Linux" + root + "/sub/f.txt",
        "^" + colon.substr(5),
    };
    for (const std::string &n : names) {
        short id = 0;
        // Both outputs start afresh for each name, so a result left from the one before cannot
        // pass.
        char name[MAX_FILENAME_CHARS] = "";
        EXPECT_EQ(path_frompathname(n.c_str(), &id, name), 0) << n;
        EXPECT_EQ(id, sub) << n;
        EXPECT_STREQ(name, "f.txt") << n;
    }
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    // path_frompathname and path_topathname want the file to exist; the "potential" functions also
    // accept a name whose file is not there yet.
    EXPECT_EQ(path_frompathname((root + "/sub/none.txt").c_str(), &id, name), -1);
    EXPECT_EQ(path_frompathname("Elsewhere:/sub", &id, name), -1);
    char abs[MAX_PATH_CHARS];
    EXPECT_EQ(path_topathname(sub, "none.txt", abs), -1);
    EXPECT_EQ(path_topotentialname(sub, "none.txt", abs, 0), 0);
    EXPECT_EQ(std::string(abs), "Linux:" + root + "/sub/none.txt");
    // Potential or not, a file name may not climb out of its folder. The refused call must also
    // leave abs alone, because the next look-up still reads the "none.txt" name from it.
    EXPECT_EQ(path_topotentialname(sub, "../escape", abs, 0), -1);

    // Potential names: only the last name may be missing.
    ASSERT_EQ(path_frompotentialpathname(abs, &id, name), 0);
    EXPECT_EQ(id, sub);
    EXPECT_STREQ(name, "none.txt");
    EXPECT_EQ(path_frompotentialpathname((root + "/nofolder/none.txt").c_str(), &id, name), -1);

    // UTF-16 both ways.
    unsigned short *u16 = nullptr;
    long len = 0;
    ASSERT_EQ(path_topotentialunicodename(sub, "f.txt", &u16, &len), 0);
    // The text is the platform form, without "Linux:", and its length leaves out the end mark. The
    // byte count on the right matches the UTF-16 count only while the path is plain ASCII. The
    // caller frees the buffer with sysmem_freeptr.
    EXPECT_EQ(len, long((root + "/sub/f.txt").size()));
    ASSERT_EQ(path_fromunicodepathname(u16, &id, name, 1), 0);
    EXPECT_EQ(id, sub);
    EXPECT_STREQ(name, "f.txt");
    sysmem_freeptr(u16);
}

TEST_F(PathnameTest, Pathname_ResolvesLinksAndNamesFolders)
{
    mkdir((root + "/target").c_str(), 0755);
    touch(root + "/target/real.txt");
    ASSERT_EQ(symlink((root + "/target/real.txt").c_str(), (root + "/link1").c_str()), 0);
    // link2 leads to link1 and link1 to the file, so resolving has to go on until it reaches
    // something that is not a link.
    ASSERT_EQ(symlink("link1", (root + "/link2").c_str()), 0);
    ASSERT_EQ(symlink("target", (root + "/dirlink").c_str()), 0);
    short target = 0;
    ASSERT_EQ(path_getpath(rootid, "target", &target), 0);

    // The name is both input and output: path_resolvefile overwrites it with the final file name
    // and puts the folder in out. It is therefore filled again before each call.
    char name[MAX_PATH_CHARS] = "link2";
    short out = 0;
    ASSERT_EQ(path_resolvefile(name, rootid, &out), 0);
    EXPECT_STREQ(name, "real.txt");
    EXPECT_EQ(out, target);

    // A link to a folder resolves to the folder itself: its own identifier and an empty name.
    strcpy(name, "dirlink");
    ASSERT_EQ(path_resolvefile(name, rootid, &out), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(out, target);

    strcpy(name, "missing");
    EXPECT_EQ(path_resolvefile(name, rootid, &out), -1);

    short parent = 0;
    ASSERT_EQ(path_getname(target, name, &parent), 0);
    EXPECT_STREQ(name, "target");
    EXPECT_EQ(parent, rootid);

    // Without resolving, a link is an item of its own folder.
    t_pathobject po;
    ASSERT_EQ(pathobject_parse((root + "/link1").c_str(), &po, name, 1), 0);
    EXPECT_STREQ(name, "link1");
    // Although link1 ends in target, the object stays with root, the folder that holds the link.
    EXPECT_EQ(pathobject_genpath(&po), rootid);
}

// Names through links, "." and ".." at every depth come to the folder the
// links end at, however deep the name.
TEST_F(PathnameTest, Pathname_ResolvesLinkedNamesAtAnyDepth)
{
    std::string deep = root + "/a/b/c/d";
    ASSERT_EQ(mkdir((root + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/a/b").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/a/b/c").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((deep + "/target").c_str(), 0755), 0);
    touch(deep + "/target/real.txt");
    ASSERT_EQ(symlink("a/b/c/d/target", (root + "/top").c_str()), 0);
    // A link's text counts from the folder the link is in. From d, ".." twice leads to b, and
    // "c/d/target" then goes down again to target.
    ASSERT_EQ(symlink("../../c/d/target", (deep + "/back").c_str()), 0);
    ASSERT_EQ(symlink("real.txt", (deep + "/target/alias.txt").c_str()), 0);
    short target = 0;
    // The file name output may be null when only the folder is wanted.
    ASSERT_EQ(path_frompathname((deep + "/target").c_str(), &target, nullptr), 0);

    struct Case {
        std::string name;
        const char *file;
    };
    // The last row goes through everything: "a/b/.." returns to a, "b/c/d" goes down, back leads
    // to target, ".." returns to d, and alias.txt in target ends at real.txt.
    const Case cases[] = {
        {root + "/top/real.txt", "real.txt"},
        {root + "/top", ""},
        {deep + "/back/real.txt", "real.txt"},
        {deep + "/back/alias.txt", "real.txt"},
        {deep + "/./target/../target/real.txt", "real.txt"},
        {root + "/a/b/../b/c/d/back/../target/alias.txt", "real.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        short id = 0;
        // The row that names a folder expects an empty string, so the buffer starts with text to
        // show that the call clears it.
        char name[MAX_PATH_CHARS] = "unset";
        ASSERT_EQ(path_frompathname(c.name.c_str(), &id, name), 0);
        EXPECT_EQ(id, target);
        EXPECT_STREQ(name, c.file);
    }
    short id = 0;
    char name[MAX_PATH_CHARS];
    // Reaching the folder through a link does not relax the rule that the file must exist.
    EXPECT_EQ(path_frompathname((deep + "/back/none.txt").c_str(), &id, name), -1);
}

TEST_F(PathnameTest, Pathname_UrlEscapesSpaces)
{
    // The file has to be there, since path_tourl answers -1 for a missing one, as the last check
    // shows.
    touch(root + "/a b.txt");
    char url[MAX_PATH_CHARS];
    ASSERT_EQ(path_tourl((root + "/a b.txt").c_str(), url), 0);
    std::string expected = "file://" + root + "/a%20b.txt";
    EXPECT_EQ(std::string(url), expected);
    EXPECT_EQ(url[7], '/');
    EXPECT_EQ(path_tourl((root + "/none.txt").c_str(), url), -1);
}

} // namespace

// A platform path under /Volumes whose next name cannot stand as a volume's
// (none, ".", "..", or one that begins with "^") is a plain path from the
// root: it keeps its form through the absolute form and back.
TEST(HostileInputs, VolumesPathsWithoutAVolumeNameComeBackUnchanged)
{
    struct Case {
        const char *root;
        const char *absolute;   // with BOOT for the boot volume's name
    };
    const Case cases[] = {
        {"/Volumes/", "BOOT:/Volumes/"},
        {"/Volumes//x", "BOOT:/Volumes//x"},
        {"/Volumes/../x", "BOOT:/Volumes/../x"},
        {"/Volumes/^T/x", "BOOT:/Volumes/^T/x"},
        {"/Volumes/Data/x", "Data:/x"},   // a volume name stays one
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.root);
        std::string expected = c.absolute;
        // Only a leading BOOT is replaced, so with the boot volume "Linux" the first row expects
        // "Linux:/Volumes/" and the "Data:/x" row stays as written.
        if (expected.compare(0, 4, "BOOT") == 0)
            expected.replace(0, 4, path_getboot());
        char absolute[MAX_PATH_CHARS], back[MAX_PATH_CHARS];
        // This must succeed before going on, because the way back reads the name it has just
        // written.
        ASSERT_EQ(path_nameconform(c.root, absolute, PATH_STYLE_SLASH, PATH_TYPE_ABSOLUTE), 0);
        EXPECT_EQ(std::string(absolute), expected);
        ASSERT_EQ(path_nameconform(absolute, back, PATH_STYLE_SLASH, PATH_TYPE_BOOT), 0);
        EXPECT_STREQ(back, c.root);
    }
}
