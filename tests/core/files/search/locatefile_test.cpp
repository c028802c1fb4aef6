// Locating files by name: the order of the main look-up (path name,
// collectives, default list, cache, search list), type filters and the
// suffix search, the duplicate warning, the switches, and the older look-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collective_file.h"
#include "console_capture.h"
#include "file_tree.h"
#include "test_folder.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/pathlist_internal.h"

namespace {

constexpr t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc k_binary = FOURCC('z', 'u', 'n', 'b');
constexpr t_fourcc k_text = FOURCC('T', 'E', 'X', 'T');
const t_fourcc k_patchers[] = {k_json, k_binary, k_text};

// The default folder "def" and the search list "s1", "s2"; the cache built
// from them.
class Locate : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        fileformat_init();
        path_freealllists();
        for (const char *f : {"def/dup.txt", "def/pat.zunpat", "s1/dup.txt", "s1/two.txt", "s2/two.txt",
                              "s2/only.zunpat", "s2/b.znb", "s2/t.txt", "sup/insupport.txt"}) {
            std::string p = root + "/" + f;
            make_dirs(p.substr(0, p.rfind('/')));
            write_text(p, "text");
        }
        def = folder_id(root + "/def");
        s1 = folder_id(root + "/s1");
        s2 = folder_id(root + "/s2");
        path_setdefault(def, 0);
        path_build(path_searchlist(), s1, 0);
        path_build(path_searchlist(), s2, 0);
        path_buildcache();
    }
    void TearDown() override
    {
        locatefile_setexclusive(0);
        locatefile_setslowsearch(0);
        path_freealllists();
        path_setdefault(path_getapppath(), 0);
    }

    short def = 0, s1 = 0, s2 = 0;
};

struct Case {
    const char *name;            // relative to the test folder when it begins with '/'
    bool typed;                  // with the patcher types JSON, zunb, TEXT
    const char *text;            // only with typed false: {TEXT}
    int expect;                  // 0 found, 1 not found
    const char *folder;          // "def", "s1", "s2" when found
    const char *out;             // the name afterwards (relative to the test folder for a path name)
    bool warned;
};

} // namespace

TEST_F(Locate, TheOrderOfTheMainLookup)
{
    const Case cases[] = {
        {"dup.txt", false, nullptr, 0, "def", "dup.txt", false},          // the default folder first
        {"two.txt", false, nullptr, 0, "s1", "two.txt", true},            // same name in two folders
        {"TWO.TXT", false, nullptr, 0, "s1", "two.txt", true},            // letter case does not count
        {"two", false, "text", 0, "s1", "two.txt", true},                 // without suffix, by type
        {"two.txt", false, "json", 1, nullptr, "two.txt", false},         // the type filter refuses it
        {"only", true, nullptr, 0, "s2", "only.zunpat", false},           // the suffix of a wanted type
        {"only", false, nullptr, 1, nullptr, "only", false},              // no types: no suffix search
        {"pat", true, nullptr, 0, "def", "pat.zunpat", false},            // suffix search in the default list
        {"/s2/only.zunpat", false, nullptr, 0, "s2", "only.zunpat", false},  // a path name
        {"/nowhere/two.txt", false, nullptr, 1, nullptr, "/nowhere/two.txt", false},  // never by its last name
        {"insupport.txt", false, nullptr, 1, nullptr, "insupport.txt", false},
        {"missing", true, nullptr, 1, nullptr, "missing", false},
    };
    const t_fourcc text[] = {k_text};
    const t_fourcc json[] = {k_json};
    for (const Case &c : cases) {
        std::string in = c.name[0] == '/' ? root + c.name : c.name;
        char name[MAX_PATH_CHARS];
        strcpy(name, in.c_str());
        const t_fourcc *types = c.typed ? k_patchers : c.text && !strcmp(c.text, "text") ? text : c.text ? json : nullptr;
        short count = c.typed ? 3 : c.text ? 1 : 0;
        short path = 0;
        t_fourcc type = 0;
        ConsoleCapture cap;
        EXPECT_EQ(locatefile_extended(name, &path, &type, types, count), c.expect) << c.name;
        std::string out = c.out[0] == '/' ? root + c.out : c.out;
        EXPECT_EQ(std::string(name), out) << c.name;
        if (c.folder) {
            EXPECT_EQ(path, folder_id(root + "/" + c.folder)) << c.name;
        }
        EXPECT_EQ(cap.mentions(0, "multiple files in your search path"), c.warned) << c.name;
    }
}

TEST_F(Locate, TheSlowCompleteSearchFindsWhatTheCacheHasNotSeenYet)
{
    write_text(root + "/s2/late.txt", "x");
    char name[MAX_PATH_CHARS] = "late.txt";
    short path = 0;
    t_fourcc type = 0;
    EXPECT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 1);
    locatefile_setslowsearch(1);
    EXPECT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(path, s2);
}

TEST_F(Locate, CollectivesComeFirstAndEntriesOfLowPriorityGiveWay)
{
    write_collective(root + "/c.znf", {{"coll.txt", k_text, "c", XPCENTRY_FLAG_LOWPRIORITY},
                                       {"dup.txt", k_text, "d", XPCENTRY_FLAG_LOWPRIORITY},
                                       {"strong.txt", k_text, "s"}});
    t_xpcoll *coll = xpcoll_open("c.znf", rootid, FOURCC('z', 'n', '@', 'c'), 0, 0, nullptr);
    ASSERT_NE(coll, nullptr);
    short volume = xpcoll_getvol(coll);
    struct {
        const char *name;
        short folder;
        long flags;
    } cases[] = {
        {"strong.txt", volume, 0},
        {"dup.txt", def, 0},                 // the default folder wins over a low-priority entry
        {"coll.txt", volume, 0},             // which wins when nothing else has the name
        {"dup.txt", def, LOCATE_NOCOLLECTIVES},
    };
    for (auto &c : cases) {
        char name[MAX_PATH_CHARS];
        strcpy(name, c.name);
        short path = 0;
        t_fourcc type = 0;
        EXPECT_EQ(locatefile_extended_flags(name, &path, &type, nullptr, 0, c.flags), 0) << c.name;
        EXPECT_EQ(path, c.folder) << c.name;
    }
    xpcoll_dereference(coll);   // the opener's reference: the collective closes
}

TEST_F(Locate, CollectiveExclusiveModeSearchesOnlyCollectivesAndTheSupportList)
{
    locatefile_setexclusive(1);
    char name[MAX_PATH_CHARS] = "dup.txt";
    short path = 0;
    t_fourcc type = 0;
    {
        ConsoleCapture cap;
        EXPECT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 1);
        EXPECT_EQ(cap.texts(1), std::vector<std::string>{"dup.txt: no such file in collective"});
    }
    path_build(path_supportlist(), folder_id(root + "/sup"), 0);
    strcpy(name, "insupport.txt");
    EXPECT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(path, folder_id(root + "/sup"));
    locatefile_setexclusive(0);
    strcpy(name, "dup.txt");
    EXPECT_EQ(locatefile_extended_flags(name, &path, &type, nullptr, 0, LOCATE_EXCLUSIVE), 1);
}

TEST_F(Locate, TheOlderLookups)
{
    short path = 0;
    short binary = -1;
    EXPECT_EQ(locatefile("b.znb", &path, &binary), 0);
    EXPECT_EQ(binary, 1);
    EXPECT_EQ(locatefile("t.txt", &path, &binary), 0);
    EXPECT_EQ(binary, 0);
    EXPECT_EQ(path, s2);
    EXPECT_EQ(locatefile("only.zunpat", &path, &binary), 1);          // not a 'zunb' or 'TEXT' file

    EXPECT_EQ(locatefiletype("two.txt", &path, k_text, 0), 0);
    EXPECT_EQ(path, s1);
    EXPECT_EQ(locatefiletype("two.txt", &path, k_json, 0), 1);

    char out[MAX_PATH_CHARS] = "";
    std::string full = root + "/elsewhere/t.txt";     // a path name that names no file: its last name is used
    EXPECT_EQ(locateanyfile(full.c_str(), out, &path), 0);
    EXPECT_STREQ(out, "t.txt");
    EXPECT_EQ(path, s2);
}

TEST_F(Locate, ApplyTriesTheSuffixesOfTheTypes)
{
    static std::string seen;
    auto record = +[](const char *name, short) -> long {
        seen = name;
        return 7;
    };
    seen.clear();
    EXPECT_EQ(path_apply(record, "pat", def, k_patchers, 3), 7);
    EXPECT_EQ(seen, "pat.zunpat");
    seen.clear();
    EXPECT_EQ(path_apply(record, "absent", def, k_patchers, 3), 0);
    EXPECT_EQ(seen, "");
    EXPECT_EQ(path_apply(record, "absent", def, nullptr, 0), 7);
    EXPECT_EQ(seen, "absent");
}
