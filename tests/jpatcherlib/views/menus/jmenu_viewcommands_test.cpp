// The interface's "lock" command on a real patcher view made offscreen: the
// view answers its "updatecommand" through its command table, which moves
// the item's check mark with the view's "locked", and choosing the item
// sends the view the toggled state.
#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"

namespace {

using ViewCommands = MenuTest;

// A window stand-in whose owner is the view.
struct ViewWindow {
    t_object ob;
    t_object *owner;
};

t_object *viewwindow_getassoc(ViewWindow *x)
{
    return x->owner;
}

t_class *viewwindow_class()
{
    static t_class *c = [] {
        t_class *k = class_new("menutest_viewwindow", nullptr, nullptr, sizeof(ViewWindow), nullptr, 0);
        class_addmethod(k, (method)viewwindow_getassoc, "getassoc", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(ViewCommands, LockIsCheckedAsTheViewIsLockedAndChoosingItTellsTheView)
{
    ASSERT_EQ(load(interface(R"("commands": [{"message": "lock", "label": "Lock", "target": "owner", "flags": 3,
                                                "shortcut": "E"}],
                                  "menus": [{"id": "viewmenu", "label": "View", "commands": ["lock"]}])")),
              0);
    Patcher p;
    OffscreenView view(p, 200, 100);
    jmenu_addviewcommands();
    t_jmenu *m = jmenu_lookup(gensym("viewmenu"));
    t_jmenuitem *lock = item_of(m, "lock");
    ASSERT_TRUE(lock);
    EXPECT_EQ(info_of(lock).character, 'E');
    for (bool locked : {true, false, true}) {
        SCOPED_TRACE(locked);
        view.set_locked(locked);
        jmenu_update(m, view);
        EXPECT_TRUE(info_of(lock).enabled);
        EXPECT_EQ(info_of(lock).mark != 0, locked);
    }
    auto *w = (ViewWindow *)object_alloc(viewwindow_class());
    w->owner = view;
    // The view keeps its own lock until its switch changes it; choosing
    // reaches the view's command and nothing else.
    EXPECT_EQ(jmenu_process(lock->i_id, &w->ob), 0);
    object_free(w);
    // Without a front window the command has no receiver.
    EXPECT_EQ(jmenu_process(lock->i_id, nullptr), -1);
}

} // namespace
