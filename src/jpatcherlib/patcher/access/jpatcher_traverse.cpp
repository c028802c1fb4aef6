// Walks over patcher trees and what is built on them: edit permission,
// dirty state, the free-bang pass; the patcher's small state messages,
// scaling, its reactions to notifications, and the query that picks box
// dictionaries out of a patcher dictionary.
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/jpatcher_window.h"

namespace {

// The subpatchers an object holds, from index 0 until it answers none.
std::vector<t_jpatcher *> subpatchers_of(t_object *o)
{
    std::vector<t_jpatcher *> out;
    // The list ends at the first null answer. It also ends when an answer repeats the one before,
    // because an object that ignores the index would give the same patcher for 0, 1, 2 and so on
    // without end.
    for (long index = 0; o; index++) {
        t_jpatcher *sub = jpatcher_objectsubpatcher(o, index);
        if (!sub || (!out.empty() && sub == out.back()))
            break;
        out.push_back(sub);
    }
    return out;
}

// A walk over a tree, without recursion: the patchers being walked stand on
// an explicit stack, so a deep tree costs heap, not call frames. A patcher
// is visited once per walk even when a box holds a patcher above it (a
// hostile file can make a patcher hold itself); a table, when given, also
// remembers the patchers visited across walks.
struct Walk {
    // A non-zero result from this function stops the walk.
    t_jpatcher_traversefn fn;
    void *arg;
    // Null except in jpatcher_traverseunique, where the caller owns it and may pass it to several
    // walks.
    t_hashtab *table;
    long flags;
    // Holds the start patcher from the outset in jpatcher_traverse_flags. In
    // jpatcher_traverseunique it starts empty, because seen() enters the start patcher there.
    std::unordered_set<t_jpatcher *> visited;
    // The class of the last object found with no "subpatcher" method: the
    // objects after it of that class are passed by on their class alone.
    // Only a method that runs (a subpatcher method, the walk's function)
    // could give the class one, so every call clears it.
    t_class *bare = nullptr;
};

// Tests and records in one step: the first call for a patcher answers false, a second call in the
// same walk true. Call it once per encounter, just before deciding to visit.
bool seen(Walk &w, t_jpatcher *p)
{
    if (!w.visited.insert(p).second)
        return true;
    if (!w.table)
        return false;
    t_object *held = nullptr;
    // The table is keyed by patcher id, not by address, so two patchers with the same id count as
    // one across walks.
    t_symbol *id = jpatcher_get_patcherid(p);
    if (hashtab_lookup(w.table, id, &held) == ERR_NONE)
        return true;
    // ITEMFLAG_KEEP leaves ownership with the patchers' holders: clearing or freeing the table
    // does not free them.
    hashtab_storeflags(w.table, id, (t_object *)p, ITEMFLAG_KEEP);
    return false;
}

// One patcher on the walk's stack: where its walk stands among its boxes
// and their subpatchers.
struct Level {
    // The box list is taken when the level is made. Boxes added later are not walked, and the
    // listed ones must stay valid until the level is popped.
    explicit Level(t_jpatcher *p) : patcher(p), boxes(jpatcher_boxvector(p)) {}
    t_jpatcher *patcher;
    std::vector<t_jbox *> boxes;
    // Index of the next box to open, one past the box that subs came from.
    size_t box = 0;
    std::vector<t_jpatcher *> subs;
    // Index of the next entry of subs to hand out. The level moves to another box once this
    // reaches the end.
    size_t sub = 0;
};

// The subpatchers of the box's object, as subpatchers_of gives them.
std::vector<t_jpatcher *> box_subpatchers(Walk &w, t_jbox *b)
{
    t_object *o = jbox_getobject(b);
    if (!o || !object_isalive(o))
        return {};
    t_class *c = object_class(o);
    if (c && c == w.bare)
        return {};
    // The lookup is by class, so a run of boxes of one class costs little: of three in a row
    // without the method, the first is looked up and the other two return above.
    if (!class_fastmess(c, ps_subpatcher)) {
        w.bare = c;
        return {};
    }
    w.bare = nullptr;
    return subpatchers_of(o);
}

// The next subpatcher of the level to walk into, or null when its boxes are
// done.
t_jpatcher *next_subpatcher(Level &level, Walk &w)
{
    // Loops because many boxes hold no subpatcher: each gives an empty list, and the search goes
    // on until a list has an entry or the boxes run out.
    for (;;) {
        if (level.sub < level.subs.size())
            return level.subs[level.sub++];
        if (level.box >= level.boxes.size())
            return nullptr;
        level.subs = box_subpatchers(w, level.boxes[level.box++]);
        level.sub = 0;
    }
}

// Calls the walk's function on a patcher.
long visit(Walk &w, t_jpatcher *p)
{
    // The start patcher is not visited through here. Its function is called directly, before the
    // cache holds anything or after the walk is over.
    w.bare = nullptr;
    return w.fn(p, w.arg);
}

// The walk below one patcher: boxes in list order, subpatchers by index,
// each subpatcher's own boxes walked before its patcher's next box.
long subtraverse(t_jpatcher *x, Walk &w)
{
    // The start patcher is on the stack but never visited here, as the callers do that. If it
    // holds P, which holds Q, and then R, the order is P, Q, R, or Q, P, R with
    // JPATCHER_TRAVERSE_POSTORDER.
    std::vector<Level> stack;
    stack.emplace_back(x);
    while (!stack.empty()) {
        t_jpatcher *sub = next_subpatcher(stack.back(), w);
        if (!sub) {
            // Kept before the pop, which destroys the level it is read from.
            t_jpatcher *done = stack.back().patcher;
            stack.pop_back();
            long r = 0;
            // An empty stack means the level just finished was the start patcher's, which is the
            // caller's to visit.
            if (!stack.empty() && (w.flags & JPATCHER_TRAVERSE_POSTORDER) && (r = visit(w, done)))
                return r;
            continue;
        }
        // Cuts off the whole branch: patchers embedded inside a subpatcher with its own file are
        // not reached through it either.
        if ((w.flags & JPATCHER_TRAVERSE_SKIPFILES) && sub->p_path)
            continue;
        if (seen(w, sub))
            continue;
        long r = 0;
        // Visited before its level is made, so changes the function makes to the patcher's boxes
        // are included in the walk below it.
        if (!(w.flags & JPATCHER_TRAVERSE_POSTORDER) && (r = visit(w, sub)))
            return r;
        stack.emplace_back(sub);
    }
    return 0;
}

// The flag arrives inside the pointer argument, not behind it, so value must not be dereferenced.
// Returning 0 lets the walk reach the rest of the tree.
long set_noedit(t_jpatcher *p, void *value)
{
    p->p_noedit = (char)(t_ptr_int)value;
    return 0;
}

long set_abstraction(t_jpatcher *p, void *value)
{
    p->p_abstraction = (char)(t_ptr_int)value;
    return 0;
}

long clear_visited(t_jpatcher *p, void *)
{
    p->p_visited = 0;
    return 0;
}

// Compares the undo controller's top serial number with the one kept in p_savedundoserial. With 7
// kept, a top of 8 is dirty and a top of 7 is not, unless p_dirty is set. Without a controller the
// top counts as 0.
long is_dirty(t_jpatcher *p, void *)
{
    static t_symbol *const topserial = gensym("topserialnumber");
    uint32_t top = 0;
    if (p->p_controller && zgetfn(p->p_controller, topserial))
        top = (uint32_t)(t_ptr_uint)object_method(p->p_controller, topserial);
    return p->p_dirty || top != p->p_savedundoserial ? 1 : 0;
}

// Position and size are both multiplied, so the layout scales about the origin: with ratio 2, a
// box at 10, 20 sized 30 by 40 moves to 20, 40 and becomes 60 by 80.
void scale_rects(t_jbox *b, double ratio)
{
    for (t_symbol *which : {ps_patching_rect, ps_presentation_rect}) {
        t_rect r{};
        jbox_getrect(b, which, &r);
        jbox_setrect(b, which, r.x * ratio, r.y * ratio, r.width * ratio, r.height * ratio);
    }
}

bool has_default_name(t_object *o, t_symbol *attr)
{
    return object_attr_hasdefault(o, attr);
}

// A key's entry of the box, or of its instance attributes (which win).
void copy_entry(t_dictionary *from, t_dictionary *to, t_symbol *key)
{
    // dictionary_copyentries takes a list of keys ended by null, hence the array for a single key.
    t_symbol *keys[] = {key, nullptr};
    if (from)
        dictionary_copyentries(from, to, keys);
}

} // namespace

t_jpatcher *jpatcher_objectsubpatcher(t_object *o, long index)
{
    if (!o || !object_isalive(o))
        return nullptr;
    // Looked up first for two reasons: objects without the method are left alone, and the declared
    // argument type decides how the method has to be called.
    t_messlist *m = class_fastmess(object_class(o), ps_subpatcher);
    if (!m)
        return nullptr;
    t_object *found = nullptr;
    // A method declared ATOMTYPE_GIMMEBACK takes its index and returns its patcher as atoms. Any
    // other is called directly with the index and a null second argument, and its return value is
    // the patcher.
    if (m->m_type[0] == ATOMTYPE_GIMMEBACK) {
        t_atom arg, result{};
        atom_setlong(&arg, (t_atom_long)index);
        object_method_typed(o, ps_subpatcher, 1, &arg, &result);
        found = (t_object *)atom_getobj(&result);
    } else {
        found = (t_object *)object_method(o, ps_subpatcher, index, nullptr);
    }
    // An answer that is not a patcher becomes null, which also ends the enumeration in
    // subpatchers_of.
    return jpatcher_ispatcher(found) ? (t_jpatcher *)found : nullptr;
}

// ---- Traversal.

void jpatcher_traverse(t_jpatcher *x, t_jpatcher_traversefn fn, void *arg, long *result)
{
    jpatcher_traverse_flags(x, fn, arg, result, 0);
}

void jpatcher_traverse_flags(t_jpatcher *x, t_jpatcher_traversefn fn, void *arg, long *result, long flags)
{
    long r = 0;
    if (x && fn) {
        // Entering x as visited keeps a box further down that holds x from having it visited
        // again.
        Walk w{fn, arg, nullptr, flags, {x}};
        if (!(flags & JPATCHER_TRAVERSE_POSTORDER))
            r = fn(x, arg);
        // A non-zero result for the start patcher means that no subpatcher is visited.
        if (!r)
            r = subtraverse(x, w);
        if (!r && (flags & JPATCHER_TRAVERSE_POSTORDER))
            fn(x, arg);
    }
    if (result)
        *result = r;
}

// Meant for several calls sharing one table: if A and B both hold P, walking A and then B calls
// the function for P once. A start patcher already in the table makes the call do nothing, with
// result 0.
void jpatcher_traverseunique(t_jpatcher *x, t_jpatcher_traversefn fn, void *arg, t_hashtab *table, long *result)
{
    long r = 0;
    if (x && fn && table) {
        Walk w{fn, arg, table, 0, {}};
        if (!seen(w, x) && !(r = fn(x, arg)))
            r = subtraverse(x, w);
    }
    if (result)
        *result = r;
}

void jpatcher_traverseclear(t_jpatcher *x)
{
    jpatcher_traverse(x, clear_visited, nullptr, nullptr);
}

// The callback takes its arguments as (arg, item), the reverse of a traverse function. Each box is
// handed over before the contents of its subpatchers.
void jpatcher_iterate(t_jpatcher *x, t_jpatcher_iteratefn fn, void *arg, long flags, long *result)
{
    long r = 0;
    for (t_jbox *b : jpatcher_boxvector(x)) {
        if (!fn)
            break;
        if ((flags & JPATCHER_ITERATE_SKIPEMPTY) && !b->b_heldobject)
            continue;
        t_object *item = (flags & JPATCHER_ITERATE_BOXES) ? (t_object *)b : jbox_getobject(b);
        if ((r = fn(arg, item)))
            break;
        if (flags & JPATCHER_ITERATE_RECURSE) {
            for (t_jpatcher *sub : subpatchers_of(jbox_getobject(b))) {
                // The inner call reports through r, so a non-zero result from any depth ends the
                // outer loops too and reaches the first caller.
                jpatcher_iterate(sub, fn, arg, flags, &r);
                if (r)
                    break;
            }
            if (r)
                break;
        }
    }
    if (result)
        *result = r;
}

// A patcher is its own subpatcher at index 0, and the null at index 1 ends the enumeration after
// that one entry.
void *jpatcher_subpatcher(t_jpatcher *x, long index, void *)
{
    return index == 0 ? x : nullptr;
}

// ---- Edit permission and dirty state.

void jpatcher_noedit(t_jpatcher *x)
{
    // Reaches subpatchers with files of their own too, since no flag holds the walk back.
    jpatcher_traverse(x, set_noedit, (void *)1, nullptr);
}

void jpatcher_allowedit(t_jpatcher *x, t_symbol *s)
{
    // Any other argument leaves the no-edit state as it is.
    if (s == JSYM("please"))
        jpatcher_traverse(x, set_noedit, (void *)0, nullptr);
}

void jpatcher_setnoedit(t_jpatcher *x, long flag)
{
    // A zero flag is ignored and does not lift the state. That takes jpatcher_allowedit.
    if (flag)
        jpatcher_noedit(x);
}

long jpatcher_getnoedit(t_jpatcher *x)
{
    return x ? x->p_noedit : 0;
}

void jpatcher_applyedit(t_jpatcher *x)
{
    jpatcher_traverse(
        x, [](t_jpatcher *p, void *) -> long {
            // Patchers with a path keep their setting, but the walk still goes below them: a
            // pathless subpatcher inside a nested abstraction is marked although the abstraction
            // itself is not.
            if (!p->p_path)
                p->p_allowmod = 1;
            return 0;
        },
        nullptr, nullptr);
}

void jpatcher_setabstraction(t_jpatcher *x, long value)
{
    jpatcher_traverse(x, set_abstraction, (void *)(t_ptr_int)value, nullptr);
}

long jpatcher_getdirty(t_jpatcher *x)
{
    // What cannot be saved is never reported dirty, whatever changes it holds.
    if (!x || !x->p_cansave || x->p_collective)
        return 0;
    long dirty = 0;
    // Changes inside subpatchers with their own file do not count against this one. The walk ends
    // at the first dirty patcher.
    jpatcher_traverse_flags(x, is_dirty, nullptr, &dirty, JPATCHER_TRAVERSE_SKIPFILES);
    return dirty ? 1 : 0;
}

// ---- State.

long jpatcher_getcompiledflag(t_jpatcher *x)
{
    return x ? x->p_compiled : 0;
}

void jpatcher_setcompiledflag(t_jpatcher *x, long flag)
{
    if (x)
        x->p_compiled = (char)flag;
}

long jpatcher_getfreed(t_jpatcher *x)
{
    return x ? x->p_freed : 0;
}

long jpatcher_getlocked(t_jpatcher *)
{
    return 0;
}

// The patcher containing the holder box, or null for a top patcher.
t_jpatcher *jpatcher_getvnewobjparent(t_jpatcher *x)
{
    return x && x->p_box ? x->p_box->b_patcher : nullptr;
}

t_object *jpatcher_getassoc(t_jpatcher *x)
{
    return x ? x->p_assoc : nullptr;
}

void jpatcher_setassoc(t_jpatcher *x, t_object *assoc)
{
    if (x)
        x->p_assoc = assoc;
}

t_object *jpatcher_getdspchain(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    // The patcher's own chain wins. Otherwise the object stored under "#RP" is asked, unless that
    // is this patcher, which has just been found to have none.
    if (x->p_dspchain)
        return x->p_dspchain;
    t_object *root = nullptr;
    if (object_obex_lookup(x, JSYM("#RP"), &root) == ERR_NONE && root && root != (t_object *)x &&
        zgetfn(root, JSYM("getdspchain")))
        return (t_object *)object_method(root, JSYM("getdspchain"));
    return nullptr;
}

void jpatcher_extension(t_jpatcher *, char *buffer, long size)
{
    if (!buffer || size <= 0)
        return;
    // ".zunpat" is 7 characters and needs 8 bytes with its terminator. A smaller buffer gets an
    // empty string, not a cut suffix.
    if (size < 8) {
        *buffer = 0;
        return;
    }
    std::strcpy(buffer, ".zunpat");
}

// ---- Other services.

void jpatcher_freebang(t_jpatcher *x)
{
    if (!x || x->p_freebangdone)
        return;
    std::vector<t_jbox *> boxes = jpatcher_boxvector(x);
    // Subpatchers go first, so the objects inside get "freebang" before the objects that hold
    // them.
    for (t_jbox *b : boxes)
        if (b->b_heldobject)
            for (t_jpatcher *sub : subpatchers_of(b->b_heldobject))
                jpatcher_freebang(sub);
    static t_symbol *const freebang = gensym("freebang");
    for (t_jbox *b : boxes) {
        // Tested for life right before sending, because an earlier object's "freebang" may have
        // freed this one.
        t_object *o = b->b_heldobject;
        if (o && object_isalive(o) && zgetfn(o, freebang))
            object_method(o, freebang);
    }
    x->p_freebangdone = 1;
}

t_err jpatcher_getboxes(t_jpatcher *x, long *count, t_atom **boxes)
{
    if (!count || !boxes)
        return ERR_GENERIC;
    *count = 0;
    *boxes = nullptr;
    // An empty or null patcher is a success with count 0 and a null array, so callers must test
    // the count, not the error alone.
    std::vector<t_jbox *> all = jpatcher_boxvector(x);
    if (all.empty())
        return ERR_NONE;
    // The array passes to the caller, to be released with sysmem_freeptr. The boxes in it stay the
    // patcher's.
    if (!(*boxes = (t_atom *)sysmem_newptr((long)(all.size() * sizeof(t_atom)))))
        return ERR_OUT_OF_MEM;
    for (t_jbox *b : all)
        atom_setobj(*boxes + (*count)++, b);
    return ERR_NONE;
}

t_err jpatcher_atomrealloc(long count, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_GENERIC;
    // *av must be null or a sysmem block, as it decides between allocating and resizing.
    t_atom *block = *av ? (t_atom *)sysmem_resizeptr(*av, count * (long)sizeof(t_atom))
                        : (t_atom *)sysmem_newptr(count * (long)sizeof(t_atom));
    // On failure *av is not touched while *ac drops to 0. A null block for a count of 0 is no
    // failure.
    if (!block && count > 0) {
        *ac = 0;
        return ERR_GENERIC;
    }
    *av = block;
    *ac = count;
    return ERR_NONE;
}

t_err atom_copyargv(long count, const t_atom *src, t_atom **dst)
{
    if (!dst || (count > 0 && !src))
        return ERR_GENERIC;
    // A null *dst gets a new block that the caller must free. A non-null one is used as it stands
    // and must have room for count atoms, so *dst has to be initialised before the call.
    if (!*dst && count > 0 && !(*dst = (t_atom *)sysmem_newptr(count * (long)sizeof(t_atom))))
        return ERR_GENERIC;
    // A plain byte copy: symbols and objects in the atoms are shared with the source, not
    // duplicated.
    if (count > 0)
        std::memcpy(*dst, src, (size_t)count * sizeof(t_atom));
    return ERR_NONE;
}

void jpatcher_addboxlistener(t_jpatcher *x, t_object *listener)
{
    if (!x || !listener)
        return;
    if (!x->p_boxlisteners) {
        if (!(x->p_boxlisteners = linklist_new()))
            return;
        // The list does not own its listeners, so freeing it in jpatcher_removeboxlistener leaves
        // them alive.
        linklist_flags(x->p_boxlisteners, ITEMFLAG_KEEP);
    }
    // Duplicates are not checked: a listener added twice is told twice.
    linklist_append(x->p_boxlisteners, listener);
}

void jpatcher_removeboxlistener(t_jpatcher *x, t_object *listener)
{
    if (!x || !x->p_boxlisteners)
        return;
    linklist_chuckobject(x->p_boxlisteners, listener);
    // The last removal frees the list and clears the field. The next jpatcher_addboxlistener makes
    // a new one.
    if (linklist_getsize(x->p_boxlisteners) == 0) {
        object_free(x->p_boxlisteners);
        x->p_boxlisteners = nullptr;
    }
}

void jpatcher_notifyboxlisteners(t_jpatcher *x, t_symbol *message, t_jbox *box)
{
    if (!x || !x->p_boxlisteners || !message)
        return;
    // A copy: a listener may remove itself (or another) while it is told.
    std::vector<t_object *> listeners;
    for (long i = 0, n = linklist_getsize(x->p_boxlisteners); i < n; i++)
        listeners.push_back((t_object *)linklist_getindex(x->p_boxlisteners, i));
    // The copy can hold a listener freed by one told earlier, so each is tested just before the
    // call. One that was removed but still lives is told this last time.
    for (t_object *o : listeners)
        if (o && object_isalive(o) && zgetfn(o, message))
            object_method(o, message, box);
}

void jpatcher_scale(t_jpatcher *x, double factor)
{
    if (!x)
        return;
    double scale = std::clamp(factor, 1.0, 10.0);
    // The factor is absolute, not relative to the current scale: going from 2 to 3 multiplies the
    // rectangles by 1.5. A factor of 0.5 is first raised to 1, which from 2 gives 0.5.
    double ratio = scale / x->p_scale;
    for (t_jbox *b : jpatcher_boxvector(x))
        scale_rects(b, ratio);
    x->p_scale = scale;
}

void jpatcher_scalefonts(t_jpatcher *x, double factor)
{
    if (!x)
        return;
    double scale = std::clamp(factor, 1.0, 10.0);
    // Worked out like jpatcher_scale but against p_fontscale: size 12 at scale 1 becomes 18 at
    // 1.5, and a later factor of 1 brings it back to 12. Boxes without a font size attribute are
    // passed over.
    double ratio = scale / x->p_fontscale;
    for (t_jbox *b : jpatcher_boxvector(x))
        if (object_attr_get((t_object *)b, ps_fontsize))
            object_attr_setfloat(b, ps_fontsize, (t_atom_float)(b->b_fontsize * ratio));
    x->p_fontscale = scale;
}

t_err jpatcher_notify(t_jpatcher *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!x)
        return ERR_NONE;
    if (msg == JSYM("defaultvaluechanged") && data) {
        auto *change = (t_jpatcher_defaultchange *)data;
        auto setdefault = shell_seam().defaults_setdefaultvalue;
        t_object *own = nullptr;
        object_obex_lookup(x, JSYM("defaults"), &own);
        // A patcher with defaults of its own for this attribute does not follow a change from
        // elsewhere, and its objects are left alone too.
        if (own && sender != own && object_attr_get(own, change->c_entryname))
            return ERR_NONE;
        if (!setdefault)
            return ERR_NONE;
        // The patcher is a candidate itself when the change names its class. Its boxes are then
        // checked by the class of the object they hold, and has_default_name decides whether
        // either takes the new value.
        if (change->c_classname == ps_jpatcher && has_default_name((t_object *)x, change->c_attrname))
            setdefault((t_object *)x, change);
        for (t_jbox *b : jpatcher_boxvector(x)) {
            t_object *o = jbox_getobject(b);
            if (object_classname(o) == change->c_classname && has_default_name(o, change->c_attrname))
                setdefault(o, change);
        }
        return ERR_NONE;
    }
    // The views' news: only from one of several views showing the patcher.
    if (!sender || !x->p_views || linklist_getsize(x->p_views) < 2 ||
        linklist_objptr2index(x->p_views, sender) < 0)
        return ERR_NONE;
    // Boxes selected in one view are tinged in the others: kept while they
    // move, faded when the move ends.
    long count = linklist_getsize(x->p_views), index = linklist_objptr2index(x->p_views, sender);
    auto *view = (t_object *)sender;
    if (msg == JSYM("startdrag")) {
        x->p_boxdrag = 1;
        // Tinges left from an earlier drag are faded before p_tinge is replaced, as the field is
        // the one place they are kept.
        jpatcher_fadetinges((t_linklist *)x->p_tinge);
        x->p_tinge = (t_object *)jpatcher_checktinge(x, view, count, index, 1);
    } else if (msg == JSYM("enddrag")) {
        x->p_boxdrag = 0;
        jpatcher_fadetinges((t_linklist *)x->p_tinge);
        // The old tinges have been handed over for fading, so the field is cleared to keep them
        // from being faded a second time.
        x->p_tinge = nullptr;
        jpatcher_checktinge(x, view, count, index, 0);
    } else if (msg == JSYM("attr_modified") && data && !x->p_boxdrag &&
               ((t_attr *)data)->name == JSYM("selectedboxes")) {
        // Outside a drag a selection change tinges the other views without keeping the result.
        // During a drag p_boxdrag blocks this branch.
        jpatcher_checktinge(x, view, count, index, 0);
    }
    return ERR_NONE;
}

t_err jpatcher_dictionary_query(t_dictionary *d, void *, t_symbol **required, t_symbol **optional, long *count,
                                t_atom **dictionaries)
{
    if (count)
        *count = 0;
    if (dictionaries)
        *dictionaries = nullptr;
    t_object *patcher = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    // The outputs are already 0 and null by now, so a caller that ignores the error sees an empty
    // result.
    if (!d || !count || !dictionaries || dictionary_getdictionary(d, ps_patcher, &patcher) != ERR_NONE ||
        dictionary_getatoms((t_dictionary *)patcher, JSYM("boxes"), &ac, &av) != ERR_NONE)
        return ERR_GENERIC;
    std::vector<t_dictionary *> found;
    for (long i = 0; i < ac; i++) {
        if (!atomisdictionary(av + i))
            continue;
        t_object *inner = nullptr, *instance = nullptr;
        if (dictionary_getdictionary((t_dictionary *)av[i].a_w.w_obj, ps_box, &inner) != ERR_NONE || !inner)
            continue;
        auto *box = (t_dictionary *)inner;
        dictionary_getdictionary(box, JSYM("instance_attributes"), &instance);
        auto *attrs = (t_dictionary *)instance;
        bool qualifies = true;
        // Each required key may come from the box or from its instance attributes. With no
        // required keys every box qualifies, and a missing optional key does not rule a box out.
        for (t_symbol **k = required; k && *k && qualifies; k++)
            qualifies = dictionary_hasentry(box, *k) || (attrs && dictionary_hasentry(attrs, *k));
        if (!qualifies)
            continue;
        t_dictionary *result = dictionary_new();
        if (!result)
            continue;
        // Instance attributes are copied after the box's entries so that they replace them: a key
        // with 12 in the box and 14 in the attributes ends as 14.
        for (t_symbol **keys : {required, optional})
            for (t_dictionary *from : {box, attrs})
                for (t_symbol **k = keys; k && *k; k++)
                    copy_entry(from, result, *k);
        found.push_back(result);
    }
    if (found.empty())
        return ERR_NONE;
    *dictionaries = (t_atom *)sysmem_newptr((long)(found.size() * sizeof(t_atom)));
    // The new dictionaries and the array pass to the caller, who must free both. If the array
    // cannot be allocated, the dictionaries are freed here, and the call still returns ERR_NONE
    // with a count of 0.
    for (size_t i = 0; i < found.size(); i++) {
        if (*dictionaries)
            atom_setobj(*dictionaries + i, found[i]);
        else
            object_free(found[i]);
    }
    *count = *dictionaries ? (long)found.size() : 0;
    return ERR_NONE;
}
