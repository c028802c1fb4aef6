// The MIDI system object "sysmidi" (bound to "#SM"): start-up and the
// loading of driver bundles, adding drivers, quit, and the object's
// messages that set ports up, make and delete ports on request and pass
// messages on to drivers. The scheduler's MIDI start and close call in here.
#include <cstring>
#include <dlfcn.h>
#include <strings.h>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/paths/fileref.h"
#include "core/files/search/locatefile.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"
#include "midisystem/midiobjects.h"
#include "midisystem/sysmidi_internal.h"

namespace zun::midi {

namespace {
// The one record behind every call here. It stays null until sysmidi_init makes it, so a null
// result from system() also means that start-up has not run yet.
System *s_system = nullptr;
}

System *system()
{
    return s_system;
}

// Makes the record on the first call and returns that same record on later ones, so references to
// it stay good.
System &system_make()
{
    if (!s_system)
        s_system = new System();   // lives to the end of the process
    return *s_system;
}

// Takes the first driver, in the order they were added, whose name matches without regard to case:
// "HostMIDI" finds "hostmidi". Drivers without a name are passed over, so a driver returned from
// here has a d_name that can be printed.
t_mididriver *driver_find(t_symbol *name)
{
    System *s = system();
    if (!s || !name)
        return nullptr;
    for (t_mididriver *d : s->drivers)
        if (d->d_name && strcasecmp(d->d_name->s_name, name->s_name) == 0)
            return d;
    return nullptr;
}

} // namespace zun::midi

using namespace zun::midi;

namespace {

t_class *s_sysmidi_class = nullptr;

// gensym gives one symbol per spelling, which is why the handlers below can compare selectors with
// == instead of comparing text.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// True only with both a system and at least one driver. Handlers that pass this test use system()
// afterwards without testing it again.
bool loaded()
{
    System *s = system();
    return s && !s->drivers.empty();
}

// Only "innum" means input; any other symbol counts as output.
short direction_of(t_symbol *s)
{
    return s == sym("innum") ? 1 : 0;
}

// The count is tested before the atom is touched, so a caller may ask for an index past the end. A
// missing argument and one of another type both give null.
t_symbol *symbol_arg(long ac, t_atom *av, long i)
{
    return i < ac && atom_gettype(av + i) == ATOMTYPE_SYMBOL ? atom_getsym(av + i) : nullptr;
}

// Sets a port's enabled byte and tells its driver.
void set_enabled(t_midiportinfo *p, long value)
{
    // Callers hand over the result of a port lookup directly, so a port that was not found ends
    // here.
    if (!p)
        return;
    // Read before the overwrite, because the driver is told the old value while the port already
    // holds the new one.
    long previous = p->p_enabled;
    p->p_enabled = value ? 1 : 0;
    if (p->p_driver)
        object_method(p->p_driver, sym("portenable"), p, previous);
}

// Numbers the ports of each direction from the start, 16 channels apart. The third port (i = 2)
// gets abbreviation 3 and offset 32; the 27th (i = 26) is past the 26 abbreviations and gets 0,
// with offset 416.
void sysmidi_autosetup(t_object *)
{
    if (!loaded())
        return;
    for (short isinput = 0; isinput < 2; isinput++) {
        short i = 0;
        for (t_midiportinfo *p : ports_copy(isinput)) {
            p->p_abbrev = short(i + 1 <= 26 ? i + 1 : 0);
            p->p_offset = short(16 * i);
            i++;
        }
    }
}

void sysmidi_revert(t_object *)
{
    post("sysmidi: revert");
}

void sysmidi_systemsetup(t_object *)
{
    if (!loaded())
        return;
    for (t_mididriver *d : system()->drivers)
        typedmess(&d->d_ob, sym("setupdialog"), 0, nullptr);
}

// "abbrev"/"offset" (direction, index, value) and "portabbrev"/"portoffset"
// (direction, name, value).
void sysmidi_setfield(t_object *, t_symbol *s, long ac, t_atom *av)
{
    if (!loaded() || ac < 3 || atom_gettype(av) != ATOMTYPE_SYMBOL)
        return;
    short isinput = direction_of(atom_getsym(av));
    // The selector decides how the second argument is read: as a port name for the two "port..."
    // messages, as an index for the others.
    bool byname = s == sym("portabbrev") || s == sym("portoffset");
    t_midiportinfo *p = byname ? sysmidi_nametoport(symbol_arg(ac, av, 1), isinput)
                               : sysmidi_indextoport(atom_getlong(av + 1), isinput);
    if (!p)
        return;
    short value = (short)atom_getlong(av + 2);
    // An abbreviation outside 0 to 26 is stored as 0, so 27 clears it. An offset is stored without
    // a range test.
    if (s == sym("abbrev") || s == sym("portabbrev"))
        p->p_abbrev = value >= 0 && value <= 26 ? value : 0;
    else
        p->p_offset = value;
}

void sysmidi_portenable(t_object *, t_symbol *, long ac, t_atom *av)
{
    if (!loaded() || ac < 2)
        return;
    // The optional third argument picks the direction: absent or 0 means input, anything else
    // output. The arguments "name 1 1" therefore enable the output port of that name.
    short isinput = ac > 2 && atom_getlong(av + 2) ? 0 : 1;
    set_enabled(sysmidi_nametoport(symbol_arg(ac, av, 0), isinput), atom_getlong(av + 1));
}

void sysmidi_enable(t_object *, t_symbol *s, long ac, t_atom *av)
{
    if (!loaded() || ac < 2)
        return;
    // One handler serves two messages with the same arguments (index, value); "enable" works on
    // inputs and "outenable" on outputs.
    short isinput = s == sym("enable") ? 1 : 0;
    set_enabled(sysmidi_indextoport(atom_getlong(av), isinput), atom_getlong(av + 1));
}

// Lets "open", "pclose" and "driverselect" be accepted without any effect.
void sysmidi_nothing(t_object *, t_symbol *, long, t_atom *)
{
}

// The message's port-name argument, after the two argument errors.
t_symbol *port_name_arg(t_symbol *s, long ac, t_atom *av)
{
    // The count has to be tested first, as there is no first atom to look at when it is 0. A null
    // result tells the caller that the error has already been posted.
    if (ac < 1) {
        zun::error("sysmidi: %s: missing arguments", s->s_name);
        return nullptr;
    }
    if (atom_gettype(av) != ATOMTYPE_SYMBOL) {
        zun::error("sysmidi: %s: bad arguments", s->s_name);
        return nullptr;
    }
    return atom_getsym(av);
}

// Checks the request, then leaves the making of the port to the driver. The selector both gives
// the direction and is the message sent on, so a driver must have a method of the same name,
// "createinport" or "createoutport".
void sysmidi_createinport(t_object *, t_symbol *s, long ac, t_atom *av)
{
    t_symbol *name = port_name_arg(s, ac, av);
    if (!name)
        return;
    short isinput = s == sym("createinport") ? 1 : 0;
    // A name may be taken once per direction: an input and an output can share it.
    if (sysmidi_nametoport(name, isinput)) {
        zun::error("sysmidi: %s: port %s already exists", s->s_name, name->s_name);
        return;
    }
    t_symbol *drivername = symbol_arg(ac, av, 1);
    if (!drivername)
        drivername = sym("hostmidi");
    t_mididriver *d = driver_find(drivername);
    if (!d) {
        zun::error("sysmidi: %s: no driver %s", s->s_name, drivername->s_name);
        return;
    }
    // Asked beforehand so that a driver without the method gives a clear error rather than being
    // sent a message it does not know.
    if (!zgetfn(&d->d_ob, s)) {
        zun::error("sysmidi: %s: %s does not support dynamic port creation", s->s_name, d->d_name->s_name);
        return;
    }
    // All the arguments go along unchanged, the port name first and then the driver name if one
    // was given.
    typedmess(&d->d_ob, s, ac, av);
}

void sysmidi_deleteinport(t_object *, t_symbol *s, long ac, t_atom *av)
{
    t_symbol *name = port_name_arg(s, ac, av);
    if (!name)
        return;
    short isinput = s == sym("deleteinport") ? 1 : 0;
    t_midiportinfo *p = sysmidi_nametoport(name, isinput);
    if (!p) {
        zun::error("sysmidi: %s: no port %s", s->s_name, name->s_name);
        return;
    }
    if (!p->p_driver || !zgetfn(&p->p_driver->d_ob, s)) {
        zun::error("sysmidi: %s: driver doesn't delete ports", s->s_name);
        return;
    }
    // Starts at 0, so a driver that leaves it alone has refused, and the port stays.
    short agreed = 0;
    object_method(p->p_driver, s, p, (long)isinput, &agreed);
    if (!agreed) {
        zun::error("sysmidi: %s: port %s cannot be deleted", s->s_name, name->s_name);
        return;
    }
    // The mark must be set before the call, which is given a direction and not a port.
    p->p_deleteme = 1;
    sysmidi_deletemarked(isinput);
}

// A "createport" line of a settings file ("innum"/"outnum", name): makes the
// dynamic port again through the driver whose file is being replayed.
void sysmidi_createport_line(t_object *x, t_symbol *, long ac, t_atom *av)
{
    t_mididriver *d = prefs_current_driver();
    t_symbol *name = symbol_arg(ac, av, 1);
    if (!d || !name || ac < 2 || atom_gettype(av) != ATOMTYPE_SYMBOL)
        return;
    short isinput = direction_of(atom_getsym(av));
    if (sysmidi_nametoport(name, isinput))
        return;   // the driver has made it already
    // The line holds a direction and a name, while sysmidi_createinport wants a name and a driver.
    // Without the second argument the port would go to "hostmidi" whichever driver's settings are
    // being read.
    t_atom args[2];
    atom_setsym(args, name);
    atom_setsym(args + 1, d->d_name);
    sysmidi_createinport(x, sym(isinput ? "createinport" : "createoutport"), 2, args);
}

// The function handed to defer_front, with the argument types that call passes on.
void deliver(t_object *d, t_symbol *s, short ac, t_atom *av)
{
    typedmess(d, s, ac, av);
}

void sysmidi_driver(t_object *, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1)
        return;
    if (atom_gettype(av) != ATOMTYPE_SYMBOL) {
        zun::error("sysmidi_driver: bad message");
        return;
    }
    // Ports are opened before the message is queued, so drivers have had "openports" by the time
    // it arrives.
    sysmidi_openports();
    t_symbol *message = atom_getsym(av);
    // Drivers without a method for the message are skipped. The first atom is the message itself
    // and is dropped from the arguments: "driver foo 1 2" queues foo with 1 and 2.
    for (t_mididriver *d : system()->drivers)
        if (zgetfn(&d->d_ob, message))
            defer_front(d, (method)deliver, message, short(ac - 1), av + 1);
}

void sysmidi_portinfo(t_object *, t_symbol *s, long ac, t_atom *av)
{
    t_symbol *name = symbol_arg(ac, av, 0);
    t_symbol *receiver = symbol_arg(ac, av, 1);
    if (!name || !receiver)
        return;
    t_midiportinfo *p = sysmidi_nametoport(name, s == sym("inportinfo") ? 1 : 0);
    if (!p) {
        zun::error("sysmidi: %s: no port %s", s->s_name, name->s_name);
        return;
    }
    // The reply goes to the object bound to the receiver symbol. If nothing is bound, or the
    // object is gone, there is no reply and no error.
    if (!receiver->s_thing || !object_isalive(receiver->s_thing))
        return;
    t_atom info[7];
    atom_setsym(info, p->p_name);
    // A port without a named driver still fills this place, so the receiver can rely on seven
    // atoms in fixed positions.
    atom_setsym(info + 1, p->p_driver && p->p_driver->d_name ? p->p_driver->d_name : sym(""));
    atom_setlong(info + 2, p->p_id);
    atom_setlong(info + 3, p->p_abbrev);
    atom_setlong(info + 4, p->p_offset);
    atom_setlong(info + 5, p->p_enabled);
    atom_setlong(info + 6, p->p_dynamic);
    typedmess(receiver->s_thing, sym("infolist"), 7, info);
}

// "getinports"/"getoutports": a kernel list of the port records, in order,
// owned by the system and refilled at each call (its items are only lent).
t_linklist *port_list(short isinput)
{
    static t_linklist *lists[2] = {};
    // A reference to the static pointer, so that a list made below is kept for the next call.
    t_linklist *&list = lists[isinput ? 1 : 0];
    if (!list) {
        list = linklist_new();
        linklist_flags(list, ITEMFLAG_DATA);
    }
    // A caller that kept the list from an earlier call sees it change here. The two directions
    // have separate lists, so asking for outputs leaves the inputs' list alone.
    linklist_clear(list);
    for (t_midiportinfo *p : ports_copy(isinput))
        linklist_append(list, p);
    return list;
}

void *sysmidi_getinports(t_object *)
{
    return port_list(1);
}

void *sysmidi_getoutports(t_object *)
{
    return port_list(0);
}

void sysmidi_adddriver_method(t_object *, t_mididriver *d)
{
    sysmidi_adddriver(d);
}

// Several names share one handler, which tells them apart by selector; renaming one here means
// changing the comparison in its handler too.
void make_class()
{
    t_class *c = class_new("sysmidi", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, (method)sysmidi_autosetup, "autosetup", 0);
    class_addmethod(c, (method)sysmidi_revert, "revert", 0);
    class_addmethod(c, (method)sysmidi_systemsetup, "systemsetup", 0);
    class_addmethod(c, (method)sysmidi_nothing, "open", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_nothing, "pclose", ATOMTYPE_CANT, 0);
    for (const char *name : {"abbrev", "offset", "portabbrev", "portoffset"})
        class_addmethod(c, (method)sysmidi_setfield, name, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_portenable, "portenable", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_enable, "enable", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_enable, "outenable", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_nothing, "driverselect", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_createinport, "createinport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_createinport, "createoutport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_deleteinport, "deleteinport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_deleteinport, "deleteoutport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_createport_line, "createport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_driver, "driver", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_portinfo, "inportinfo", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_portinfo, "outportinfo", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)sysmidi_getinports, "getinports", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)sysmidi_getoutports, "getoutports", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)sysmidi_adddriver_method, "adddriver", ATOMTYPE_CANT, 0);
    class_register(sym("nobox"), c);
    s_sysmidi_class = c;
}

// The driver class of a bundle: its code is loaded and its entry run once;
// the class it registers has the bundle's name.
t_symbol *load_bundle(const char *file, short path)
{
    std::string name(file);
    const std::string suffix = ".zno";
    // "hostmidi.zno" becomes "hostmidi". A name that is nothing but the suffix is left whole.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    t_symbol *classname = sym(name.c_str());
    // A class already registered is used as it is, so its entry does not run a second time.
    if (class_findbyname(sym("nobox"), classname))
        return classname;
    char exe[MAX_PATH_CHARS] = {};
    short exepath = 0;
    char name_in_volume[MAX_PATH_CHARS] = {};
    char full[MAX_PATH_CHARS] = {};
    // Each step feeds the next: the executable inside the bundle, its path name, then that name in
    // the slash style dlopen needs. The first failure ends the chain, without a message.
    if (path_getbundleexecutable(file, path, exe, &exepath) != 0 ||
        path_topathname(exepath, exe, name_in_volume) != 0 ||
        path_nameconform(name_in_volume, full, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return nullptr;
    // RTLD_NOW makes an unresolved symbol fail here, where it is reported, and not later in the
    // middle of a call. RTLD_LOCAL keeps one bundle's symbols from serving another's.
    void *code = dlopen(full, RTLD_NOW | RTLD_LOCAL);   // kept open for the whole run
    if (!code) {
        zun::error("mididrivers: %s: %s", file, dlerror());
        return nullptr;
    }
    auto entry = (int (*)(void))dlsym(code, "main");
    if (!entry) {
        zun::error("mididrivers: %s: no entry", file);
        return nullptr;
    }
    entry();
    return classname;
}

// Tries one file of a driver folder; true when a driver was added.
bool try_driver(const char *file, short path)
{
    t_symbol *classname = load_bundle(file, path);
    if (!classname)
        return false;
    // Bound only while the driver object is being made, so its constructor can find the system
    // object through this symbol. It is cleared before the result is tested, so a failed creation
    // leaves no binding behind.
    sym("#SM_DI")->s_thing = system()->object;
    auto *x = (t_object *)object_new(sym("nobox"), classname);
    sym("#SM_DI")->s_thing = nullptr;
    if (!x)
        return false;
    // This method is what marks the object as a driver; the cast to t_mididriver below relies on
    // it.
    if (!zgetfn(x, sym("mididriverinfo"))) {
        object_free(x);
        return false;
    }
    typedmess(x, sym("mididriverinfo"), 0, nullptr);
    auto *d = (t_mididriver *)x;
    // Read only after "mididriverinfo" has been handled, so the driver can fill in its record
    // first. An unavailable driver is freed and never reaches the list.
    if (!d->d_available) {
        object_free(x);
        return false;
    }
    sysmidi_adddriver(d);
    return true;
}

bool is_bundle(const char *name)
{
    size_t n = strlen(name);
    return n > 4 && strcmp(name + n - 4, ".zno") == 0;
}

} // namespace

// Returns how many drivers were added, 0 also when start-up has not run or the folder cannot be
// opened.
long sysmidi_loadfolder(short path)
{
    if (!system())
        return 0;
    t_folderstate *folder = path_openfolder(path);
    if (!folder)
        return 0;
    // The names are gathered and the folder closed before any bundle is loaded, so no driver code
    // runs during the walk.
    std::vector<std::string> files;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(folder, &type, name, 0))
        if (is_bundle(name))
            files.emplace_back(name);
    path_closefolder(folder);
    long added = 0;
    for (const std::string &file : files)
        added += try_driver(file.c_str(), path) ? 1 : 0;
    return added;
}

// The order matters: the class must exist before the object is allocated, and "#SM" must be bound
// before drivers load, since try_driver and sysmidi_adddriver hand them that object. A second call
// does nothing.
void sysmidi_init(void)
{
    if (system())
        return;
    System &s = system_make();
    make_class();
    midiobjects_init();
    s.object = (t_object *)object_alloc(s_sysmidi_class);
    sym("#SM")->s_thing = s.object;
    ring_init();
    short path = 0;
    if (path_sysnameinpath("mididrivers", &path) == 0)
        sysmidi_loadfolder(path);
    // The fallback runs when the folder is missing and also when it yielded no usable driver. It
    // loads the whole folder in which hostmidi.zno was found, so other bundles beside it are tried
    // as well.
    if (s.drivers.empty()) {
        char name[MAX_PATH_CHARS] = "hostmidi.zno";
        t_fourcc type = 0;
        if (locatefile_extended(name, &path, &type, nullptr, 0) == 0)
            sysmidi_loadfolder(path);
    }
    if (s.drivers.empty())
        zun::error("No midi driver folder or default driver");
}

void sysmidi_adddriver(t_mididriver *d)
{
    System *s = system();
    if (!s || !d)
        return;
    // The driver gets the system object before it is listed, so no message passed round the
    // drivers reaches it ahead of "setup".
    object_method(d, sym("setup"), s->object);
    s->drivers.push_back(d);
    // Has to follow the push: a "createport" line in the settings finds its driver by name in the
    // list, and would fail for one not yet there.
    prefs_read(d);
}

void sysmidi_stop(void)
{
    System *s = system();
    if (!s)
        return;
    // Two passes, so that all settings are saved while every driver is still running; a driver
    // that drops ports on "stop" cannot affect what is written.
    for (t_mididriver *d : s->drivers)
        prefs_write(d);
    for (t_mididriver *d : s->drivers)
        typedmess(&d->d_ob, sym("stop"), 0, nullptr);
}

t_object *sysmidi_getinstance(void)
{
    System *s = system();
    return s ? s->object : nullptr;
}

long sysmidi_hasdriver(void)
{
    return loaded() ? 1 : 0;
}

long sysmidi_usingdriver(void)
{
    return loaded() ? 1 : 0;
}

void sysmidi_openports(void)
{
    System *s = system();
    if (!s || s->opened)
        return;
    // Set before the messages go out, so a driver that causes another call from its "openports"
    // method does not start a second round.
    s->opened = true;
    for (t_mididriver *d : s->drivers)
        typedmess(&d->d_ob, sym("openports"), 0, nullptr);
}
