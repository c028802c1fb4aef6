// The quit sequence and the messages of the zun object that lead into it.
// The windows are reached through the window class "jwind" by name, so that
// quitting goes ahead without asking while no window system is built.
#include "core/shell/quit.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/dialogs/advise.h"
#include "core/shell/zun/zun.h"
#include "core/sched/defer.h"

char g_zun_quit = 0;

namespace {

bool s_inquit = false;

// The window class's own methods, called with plain arguments: "closeall"
// (flag) answers non-zero when the user cancelled; "iterate" (routine, value)
// calls the routine with the object each window shows, last window first.
typedef long (*t_closeall)(long flag);
typedef long (*t_iterate)(long (*routine)(t_object *, void *), void *value);

method window_class_method(const char *name)
{
    t_class *c = class_findbyname(gensym("nobox"), gensym("jwind"));
    return c ? class_method(c, gensym(name)) : nullptr;
}

// True when the windows are closed (or there is no window system).
bool close_all_windows()
{
    method closeall = window_class_method("closeall");
    return !closeall || ((t_closeall)closeall)(0) == 0;
}

void set_quitting(long value)
{
    if (t_object *zun = zun_object())
        object_attr_setlong(zun, gensym("quitting"), (t_atom_long)value);
}

void quit_deferred(void *, t_symbol *, short, t_atom *)
{
    wind_quit();
}

} // namespace

void wind_quit(void)
{
    if (s_inquit)
        return;
    s_inquit = true;
    if (msg_debug_intraceloop()) {
        advise_explain("Quitting is not possible now", "Before you can quit, you need to finish debugging", "OK",
                       nullptr, nullptr);
    } else {
        set_quitting(1);
        if (!close_all_windows()) {
            set_quitting(0);
        } else {
            g_zun_quit = 1;
            if (t_object *app = gensym("zunapplication")->s_thing)
                object_method(app, gensym("quit"), 1L);
        }
    }
    s_inquit = false;
}

long zun_quit(t_object *x, t_symbol *, long, t_atom *)
{
    defer(x, (method)quit_deferred, nullptr, 0, nullptr);
    return 0;
}

long zun_doquit(t_object *, t_symbol *, long, t_atom *)
{
    wind_quit();
    return 0;
}

long zun_quitlow(t_object *x, t_symbol *, long, t_atom *)
{
    defer_low(x, (method)quit_deferred, nullptr, 0, nullptr);
    return 0;
}

long zun_clean(t_object *)
{
    wind_allclean();
    return 0;
}

void wind_allclean(void)
{
    if (method iterate = window_class_method("iterate"))
        ((t_iterate)iterate)(wind_clean, nullptr);
}

long wind_clean(t_object *shown, void *)
{
    if (!shown)
        return 0;
    if (t_object *patcher = object_attr_getobj(shown, gensym("patcher")))
        object_attr_setchar(patcher, gensym("dirty"), 0);
    return 0;
}
