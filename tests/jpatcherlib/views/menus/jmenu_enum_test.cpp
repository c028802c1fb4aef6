// Enumerated menus: the placeholder while no generator is bound, generated
// submenus kept under one holder item, folders listed as items and
// submenus (hidden files never, links to folders not followed, deep trees
// cut off), the records that lead back to files, and watched folders that
// rebuild their menus when they change.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "menu_fixture.h"
#include "core/kernel/containers/hashtab.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"

namespace {

t_symbol *s(const char *name)
{
    return gensym(name);
}

class Enumerated : public MenuTest {
protected:
    t_jmenu *menu_with(const char *command)
    {
        return jmenu_new(s("m"), s("M"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr);
    }
    void touch(const std::string &name) { std::ofstream(root + "/" + name) << "{}"; }
    // The texts of the command's generated items in the menu.
    static std::vector<std::string> generated(t_jmenu *m)
    {
        std::vector<std::string> out;
        for (const auto &i : m->m_items)
            out.push_back(info_of(i.get()).text);
        return out;
    }
};

TEST_F(Enumerated, APlaceholderStandsInUntilTheGeneratorIsBound)
{
    load(interface(R"("commands": [{"message": "pick", "label": "Pick", "enumtarget": "later", "enummsg": "listthings"}],
                       "menus": [{"id": "m", "label": "M", "commands": ["pick"]}])"));
    t_jmenu *m = jmenu_lookup(s("m"));
    EXPECT_EQ(texts(m), (std::vector<std::string>{"standin"}));
    MenuRecorder later{"later"};
    later.things = {"one", "two"};
    jmenu_command_invalidate(s("pick"), nullptr, nullptr);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"one", "two"}));
}

TEST_F(Enumerated, ASubmenuOfItsOwnIsTitledWithTheLabelAndKeepsOneHolder)
{
    MenuRecorder rec;
    rec.things = {"a", "b"};
    load(interface(R"("commands": [{"message": "pick", "label": "Pick Here", "enumtarget": "rec",
                                     "enummsg": "listthings", "flags": 8},
                                    {"message": "other", "label": "Other"}],
                       "menus": [{"id": "m", "label": "M", "commands": ["other", "pick"]}])"));
    t_jmenu *m = jmenu_lookup(s("m"));
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        t_jmenu *sub = jmenu_lookup(s("pick_submenu"));
        ASSERT_TRUE(sub);
        EXPECT_EQ(texts(m), (std::vector<std::string>{"Other", "Pick Here"}));
        EXPECT_EQ(texts(sub), rec.things);
        EXPECT_EQ(info_of(m->m_items[1].get()).submenu, sub->m_platform);
        EXPECT_TRUE(sub->m_flags & JMENU_GENERATED);
        rec.things.push_back("more");
        jmenu_command_invalidate(s("pick"), nullptr, nullptr);
    }
}

TEST_F(Enumerated, OwnerIsTheObjectGivenWhileItGenerates)
{
    load(interface(R"("commands": [{"message": "pick", "label": "Pick", "enumtarget": "owner", "enummsg": "listthings"}],
                       "menus": [{"id": "m", "label": "M", "commands": ["pick"]}])"));
    MenuRecorder view{"menutest_view"};
    view.things = {"from the view"};
    t_object *before = s("owner")->s_thing;
    jmenu_command_invalidate(s("pick"), nullptr, view.object());
    EXPECT_EQ(texts(jmenu_lookup(s("m"))), (std::vector<std::string>{"from the view"}));
    EXPECT_EQ(s("owner")->s_thing, before);
}

TEST_F(Enumerated, FoldersListTheirFilesOfTheTypesAsked)
{
    for (const char *f : {"b.json", "a.json", ".hidden", "notes.txt", "tool.so"})
        touch(f);
    mkdir((root + "/sub").c_str(), 0755);
    std::ofstream(root + "/sub/c.json") << "{}";
    t_jcommand *c = jcommand_new(s("files"), s("Files"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_jmenu *m = menu_with("files");
    t_hashtab *table = hashtab_new(0);
    jmenu_enumerate_path(m, c, rootid, 6, nullptr, 1, table);
    EXPECT_EQ(generated(m), (std::vector<std::string>{"a...", "b...", "notes..."}))
        << "'TEXT' files are patcher files too";
    uint32_t type = 0;
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    ASSERT_EQ(jmenu_enumerate_getfile(table, m->m_items[0]->i_id, &type, name, &path, nullptr), 0);
    EXPECT_STREQ(name, "a.json");
    EXPECT_EQ(path, rootid);
    EXPECT_EQ(jmenu_enumerate_getfile(table, 999999, &type, name, &path, nullptr), -1);
    // With flag 1 the subfolder is a submenu listed the same way.
    jmenu_enumerate_path(m, c, rootid, 1, nullptr, 1, nullptr);
    EXPECT_EQ(generated(m), (std::vector<std::string>{"a.json", "b.json", "notes.txt", "sub"}));
    t_jmenu *sub = jmenu_lookup(s("enumeratepath_sub"));
    ASSERT_TRUE(sub);
    EXPECT_EQ(texts(sub), (std::vector<std::string>{"c.json"}));
    EXPECT_TRUE((sub->m_flags & (JMENU_GENERATED | JMENU_FOLDER)) == (JMENU_GENERATED | JMENU_FOLDER));
    // Without types every entry matches: the folder is a plain item.
    jmenu_enumerate_path(m, c, rootid, 1, nullptr, 0, nullptr);
    EXPECT_EQ(generated(m), (std::vector<std::string>{"a.json", "b.json", "notes.txt", "sub", "tool.so"}));
    object_free(table);
}

TEST_F(Enumerated, LinksToFoldersAreNotFollowedAndDeepTreesEnd)
{
    std::string deep = root;
    for (int k = 0; k < 20; k++) {
        deep += "/d" + std::to_string(k);
        mkdir(deep.c_str(), 0755);
    }
    ASSERT_EQ(symlink(root.c_str(), (root + "/d0/loop").c_str()), 0);
    ASSERT_EQ(symlink("..", (root + "/up").c_str()), 0);
    t_jcommand *c = jcommand_new(s("files"), s("Files"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_jmenu *m = menu_with("files");
    jmenu_enumerate_path(m, c, rootid, 1, nullptr, 1, nullptr);
    EXPECT_EQ(generated(m), (std::vector<std::string>{"d0"}));
    EXPECT_EQ(texts(jmenu_lookup(s("enumeratepath_d0"))), (std::vector<std::string>{"d1"}));
    EXPECT_TRUE(jmenu_lookup(s("enumeratepath_d15")));
    EXPECT_FALSE(jmenu_lookup(s("enumeratepath_d16")));
}

// Lists the test's folder for its command, as a generator of files does.
struct FolderLister {
    t_object ob;
    short path;
};

void folderlister_list(FolderLister *x, t_jmenu *menu, t_jcommand *command)
{
    jmenu_enumerate_path(menu, command, x->path, 0, nullptr, 1, nullptr);
}

t_class *folderlister_class()
{
    static t_class *c = [] {
        t_class *k = class_new("menutest_folderlister", nullptr, nullptr, sizeof(FolderLister), nullptr, 0);
        class_addmethod(k, (method)folderlister_list, "listfolder", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(Enumerated, ANewFileInAWatchedFolderRebuildsTheMenu)
{
    mkdir((root + "/watched").c_str(), 0755);
    touch("watched/first.json");
    short watched = 0;
    ASSERT_EQ(path_getpath(rootid, "watched", &watched), 0);
    auto *lister = (FolderLister *)object_alloc(folderlister_class());
    lister->path = watched;
    BoundSymbol bound("menutest_lister", &lister->ob);
    load(interface(R"("commands": [{"message": "open", "label": "Open", "enumtarget": "menutest_lister",
                                     "enummsg": "listfolder"}],
                       "menus": [{"id": "m", "label": "M", "commands": ["open"]}])"));
    t_jmenu *m = jmenu_lookup(s("m"));
    ASSERT_EQ(texts(m), (std::vector<std::string>{"first.json"}));
    jcommand_watchpath(jcommand_lookup(s("open")), watched, 0);
    touch("watched/second.json");
    const std::vector<std::string> rebuilt{"first.json", "second.json"};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (texts(m) != rebuilt && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sched_dequeue();
    }
    EXPECT_EQ(texts(m), rebuilt);
    object_free(lister);
}

} // namespace
