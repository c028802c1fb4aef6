// The interface description at start-up and the zun object's menu commands:
// a missing "interfaces" folder is said on standard output, the fixed ids
// of Quit, About and Preferences, the check marks of options and of
// overdrive, named commands, snap to grid, the web seam given the URL whole,
// the About item making the About box, and the commands whose windows are
// not built yet saying what is missing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "fresh_process.h"
#include "seam_scope.h"
#include "test_folder.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/about/sysabout.h"
#include "core/shell/interface_internal.h"
#include "core/shell/web_seam.h"
#include "core/shell/zun/zun.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

namespace {

// Most tests write a zuninterface.json, put its folder on the search path, run interface_init, and
// look up the resulting commands and menus by name. Commands are then driven by an item's id or by
// a message to the zun object. Results are read as check marks on the platform menu, as
// attributes, or as console lines. The zun object and the symbols live on between tests, so state
// left there carries over even though the menus are reset.
t_symbol *s(const char *name)
{
    return gensym(name);
}

t_atom sym_atom(const char *v)
{
    t_atom a;
    atom_setsym(&a, s(v));
    return a;
}

t_atom long_atom(long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

// The command and menu system emptied around each test; an "interfaces"
// folder of the test's own on the search path when asked for.
class Interface : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        jmenu_reset();
    }
    void TearDown() override
    {
        // Only tests that called interfaces() added the folder, so only they take it off the
        // search path.
        if (searched)
            path_removepath(rootid);
        jmenu_reset();
    }
    // Has to run before interface_init, which reads the description from the search path. The file
    // is written before the folder is added, and searched tells TearDown to undo that.
    void interfaces(const std::string &json)
    {
        mkdir((root + "/interfaces").c_str(), 0755);
        std::ofstream(root + "/interfaces/zuninterface.json") << json;
        path_addpath(rootid, 1, 0);
        searched = true;
    }
    // Gives the first item whose command has this name, or null when the menu or the item does not
    // exist. The menu keeps ownership, so the pointer is good only until the menu is rebuilt or
    // reset. Items without a command are skipped.
    static t_jmenuitem *item_of(const char *menu, const char *command)
    {
        t_jmenu *m = jmenu_lookup(s(menu));
        if (m)
            for (const auto &i : m->m_items)
                if (i->i_command && i->i_command->c_name == s(command))
                    return i.get();
        return nullptr;
    }
    // Reads the mark from the platform menu, so a test sees what is displayed and not merely what
    // the item was told.
    static long mark_of(t_jmenuitem *i)
    {
        long mark = 0;
        sysmenu_getcheck(i->i_platform, i->i_index, &mark);
        return mark;
    }
    bool searched = false;
};

TEST_F(Interface, WithoutAnInterfacesFolderItSaysSoOnStandardOutput)
{
    EXPECT_EQ(stdout_of([] { interface_init(); }), "no interfaces folder, you are in serious trouble!\n");
    EXPECT_EQ(jcommand_lookup(s("quit")), nullptr);
    // The snap-to-grid flag is published on its symbol even when there is no description to read.
    EXPECT_EQ(s("g_zun_snaptogrid")->s_thing, (t_object *)interface_snaptogrid_flag());
}

TEST_F(Interface, TheZunMenusItemsReachQuitAboutAndPreferences)
{
    // Only "quit" is placed in a menu. "about" and "preferences" have no item here, which shows
    // that the fixed ids lead to the commands themselves.
    interfaces(R"({"interface": {"commands": [{"message": "quit", "label": "Quit"},
        {"message": "about", "label": "About"}, {"message": "preferences", "label": "Prefs"}],
        "menus": [{"id": "filemenu", "label": "File", "commands": ["quit"]}]}})");
    interface_init();
    EXPECT_EQ(jcommand_fromid(k_sysmenu_cmd_quit), jcommand_lookup(s("quit")));
    EXPECT_EQ(jcommand_fromid(k_sysmenu_cmd_about), jcommand_lookup(s("about")));
    EXPECT_EQ(jcommand_fromid(k_sysmenu_cmd_prefs), jcommand_lookup(s("preferences")));
    EXPECT_NE(item_of("filemenu", "quit")->i_id, k_sysmenu_cmd_quit) << "the menu's own item keeps its id";
    EXPECT_EQ(interface_process(k_sysmenu_cmd_about, nullptr), 0);
    // The fixed id alone was enough to run the command.
    EXPECT_NE(sysabout_patcher(), nullptr) << "the About box was made";
}

TEST_F(Interface, OptionsAreCheckedAsTheirAttributesAreAndOverdriveFollowsItsState)
{
    interfaces(R"({"interface": {"commands": [{"message": "overdrive", "label": "Overdrive", "flags": 1},
        {"message": "segpatchcords", "label": "Segmented", "flags": 1},
        {"message": "nosuchoption", "label": "Other", "flags": 1}],
        "menus": [{"id": "optionsmenu", "label": "Options",
                   "commands": ["overdrive", "segpatchcords", "nosuchoption"]}]}})");
    interface_init();
    t_object *zun = zun_object();
    t_jmenu *options = jmenu_lookup(s("optionsmenu"));
    object_attr_setchar(zun, s("segpatchcords"), 1);
    // Checked by hand so that the update has a mark it could wrongly remove: no attribute of the
    // zun object bears this name.
    jmenuitem_check(item_of("optionsmenu", "nosuchoption"), 1);
    jmenu_update(options, nullptr);
    EXPECT_EQ(mark_of(item_of("optionsmenu", "segpatchcords")), SYSMENU_CHECKMARK);
    EXPECT_EQ(mark_of(item_of("optionsmenu", "nosuchoption")), SYSMENU_CHECKMARK) << "no attribute: unchanged";
    // Clearing the attribute and updating again shows that the update removes marks as well as
    // setting them.
    object_attr_setchar(zun, s("segpatchcords"), 0);
    jmenu_update(options, nullptr);
    EXPECT_EQ(mark_of(item_of("optionsmenu", "segpatchcords")), 0);
    // Choosing Overdrive sets the option, which checks the item.
    EXPECT_EQ(jmenu_process(item_of("optionsmenu", "overdrive")->i_id, nullptr), 0);
    EXPECT_EQ(object_attr_getchar(zun, s("overdrive")), 1);
    EXPECT_EQ(mark_of(item_of("optionsmenu", "overdrive")), SYSMENU_CHECKMARK);
    // The second choice toggles the option back from 1 to 0. The mark follows both times without a
    // jmenu_update, and overdrive is left off on the shared zun object.
    EXPECT_EQ(jmenu_process(item_of("optionsmenu", "overdrive")->i_id, nullptr), 0);
    EXPECT_EQ(object_attr_getchar(zun, s("overdrive")), 0);
    EXPECT_EQ(mark_of(item_of("optionsmenu", "overdrive")), 0);
}

TEST_F(Interface, NamedCommandsAreStoredByOwnerAndName)
{
    t_object *zun = zun_object();
    std::vector<t_atom> define{sym_atom("a"), sym_atom("b"), long_atom(1), long_atom(2), long_atom(3)};
    object_method_typed(zun, s("definecommand"), (long)define.size(), define.data(), nullptr);
    // The names are given the other way round here: defined as "a", "b" and looked up as "b", "a".
    t_atom lookup[2] = {sym_atom("b"), sym_atom("a")}, rv;
    ASSERT_EQ(object_method_typed(zun, s("lookupcommand"), 2, lookup, &rv), 0);
    // The type has to be checked before the value is used as an array, because a failed lookup
    // answers with a symbol instead.
    ASSERT_EQ(rv.a_type, ATOMTYPE_OBJECT);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)rv.a_w.w_obj, &ac, &av);
    std::vector<long> stored;
    for (long k = 0; k < ac; k++)
        stored.push_back((long)atom_getlong(av + k));
    // The three numbers given to "definecommand" come back in order as the last three of five
    // stored values.
    EXPECT_EQ(stored, (std::vector<long>{2, 0, 1, 2, 3}));
    // With a count of 1 only the first name is passed. The lookup then answers as it does for an
    // unknown name.
    object_method_typed(zun, s("lookupcommand"), 1, lookup, &rv);
    EXPECT_EQ(rv.a_type, ATOMTYPE_SYMBOL);
    EXPECT_EQ(rv.a_w.w_sym, s(""));
    t_atom missing[2] = {sym_atom("b"), sym_atom("zz")};
    object_method_typed(zun, s("lookupcommand"), 2, missing, &rv);
    EXPECT_EQ(rv.a_w.w_sym, s(""));
}

TEST_F(Interface, SnapToGridStoresTheFlagOnceAndChecksItsCommand)
{
    interfaces(R"({"interface": {"commands": [{"message": "snaptogrid", "label": "Snap", "flags": 1}],
        "menus": [{"id": "m", "label": "M", "commands": ["snaptogrid"]}]}})");
    interface_init();
    // The symbol's s_thing holds the address of a char here, not an object, so it must be cast
    // back before use and never sent a message.
    char *flag = (char *)s("g_zun_snaptogrid")->s_thing;
    ASSERT_EQ(flag, interface_snaptogrid_flag());
    // The message stores its argument and does not toggle: 1 switches snapping on and 0 switches
    // it off. The mark moves at once, with no jmenu_update in between.
    t_atom on = long_atom(1), off = long_atom(0);
    object_method_typed(zun_object(), s("snaptogrid"), 1, &on, nullptr);
    EXPECT_EQ(*flag, 1);
    EXPECT_EQ(mark_of(item_of("m", "snaptogrid")), SYSMENU_CHECKMARK);
    object_method_typed(zun_object(), s("snaptogrid"), 1, &off, nullptr);
    EXPECT_EQ(*flag, 0);
    EXPECT_EQ(mark_of(item_of("m", "snaptogrid")), 0);
}

// The texts of a menu found by name, in order.
std::vector<std::string> texts_of(const char *menu)
{
    std::vector<std::string> out;
    t_jmenu *m = jmenu_lookup(s(menu));
    // Platform items count from 1. Testing m in the condition makes an unknown menu give an empty
    // list.
    for (short k = 1; m && k <= sysmenu_itemcount(m->m_platform); k++) {
        t_sysmenu_iteminfo info;
        sysmenu_iteminfo(m->m_platform, k, &info);
        out.push_back(info.text);
    }
    return out;
}

TEST_F(Interface, PreferenceEditorsClippingsAndColoursFillTheirMenus)
{
    // The stream is a temporary, so the file is complete when the lambda returns.
    auto write = [&](const std::string &name, const std::string &text) { std::ofstream(root + "/" + name) << text; };
    // mkdir makes one level at a time, so "clippings" has to come before "clippings/more".
    for (const char *folder : {"preference-editors", "clippings", "clippings/more"})
        mkdir((root + "/" + folder).c_str(), 0755);
    // This editor is a patcher in which a loadbang feeds a print object, so opening the file
    // leaves a "bang" on the console that the test can look for.
    write("preference-editors/Audio Prefs.json",
          R"({"patcher": {"boxes": [{"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang"}},)"
          R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "print editor"}}],)"
          R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})");
    // Neither this file nor the hidden one appears in the editors' menu, which is expected to hold
    // Audio Prefs alone.
    write("preference-editors/DSP Status.json", "{}");
    write("preference-editors/.hidden.json", "{}");
    write("clippings/clip.json", "{}");
    write("clippings/more/inner.json", "{}");
    // The items are not listed here: each command names a message, enummsg, that asks enumtarget
    // for them. The menu that results is found under the command's message plus "_submenu", as in
    // "editor_submenu".
    interfaces(R"({"interface": {"commands": [
        {"message": "editor", "label": "Editors", "enumtarget": "zun", "enummsg": "listeditors", "flags": 8},
        {"message": "pastefrom", "label": "Paste From", "target": "owner", "enumtarget": "zun",
         "enummsg": "listclippings", "flags": 8},
        {"message": "color", "label": "Colour", "target": "owner", "enumtarget": "zun", "enummsg": "listcolors",
         "flags": 8}],
        "menus": [{"id": "m", "label": "M", "commands": ["editor", "pastefrom", "color"]}]}})");
    // The folders are looked for once in a run: a run of its own.
    expect_in_fresh_process([] {
        interface_init();
        // Editors lose their extension and gain three dots, while clippings just lose the
        // extension.
        EXPECT_EQ(texts_of("editor_submenu"), (std::vector<std::string>{"Audio Prefs..."}));
        EXPECT_EQ(texts_of("pastefrom_submenu"), (std::vector<std::string>{"clip", "more"}));
        // A subfolder becomes a menu of its own, found under "enumeratepath_" plus the folder's
        // name.
        EXPECT_EQ(texts_of("enumeratepath_more"), (std::vector<std::string>{"inner"}));
        EXPECT_NE(s("__clippings_hashtab__")->s_thing, nullptr);
        t_jmenu *colours = jmenu_lookup(s("color_submenu"));
        ASSERT_TRUE(colours);
        // The size is asserted first because the loop below relies on there being 17 items.
        ASSERT_EQ(colours->m_items.size(), 17u);
        for (size_t k = 0; k < 17; k++) {
            t_sysmenu_iteminfo info;
            // Position is k + 1 because the platform counts from 1: item 0 is position 1 with icon
            // 143, and item 16 is position 17 with icon 159.
            sysmenu_iteminfo(colours->m_platform, (short)(k + 1), &info);
            EXPECT_EQ(info.icon, (long)(143 + k));
        }
        // Choosing an editor opens its file.
        t_jmenuitem *audio = jmenu_lookup(s("editor_submenu"))->m_items[0].get();
        ConsoleCapture cap;
        char hex[32];
        // The console line writes the command id in hexadecimal, so an id of 255 would be looked
        // for as "ff".
        snprintf(hex, sizeof hex, "%lx", (long)audio->i_id);
        EXPECT_EQ(jmenu_process(audio->i_id, nullptr), 0);
        EXPECT_TRUE(cap.contains(0, std::string("prefeditors_fromcmd cmd ") + hex));
        EXPECT_TRUE(cap.contains(0, "bang")) << "the editor's load-bang printed";
        // Rebuilding keeps the lists.
        jmenu_command_invalidate(s("pastefrom"), nullptr, nullptr);
        // The same two names, once each: a rebuild that added to the old list would show them
        // twice.
        EXPECT_EQ(texts_of("pastefrom_submenu"), (std::vector<std::string>{"clip", "more"}));
    });
}

// The seam's callback captures nothing, so it needs a list it can reach by name.
std::vector<std::string> &opened()
{
    static std::vector<std::string> urls;
    return urls;
}

TEST_F(Interface, OpenwebHandsTheWholeTextToTheWebSeam)
{
    // The members not set here start out empty.
    t_web_seam web{};
    web.openweb = [](t_symbol *url) { opened().push_back(url->s_name); };
    SeamScope<t_web_seam> scope(web_seam_install, web);
    opened().clear();
    // The text holds spaces and words starting with @ that could be taken for attributes, so
    // splitting it anywhere would change what the callback receives.
    t_atom url = sym_atom("http://example.org/a b @title x @url y");
    object_method_typed(zun_object(), s("openweb"), 1, &url, nullptr);
    EXPECT_EQ(opened(), (std::vector<std::string>{"http://example.org/a b @title x @url y"}));
    ConsoleCapture cap;
    object_method_typed(zun_object(), s("openweb"), 0, nullptr, nullptr);
    // The line says "showweb" although the message sent was "openweb"; the test holds on to that
    // wording.
    EXPECT_TRUE(cap.contains(1, "zun showweb needs URL/filename"));
    object_method_typed(zun_object(), s("showdoc"), 0, nullptr, nullptr);
    EXPECT_TRUE(cap.contains(1, "zun showdoc needs URL/filename and optional style arg"));
}

TEST_F(Interface, CommandsWhoseWindowsComeLaterSayWhatIsMissing)
{
    struct Case {
        const char *message;
        const char *line;
    };
    const Case cases[] = {
        {"preferences", "preferences: the Preferences window is not available in this runtime"},
        {"openastext", "openastext: the text editor is not available in this runtime"},
        {"midisetup", "midisetup: the MIDI setup window is not available in this runtime"},
    };
    for (const Case &c : cases) {
        // A new capture for each case keeps lines from adding up, so the comparison proves that
        // the message wrote exactly one.
        ConsoleCapture cap;
        t_atom arg = sym_atom("x");
        object_method_typed(zun_object(), s(c.message), 1, &arg, nullptr);
        EXPECT_EQ(cap.texts(), (std::vector<std::string>{c.line})) << c.message;
    }
    // The do-nothing ones are taken and say nothing.
    ConsoleCapture cap;
    // An answer of 0 shows that the message was accepted, and the single capture around the loop
    // shows that none of the five wrote a line.
    for (const char *name : {"newjpatcher", "cascade", "optionsdirty", "filepreferences", "openrecent"})
        EXPECT_EQ(object_method_typed(zun_object(), s(name), 0, nullptr, nullptr), 0) << name;
    EXPECT_EQ(cap.count(), 0u);
}

} // namespace
