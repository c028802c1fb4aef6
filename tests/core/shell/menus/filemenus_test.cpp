// The menus that list files: Open Recent stays empty whatever is opened,
// saved or read from "recentitems.txt"; the templates menu lists its folder
// and follows it; the extras menu prefers "patches/extras" and is not
// watched; choosing an extra opens it; the skins' menu is generated again
// when the object defaults ask. Folders
// are looked for once in a run, so each test runs in a fresh process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "fresh_process.h"
#include "gui_session.h"
#include "menu_fixture.h"
#include "test_folder.h"
#include "core/documents/lowload.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/sched/qelem.h"
#include "core/shell/interface_internal.h"
#include "core/shell/menus/filemenus.h"
#include "core/shell/settings/defaults_internal.h"
#include "core/shell/zun/zun.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

namespace {

t_symbol *s(const char *name)
{
    return gensym(name);
}

// The texts of a menu found by name, in order; empty for no such menu.
std::vector<std::string> texts_of(const char *menu)
{
    std::vector<std::string> out;
    t_jmenu *m = jmenu_lookup(s(menu));
    // Items of the platform menu count from 1, unlike m_items, which the tests index from 0.
    for (short k = 1; m && k <= sysmenu_itemcount(m->m_platform); k++) {
        t_sysmenu_iteminfo info;
        sysmenu_iteminfo(m->m_platform, k, &info);
        out.push_back(info.text);
    }
    return out;
}

// The three file menus in a description of the test's own, each generated
// into a submenu of its own; folders of the test's folder on the search path.
class FileMenus : public TestFolder {
protected:
    void folder(const std::string &name) { mkdir((root + "/" + name).c_str(), 0755); }
    void write(const std::string &name, const std::string &text) { std::ofstream(root + "/" + name) << text; }
    // Call this after the test's other folders and files are written and before interface_init,
    // which generates the menus from them. Each command's submenu is then found under its message
    // with "_submenu" added, such as "template_submenu".
    void interfaces()
    {
        folder("interfaces");
        write("interfaces/zuninterface.json", R"({"interface": {"commands": [
            {"message": "openrecent", "label": "Open Recent", "enumtarget": "zun", "enummsg": "listrecent", "flags": 8},
            {"message": "template", "label": "Templates", "enumtarget": "zun", "enummsg": "listtemplates", "flags": 8},
            {"message": "extra", "label": "Extras", "enumtarget": "zun", "enummsg": "listextras", "flags": 8}],
            "menus": [{"id": "m", "label": "M", "commands": ["openrecent", "template", "extra"]}]}})");
        path_addpath(rootid, 1, 0);
    }
    static std::string patcher(const char *word)
    {
        // A load-bang wired to a print object: opening the file posts "bang" to the console, which
        // is how the tests see that a patcher really was loaded.
        return std::string(R"({"patcher": {"boxes": [{"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang"}},)"
                           R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "print )") +
               word + R"("}}], "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
    }
};

TEST_F(FileMenus, OpenRecentStaysEmptyAfterOpensSavesAndARecentItemsFile)
{
    std::string prefs = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
    mkdir(prefs.c_str(), 0755);
    write("opened.json", patcher("opened"));
    // The first entry names a file that exists on disk, so the menu cannot be empty merely because
    // its files are gone.
    std::ofstream(prefs + "/recentitems.txt") << "zun recentfile JSON " << root << "/opened.json 3000000000;\n"
                                              << "zun recentfile TEXT \"" << root << "/with space.pat\" 0;\n"
                                              << "zun recentfile zunb 12345 17;\n";
    interfaces();
    expect_in_fresh_process([this] {
        ConsoleCapture cap;
        interface_init();
        EXPECT_EQ(texts_of("openrecent_submenu"), std::vector<std::string>{});
        EXPECT_EQ(dropload("opened.json", rootid), 1);
        EXPECT_TRUE(cap.contains(0, "bang")) << "the file's load-bang";
        shell_seam().recent_add("saved.json", rootid);   // as a window's save reports it
        recent_add("other.json", rootid, 0x4A534F4E, 0);
        // A generated menu keeps its items until its command is invalidated, so without this call
        // the next check could be reading the list from before the opens and saves.
        jmenu_command_invalidate(s("openrecent"), nullptr, nullptr);
        EXPECT_EQ(texts_of("openrecent_submenu"), std::vector<std::string>{});
        EXPECT_EQ(recent_fromcmd(1), -1) << "no entry for any item";
        EXPECT_EQ(cap.texts(1), std::vector<std::string>{});
        // Saving comes last, after the opens and the reported saves, so that the check outside the
        // fresh process sees what a save does to a file that was already there.
        recent_save();
    });
    EXPECT_EQ(access((prefs + "/recentitems.txt").c_str(), F_OK), 0) << "never rewritten away";
}

TEST_F(FileMenus, AFileAddedToTemplatesRebuildsItsMenuButNotTheExtras)
{
    // Parents come before their subfolders, because mkdir makes one level at a time and its result
    // is not checked.
    for (const char *name : {"templates", "templates/more", "extras"})
        folder(name);
    write("templates/Blank.json", "{}");
    write("templates/more/Inner.json", "{}");
    write("templates/notes.txt", "no patcher");
    write("extras/Tool.json", "{}");
    interfaces();
    expect_in_fresh_process([this] {
        interface_init();
        // Items show names without their extension, subfolders stand among the files, and
        // "notes.txt" is listed although it holds no patcher.
        EXPECT_EQ(texts_of("template_submenu"), (std::vector<std::string>{"Blank", "more", "notes"}));
        // The subfolder's own files are in a separate menu, named "enumeratepath_" and the
        // folder's name.
        EXPECT_EQ(texts_of("enumeratepath_more"), (std::vector<std::string>{"Inner"}));
        EXPECT_EQ(texts_of("extra_submenu"), (std::vector<std::string>{"Tool"}));
        write("templates/Second.json", "{}");
        write("extras/Later.json", "{}");
        // Capitals sort before small letters: "Second" goes between "Blank" and "more", where an
        // order ignoring case would put it last.
        const std::vector<std::string> rebuilt{"Blank", "Second", "more", "notes"};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The change is noticed at no fixed moment and the rebuild needs this thread to run the
        // queue, so the loop alternates short sleeps with sched_dequeue. It ends on success or
        // after 30 seconds; the comparison after it then reports the texts if they still differ.
        while (texts_of("template_submenu") != rebuilt && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sched_dequeue();
        }
        EXPECT_EQ(texts_of("template_submenu"), rebuilt);
        EXPECT_EQ(texts_of("extra_submenu"), (std::vector<std::string>{"Tool"})) << "not watched";
        // "Later.json" has been on disk all along; asking for the menu again is what brings it in.
        jmenu_command_invalidate(s("extra"), nullptr, nullptr);
        EXPECT_EQ(texts_of("extra_submenu"), (std::vector<std::string>{"Later", "Tool"}));
        // The file behind a template's item, which no command opens.
        char name[MAX_FILENAME_CHARS];
        short path = 0;
        t_jmenu *templates = jmenu_lookup(s("template_submenu"));
        ASSERT_TRUE(templates && !templates->m_items.empty());
        // Item 0 is "Blank", the first in the listing; the lookup by its id gives back the full
        // file name, extension included. An id of 0 belongs to no item and gives -1.
        EXPECT_EQ(templates_fromcmd(templates->m_items[0]->i_id, name, &path), 0);
        EXPECT_STREQ(name, "Blank.json");
        EXPECT_EQ(templates_fromcmd(0, name, &path), -1);
    });
}

TEST_F(FileMenus, ExtrasInsidePatchesWinOverAnotherExtrasFolder)
{
    for (const char *name : {"patches", "patches/extras", "elsewhere", "elsewhere/extras"})
        folder(name);
    write("patches/extras/Inside.json", patcher("inside"));
    write("elsewhere/extras/Outside.json", "{}");
    interfaces();
    expect_in_fresh_process([] {
        interface_init();
        // Both folders hold a file, so a single entry shows that the two are not merged.
        EXPECT_EQ(texts_of("extra_submenu"), (std::vector<std::string>{"Inside"}));
        t_jmenu *extras = jmenu_lookup(s("extra_submenu"));
        ASSERT_TRUE(extras && !extras->m_items.empty());
        ConsoleCapture cap;
        t_atom av[2], rv;
        // The "extra" message takes the item's text and then its id.
        atom_setsym(av, s("Inside"));
        atom_setlong(av + 1, extras->m_items[0]->i_id);
        object_method_typed(zun_object(), s("extra"), 2, av, &rv);
        // The whole list is compared, so the extra must load exactly once.
        EXPECT_EQ(cap.texts(0), std::vector<std::string>{"bang"}) << "the extra's load-bang";
        EXPECT_EQ(extras_fromcmd(extras->m_items[0]->i_id + 1000), nullptr) << "no such item";
    });
}

// After a skin is saved the object defaults ask for the skins' menu again:
// the menu of "loadskin" is generated anew from its lister.
TEST_F(FileMenus, TheSkinsMenuIsGeneratedAgainWhenTheDefaultsAskForIt)
{
    // The recorder is the "rec" object that the command below names as its lister. It is made
    // before interface_init, which already asks it for items.
    MenuRecorder rec;
    folder("interfaces");
    write("interfaces/zuninterface.json", R"({"interface": {"commands": [
        {"message": "loadskin", "label": "Skins", "enumtarget": "rec", "enummsg": "listthings", "flags": 8}],
        "menus": [{"id": "m", "label": "M", "commands": ["loadskin"]}]}})");
    path_addpath(rootid, 1, 0);
    expect_in_fresh_process([&rec] {
        interface_init();
        EXPECT_EQ(texts_of("loadskin_submenu"), std::vector<std::string>{});
        // Changing the list does not touch the menu by itself; the rebuild call below is what
        // makes "night" appear.
        rec.things = {"night"};
        ASSERT_NE(skinmenu_seam().rebuild, nullptr);
        skinmenu_seam().rebuild(s("loadskin"));
        EXPECT_EQ(texts_of("loadskin_submenu"), std::vector<std::string>{"night"});
    });
}

// ---- On an X server with a window manager: this program again, with the
// server as its display.

TEST_F(FileMenus, AnOpenExtraIsBroughtForwardAndKeptOutOfTheWindowMenu)
{
    ZUN_REQUIRE_GUI_TOOLS();
    zun_test::XServer x;
    ASSERT_TRUE(x.started());
    // Declared after the server so that it is destroyed first, while its display still exists.
    zun_test::WindowManager wm(x);
    ASSERT_TRUE(wm.started());
    EXPECT_TRUE(zun_test::window_checks_pass(x, "FileMenusWindowChecks.AnOpenExtra"));
}

class FileMenusWindowChecks : public FileMenus {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before the test folder is prepared, and the test body does not
        // run.
        if (!zun_test::in_window_checks())
            GTEST_SKIP() << "run by FileMenus on its own X server";
        FileMenus::SetUp();
    }
};

TEST_F(FileMenusWindowChecks, AnOpenExtra)
{
    using namespace std::chrono_literals;
    for (const char *name : {"patches", "patches/extras"})
        folder(name);
    write("patches/extras/Tool.json", R"({"patcher": {"rect": [50, 50, 300, 200], "boxes": []}})");
    interfaces();
    interface_init();
    t_jmenu *extras = jmenu_lookup(s("extra_submenu"));
    ASSERT_TRUE(extras && !extras->m_items.empty());
    uint32_t id = extras->m_items[0]->i_id;
    const std::string display = getenv("DISPLAY");
    auto listed = [&] { return zun_test::run_tool({"wmctrl", "-l"}, display).out; };
    auto count = [&](const std::string &list) {
        int n = 0;
        // The space before and the line end after the name match only titles whose last word is
        // "Tool"; a window called "MyTool" is not counted. Moving on by one character after a
        // match keeps the search from finding it again.
        for (size_t at = 0; (at = list.find(" Tool\n", at)) != std::string::npos; at++)
            n++;
        return n;
    };
    void *first = extras_fromcmd(id);
    ASSERT_NE(first, nullptr);
    std::string why;
    // The window manager lists a new window some time after the call returns, so the count is
    // polled for up to 20 seconds.
    ASSERT_TRUE(zun_test::wait_until([&] { return count(listed()) == 1; }, 20s, listed, &why)) << why;
    // A second choice of the same item must return the same pointer and not load the file again.
    EXPECT_EQ(extras_fromcmd(id), first) << "the open patcher";
    // A second window would also take time to be listed; counting at once could still see one and
    // pass too early.
    usleep(500 * 1000);
    EXPECT_EQ(count(listed()), 1) << listed();
    t_object *view = jpatcher_get_firstview((t_jpatcher *)first);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(object_attr_getchar(view, gensym("listwindow")), 0) << "out of the Window menu";
}

} // namespace
