// The native menus' tree: the item text rules, references, shortcuts, items
// found by command id, copies, the menu list and the bar with the Zun menu
// first, scripted pop-ups and the update handler that runs before a menu
// shows; and the shortcuts of items against key presses and their X11 keys.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "bound_symbol.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"
#include "jpatcherlib/views/menus/sysmenu.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

namespace {

std::string text_of(t_sysmenu *m, short item)
{
    char buf[SYSMENU_TEXTMAX];
    sysmenu_gettext(m, item, buf);
    return buf;
}

class NativeMenu : public ::testing::Test {
protected:
    void TearDown() override { sysmenu_reset(); }
    t_sysmenu *menu(short id = 300, const char *title = "T") { return sysmenu_new(id, title); }
};

TEST_F(NativeMenu, AppendedTextsFollowTheItemTextRules)
{
    struct Case {
        const char *given;
        const char *shown;
    };
    const Case cases[] = {
        {"-word", " -word"},   // never reads as a separator
        {"-", "-"},            // a single minus stays
        {"Save/S", "Save/S"},  // appended as it is
        {"2/S", "2/S"},        // starts with a digit: set as given
        {"", " "},
        {"Plain", "Plain"},
    };
    t_sysmenu *m = menu();
    for (const Case &c : cases)
        sysmenu_appenditem(m, c.given);
    ASSERT_EQ(sysmenu_itemcount(m), (short)std::size(cases));
    for (short k = 0; k < (short)std::size(cases); k++) {
        EXPECT_EQ(text_of(m, k + 1), cases[k].shown) << cases[k].given;
        t_sysmenu_iteminfo info;
        ASSERT_TRUE(sysmenu_iteminfo(m, k + 1, &info));
        EXPECT_FALSE(info.separator) << "no text makes a separator: " << cases[k].given;
        EXPECT_EQ(info.character, 0) << "no text makes a shortcut: " << cases[k].given;
    }
    EXPECT_EQ(text_of(m, 99), "");
}

TEST_F(NativeMenu, ReferencesTagsAndMissingOnesGiveNull)
{
    t_sysmenu *m = menu();
    int value = 0;
    EXPECT_EQ(sysmenu_getreference(m, 0x6A6D656E), nullptr);
    sysmenu_setreference(m, 0x6A6D656E, &value);
    sysmenu_setreference(m, 0x6F746872, nullptr);
    EXPECT_EQ(sysmenu_getreference(m, 0x6A6D656E), &value);
    EXPECT_EQ(sysmenu_getreference(m, 0x61626364), nullptr);
    EXPECT_EQ(sysmenu_getreference(nullptr, 0x6A6D656E), nullptr);
}

TEST_F(NativeMenu, ShortcutsOfKindOneOnly)
{
    t_sysmenu *m = menu();
    sysmenu_appenditem(m, "a");
    sysmenu_appenditem(m, "b");
    sysmenu_setshortcut(m, 1, 0, 'A', 1, 0, 0);
    sysmenu_setshortcut(m, 2, 1, 'A', 1, 0, 0);
    t_sysmenu_iteminfo none, shifted;
    sysmenu_iteminfo(m, 1, &none);
    sysmenu_iteminfo(m, 2, &shifted);
    EXPECT_EQ(none.character, 0);
    EXPECT_EQ(none.modifiers, 0);
    EXPECT_EQ(shifted.character, 'A');
    EXPECT_EQ(shifted.modifiers, SYSMENU_SHIFT);
    sysmenu_setshortcut(m, 1, 1, 'X', 0, 0, SYSMENU_GLYPH_DELETE);
    sysmenu_iteminfo(m, 1, &none);
    EXPECT_EQ(none.glyph, SYSMENU_GLYPH_DELETE);
    EXPECT_EQ(none.character, 0);
}

TEST_F(NativeMenu, CommandIdsReachTheFirstItemInAnyListedMenu)
{
    t_sysmenu *a = menu(300), *b = menu(301);
    sysmenu_insert(a, 0);
    sysmenu_insertsubmenu(b);
    sysmenu_appenditem(a, "one");
    sysmenu_appenditem(b, "two");
    sysmenu_appenditem(b, "three");
    sysmenu_cmdid_set(b, 1, 7);
    sysmenu_cmdid_set(b, 2, 7);
    sysmenu_cmdid_settext(7, "seven");
    sysmenu_cmdid_check(7, 1);
    EXPECT_EQ(text_of(b, 1), "seven");
    EXPECT_EQ(text_of(b, 2), "three");
    long mark = -5;
    sysmenu_cmdid_getcheck(7, &mark);
    EXPECT_EQ(mark, SYSMENU_CHECKMARK);
    // An id no item carries changes nothing and reads nothing.
    sysmenu_cmdid_settext(8, "eight");
    mark = -5;
    sysmenu_cmdid_getcheck(8, &mark);
    EXPECT_EQ(mark, -5);
    EXPECT_EQ((std::vector<std::string>{text_of(a, 1), text_of(b, 1), text_of(b, 2)}),
              (std::vector<std::string>{"one", "seven", "three"}));
    // The Zun menu's own items carry the fixed ids.
    sysmenu_cmdid_settext(k_sysmenu_cmd_quit, "Quit Now");
    EXPECT_EQ(text_of(sysmenu_appmenu(), 4), "Quit Now");
}

TEST_F(NativeMenu, TheBarShowsTheZunMenuFirstAndTheHelpMenuLastOnceItHasItems)
{
    t_sysmenu *file = menu(300, "File"), *edit = menu(301, "Edit"), *sub = menu(302, "Sub");
    sysmenu_insert(edit, 0);
    sysmenu_insert(file, 301);   // before Edit
    sysmenu_insert(sub, -1);     // a hierarchical menu is no title of the bar
    t_sysmenu *help = nullptr;
    ASSERT_EQ(sysmenu_gethelp(&help), 0);
    auto titles = [] {
        std::vector<std::string> out;
        for (t_sysmenu *m : sysmenu_barmenus()) {
            char buf[SYSMENU_TEXTMAX];
            sysmenu_gettitle(m, buf);
            out.push_back(buf);
        }
        return out;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"Zun", "File", "Edit"}));
    sysmenu_appenditem(help, "Tutorials");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Zun", "File", "Edit", "Help"}));
    EXPECT_EQ(sysmenu_menufromid(302), sub);
    t_sysmenubar *saved = sysmenu_getbar();
    sysmenu_clearbar();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Zun", "Help"}));
    sysmenu_dispose(edit);   // gone since the bar was saved: left out
    sysmenu_setbar(saved);
    sysmenu_destroybar(saved);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Zun", "File", "Help"}));
}

TEST_F(NativeMenu, CopiesKeepAttributesAndDisposedSubmenusAreForgotten)
{
    t_sysmenu *src = menu(300), *dst = menu(301), *sub = menu(302);
    sysmenu_appenditem(src, "a");
    sysmenu_appenditem(src, "b");
    sysmenu_checkitem(src, 2, 1);
    sysmenu_setitem(src, 2, 0);
    sysmenu_cmdid_set(src, 2, 44);
    sysmenu_appenditem(dst, "x");
    sysmenu_copyitems(src, 1, 2, dst, 0);
    EXPECT_EQ((std::vector<std::string>{text_of(dst, 1), text_of(dst, 2), text_of(dst, 3)}),
              (std::vector<std::string>{"a", "b", "x"}));
    t_sysmenu_iteminfo b;
    sysmenu_iteminfo(dst, 2, &b);
    EXPECT_EQ(b.mark, SYSMENU_CHECKMARK);
    EXPECT_FALSE(b.enabled);
    EXPECT_EQ(b.cmdid, 44u);
    sysmenu_assignsubmenu(dst, 3, sub);
    sysmenu_appenditem(sub, "s1");
    sysmenu_appenditem(sub, "s2");
    EXPECT_EQ(sysmenu_itemsubcount(dst), 4);
    sysmenu_assignsubmenu(sub, 1, dst);   // a loop counts once
    EXPECT_EQ(sysmenu_itemsubcount(dst), 3);
    sysmenu_dispose(sub);
    t_sysmenu *left = nullptr;
    EXPECT_EQ(sysmenu_getsubmenu(dst, 3, &left), 0);
    EXPECT_EQ(sysmenu_itemsubcount(dst), 3);
}

// The zun object's stand-in: counts the menus it is told are about to show.
struct UpdateCounter {
    t_object ob;
    std::vector<t_sysmenu *> *seen;
};

void count_update(UpdateCounter *x, t_sysmenu *m)
{
    x->seen->push_back(m);
}

t_class *counter_class()
{
    static t_class *c = [] {
        t_class *k = class_new("sysmenu_test_zun", nullptr, nullptr, sizeof(UpdateCounter), nullptr, 0);
        class_addmethod(k, (method)count_update, "updatemenu", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(NativeMenu, PopupsAnswerScriptedChoicesAfterTheirMenusUpdate)
{
    std::vector<t_sysmenu *> seen;
    auto *zun = (UpdateCounter *)object_alloc(counter_class());
    zun->seen = &seen;
    BoundSymbol bound("zun", &zun->ob);
    t_sysmenu *m = menu(310), *sub = menu(311);
    sysmenu_appenditem(m, "a");
    sysmenu_appenditem(m, "b");
    sysmenu_appenditem(m, "more");
    sysmenu_assignsubmenu(m, 3, sub);
    sysmenu_cmdid_set(m, 2, 9);
    sysmenu_script_popup({2, 0, 7});
    EXPECT_EQ(sysmenu_popup(m, 10, 10, 1), (310L << 16) | 2);
    EXPECT_EQ(seen, (std::vector<t_sysmenu *>{m, sub}));
    EXPECT_EQ(sysmenu_popup(m, 10, 10, 1), 0) << "closed without a choice";
    EXPECT_EQ(sysmenu_cmdid_popup(m, 10, 10, 1), 0u) << "an item the menu lacks is no choice";
    sysmenu_script_popup({2});
    EXPECT_EQ(sysmenu_cmdid_popup(m, 10, 10, 1), 9u);
    EXPECT_EQ(sysmenu_script_left(), 0u);
    // Without a script or a display nothing shows and nothing is chosen.
    EXPECT_EQ(sysmenu_popup(m, 10, 10, 1), 0);
    object_free(zun);
}

// The zun object's stand-in for key presses: its update disables the
// second item of the menus it is told of, as an answerer may.
struct DisablingZun {
    t_object ob;
    long updates;
};

void disable_second(DisablingZun *x, t_sysmenu *m)
{
    x->updates++;
    sysmenu_setitem(m, 2, 0);
}

t_class *disabling_class()
{
    static t_class *c = [] {
        t_class *k = class_new("sysmenu_test_disabling", nullptr, nullptr, sizeof(DisablingZun), nullptr, 0);
        class_addmethod(k, (method)disable_second, "updatemenu", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

std::vector<uint32_t> &ran()
{
    static std::vector<uint32_t> ids;
    return ids;
}

TEST_F(NativeMenu, AKeyPressRunsItsItemAfterTheMenuUpdatesAndNotWhenDisabled)
{
    auto *zun = (DisablingZun *)object_alloc(disabling_class());
    zun->updates = 0;
    BoundSymbol bound("zun", &zun->ob);
    sysmenu_setcommandhandler([](uint32_t id, t_object *) { ran().push_back(id); });
    ran().clear();
    t_sysmenu *m = menu(320, "Edit"), *sub = menu(321, "More");
    sysmenu_insert(m, 0);
    for (const char *t : {"Copy", "Paste", "More"})
        sysmenu_appenditem(m, t);
    sysmenu_appenditem(sub, "Deep");
    sysmenu_assignsubmenu(m, 3, sub);
    sysmenu_setshortcut(m, 1, 1, 'C', 0, 0, 0);
    sysmenu_setshortcut(m, 2, 1, 'V', 0, 0, 0);
    sysmenu_setshortcut(sub, 1, 1, 'D', SYSMENU_SHIFT, 0, 0);
    sysmenu_cmdid_set(m, 1, 11);
    sysmenu_cmdid_set(m, 2, 12);
    sysmenu_cmdid_set(sub, 1, 13);
    using K = juce::ModifierKeys;
    EXPECT_TRUE(sysmenu_keypressed(juce::KeyPress('C', K::ctrlModifier, 'c'), false, nullptr));
    EXPECT_TRUE(sysmenu_keypressed(juce::KeyPress('V', K::ctrlModifier, 'v'), false, nullptr));
    EXPECT_TRUE(sysmenu_keypressed(juce::KeyPress('D', K::ctrlModifier | K::shiftModifier, 'D'), false, nullptr));
    EXPECT_FALSE(sysmenu_keypressed(juce::KeyPress('Z', K::ctrlModifier, 'z'), false, nullptr));
    EXPECT_FALSE(sysmenu_keypressed(juce::KeyPress('C', 0, 'c'), false, nullptr)) << "no Command: a plain key";
    EXPECT_EQ(ran(), (std::vector<uint32_t>{11, 13})) << "Paste was disabled by its menu's update";
    EXPECT_EQ(zun->updates, 3);
    jmenu_install_platform_commands();   // the library's own handler back
    object_free(zun);
}

TEST(MenuShortcut, ItemShortcutsMatchKeyPressesAndTheirX11Keys)
{
    using K = juce::ModifierKeys;
    struct Case {
        long character, modifiers, glyph;
        juce::KeyPress key;
        bool control;
        const char *x11;
    };
    const Case cases[] = {
        {'N', SYSMENU_SHIFT, 0, juce::KeyPress('N', K::ctrlModifier | K::shiftModifier, 'N'), false,
         "ctrl+shift+n"},
        {'X', SYSMENU_OPTION | SYSMENU_CONTROL, 0, juce::KeyPress('X', K::ctrlModifier | K::altModifier, 'x'), true,
         "ctrl+alt+super+x"},
        {9, SYSMENU_OPTION, SYSMENU_GLYPH_DELETE,
         juce::KeyPress(juce::KeyPress::backspaceKey, K::ctrlModifier | K::altModifier, 0), false,
         "ctrl+alt+BackSpace"},
        {'A', 0, 0, juce::KeyPress('A', K::ctrlModifier, 'a'), false, "ctrl+a"},
        {'W', 0, 0, juce::KeyPress('W', K::ctrlModifier, 'w'), false, "ctrl+w"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x11);
        EXPECT_EQ(sysmenu_shortcut_x11key(c.character, c.modifiers, c.glyph), c.x11);
        EXPECT_TRUE(sysmenu_shortcut_matches(c.character, c.modifiers, c.glyph, c.key, c.control));
        // Without Command (Ctrl), or with one modifier more or less, it is another key.
        juce::KeyPress bare(c.key.getKeyCode(), c.key.getModifiers().withoutFlags(K::ctrlModifier), 0);
        EXPECT_FALSE(sysmenu_shortcut_matches(c.character, c.modifiers, c.glyph, bare, c.control));
        juce::KeyPress more(c.key.getKeyCode(), c.key.getModifiers().withFlags(K::shiftModifier), 0);
        if (!(c.modifiers & SYSMENU_SHIFT)) {
            EXPECT_FALSE(sysmenu_shortcut_matches(c.character, c.modifiers, c.glyph, more, c.control));
        }
        EXPECT_FALSE(sysmenu_shortcut_matches(c.character, c.modifiers, c.glyph, c.key, !c.control));
    }
    EXPECT_EQ(sysmenu_shortcut_x11key(0, 0, 0), "");
}

} // namespace
