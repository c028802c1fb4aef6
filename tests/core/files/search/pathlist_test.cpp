// The search lists: their order after start-up, building and removing,
// following folders that appear, are renamed or go away on disk, the
// numbered search-path entries and the messages that set them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bound_symbol.h"
#include "console_capture.h"
#include "file_tree.h"
#include "test_folder.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/filewatcher.h"
#include "core/files/search/locatefile.h"
#include "core/files/paths/path_internal.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/pathlist_internal.h"
#include "core/files/search/userchoice_runtime.h"
#include "core/files/io/textpreferences.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"

namespace {

// The list's folders as paths relative to base ("." for base itself).
std::vector<std::string> names_of(t_pathlink *list, const std::string &base)
{
    std::vector<std::string> out;
    for (t_pathlink *e = list; e; e = e->next) {
        std::string p;
        // A folder that no longer has a path shows as "?", so a stale element makes the comparison
        // fail instead of dropping out of sight.
        if (path_syspath(e->path, nullptr, p) != 0)
            p = "?";
        // The slash after base keeps a sibling whose name merely begins the same from being cut:
        // with base /t, /t/p/child becomes p/child while /tx/p stays whole. Folders outside base
        // keep their full path.
        out.push_back(p == base ? "." : p.rfind(base + "/", 0) == 0 ? p.substr(base.size() + 1) : p);
    }
    return out;
}

// Starts each test with empty lists. The lists belong to the whole program, so a folder left over
// from one test would show up in the exact comparisons of the next.
class SearchLists : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        fileformat_init();
        path_freealllists();
    }
    void TearDown() override
    {
        // The lists are emptied before the application folder becomes the default again, so that
        // this default is what later tests find.
        path_freealllists();
        path_setdefault(path_getapppath(), 0);
    }
    // Reads the head of the list anew at each call. Building and removing change the head, so a
    // test should not keep the pointer across them.
    t_pathlink *search() { return *path_searchlist(); }
};

} // namespace

TEST_F(SearchLists, StartupOrderSkipsImagesUnderSupportHiddenFoldersAndPackages)
{
    std::string app = root + "/app";
    // The folders named images are there twice on purpose: those under Tandrel must be skipped
    // with all they hold, while b/images is an ordinary folder and stays. The package pkg.zno is
    // neither listed nor walked into.
    for (const char *d : {"Tandrel/a/images/deep", "Tandrel/a/z", "Tandrel/images/x", "Tandrel/m", "Tandrel/.hidden",
                          "Tandrel/pkg.zno/Contents", "b/images", "c"})
        make_dirs(app + "/" + d);
    std::string user = path_userdatafolder();
    make_dirs(user + "/u");

    path_startuplists(folder_id(app), folder_id(app + "/Tandrel"), 0, false);

    std::vector<std::string> got = names_of(search(), root);
    // The support folder and its subfolders come first although they lie inside app; then app with
    // the rest of its folders, without Tandrel a second time; the user's folder comes last.
    std::vector<std::string> want = {"app/Tandrel", "app/Tandrel/a", "app/Tandrel/a/z", "app/Tandrel/m",
                                     "app", "app/b", "app/b/images", "app/c", user, user + "/u"};
    EXPECT_EQ(got, want);
    // The symbol holds the address of the list's head pointer, not of its first element, so it
    // stays right when the first element changes.
    EXPECT_EQ(gensym("__pathlist_search__")->s_thing, reinterpret_cast<t_object *>(path_searchlist()));
    // The user's folder lies outside the test folder, which is why its path is whole in the list
    // above, and it is removed here by hand. The quotes keep a path with spaces in one piece for
    // the shell.
    std::string cmd = "rm -rf '" + user + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(SearchLists, SingleApplicationBuildsTheContentsIntoSearchAndSupportLists)
{
    make_dirs(root + "/app/Contents/support/x");
    make_dirs(root + "/app/other");
    // The last argument selects the single application. The application folder is then listed
    // without its subfolders, so app/other is missing, and only Contents is walked.
    path_startuplists(folder_id(root + "/app"), 0, folder_id(root + "/app/Contents"), true);
    EXPECT_EQ(names_of(search(), root), (std::vector<std::string>{"app", "app/Contents", "app/Contents/support",
                                                                   "app/Contents/support/x"}));
    // The support list gets the same walk of Contents but not the application folder itself.
    EXPECT_EQ(names_of(*path_supportlist(), root),
              (std::vector<std::string>{"app/Contents", "app/Contents/support", "app/Contents/support/x"}));
}

TEST_F(SearchLists, BuildingTwiceKeepsOneElementAndAParentDoesNotWalkAPresentChildAgain)
{
    make_dirs(root + "/p/child/grand");
    make_dirs(root + "/p/other");
    short child = folder_id(root + "/p/child");
    path_build(path_searchlist(), child, 0);
    // The second call asks for subfolders, but the folder is already in the list, so nothing is
    // walked and grand does not appear.
    path_build(path_searchlist(), child, 1);
    EXPECT_EQ(names_of(search(), root), (std::vector<std::string>{"p/child"}));
    path_build(path_searchlist(), folder_id(root + "/p"), 1);
    // The child was present: not appended again nor walked into.
    EXPECT_EQ(names_of(search(), root), (std::vector<std::string>{"p/child", "p", "p/other"}));
}

TEST_F(SearchLists, ARecursiveBuildFromTheRootIsRefused)
{
    ConsoleCapture cap;
    // Walking from the root would take in the whole disk. The build is refused before anything is
    // added, so not even "/" itself is in the list.
    path_build(path_searchlist(), folder_id("/"), 1);
    EXPECT_EQ(search(), nullptr);
    EXPECT_TRUE(cap.contains(1, "cannot build search path from root directory"));
}

TEST_F(SearchLists, RemovingByRootByParentAndWithDescendants)
{
    make_dirs(root + "/r/a/a1");
    make_dirs(root + "/r/b");
    make_dirs(root + "/s");
    short r = folder_id(root + "/r");
    path_build(path_searchlist(), r, 1);
    path_build(path_searchlist(), folder_id(root + "/s"), 0);

    // Takes out what lies below r/a and leaves r/a itself, so a1 goes and r/a stays.
    path_removechildren(path_searchlist(), folder_id(root + "/r/a"), 0);
    EXPECT_EQ(names_of(search(), root), (std::vector<std::string>{"r", "r/a", "r/b", "s"}));
    path_remove(path_searchlist(), folder_id(root + "/r/a"), 1);
    EXPECT_EQ(names_of(search(), root), (std::vector<std::string>{"r", "r/b", "s"}));
    // Removes everything that came in with the build from r, here r and r/b. The folder s was
    // built on its own and stays.
    path_removepath(r);
    EXPECT_EQ(names_of(search(), root), (std::vector<std::string>{"s"}));

    short next = 0;
    // An id of 0 asks for the first folder, and the id found is written back for the next call.
    // With s alone in the list the second call reaches the end and returns -1.
    EXPECT_EQ(path_getnext(search(), &next), 0);
    EXPECT_EQ(path_getnext(search(), &next), -1);
    // r has left the list, so there is nothing to go on from: the call returns -1 and does not
    // start again at the front.
    short unknown = r;
    EXPECT_EQ(path_getnext(search(), &unknown), -1);
}

TEST_F(SearchLists, TheDefaultListAndItsFolderForAnyThread)
{
    make_dirs(root + "/d/sub");
    short d = folder_id(root + "/d");
    path_setdefault(d, 1);
    EXPECT_EQ(path_getdefault(), d);
    EXPECT_EQ(defvolume(), d);
    // Built with subfolders, the default list holds d and d/sub, but the default folder is its
    // first element, d.
    EXPECT_EQ(path_listcount(*path_defaultlist()), 2);
    path_setdefault(0, 0);                   // only folders on disk
    EXPECT_EQ(path_getdefault(), d);
    // Unlike the refused id 0 above, a null list really empties the default, and the folder
    // becomes 0.
    path_setdefaultlist(nullptr);
    EXPECT_EQ(path_getdefault(), 0);
}

TEST_F(SearchLists, AWatchedSubfolderThatAppearsIsRenamedAndGoesIsFollowedWithinOneTick)
{
    std::string w = root + "/w";
    make_dirs(w + "/old");
    short wid = folder_id(w);
    // path_addpath rather than path_build, since the list element needs a watcher to follow
    // changes on disk.
    path_addpath(wid, 1, 0);
    path_buildcache();
    t_pathlink *link = path_topathlink(wid);
    ASSERT_NE(link, nullptr);
    auto *watcher = reinterpret_cast<t_filewatcher *>(link->watcher);
    ASSERT_NE(watcher, nullptr);
    // One buffer serves all the look-ups below. A look-up may write the name as on disk into it,
    // so it is filled again before each one.
    char name[MAX_PATH_CHARS];
    short found = 0;
    t_fourcc type = 0;

    make_dirs(w + "/new");
    // Each change on disk takes two steps: wait until the watcher has reported, then let
    // sched_dequeue do the queued work. Without the wait the queue could still be empty, and the
    // lists would be compared too early.
    ASSERT_TRUE(wait_for_report(watcher));
    sched_dequeue();
    short fresh = folder_id(w + "/new");
    EXPECT_EQ(names_of(search(), root), (std::vector<std::string>{"w", "w/old", "w/new"}));
    // The cache holds the names of subfolders as well as of files, so the new folder can be found
    // by its name.
    strcpy(name, "new");
    EXPECT_EQ(pathcache_fast_locatefile(path_getcache(), name, &found, &type, nullptr, 0), 0);

    write_text(w + "/new/x.txt", "x");
    // x.txt lies in the new folder, so this waits on that folder's own watcher and not on the one
    // of w. It also shows that a folder which appeared later is watched like the others.
    ASSERT_TRUE(wait_for_report(reinterpret_cast<t_filewatcher *>(path_topathlink(fresh)->watcher)));
    sched_dequeue();
    strcpy(name, "X.TXT");
    EXPECT_EQ(pathcache_fast_locatefile(path_getcache(), name, &found, &type, nullptr, 0), 0);
    EXPECT_EQ(found, fresh);
    EXPECT_STREQ(name, "x.txt");

    // A rename changes an entry of the parent folder, so the report comes from the watcher of w.
    ASSERT_EQ(rename((w + "/new").c_str(), (w + "/renamed").c_str()), 0);
    ASSERT_TRUE(wait_for_report(watcher));
    sched_dequeue();
    EXPECT_TRUE(path_inlist(search(), fresh));           // the same folder, by its new name
    strcpy(name, "new");
    EXPECT_NE(pathcache_fast_locatefile(path_getcache(), name, &found, &type, nullptr, 0), 0);
    strcpy(name, "renamed");
    EXPECT_EQ(pathcache_fast_locatefile(path_getcache(), name, &found, &type, nullptr, 0), 0);

    ASSERT_EQ(std::system(("rm -rf '" + w + "/renamed'").c_str()), 0);
    ASSERT_TRUE(wait_for_report(watcher));
    sched_dequeue();
    EXPECT_EQ(names_of(search(), root), (std::vector<std::string>{"w", "w/old"}));
    // The folder's files must leave the cache together with the folder.
    strcpy(name, "x.txt");
    EXPECT_NE(pathcache_fast_locatefile(path_getcache(), name, &found, &type, nullptr, 0), 0);
}

// A folder read again after a change used to put its files after those of
// every other folder: a name in two folders then went to the later one.
TEST_F(SearchLists, ANameInTwoFoldersStaysWithTheEarlierFolderAfterItChanges)
{
    for (const char *f : {"s1", "s2"}) {
        make_dirs(root + "/" + f);
        write_text(root + "/" + f + "/shared.txt", "x");
        // The order of these calls makes s1 the earlier folder, and with it the owner of
        // shared.txt.
        path_addpath(folder_id(root + "/" + f), 0, 0);
    }
    short s1 = folder_id(root + "/s1");
    path_buildcache();
    // Returns the folder of the file found, or 0 for none. With ntypes 0 the type list does not
    // count and the full name is wanted; with 1 a name without suffix is tried as TEXT, so
    // "shared" leads to shared.txt.
    auto look_up = [](const char *wanted, long ntypes) {
        static const t_fourcc text[] = {FOURCC('T', 'E', 'X', 'T')};
        char name[MAX_PATH_CHARS];
        strcpy(name, wanted);
        short found = 0;
        t_fourcc type = 0;
        ConsoleCapture quiet;                // the duplicate-name warning
        return pathcache_fast_locatefile(path_getcache(), name, &found, &type, text, ntypes) == 0 ? found : 0;
    };
    ASSERT_EQ(look_up("shared.txt", 0), s1);

    write_text(root + "/s1/added.txt", "x");
    ASSERT_TRUE(wait_for_report(reinterpret_cast<t_filewatcher *>(path_topathlink(s1)->watcher)));
    sched_dequeue();
    EXPECT_EQ(look_up("shared.txt", 0), s1);
    EXPECT_EQ(look_up("shared", 1), s1);     // by the name without its suffix too
    // Finding the new file proves that s1 was really read again; otherwise the two checks before
    // it would pass without testing anything.
    EXPECT_EQ(look_up("added.txt", 0), s1);
}

TEST_F(SearchLists, AFolderAddedByNameThatGoesLeavesTheListWithItsWalk)
{
    std::string g = root + "/gone";
    make_dirs(g + "/sub");
    short gid = folder_id(g);
    path_addpath(gid, 1, 0);
    ASSERT_EQ(path_listcount(search()), 2);
    // Fetched before the folder is deleted, because the list element that holds the watcher leaves
    // the list with it.
    auto *watcher = reinterpret_cast<t_filewatcher *>(path_topathlink(gid)->watcher);
    ASSERT_EQ(std::system(("rm -rf '" + g + "'").c_str()), 0);
    ASSERT_TRUE(wait_for_report(watcher));
    sched_dequeue();
    // Both elements must go: the folder added by name and sub, which was in the list only through
    // its walk.
    EXPECT_EQ(search(), nullptr);
}

// ---- the numbered entries and their messages -----------------------------------------

namespace {

// Adds empty search-path entries and a folder e to the empty lists. The entries are kept apart
// from the lists: a message sets an entry and also builds its folder into the search list, so both
// need a fresh start.
class SearchEntries : public SearchLists {
protected:
    void SetUp() override
    {
        SearchLists::SetUp();
        path_fillsearchnames(0);
        make_dirs(root + "/e");
    }
    // The message as the user's own settings send it.
    void send(std::vector<t_atom> atoms, const char *selector = "setsearchpath")
    {
        // Messages are accepted as long as this object lives, so it has to stay in scope during
        // the call.
        UserChoice user;
        path_setsearchpath(nullptr, gensym(selector), long(atoms.size()), atoms.data());
    }
    static t_atom num(long n)
    {
        t_atom a;
        atom_setlong(&a, n);
        return a;
    }
    static t_atom sym(const std::string &s)
    {
        t_atom a;
        atom_setsym(&a, gensym(s.c_str()));
        return a;
    }
    std::string entry(long n)
    {
        t_symbol *s = nullptr;
        path_getprefstring(PATHLIST_SEARCH, n, &s);
        return s->s_name;
    }
};

} // namespace

TEST_F(SearchEntries, NumberingAndGrowthRules)
{
    std::string e = root + "/e";
    send({num(3), sym(e), sym("mine")});
    EXPECT_EQ(entry(3), e);
    t_symbol *label = nullptr;
    long flags = 0;
    path_getpreflabel(0, 3, &label);
    path_getprefflags(0, 3, &flags);
    EXPECT_STREQ(label->s_name, "mine");
    // 1 means that subfolders are walked, as setsearchpath asks for; the nonrecursive message
    // below leaves 0.
    EXPECT_EQ(flags, 1);
    EXPECT_TRUE(path_inlist(search(), folder_id(e)));
    // The size is the highest number in use, not the count of set entries: with only entry 3 set
    // it is 3.
    EXPECT_EQ(path_getprefsize(PATHLIST_SEARCH), 3);

    send({num(3)});                          // the number alone clears the entry
    EXPECT_EQ(entry(3), "<none>");
    // With no entry set the size is still 1, so a list of entries has at least one row.
    EXPECT_EQ(path_getprefsize(PATHLIST_SEARCH), 1);

    send({num(1), sym(e)});
    send({num(5), sym(e)}, "setsearchpath_nonrecursive");
    EXPECT_EQ(path_getprefsize(PATHLIST_SEARCH), 5);
    path_getprefflags(0, 5, &flags);
    EXPECT_EQ(flags, 0);

    // Sets 1 to 16 so that no entry is free. The message without a number then adds ten, 16 + 10 =
    // 26, takes entry 26 and leaves 17 to 25 free.
    for (long n = 1; n <= 16; n++)
        send({num(n), sym(e)});
    send({sym(e)});                          // no free entry: ten more, the last of them taken
    EXPECT_EQ(entry(26), e);
    EXPECT_EQ(entry(25), "<none>");
    EXPECT_EQ(path_getprefsize(PATHLIST_SEARCH), 26);
    send({num(4)});
    // Entry 4 and 17 to 25 are free now; the lowest number is taken and the table does not grow.
    send({sym(e)});                          // the first free entry
    EXPECT_EQ(entry(4), e);

    EXPECT_EQ(entry(0), entry(1));           // numbers out of range are brought in
    EXPECT_EQ(entry(99), entry(26));
    t_symbol *startup = nullptr;
    path_getprefstring(PATHLIST_STARTUP, 0, &startup);
    EXPECT_STREQ(startup->s_name, "zun-startup:/");
}

// Plug-in code loads from the search folders and help files run: a
// document, pasted text or a collective that sends these messages is
// refused with one line, and only the user's own settings (the saved
// entries read back) set them.
TEST_F(SearchEntries, OutsideTheUsersOwnSettingsTheMessagesAreRefused)
{
    std::string e = root + "/e";
    struct Case {
        const char *selector;
        long (*handler)(void *, t_symbol *, long, t_atom *);
        std::vector<t_atom> args;
        const char *what;
    };
    const Case cases[] = {
        {"setsearchpath", path_setsearchpath, {num(2), sym(e)}, "the search path"},
        {"setsearchpath_nonrecursive", path_setsearchpath, {num(2), sym(e)}, "the search path"},
        {"sethelppath", path_sethelppath, {sym(e)}, "the help path"},
    };
    for (const Case &c : cases) {
        ConsoleCapture cap;
        // A copy, as the handler takes a pointer to atoms it may change and the table of cases is
        // const.
        std::vector<t_atom> args = c.args;
        // Called directly and not through send(), which would open a stretch of the user's own
        // settings and so have the message accepted.
        EXPECT_EQ(c.handler(nullptr, gensym(c.selector), long(args.size()), args.data()), -1);
        EXPECT_EQ(cap.texts(), std::vector<std::string>{std::string(c.selector) +
                                                        ": refused: only the user's preferences, windows and "
                                                        "command line change " + c.what});
        // A refusal must come before any change: the entry, the search list and the help list are
        // all as they were.
        EXPECT_EQ(entry(2), "<none>");
        EXPECT_FALSE(path_inlist(search(), folder_id(e)));
        EXPECT_FALSE(path_inlist(*path_helplist(), folder_id(e)));
    }
    {
        // Two stretches open at once. The inner one closes first, and the state must not count as
        // closed for good or open for good because of it.
        UserChoice user;
        UserChoice nested;
    }
    EXPECT_FALSE(userchoice_isopen());       // stretches nest and close
    // The same message as in the first case is accepted now, so the refusal above was not due to
    // its arguments.
    send({num(2), sym(e)});
    EXPECT_EQ(entry(2), e);
}

TEST_F(SearchEntries, HelpPathAndAppPathMessages)
{
    make_dirs(root + "/h/sub");
    t_atom a = sym(root + "/h");
    {
        UserChoice user;
        path_sethelppath(nullptr, gensym("sethelppath"), 1, &a);
    }
    EXPECT_EQ(names_of(*path_helplist(), root), (std::vector<std::string>{"h", "h/sub"}));
    t_symbol *help = nullptr;
    path_getprefstring(PATHLIST_HELP, 0, &help);
    EXPECT_EQ(std::string(help->s_name), root + "/h");

    ConsoleCapture cap;
    path_printpaths();
    std::vector<std::string> headings;
    // Only the headings are compared, as the folders printed below them differ from machine to
    // machine.
    for (const std::string &t : cap.texts())
        if (t.rfind("--", 0) == 0)
            headings.push_back(t);
    EXPECT_EQ(headings, (std::vector<std::string>{"-- startup paths:", "-- search paths:", "-- help paths:",
                                                  "-- action paths:", "-- current default paths:"}));
}

namespace {

// A stand-in for the zun object: it hands "setsearchpath" lines to the file
// layer as the application's zun object does.
t_class *standin_class()
{
    // Made at the first call and kept, so the class is registered once however often a test asks
    // for it.
    static t_class *c = [] {
        t_class *k = class_new("pathlist_test_zun", as_method(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(t_object), nullptr, 0);
        class_addmethod(k, as_method(path_setsearchpath), "setsearchpath", ATOMTYPE_GIMME, 0);
        // Both selectors lead to the same function, which tells them apart by the selector it is
        // handed.
        class_addmethod(k, as_method(path_setsearchpath), "setsearchpath_nonrecursive", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST_F(SearchEntries, EntriesAreKeptFromOneRunToTheNext)
{
    // The spaces in the folder name and in the label check that each is read back as one piece and
    // not split into several atoms.
    std::string spaced = root + "/e/with space";
    make_dirs(spaced);
    send({num(2), sym(spaced), sym("my label")});
    send({num(4), sym(root + "/e")}, "setsearchpath_nonrecursive");
    path_saveprefpaths();

    // Clears the entries and lists as at a new start, so whatever is found below must come from
    // what was saved.
    path_fillsearchnames(0);
    path_freealllists();
    t_object *zun = static_cast<t_object *>(object_alloc(standin_class()));
    {
        // The saved lines are sent to the object bound to zun, so the binding must be in place
        // while they are read. The inner braces end it before the object is freed. No UserChoice
        // is needed here: reading the saved entries opens its own stretch.
        BoundSymbol bound("zun", zun);
        path_readprefpaths();
    }
    object_free(zun);

    EXPECT_EQ(entry(2), spaced);
    EXPECT_EQ(entry(4), root + "/e");
    t_symbol *label = nullptr;
    // Starts at 1 so that the 0 expected below must have been written by the call.
    long flags = 1;
    path_getpreflabel(0, 2, &label);
    path_getprefflags(0, 4, &flags);
    EXPECT_STREQ(label->s_name, "my label");
    EXPECT_EQ(flags, 0);
    // The folders come back in the order of their entries, 2 before 4, so the search order is kept
    // as well.
    EXPECT_EQ(names_of(search(), root), (std::vector<std::string>{"e/with space", "e"}));
}
