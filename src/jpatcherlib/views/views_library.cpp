// The box views' library's start-up and shutdown steps and its init and
// free pair. The program's start-up names these steps in its own table.
#include "jpatcherlib/views/views_library_runtime.h"

#include "core/kernel/base/console_runtime.h"
#include "core/kernel/seams/window_seam.h"
#include "jpatcherlib/views/box/jbox_layer_internal.h"
#include "jpatcherlib/views/mgraphics/mgraphics.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/containers/object_attr.h"
#include "jpatcherlib/views/windows/jwind.h"
#include "jpatcherlib/views/windows/jwind_internal.h"
#include "jpatcherlib/views/input/localize.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"
#include "jpatcherlib/views/view/patcherview.h"
#include "jpatcherlib/views/dataview/DataViewComponent.h"
#include "jpatcherlib/views/dataview/tablecell_seam.h"
#include "jpatcherlib/views/colourpicker/swatches.h"
#include "jpatcherlib/views/dataview/jdatatest.h"
#include "jpatcherlib/views/dataview/tablecells.h"
#include "jpatcherlib/views/console/jzunwindow.h"
#include "core/kernel/base/post.h"
#include "jpatcherlib/patcher/drag/drop_seam.h"
#include "jpatcherlib/patcher/drag/jdrag_runtime.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"
#include "jpatcherlib/views/dataview/rowdrag_seam.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"
#include "jpatcherlib/views/input/jpopupmenu.h"
#include "jpatcherlib/views/qd/qd.h"
#include "jpatcherlib/views/tester/jgraphics_tester.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/views/view/refpage_seam.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/editing/PatchlineHandleComponent.h"
#include "jpatcherlib/views/editing/patchlinehandle_seam.h"
#include "jpatcherlib/views/editing/viewtools_seam.h"
#include "jpatcherlib/views/tools/BoxScalingComponent.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"

// Defined with the library, so that it is listed whatever of its askers a
// program links.
ZUN_SEAM_DEFINE(refpage, t_refpage_seam, k_refpage_seam_slots)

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

bool view_rect(t_object *view, t_rect *r)
{
    if (!view || !r || !object_attr_get(view, gensym("rect")))
        return false;
    double v[4] = {0, 0, 0, 0};
    if (object_attr_getdouble_array(view, gensym("rect"), 4, v) != 4)
        return false;
    *r = {v[0], v[1], v[2], v[3]};
    return true;
}

void view_setrect(t_object *view, const t_rect *r)
{
    if (view && r)
        object_attr_setdouble_array(view, gensym("rect"), 4, &r->x);
}

// The first visible view with a window frame that shows the patcher or,
// failing that, an enclosing one: its message bar shows the errors.
t_object *errorview(t_object *patcher, t_object **shown)
{
    for (auto *p = (t_jpatcher *)patcher; p; p = jpatcher_getparentpatcher(p))
        for (long i = 0; t_object *v = jpatcher_getnthview(p, i); i++)
            if (view_isvisible(v) && object_method(v, gensym("getframecomponent"), nullptr)) {
                if (shown)
                    *shown = (t_object *)p;
                return v;
            }
    return nullptr;
}

// The console opens only with a display: a headless run mirrors its lines
// to standard output and opens nothing.
void console_show(void)
{
    if (!console_headless())
        jzunwindow_show();
}

// A chosen menu or toolbar command for the window: 0 when handled.
long interface_process(long command, t_object *window)
{
    return jmenu_process(command, window);
}

// What the lower layers ask of windows that this library answers so far:
// the console, the window objects' services, closing the temporary windows, and the
// commands, clues and menu bar of the menus.
const t_window_seam *views_window_answers(void)
{
    static const t_window_seam table = [] {
        t_window_seam t{};
        t.console_show = console_show;
        t.topwindow_object = active_window_owner;
        t.view_setrect = view_setrect;
        t.view_isvisible = view_isvisible;
        t.errorview = errorview;
        t.view_rect = view_rect;
        t.window_count = jwind_getcount;
        t.window_at = jwind_getat;
        t.nextuntitled = jwind_nextuntitled;
        t.refreshall = refresh_all_windows;
        t.setactivelock = jwind_setactivelock;
        t.close_temporaries = jwind_close_temporaries;
        t.interface_process = interface_process;
        t.showcmdclue = jmenu_showcmdclue;
        t.menubar_show = sysmenu_showbar;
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
    jmenu_addviewcommands();
}

void window_class_step(void)
{
    if (!console_headless())
        jwind_initclass();
}

// The windows' services; the menus' chosen commands go to the command system.
void window_seam_step(void)
{
    window_seam_install(views_window_answers());
    jmenu_install_platform_commands();
}

// Popup menus and tooltips go, and the menu bar leaves the windows before
// they and the toolkit go.
void close_temporaries_step(void)
{
    BoxComponent::hideCaption();
    jwind_close_temporaries();
    sysmenu_closebar();
}

// The names of undoable edits from the "transactions" table of the interface
// labels; a key the table lacks is named by itself, as the controller does
// while the slot is empty. The stored box prototypes are not this library's
// to answer.
const char *transaction_text(t_symbol *key)
{
    static t_symbol *const transactions = gensym("transactions");
    const char *text = nullptr;
    return localize_lookupstring(transactions, key, &text) == 0 ? text : nullptr;
}

// The label of the interface command of that name, for edits named by a
// menu command.
const char *command_label(t_symbol *command)
{
    t_jcommand *c = jcommand_lookup(command);
    return c ? c->c_label->s_name : nullptr;
}

void edit_seam_step(void)
{
    static const t_edit_seam table = [] {
        t_edit_seam t{};
        t.command_label = command_label;
        t.transaction_text = transaction_text;
        return t;
    }();
    edit_seam_install(&table);
}

// Table models show as tables in the patcher views that show their boxes,
// with cell components editing their cells.
void dataview_seam_step(void)
{
    static const t_dataview_seam table = [] {
        t_dataview_seam t{};
        t.makeview = DataViewComponent::makeView;
        return t;
    }();
    dataview_seam_install(&table);
    static const t_tablecell_seam cells = [] {
        t_tablecell_seam t{};
        t.newcomponent = tablecell_newcomponent;
        return t;
    }();
    tablecell_seam_install(&cells);
}

// A drop asks which keys are held (Option picks another action) and shows
// the offered actions as a menu at the drop point.
long drop_actionmenu(long count, const char *const *descriptions, long x, long y)
{
    t_jpopupmenu *menu = jpopupmenu_create();
    for (long i = 0; i < count; i++)
        jpopupmenu_additem(menu, (int)i + 1, descriptions[i] ? descriptions[i] : "", nullptr, 0, 0, nullptr);
    int chosen = jpopupmenu_popup(menu, t_pt{(double)x, (double)y}, 0);
    jpopupmenu_destroy(menu);
    return chosen;
}

void drop_seam_step(void)
{
    static const t_drop_seam table = [] {
        t_drop_seam t{};
        t.modifiers = jkeyboard_getcurrentmodifiers_realtime;
        t.actionmenu = drop_actionmenu;
        return t;
    }();
    drop_seam_install(&table);
}

// A row dragged out of a table travels as the text of a drag holding its
// object. The toolkit drags one row at a time and tells the table nothing
// when the drag ends, so the drag of the previous row goes when the next
// begins (a drop still using it frees it when done).
juce::String row_dragtext(t_object *o)
{
    static t_jdrag *s_last = nullptr;
    jdrag_release(s_last);
    s_last = jdrag_new();
    if (!s_last)
        return {};
    jdrag_addsource(s_last, o, nullptr);
    return juce::String(jdrag_tostring(s_last));
}

void rowdrag_seam_step(void)
{
    static const t_rowdrag_seam table = [] {
        t_rowdrag_seam t{};
        t.dragtext = row_dragtext;
        return t;
    }();
    rowdrag_seam_install(&table);
}

// The clue window's class, its built-in clues and preferences, and its
// answers to what the lower layers write into it. The window itself opens
// only when asked ("showclue", or at start-up by its preference).
void clue_showmessage(t_symbol *classname, t_symbol *element)
{
    jclue_writemessage(classname, element);
}

void clue_showtext(t_symbol *heading, t_symbol *text, long usertext)
{
    jclue_writetext(usertext, heading ? heading->s_name : "", text ? text->s_name : "");
}

bool clue_lookup(t_symbol *category, t_symbol *key, t_symbol **text, t_symbol **heading)
{
    const char *h = nullptr, *t = nullptr;
    if (jclue_getmessage(category, key, &h, &t) != 0)
        return false;
    if (text)
        *text = gensym(t);
    if (heading)
        *heading = gensym(h);
    return true;
}

void clue_getmessage(t_symbol *classname, t_symbol *element, t_symbol **heading, t_symbol **text)
{
    clue_lookup(classname, element, text, heading);
}

void jclue_step(void)
{
    jclue_initclass();
    static const t_cluewindow_seam table = [] {
        t_cluewindow_seam t{};
        t.showmessage = clue_showmessage;
        t.showtext = clue_showtext;
        t.clear = jclue_clear;
        t.getmessage = clue_getmessage;
        t.lookup = clue_lookup;
        return t;
    }();
    cluewindow_seam_install(&table);
}

// The tools the editing component shows: the scaling tool and the handles
// of a selected cord.
PatchlineHandleComponent *make_cord_handle(PatcherComponent *owner, PatchlineComponent *line, long pointIndex)
{
    return new PatchlineHandleComponent(owner, line, pointIndex);
}

void tools_seam_step(void)
{
    static const t_viewtools_seam tools = [] {
        t_viewtools_seam t{};
        t.togglescale = BoxScalingComponent::toggle;
        return t;
    }();
    viewtools_seam_install(&tools);
    static const t_patchlinehandle_seam handles = {make_cord_handle};
    patchlinehandle_seam_install(&handles);
}

// With a display the console opens at start-up when it was open at the
// last quit ("zunatstartup").
void zunwindow_atstartup_step(void)
{
    post_mayshow();
}

const t_zun_step k_startup[] = {
    {"mgraphics_initclass", mgraphics_initclass},   // drawing by messages, with the patchers' set-up
    {"qd_initclass", qd_initclass},                 // the old drawing layer's state
    {"jgraphics_tester_initclass", jgraphics_tester_initclass},   // the drawing demonstration box
    {"boxlayer_initclass", boxlayer_initclass},   // with the patchers' set-up
    {"patcherview_initclass", view_class_step},
    {"jwind_initclass", window_class_step},
    {"window_seam", window_seam_step},
    {"localize_init", localize_init},   // the interface labels
    {"edit_seam", edit_seam_step},      // the names of undoable edits, from those labels
    {"dataview_seam", dataview_seam_step},   // table models on screen
    {"drop_seam", drop_seam_step},           // the keys and menu of drops
    {"rowdrag_seam", rowdrag_seam_step},     // rows dragged out of tables
    {"jdatatest_initclass", jdatatest_initclass},   // the table test boxes
    {"fcb_initclass", fcb_initclass},
    {"jzunwindow_initclass", jzunwindow_initclass},   // the console's classes
    {"jclue_initclass", jclue_step},    // the clue window, its clues and preferences
    {"tools_seam", tools_seam_step},    // the scaling tool and the cord handles
    {"zunwindow_atstartup", zunwindow_atstartup_step},
};

const t_zun_step k_shutdown[] = {
    {"swatches_shutdown", swatches_shutdown},   // the colour pickers' swatches, when they changed
    {"jwind_close_temporaries", close_temporaries_step},    // popup menus, tooltips, the windows' menu bar
};

} // namespace

ZUN_LIBRARY_DEFINE(views, k_startup, k_shutdown)
