// Obtrusive errors: errors listed on a patcher and shown in its window's
// message bar until dismissed. The kernel raises them for stack overflows
// and for object_error_obtrusive; without a window to show them in they are
// posted to the console. Each entry remembers which objects it names by
// their liveness serials, so a freed object is never handed out again.
#include "jpatcherlib/patcher/jpatcher.h"

#include <cstring>

#include "core/kernel/seams/window_seam.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

// JSYM serves only literals, because its lambda captures nothing and cannot name a parameter. Keys
// handed in as arguments are looked up here on each call instead.
t_symbol *sym(const char *text)
{
    return gensym(text);
}

// A serial does not fit an atom's 32-bit long: it is kept as two halves.
void store_object(t_dictionary *d, const char *key, const char *serialkey, t_object *o)
{
    // The entry only refers to the object, which may be freed while the error is still listed.
    // That is why the serial is stored beside it and why readers go through live_object.
    dictionary_appendobject_flags(d, sym(key), o, DICTIONARY_ENTRY_REFERENCE);
    uint64_t serial = liveness_serial(o);
    t_atom halves[2];
    // High half first, then low: a serial of 0x0000000500000007 is stored as the atoms 5 and 7.
    // live_object relies on this order and on there being exactly two atoms.
    atom_setlong(halves, (t_atom_long)(uint32_t)(serial >> 32));
    atom_setlong(halves + 1, (t_atom_long)(uint32_t)serial);
    dictionary_appendatoms(d, sym(serialkey), 2, halves);
}

// The object of the entry while it lives, else null.
t_object *live_object(t_dictionary *d, const char *key, const char *serialkey)
{
    t_object *o = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    // An entry made without an owner has neither key, so it ends here and reads as null, the same
    // answer as for an owner that has died.
    if (dictionary_getobject(d, sym(key), &o) != ERR_NONE || !o ||
        dictionary_getatoms(d, sym(serialkey), &ac, &av) != ERR_NONE || ac != 2)
        return nullptr;
    // Each half is cut to 32 unsigned bits before it is widened. A low half with its top bit set
    // can come back negative, and without the cast its sign bits would overwrite the high half.
    uint64_t serial = ((uint64_t)(uint32_t)atom_getlong(av) << 32) | (uint32_t)atom_getlong(av + 1);
    return liveness_check(o, serial) ? o : nullptr;
}

// Compares the whole text and nothing else: the same message about another object, or with another
// owner, counts as listed. Once the entry is dismissed the text can be listed again.
bool already_listed(t_linklist *list, const char *text)
{
    for (long i = 0, n = linklist_getsize(list); i < n; i++) {
        const char *listed = nullptr;
        auto *d = (t_dictionary *)linklist_getindex(list, i);
        if (d && dictionary_getstring(d, JSYM("message"), &listed) == ERR_NONE && listed &&
            std::strcmp(listed, text) == 0)
            return true;
    }
    return false;
}

} // namespace

void jpatcher_error_obtrusive_owner(t_jpatcher *x, t_object *o, const char *text, t_object *owner, long param)
{
    if (!x || !text)
        return;
    // Stays null unless the seam fills it in, and null is taken below to mean that x shows its own
    // errors.
    t_jpatcher *shown = nullptr;
    auto errorview = window_seam().errorview;
    t_object *view = errorview ? errorview((t_object *)x, (t_object **)&shown) : nullptr;
    if (!view) {
        // The text is passed as an argument, not as the format, so a percent sign in it is printed
        // as it stands.
        object_error(o, "%s", text);
        return;
    }
    // The window may belong to another patcher, and the error has to be on that patcher's list to
    // appear in its message bar. The nested call asks the seam again for that patcher and does the
    // listing there, so nothing is stored on x.
    if (shown && shown != x) {
        jpatcher_error_obtrusive_owner(shown, o, text, owner, param);
        return;
    }
    // The list is made on the first error and goes back to null in
    // jpatcher_clearall_obtrusiveerrors, so every reader has to accept a null list.
    if (!x->p_obtrusiveerrors && !(x->p_obtrusiveerrors = linklist_new()))
        return;
    if (already_listed(x->p_obtrusiveerrors, text))
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    store_object(d, "object", "objectserial", o);
    if (owner)
        store_object(d, "owner", "ownerserial", owner);
    dictionary_appendlong(d, JSYM("param"), (t_atom_long)param);
    dictionary_appendstring(d, JSYM("message"), text);
    linklist_append(x->p_obtrusiveerrors, d);
    // Sent after the append, so a listener that reads the list in response already finds the new
    // entry.
    jpatcher_patchernotify(x, JSYM("obtrusiveerror"));
    object_method(view, ps_vis);
}

void jpatcher_error_obtrusive(t_jpatcher *x, t_object *o, const char *text)
{
    jpatcher_error_obtrusive_owner(x, o, text, nullptr, 0);
}

void jpatcher_clear_obtrusiveerror(t_jpatcher *x, long index)
{
    if (!x || !x->p_obtrusiveerrors)
        return;
    // An index outside the list yields null, and then nobody is notified.
    auto *d = (t_dictionary *)linklist_getindex(x->p_obtrusiveerrors, index);
    if (!d)
        return;
    if (t_object *owner = live_object(d, "owner", "ownerserial")) {
        t_atom param;
        // Remains 0 when the entry has no readable param, so the owner is sent a defined number in
        // any case.
        t_atom_long value = 0;
        dictionary_getlong(d, JSYM("param"), &value);
        atom_setlong(&param, value);
        object_method_typed(owner, JSYM("errordismissed"), 1, &param, nullptr);
    }
    linklist_deleteindex(x->p_obtrusiveerrors, index);
    jpatcher_patchernotify(x, JSYM("obtrusiveerror"));
}

void jpatcher_clearall_obtrusiveerrors(t_jpatcher *x)
{
    if (!x || !x->p_obtrusiveerrors)
        return;
    // Entries go one at a time through the single clear, so each living owner hears of its
    // dismissal. The index stays 0 because the remaining entries move down after every removal.
    while (linklist_getsize(x->p_obtrusiveerrors) > 0)
        jpatcher_clear_obtrusiveerror(x, 0);
    object_free(x->p_obtrusiveerrors);
    // Reset so that the next error makes a new list instead of appending to the freed one.
    x->p_obtrusiveerrors = nullptr;
}

long jpatcher_obtrusiveerror_count(t_jpatcher *x)
{
    return x && x->p_obtrusiveerrors ? linklist_getsize(x->p_obtrusiveerrors) : 0;
}

void jpatcher_get_obtrusiveerror(t_jpatcher *x, long index, t_object **o, const char **message, t_object **owner,
                                 long *param)
{
    // Object and message are cleared before the look-up, so a null patcher or an index past the
    // end reads as no object and no text.
    if (o)
        *o = nullptr;
    if (message)
        *message = nullptr;
    auto *d = x && x->p_obtrusiveerrors ? (t_dictionary *)linklist_getindex(x->p_obtrusiveerrors, index) : nullptr;
    if (!d)
        return;
    if (o)
        *o = live_object(d, "object", "objectserial");
    if (owner)
        *owner = live_object(d, "owner", "ownerserial");
    if (param) {
        t_atom_long value = 0;
        dictionary_getlong(d, JSYM("param"), &value);
        *param = value;
    }
    if (message)
        dictionary_getstring(d, JSYM("message"), message);
}
