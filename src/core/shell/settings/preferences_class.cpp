// The shell's own preferences: the on/off options and valued preferences the
// zun class carries as attributes, with their labels, categories and editors,
// the accessors that keep each value where its reader looks, and the six
// built-in defaults. The zun class set-up and start-up call it.
#include "core/shell/settings/preferences.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "core/kernel/base/post.h"
#include "core/kernel/seams/window_seam.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/search/userchoice_runtime.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sched.h"
#include "core/sched/sysqelem.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "core/shell/zun/zun.h"
#include "core/shell/zun/zun_settings_internal.h"
#include "core/sched/defer.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "core/sched/timebase.h"
#include "core/shell/settings/preferences_internal.h"
#include "jpatcherlib/views/console/jzunwindow_runtime.h"

namespace {

// Raised while preferences_defaults runs: font names then do not reach the
// toolkit.
std::atomic<bool> s_defaults_raised{false};

// ---- on/off options ----

struct OnOff {
    // Serves as the attribute's name and as the row's identity: add_onoff interns it and
    // onoff_index looks it up, so two rows must not share a key.
    const char *key;
    const char *label;
    const char *category;
    // add_onoff puts this in place at class set-up, also through the row's setter when it has one.
    char initial;
    // Hides the option from display but not from the file: add_onoff passes saved as true whatever
    // stands here.
    bool hidden;
    long (*get)(void);      // where the value lives when a reader elsewhere owns it
    void (*set)(long);      // null with get: the option keeps its own flag
    void (*notify)(long);   // called after every change
};

// Notifier of "allwindowsactive". The seam's function may be unset, and then nothing happens here;
// the option still holds the new value, because onoff_set stores it before it notifies.
void windows_activelock(long on)
{
    if (auto lock = window_seam().setactivelock)
        lock(on);
}

// The row's getter reads g_zun_overdrive, so the preference reports the state held there and not a
// copy of the number passed in.
void overdrive_set(long on)
{
    zun_overdrive_requested(on);
    zun_overdrive(on);
}

// A row's position is its index into s_onoff and s_onoff_sym. Each row gives both get and set or
// neither: with set alone, onoff_set would hand the value to the setter while onoff_value went on
// reading the untouched byte in s_onoff.
const OnOff k_onoff[] = {
    {"overdrive", "Overdrive", "Scheduler", 0, false, [] { return (long)shared(g_zun_overdrive).load(); },
     overdrive_set, nullptr},
    {"allwindowsactive", "All Windows Active", "Interface", 0, false, nullptr, nullptr, windows_activelock},
    {"autofixwidth", "Auto Fix Width", "Font", 1, false, nullptr, nullptr, nullptr},
    {"segpatchcords", "Segmented Patch Cords", "Patching", 0, false, nullptr, nullptr, nullptr},
    {"assistance", "Assistance Bubbles", "Assistance", 1, false, nullptr, nullptr, nullptr},
    {"layoutbubbles", "Layout Bubbles", "Assistance", 1, false, nullptr, nullptr, nullptr},
    {"zunatstartup", "Zun Window at Startup", "Windows", 1, true,
     [] { return (long)shared(g_zun_startupwind).load(); },
     [](long v) { shared(g_zun_startupwind).store((char)v); }, nullptr},
    {"filebrowseratstartup", "File Browser at Startup", "Browser", 0, true, nullptr, nullptr, nullptr},
    {"floatdisplaycorrection", "Float Display Correction", "Interface", 1, false, nullptr, nullptr, nullptr},
    {"helpinlockedpatchers", "Help In Locked Patchers", "Assistance", 0, false, nullptr, nullptr, nullptr},
    {"savedialogshowsfilelocation", "Save Dialog Shows File Location", "Interface", 0, false,
     zun_savedialogfilepath_get, zun_savedialogfilepath_set, nullptr},
    {"autocompletion", "Object Box Autocompletion", "Patching", 1, false, nullptr, nullptr, nullptr},
    {"autoboxedit_patching", "Typing Automatically Edits Selected Box (patching mode)", "Patching", 0, false,
     [] { return zun_editflag_get("autoboxedit_patching"); },
     [](long v) { zun_editflag_set("autoboxedit_patching", v); }, nullptr},
    {"autoboxedit_presentation", "Typing Automatically Edits Selected Box (presentation mode)", "Patching", 0,
     false, [] { return zun_editflag_get("autoboxedit_presentation"); },
     [](long v) { zun_editflag_set("autoboxedit_presentation", v); }, nullptr},
    {"selecttextonclick_patching", "Edit Box on Click (patching mode)", "Patching", 0, false,
     [] { return zun_editflag_get("selecttextonclick_patching"); },
     [](long v) { zun_editflag_set("selecttextonclick_patching", v); }, nullptr},
    {"selecttextonclick_presentation", "Edit Box on Click (presentation mode)", "Patching", 0, false,
     [] { return zun_editflag_get("selecttextonclick_presentation"); },
     [](long v) { zun_editflag_set("selecttextonclick_presentation", v); }, nullptr},
    {"probeenable", "Probing", "Debugging", 0, false, nullptr, nullptr, nullptr},
    {"gridsnapdefault", "Snap to Grid (default for new patchers)", "Patching", 0, false, nullptr, nullptr, nullptr},
    {"gridshowdefault", "Show Grid (default for new patchers)", "Patching", 0, false, nullptr, nullptr, nullptr},
    {"politeautocompletion", "Polite Autocompletion", "Patching", 0, false, nullptr, nullptr, nullptr},
    {"savewatchpoints", "Save Watchpoints in Patcher", "Debugging", 0, false, nullptr, nullptr, nullptr},
    {"disableschedstop", "Disable Scheduler Stopping", "Debugging", 0, false, nullptr, nullptr, nullptr},
    {"checkencoding", "Attempt Text Encoding Conversion", "Font", 1, false, nullptr, nullptr, nullptr},
    {"fixwidthonfontchange", "Fix Width on Font Change", "Font", 1, false, nullptr, nullptr, nullptr},
    {"enablerefresh", "Enable Refresh", "Scheduler", 1, false, zun_refreshenabled_get, zun_refreshenabled_set,
     nullptr},
    // Off unless the user turns it on: native code found in a collective runs
    // with the user's rights, so the file layer loads it only when told, and
    // only the user's own preferences change it (userchoice.cpp).
    {"collectivenativecode", "Load Native Code from Collectives", "Security", 0, false, xpcoll_nativecodeallowed,
     xpcoll_allownativecode, nullptr},
};

// Sizes both arrays from the table, so a new row needs no other change here.
constexpr size_t k_onoff_count = std::size(k_onoff);
// One byte for each row, zero until add_onoff stores the initial value. Atomic because the
// accessors by name may be called from any thread.
std::atomic<char> s_onoff[k_onoff_count];
// The interned keys, written by add_onoff during class set-up and only read after that.
t_symbol *s_onoff_sym[k_onoff_count];

// One getter and one setter serve the whole table, and the attribute's name tells them which row
// is meant. Comparing pointers is enough because gensym returns the same symbol for the same text.
long onoff_index(t_attr *attr)
{
    for (size_t i = 0; i < k_onoff_count; i++)
        if (s_onoff_sym[i] == attr->name)
            return (long)i;
    // No such row: onoff_get then answers 0 and onoff_set changes nothing.
    return -1;
}

// Asks the owner of the value when the row names one, else reads the row's own byte. The index is
// not checked, so callers pass one below k_onoff_count.
long onoff_value(size_t i)
{
    return k_onoff[i].get ? k_onoff[i].get() : s_onoff[i].load();
}

// A getter's one atom, in storage the caller may have given.
template <typename T> t_err hand_out(long *ac, t_atom **av, T value)
{
    char alloc = 0;
    // Nonzero means there is no storage, so *av must not be written.
    if (atom_alloc(ac, av, &alloc))
        return ERR_OUT_OF_MEM;
    // The C++ type of the argument picks the kind of atom at compile time, which is why some
    // getters cast: (double)zun_sleep_get() yields a float atom where the bare integer would yield
    // a long one. A null symbol goes out as the empty symbol, so a font name that was never set
    // still gives a symbol atom.
    if constexpr (std::is_same_v<T, t_symbol *>)
        atom_setsym(*av, value ? value : gensym(""));
    else if constexpr (std::is_floating_point_v<T>)
        atom_setfloat(*av, value);
    else
        atom_setlong(*av, (t_atom_long)value);
    return ERR_NONE;
}

t_err onoff_get(t_object *, t_attr *attr, long *ac, t_atom **av)
{
    long i = onoff_index(attr);
    return hand_out(ac, av, i < 0 ? 0 : onoff_value((size_t)i));
}

// The order matters: find the row, ask whether the change is allowed, store, then notify. A
// refused or empty call leaves the value alone and notifies nobody.
t_err onoff_set(t_object *, t_attr *attr, long ac, t_atom *av)
{
    long i = onoff_index(attr);
    if (i < 0 || ac < 1 || !av)
        return ERR_NONE;
    // Stands before both ways of storing, so a refused key reaches neither the owner's setter nor
    // the byte here. preferences_startup holds a UserChoice while it restores the file, and the
    // values it applies pass through this same test.
    if (!userchoice_mayset(k_onoff[i].key))
        return ERR_GENERIC;
    const OnOff &o = k_onoff[i];
    // Keeps the low byte, so 257 becomes 1 and 256 becomes 0. Narrowing once, up here, makes the
    // setter, the stored byte and the notifier see the same number.
    long value = (char)atom_getlong(av);
    if (o.set)
        o.set(value);
    else
        s_onoff[i] = (char)value;
    // Comes after the store, so a notifier that reads the option back gets the new value. The old
    // value is not compared: setting 1 over 1 notifies again.
    if (o.notify)
        o.notify(value);
    return ERR_NONE;
}

// ---- valued preferences ----

std::atomic<float> s_default_fontsize{12};
// Null until first set; hand_out turns that into the empty symbol for readers.
std::atomic<t_symbol *> s_system_fontname{nullptr};
std::atomic<t_symbol *> s_fallback_fontname{nullptr};
std::atomic<t_symbol *> s_twobytesourcemode{nullptr};

// A value passed through a 32-bit float, as the attribute's atoms carry it.
double as_float32(const t_atom *av)
{
    // 0.1 comes out as about 0.1000000015, while 0.5 or 20 is unchanged. A value compared with
    // what was set must go through the same rounding.
    return (double)(float)atom_getfloat(av);
}

// Has the parameter list a deferred method is called with; none of the arguments is used. Without
// a refresh function in the seam it does nothing.
void zun_refreshall(void *, t_symbol *, short, t_atom *)
{
    if (auto refresh = window_seam().refreshall)
        refresh();
}


// Shared by the system and the fallback font, which differ in the slot that keeps the name and in
// the toolkit function that is told.
void font_name_set(std::atomic<t_symbol *> &slot, t_symbol *name, void (*toolkit)(const char *))
{
    slot = name;
    // The refresh is queued and not run inside the setter, so reading a preferences file does not
    // redraw in the middle of applying its entries. Each call asks for its own refresh.
    defer_low(zun_object(), (method)zun_refreshall, nullptr, 0, nullptr);
    // While the defaults are being set, the slot and the refresh are still handled and just this
    // call is left out. A null name is passed as an empty C string, so the toolkit function is not
    // given a null pointer.
    if (!s_defaults_raised)
        toolkit(name ? name->s_name : "");
}

// The bodies below rely on the parameter names fixed here: x, ac and av. In a getter av is where
// the pointer to the atoms goes; in a setter it is the atom array itself.
#define GETTER(name) t_err name(t_object *x, t_attr *, long *ac, t_atom **av)
#define SETTER(name) t_err name(t_object *x, t_attr *, long ac, t_atom *av)

GETTER(default_fontsize_get) { return hand_out(ac, av, s_default_fontsize.load()); }
// The setters of valued preferences return ERR_NONE even when they get too few atoms; the value
// then stays as it was.
SETTER(default_fontsize_set)
{
    if (ac > 0)
        s_default_fontsize = (float)atom_getfloat(av);
    return ERR_NONE;
}

GETTER(system_fontname_get) { return hand_out(ac, av, s_system_fontname.load()); }
SETTER(system_fontname_set)
{
    if (ac > 0)
        font_name_set(s_system_fontname, atom_getsym(av), jfont_set_juce_default_fontname);
    return ERR_NONE;
}

GETTER(fallback_fontname_get) { return hand_out(ac, av, s_fallback_fontname.load()); }
SETTER(fallback_fontname_set)
{
    if (ac > 0)
        font_name_set(s_fallback_fontname, atom_getsym(av), jfont_set_juce_fallback_fontname);
    return ERR_NONE;
}

GETTER(twobytesourcemode_get) { return hand_out(ac, av, s_twobytesourcemode.load()); }
SETTER(twobytesourcemode_set)
{
    if (ac > 0)
        s_twobytesourcemode = atom_getsym(av);
    return ERR_NONE;
}

GETTER(nativetextrendering_get) { return hand_out(ac, av, jgraphics_getnativetextrendering()); }
SETTER(nativetextrendering_set)
{
    // Any nonzero number turns it on.
    if (ac > 0)
        jgraphics_setnativetextrendering(atom_getlong(av) != 0);
    return ERR_NONE;
}

GETTER(subpixel_get)
{
    // Drops the fraction: a limit of 18.6 held by the graphics layer reads back as 18, still in a
    // float atom because of the cast to double.
    return hand_out(ac, av, std::trunc((double)jgraphics_getmaxcharheightforsubpixelantialiasing()));
}
SETTER(subpixel_set)
{
    if (ac > 0)
        jgraphics_setmaxcharheightforsubpixelantialiasing((float)atom_getfloat(av));
    return ERR_NONE;
}

// Hands out two atoms, width then height, which hand_out cannot do, so it allocates the array
// itself. The setter takes them in the same order.
GETTER(gridsize_get)
{
    double width = 0, height = 0;
    jpatcher_getdefaultgridsize(&width, &height);
    char alloc = 0;
    if (atom_alloc_array(2, ac, av, &alloc))
        return ERR_OUT_OF_MEM;
    atom_setfloat(*av, width);
    atom_setfloat(*av + 1, height);
    return ERR_NONE;
}
SETTER(gridsize_set)
{
    // A single number is ignored, not used for both directions.
    if (ac >= 2)
        jpatcher_setdefaultgridsize(atom_getfloat(av), atom_getfloat(av + 1));
    return ERR_NONE;
}

GETTER(fixwidthratio_get) { return hand_out(ac, av, zun_fixwidthratio_get()); }
SETTER(fixwidthratio_set)
{
    if (ac > 0)
        zun_fixwidthratio_set(as_float32(av));
    return ERR_NONE;
}

GETTER(refreshrate_get) { return hand_out(ac, av, shared(g_zun_flushrate).load()); }
SETTER(refreshrate_set)
{
    // Rounded through as_float32, so 33.3 is stored as about 33.2999992.
    if (ac > 0)
        shared(g_zun_flushrate).store(as_float32(av));
    return ERR_NONE;
}

GETTER(setsleep_get) { return hand_out(ac, av, (double)zun_sleep_get()); }
SETTER(setsleep_set)
{
    // Goes through a 32-bit float and then drops the fraction: 2.9 sets 2. The getter casts the
    // whole number back to double because the attribute's type is "float64".
    if (ac > 0)
        zun_sleep_set((long)(int32_t)(float)atom_getfloat(av));
    return ERR_NONE;
}

GETTER(setinterval_get) { return hand_out(ac, av, shared(g_timer_increment).load()); }
SETTER(setinterval_set)
{
    if (ac > 0)
        systimer_setinterval(atom_getfloat(av));
    return ERR_NONE;
}

// Another name for the object's "eventinterval" attribute: nothing is kept here, so both names
// show one value. That attribute holds whole numbers, so setting 2.9 here gives 2. These two
// accessors use x, as they go through the same object.
GETTER(seteventinterval_get) { return hand_out(ac, av, (double)object_attr_getlong(x, gensym("eventinterval"))); }
SETTER(seteventinterval_set)
{
    if (ac > 0)
        object_attr_setlong(x, gensym("eventinterval"), (t_atom_long)atom_getfloat(av));
    return ERR_NONE;
}

GETTER(setslop_get)
{
    double slop = 0;
    // Reads through the setting function: -1 asks for no change and the current slop comes back
    // through the pointer. The setter passes null because it has no use for that answer.
    sched_setslop(-1, &slop);
    return hand_out(ac, av, slop);
}
SETTER(setslop_set)
{
    if (ac > 0)
        sched_setslop(atom_getfloat(av), nullptr);
    return ERR_NONE;
}

// The throttles: -1 leaves the value as it was.
template <void (*fn)(long, long *)> GETTER(throttle_get)
{
    long n = 0;
    fn(-1, &n);
    return hand_out(ac, av, (double)n);
}
// The scheduler function is a template argument, so each instance is a plain function whose
// address fits the get and set columns of k_valued. The number is cut to a whole one: 10.9 sets
// 10.
template <void (*fn)(long, long *)> SETTER(throttle_set)
{
    if (ac > 0)
        fn((long)atom_getfloat(av), nullptr);
    return ERR_NONE;
}

// The console's window rectangle and font: the console keeps them, so that
// a font set here applies when its patcher is next made.
GETTER(zunwindow_rect_get)
{
    t_rect r;
    jzunwindow_getrect(&r);
    char alloc = 0;
    // Four atoms in the order x, y, width, height, the order zunwindow_rect_set reads them in, so
    // a saved rectangle can be applied again unchanged.
    if (atom_alloc_array(4, ac, av, &alloc))
        return ERR_OUT_OF_MEM;
    atom_setfloat(*av, r.x);
    atom_setfloat(*av + 1, r.y);
    atom_setfloat(*av + 2, r.width);
    atom_setfloat(*av + 3, r.height);
    return ERR_NONE;
}
SETTER(zunwindow_rect_set)
{
    // An incomplete rectangle is dropped whole; no part of it is applied.
    if (ac >= 4) {
        t_rect r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
        jzunwindow_setsavedrect(&r);
    }
    return ERR_NONE;
}

GETTER(zunwindow_fontname_get) { return hand_out(ac, av, jzunwindow_fontname()); }
SETTER(zunwindow_fontname_set)
{
    // A number is ignored, since it cannot name a font. Name and size share one console function,
    // so each setter fills in only its own half: -1 stands in for the size here, null for the name
    // in the size setter.
    if (ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL)
        jzunwindow_setfont(nullptr, atom_getsym(av), -1);
    return ERR_NONE;
}

GETTER(zunwindow_fontsize_get) { return hand_out(ac, av, (t_atom_long)jzunwindow_fontsize()); }
SETTER(zunwindow_fontsize_set)
{
    if (ac > 0)
        jzunwindow_setfont(nullptr, nullptr, (double)atom_getlong(av));
    return ERR_NONE;
}

#undef GETTER
#undef SETTER

// One row for each valued preference. The four flags stand side by side in a row and are matched
// by position alone: "fallback_fontname" has true, true, false, true, which means nofontpanel,
// clearitem, not hidden, saved.
struct Valued {
    const char *key;
    // Names the attribute's type. The kind of atom a getter hands out follows from the C++ type it
    // gives hand_out and not from this text, so the two must be changed together.
    const char *type;
    const char *label;
    const char *category;
    const char *style;      // null: no editor of its own
    // The choices as one text separated by spaces, parsed into atoms: "72 96 150 300" gives four
    // numbers.
    const char *enumvals;   // null: none
    // This flag and the next become attribute properties of the same names, added only when true.
    bool nofontpanel;
    bool clearitem;
    bool hidden;
    // Becomes the "save" property. preferences_appendattribute_cb leaves out an attribute whose
    // "save" is 0, unless its flags ask for every attribute.
    bool saved;
    method get;             // null with set: the value lives in the attribute
    method set;
};

// Rows without accessors, such as "export_dpi", keep their value in the attribute itself; the
// others pass it to the code that uses it. "setsleep" is the one row that is both hidden and
// unsaved, so a change to it is not written to the preferences file.
const Valued k_valued[] = {
    {"default_fontname", "symbol", "Default Font", "Font", "font", nullptr, false, false, false, true, nullptr,
     nullptr},
    {"default_fontsize", "float32", "Default Font Size", "Font", "enum", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72",
     false, false, false, true, (method)default_fontsize_get, (method)default_fontsize_set},
    {"system_fontname", "symbol", "System Font", "Font", "font", nullptr, true, false, false, true,
     (method)system_fontname_get, (method)system_fontname_set},
    {"fallback_fontname", "symbol", "Fallback Font", "Font", "font", nullptr, true, true, false, true,
     (method)fallback_fontname_get, (method)fallback_fontname_set},
    {"export_dpi", "long", "Export Image Resolution (DPI)", "Interface", "enum", "72 96 150 300", false, false,
     false, true, nullptr, nullptr},
    {"twobytesourcemode", "symbol", "Two Byte Comment Import Encoding", "Font", "enum",
     "Autodetect Shift-JIS Macroman", false, false, false, true, (method)twobytesourcemode_get,
     (method)twobytesourcemode_set},
    {"nativetextrendering", "char", "Native Text Rendering", "Font", "onoff", nullptr, false, false, false, true,
     (method)nativetextrendering_get, (method)nativetextrendering_set},
    {"maxcharheightforsubpixelantialiasing", "float32", "Max Font Size for Native Subpixel Antialiasing", "Font",
     nullptr, nullptr, false, false, false, true, (method)subpixel_get, (method)subpixel_set},
    {"gridsizedefault", "float64", "Grid Size (default for new patchers)", "Patching", nullptr, nullptr, false,
     false, false, true, (method)gridsize_get, (method)gridsize_set},
    {"fixwidthratio", "float64", "Fix Width Ratio", "Patching", nullptr, nullptr, false, false, false, true,
     (method)fixwidthratio_get, (method)fixwidthratio_set},
    {"refreshrate", "float64", "Refresh Rate (ms)", "Scheduler", nullptr, nullptr, false, false, false, true,
     (method)refreshrate_get, (method)refreshrate_set},
    {"setsleep", "float64", "Sleep Interval (ms)", "Scheduler", nullptr, nullptr, false, false, true, false,
     (method)setsleep_get, (method)setsleep_set},
    {"setinterval", "float64", "Scheduler Interval (ms)", "Scheduler", nullptr, nullptr, false, false, false, true,
     (method)setinterval_get, (method)setinterval_set},
    {"seteventinterval", "float64", "Event Interval (ms)", "Scheduler", nullptr, nullptr, false, false, false, true,
     (method)seteventinterval_get, (method)seteventinterval_set},
    {"setslop", "float64", "Scheduler Slop (ms)", "Scheduler", nullptr, nullptr, false, false, false, true,
     (method)setslop_get, (method)setslop_set},
    {"setpollthrottle", "float64", "Poll Throttle", "Scheduler", nullptr, nullptr, false, false, false, true,
     (method)throttle_get<sched_setpollthrottle>, (method)throttle_set<sched_setpollthrottle>},
    {"setqueuethrottle", "float64", "Queue Throttle", "Scheduler", nullptr, nullptr, false, false, false, true,
     (method)throttle_get<sched_setqueuethrottle>, (method)throttle_set<sched_setqueuethrottle>},
    {"setsysqelemthrottle", "float64", "Redraw Queue Throttle", "Scheduler", nullptr, nullptr, false, false, false,
     true, (method)throttle_get<sysqelem_setthrottle>, (method)throttle_set<sysqelem_setthrottle>},
    {"zunwindow_rect", "atom", "Zun Window Location", "Windows", "rect", nullptr, false, false, false, true,
     (method)zunwindow_rect_get, (method)zunwindow_rect_set},
    {"zunwindow_fontname", "symbol", "Zun Window Font Name", "Windows", "font", nullptr, false, false, false, true,
     (method)zunwindow_fontname_get, (method)zunwindow_fontname_set},
    {"zunwindow_fontsize", "long", "Zun Window Font Size", "Windows", nullptr, nullptr, false, false, false, true,
     (method)zunwindow_fontsize_get, (method)zunwindow_fontsize_set},
};

// ---- declaring ----

void add_symbol_property(t_class *c, const char *attr, const char *name, const char *text)
{
    // Attaches a property, itself an attribute, to the class attribute named attr, which must have
    // been added to the class before.
    t_atom a;
    atom_setsym(&a, gensym(text));
    class_attr_addattr_atoms(c, attr, name, gensym("symbol"), 0, 1, &a);
}

void add_long_property(t_class *c, const char *attr, const char *name, long value)
{
    t_atom a;
    atom_setlong(&a, (t_atom_long)value);
    class_attr_addattr_atoms(c, attr, name, gensym("long"), 0, 1, &a);
}

// Shared by both tables so that they label, file and mark their attributes alike. Call it after
// class_addattr, because the properties are attached by the attribute's name.
void describe(t_class *c, const char *key, const char *label, const char *category, const char *style, bool hidden,
              bool saved)
{
    add_symbol_property(c, key, "label", label);
    add_symbol_property(c, key, "category", category);
    if (style)
        add_symbol_property(c, key, "style", style);
    // Added only when true, unlike "save" below, which is written out as 0 or 1 for every
    // preference.
    if (hidden)
        add_long_property(c, key, "invisible", 1);
    add_long_property(c, key, "save", saved ? 1 : 0);
}

// The symbol and the initial value are in place before the attribute is added, so onoff_get can
// find the row as soon as the attribute can be read.
void add_onoff(t_class *c, size_t i)
{
    const OnOff &o = k_onoff[i];
    s_onoff_sym[i] = gensym(o.key);
    s_onoff[i] = o.initial;
    // Calls the row's setter directly and not through onoff_set, so neither userchoice_mayset nor
    // the notifier is involved: "enablerefresh" starts with its setter given 1, and
    // "allwindowsactive" starts at 0 without a call to windows_activelock.
    if (o.set)
        o.set(o.initial);
    class_addattr(c, (t_object *)attribute_new(o.key, gensym("char"), 0, (method)onoff_get, (method)onoff_set));
    describe(c, o.key, o.label, o.category, "onoff", o.hidden, true);
}

// Sets no initial value, unlike add_onoff. A row with accessors shows what its owner already
// holds, and one without waits for the preferences file or preferences_defaults.
void add_valued(t_class *c, const Valued &v)
{
    class_addattr(c, (t_object *)attribute_new(v.key, gensym(v.type), 0, v.get, v.set));
    describe(c, v.key, v.label, v.category, v.style, v.hidden, v.saved);
    if (v.enumvals)
        class_attr_addattr_parse(c, v.key, "enumvals", gensym("atom"), 0, v.enumvals);
    if (v.nofontpanel)
        add_long_property(c, v.key, "nofontpanel", 1);
    if (v.clearitem)
        add_long_property(c, v.key, "clearitem", 1);
}

// The Preferences window (an inspector over the zun object) asks the class
// for its size, colours, title, clue class and font attributes.
long inspector_rect(t_object *, double *rect)
{
    // Fills in the width and height only; the first two numbers stay as the caller had them. The
    // array must have room for four.
    if (rect) {
        rect[2] = 640;
        rect[3] = 360;
    }
    return 0;
}

long inspector_customize(t_object *, t_object *inspector)
{
    if (!inspector)
        return 0;
    double back[4] = {0.96, 0.96, 0.96, 1.0};
    double front[4] = {0.89, 0.89, 0.89, 1.0};
    object_attr_setdouble_array(inspector, gensym("brgba"), 4, back);
    object_attr_setdouble_array(inspector, gensym("frgba"), 4, front);
    object_attr_setlong(inspector, gensym("name_width"), 336);
    return 0;
}

const char *inspector_title(t_object *)
{
    // A string literal: the caller must neither change nor free it.
    return "Preferences";
}

t_symbol *inspector_clueclass(t_object *)
{
    return gensym("zun");
}

long inspector_fontattr(t_object *, t_symbol **name, t_symbol **size, t_symbol **face)
{
    // Each result is optional, and a null pointer skips that one name.
    if (name)
        *name = gensym("default_fontname");
    if (size)
        *size = gensym("default_fontsize");
    if (face)
        *face = gensym("default_fontface");
    return 0;
}

} // namespace

// Adding the options also pushes their initial values to the code that owns them. It must
// therefore run before preferences_startup, or the initial values would replace those read from
// the file.
void preferences_zunclass(t_class *c)
{
    if (!c)
        return;
    for (size_t i = 0; i < k_onoff_count; i++)
        add_onoff(c, i);
    for (const Valued &v : k_valued)
        add_valued(c, v);
    // ATOMTYPE_CANT marks methods with C arguments of their own, which a message from a patcher
    // must not reach: their pointers cannot be built from atoms.
    class_addmethod(c, as_method(inspector_rect), "inspector_rect", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(inspector_customize), "inspector_customize", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(inspector_title), "inspector_title", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(inspector_clueclass), "inspector_clueclass", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(inspector_fontattr), "inspector_fontattr", ATOMTYPE_CANT, 0);
}

// preferences_startup calls it when neither the preferences file nor its backup could be restored.
// The values go through the attributes, so the accessors above run just as for a change by the
// user.
void preferences_defaults(void)
{
    t_object *x = zun_object();
    if (!x)
        return;
    // Must be raised before the first font name is set and lowered after the last one:
    // font_name_set reads it on each call, and if it stayed up, later font changes would not reach
    // the toolkit.
    s_defaults_raised = true;
    object_attr_setsym(x, gensym("default_fontname"), gensym("Arial"));
    object_attr_setfloat(x, gensym("default_fontsize"), 12);
    object_attr_setsym(x, gensym("system_fontname"), gensym("Arial"));
    object_attr_setsym(x, gensym("fallback_fontname"), gensym(""));
    object_attr_setlong(x, gensym("export_dpi"), 72);
    object_attr_setsym(x, gensym("twobytesourcemode"), gensym("Autodetect"));
    s_defaults_raised = false;
}

// Finds the row by its text and not by symbol, so it needs no class set-up first; before that it
// reads the zeroed byte and answers 0.
long preferences_disableschedstop(void)
{
    for (size_t i = 0; i < k_onoff_count; i++)
        if (!strcmp(k_onoff[i].key, "disableschedstop"))
            return onoff_value(i);
    // Reached only if the table has no such row, and then the answer is off.
    return 0;
}
