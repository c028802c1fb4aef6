// Change notifications and the redraw queue, with a recording view standing
// in for the patcher's views: the three kinds and their atoms, coalesced
// redraws, notifications from another thread arriving in order at the next
// pass of the main-thread queue, and a queued notification of a box freed
// meanwhile never reaching the views.
#include <gtest/gtest.h>

#include <thread>

#include "seam_scope.h"
#include "core/kernel/seams/builtins_seam.h"
#include "patcher_fixtures.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/notify.h"
#include "core/sched/qelem.h"
#include "core/sched/sysqelem.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

// Runs the redraw queue now, whatever its refresh interval.
void run_redraw_queue()
{
    double rate = g_zun_flushrate;
    g_zun_flushrate = 0;
    sysqelem_dequeue();
    g_zun_flushrate = rate;
}

std::string two_boxes()
{
    return patcher_json({testbox_json("a", 0, 0), testbox_json("b", 60, 60)}, {cord_json("a", 0, "b", 0)});
}

} // namespace

TEST(Notify, EachKindReachesTheViewsWithItsKeyAndObject)
{
    Patcher p(two_boxes());
    RecordingView first(p), second(p);
    t_jbox *a = box(p, "a");
    t_jpatchline *l = jpatcher_getfirstline(p);
    jpatcher_patchernotify(p, ps_title);
    jpatcher_boxnotify(p, a, ps_hidden);
    jpatcher_linenotify(p, l, ps_color);
    for (RecordingView *v : {&first, &second}) {
        ASSERT_EQ(v->notices().size(), 3u);
        const std::vector<Notice> &n = v->notices();
        EXPECT_EQ(n[0].message, "patchernotify");
        EXPECT_EQ(n[0].key, "title");
        EXPECT_EQ(n[0].object, (void *)p.get());
        EXPECT_EQ(n[1].message, "boxnotify");
        EXPECT_EQ(n[1].object, (void *)a);
        EXPECT_EQ(n[2].message, "linenotify");
        EXPECT_EQ(n[2].key, "color");
        EXPECT_EQ(n[2].object, (void *)l);
        for (const Notice &each : n)
            EXPECT_EQ(each.count, 2);
    }
}

TEST(Notify, RedrawRequestsCoalescePerBoxAndTheLaterOneWins)
{
    Patcher p(two_boxes());
    RecordingView v(p);
    t_jbox *a = box(p, "a"), *b = box(p, "b");
    jbox_redraw(a);
    jbox_redrawcontents(a);
    jbox_redrawcontents(b);
    jbox_redraw(b);
    jbox_redraw(b);
    EXPECT_TRUE(v.notices().empty()) << "nothing reaches the views before the pass";
    run_redraw_queue();
    EXPECT_EQ(v.keys("boxnotify", a), (std::vector<std::string>{"redrawcontents"}));
    EXPECT_EQ(v.keys("boxnotify", b), (std::vector<std::string>{"redraw"}));
    v.notices().clear();
    run_redraw_queue();
    EXPECT_TRUE(v.notices().empty());
}

TEST(Notify, AnotherThreadsNotificationsArriveInOrderAtTheNextTick)
{
    Patcher p(two_boxes());
    RecordingView v(p);
    t_jbox *a = box(p, "a");
    t_jpatcher *x = p;
    std::thread other([x, a] {
        for (int i = 0; i < 40; i++) {
            if (i % 2)
                jpatcher_boxnotify(x, a, gensym(("k" + std::to_string(i)).c_str()));
            else
                jpatcher_patchernotify(x, gensym(("k" + std::to_string(i)).c_str()));
        }
        jbox_redraw(a);
    });
    other.join();
    EXPECT_TRUE(v.notices().empty()) << "delivered only on the main thread";
    sched_dequeue();
    ASSERT_EQ(v.notices().size(), 40u);
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(v.notices()[(size_t)i].key, "k" + std::to_string(i));

    // One issued on the main thread later comes after what waits.
    v.notices().clear();
    std::thread again([x] {
        jpatcher_patchernotify(x, gensym("first"));
        jpatcher_patchernotify(x, gensym("second"));
    });
    again.join();
    jpatcher_patchernotify(x, gensym("third"));
    EXPECT_EQ(v.keys("patchernotify"), (std::vector<std::string>{"first", "second", "third"}));
    sched_dequeue();
    EXPECT_EQ(v.notices().size(), 3u);
    run_redraw_queue();
    EXPECT_EQ(v.keys("boxnotify", a), (std::vector<std::string>{"redraw"}));
}

// A box freed off the main thread queues its "free": the views never hear
// of a freed box, but its name and its cords go with it.
TEST(Notify, AQueuedNotificationOfAFreedBoxIsNotDelivered)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("victim", 60, 60, 1, 1, R"(, "varname": "v")")},
                           {cord_json("a", 0, "victim", 0), cord_json("victim", 0, "a", 0)}));
    RecordingView v(p);
    t_jbox *victim = box(p, "victim");
    ASSERT_EQ(jpatcher_getnamedbox(p, gensym("v")), victim);
    long cords = jpatchline_instances();
    std::thread other([victim] { object_free(victim); });
    other.join();
    EXPECT_FALSE(object_isalive(victim));
    EXPECT_TRUE(v.notices().empty());
    sched_dequeue();
    EXPECT_TRUE(v.keys("boxnotify", victim).empty());
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("v")), nullptr);
    EXPECT_EQ(jpatchline_instances(), cords - 2);
    EXPECT_EQ(jpatcher_getfirstline(p), nullptr);
    // The survivor's outlet no longer leads to the freed box.
    testbox_log().clear();
    object_method(box(p, "a"), gensym("bang"));
    EXPECT_EQ(testbox_log().size(), 1u);
}

TEST(Notify, FreeOnTheMainThreadReachesTheViewsBeforeTheBoxGoesAndAfterItsNameDoes)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0, 1, 1, R"(, "varname": "osc")")}));
    t_jbox *a = box(p, "a");
    struct Seen {
        t_jpatcher *patcher;
        bool alive = false, named = true;
    };
    static Seen seen;
    seen = {p};
    static t_class *c = [] {
        t_class *made = class_new("zunfreewatcher", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(made, (method) + [](t_object *, t_symbol *, long argc, t_atom *argv) {
            if (argc == 2 && atom_getsym(argv) == ps_free) {
                seen.alive = object_isalive(atom_getobj(argv + 1));
                seen.named = jpatcher_getnamedbox(seen.patcher, gensym("osc")) != nullptr;
            }
        }, "boxnotify", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    t_object *watcher = (t_object *)object_alloc(c);
    jpatcher_linkview(p, watcher);
    jpatcher_deleteobj(p, a);
    EXPECT_TRUE(seen.alive);
    EXPECT_FALSE(seen.named);
    jpatcher_unlinkview(p, watcher);
    object_free(watcher);
}

TEST(Notify, ABulkUpdateUpdatesEachCordOnceWhenItFinishes)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0), testbox_json("b", 60, 60), testbox_json("c", 120, 60)},
                           {cord_json("a", 0, "b", 0), cord_json("a", 0, "c", 0), cord_json("b", 0, "c", 0)}));
    RecordingView v(p);
    jpatcher_beginbulkupdate(p);
    for (int step = 1; step <= 5; step++) {
        for (const char *id : {"a", "b", "c"}) {
            t_jbox *b = box(p, id);
            jbox_setrect(b, ps_patching_rect, b->b_patching_rect.x + 1, 0, 100, 22);
        }
    }
    EXPECT_TRUE(v.keys("linenotify").empty());
    jpatcher_finishbulkupdate(p);
    std::vector<std::string> changed = v.keys("linenotify");
    EXPECT_EQ(changed.size(), 3u);
    // Without a bulk update each move updates the box's cords at once.
    v.notices().clear();
    jbox_setrect(box(p, "c"), ps_patching_rect, 500, 0, 100, 22);
    EXPECT_EQ(v.keys("linenotify").size(), 2u);
}

TEST(Notify, RenamingTellsUnsetThenSetAndAnEmptyNameChangesNoTable)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0, 1, 1, R"(, "varname": "old")")}));
    RecordingView v(p);
    t_jbox *a = box(p, "a");
    object_attr_setsym(a, ps_varname, gensym("new"));
    EXPECT_EQ(v.keys("boxnotify", a), (std::vector<std::string>{"varname_unset", "varname_set"}));
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("new")), a);
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("old")), nullptr);
    object_attr_setsym(a, ps_varname, gensym(""));
    long count = 0;
    t_symbol **names = nullptr;
    jpatcher_getboxnames(p, &count, &names);
    EXPECT_EQ(count, 0);
    sysmem_freeptr(names);
}

// Patcher variables hear of a name given or taken after the renaming is over.
TEST(Notify, PatcherVariablesHearOfNamesAtTheNextTick)
{
    static std::vector<std::string> heard;
    heard.clear();
    t_builtins_seam pvars = builtins_seam();
    pvars.pvar_connectsym = [](t_object *, t_symbol *name) { heard.push_back(std::string("+") + name->s_name); };
    pvars.pvar_disconnectsym = [](t_object *, t_symbol *name) { heard.push_back(std::string("-") + name->s_name); };
    SeamScope<t_builtins_seam> scope(builtins_seam_install, pvars);
    {
        Patcher p(patcher_json({testbox_json("a", 0, 0, 1, 1, R"(, "varname": "old")")}));
        RecordingView pvar(p);   // any object stands in for a patcher variable
        object_method(p.get(), gensym("addpvar"), pvar.object());
        sched_dequeue();
        heard.clear();
        object_attr_setsym(box(p, "a"), ps_varname, gensym("new"));
        EXPECT_TRUE(heard.empty());
        sched_dequeue();
        EXPECT_EQ(heard, (std::vector<std::string>{"-old", "+new"}));
        object_method(p.get(), gensym("deletepvar"), pvar.object());
    }
}

TEST(Notify, DirtyReachesEnclosingPatchersUpToTheFirstWithAFile)
{
    Patcher top, middle, inner;
    // A holding box for each level: the middle patcher has a file of its own.
    Patcher holders(patcher_json({testbox_json("m", 0, 0), testbox_json("i", 0, 0)}));
    top.get()->p_box = nullptr;
    middle.get()->p_box = box(holders, "m");
    box(holders, "m")->b_patcher = top;
    inner.get()->p_box = box(holders, "i");
    box(holders, "i")->b_patcher = middle;
    middle.get()->p_path = -5;
    RecordingView vt(top), vm(middle), vi(inner);
    jpatcher_updatedirty(inner);
    EXPECT_EQ(vi.keys("patchernotify"), (std::vector<std::string>{"dirty"}));
    EXPECT_EQ(vm.keys("patchernotify"), (std::vector<std::string>{"dirty"}));
    EXPECT_TRUE(vt.keys("patchernotify").empty());
    box(holders, "m")->b_patcher = holders;
    box(holders, "i")->b_patcher = holders;
    middle.get()->p_box = inner.get()->p_box = nullptr;
}

// Without a view a notification still marks the patcher changed, once,
// unless it only asks for repainting; the patcher's own are no change.
TEST(Notify, WithoutViewsAChangeStillMarksThePatcherDirty)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0, 1, 1)}, {}));
    t_jbox *a = box(p, "a");
    ASSERT_FALSE(p.get()->p_dirty);
    jpatcher_boxnotify(p, a, ps_redraw);
    jpatcher_patchernotify(p, gensym("attr_modified"));
    EXPECT_FALSE(p.get()->p_dirty);
    jpatcher_boxnotify(p, a, ps_hidden);
    EXPECT_TRUE(p.get()->p_dirty);
}

// A patcher loaded with no view passes its notifications by, but nothing a
// listener that comes later would hear: a view linked after the load hears
// every change from then on, cords and boxes alike, an object attached to
// the patcher hears its names, and the patcher turns dirty as it would with
// a view.
TEST(Notify, ListenersThatComeAfterALoadWithoutViewsHearEveryLaterChange)
{
    Patcher p(patcher_json({testbox_json("a", 0, 0, 1, 2), testbox_json("b", 60, 60, 2, 1)},
                           {cord_json("a", 0, "b", 0)}));
    ASSERT_FALSE(p.get()->p_dirty);
    t_jbox *a = box(p, "a"), *b = box(p, "b");
    t_jpatchline *loaded = jpatcher_getfirstline(p);
    RecordingView v(p);
    static std::vector<std::string> heard;
    heard.clear();
    static t_class *c = [] {
        t_class *made = class_new("zunlatelistener", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(made, (method) + [](t_object *, t_symbol *, t_symbol *msg, void *, void *) {
            heard.push_back(msg->s_name);
        }, "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    t_object *listener = (t_object *)object_alloc(c);
    object_attach_byptr(listener, p.get());

    t_atom av[5];
    atom_setobj(av, p.get());
    atom_setobj(av + 1, a);
    atom_setlong(av + 2, 1);
    atom_setobj(av + 3, b);
    atom_setlong(av + 4, 1);
    auto *made = (t_jpatchline *)object_new_typed(gensym("nobox"), ps_jpatchline, 5, av);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(v.keys("linenotify", made), (std::vector<std::string>{"linechanged", "newobject"}));
    EXPECT_TRUE(p.get()->p_dirty);

    v.notices().clear();
    jbox_setrect(a, ps_patching_rect, 10, 0, 100, 22);
    EXPECT_EQ(v.keys("boxnotify", a), (std::vector<std::string>{"patching_rect"}));
    // Newest cord first, as the cord list runs.
    EXPECT_EQ(v.keys("linenotify"), (std::vector<std::string>{"linechanged", "linechanged"}));
    ASSERT_EQ(v.notices().size(), 3u);
    EXPECT_EQ(v.notices()[1].object, (void *)made);
    EXPECT_EQ(v.notices()[2].object, (void *)loaded);

    object_attr_setsym(b, ps_varname, gensym("named"));
    EXPECT_EQ(v.keys("boxnotify", b), (std::vector<std::string>{"varname_set"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"varname_set"}));
    object_detach_byptr(listener, p.get());
    object_free(listener);
}
