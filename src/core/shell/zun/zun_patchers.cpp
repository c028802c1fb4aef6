// The zun object's commands on patchers by name: opening a file under a
// name ("openfile") or once for a name ("openfilefront", with the open-front
// table), closing, saving and exporting by name, and highlighting boxes
// ("tinge", "showtinge").
#include "core/shell/zun/zun_commands_internal.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/documents/lowload.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/console/reveal_seam.h"

namespace {

// Name -> patcher opened by "openfilefront"; its values are not owned.
t_hashtab *s_openfront = nullptr;

constexpr long k_most_tinged = 256;

// The patcher bound to the name, or null (nothing, something freed, or not a patcher).
t_object *bound_patcher(t_symbol *name)
{
    t_object *thing = name ? name->s_thing : nullptr;
    if (!thing || !object_isalive(thing) || object_classname(thing) != gensym("jpatcher"))
        return nullptr;
    return thing;
}

t_object *front_patcher(t_symbol *name)
{
    t_object *p = nullptr;
    if (!s_openfront || !name || hashtab_lookup(s_openfront, name, &p) != ERR_NONE || !object_isalive(p))
        return nullptr;
    return p;
}

void free_patcher(t_object *patcher, t_symbol *, short, t_atom *)
{
    object_free(patcher);
}

// The boxes named by the symbols of the atoms, at most 256.
std::vector<t_object *> named_boxes(t_object *patcher, long ac, t_atom *av)
{
    std::vector<t_object *> boxes;
    for (long i = 0; i < ac && (long)boxes.size() < k_most_tinged; i++) {
        if (atom_gettype(av + i) != ATOMTYPE_SYMBOL)
            continue;
        auto *box = (t_object *)object_method(patcher, gensym("getnamedbox"), atom_getsym(av + i));
        if (box)
            boxes.push_back(box);
    }
    return boxes;
}

} // namespace

long zun_openfile(t_zun *, t_symbol *name, t_symbol *file)
{
    if (name->s_thing) {
        zun::error("openfile: %s: symbol in use", name->s_name);
        return 0;
    }
    char filename[MAX_FILENAME_CHARS];
    snprintf(filename, sizeof filename, "%s", file->s_name);   // at most 2,047 characters
    const t_fourcc types[] = {FOURCC('z', 'u', 'n', 'b'), FOURCC('T', 'E', 'X', 'T'), FOURCC('J', 'S', 'O', 'N')};
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(filename, &path, &type, types, 3) != 0) {
        zun::error("openfile: %s: file not found", file->s_name);
        return 0;
    }
    auto *patcher = (t_object *)fileload(filename, path);
    if (!patcher)
        return 0;
    object_method(patcher, gensym("front"));
    name->s_thing = patcher;
    return 0;
}

long zun_openfilefront(t_zun *x, t_symbol *name, t_symbol *file)
{
    if (!s_openfront) {
        s_openfront = hashtab_new(0);
        hashtab_flags(s_openfront, ITEMFLAG_KEEP);
    }
    if (t_object *open = front_patcher(name)) {
        object_method(open, gensym("vis"));
        return 0;
    }
    zun_openfile(x, name, file);
    t_object *patcher = bound_patcher(name);
    if (!patcher)
        return 0;
    hashtab_store(s_openfront, name, patcher);
    object_addattr_parse(patcher, "openfrontname", gensym("symbol"), ATTRFLAG_USER_NOSET, name->s_name);
    object_attr_setsym(patcher, gensym("openfrontname"), name);
    if (object_attach_byptr(x, patcher) != ERR_NONE)
        object_attach_byptr_register(x, patcher, gensym("nobox"));
    name->s_thing = nullptr;   // only the table refers to it now
    return 0;
}

t_err zun_notify(t_zun *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != gensym("free") || !s_openfront || !sender)
        return ERR_NONE;
    t_symbol *name = object_attr_getsym(sender, gensym("openfrontname"));
    if (name && front_patcher(name) == sender) {
        hashtab_chuckkey(s_openfront, name);
        object_detach_byptr(x, sender);
    }
    return ERR_NONE;
}

long zun_tinge(t_zun *, t_symbol *s, long ac, t_atom *av)
{
    if (!s_openfront || ac < 2 || atom_gettype(av) != ATOMTYPE_SYMBOL)
        return 0;
    t_object *patcher = front_patcher(atom_getsym(av));
    if (!patcher)
        return 0;
    std::vector<t_object *> boxes = named_boxes(patcher, ac - 1, av + 1);
    auto show = reveal_seam().object_show;
    if (boxes.empty() || !show)
        return 0;
    // "tinge" leaves a patcher that is not shown as it is.
    if (s == gensym("tinge") && !jpatcher_get_firstview((t_jpatcher *)patcher))
        return 0;
    show((long)boxes.size(), boxes.data());
    return 0;
}

long zun_closefile(t_zun *, t_symbol *name)
{
    t_object *patcher = bound_patcher(name);
    if (!patcher) {
        zun::error("closefile: no patcher associated with %s", name->s_name);
        return 0;
    }
    object_method(patcher, gensym("clean"));
    name->s_thing = nullptr;
    // A box of this patcher may be the sender: the patcher goes once the
    // message has run its course, not under the box's own call.
    defer_low(patcher, (method)free_patcher, nullptr, 0, nullptr);
    return 0;
}

long zun_savefileas(t_zun *, t_symbol *name, t_symbol *file)
{
    t_object *patcher = bound_patcher(name);
    if (!patcher) {
        zun::error("savefile: no patcher associated with %s", name->s_name);
        return 0;
    }
    // A name of its own, or the file the patcher came from.
    t_symbol *target = file && *file->s_name ? file : object_attr_getsym(patcher, gensym("filepath"));
    if (!target || !*target->s_name)
        return 0;
    char filename[MAX_FILENAME_CHARS];
    short path = 0;
    if (path_frompotentialpathname(target->s_name, &path, filename) != 0) {
        if (strchr(target->s_name, '/')) {
            zun::error("savefile: %s: no such folder", target->s_name);
            return 0;
        }
        snprintf(filename, sizeof filename, "%s", target->s_name);
        path = path_getdefault();
    }
    jpatcher_saveto((t_jpatcher *)patcher, nullptr, filename, path, 0);
    return 0;
}

long zun_savefile(t_zun *x, t_symbol *name)
{
    return zun_savefileas(x, name, nullptr);
}

long zun_exportimage(t_zun *, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1) {
        zun::error("exportimage: missing arguments\n");
        return 0;
    }
    t_symbol *name = atom_gettype(av) == ATOMTYPE_SYMBOL ? atom_getsym(av) : gensym("");
    t_object *patcher = bound_patcher(name);
    if (!patcher) {
        zun::error("exportimage: no patcher associated with %s", name->s_name);
        return 0;
    }
    t_object *view = jpatcher_get_firstview((t_jpatcher *)patcher);
    if (!view) {
        zun::error("exportimage: no patcherview for patcher");
        return 0;
    }
    t_atom out[6];
    atom_setsym(out, gensym(""));
    atom_setlong(out + 1, 0);
    for (int i = 2; i < 6; i++)
        atom_setfloat(out + i, 0);
    long i = 1;
    if (i < ac && atom_gettype(av + i) == ATOMTYPE_SYMBOL)
        atom_setsym(out, atom_getsym(av + i++));
    if (i < ac && atom_gettype(av + i) == ATOMTYPE_LONG)
        atom_setlong(out + 1, atom_getlong(av + i++));
    if (ac - i >= 4)
        for (int k = 0; k < 4; k++)
            atom_setfloat(out + 2 + k, atom_getfloat(av + i + k));
    object_method_typed(view, gensym("doexportimage"), 6, out, nullptr);
    return 0;
}

void zun_patchers_addmethods(t_class *c)
{
    class_addmethod(c, as_method(zun_openfile), "openfile", ATOMTYPE_SYMBOL, ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, as_method(zun_openfilefront), "openfilefront", ATOMTYPE_SYMBOL, ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, as_method(zun_tinge), "tinge", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(zun_tinge), "showtinge", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(zun_notify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(zun_exportimage), "exportimage", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(zun_closefile), "closefile", ATOMTYPE_SYMBOL, 0);
}
