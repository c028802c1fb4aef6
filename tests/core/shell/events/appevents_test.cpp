// Application events: activation resumes and suspends the scheduler and is
// passed on to the system, the font panel's choice becomes the zun object's
// font-panel attributes (converted to UTF-8), and a font name that could not
// be read is reported.
#include <gtest/gtest.h>

#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"
#include "core/shell/events/appevents.h"
#include "core/shell/zun/zun.h"
#include "console_capture.h"

namespace {

// Each test fills a t_appevent by hand, gives it to app_eventhandler, and checks both the answer
// and what changed elsewhere. Activation is observed through g_sched_suspendoutlet, pointed at an
// outlet wired to a Cell whose "int" method appends to g_suspend. The font tests read the
// attributes of the one zun object they share.
std::vector<long> g_suspend;

struct Cell {
    t_object ob;
};

void cell_int(Cell *, t_atom_long n)
{
    g_suspend.push_back(n);
}

t_class *cell_class()
{
    // The static makes and registers the class on the first call only; later calls reuse it.
    static t_class *c = [] {
        t_class *k = class_new("appeventstest_cell", nullptr, nullptr, sizeof(Cell), nullptr, 0);
        class_addmethod(k, (method)cell_int, "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_appevent event(long kind)
{
    // Zeroing matters: a field the test leaves alone, such as a "has" flag or the error, then
    // reads as absent.
    t_appevent e = {};
    e.e_kind = kind;
    return e;
}

TEST(AppEvents, ActivationMovesTheSchedulerAndIsPassedOnToTheSystem)
{
    ASSERT_TRUE(app_installed());
    t_object *owner = (t_object *)object_alloc(cell_class());
    t_object *cell = (t_object *)object_alloc(cell_class());
    t_outlet *o = outlet_new(owner, nullptr);
    outlet_add(o, cell);
    g_sched_suspendoutlet = o;
    for (long kind : {APPEVENT_DEACTIVATED, APPEVENT_ACTIVATED, APPEVENT_MENUTARGET, APPEVENT_MENUCLOSED}) {
        t_appevent e = event(kind);
        EXPECT_EQ(app_eventhandler(nullptr, &e, nullptr), APPEVENT_NOTHANDLED) << kind;
    }
    // The log is compared after both the events and this call: deactivation gave 0, activation 1,
    // and the two menu events nothing.
    sched_dequeue();
    EXPECT_EQ(g_suspend, (std::vector<long>{0, 1}));   // suspended, then resumed
    // Cleared before the owner goes, so the global is not left pointing at a freed object's
    // outlet.
    g_sched_suspendoutlet = nullptr;
    object_free(owner);
    object_free(cell);
}

TEST(AppEvents, TheFontPanelsChoiceBecomesTheZunObjectsAttributes)
{
    t_appevent e = event(APPEVENT_FONTSELECTION);
    const char macroman[] = "Caf\x8e Sans";   // "Café Sans" in Mac Roman
    e.e_fontname = macroman;
    // The count leaves out the terminating zero: 9 bytes here, which become 10 in UTF-8 because
    // the accented letter takes two.
    e.e_fontnamelength = (long)sizeof macroman - 1;
    e.e_hasfontsize = 1;
    e.e_fontsize = 14;
    e.e_hasfontcolor = 1;
    // Components are 16-bit, so 65535 becomes 1.0. The middle one stays 0 from event(), and the
    // fourth attribute value is 1.0 without being set here.
    e.e_fontcolor[0] = 65535;
    e.e_fontcolor[2] = 65535;
    EXPECT_EQ(app_eventhandler(nullptr, &e, nullptr), 0);
    t_object *zun = zun_object();
    // gensym gives one symbol per text, so comparing pointers compares names.
    EXPECT_EQ(object_attr_getsym(zun, gensym("fontpanelfontname")), gensym("Caf\xc3\xa9 Sans"));
    EXPECT_EQ(object_attr_getfloat(zun, gensym("fontpanelfontsize")), 14);
    double rgba[4] = {};
    object_attr_getdouble_array(zun, gensym("fontpanelfontcolor"), 4, rgba);
    EXPECT_EQ(rgba[0], 1.0);
    EXPECT_EQ(rgba[1], 0.0);
    EXPECT_EQ(rgba[2], 1.0);
    EXPECT_EQ(rgba[3], 1.0);
}

TEST(AppEvents, AFontNameThatCannotBeReadIsReportedAndNothingElseApplies)
{
    t_object *zun = zun_object();
    // A start of 12 differs from the event's 30, so a size applied despite the error would show.
    object_attr_setfloat(zun, gensym("fontpanelfontsize"), 12);
    ConsoleCapture console;
    t_appevent e = event(APPEVENT_FONTSELECTION);
    e.e_fonterror = -5;
    e.e_hasfontsize = 1;
    e.e_fontsize = 30;
    EXPECT_EQ(app_eventhandler(nullptr, &e, nullptr), APPEVENT_NOTHANDLED);
    EXPECT_TRUE(console.contains(POST_KIND_ERROR, "ATSUFindFontName err -5"));
    EXPECT_EQ(object_attr_getfloat(zun, gensym("fontpanelfontsize")), 12);
}

} // namespace
