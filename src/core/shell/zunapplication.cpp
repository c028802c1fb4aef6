// The application object "zunapplication": its main-loop timer, which runs
// the tick and follows the zun object's "eventinterval", the nested "run"
// loops of the message debugger and the final quit of the toolkit. Also the
// older nested loop (app_run, app_quit) and the message-trace switch.
#include "core/shell/zunapplication.h"

#include <memory>
#include <vector>

#include "core/kernel/threads/systhread.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/seams/wiretap_seam.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/toolkit/mainloop_internal.h"
#include "core/shell/tick.h"
#include "core/shell/zun/zun.h"
#include "core/sched/defer.h"

namespace {

t_class *s_class = nullptr;
t_zunapplication *s_app = nullptr;

MainLoopTimer *timer_of(t_zunapplication *x)
{
    return static_cast<MainLoopTimer *>(x->eventtimer);
}

t_zunapplication *zunapplication_new(void)
{
    auto *x = (t_zunapplication *)object_alloc(s_class);
    if (!x)
        return nullptr;
    x->runlevel = 0;
    x->eventtimer = nullptr;
    gensym("zunapplication")->s_thing = (t_object *)x;
    if (t_object *zun = zun_object())
        object_attach_byptr(x, zun);
    return x;
}

// Never freed: it lives as long as the program.
void zunapplication_free(t_zunapplication *)
{
}

void rearm_deferred(void *x, t_symbol *, short, t_atom *)
{
    zunapplication_setupeventtimer((t_zunapplication *)x);
}

bool names_eventinterval(void *attr)
{
    if (!attr)
        return false;
    return object_method(attr, gensym("getname")) == (void *)gensym("eventinterval");
}

} // namespace

// ---- the class and the object ----

void zunapplication_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("zunapplication", (method)zunapplication_new, (method)zunapplication_free,
                           sizeof(t_zunapplication), nullptr, 0);
    class_addmethod(c, as_method(zunapplication_run), "run", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(zunapplication_quit), "quit", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(zunapplication_notify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_class = c;
}

t_zunapplication *zunapplication_init(void)
{
    if (s_app)
        return s_app;
    zunapplication_initclass();
    s_app = (t_zunapplication *)object_new(gensym("nobox"), gensym("zunapplication"));
    if (s_app)
        zunapplication_setupeventtimer(s_app);
    return s_app;
}

t_zunapplication *zunapplication_get(void)
{
    return s_app;
}

// ---- messages ----

long zunapplication_run(t_zunapplication *x)
{
    if (!x)
        return 0;
    int32_t mine = ++x->runlevel;
    mainloop_run_nested([x, mine] { return x->runlevel == mine; });
    // Left without a "quit" (the application quit, or there is no loop to
    // run): the level this loop added goes with it.
    if (x->runlevel == mine)
        x->runlevel--;
    return 0;
}

long zunapplication_quit(t_zunapplication *x, long flag)
{
    if (!x)
        return 0;
    if (x->runlevel > 0)
        x->runlevel--;
    else if ((short)flag)
        mainloop_quit_application();
    return 0;
}

long zunapplication_notify(t_zunapplication *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!x || msg != gensym("attr_modified") || !sender || sender != zun_object() || !names_eventinterval(data))
        return 0;
    // A clock in overdrive may change the interval on the timer thread; the
    // timer belongs to the main thread.
    defer(x, (method)rearm_deferred, nullptr, 0, nullptr);
    return 0;
}

// ---- the timer ----

void zunapplication_setupeventtimer(t_zunapplication *x)
{
    if (!x)
        return;
    zunapplication_destroyeventtimer(x);
    t_object *zun = zun_object();
    long interval = zun ? (long)object_attr_getlong(zun, gensym("eventinterval")) : 1;
    if (interval <= 0)
        interval = 1;
    auto timer = std::make_unique<MainLoopTimer>(zun_tick);
    timer->start(1, interval);
    x->eventtimer = timer.release();
}

void zunapplication_destroyeventtimer(t_zunapplication *x)
{
    if (!x || !x->eventtimer)
        return;
    delete timer_of(x);
    x->eventtimer = nullptr;
}

long zunapplication_timerperiod(t_zunapplication *x)
{
    return x && x->eventtimer ? timer_of(x)->period() : 0;
}

// ---- the older nested loop ----

namespace {

// One flag per running loop, innermost last.
std::vector<bool> s_app_loops;

} // namespace

void app_run(void)
{
    size_t level = s_app_loops.size();
    s_app_loops.push_back(false);
    mainloop_run_nested([level] { return !s_app_loops[level]; });
    s_app_loops.resize(level);
}

void app_quit(short force)
{
    if (s_app_loops.empty() || (!force && s_app_loops.size() <= 1))
        return;
    s_app_loops.back() = true;
}

// ---- the message-trace switch ----

void trace_enable(long on)
{
    auto *zun = (t_zun *)zun_object();
    long tracing = msg_debug_gettracing();
    if (on) {
        zun_lockoverdrive(zun, 0);
        if (tracing)
            return;
    }
    if ((on != 0) == (tracing != 0))
        return;
    if (!on && msg_debug_canstep()) {
        msg_debug_autocontinue();
        return;
    }
    msg_debug_settracing(on);
    if (const auto redraw = wiretap_seam().redraw)
        redraw();
    if (!on)
        zun_unlockoverdrive(zun, 0);
}
