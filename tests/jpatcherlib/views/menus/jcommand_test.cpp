// Commands and menus read from interface descriptions: the key variants,
// broken files, duplicate and undefined names (a replaced command lives on
// while items refer to it), ids, the shortcut grammar, items made checked,
// attributes that move check marks, the Preferences merge and toolbars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "menu_fixture.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/liveness.h"

namespace {

using Commands = MenuTest;

t_symbol *s(const char *name)
{
    return gensym(name);
}

TEST_F(Commands, PlainKeysBeatTheirPlatformFormsAndRuntimeListsBeatPlainOnes)
{
    ASSERT_EQ(load(interface(R"(
        "commands": [
            {"message": "a", "label": "A plain", "label_mac": "A mac"},
            {"message": "b", "label_mac": "B mac"},
            {"message": "c", "label": 5, "label_mac": "C mac"}],
        "menus": [
            {"id": "m", "label": "M", "commands": ["a"], "commands_runtime": ["b", "c"]},
            {"id": "n", "label": "N", "commands_mac": ["a"], "commands": ["c"]},
            {"id": "o", "label": "O", "commands_mac": ["a", "b"]}],
        "menubar": {"menus": ["m"], "menus_runtime": ["n", "m"]})")),
              0);
    EXPECT_EQ(jcommand_lookup(s("a"))->c_label, s("A plain"));
    EXPECT_EQ(jcommand_lookup(s("b"))->c_label, s("B mac"));
    EXPECT_EQ(jcommand_lookup(s("c"))->c_label, s("C mac")) << "a number is no label";
    EXPECT_EQ(texts(jmenu_lookup(s("m"))), (std::vector<std::string>{"B mac", "C mac"}));
    EXPECT_EQ(texts(jmenu_lookup(s("n"))), (std::vector<std::string>{"C mac"}));
    EXPECT_EQ(texts(jmenu_lookup(s("o"))), (std::vector<std::string>{"A plain", "B mac"}));
    t_jmenubar *bar = jmenubar_get();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->b_menus.size(), 2u);
    EXPECT_EQ(bar->b_menus[0]->m_name, s("n"));
    EXPECT_EQ(bar->b_menus[1]->m_name, s("m"));
}

TEST_F(Commands, ABrokenFileBuildsNothing)
{
    EXPECT_NE(load(R"({"interface": {"commands": [{"message": "half", "label": "Half"})"), 0);
    EXPECT_EQ(jcommand_lookup(s("half")), nullptr);
    EXPECT_EQ(jmenu_interface_getdictionary(), nullptr);
    EXPECT_EQ(jmenu_interface_fromfile("missing.json", rootid), -1);
}

TEST_F(Commands, ALaterCommandOfAUsedNameWinsAndTheEarlierLivesForItsItems)
{
    MenuRecorder rec;
    std::string out = stdout_of([&] {
        load(interface(R"("commands": [{"message": "foo", "label": "First", "target": "rec"}],
                           "menus": [{"id": "m", "label": "M", "commands": ["foo"]}])"));
        // A second description names foo again; the menu's item still
        // stands for the first command.
        load(interface(R"("commands": [{"message": "foo", "label": "Second", "target": "nobody"}])"), "two.json");
    });
    EXPECT_EQ(out, "jcommand_new: duplicate command for foo\n");
    EXPECT_EQ(jcommand_lookup(s("foo"))->c_label, s("Second"));
    t_jmenuitem *item = item_of(jmenu_lookup(s("m")), "foo");
    ASSERT_TRUE(item);
    ASSERT_TRUE(object_isalive((t_object *)item->i_command)) << "the replaced command was freed under its item";
    EXPECT_EQ(item->i_command->c_label, s("First"));
    EXPECT_EQ(jmenu_process(item->i_id, nullptr), 0);
    EXPECT_EQ(rec.log(), (std::vector<std::string>{"foo " + std::to_string(item->i_id)}));
}

TEST_F(Commands, ALaterMenuOfAUsedNameWinsAndTheBarKeepsTheEarlier)
{
    load(interface(R"("commands": [{"message": "a", "label": "A"}],
                       "menus": [{"id": "m", "label": "First", "commands": ["a"]}],
                       "menubar": {"menus_runtime": ["m"]})"));
    t_jmenu *first = jmenu_lookup(s("m"));
    jmenu_new(s("m"), s("Second"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr);
    EXPECT_EQ(jmenu_lookup(s("m"))->m_label, s("Second"));
    ASSERT_TRUE(object_isalive((t_object *)first)) << "the replaced menu was freed under the bar";
    ASSERT_EQ(jmenubar_get()->b_menus.size(), 1u);
    EXPECT_EQ(jmenubar_get()->b_menus[0], first);
    EXPECT_EQ(first->m_label, s("First"));
    EXPECT_EQ(texts(first), (std::vector<std::string>{"A"}));
}

TEST_F(Commands, UndefinedNamesAndSubmenusDefinedLaterAreReportedAndSkipped)
{
    ConsoleCapture cap;
    load(interface(R"("commands": [{"message": "a", "label": "A"}],
                       "menus": [
                           {"id": "early", "label": "Early", "commands": ["a"]},
                           {"id": "m", "label": "M", "commands": ["nosuch", "a", 7, "-", "early", "late"]},
                           {"id": "late", "label": "Late", "commands": ["a"]}])"));
    EXPECT_TRUE(cap.contains(1, "jmenu: nosuch: reference to undefined command or submenu"));
    EXPECT_TRUE(cap.contains(1, "jmenu: late: reference to undefined command or submenu"));
    EXPECT_EQ(cap.count(1), 2u);
    t_jmenu *m = jmenu_lookup(s("m"));
    EXPECT_EQ(texts(m), (std::vector<std::string>{"A", "-", "Early"}));
    ASSERT_EQ(m->m_items.size(), 3u);
    EXPECT_EQ(m->m_items[2]->i_kind, JMENUITEM_SUBMENU);
    t_sysmenu_iteminfo early = info_of(m->m_items[2].get());
    EXPECT_EQ(early.submenu, jmenu_lookup(s("early"))->m_platform);
}

TEST_F(Commands, MenuIdsStartAt256ItemIdsAt1AndAHeldIdIsNotGivenAgain)
{
    load(interface(R"("commands": [{"message": "a", "label": "A"}, {"message": "b", "label": "B"},
                                    {"message": "quit", "label": "Quit"}],
                       "menus": [{"id": "m", "label": "M", "commands": ["a", "b"]},
                                 {"id": "n", "label": "N", "commands": ["a"]}])"));
    EXPECT_EQ(sysmenu_getid(jmenu_lookup(s("m"))->m_platform), 256);
    EXPECT_EQ(sysmenu_getid(jmenu_lookup(s("n"))->m_platform), 257);
    EXPECT_EQ(item_of(jmenu_lookup(s("m")), "a")->i_id, 1u);
    EXPECT_EQ(item_of(jmenu_lookup(s("m")), "b")->i_id, 2u);
    EXPECT_EQ(item_of(jmenu_lookup(s("n")), "a")->i_id, 3u);
    EXPECT_EQ(jcommand_lookup(s("a"))->c_id, 3u) << "the command's newest item";
    jmenu_command_setid(s("quit"), k_sysmenu_cmd_quit);
    EXPECT_EQ(jcommand_fromid(k_sysmenu_cmd_quit), jcommand_lookup(s("quit")));
    EXPECT_EQ(jmenu_command_setid(s("b"), 1), 0);
    EXPECT_EQ(jcommand_fromid(1), jcommand_lookup(s("a")));
    EXPECT_EQ(jcommand_lookup(s("b"))->c_id, 2u);
    EXPECT_EQ(jmenu_command_setid(s("b"), k_sysmenu_cmd_quit), 0);
    EXPECT_EQ(jcommand_fromid(k_sysmenu_cmd_quit), jcommand_lookup(s("quit")));
}

TEST(MenuShortcutText, TheGrammarOfShortcutsAndTheirX11Keys)
{
    struct Case {
        const char *text;
        int32_t key;
        int16_t kind, modifiers, glyph;
        const char *x11;
    };
    const Case cases[] = {
        {"shift N", 'N', 1, 1, 0, "ctrl+shift+n"},
        {"alt ctrl X", 'X', 1, 6, 0, "ctrl+alt+super+x"},
        {"opt del", 9, 1, 2, 23, "ctrl+alt+BackSpace"},
        {"A", 'A', 1, 0, 0, "ctrl+a"},
        {"model", 9, 1, 0, 23, "ctrl+BackSpace"},
        {"shift del", 9, 1, 1, 23, "ctrl+shift+BackSpace"},
        {"optical alt Z", 'Z', 1, 2, 0, "ctrl+alt+z"},
        {"", 0, 0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        t_jshortcut sc;
        jmenu_parseshortcut(c.text, &sc);
        EXPECT_EQ(sc.key, c.key);
        EXPECT_EQ(sc.kind, c.kind);
        EXPECT_EQ(sc.modifiers, c.modifiers);
        EXPECT_EQ(sc.glyph, c.glyph);
        EXPECT_EQ(sysmenu_shortcut_x11key(sc.kind ? sc.key : 0, sc.modifiers, sc.glyph), c.x11);
    }
}

TEST_F(Commands, AnEmptyShortcutIsNoneAndSetsNothingOnTheItem)
{
    load(interface(R"("commands": [{"message": "a", "label": "A", "shortcut": ""}, {"message": "b", "label": "B"},
                                    {"message": "c", "label": "C", "shortcut": "shift N"}],
                       "menus": [{"id": "m", "label": "M", "commands": ["a", "b", "c"]}])"));
    t_jmenu *m = jmenu_lookup(s("m"));
    EXPECT_EQ(jcommand_lookup(s("a"))->c_shortcut.kind, 0);
    EXPECT_EQ(jcommand_lookup(s("b"))->c_shortcut.kind, 0);
    EXPECT_EQ(info_of(item_of(m, "a")).character, 0);
    EXPECT_EQ(info_of(item_of(m, "c")).character, 'N');
    EXPECT_EQ(info_of(item_of(m, "c")).modifiers, SYSMENU_SHIFT);
    jcommand_setshortcut(jcommand_lookup(s("c")), s(""));
    EXPECT_EQ(jcommand_lookup(s("c"))->c_shortcut.kind, 0);
}

TEST_F(Commands, InitiallyCheckedTogglesMakeCheckedItems)
{
    load(interface(R"("commands": [{"message": "on", "label": "On", "flags": 17}, {"message": "off", "label": "Off",
                                    "flags": 1}],
                       "menus": [{"id": "m", "label": "M", "commands": ["on", "off"]}])"));
    t_jmenu *m = jmenu_lookup(s("m"));
    EXPECT_EQ(info_of(item_of(m, "on")).mark, SYSMENU_CHECKMARK);
    EXPECT_EQ(info_of(item_of(m, "off")).mark, 0);
}

TEST_F(Commands, AttributesMoveTheCheckAmongTheCommandsItems)
{
    MenuRecorder rec;
    rec.things = {"1", "2", "3"};
    load(interface(R"("commands": [{"message": "size", "label": "Size", "enumtarget": "rec", "enummsg": "listthings",
                                    "attributes": [{"name": "fontsize", "type": "number"},
                                                   {"name": "face", "type": "name"},
                                                   {"name": "place", "type": "index"}]}],
                       "menus": [{"id": "m", "label": "M", "commands": ["size"]}])"));
    t_jmenu *m = jmenu_lookup(s("m"));
    t_jcommand *size = jcommand_lookup(s("size"));
    auto set = [size](const char *name, t_atom a) { EXPECT_EQ(jcommand_setattr(size, s(name), 1, &a), 0); };
    auto number = [](long v) {
        t_atom a;
        atom_setlong(&a, v);
        return a;
    };
    auto symbol = [](const char *v) {
        t_atom a;
        atom_setsym(&a, s(v));
        return a;
    };
    auto marks = [&] {
        std::vector<long> out;
        for (const auto &i : m->m_items)
            out.push_back(info_of(i.get()).mark ? 1 : 0);
        return out;
    };
    set("fontsize", number(2));
    EXPECT_EQ(marks(), (std::vector<long>{0, 1, 0}));
    set("fontsize", number(3));
    EXPECT_EQ(marks(), (std::vector<long>{0, 0, 1}));
    set("fontsize", number(9));
    EXPECT_EQ(marks(), (std::vector<long>{0, 0, 0})) << "a value no item shows only unchecks";
    set("face", symbol("1"));
    EXPECT_EQ(marks(), (std::vector<long>{1, 0, 0}));
    set("face", symbol(""));
    EXPECT_EQ(marks(), (std::vector<long>{0, 0, 0})) << "the empty name unchecks the old and checks nothing";
    set("place", number(1));
    EXPECT_EQ(marks(), (std::vector<long>{0, 1, 0})) << "places count from 0";
    EXPECT_EQ(object_attr_setlong(size, s("fontsize"), 1), -1) << "nobody else sets it";
    EXPECT_EQ(jcommand_setattr(size, s("nosuch"), 1, nullptr), -1);
}

TEST_F(Commands, PreferencesAndTheEntriesAfterItGoIntoTheZunMenu)
{
    load(interface(R"("commands": [{"message": "preferences", "label": "Prefs"}, {"message": "x", "label": "X"},
                                    {"message": "y", "label": "Y"}],
                       "menus": [{"id": "m", "label": "M", "commands": ["y", "preferences", "x", "-"]}])"));
    EXPECT_EQ(texts(jmenu_lookup(s("m"))), (std::vector<std::string>{"Y"}));
    EXPECT_EQ(texts(sysmenu_appmenu()),
              (std::vector<std::string>{"About Zun", "Preferences...", "X", "-", "-", "Quit Zun"}));
    t_sysmenu_iteminfo prefs;
    sysmenu_iteminfo(sysmenu_appmenu(), sysmenu_appmenu_prefsitem(), &prefs);
    EXPECT_TRUE(prefs.enabled);
    EXPECT_EQ(jcommand_fromid(k_sysmenu_cmd_prefs), jcommand_lookup(s("preferences")));
    // The merged item is reached where it is shown.
    jmenu_command_settext(s("x"), s("Ex"));
    EXPECT_EQ(texts(sysmenu_appmenu())[2], "Ex");
}

TEST_F(Commands, ToolbarItemsStandForCommandsOrTheirMenusDefaultCommand)
{
    load(interface(R"("commands": [{"message": "a", "label": "A"}, {"message": "both", "label": "Both"}],
                       "menus": [{"id": "both", "label": "Menu", "commands": ["a"]},
                                 {"id": "withdefault", "label": "D", "commands": ["a"]},
                                 {"id": "empty", "label": "E", "commands": ["-"]}],
                       "toolbars": [{"id": "tb", "commands": ["both", "withdefault", "empty", "nothing"]}])"));
    t_jtoolbar *t = jtoolbar_lookup(s("tb"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->t_items.size(), 4u);
    EXPECT_EQ(t->t_items[0]->ti_command, jcommand_lookup(s("both")));
    EXPECT_EQ(t->t_items[0]->ti_menu, nullptr);
    EXPECT_EQ(t->t_items[1]->ti_command, jcommand_lookup(s("a")));
    EXPECT_EQ(t->t_items[1]->ti_menu, jmenu_lookup(s("withdefault")));
    EXPECT_EQ(t->t_items[2]->ti_command, nullptr);
    EXPECT_EQ(t->t_items[3]->ti_command, nullptr);
    long state = 5, enabled = 5;
    EXPECT_EQ(jtoolbaritem_getstatus(t->t_items[0], nullptr, &state, &enabled), 0);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(enabled, 5) << "no answerer: the caller's value stays";
}

} // namespace
