// A stand-in "pattrstorage" box (class "pattrstorage" in "box"), the
// storage a preset box links to, for the preset box's tests: it answers
// "usedslotlist" with the slots of pattrstorage_slots(), "slotname_get" with
// the names of pattrstorage_names() (the empty symbol for others), and
// logs each "store" number in pattrstorage_stores().
//
//     pattrstorage_class();
//     pattrstorage_slots() = {2, 5};
//     Patcher p(patcher_json({..., R"({"box": {"zunclass": "pattrstorage", "id": "obj-2", "varname": "keeper"}})"}));
#pragma once

#include <map>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"

struct PattrStorageStandin {
    t_jbox box;
};

inline std::vector<long> &pattrstorage_slots()
{
    static std::vector<long> slots;
    return slots;
}

inline std::map<long, const char *> &pattrstorage_names()
{
    static std::map<long, const char *> names;
    return names;
}

inline std::vector<long> &pattrstorage_stores()
{
    static std::vector<long> stores;
    return stores;
}

inline long pattrstorage_usedslotlist(PattrStorageStandin *, long *count, t_atom **atoms)
{
    *count = (long)pattrstorage_slots().size();
    *atoms = (t_atom *)sysmem_newptr((*count + 1) * (long)sizeof(t_atom));
    for (long i = 0; i < *count; i++)
        atom_setlong(*atoms + i, pattrstorage_slots()[i]);
    return 0;
}

inline t_symbol *pattrstorage_slotname(PattrStorageStandin *, t_atom_long n)
{
    auto found = pattrstorage_names().find((long)n);
    return gensym(found == pattrstorage_names().end() ? "" : found->second);
}

inline void pattrstorage_store(PattrStorageStandin *, t_atom_long n)
{
    pattrstorage_stores().push_back((long)n);
}

inline void pattrstorage_free(PattrStorageStandin *x)
{
    jbox_free(&x->box);
}

inline void *pattrstorage_new(t_symbol *, long argc, t_atom *argv);

inline t_class *pattrstorage_class()
{
    static t_class *c = [] {
        t_class *made = class_new("pattrstorage", (method)pattrstorage_new, (method)pattrstorage_free,
                                  sizeof(PattrStorageStandin), nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_addmethod(made, (method)pattrstorage_usedslotlist, "usedslotlist", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)pattrstorage_slotname, "slotname_get", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)pattrstorage_store, "store", ATOMTYPE_LONG, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

inline void *pattrstorage_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (PattrStorageStandin *)object_alloc(pattrstorage_class());
    if (!x)
        return nullptr;
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    return x;
}
