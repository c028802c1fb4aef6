// The road from a class name to an object: the creation object's catch-all
// (newload) tries a loaded box class, the class's plug-in file, a built-in
// the name table maps the name to, then a file of that name on the search
// path: an external bundle, or a patcher file loaded as an abstraction.
// Also the kernel's class loader and the entry points kept for plug-ins.
// Main thread.
#include "core/files/search/loader.h"
#include "core/files/search/loader_internal.h"
#include "core/files/search/patcherload_seam.h"

#include <cstring>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/nametab.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"

namespace {

// The loader preset: the file the next newload uses instead of searching.
t_fourcc s_loader_usetype = 0;
short s_loader_usepath = 0;

constexpr t_fourcc k_unknown = FOURCC('?', '?', '?', '?');
constexpr t_fourcc k_external = FOURCC('i', 'L', 'a', 'X');
constexpr t_fourcc k_fragment = FOURCC('i', 'L', 'a', 'F');

bool is_external_type(t_fourcc type)
{
    return type == k_unknown || type == k_external || type == k_fragment;
}

// Binds "#P" back to the patcher being built when the road began: an
// abstraction loaded on the way leaves the outer patcher current.
class PatcherKept {
public:
    PatcherKept() : thing_(gensym("#P")->s_thing) {}
    ~PatcherKept() { restore(); }
    void restore() { gensym("#P")->s_thing = thing_; }
    PatcherKept(const PatcherKept &) = delete;
    PatcherKept &operator=(const PatcherKept &) = delete;

private:
    t_object *thing_;
};

// The box being made, when it still lives, names the failure.
t_object *box_being_made()
{
    t_object *b = gensym("#B")->s_thing;
    return b && object_isalive(b) ? b : nullptr;
}

// The class when its objects can be made by its name. An old-style class
// that a built-in makes on its first use ("loadbang" made by the creation
// object's own "loadbang") has no constructor of its own: a name that only
// matches it without regard to case ("LOADBANG") must find no class, as it
// does before that first use, and end in "No such object".
t_class *made_by_name(t_class *c)
{
    return c && c->c_newmess && c->c_newmess->m_fun ? c : nullptr;
}

// The types a class file may have: externals, then patchers.
short external_and_patcher_types(t_fourcc *types)
{
    short count = 0;
    typelist_make(types, TYPELIST_EXTERNALS | TYPELIST_PATCHERS, &count);
    return count;
}

} // namespace

long loader_classload(t_symbol *classname)
{
    char name[MAX_PATH_CHARS];
    nametab_filename(name, classname);
    t_fourcc types[6];
    short ntypes = external_and_patcher_types(types);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, types, ntypes) != 0)
        return -1;
    if (!is_external_type(type))
        return -1;
    t_symbol *objname = nullptr;
    nametab_objectname(name, &objname);
    return external_load(name, path, objname ? objname : classname) == 0 ? 0 : -1;
}

namespace {

// Steps 4 to 9 of the road: the name table, the file found (or preset) and
// what its type asks for. *done is set when the road ends here, report or
// not.
void *load_from_file(t_symbol *s, long argc, t_atom *argv, short markabstraction, bool *done)
{
    t_fourcc types[6];
    short ntypes = external_and_patcher_types(types);
    char name[MAX_PATH_CHARS];
    bool mapped = nametab_filename(name, s) != 0;
    t_object *creator = gensym("#N")->s_thing;
    if (mapped && creator && object_isalive(creator)) {
        t_symbol *builtin = gensym(name);
        if (class_fastmess(object_class(creator), builtin)) {
            *done = true;
            return typedmess(creator, builtin, argc, argv);
        }
    }
    short path = 0;
    t_fourcc type = 0;
    bool preset = s_loader_usepath != 0;
    if (preset) {
        path = s_loader_usepath;
        type = s_loader_usetype;
        s_loader_usepath = 0;
        s_loader_usetype = 0;
    } else if (locatefile_extended(name, &path, &type, types, ntypes) != 0) {
        return nullptr;
    }
    if (!mapped && is_external_type(type)) {
        if (void *x = auxtable_checkname(name, argc, argv)) {
            *done = true;
            return x;
        }
    }
    if (is_external_type(type)) {
        *done = true;
        return extload(name, path, s, argc, argv);
    }
    if (type == FOURCC('T', 'E', 'X', 'T')) {
        t_symbol *kind = nullptr;
        if (filekind_getname(name, path, &kind) == 0 && kind == gensym("reffile"))
            return nullptr;
    }
    auto intload_type = patcherload_seam().intload_type;
    void *x = intload_type ? intload_type(name, path, type, s, argc, argv, 0) : nullptr;
    if (x && markabstraction && ispatcher((t_object *)x))
        object_method(x, gensym("setclass"));
    *done = x != nullptr;
    return x;
}

} // namespace

ZUN_SEAM_DEFINE(patcherload, t_patcherload_seam, k_patcherload_seam_slots)

void *newload(t_symbol *s, long argc, t_atom *argv)
{
    void *x = newload_internal(s, argc, argv, 1);
    loader_setpath(0, 0);
    return x;
}

void *newload_internal(t_symbol *s, long argc, t_atom *argv, short markabstraction)
{
    if (!s)
        return nullptr;
    PatcherKept kept;
    long found = 0;
    void *x = auxtable_search(&found, s, argc, argv);
    if (found)
        return x;
    if (class_load(s) == ERR_NONE) {
        x = auxtable_search(&found, s, argc, argv);
        if (found)
            return x;
    }
    bool done = false;
    x = load_from_file(s, argc, argv, markabstraction, &done);
    if (done)
        return x;
    kept.restore();
    object_error(box_being_made(), "%s: No such object", s->s_name);
    return nullptr;
}

void *auxtable_search(long *found, t_symbol *s, long argc, t_atom *argv)
{
    if (g_zun_memislow) {
        *found = 1;
        return nullptr;
    }
    t_class *c = made_by_name(class_getifloaded_casefree(gensym("box"), s));
    *found = c ? 1 : 0;
    return c ? object_new_typed(gensym("box"), c->c_sym, argc, argv) : nullptr;
}

void *auxtable_checkname(const char *filename, long argc, t_atom *argv)
{
    if (!filename)
        return nullptr;
    t_class *c = made_by_name(class_findbyname_casefree(gensym("box"), gensym(filename)));
    return c ? object_new_typed(gensym("box"), c->c_sym, argc, argv) : nullptr;
}

t_symbol *auxtable_checksym(t_symbol *s)
{
    t_class *c = s ? class_getifloaded_casefree(gensym("box"), s) : nullptr;
    return c ? c->c_sym : nullptr;
}

void *extload(const char *filename, short path, t_symbol *classname, long argc, t_atom *argv)
{
    if (g_zun_memislow || !filename || !classname)
        return nullptr;
    char file[512];
    strncpy_zero(file, filename, sizeof file);
    if (external_load(file, path, classname) != 0)
        return nullptr;
    long found = 0;
    void *x = auxtable_search(&found, classname, argc, argv);
    if (!x && strcmp(file, classname->s_name) != 0) {
        const t_fourcc types[2] = {k_external, k_fragment};
        fileformat_stripsuffix(file, types, 2);
        x = auxtable_search(&found, gensym(file), argc, argv);
    }
    return x;
}

void loader_setpath(t_fourcc type, short path)
{
    s_loader_usetype = type;
    s_loader_usepath = path;
}

long IsExternal(t_symbol *classname)
{
    return classname_isexternal(classname);
}

short external_vol(t_symbol *classname)
{
    return classname_getpath(classname);
}

void Install(void) {}

void newobject_reset(void) {}

void finder_addclass(const char *, const char *) {}

long force_install(const char *)
{
    bug("force_install: no longer supported");
    return 0;
}
