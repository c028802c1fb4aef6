// What a box reads back from its box dictionary beyond its attributes:
// instance attributes, attributes to freeze, saved attribute-attributes, and
// the patcher's arguments put in place of the placeholders of its text and
// values (the unreplaced values kept, so that the box saves them as typed).
// jbox_new and jbox_ready call these on the main thread.
#include "jpatcherlib/patcher/box/jbox_internal.h"

#include <cstring>
#include <iterator>
#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"

namespace {

// The dictionary's keys in order, handed to fn(key).
template <typename F> void each_key(t_dictionary *d, F fn)
{
    // A null dictionary counts as an empty one, so callers pass the result of subdictionary on
    // without a test.
    long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != ERR_NONE)
        return;
    // The key list is read before the loop, so fn may add entries to the dictionary while it runs;
    // keys added that way are not visited.
    for (long i = 0; i < n; i++)
        fn(keys[i]);
    dictionary_freekeys(d, n, keys);
}

// The entry of d that is itself a dictionary, or null when d is null or has no such entry. It
// still belongs to d, so callers use it without freeing it.
t_dictionary *subdictionary(t_dictionary *d, t_symbol *key)
{
    t_object *sub = nullptr;
    return d && dictionary_getdictionary(d, key, &sub) == ERR_NONE ? (t_dictionary *)sub : nullptr;
}

} // namespace

void jbox_getinstanceattributes(t_jbox *b, t_dictionary *d)
{
    t_dictionary *attrs = subdictionary(d, JSYM("instance_attributes"));
    // A return in a function given to each_key ends that one key only; the others are still
    // visited and the key list is still freed.
    each_key(attrs, [&](t_symbol *key) {
        long ac = 0;
        t_atom *av = nullptr;
        dictionary_getatoms(attrs, key, &ac, &av);
        t_object *attr = attribute_new_atoms(key->s_name, JSYM("atom"), 0x300, ac, av);
        if (!attr || object_addattr((t_object *)b, attr) != ERR_NONE)
            return;
        // The mark is set by name through the box, so the attribute has to be on the box first.
        object_attr_addattr_parse((t_object *)b, key->s_name, "instanceattr", JSYM("long"), 0, "1");
    });
}

void jbox_markfrozenattributes(t_jbox *b, t_dictionary *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!d || dictionary_getatoms(d, JSYM("frozen_box_attributes"), &ac, &av) != ERR_NONE || ac <= 0)
        return;
    // A list left by an earlier call is used again, so the names of several calls gather in one
    // list until jbox_process_frozen_pendingattrs takes it.
    t_object *pending = nullptr;
    if (object_obex_lookup(b, JSYM("frozen_pendingattrs"), &pending) != ERR_NONE || !pending) {
        pending = (t_object *)linklist_new();
        if (!pending)
            return;
        // The items are symbols, which the list does not own, so it is flagged as holding plain
        // data and object_free of the list leaves them alone.
        linklist_flags((t_linklist *)pending, ITEMFLAG_DATA);
        object_obex_store(b, JSYM("frozen_pendingattrs"), pending);
    }
    for (long i = 0; i < ac; i++) {
        t_symbol *name = atom_getsym(av + i);
        // An atom that gives no symbol, or an empty one, names no attribute and is passed over.
        if (name && *name->s_name)
            linklist_append((t_linklist *)pending, name);
    }
}

void jbox_process_frozen_pendingattrs(t_jbox *b)
{
    t_object *pending = nullptr;
    if (object_obex_lookup(b, JSYM("frozen_pendingattrs"), &pending) != ERR_NONE || !pending)
        return;
    // The list is taken off the box before it is used, which makes this function its owner. It
    // frees the list at the end, and a second call finds nothing to do.
    object_obex_chuck(b, JSYM("frozen_pendingattrs"));
    linklist_funall((t_linklist *)pending, [](void *name, void *box) { object_attr_freeze((t_object *)box, (t_symbol *)name, 1); },
                    b);
    object_free(pending);
}

long jbox_patcherarguments(t_jbox *b, t_atom **av)
{
    *av = nullptr;
    // A count of 0 with a null pointer makes the read allocate the block, which then belongs to
    // the caller.
    long ac = 0;
    if (!b->b_patcher || !object_attr_get((t_object *)b->b_patcher, JSYM("arguments")))
        return 0;
    if (object_attr_getvalueof((t_object *)b->b_patcher, JSYM("arguments"), &ac, av) != ERR_NONE)
        return 0;
    return ac;
}

PatcherArguments::PatcherArguments(t_jbox *b)
{
    // A patcher without the attribute fails the read, with nothing said.
    if (!b->b_patcher)
        return;
    // Passing the room and its size offers the read a buffer to fill, so that a short list needs
    // no allocation. With 3 arguments av still points at room_ and ac is 3.
    long ac = (long)std::size(room_);
    t_atom *av = room_;
    if (object_attr_getvalueof((t_object *)b->b_patcher, JSYM("arguments"), &ac, &av) != ERR_NONE) {
        if (av != room_)
            sysmem_freeptr(av);
        return;
    }
    // A full room may have cut the list short: it is read again whole.
    if (av == room_ && ac >= (long)std::size(room_)) {
        // Exactly 16 atoms also come this way, since a list that just fits looks the same as one
        // cut short.
        ac_ = jbox_patcherarguments(b, &av_);
        return;
    }
    av_ = av;
    ac_ = ac;
}

PatcherArguments::~PatcherArguments()
{
    // av_ may point into the object itself, which must not be freed; that is also why the class
    // cannot be copied.
    if (av_ != room_)
        sysmem_freeptr(av_);
}

void jbox_cacheattrattributes(t_jbox *b, t_dictionary *d)
{
    t_dictionary *saved = subdictionary(d, JSYM("saved_attribute_attributes"));
    if (!saved)
        return;
    // Arguments are put into a clone, so the box dictionary keeps its placeholders as they were
    // typed.
    t_dictionary *clone = dictionary_clone(saved);
    if (!clone)
        return;
    t_atom *args = nullptr;
    long nargs = jbox_patcherarguments(b, &args);
    if (nargs > 0) {
        each_key(clone, [&](t_symbol *attr) {
            t_dictionary *entry = subdictionary(clone, attr);
            long ac = 0;
            t_atom *av = nullptr;
            // The atoms read here are not used: the read only tells whether the entry has a
            // "valueof" to replace.
            if (entry && dictionary_getatoms(entry, JSYM("valueof"), &ac, &av) == ERR_NONE)
                dictionary_replaceargs(entry, JSYM("valueof"), nargs, args, '#', 0, nullptr, nullptr);
        });
    }
    sysmem_freeptr(args);
    // The clone waits on the box until jbox_getattrattributes takes it off, applies it and frees
    // it.
    object_obex_store(b, JSYM("saved_attribute_attributes"), (t_object *)clone);
}

void jbox_getattrattributes(t_jbox *b)
{
    t_object *kept = nullptr;
    if (object_obex_lookup(b, JSYM("saved_attribute_attributes"), &kept) != ERR_NONE || !kept)
        return;
    object_obex_chuck(b, JSYM("saved_attribute_attributes"));
    auto *clone = (t_dictionary *)kept;
    each_key(clone, [&](t_symbol *attrname) {
        t_dictionary *entry = subdictionary(clone, attrname);
        // Attributes are looked up only now, so those added to the box since the clone was stored
        // are found too. A name the box still lacks is skipped.
        t_object *attr = object_attr_get((t_object *)b, attrname);
        if (!entry || !attr)
            return;
        // Each key of the entry is set on the attribute object itself, not on the box.
        each_key(entry, [&](t_symbol *aa) {
            long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(entry, aa, &ac, &av) == ERR_NONE)
                object_attr_setvalueof(attr, aa, ac, av);
        });
    });
    object_free(clone);
}

void jbox_replacetextargs(t_jbox *b, long argc, t_atom *argv)
{
    if (!b->b_boxtext)
        return;
    // The replacement changes the box text in place, so the typed text is copied out first. With
    // the argument 440, "cycle~ #1" becomes "cycle~ 440" and "frozen_text" keeps "cycle~ #1". When
    // nothing is replaced, no attribute is made.
    std::string unreplaced = jbox_atombuf_string(b->b_boxtext);
    if (!atombuf_replacepoundargs(b->b_boxtext, argc, argv))
        return;
    t_atom value;
    atom_setobj(&value, string_new(unreplaced.c_str()));
    t_object *attr = attribute_new_atoms("frozen_text", JSYM("object"), 0, 1, &value);
    if (!attr || object_addattr((t_object *)b, attr) != ERR_NONE) {
        // Without the attribute on the box nothing else would free the string, so it is freed
        // here; otherwise jbox_clearfrozentext does it later.
        object_free(value.a_w.w_obj);
        return;
    }
    object_attr_setinvisible((t_object *)b, JSYM("frozen_text"), 1);
}

void jbox_clearfrozentext(t_jbox *b)
{
    if (!object_attr_get((t_object *)b, JSYM("frozen_text")))
        return;
    t_object *text = object_attr_getobj(b, JSYM("frozen_text"));
    // The attribute is set to null before the string is freed, so it does not hold a dead pointer.
    // It stays on the box, and a later call finds no text to free.
    object_attr_setobj(b, JSYM("frozen_text"), nullptr);
    if (text)
        object_free(text);
}

void jbox_replacedictionaryargs(t_jbox *b, t_dictionary *d, long argc, t_atom *argv)
{
    t_dictionary *replaced = nullptr;
    each_key(d, [&](t_symbol *key) {
        if (key == JSYM("text"))
            return;
        long ac = 0, oldc = 0;
        t_atom *av = nullptr, *oldv = nullptr;
        if (dictionary_getatoms(d, key, &ac, &av) != ERR_NONE ||
            !dictionary_replaceargs(d, key, argc, argv, '#', 0, &oldc, &oldv))
            return;
        // Made at the first real replacement, so a dictionary without placeholders gets no
        // "replaced_args" entry.
        if (!replaced && (replaced = dictionary_new()))
            dictionary_appenddictionary(d, JSYM("replaced_args"), (t_object *)replaced);
        if (replaced)
            dictionary_appendatoms(replaced, key, oldc, oldv);
        // Only keys that are attributes of the box get the marks. If "#1" was replaced by 5, the
        // dictionary entry now holds 5, while "replaced_args" and "freezevalue" hold "#1".
        if (object_attr_get((t_object *)b, key)) {
            t_atom one;
            atom_setlong(&one, 1);
            object_attr_addattr_atoms((t_object *)b, key->s_name, "frozen", JSYM("char"), 0, 1, &one);
            object_attr_addattr_atoms((t_object *)b, key->s_name, "autofrozen", JSYM("char"), 0, 1, &one);
            object_attr_addattr_atoms((t_object *)b, key->s_name, "freezevalue", JSYM("atom"), 0, oldc, oldv);
        }
        // The old atoms came as a block of their own and are freed after their last use above.
        sysmem_freeptr(oldv);
    });
}
