// Choosing items with a recording receiver: toggles with their new state and
// "optionsdirty", inverse messages, enumerated items with their text, the
// receivers of "window" and "owner" commands, pop-ups for a window; and the
// updates before a menu shows: "updatecommand" answers, labels put back,
// generated submenus left alone, and changes by command name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"

namespace {

t_symbol *s(const char *name)
{
    return gensym(name);
}

// A window stand-in: answers "getassoc" with the object it is given.
struct FakeWindow {
    t_object ob;
    t_object *owner;
};

t_object *fakewindow_getassoc(FakeWindow *x)
{
    return x->owner;
}

t_class *fakewindow_class()
{
    static t_class *c = [] {
        t_class *k = class_new("menutest_window", nullptr, nullptr, sizeof(FakeWindow), nullptr, 0);
        class_addmethod(k, (method)fakewindow_getassoc, "getassoc", ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)menutest_anything, "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class Dispatch : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_EQ(load(interface(R"(
            "commands": [
                {"message": "opt", "label": "Option", "target": "rec", "flags": 1},
                {"message": "view", "label": "View Only", "target": "rec", "flags": 3},
                {"message": "go", "label": "Go", "invmsg": "stop", "invlabel": "Stop", "target": "rec"},
                {"message": "pick", "label": "Pick", "target": "rec", "enumtarget": "rec", "enummsg": "listthings"},
                {"message": "mine", "label": "Mine", "target": "owner"},
                {"message": "shut", "label": "Shut", "target": "window"},
                {"message": "nobody", "label": "Nobody", "target": "nosuchreceiver"}],
            "menus": [{"id": "m", "label": "M",
                       "commands": ["opt", "view", "go", "pick", "mine", "shut", "nobody"]}])")),
                  0);
        m = jmenu_lookup(s("m"));
    }
    long choose(const char *command, t_object *window = nullptr)
    {
        t_jmenuitem *i = item_of(m, command);
        return i ? jmenu_process(i->i_id, window) : -99;
    }
    std::string id_of(const char *command) { return std::to_string(item_of(m, command)->i_id); }

    MenuRecorder rec{"rec"};
    MenuRecorder zun{"zun"};
    t_jmenu *m = nullptr;
};

TEST_F(Dispatch, TogglesSendTheirNewStateThenOptionsDirtyUnlessTheyAreNoOption)
{
    struct Case {
        const char *command;
        long checked;
        std::vector<std::string> rec, zun;
    };
    const Case cases[] = {
        {"opt", 0, {"opt 1"}, {"optionsdirty"}},
        {"opt", 1, {"opt 0"}, {"optionsdirty"}},
        {"view", 0, {"view 1"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command + std::string(" checked ") + std::to_string(c.checked));
        rec.log().clear();
        zun.log().clear();
        jmenuitem_check(item_of(m, c.command), c.checked);
        EXPECT_EQ(choose(c.command), 0);
        EXPECT_EQ(rec.log(), c.rec);
        EXPECT_EQ(zun.log(), c.zun);
        // The receiver shows the state; the item did not move by itself.
        EXPECT_EQ(info_of(item_of(m, c.command)).mark ? 1 : 0, c.checked);
    }
}

TEST_F(Dispatch, PlainEnumeratedAndInvertedItemsSendTheirMessages)
{
    rec.things = {"alpha", "beta"};
    jmenu_command_invalidate(s("pick"), nullptr, nullptr);
    t_jmenuitem *beta = nullptr;
    for (const auto &i : m->m_items)
        if (i->i_command == jcommand_lookup(s("pick")) && info_of(i.get()).text == "beta")
            beta = i.get();
    ASSERT_TRUE(beta);
    EXPECT_EQ(jmenu_process(beta->i_id, nullptr), 0);
    EXPECT_EQ(choose("go"), 0);
    jmenu_command_invert(s("go"), 1);
    EXPECT_EQ(choose("go"), 0);
    EXPECT_EQ(rec.log(), (std::vector<std::string>{"pick beta " + std::to_string(beta->i_id), "go " + id_of("go"),
                                                   "stop " + id_of("go")}));
    // The next update puts the label back, and the plain message returns.
    jmenu_update(m, nullptr);
    EXPECT_EQ(info_of(item_of(m, "go")).text, "Go");
    rec.log().clear();
    choose("go");
    EXPECT_EQ(rec.log(), (std::vector<std::string>{"go " + id_of("go")}));
}

TEST_F(Dispatch, ReceiversComeFromTheTargetWindowAndWithoutOneNothingIsSent)
{
    EXPECT_EQ(choose("mine"), -1) << "an owner command without a front window";
    EXPECT_EQ(choose("shut"), -1);
    EXPECT_EQ(choose("nobody"), -1);
    EXPECT_EQ(jmenu_process(999999, nullptr), -1) << "an id no command has";
    auto *w = (FakeWindow *)object_alloc(fakewindow_class());
    MenuRecorder owner{"menutest_owner"};
    w->owner = owner.object();
    EXPECT_EQ(choose("mine", &w->ob), 0);
    EXPECT_EQ(owner.log(), (std::vector<std::string>{"mine " + id_of("mine")}));
    EXPECT_EQ(jmenu_gettargetwind(), nullptr) << "forgotten after the command";
    object_free(w);
}

TEST_F(Dispatch, UpdatesAskUpdateCommandAndPutChangedLabelsBack)
{
    rec.answers = {{"opt", 0}, {"go", 1}};
    jmenu_command_settext(s("go"), s("Changed"));
    jmenu_command_enable(s("go"), 0);
    jmenu_update(m, nullptr);
    EXPECT_FALSE(info_of(item_of(m, "opt")).enabled);
    EXPECT_TRUE(info_of(item_of(m, "go")).enabled);
    EXPECT_TRUE(info_of(item_of(m, "view")).enabled) << "no opinion (-1) leaves the item";
    EXPECT_EQ(info_of(item_of(m, "go")).text, "Go");
    // An owner command asks the object the update is for.
    MenuRecorder owner{"menutest_owner"};
    owner.answers = {{"mine", 0}};
    jmenu_update(m, owner.object());
    EXPECT_FALSE(info_of(item_of(m, "mine")).enabled);
    EXPECT_EQ(jmenu_command_enable(s("nosuch"), 1), -1);
    EXPECT_EQ(jmenu_command_settext(s("nosuch"), s("x")), -1);
    EXPECT_EQ(jmenu_command_setstate(s("nosuch"), 1), -1);
    EXPECT_EQ(jmenu_command_invert(s("nosuch"), 1), -1);
}

TEST_F(Dispatch, StatesAndTargetsChangeEveryItemOfTheirCommands)
{
    jmenu_command_setstate(s("opt"), 1);
    EXPECT_EQ(info_of(item_of(m, "opt")).mark, SYSMENU_CHECKMARK);
    EXPECT_EQ(jcommand_lookup(s("opt"))->c_state, 1);
    jmenu_command_enableall_fortarget(s("rec"), 0);
    for (const char *c : {"opt", "view", "go"})
        EXPECT_FALSE(info_of(item_of(m, c)).enabled) << c;
    EXPECT_TRUE(info_of(item_of(m, "mine")).enabled);
    jmenu_enableitem(m, 1, 1);
    jmenu_checkitem(m, 99, 1);   // no such index: nothing
    EXPECT_TRUE(info_of(item_of(m, "opt")).enabled);
}

// The zun object's stand-in for pop-ups: its "updatemenu" updates the menu
// for another object than the pop-up's window, as a caller may.
struct PopupZun {
    t_object ob;
    t_object *other;
};

void popupzun_updatemenu(PopupZun *x, t_sysmenu *menu)
{
    jmenu_update((t_jmenu *)sysmenu_getreference(menu, k_jmenu_reference), x->other);
}

t_class *popupzun_class()
{
    static t_class *c = [] {
        t_class *k = class_new("menutest_popupzun", nullptr, nullptr, sizeof(PopupZun), nullptr, 0);
        class_addmethod(k, (method)popupzun_updatemenu, "updatemenu", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(Dispatch, PopupsRunTheChosenItemForTheWindowAndUpdateForItsOwner)
{
    auto *w = (FakeWindow *)object_alloc(fakewindow_class());
    MenuRecorder owner{"menutest_owner"}, other{"menutest_other"};
    owner.answers = {{"mine", 1}};
    other.answers = {{"mine", 0}};
    w->owner = owner.object();
    auto *popupzun = (PopupZun *)object_alloc(popupzun_class());
    popupzun->other = other.object();
    BoundSymbol bound("zun", &popupzun->ob);
    ASSERT_EQ(info_of(item_of(m, "mine")).text, "Mine");
    sysmenu_script_popup({item_of(m, "mine")->i_index});
    EXPECT_EQ(jmenu_popup(m, &w->ob, 10, 20, s("go")), 0);
    EXPECT_EQ(owner.log(), (std::vector<std::string>{"mine " + id_of("mine")}));
    EXPECT_GT(owner.updates, 0) << "updates during the pop-up ask the window's owner";
    EXPECT_EQ(other.updates, 0);
    EXPECT_TRUE(info_of(item_of(m, "mine")).enabled);
    // A disabled item cannot be chosen.
    owner.answers = {{"mine", 0}};
    owner.log().clear();
    sysmenu_script_popup({item_of(m, "mine")->i_index});
    EXPECT_EQ(jmenu_popup(m, &w->ob, 10, 20, nullptr), 0);
    EXPECT_TRUE(owner.log().empty());
    sysmenu_script_popup({0});
    EXPECT_EQ(jmenu_popup(m, &w->ob, 10, 20, nullptr), 0);
    EXPECT_EQ(jmenu_gettargetwind(), nullptr);
    object_free(popupzun);
    object_free(w);
}

// A generator that regenerates its command whenever it is asked about it,
// as the zun object does for the recent files.
struct Regenerator {
    t_object ob;
    long asked;
};

void regenerator_list(Regenerator *, t_jmenu *menu, t_jcommand *command)
{
    for (const char *t : {"x", "y"})
        jmenu_addenum(menu, command, t);
}

long regenerator_updatecommand(Regenerator *x, t_symbol *name, long *)
{
    x->asked++;
    jmenu_command_invalidate(name, nullptr, nullptr);
    return 0;
}

t_class *regenerator_class()
{
    static t_class *c = [] {
        t_class *k = class_new("menutest_regenerator", nullptr, nullptr, sizeof(Regenerator), nullptr, 0);
        class_addmethod(k, (method)regenerator_list, "listagain", ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)regenerator_updatecommand, "updatecommand", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(MenuTest, AnUpdateThatRegeneratesTheMenuTouchesNoItemThatWent)
{
    auto *regen = (Regenerator *)object_alloc(regenerator_class());
    regen->asked = 0;
    BoundSymbol bound("menutest_regen", &regen->ob);
    load(interface(R"("commands": [{"message": "again", "label": "Again", "target": "menutest_regen",
                                     "enumtarget": "menutest_regen", "enummsg": "listagain"}],
                       "menus": [{"id": "m", "label": "M", "commands": ["again"]}])"));
    t_jmenu *m = jmenu_lookup(s("m"));
    ASSERT_EQ(texts(m), (std::vector<std::string>{"x", "y"}));
    jmenu_update(m, nullptr);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(regen->asked, 2);
    for (const auto &i : m->m_items)
        EXPECT_TRUE(info_of(i.get()).enabled) << "the answer was for items that went";
    object_free(regen);
}

TEST_F(Dispatch, ClearingACommandsItemsRenumbersTheRest)
{
    rec.things = {"x", "y", "z"};
    jmenu_command_invalidate(s("pick"), m, nullptr);
    ASSERT_EQ(texts(m).size(), 9u);
    jmenu_clearcommands(m, jcommand_lookup(s("pick")));
    EXPECT_EQ(texts(m), (std::vector<std::string>{"Option", "View Only", "Go", "Mine", "Shut", "Nobody"}));
    for (size_t k = 0; k < m->m_items.size(); k++)
        EXPECT_EQ(m->m_items[k]->i_index, (short)(k + 1));
    // The items left still answer their ids.
    rec.log().clear();
    choose("go");
    EXPECT_EQ(rec.log().size(), 1u);
}

} // namespace
