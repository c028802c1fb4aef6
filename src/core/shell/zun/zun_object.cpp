// The zun class and its single object: start-up step 11 (m_obj_init), the
// class with its attributes, the messages of the other shell files and of
// the layers below, and which messages the reference lists.
#include "core/shell/zun/zun.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/userchoice_runtime.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sched.h"
#include "core/shell/about/sysinfo.h"
#include "core/shell/dialogs/advise.h"
#include "core/shell/dialogs/dialog.h"
#include "core/shell/settings/defaults.h"
#include "core/shell/settings/defaults_internal.h"
#include "core/shell/settings/fontmap.h"
#include "core/shell/events/keys.h"
#include "core/shell/interface_internal.h"
#include "core/shell/menus/filemenus.h"
#include "core/shell/settings/preferences.h"
#include "core/shell/dialogs/ouch.h"
#include "core/shell/quit.h"
#include "core/shell/tick.h"
#include "core/shell/zunapplication.h"
#include "core/shell/zun/zun_commands_internal.h"
#include "core/shell/zun/zun_settings_internal.h"
#include "core/shell/settings/preferences_internal.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"

namespace {

// Builds the zun class, creates its one object and gives the libraries below a table of functions
// to call back into the shell. Start-up runs through m_obj_init: class first, then the object,
// then its binding to the symbol "zun", then the default preferences. From then on zun_object()
// finds the object through that symbol and checks it against this class pointer, which stays null
// until the class is complete. The table from zun_shell_answers reaches preferences by reading
// attributes of the same object.
t_class *s_zun_class = nullptr;

// ---- attributes read and written from several threads ----

std::atomic_ref<t_atom_long> field_of(t_zun *x, t_attr *attr)
{
    // The offset comes from the attribute itself, so one getter and one setter serve several
    // fields. It holds only for attributes made with attr_offset_new whose field is a t_atom_long.
    long offset = ((struct _attr_offset *)attr)->offset;
    return std::atomic_ref<t_atom_long>(*(t_atom_long *)((char *)x + offset));
}

// atom_alloc uses the caller's atoms or allocates some. The load is relaxed: the value is never
// torn, but it says nothing about the order of other memory writes. A null object or attribute
// gives the same error as a failed allocation.
t_err shared_long_get(t_zun *x, t_attr *attr, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!x || !attr || atom_alloc(ac, av, &alloc))
        return ERR_OUT_OF_MEM;
    atom_setlong(*av, field_of(x, attr).load(std::memory_order_relaxed));
    return ERR_NONE;
}

t_err shared_long_set(t_zun *x, t_attr *attr, long ac, t_atom *av)
{
    // A set without atoms is accepted and leaves the field as it was.
    if (!x || !attr || ac < 1 || !av)
        return ERR_NONE;
    field_of(x, attr).store(atom_getlong(av), std::memory_order_relaxed);
    return ERR_NONE;
}

// Hangs a property such as "default" on an attribute the class already has, with the value parsed
// from text. The attribute must therefore be added first.
void add_attr_attr(t_class *c, const char *attr, const char *name, const char *type, const char *text)
{
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, text);
}

void add_attributes(t_class *c)
{
    // Keeps users from setting an attribute while code can still do so. It is on each attribute
    // here except eventinterval.
    const long userlocked = ATTRFLAG_USER_NOSET;
    class_addattr(c, (t_object *)attr_offset_new("activewindow", gensym("object"), userlocked, nullptr,
                                                 (method)zun_attr_setactivewindow,
                                                 offsetof(t_zun, activewindow)));
    // The shared accessors replace plain field access here and for quitting, because other threads
    // touch these two fields.
    class_addattr(c, (t_object *)attr_offset_new("eventinterval", gensym("long"), 0, (method)shared_long_get,
                                                 (method)shared_long_set, offsetof(t_zun, eventinterval)));
    class_addattr(c, (t_object *)attr_offset_new("fontpanelfontname", gensym("symbol"), userlocked, nullptr,
                                                 nullptr, offsetof(t_zun, fontpanelfontname)));
    class_addattr(c, (t_object *)attr_offset_new("fontpanelfontsize", gensym("float32"), userlocked, nullptr,
                                                 nullptr, offsetof(t_zun, fontpanelfontsize)));
    class_addattr(c, (t_object *)attr_offset_new("fontpanelfontface", gensym("char"), userlocked, nullptr,
                                                 nullptr, offsetof(t_zun, fontpanelfontface)));
    class_addattr(c, (t_object *)attr_offset_array_new("fontpanelfontcolor", gensym("float64"), 4, userlocked,
                                                       nullptr, nullptr, 0, offsetof(t_zun, fontpanelfontcolor)));
    class_addattr(c, (t_object *)attr_offset_new("quitting", gensym("long"), userlocked, (method)shared_long_get,
                                                 (method)shared_long_set, offsetof(t_zun, quitting)));
    // These texts repeat the values zun_new writes into the object: Arial, 12, face 0 and an alpha
    // of 1. Change both places together.
    add_attr_attr(c, "fontpanelfontname", "default", "symbol", "Arial");
    add_attr_attr(c, "fontpanelfontsize", "default", "float32", "12");
    add_attr_attr(c, "fontpanelfontface", "default", "char", "0");
    add_attr_attr(c, "fontpanelfontcolor", "default", "float64", "0. 0. 0. 1.");
    add_attr_attr(c, "fontpanelfontcolor", "paint", "long", "1");
    add_attr_attr(c, "quitting", "default", "long", "0");
    for (const char *name : {"activewindow", "eventinterval", "fontpanelfontname", "fontpanelfontsize",
                             "fontpanelfontface", "fontpanelfontcolor", "quitting"})
        add_attr_attr(c, name, "invisible", "long", "1");
}

// ---- messages whose handlers live in the layers below ----

long zun_setcontext(t_zun *, t_atom_long n)
{
    utils_setcontext(n);
    return 0;
}

long zun_within_freeobject(t_zun *)
{
    return within_freeobject();
}

long zun_pathtest(t_zun *x, t_symbol *name, t_atom_long n)
{
    path_test(x, name, n);
    return 0;
}

long zun_setactionpath(t_zun *x, t_symbol *s, long ac, t_atom *av)
{
    // The path is changed only when userchoice_mayset allows it; a refusal is silent and the
    // message still returns 0.
    if (userchoice_mayset("setactionpath"))
        path_setactionpath(x, s, ac, av);
    return 0;
}

long zun_paths(t_zun *)
{
    path_printpaths();
    return 0;
}

long zun_sendapppath(t_zun *x, t_symbol *to)
{
    path_sendapppath(x, to);
    return 0;
}

long zun_definesniffer(t_zun *, t_symbol *, long ac, t_atom *av)
{
    fileformat_definesniffer(ac, av);
    return 0;
}

long zun_definekind(t_zun *, t_symbol *, long ac, t_atom *av)
{
    filekind_define(ac, av);
    return 0;
}

long zun_dumpkinds(t_zun *)
{
    filekind_dump();
    return 0;
}

// Gathers the messages of the other shell files first, then binds the ones handled here or by the
// layers below. It has to run before mark_methods, which marks only methods that are already in
// the class.
void add_messages(t_class *c)
{
    zun_settings_addmethods(c);
    zun_server_addmethods(c);
    zun_menus_addmethods(c);
    zun_patchers_addmethods(c);
    zun_diagnostics_addmethods(c);
    zun_launch_addmethods(c);
    class_addmethod(c, as_method(zun_quit), "quit", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(zun_doquit), "quitnow", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(zun_clean), "clean", 0);
    class_addmethod(c, as_method(zun_setcontext), "setcontext", ATOMTYPE_LONG, 0);
    class_addmethod(c, as_method(zun_within_freeobject), "within_freeobject", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(zun_pathtest), "pathtest", ATOMTYPE_DEFSYM, ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, as_method(zun_setactionpath), "setactionpath", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(path_setsearchpath), "setsearchpath", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(path_setsearchpath), "setsearchpath_nonrecursive", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(path_sethelppath), "sethelppath", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(zun_sendapppath), "sendapppath", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, as_method(zun_paths), "paths", 0);
    class_addmethod(c, as_method(zun_definesniffer), "definesniffer", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(zun_definekind), "definekind", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(zun_dumpkinds), "dumpkinds", 0);
}

// The reference lists only the methods marked "undocumented" 0: these.
constexpr std::string_view k_documented[] = {
    "debug", "size", "preempt", "checkpreempt", "pupdate", "quit", "clean", "interval", "sendinterval",
    "getversion", "hidemenubar", "showmenubar", "zuninwmenu", "paths", "externs", "refresh", "sendapppath",
    "setsleep", "getsleep", "seteventinterval", "geteventinterval", "setslop", "getslop", "setpollthrottle",
    "getpollthrottle", "setqueuethrottle", "getqueuethrottle", "setsysqelemthrottle", "getsysqelemthrottle",
    "objectfile", "fileformat", "midi", "system", "getsystem", "runtime", "getruntime", "notypeinfo",
    "launchbrowser", "htmlref", "refreshrate", "getrefreshrate", "enablerefresh", "getenablerefresh",
    "setdefaultpatcherwidth", "getdefaultpatcherwidth", "setdefaultpatcherheight", "getdefaultpatcherheight",
    "hidecursor", "showcursor", "openfile", "closefile", "buildcollective", "fixwidthratio", "getfixwidthratio",
    "enablepathcache", "getenablepathcache", "dspstatus",
};

bool documented(t_symbol *name)
{
    // The whole name must match, case included. "launchbrowser" is found, while its alias
    // "launch_browser" is not and gets marked undocumented.
    for (std::string_view d : k_documented)
        if (d == name->s_name)
            return true;
    return false;
}

// Called by hashtab_funall for each method entry: the key is the message name and the value is the
// method object that receives the attribute.
void mark_undocumented(t_hashtab_entry *e, void *)
{
    if (!e || !e->value)
        return;
    object_addattr_parse(e->value, "undocumented", gensym("long"), 0, documented(e->key) ? "0" : "1");
}

void mark_methods(t_class *c)
{
    // Works on the class's method table as it is now, so a method added after this call carries no
    // mark.
    auto *methods = (t_hashtab *)class_extra_lookup(c, gensym("methods"));
    if (methods)
        hashtab_funall(methods, mark_undocumented, nullptr);
}

// ---- what the shell answers the libraries below it ----

bool quitting(void)
{
    // Answers from the global quit flag, which is separate from the object's quitting attribute.
    return g_zun_quit != 0;
}

void leave_loop(long force)
{
    app_quit((short)force);
}

void unlock_overdrive(void)
{
    zun_unlockoverdrive((t_zun *)zun_object(), 0);
}

// A preference is an attribute of the zun object: its first atom.
bool preference_get(t_symbol *name, t_atom *value)
{
    t_object *zun = zun_object();
    // Fails without touching *value when there is no object yet or it has no attribute of that
    // name.
    if (!zun || !name || !value || !object_attr_get(zun, name))
        return false;
    long ac = 0;
    t_atom *av = nullptr;
    bool found = object_attr_getvalueof(zun, name, &ac, &av) == ERR_NONE && ac > 0 && av;
    // The atom is copied out before the array is freed. For an attribute with several values only
    // the first is given: fontpanelfontcolor would yield one of its four numbers.
    if (found)
        *value = av[0];
    sysmem_freeptr(av);
    return found;
}

// The save-changes question of a closing window.
long window_advise(t_object *window, const char *question)
{
    // The question is passed as an argument to "%s", not as the format, so a percent sign in it,
    // as in a file named "50%d", is shown literally.
    return wind_advise(window, "%s", question ? question : "");
}

void advise_clearnocancel(void)
{
    g_zun_advise_nocancel = 0;
}

// A text edited in the dialog service's editor window beside a component.
long edittext(void *place, const char *text, const char *label, long flags, char **answer)
{
    t_dialog_textrequest r = {DIALOG_BOXEDITOR, label, text, place, flags};
    return dialog_edittext(&r, answer);
}

} // namespace

const t_shell_seam *zun_shell_answers(void)
{
    // The entries are matched to the fields of t_shell_seam by position alone. Adding or moving a
    // field means doing the same here, since two swapped functions of equal type would still
    // compile. Being static, the table stays valid for as long as the program runs.
    static const t_shell_seam table = {
        quitting,
        leave_loop,
        unlock_overdrive,
        jkeyboard_cmdperioddown,
        jkeyboard_commandshift_down,
        preferences_disableschedstop,
        zun_savedialogfilepath_get,
        noloadbangdisable_get,
        preference_get,
        preferences_define,
        defaults_getinstance,
        defaults_attr_getvalueof,
        defaults::shell_setdefaultvalue,
        defaults::shell_comparevalue,
        [](const char *name, short path) { recent_add(name, path, 0, 0); },
        serialno,
        ouchstring_text,
        stackouch,
        fontmap_getmapping,
        window_advise,
        advise_clearnocancel,
        edittext,
        zun_unicodekeydown,
        zun_unicodekeyup,
        sysres_getstring,
    };
    return &table;
}

// Later calls return at once, so the class is built a single time.
void zun_initclass(void)
{
    if (s_zun_class)
        return;
    t_class *c = class_new("zun", (method)zun_new, nullptr, sizeof(t_zun), nullptr, 0);
    // Messages come before mark_methods, which needs them in place.
    add_messages(c);
    mark_methods(c);
    add_attributes(c);
    preferences_zunclass(c);
    class_register(gensym("nobox"), c);
    // Set last, so zun_new and zun_object give null until the class is finished and registered.
    s_zun_class = c;
}

// Makes an object but does not bind it to the "zun" symbol; m_obj_init does that. Returns null
// before the class exists or when allocation fails.
t_zun *zun_new(void)
{
    auto *x = s_zun_class ? (t_zun *)object_alloc(s_zun_class) : nullptr;
    if (!x)
        return nullptr;
    x->activewindow = nullptr;
    x->eventinterval = 2;
    x->fontpanelfontname = gensym("Arial");
    x->fontpanelfontsize = 12;
    x->fontpanelfontface = 0;
    x->fontpanelfontcolor[3] = 1.0;
    x->quitting = 0;
    return x;
}

t_object *zun_object(void)
{
    t_object *x = gensym("zun")->s_thing;
    // The symbol's s_thing is a slot that other code can write, so the object is accepted only if
    // it is of the zun class. Callers must expect null before start-up has finished.
    return x && s_zun_class && ob_class(x) == s_zun_class ? x : nullptr;
}

t_err zun_attr_setactivewindow(t_zun *x, void *, long ac, t_atom *av)
{
    // Stores the pointer as given. An empty set leaves the previous window in place, and passing a
    // null object clears it.
    if (x && ac > 0 && av)
        x->activewindow = (t_object *)atom_getobj(av);
    return ERR_NONE;
}

void m_obj_init(void)
{
    zun_initclass();
    t_zun *x = zun_new();
    if (!x) {
        zun::error("couldn't make the zun object");
        return;
    }
    // The binding must precede preferences_defaults, because code that looks for the object
    // through zun_object() finds nothing before it.
    gensym("zun")->s_thing = (t_object *)x;
    object_register(gensym("nobox"), symbol_unique(), x);
    // This s_thing holds the address of the variable g_zun_newest, not an object, despite the
    // cast. Code that reads it has to follow the pointer once more and must not send messages to
    // it.
    gensym("g_zun_newest")->s_thing = (t_object *)&g_zun_newest;
    preferences_defaults();
}
