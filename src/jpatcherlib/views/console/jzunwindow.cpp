// The console object: its class, making it with its queue and its locked
// patcher holding the table box, showing it (which makes it the console
// layer's sink for every line), closing its window, its font and saved
// rectangle, and shutting it down with its column widths written. The queue
// and the drain are in jzunwindow_queue.cpp, the commands in
// jzunwindow_commands.cpp.
#include "jpatcherlib/views/console/jzunwindow.h"
#include "jpatcherlib/views/console/jzunwindow_internal.h"
#include "jpatcherlib/views/console/jzunwindow_runtime.h"

#include <array>
#include <cmath>
#include <mutex>
#include <new>

#include "core/files/io/textpreferences.h"
#include "core/kernel/base/console_runtime.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/sched/clock.h"
#include "core/sched/qelem.h"
#include "core/sched/sysqelem.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/views/console/fontpanelclient_seam.h"
#include "jpatcherlib/views/console/postrow.h"
#include "jpatcherlib/views/console/reveal_seam.h"
#include "jpatcherlib/views/console/zunviewer.h"

// Keeps one console object in s_console and moves it between three states: made, shown and freed.
// jzunwindow_make builds the object and its patcher, jzunwindow_show opens the window and only
// then takes over the posted lines, and jzunwindow_shutdown writes the settings before freeing.
// The patcher can be freed while the console lives on; the notify method then clears the pointers
// and the next show builds a new patcher. The font and rectangle live outside the object under
// s_settings_lock, so they can be read and set with no console at all.
ZUN_SEAM_DEFINE(reveal, t_reveal_seam, k_reveal_seam_slots)
ZUN_SEAM_DEFINE(fontpanelclient, t_fontpanelclient_seam, k_fontpanelclient_seam_slots)

void jzunwindow_wakeclock(t_jzunwindow *x);
void jzunwindow_showkept(t_jzunwindow *x);

namespace {

t_class *s_jzunwindow_class = nullptr;
// Null before jzunwindow_make and again after jzunwindow_shutdown, so users of jzunwindow_get must
// check it.
t_jzunwindow *s_console = nullptr;

// The saved window rectangle and the console font, fed by the preferences.
std::mutex s_settings_lock;
// Left, top, width and height, in the order of t_rect: a window 475 wide and 480 high at (730,
// 100) until another rectangle is saved.
std::array<double, 4> s_rect = {730, 100, 475, 480};
// Null until a font is chosen; fontname_now answers "Arial" in its place, so readers go through
// that function and not this variable.
t_symbol *s_fontname = nullptr;
double s_fontsize = 12.0;

constexpr const char *k_settings_file = "zunwindow.zunpref";

t_symbol *fontname_now(void)
{
    // The mutex is not recursive: neither this function nor jzunwindow_fontsize may be called by
    // code that already holds it.
    std::lock_guard<std::mutex> guard(s_settings_lock);
    return s_fontname ? s_fontname : gensym("Arial");
}

// ---- The console layer's sink

void sink(void *ctx, t_object *x, long kind, long code, const char *text)
{
    jzunwindow_post((t_jzunwindow *)ctx, x, kind, code, text);
}

void become_sink(t_jzunwindow *x)
{
    if (x->z_sink)
        return;
    // Set before the sink is installed, so the waiting lines are handed over once only, however
    // often the window is shown. jzunwindow_free reads the same flag to know whether there is a
    // sink to take away.
    x->z_sink = true;
    // Lines posted before the console existed come first, in their order.
    console_set_sink({sink, x}, true);
}

// ---- Settings file

t_dictionary *read_settings(void)
{
    // Null when there is no folder or no readable file; the table then keeps the widths it was
    // made with. The caller owns the dictionary that comes back.
    short path = 0;
    t_dictionary *d = nullptr;
    if (preferences_path(nullptr, 0, &path) != 0)
        return nullptr;
    if (dictionary_read(k_settings_file, path, &d) != ERR_NONE)
        return nullptr;
    return d;
}

void write_settings(t_dictionary *d)
{
    short path = 0;
    // With no dictionary nothing is written, so an existing file stays as it was.
    if (!d || preferences_path(nullptr, 1, &path) != 0)
        return;
    dictionary_write(d, k_settings_file, path);
}

// Replaces the saved settings with the table's column widths now.
void take_column_widths(t_jzunwindow *x)
{
    // Without a table or its model, or when the model gives no dictionary, the widths taken
    // earlier stay in z_settings and are the ones written at shutdown.
    t_zunviewer *viewer = jzunwindow_viewer(x);
    if (!viewer || !viewer->z_dv)
        return;
    t_dictionary *d = nullptr;
    jdataview_savecolumnwidths(viewer->z_dv, &d);
    if (!d)
        return;
    if (x->z_settings)
        object_free(x->z_settings);
    // The console owns this dictionary from here on; it is freed at the next replacement or in
    // jzunwindow_free.
    x->z_settings = d;
}

// ---- The class

void jzunwindow_notify(t_jzunwindow *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != gensym("free"))
        return;
    // The patcher went away by another path than jzunwindow_free, which detaches before it frees.
    // The table box goes with its patcher, so both pointers are cleared, and a null z_patcher is
    // what makes the next jzunwindow_show build a new one.
    if (sender == x->z_patcher) {
        object_detach_byptr(x, x->z_patcher);
        x->z_patcher = nullptr;
        x->z_viewer = nullptr;
    } else if (sender == x->z_viewer) {
        // Only the table is gone: the patcher stays, and jzunwindow_viewer answers null from now
        // on.
        object_detach_byptr(x, x->z_viewer);
        x->z_viewer = nullptr;
    }
}

void *jzunwindow_new(void)
{
    auto *x = (t_jzunwindow *)object_alloc(s_jzunwindow_class);
    if (!x)
        return nullptr;
    // object_alloc runs no C++ constructors, so the members that need one are built in place here,
    // before the queue elements and the clock that lead to code using them. Each unique_ptr,
    // string and deque built here needs its matching destructor call in jzunwindow_free.
    new (&x->z_ring) std::unique_ptr<t_zunring>(std::make_unique<t_zunring>());
    new (&x->z_pending) std::string();
    new (&x->z_kept) std::deque<t_zunkept>();
    new (&x->z_nextwakeup) std::atomic<double>(0.0);
    new (&x->z_wakepending) std::atomic<int32_t>(0);
    // Room taken once up front, so that the text can grow to JZUNWINDOW_PENDING bytes without
    // another allocation.
    x->z_pending.reserve(JZUNWINDOW_PENDING);
    x->z_pendingname = gensym("");
    x->z_displayqelem = qelem_new(x, (method)jzunwindow_qfn);
    qelem_setowner(x->z_displayqelem, (t_object *)x);
    // A second way into the same drain, jzunwindow_qfn; the lambda only drops the extra argument
    // that this kind of callback receives.
    x->z_redrawdrain =
        sysqelem_new(x, (method) + [](void *arg, void *) { jzunwindow_qfn((t_jzunwindow *)arg); }, nullptr, nullptr);
    x->z_wakeclock = clock_new_withscheduler(x, (method)jzunwindow_wakeclock, nullptr);
    return x;
}

void jzunwindow_free(t_jzunwindow *x)
{
    // The sink goes first, so that no new line is sent to an object being taken apart. The clock
    // and both queue elements follow, since their callbacks use the members destroyed at the end.
    if (x->z_sink)
        console_set_sink({nullptr, nullptr}, false);
    clock_free(x->z_wakeclock);
    if (x->z_redrawdrain)
        object_free(x->z_redrawdrain);
    qelem_free(x->z_displayqelem);
    if (t_object *p = x->z_patcher) {
        // Detached before it is freed, so the console does not get the patcher's "free" in the
        // middle of its own teardown. The pointers are cleared before object_free for the same
        // reason: nothing called from there finds a half-freed patcher through them.
        object_detach_byptr(x, p);
        if (x->z_viewer)
            object_detach_byptr(x, x->z_viewer);
        x->z_patcher = nullptr;
        x->z_viewer = nullptr;
        object_free(p);
    }
    if (x->z_settings)
        object_free(x->z_settings);
    // The counterparts of the placement news in jzunwindow_new; the two atomics need none, as
    // their destructors do nothing.
    x->z_ring.~unique_ptr();
    x->z_pending.~basic_string();
    x->z_kept.~deque();
}

// ---- The patcher

t_dictionary *patcher_dictionary(const t_rect *r)
{
    // The caller owns the result and frees it once the patcher has been made from it.
    t_dictionary *d = dictionary_new();
    t_atom rect[4];
    atom_setfloat(rect, r->x);
    atom_setfloat(rect + 1, r->y);
    atom_setfloat(rect + 2, r->width);
    atom_setfloat(rect + 3, r->height);
    dictionary_appendatoms(d, gensym("defrect"), 4, rect);
    dictionary_appendsym(d, gensym("title"), gensym("Zun"));
    t_atom bg[4];
    for (int i = 0; i < 3; i++)
        atom_setfloat(bg + i, 0.999);
    atom_setfloat(bg + 3, 1);
    dictionary_appendatoms(d, gensym("bgcolor"), 4, bg);
    dictionary_appendlong(d, gensym("presentation"), 0);
    dictionary_appendsym(d, gensym("toolbarid"), gensym("zunwindow"));
    // Must be the same name as the "varname" that viewer_dictionary gives the table box; that is
    // how the patcher finds the box to focus.
    dictionary_appendsym(d, gensym("defaultfocusbox"), gensym("thezunviewer"));
    return d;
}

// The table box's dictionary, from values: a font name is never read as text.
t_dictionary *viewer_dictionary(const t_rect *r)
{
    t_dictionary *box = dictionary_new();
    dictionary_appendsym(box, gensym("zunclass"), gensym("zunviewer"));
    t_atom rect[4];
    // The box starts at the patcher's origin and has the window's size: a saved rectangle of 730,
    // 100, 475, 480 gives a box of 0, 0, 475, 480.
    atom_setfloat(rect, 0);
    atom_setfloat(rect + 1, 0);
    atom_setfloat(rect + 2, r->width);
    atom_setfloat(rect + 3, r->height);
    dictionary_appendatoms(box, gensym("patching_rect"), 4, rect);
    t_symbol *font = fontname_now();
    double size = jzunwindow_fontsize();
    dictionary_appendsym(box, gensym("fontname"), font);
    dictionary_appendfloat(box, gensym("fontsize"), size);
    dictionary_appendlong(box, gensym("rowheight"), jzunwindow_rowheight(font, size));
    dictionary_appendsym(box, gensym("varname"), gensym("thezunviewer"));
    t_dictionary *outer = dictionary_new();
    // The outer dictionary takes over the inner one, so make_viewer frees just the outer.
    dictionary_appenddictionary(outer, gensym("box"), (t_object *)box);
    return outer;
}

t_object *make_viewer(t_jzunwindow *x, const t_rect *r)
{
    t_dictionary *d = viewer_dictionary(r);
    t_atom arg, rv;
    atom_setobj(&arg, d);
    // Preset to null, so that a call that leaves the result alone reads as a failure below.
    atom_setobj(&rv, nullptr);
    jpatcher_newobject((t_jpatcher *)x->z_patcher, nullptr, 1, &arg, &rv);
    object_free(d);
    auto *box = (t_object *)atom_getobj(&rv);
    // A box of any other class counts as no table, which is what lets jzunwindow_viewer cast
    // z_viewer without checking.
    return box && object_classname(box) == gensym("zunviewer") ? box : nullptr;
}

} // namespace

// Answers false only when the patcher itself could not be made. A missing table still gives true,
// with an error posted and z_viewer null: the window can open, and the functions that need the
// table test for it.
bool jzunwindow_makepatcher(t_jzunwindow *x, const t_rect *r)
{
    t_dictionary *d = patcher_dictionary(r);
    t_atom arg;
    atom_setobj(&arg, d);
    auto *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
    object_free(d);
    if (!p)
        return false;
    object_attr_setlong(p, gensym("locked"), 1);
    object_attr_setlong(p, gensym("enablehscroll"), 0);
    object_attr_setlong(p, gensym("enablevscroll"), 0);
    // Registered so that the console hears the patcher's "free".
    object_attach_byptr_register(x, p, gensym("nobox"));
    x->z_patcher = p;
    x->z_openrow = nullptr;
    if (auto set = fontpanelclient_seam().setfontinfo)
        set((t_object *)x, fontname_now(), jzunwindow_fontsize(), 0);
    x->z_viewer = make_viewer(x, r);
    if (!x->z_viewer) {
        zun::error("could not make zunviewer");
        return true;
    }
    // Attached so that jzunwindow_notify hears when the box is freed and clears z_viewer.
    object_attach_byptr(x, x->z_viewer);
    jzunwindow_showkept(x);
    return true;
}

t_jzunwindow *jzunwindow_get(void)
{
    return s_console;
}

t_zunviewer *jzunwindow_viewer(t_jzunwindow *x)
{
    return x && x->z_viewer ? (t_zunviewer *)x->z_viewer : nullptr;
}

void jzunwindow_initclass(void)
{
    if (s_jzunwindow_class)
        return;
    // The table's class comes first, because making a console makes a "zunviewer" box.
    zunviewer_initclass();
    t_class *c = class_new("jzunwindow", (method)jzunwindow_new, (method)jzunwindow_free, sizeof(t_jzunwindow),
                           nullptr, 0);
    class_addmethod(c, (method)jzunwindow_notify, "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jzunwindow_patcherview_invis, "patcherview_invis", ATOMTYPE_CANT, 0);
    jzunwindow_addcommands(c);
    class_register(gensym("nobox"), c);
    s_jzunwindow_class = c;
}

t_jzunwindow *jzunwindow_make(void)
{
    if (s_console)
        return s_console;
    jzunwindow_initclass();
    auto *x = (t_jzunwindow *)object_new(gensym("nobox"), gensym("jzunwindow"));
    if (!x)
        return nullptr;
    // Stored before the patcher is built, so a call back into jzunwindow_make during the building
    // gets this object and does not make a second console.
    s_console = x;
    t_rect r;
    jzunwindow_getsavedrect(&r);
    // The result is not needed here: when it fails, z_patcher stays null and jzunwindow_show tries
    // again.
    jzunwindow_makepatcher(x, &r);
    x->z_settings = read_settings();
    return x;
}

void jzunwindow_show(void)
{
    t_jzunwindow *x = jzunwindow_make();
    if (!x)
        return;
    t_rect r;
    jzunwindow_getsavedrect(&r);
    if (x->z_patcher || jzunwindow_makepatcher(x, &r)) {
        t_zunviewer *viewer = jzunwindow_viewer(x);
        // Only before a closed window opens: an open one keeps the widths the user has dragged,
        // even when it is shown again.
        if (!jpatcher_get_firstview((t_jpatcher *)x->z_patcher) && x->z_settings && viewer && viewer->z_dv)
            jdataview_restorecolumnwidths(viewer->z_dv, x->z_settings);
        object_method(x->z_patcher, gensym("vis"));
        if (!x->z_embedded) {
            // Sent once for each opening; jzunwindow_patcherview_invis resets z_embedded when the
            // window closes.
            jpatcher_patchernotify((t_jpatcher *)x->z_patcher, gensym("imbed"));
            x->z_embedded = 1;
        }
        if (t_object *view = jpatcher_get_firstview((t_jpatcher *)x->z_patcher)) {
            object_attr_setobj(view, gensym("owner"), (t_object *)x);
            object_attr_setlong(view, gensym("listwindow"), 0);
        }
    }
    // Reached even when no patcher could be made, so lines are collected from the first show on,
    // table or not.
    become_sink(x);
    __atomic_store_n(&g_zun_startupwind, 1, __ATOMIC_RELAXED);
}

// A quit closes every window while the zun object's "quitting" is on,
// before the quit itself goes ahead.
static bool application_quitting()
{
    // Null when nothing is bound to the symbol; the shell's own answer then decides alone.
    t_object *zun = gensym("zun")->s_thing;
    if (zun && object_attr_getlong(zun, gensym("quitting")))
        return true;
    auto quitting = shell_seam().quitting;
    return quitting && quitting();
}

void jzunwindow_patcherview_invis(t_jzunwindow *x, t_object *view)
{
    x->z_embedded = 0;
    double rect[4];
    if (view && object_attr_getdouble_array(view, gensym("rect"), 4, rect) == 4) {
        t_rect r = {rect[0], rect[1], rect[2], rect[3]};
        // Saved in two places: the settings serve a patcher made later, while "defrect" serves
        // this patcher, which outlives its window and may open again. A view that does not give
        // all four numbers changes neither.
        jzunwindow_setsavedrect(&r);
        if (x->z_patcher)
            object_attr_setdouble_array(x->z_patcher, gensym("defrect"), 4, rect);
    }
    take_column_widths(x);
    // A window closed by a quit keeps the 1 that jzunwindow_show stored; only one closed while the
    // program goes on is recorded as closed.
    if (!application_quitting())
        __atomic_store_n(&g_zun_startupwind, 0, __ATOMIC_RELAXED);
}

void jzunwindow_shutdown(void)
{
    t_jzunwindow *x = s_console;
    if (!x)
        return;
    // A window still open at quit gives its widths now: they would be lost.
    if (jzunwindow_viewer(x) && x->z_patcher && jpatcher_get_firstview((t_jpatcher *)x->z_patcher))
        take_column_widths(x);
    // Must come before object_free, which frees z_settings too. For a window closed earlier these
    // are the widths taken at its closing, or those read from the file.
    write_settings(x->z_settings);
    // Cleared first, so that code run by the freeing finds no console through jzunwindow_get.
    s_console = nullptr;
    object_free(x);
}

void post_getpos(short *row, short *col)
{
    if (row)
        *row = 0;
    if (col)
        *col = 0;
}

// ---- Font and rectangle

t_symbol *jzunwindow_fontname(void)
{
    return fontname_now();
}

double jzunwindow_fontsize(void)
{
    std::lock_guard<std::mutex> guard(s_settings_lock);
    return s_fontsize;
}

long jzunwindow_rowheight(t_symbol *name, double size)
{
    t_jfont *font = jfont_create(name ? name->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL,
                                 size);
    if (!font)
        return (long)(size * 1.33);
    t_jgraphics_font_extents e;
    jfont_extents(font, &e);
    jfont_destroy(font);
    // Both steps cut off the fraction: a font height of 13.8 becomes 13, times 1.33 is 17.29,
    // giving rows of 17. Without a font the size stands in for the height: 12 gives 15.96, so 15.
    return (long)((double)(long)e.height * 1.33);
}

// A null name or a size of 0 or less leaves that part as it is: (null, 14) changes the size alone.
// Without a table the choice is still kept, and viewer_dictionary uses it for the next one.
void jzunwindow_setfont(t_jzunwindow *x, t_symbol *name, double size)
{
    {
        // The inner block ends the lock before fontname_now and jzunwindow_fontsize take it again;
        // holding it across them would deadlock.
        std::lock_guard<std::mutex> guard(s_settings_lock);
        if (size > 0)
            s_fontsize = size;
        if (name)
            s_fontname = name;
    }
    if (t_zunviewer *viewer = jzunwindow_viewer(x)) {
        t_symbol *font = fontname_now();
        double now = jzunwindow_fontsize();
        zunviewer_setfont(viewer, font, now, jzunwindow_rowheight(font, now));
    }
}

void jzunwindow_getsavedrect(t_rect *r)
{
    std::lock_guard<std::mutex> guard(s_settings_lock);
    *r = {s_rect[0], s_rect[1], s_rect[2], s_rect[3]};
}

void jzunwindow_setsavedrect(const t_rect *r)
{
    std::lock_guard<std::mutex> guard(s_settings_lock);
    s_rect = {r->x, r->y, r->width, r->height};
}

void jzunwindow_getrect(t_rect *r)
{
    t_jzunwindow *x = s_console;
    // The open window's rectangle wins, as the saved one is only brought up to date when the
    // window closes. With no console, no patcher, no view or an incomplete answer the saved one is
    // given, so r is filled on every path.
    t_object *view = x && x->z_patcher ? jpatcher_get_firstview((t_jpatcher *)x->z_patcher) : nullptr;
    double rect[4];
    if (view && object_attr_getdouble_array(view, gensym("rect"), 4, rect) == 4) {
        *r = {rect[0], rect[1], rect[2], rect[3]};
        return;
    }
    jzunwindow_getsavedrect(r);
}
