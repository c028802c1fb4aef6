// Open collectives: the "xpcoll" and "xpcentry" classes, the registry of
// open collectives and their volume numbers, opening (from disk, over an
// open file, over memory), loading their patchers, reference counting and
// single-application mode. The loader, the path layer and plug-ins call it.
#include "core/files/collectives/xpcoll.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/search/patcherload_seam.h"
#include "core/files/paths/path_file.h"
#include "core/files/paths/path_internal.h"
#include "core/files/collectives/xpcoll_internal.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "core/sched/scheduler.h"

namespace {

// Drops one reference; the last one frees the collective.
void release(t_xpcoll *x);

constexpr t_fourcc k_collective = FOURCC('z', 'n', '@', 'c');
constexpr t_fourcc k_oldcollective = FOURCC('z', 'u', 'n', 'c');
constexpr t_fourcc k_resourcecollective = FOURCC('z', 'n', 'f', 'r');
constexpr t_fourcc k_text = FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc k_binary = FOURCC('z', 'u', 'n', 'b');
constexpr t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');
constexpr long k_firstvolume = 10;
// Volumes are positive path identifiers: past this one the 16-bit counter
// would name folders.
constexpr long k_lastvolume = SHRT_MAX;
constexpr long k_latefree_ms = 60000;

t_messlist *s_coll_class = nullptr;
t_messlist *s_entry_class = nullptr;
std::vector<t_xpcoll *> s_registry;
long s_nextvolume = k_firstvolume;
bool s_debug = false;
bool s_cantclose = false;
t_xpcoll *s_single = nullptr;

void xpcoll_fopen(t_xpcoll *x, void *)
{
    xpcoll_reference(x);
}

void xpcoll_fclose(t_xpcoll *x, void *)
{
    release(x);
}

void xpcoll_setup_class(void *)
{
    c_new(gensym("xpcoll"), (method)xpcoll_free, sizeof(t_xpcoll), 1, 1);
    c_addmess((method)xpcoll_fopen, gensym("fopen"), ATOMTYPE_CANT, 0);
    c_addmess((method)xpcoll_fclose, gensym("fclose"), ATOMTYPE_CANT, 0);
}

void xpcentry_free(t_xpcentry *) {}

void xpcentry_setup_class(void *)
{
    c_new(gensym("xpcentry"), (method)xpcentry_free, sizeof(t_xpcentry), 1, 1);
}

void xpcoll_latefree(t_xpcoll *x)
{
    if (x->c_refcount <= 0)
        freeobject(&x->c_ob);
}

// The whole open file F as the one entry of a collective.
long single_entry(t_xpcoll *x, const char *name, t_fourcc type, t_filehandle f)
{
    long size = 0;
    long err = sysfile_geteof(f, &size);
    if (err)
        return err;
    if (!xpcoll_entrynamesafe(name))
        return -1;
    t_xpcentry *e = xpcentry_new(x);
    if (!e)
        return -1;
    xpcentry_setname(e, name);
    e->e_type = type;
    e->e_size = (uint32_t)size;
    e->e_flags = XPCENTRY_FLAG_OPEN;
    linklist_append(x->c_entries, e);
    return 0;
}

// Reads the directory; a failure frees the record and says so.
t_xpcoll *with_directory(t_xpcoll *x, const char *name, long err)
{
    if (err == 0)
        return x;
    zun::error("%s: error %ld making directory", name, err);
    freeobject(&x->c_ob);
    return nullptr;
}

// A new record with a volume of its own over the open file; null (the file
// left to the caller) when the volumes ran out or no record could be made.
t_xpcoll *new_volume(const char *name, short sourcepath, t_filehandle f)
{
    short vol = xpcoll_newvolid(name);
    t_xpcoll *x = vol ? xpcoll_new(gensym(name), sourcepath, f, vol) : nullptr;
    if (!x && vol)
        zun::error("%s: error opening file", name);
    return x;
}

// Opens the patchers of a collective just read, or leaves it to its opener,
// who then holds a counted reference.
t_xpcoll *hand_over(t_xpcoll *x, long load, long argc, t_atom *argv)
{
    if (load)
        xpcoll_load(x, argc, argv);
    else
        x->c_openerheld = x->c_refcount = 1;
    return x;
}

void store_loadargs(t_xpcoll *x, long argc, const t_atom *argv)
{
    sysmem_freeptr(x->c_loadargv);
    x->c_loadargv = nullptr;
    x->c_loadargc = 0;
    if (argc <= 0 || !argv || argc > SHRT_MAX)
        return;
    x->c_loadargv = (t_atom *)sysmem_newptr(argc * (long)sizeof(t_atom));
    if (!x->c_loadargv)
        return;
    std::copy(argv, argv + argc, x->c_loadargv);
    x->c_loadargc = (short)argc;
}

bool is_initpatcher(const t_xpcentry *e)
{
    return e->e_type == k_text && e->e_lookupname && !std::strncmp(e->e_lookupname->s_name, "init*", 5);
}

bool opens_at_load(const t_xpcentry *e)
{
    return (e->e_flags & XPCENTRY_FLAG_OPEN) && (e->e_type == k_text || e->e_type == k_binary || e->e_type == k_json);
}

void open_patcher(t_xpcoll *x, t_xpcentry *e)
{
    if (!e->e_filename)
        return;
    auto fileload_type = patcherload_seam().fileload_type;
    void *p = fileload_type ? fileload_type(e->e_filename->s_name, x->c_volume, e->e_type) : nullptr;
    if (x->c_client && x->c_callback) {
        x->c_callback(x->c_client, x, p);
        return;
    }
    // The patcher keeps a reference to the collective and is shown; in
    // single-application mode the lead patchers may be made not closable.
    t_ptr_int fixed = s_cantclose && single_check();
    if (p && x->c_loading && object_getmethod(p, gensym("frontcoll")))
        object_method(p, gensym("frontcoll"), x, (void *)fixed);
}

// The program's own file name: the single-application collective is named
// after it.
std::string app_filename()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? path_leafof(std::string(buf, (size_t)n)) : std::string();
}

} // namespace

// ---- records ------------------------------------------------------------------------

t_xpcoll *xpcoll_new(t_symbol *name, short sourcepath, t_filehandle file, short volume)
{
    auto *x = (t_xpcoll *)obj_new(&s_coll_class, (method)xpcoll_setup_class);
    if (!x)
        return nullptr;
    x->c_entries = linklist_new();
    if (!x->c_entries) {
        freeobject(&x->c_ob);
        return nullptr;
    }
    x->c_name = name;
    x->c_sourcepath = sourcepath;
    x->c_file = file;
    x->c_volume = volume;
    x->c_countsdirty = 1;
    s_registry.push_back(x);
    return x;
}

void xpcoll_free(t_xpcoll *x)
{
    // Searched from the end: the newest collectives go first most often.
    auto it = std::find(s_registry.rbegin(), s_registry.rend(), x);
    if (it != s_registry.rend())
        s_registry.erase(std::next(it).base());
    if (s_single == x)
        s_single = nullptr;
    xpcoll_writer_forget(x);
    if (x->c_entries)
        object_free(x->c_entries);
    x->c_entries = nullptr;
    clock_free(x->c_latefree);
    if (x->c_file) {
        x->c_file->fs_flags &= ~SYSFILE_LEAVEMEM;
        // The memory of a collective made from data is its own.
        if (x->c_latefree)
            x->c_file->fs_flags |= SYSFILE_FREEMEM;
        sysfile_close(x->c_file);
    }
    x->c_latefree = nullptr;
    x->c_file = nullptr;
    sysmem_freeptr(x->c_loadargv);
    x->c_loadargv = nullptr;
}

short xpcoll_newvolid(const char *name)
{
    if (s_nextvolume > k_lastvolume) {
        zun::error("%s: can't open: too many collectives opened", name ? name : "");
        return 0;
    }
    return (short)s_nextvolume++;
}

std::vector<t_xpcentry *> xpcoll_entries(t_xpcoll *x)
{
    long n = x && x->c_entries ? linklist_getsize(x->c_entries) : 0;
    std::vector<t_xpcentry *> out((size_t)n);
    if (n)
        out.resize((size_t)linklist_makearray(x->c_entries, (void **)out.data(), n));
    return out;
}

t_xpcentry *xpcentry_new(t_xpcoll *owner)
{
    auto *e = (t_xpcentry *)obj_new(&s_entry_class, (method)xpcentry_setup_class);
    if (e)
        e->e_coll = owner;
    return e;
}

void xpcentry_setname(t_xpcentry *e, const char *name)
{
    e->e_filename = gensym(name);
    e->e_lookupname = gensym(xpcoll_lowername(name).c_str());
}

bool xpcoll_debugging()
{
    return s_debug;
}

t_xpcoll *xpcoll_fromvolid(short vol)
{
    auto it = std::find_if(s_registry.begin(), s_registry.end(), [vol](t_xpcoll *x) { return x->c_volume == vol; });
    return vol && it != s_registry.end() ? *it : nullptr;
}

long xpcoll_voltoname(short vol, char *buf)
{
    t_xpcoll *x = xpcoll_fromvolid(vol);
    if (!x || !buf || !x->c_name)
        return -1;
    path_copyname(buf, x->c_name->s_name);
    return 0;
}

t_xpcoll *xpcoll_fromname(t_symbol *name)
{
    if (!name)
        return nullptr;
    for (t_xpcoll *x : s_registry)
        if (!(x->c_flags & 1) && xpcoll_getnamedentry(x, name))
            return x;
    return nullptr;
}

// ---- start-up and shutdown ----------------------------------------------------------

long xpcoll_init(void)
{
    s_nextvolume = k_firstvolume;
    s_registry.clear();
    // The content test for "zn@c" is among the file formats' own.
    // The private folder is made once per process, however often the
    // collectives start again.
    static const long s_tempfolder = xpcoll_createtempfolder();
    return s_tempfolder;
}

void xpcoll_close(void) {}

void xpcoll_setdebug(long on)
{
    s_debug = on != 0;
}

// ---- opening ------------------------------------------------------------------------

t_xpcoll *xpcoll_open(const char *name, short path, t_fourcc type, long load, long argc, t_atom *argv)
{
    if (!name)
        return nullptr;
    t_filehandle f = nullptr;
    // Collectives kept as resource files belong to another platform.
    if (type != k_collective || path_opensysfile(name, path, &f, READ_PERM) != 0) {
        zun::error("%s: error opening file", name);
        return nullptr;
    }
    t_xpcoll *x = new_volume(name, path, f);
    if (!x) {
        sysfile_close(f);
        return nullptr;
    }
    if (!(x = with_directory(x, name, xpcoll_loaddirectory(x))))
        return nullptr;
    return hand_over(x, load, argc, argv);
}

t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_filehandle f, long load, long argc,
                             t_atom *argv)
{
    if (!name || !f)
        return nullptr;
    t_xpcoll *x = new_volume(name, XPCOLL_NOSOURCEPATH, f);
    if (!x)
        return nullptr;
    bool chunked = type == k_collective || type == k_oldcollective || type == k_resourcecollective;
    long err = chunked ? xpcoll_loaddirectory(x) : single_entry(x, name, type, f);
    if (err) {
        // The file stays the caller's.
        x->c_file = nullptr;
        if (!(x = with_directory(x, name, err)))
            return nullptr;
    }
    return hand_over(x, load, argc, argv);
}

t_xpcoll *xpcoll_fromnameddata(t_handle h, long flags, t_symbol *name)
{
    if (!name)
        return nullptr;
    if (t_xpcoll *found = xpcoll_fromname(name))
        return found;
    if (!h || !flags)
        return nullptr;
    t_handle memory = sysmem_newhandleclear(16);
    t_filehandle mf = nullptr;
    if (!memory || sysfile_openhandle(memory, SYSFILE_WRITEABLE | SYSFILE_GROWABLE | SYSFILE_LEAVEMEM, &mf) != 0) {
        sysmem_freehandle(memory);
        return nullptr;
    }
    short vol = xpcoll_newvolid(name->s_name);
    t_xpcoll *x = vol ? xpcoll_new(symbol_unique(), XPCOLL_NOSOURCEPATH, mf, vol) : nullptr;
    if (!x) {
        sysfile_close(mf);
        sysmem_freehandle(memory);
        return nullptr;
    }
    x->c_latefree = clock_new_withscheduler(x, (method)xpcoll_latefree, scheduler_getglobal(1));
    t_filehandle src = nullptr;
    char suffix[MAX_FILENAME_CHARS];
    fileformat_suffix(name->s_name, suffix);
    t_fourcc type = suffix[0] ? fileformat_suffixtotype(gensym(suffix)) : 0;
    bool added = sysfile_openhandle(h, flags, &src) == 0 &&
                 xpcoll_addfilehandle(x, name->s_name, src, type, 0, 0) != nullptr;
    sysfile_close(src);
    if (!added) {
        freeobject(&x->c_ob);
        return nullptr;
    }
    return x;
}

// ---- loading and lifetime -----------------------------------------------------------

void xpcoll_load(t_xpcoll *x, long argc, t_atom *argv)
{
    if (!x)
        return;
    xpcoll_reference(x);
    // Resource entries would be copied into the application's resource file,
    // which this platform does not have: they stay in the collective.
    store_loadargs(x, argc, argv);
    x->c_loading = 1;
    std::vector<t_xpcentry *> entries = xpcoll_entries(x);
    std::vector<t_xpcentry *> opened;
    for (t_xpcentry *e : entries) {
        if (is_initpatcher(e)) {
            open_patcher(x, e);
            opened.push_back(e);
        }
    }
    // An "init*" patcher flagged to open at load was opened above already.
    for (t_xpcentry *e : entries) {
        if (opens_at_load(e) && std::find(opened.begin(), opened.end(), e) == opened.end())
            open_patcher(x, e);
    }
    x->c_loading = 0;
    // Loading takes over the opener's hold: what the patchers keep now decides.
    if (x->c_openerheld) {
        x->c_openerheld = 0;
        x->c_refcount--;
    }
    release(x);
}

void xpcoll_setclientcallback(t_xpcoll *x, void *client, t_xpcoll_callback callback)
{
    if (!x)
        return;
    x->c_client = client;
    x->c_callback = callback;
}

void xpcoll_setcantclosetoplevel(long on)
{
    s_cantclose = on != 0;
}

void xpcoll_reference(t_xpcoll *x)
{
    if (!x)
        return;
    x->c_refcount++;
    if (x->c_latefree)
        clock_unset(x->c_latefree);
}

void xpcoll_dereference(t_xpcoll *x)
{
    if (!x)
        return;
    release(x);
}

namespace {

void release(t_xpcoll *x)
{
    x->c_refcount--;
    if (x->c_latefree) {
        clock_unset(x->c_latefree);
        clock_delay(x->c_latefree, k_latefree_ms);
        return;
    }
    if (x->c_refcount <= 0)
        freeobject(&x->c_ob);
}

} // namespace

// ---- single-application mode ----------------------------------------------------------

void single_filename(char *buf)
{
    if (!buf)
        return;
    std::string name = app_filename();
    char suffix[MAX_FILENAME_CHARS];
    fileformat_suffix(name.c_str(), suffix);
    if (suffix[0] && fileformat_suffixtotype(gensym(suffix)) == FOURCC('A', 'P', 'P', 'L'))
        name.resize(name.size() - std::strlen(suffix));
    t_symbol *suffixes[64];
    long count = 0;
    fileformat_typetosuffix(k_collective, suffixes, &count);
    if (count > 0)
        name += suffixes[0]->s_name;
    path_copyname(buf, name);
}

long single_check(void)
{
    short contents = path_contentspath();
    if (!contents)
        return 0;
    char name[MAX_PATH_CHARS];
    single_filename(name);
    return name[0] && path_exists(contents, name) ? 1 : 0;
}

void single_open(void)
{
    if (!single_check() || s_single)
        return;
    char name[MAX_PATH_CHARS];
    single_filename(name);
    s_single = xpcoll_open(name, path_contentspath(), k_collective, 0, 0, nullptr);
}

void single_checkappforfiles(void)
{
    if (single_check() && s_single)
        xpcoll_load(s_single, 0, nullptr);
}

void collective_load(void) {}

long xpcoll_sourcetype(void *, short)
{
    return 0;
}
