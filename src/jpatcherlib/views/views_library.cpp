// The box views' library's start-up and shutdown steps and its init and
// free pair. The program's start-up names these steps in its own table.
#include "jpatcherlib/views/views_library_runtime.h"

#include "core/kernel/base/console_runtime.h"
#include "core/kernel/seams/window_seam.h"
#include "jpatcherlib/views/jbox_layer_internal.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/containers/object_attr.h"
#include "jpatcherlib/views/jwind.h"
#include "jpatcherlib/views/jwind_internal.h"
#include "jpatcherlib/views/localize.h"
#include "jpatcherlib/views/patcherview.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"

namespace {

// Sends "refresh" to every window object, the last window first.
void refresh_all_windows(void)
{
    for (long i = jwind_getcount() - 1; i >= 0; i--)
        if (t_object *w = jwind_getat(i))
            object_method(w, gensym("refresh"));
}

// The object shown in the active window.
t_object *active_window_owner(void)
{
    t_object *w = jwind_getactive();
    return w ? object_attr_getobj(w, gensym("assoc")) : nullptr;
}

bool view_isvisible(t_object *view)
{
    return view && object_attr_getlong(view, gensym("visible")) != 0;
}

bool view_windowrect(t_object *view, t_rect *r)
{
    if (!view || !r || !object_attr_get(view, gensym("windowrect")))
        return false;
    double v[4] = {0, 0, 0, 0};
    if (object_attr_getdouble_array(view, gensym("windowrect"), 4, v) != 4)
        return false;
    *r = {v[0], v[1], v[2], v[3]};
    return true;
}

void view_setrect(t_object *view, const t_rect *r)
{
    if (view && r)
        object_attr_setdouble_array(view, gensym("rect"), 4, &r->x);
}

// What the lower layers ask of windows that this library answers so far:
// the window objects' services and closing the temporary windows.
const t_window_seam *views_window_answers(void)
{
    static const t_window_seam table = [] {
        t_window_seam t{};
        t.topwindow_object = active_window_owner;
        t.view_setrect = view_setrect;
        t.view_isvisible = view_isvisible;
        t.view_windowrect = view_windowrect;
        t.window_count = jwind_getcount;
        t.window_at = jwind_getat;
        t.nextuntitled = jwind_nextuntitled;
        t.refreshall = refresh_all_windows;
        t.setactivelock = jwind_setactivelock;
        t.close_temporaries = jwind_close_temporaries;
        return t;
    }();
    return &table;
}

// The view and window classes exist only with a display: without one no
// patcher is shown (showing it makes no view), so a headless run stays as
// it was. The view class sets the toolkit up; the window order's own
// connection to the X server opens before the toolkit's.
void view_class_step(void)
{
    if (console_headless())
        return;
    jwind_x11_prepare();
    patcherview_initclass();
}

void window_class_step(void)
{
    if (!console_headless())
        jwind_initclass();
}

void window_seam_step(void)
{
    window_seam_install(views_window_answers());
}

// The names of undoable edits from the "transactions" table of the interface
// labels; a key the table lacks is named by itself, as the controller does
// while the slot is empty. The command labels and the stored box prototypes
// are not this library's to answer.
const char *transaction_text(t_symbol *key)
{
    static t_symbol *const transactions = gensym("transactions");
    const char *text = nullptr;
    return localize_lookupstring(transactions, key, &text) == 0 ? text : nullptr;
}

void edit_seam_step(void)
{
    static const t_edit_seam table = [] {
        t_edit_seam t{};
        t.transaction_text = transaction_text;
        return t;
    }();
    edit_seam_install(&table);
}

const t_zun_step k_startup[] = {
    {"boxlayer_initclass", boxlayer_initclass},   // with the patchers' set-up
    {"patcherview_initclass", view_class_step},
    {"jwind_initclass", window_class_step},
    {"window_seam", window_seam_step},
    {"localize_init", localize_init},   // the interface labels
    {"edit_seam", edit_seam_step},      // the names of undoable edits, from those labels
};

const t_zun_step k_shutdown[] = {
    {"jwind_close_temporaries", jwind_close_temporaries},   // popup menus and tooltips
};

} // namespace

ZUN_LIBRARY_DEFINE(views, k_startup, k_shutdown)
