// The settings of the zun object and the messages that read and write them:
// scheduler throttles and intervals, interface and file flags, forwarding
// messages, options and the overdrive lock. Handlers may run on the timer
// thread when overdrive is on, so every setting is stored atomically.
#include "core/shell/interface_internal.h"
#include "core/shell/zun/zun_settings_internal.h"
#include "zunremote/zunserver_runtime.h"

#include <atomic>
#include <cstring>

#include "core/kernel/base/fontinfo.h"
#include "core/kernel/memory/kernutils.h"
#include "core/shell/settings/fontmap.h"
#include "core/kernel/base/post.h"
#include "core/kernel/seams/window_seam.h"
#include "core/kernel/containers/attr_args.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/search/nametab.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/userchoice_runtime.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"
#include "core/sched/sysqelem.h"
#include "core/kernel/base/legacycolor_runtime.h"
#include "core/shell/legacy/legacy.h"
#include "core/shell/zun/zun.h"
#include "core/sched/timebase.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/input/jmouse_runtime.h"

namespace {

struct Settings {
    std::atomic<char> requested_overdrive{0};
    std::atomic<int> lock_count{0};
    std::atomic<char> saved_overdrive{0};
    std::atomic<long> refresh_enabled{1};
    std::atomic<long> sleep{0};
    std::atomic<long> patcher_width{600};
    std::atomic<long> patcher_height{400};
    std::atomic<double> fixwidthratio{1.0};
    std::atomic<double> importfontscale{1.0};
    std::atomic<char> pathcache{1};
    std::atomic<char> sortdict{0};
    std::atomic<char> savedialog_filepath{0};
    std::atomic<char> notypeinfo{0};
    std::atomic<char> nostatusitem{0};
    std::atomic<char> cfm_disabled{1};
    std::atomic<char> debugipc{0};
    std::atomic<char> autoboxedit_patching{0};
    std::atomic<char> autoboxedit_presentation{0};
    std::atomic<char> selecttext_patching{0};
    std::atomic<char> selecttext_presentation{0};
    std::atomic<char> cursor_shown{1};
    std::atomic<char> bpatcher{0};
    std::atomic<char> modifiers{0};
    std::atomic<char> smartquotes{0};
    std::atomic<char> lowpriority_collectives{0};
    std::atomic<char> userprefcfminstall{0};
    std::atomic<char> noloadbangdisable{0};
    std::atomic<char> cantclosetoplevel{0};
    std::atomic<bool> osc_separator{false};
};

Settings &settings()
{
    static Settings s;
    return s;
}

std::atomic<char> *editflag(const char *name)
{
    Settings &s = settings();
    if (!name)
        return nullptr;
    if (!strcmp(name, "autoboxedit_patching"))
        return &s.autoboxedit_patching;
    if (!strcmp(name, "autoboxedit_presentation"))
        return &s.autoboxedit_presentation;
    if (!strcmp(name, "selecttextonclick_patching"))
        return &s.selecttext_patching;
    if (!strcmp(name, "selecttextonclick_presentation"))
        return &s.selecttext_presentation;
    return nullptr;
}

bool overdrive_on()
{
    return shared(g_zun_overdrive).load() != 0;
}

// Sets the "overdrive" preference, whose notifier switches the scheduler.
void set_overdrive_attribute(t_zun *x, long on)
{
    object_attr_setchar(x ? (t_object *)x : zun_object(), gensym("overdrive"), (char)on);
}

// Lets a flag message store a value as 1 or 0.
char as_flag(t_atom_long v)
{
    return v ? 1 : 0;
}

} // namespace

// ---- answers to getters ----

void zun_send_value(t_symbol *receiver, t_symbol *msg, long ac, t_atom *av)
{
    if (!receiver)
        return;
    t_object *thing = receiver->s_thing;
    if (!thing || !object_isalive(thing))
        return;
    typedmess(thing, msg, ac, av);
}

void zun_send_long(t_symbol *receiver, long value)
{
    t_atom a;
    atom_setlong(&a, (t_atom_long)value);
    zun_send_value(receiver, gensym("int"), 1, &a);
}

void zun_send_float(t_symbol *receiver, double value)
{
    t_atom a;
    atom_setfloat(&a, value);
    zun_send_value(receiver, gensym("float"), 1, &a);
}

// ---- readers of the settings ----

void zun_sleep_set(long value)
{
    settings().sleep = value;
}

long zun_sleep_get(void)
{
    return settings().sleep;
}

void zun_refreshenabled_set(long value)
{
    settings().refresh_enabled = value;
}

long zun_refreshenabled_get(void)
{
    return settings().refresh_enabled;
}

void zun_savedialogfilepath_set(long value)
{
    settings().savedialog_filepath = as_flag((t_atom_long)value);
}

long zun_savedialogfilepath_get(void)
{
    return settings().savedialog_filepath;
}

void zun_editflag_set(const char *name, long value)
{
    if (std::atomic<char> *flag = editflag(name))
        *flag = as_flag((t_atom_long)value);
}

long zun_editflag_get(const char *name)
{
    std::atomic<char> *flag = editflag(name);
    return flag ? flag->load() : 0;
}

void zun_fixwidthratio_set(double value)
{
    settings().fixwidthratio = value;
}

double zun_fixwidthratio_get(void)
{
    return settings().fixwidthratio;
}

long zun_defaultpatcherwidth(void)
{
    return settings().patcher_width;
}

long zun_defaultpatcherheight(void)
{
    return settings().patcher_height;
}

long zun_pathcache_enabled(void)
{
    return settings().pathcache;
}

long zun_notypeinfo(void)
{
    return settings().notypeinfo;
}

long zun_cfmobjects_disabled(void)
{
    return settings().cfm_disabled;
}

long zun_debugipc(void)
{
    return settings().debugipc;
}

void noloadbangdisable_set(long flag)
{
    settings().noloadbangdisable = as_flag((t_atom_long)flag);
}

long noloadbangdisable_get(void)
{
    return settings().noloadbangdisable;
}

const char *zun_pattr_separator_get(void)
{
    return settings().osc_separator ? "/" : "::";
}

void zun_pattr_separator(t_symbol *s)
{
    settings().osc_separator = s == gensym("osc");
}

// ---- overdrive ----

void zun_overdrive(long on)
{
    char next = as_flag((t_atom_long)on);
    char previous = shared(g_zun_overdrive).load();
    sched_preempt(previous, next);
    shared(g_zun_overdrive).store(next);
    interface_overdrive_changed(next, settings().lock_count.load() > 0);
}

void zun_overdrive_requested(long on)
{
    settings().requested_overdrive = as_flag((t_atom_long)on);
}

long zun_lockoverdrive(t_zun *x, long flag)
{
    Settings &s = settings();
    bool held = s.lock_count.load() > 0;
    if (!held)
        s.saved_overdrive = (char)overdrive_on();
    long state = flag ? 1 : (overdrive_on() && held ? 1 : 0);
    s.lock_count++;
    set_overdrive_attribute(x, state);
    return 0;
}

long zun_unlockoverdrive(t_zun *x, long flag)
{
    Settings &s = settings();
    int count = s.lock_count.load();
    if (count <= 0)
        return 0;   // no lock to give back
    s.lock_count = --count;
    long state = count == 0 ? s.saved_overdrive.load() : (overdrive_on() && flag ? 0 : 1);
    set_overdrive_attribute(x, state);
    return 0;
}

// ---- scheduler and timing messages ----

long zun_preempt(t_zun *x, t_atom_long v)
{
    set_overdrive_attribute(x, (char)v);
    return 0;
}

long zun_checkpreempt(t_zun *, t_symbol *r)
{
    zun_send_long(r, settings().requested_overdrive);
    return 0;
}

long zun_interval(t_zun *, double v)
{
    if (v >= 1 && v <= 20)
        systimer_setinterval(v);
    return 0;
}

long zun_sendinterval(t_zun *, t_symbol *r)
{
    zun_send_float(r, shared(g_timer_increment).load());
    return 0;
}

long zun_setslop(t_zun *, double v)
{
    if (v >= 1)
        sched_setslop(v, nullptr);
    return 0;
}

long zun_getslop(t_zun *, t_symbol *r)
{
    double slop = 0;
    sched_setslop(-1, &slop);
    zun_send_float(r, slop);
    return 0;
}

// The three throttles: a value above 0 is set; the getter sends it as "int".
template <void (*fn)(long, long *)> long zun_setthrottle(t_zun *, t_atom_long v)
{
    if (v > 0)
        fn(v, nullptr);
    return 0;
}

template <void (*fn)(long, long *)> long zun_getthrottle(t_zun *, t_symbol *r)
{
    long n = 0;
    fn(-1, &n);
    zun_send_long(r, n);
    return 0;
}

long zun_refreshrate(t_zun *, double rate)
{
    if (rate != 0)
        shared(g_zun_flushrate).store(1000.0 / rate);
    return 0;
}

long zun_getrefreshrate(t_zun *, t_symbol *r)
{
    double interval = shared(g_zun_flushrate).load();
    zun_send_float(r, interval != 0 ? 1000.0 / interval : 0);
    return 0;
}

long zun_enablerefresh(t_zun *, t_atom_long v)
{
    zun_refreshenabled_set(v);
    return 0;
}

long zun_getenablerefresh(t_zun *, t_symbol *r)
{
    zun_send_long(r, zun_refreshenabled_get());
    return 0;
}

long zun_seteventinterval(t_zun *x, t_atom_long v)
{
    if (v > 0)
        object_attr_setlong(x, gensym("eventinterval"), v);
    return 0;
}

long zun_geteventinterval(t_zun *x, t_symbol *r)
{
    zun_send_long(r, object_attr_getlong(x, gensym("eventinterval")));
    return 0;
}

long zun_setsleep(t_zun *, t_atom_long v)
{
    if (v >= 0)
        zun_sleep_set(v);
    return 0;
}

long zun_getsleep(t_zun *, t_symbol *r)
{
    zun_send_long(r, zun_sleep_get());
    return 0;
}

long zun_settime(t_zun *, double ms)
{
    systimer_settime(ms);
    return 0;
}

long zun_takedump(t_zun *)
{
    sched_takedump();
    return 0;
}

long zun_printthreads(t_zun *)
{
    sched_printthreads();
    return 0;
}

long zun_printqueue(t_zun *)
{
    sched_printqueue();
    return 0;
}

// ---- interface and file settings ----

namespace {

long set_editflag(const char *name, t_atom_long v)
{
    zun_editflag_set(name, v);
    return 0;
}

long send_editflag(const char *name, t_symbol *r)
{
    zun_send_long(r, zun_editflag_get(name));
    return 0;
}

} // namespace

long zun_autoboxedit_patching(t_zun *, t_atom_long v) { return set_editflag("autoboxedit_patching", v); }
long zun_autoboxedit_presentation(t_zun *, t_atom_long v) { return set_editflag("autoboxedit_presentation", v); }
long zun_selecttextonclick_patching(t_zun *, t_atom_long v) { return set_editflag("selecttextonclick_patching", v); }
long zun_selecttextonclick_presentation(t_zun *, t_atom_long v)
{
    return set_editflag("selecttextonclick_presentation", v);
}
long zun_getautoboxedit_patching(t_zun *, t_symbol *r) { return send_editflag("autoboxedit_patching", r); }
long zun_getautoboxedit_presentation(t_zun *, t_symbol *r) { return send_editflag("autoboxedit_presentation", r); }
long zun_getselecttextonclick_patching(t_zun *, t_symbol *r)
{
    return send_editflag("selecttextonclick_patching", r);
}
long zun_getselecttextonclick_presentation(t_zun *, t_symbol *r)
{
    return send_editflag("selecttextonclick_presentation", r);
}

long zun_fixwidthratio(t_zun *, double v)
{
    zun_fixwidthratio_set(v);
    return 0;
}

long zun_getfixwidthratio(t_zun *, t_symbol *r)
{
    zun_send_float(r, zun_fixwidthratio_get());
    return 0;
}

long zun_getimportfontscale(t_zun *, t_symbol *r)
{
    zun_send_float(r, settings().importfontscale);
    return 0;
}

long zun_setdefaultpatcherwidth(t_zun *, t_atom_long v)
{
    if (v > 100)
        settings().patcher_width = v;
    return 0;
}

long zun_setdefaultpatcherheight(t_zun *, t_atom_long v)
{
    if (v > 100)
        settings().patcher_height = v;
    return 0;
}

long zun_getdefaultpatcherwidth(t_zun *, t_symbol *r)
{
    zun_send_long(r, zun_defaultpatcherwidth());
    return 0;
}

long zun_getdefaultpatcherheight(t_zun *, t_symbol *r)
{
    zun_send_long(r, zun_defaultpatcherheight());
    return 0;
}

long zun_setdlgtofilepath(t_zun *, t_atom_long v)
{
    zun_savedialogfilepath_set(v);
    return 0;
}

long zun_getsetdlgtofilepath(t_zun *, t_symbol *r)
{
    zun_send_long(r, zun_savedialogfilepath_get());
    return 0;
}

long zun_setdialogpath(t_zun *, t_symbol *kind, t_symbol *folder)
{
    fileutils_setdialogpath(kind, folder);
    return 0;
}

long zun_getenablepathcache(t_zun *, t_symbol *r)
{
    zun_send_long(r, settings().pathcache);
    return 0;
}

long zun_useslowbutcompletesearching(t_zun *, t_atom_long v)
{
    locatefile_setslowsearch(v);
    return 0;
}

long zun_sortpatcherdictonsave(t_zun *, t_atom_long v)
{
    settings().sortdict = (char)v;
    return 0;
}

long zun_setmirrortoconsole(t_zun *, t_atom_long v)
{
    shared(g_zun_mirrortoconsole).store((char)v);
    return 0;
}

long zun_getmirrortoconsole(t_zun *, t_symbol *r)
{
    zun_send_long(r, shared(g_zun_mirrortoconsole).load());
    return 0;
}

long zun_notypeinfo_set(t_zun *, t_atom_long v)
{
    settings().notypeinfo = as_flag(v);
    return 0;
}

long zun_zuninwmenu(t_zun *, t_atom_long v)
{
    settings().nostatusitem = !v;
    return 0;
}

long zun_disablecfmobjects(t_zun *, t_atom_long v)
{
    settings().cfm_disabled = (char)v;
    return 0;
}

long zun_debugipc_set(t_zun *, t_atom_long v)
{
    settings().debugipc = (char)v;
    zunremote_settrace(v);
    return 0;
}

long zun_dumpxpcolls(t_zun *, t_atom_long v)
{
    xpcoll_setdebug(v);
    return 0;
}

long zun_usecontext(t_zun *, t_atom_long v)
{
    utils_usecontext(v);
    return 0;
}

long zun_bpatcher(t_zun *, t_atom_long v)
{
    settings().bpatcher = (char)v;
    return 0;
}

long zun_modifiers(t_zun *, t_atom_long v)
{
    settings().modifiers = as_flag(v);
    return 0;
}

long zun_macsmartquotes(t_zun *, t_atom_long v)
{
    settings().smartquotes = as_flag(v);
    return 0;
}

long zun_lowprioritycollectives(t_zun *, t_atom_long v)
{
    settings().lowpriority_collectives = (char)v;
    return 0;
}

long zun_userprefcfminstall(t_zun *, t_atom_long v)
{
    settings().userprefcfminstall = (char)v;
    return 0;
}

long zun_hidecursor(t_zun *)
{
    if (settings().cursor_shown.exchange(0))
        jmouse_showcursor(0);
    return 0;
}

long zun_showcursor(t_zun *)
{
    if (!settings().cursor_shown.exchange(1))
        jmouse_showcursor(1);
    return 0;
}

long zun_movecursor(t_zun *, t_atom_long h, t_atom_long v)
{
    jmouse_setposition_global((int)h, (int)v);
    return 0;
}

long zun_pupdate(t_zun *, t_atom_long h, t_atom_long v)
{
    jmouse_setposition_global((int)h, (int)v);
    return 0;
}

long zun_hidemenubar(t_zun *)
{
    if (auto show = window_seam().menubar_show)
        show(0);
    return 0;
}

long zun_showmenubar(t_zun *)
{
    if (auto show = window_seam().menubar_show)
        show(1);
    return 0;
}

long zun_boxcolor(t_zun *, t_atom_long index, t_atom_long r, t_atom_long g, t_atom_long b, t_atom_long flag)
{
    if (index < 1 || index > 15)
        return 0;
    RGBColor c{(unsigned short)((r & 0xFF) * 256), (unsigned short)((g & 0xFF) * 256), (unsigned short)((b & 0xFF) * 256)};
    boxcolor_setcolor(index, &c, flag);
    return 0;
}

long zun_getboxcolor(t_zun *, t_atom_long index, t_symbol *r)
{
    RGBColor c{};
    if (!boxcolor_getentry(index, &c))
        return 0;
    t_atom list[3];
    atom_setlong(&list[0], c.red >> 8);
    atom_setlong(&list[1], c.green >> 8);
    atom_setlong(&list[2], c.blue >> 8);
    zun_send_value(r, gensym("list"), 3, list);
    return 0;
}

long zun_favoritefont(t_zun *, t_symbol *font)
{
    if (auto add = window_seam().fontpanel_addfavorite)
        add(font);
    return 0;
}

const char *zun_getpattr_separator(t_zun *)
{
    return zun_pattr_separator_get();
}

// ---- forwarding ----

long zun_system(t_zun *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2 || atom_gettype(av) != ATOMTYPE_SYMBOL || atom_getsym(av) != gensym("macintosh") ||
        atom_gettype(av + 1) != ATOMTYPE_SYMBOL)
        return 0;
    typedmess((t_object *)x, atom_getsym(av + 1), ac - 2, av + 2);
    return 0;
}

long zun_getsystem(t_zun *, t_symbol *r)
{
    zun_send_value(r, gensym("macintosh"), 0, nullptr);
    return 0;
}

long zun_runtime(t_zun *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2 || atom_gettype(av) != ATOMTYPE_LONG || atom_getlong(av) == 0 ||
        atom_gettype(av + 1) != ATOMTYPE_SYMBOL)
        return 0;
    typedmess((t_object *)x, atom_getsym(av + 1), ac - 2, av + 2);
    return 0;
}

long zun_getruntime(t_zun *, t_symbol *r)
{
    zun_send_long(r, 1);
    return 0;
}

long zun_getversion(t_zun *, t_symbol *r)
{
    zun_send_long(r, zunversion());
    return 0;
}

long zun_midi(t_zun *, t_symbol *, long ac, t_atom *av)
{
    t_object *midi = gensym("#SM")->s_thing;
    if (!midi || !object_isalive(midi) || ac < 1 || atom_gettype(av) != ATOMTYPE_SYMBOL)
        return 0;
    typedmess(midi, atom_getsym(av), ac - 1, av + 1);
    return 0;
}

long zun_fileformat(t_zun *, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2 || atom_gettype(av) != ATOMTYPE_SYMBOL || atom_gettype(av + 1) != ATOMTYPE_SYMBOL)
        return 0;
    long nosub = ac > 2 && atom_gettype(av + 2) == ATOMTYPE_LONG ? atom_getlong(av + 2) : 0;
    t_symbol *desc = ac > 3 && atom_gettype(av + 3) == ATOMTYPE_SYMBOL ? atom_getsym(av + 3) : nullptr;
    t_symbol *kind = ac > 4 && atom_gettype(av + 4) == ATOMTYPE_SYMBOL ? atom_getsym(av + 4) : nullptr;
    fileformat_add(atom_getsym(av), atom_getsym(av + 1), nosub, desc, kind);
    return 0;
}

long zun_objectfile(t_zun *, t_symbol *classname, t_symbol *filename, t_symbol *third)
{
    nametab_add(classname, filename, third);
    return 0;
}

// ---- options ----

long menu_setoption(t_zun *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || atom_gettype(av) != ATOMTYPE_SYMBOL)
        return 0;
    t_symbol *option = atom_getsym(av);
    long value = ac > 1 ? atom_getlong(av + 1) : 0;
    Settings &s = settings();
    t_object *zun = x ? (t_object *)x : zun_object();
    if (option == gensym("cantclosetoplevelpatchers")) {
        s.cantclosetoplevel = (char)value;
        xpcoll_setcantclosetoplevel(value);
    } else if (option == gensym("usesearchpath")) {
        if (value && userchoice_mayset("usesearchpath"))
            path_addpath(path_getapppath(), 1, 0);
    } else if (option == gensym("noloadbangdisable")) {
        noloadbangdisable_set(value);
    } else if (option == gensym("searchformissingfiles")) {
        locatefile_setexclusive(!value);
    } else if (option == gensym("overdrive")) {
        set_overdrive_attribute(x, value);
    } else if (option == gensym("zunwindowvisible")) {
        object_attr_setchar(zun, gensym("zunatstartup"), (char)value);
        post_mayshow();
    } else if (option == gensym("allwindowsactive")) {
        object_attr_setchar(zun, gensym("allwindowsactive"), (char)value);
    }
    return 0;
}

// ---- messages accepted that do nothing ----

// "fontinfo" NUMBER NAME: adds a legacy font number and its name.
long zun_fontinfo(t_zun *x, t_atom_long number, t_symbol *name)
{
    return fontinfo_add(x, number, name);
}

long zun_nothing(t_zun *, t_symbol *, long, t_atom *)
{
    return 0;
}

// ---- binding ----

namespace {

struct Binding {
    const char *name;
    method fn;
    short types[6];   // argument types, ending in 0
};

void bind(t_class *c, const Binding &b)
{
    const short *t = b.types;
    class_addmethod(c, b.fn, b.name, t[0], t[1], t[2], t[3], t[4], t[5], 0);
}

constexpr short L = ATOMTYPE_LONG, F = ATOMTYPE_FLOAT, S = ATOMTYPE_SYMBOL, G = ATOMTYPE_GIMME,
                DL = ATOMTYPE_DEFLONG, DS = ATOMTYPE_DEFSYM, CANT = ATOMTYPE_CANT;

} // namespace

void zun_settings_addmethods(t_class *c)
{
    const Binding bindings[] = {
        // scheduler and timing
        {"preempt", as_method(zun_preempt), {L}},
        {"lockoverdrive", as_method(zun_lockoverdrive), {CANT}},
        {"unlockoverdrive", as_method(zun_unlockoverdrive), {CANT}},
        {"checkpreempt", as_method(zun_checkpreempt), {S}},
        {"interval", as_method(zun_interval), {F}},
        {"sendinterval", as_method(zun_sendinterval), {S}},
        {"setslop", as_method(zun_setslop), {F}},
        {"getslop", as_method(zun_getslop), {S}},
        {"setpollthrottle", as_method(zun_setthrottle<sched_setpollthrottle>), {L}},
        {"getpollthrottle", as_method(zun_getthrottle<sched_setpollthrottle>), {S}},
        {"setqueuethrottle", as_method(zun_setthrottle<sched_setqueuethrottle>), {L}},
        {"getqueuethrottle", as_method(zun_getthrottle<sched_setqueuethrottle>), {S}},
        {"setsysqelemthrottle", as_method(zun_setthrottle<sysqelem_setthrottle>), {L}},
        {"getsysqelemthrottle", as_method(zun_getthrottle<sysqelem_setthrottle>), {S}},
        {"refreshrate", as_method(zun_refreshrate), {F}},
        {"getrefreshrate", as_method(zun_getrefreshrate), {S}},
        {"enablerefresh", as_method(zun_enablerefresh), {L}},
        {"getenablerefresh", as_method(zun_getenablerefresh), {S}},
        {"seteventinterval", as_method(zun_seteventinterval), {L}},
        {"geteventinterval", as_method(zun_geteventinterval), {S}},
        {"setsleep", as_method(zun_setsleep), {L}},
        {"getsleep", as_method(zun_getsleep), {S}},
        {"set", as_method(zun_settime), {F}},
        {"takedump", as_method(zun_takedump), {}},
        {"printthreads", as_method(zun_printthreads), {}},
        {"printqueue", as_method(zun_printqueue), {}},
        // interface and file settings
        {"autoboxedit", as_method(zun_autoboxedit_patching), {L}},
        {"autoboxedit_patching", as_method(zun_autoboxedit_patching), {L}},
        {"autoboxedit_presentation", as_method(zun_autoboxedit_presentation), {L}},
        {"selecttextonclick_patching", as_method(zun_selecttextonclick_patching), {L}},
        {"selecttextonclick_presentation", as_method(zun_selecttextonclick_presentation), {L}},
        {"getautoboxedit", as_method(zun_getautoboxedit_patching), {S}},
        {"getautoboxedit_patching", as_method(zun_getautoboxedit_patching), {S}},
        {"getautoboxedit_presentation", as_method(zun_getautoboxedit_presentation), {S}},
        {"getselecttextonclick_patching", as_method(zun_getselecttextonclick_patching), {S}},
        {"getselecttextonclick_presentation", as_method(zun_getselecttextonclick_presentation), {S}},
        {"fixwidthratio", as_method(zun_fixwidthratio), {F}},
        {"getfixwidthratio", as_method(zun_getfixwidthratio), {S}},
        {"getimportfontscale", as_method(zun_getimportfontscale), {S}},
        {"fontinfo", as_method(zun_fontinfo), {L, S}},
        {"fontinfomake", as_method(fontinfo_makefile), {}},
        {"fontinfomakecode", as_method(fontinfo_makecode), {}},
        {"fontmap", as_method(fontmap_add), {S, S}},
        {"genericfontmap", as_method(fontmap_addgeneric), {S, S}},
        {"savefontmap", as_method(fontmap_addsave), {S, S}},
        {"genericsavefontmap", as_method(fontmap_addsavegeneric), {S, S}},
        {"shortcut", as_method(shortcut_addentry), {G}},
        {"setdefaultpatcherwidth", as_method(zun_setdefaultpatcherwidth), {L}},
        {"setdefaultpatcherheight", as_method(zun_setdefaultpatcherheight), {L}},
        {"getdefaultpatcherwidth", as_method(zun_getdefaultpatcherwidth), {S}},
        {"getdefaultpatcherheight", as_method(zun_getdefaultpatcherheight), {S}},
        {"setdlgtofilepath", as_method(zun_setdlgtofilepath), {L}},
        {"getsetdlgtofilepath", as_method(zun_getsetdlgtofilepath), {S}},
        {"setdialogpath", as_method(zun_setdialogpath), {S, S}},
        {"getenablepathcache", as_method(zun_getenablepathcache), {S}},
        {"useslowbutcompletesearching", as_method(zun_useslowbutcompletesearching), {L}},
        {"sortpatcherdictonsave", as_method(zun_sortpatcherdictonsave), {L}},
        {"setmirrortoconsole", as_method(zun_setmirrortoconsole), {L}},
        {"getmirrortoconsole", as_method(zun_getmirrortoconsole), {S}},
        {"notypeinfo", as_method(zun_notypeinfo_set), {L}},
        {"zuninwmenu", as_method(zun_zuninwmenu), {L}},
        {"disablecfmobjects", as_method(zun_disablecfmobjects), {L}},
        {"debugipc", as_method(zun_debugipc_set), {L}},
        {"dumpxpcolls", as_method(zun_dumpxpcolls), {L}},
        {"usecontext", as_method(zun_usecontext), {L}},
        {"bpatcher", as_method(zun_bpatcher), {L}},
        {"modifiers", as_method(zun_modifiers), {L}},
        {"macsmartquotes", as_method(zun_macsmartquotes), {L}},
        {"lowprioritycollectives", as_method(zun_lowprioritycollectives), {L}},
        {"userprefcfminstall", as_method(zun_userprefcfminstall), {L}},
        {"hidecursor", as_method(zun_hidecursor), {}},
        {"showcursor", as_method(zun_showcursor), {}},
        {"movecursor", as_method(zun_movecursor), {DL, DL}},
        {"pupdate", as_method(zun_pupdate), {L, L}},
        {"hidemenubar", as_method(zun_hidemenubar), {}},
        {"showmenubar", as_method(zun_showmenubar), {}},
        {"boxcolor", as_method(zun_boxcolor), {L, L, L, L, L}},
        {"getboxcolor", as_method(zun_getboxcolor), {L, S}},
        {"favoritefont", as_method(zun_favoritefont), {S}},
        {"getpattr_separator", as_method(zun_getpattr_separator), {CANT}},
        // forwarding
        {"system", as_method(zun_system), {G}},
        {"getsystem", as_method(zun_getsystem), {S}},
        {"runtime", as_method(zun_runtime), {G}},
        {"getruntime", as_method(zun_getruntime), {S}},
        {"getversion", as_method(zun_getversion), {S}},
        {"midi", as_method(zun_midi), {G}},
        {"fileformat", as_method(zun_fileformat), {G}},
        {"objectfile", as_method(zun_objectfile), {S, S, DS}},
        {"setoption", as_method(menu_setoption), {G}},
    };
    for (const Binding &b : bindings)
        bind(c, b);
    for (const char *name : {"v2", "int", "stop", "start", "write", "granularity", "enabledspstatus", "flange",
                             "importfontscale", "enablepathcache", "updatepath", "setzunwindowsize",
                             "setfinderwindowsize", "setcollwindowsize", "setfloatzunwindow",
                             "getfloatzunwindow", "db.disable"})
        class_addmethod(c, as_method(zun_nothing), name, G, 0);
}
