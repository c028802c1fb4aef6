// The patcher record's life: making a patcher (empty, from old-format
// arguments or from a dictionary), inheriting extension entries down a
// patcher tree, its member lists, bulk updates, finishing a patcher being
// built, and freeing it in order (cords before boxes, each once).
// The class itself is set up in jpatcher_class.cpp.
#include "jpatcherlib/patcher/jpatcher.h"

#include <atomic>

#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/file/jpatcher_coll.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/file/jpatcher_marks.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/patcher/loadbang_queue.h"

namespace {

// Builds, links and frees patchers, using the objects bound to "#P" and "#B" as the patcher and
// box now under construction. jpatcher_new notes both bindings, binds "#P" to the new patcher and
// reads its arguments; jpatcher_pop puts the bindings back, at once in most cases, but later when
// the arguments are those of an old-format text whose contents still follow. The link functions
// keep the box and cord lists in step with the index, and a bulk update ends in one pass over the
// cords. jpatcher_free announces the end while the members still exist, then takes them apart.
std::atomic<long> s_jpatcher_instances{0};
// A table of extension entries waiting for the next patcher (main thread).
t_hashtab *s_obexprototype = nullptr;

// The extension key under which a patcher holds the table that its subpatchers inherit from.
t_symbol *sym_obexprototype()
{
    static t_symbol *const s = gensym("##obexprototype##");
    return s;
}

// ---- Inheritance of extension entries.

struct InheritArgs {
    t_jpatcher *x;
    t_hashtab *keep;   // entries a root passes on to its tree, or null
};

// The keep flag is added because the same value is shared by several patchers: freeing one of them
// must not free it for the others. Only entries with the 0x200 bit go into the table for the tree;
// the rest stop at the root.
void inherit_entry(t_hashtab_entry *e, void *arg)
{
    auto *a = (InheritArgs *)arg;
    object_obex_storeflags(a->x, e->key, e->value, e->flags | ITEMFLAG_KEEP);
    if (a->keep && (e->flags & 0x200))
        hashtab_storeflags(a->keep, e->key, e->value, e->flags | ITEMFLAG_KEEP);
}

// Every patcher of a tree sees the root's inheritable entries, and "#RP" is
// the root patcher.
void inherit_extension(t_jpatcher *x)
{
    // The waiting table is used up by the first patcher made after it was set, which becomes a
    // root even if it has a parent. Clearing the pointer here makes the patchers built inside that
    // one look to their parent instead.
    t_hashtab *table = s_obexprototype;
    bool root = table != nullptr;
    s_obexprototype = nullptr;
    if (!root) {
        t_object *parent = x->p_parentpatcher;
        t_object *found = nullptr;
        if (parent && jpatcher_ispatcher(parent) &&
            object_obex_lookup(parent, sym_obexprototype(), &found) == ERR_NONE)
            table = (t_hashtab *)found;
    }
    if (!table)
        return;
    InheritArgs args{x, root ? hashtab_new(0) : nullptr};
    hashtab_funall(table, inherit_entry, &args);
    if (root) {
        if (!args.keep)
            return;
        // Added after the walk, so the root's own entries do not gain "#RP" here; the patchers
        // below receive it with the rest of the table.
        hashtab_storeflags(args.keep, JSYM("#RP"), (t_object *)x, ITEMFLAG_KEEP);
        object_obex_store(x, sym_obexprototype(), (t_object *)args.keep);
    } else {
        // A subpatcher stores the same table pointer, not a copy, so that its own subpatchers find
        // it in turn. The keep flag leaves the table to the root, which stored it without that
        // flag.
        object_obex_storeflags(x, sym_obexprototype(), (t_object *)table, ITEMFLAG_KEEP);
    }
}

// ---- Creation steps.

bool make_members(t_jpatcher *x)
{
    x->p_oldfont = (t_oldfont *)sysmem_newptrclear(sizeof(t_oldfont));
    x->p_boxes = linklist_new();
    x->p_lines = linklist_new();
    x->p_views = linklist_new();
    x->p_pvars = linklist_new();
    x->p_index = new JPatcherIndex;
    x->p_markstack = new std::vector<uint32_t>;
    if (!x->p_oldfont || !x->p_boxes || !x->p_lines || !x->p_views || !x->p_pvars)
        return false;
    x->p_oldfont->f_name = JSYM("");
    x->p_oldfont->f_number = -1;
    // These two lists only refer to their members, so freeing them leaves views and named objects
    // alone. The cord list has no such flag: freeing it frees the cords.
    linklist_flags(x->p_views, ITEMFLAG_KEEP);
    linklist_flags(x->p_pvars, ITEMFLAG_KEEP);
    jpatcher_notes_new(x);
    x->p_redrawqelem = sysqelem_new(x, (method)+[](void *arg, void *) { jpatcher_redrawqfn((t_jpatcher *)arg); },
                                    nullptr, nullptr);
    x->p_controller = (t_object *)object_new(JSYM("nobox"), JSYM("jpatchercontroller"), x);
    return true;
}

// Handles three forms: a dictionary, at least four numbers from an old-format text, or anything
// shorter, which leaves the patcher locked and not visible. With a toolbar height of 20, the atoms
// 50 60 400 300 0 1 give a rectangle at 50, 60 of 400 by 320, unlocked and visible.
void read_arguments(t_jpatcher *x, long argc, t_atom *argv, t_dictionary **made_from, long *locked, long *visible)
{
    *locked = 1;
    *visible = 0;
    if (t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv)) {
        *made_from = d;
        jpatcher_fromdictionary(x, d);
        t_atom_long v = 0;
        if (dictionary_getlong(d, JSYM("visible"), &v) == ERR_NONE)
            *visible = v;
        if (dictionary_getlong(d, JSYM("locked"), &v) == ERR_NONE)
            *locked = v;
        x->p_presentation = x->p_openinpresentation;
        x->p_fromargs = 0;
        return;
    }
    if (argc >= 4) {
        x->p_defrect = {atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2),
                        atom_getfloat(argv + 3)};
        if (argc > 4)
            *locked = atom_getlong(argv + 4);
        if (argc > 5)
            *visible = atom_getlong(argv + 5);
        x->p_defrect.height += x->p_toolbarheight;
        // The contents arrive as later messages, so the patcher counts as importing until
        // jpatcher_pop clears this. p_fromargs tells jpatcher_new not to pop yet.
        x->p_importing = 1;
        x->p_fromargs = 1;
        return;
    }
    x->p_fromargs = 0;
}

// Links the patcher to, or unlinks it from, the shell's shared defaults object and the patcher's
// own "defaults" entry. Either may be missing and is then skipped.
void attach_defaults(t_jpatcher *x, bool attach)
{
    t_object *defaults = nullptr;
    if (auto instance = shell_seam().defaults_getinstance)
        defaults = instance();
    t_object *own = nullptr;
    object_obex_lookup(x, JSYM("defaults"), &own);
    for (t_object *d : {defaults, own}) {
        if (!d)
            continue;
        if (attach)
            object_attach_byptr_register(x, d, JSYM("nobox"));
        else
            object_detach_byptr(x, d);
    }
}

} // namespace

// The process-wide flag that keeps loaded patchers closed while the patcher
// shown inside a box loads.
char g_jpatcher_keepclosed = 0;

long jpatcher_instances(void)
{
    return s_jpatcher_instances.load();
}

void *jpatcher_new(t_symbol *, long argc, t_atom *argv)
{
    t_object *maker = jpatcher_sym_poundp()->s_thing;
    // The object bound to "#P" is the patcher being built around this one. A parent at depth 2
    // gives 3, and no patcher gives 0. A depth equal to the limit is still made; only a greater
    // one is refused.
    long nesting = jpatcher_ispatcher(maker) ? ((t_jpatcher *)maker)->p_nesting + 1 : 0;
    if (nesting > k_jpatcher_maxnesting) {
        // Said once per patcher: an old-format file goes on asking for each level.
        if (!((t_jpatcher *)maker)->p_nestingrefused)
            zun::error("patcher: subpatchers nested more than %ld deep are not made", k_jpatcher_maxnesting);
        ((t_jpatcher *)maker)->p_nestingrefused = 1;
        return nullptr;
    }
    auto *x = (t_jpatcher *)object_alloc(g_jpatcher_class);
    if (!x)
        return nullptr;
    x->p_nesting = (int32_t)nesting;
    if (!object_register(JSYM("nobox"), symbol_unique(), x)) {
        object_free(x);
        return nullptr;
    }
    t_symbol *poundp = jpatcher_sym_poundp();
    // Both outer bindings are noted before "#P" is rebound below. As jpatcher_pop restores them
    // from these fields, nested patchers form a stack, each remembering what was bound before it.
    x->p_parentpatcher = poundp->s_thing;
    x->p_parentbox = jpatcher_sym_poundb()->s_thing;
    if (!make_members(x)) {
        object_free(x);
        return nullptr;
    }
    // Must come before the arguments are read: a subpatcher made while the contents are built
    // finds its parent through this binding.
    poundp->s_thing = (t_object *)x;
    jpatcher_initdefaults(x);
    inherit_extension(x);

    t_dictionary *made_from = nullptr;
    long locked = 1, visible = 0;
    read_arguments(x, argc, argv, &made_from, &locked, &visible);

    t_object *definer = nullptr;
    // The definer can come from the inherited entries, so this has to follow inherit_extension. It
    // also gets the dictionary the patcher was made from, or null.
    if (object_obex_lookup(x, JSYM("##attributedefiner##"), &definer) == ERR_NONE && definer)
        object_method(definer, JSYM("defineattributes"), x, made_from);
    // The lock a new view of the patcher copies: the file's, the old-format
    // argument's, or 1.
    x->p_locked = locked ? 1 : 0;
    if (visible && !g_jpatcher_keepclosed)
        jpatcher_vis(x);
    // A patcher from old-format arguments stays bound to "#P", so that the messages which follow
    // reach it; its pop is a separate, later call.
    if (!x->p_fromargs)
        jpatcher_pop(x, 0);
    attach_defaults(x, true);
    s_jpatcher_instances++;
    return x;
}

// Ends the building of a patcher. The outer bindings return first, so whatever is made next
// belongs to the enclosing patcher again. With show set, the patcher is also opened, unless loaded
// patchers are being kept closed.
void *jpatcher_pop(t_jpatcher *x, long show)
{
    if (!x)
        return nullptr;
    jpatcher_sym_poundp()->s_thing = x->p_parentpatcher;
    jpatcher_sym_poundb()->s_thing = x->p_parentbox;
    if (show && !g_jpatcher_keepclosed)
        jpatcher_vis(x);
    x->p_importing = 0;
    // A patcher just built holds what its file holds: nothing to save yet.
    x->p_dirty = 0;
    // Back to the values make_members set, so a font named by the loaded text does not reach boxes
    // added later.
    if (x->p_oldfont)
        *x->p_oldfont = {JSYM(""), -1, 0, 0};
    loadbang_queueobject((t_object *)x);
    g_zun_newest = (t_object *)x;
    return x;
}

void jpatcher_free(t_jpatcher *x)
{
    if (!x->p_index)   // registration failed: nothing was made
        return;
    jpatcher_freebang(x);
    loadbang_deleteobject((t_object *)x);
    x->p_freed = 1;
    // The associated object may have gone before the patcher, so it is called only while still
    // alive.
    if (x->p_assoc && object_isalive(x->p_assoc))
        object_method(x->p_assoc, JSYM("pclose"), x->p_assoc, x);
    jpatcher_patchernotify(x, ps_free);
    // Waiting notifications go out now, while the boxes, cords and listeners they may concern
    // still exist.
    jpatcher_flushnotifications(x);
    if (x->p_filewatcher)
        object_free(x->p_filewatcher);
    x->p_filewatcher = nullptr;
    attach_defaults(x, false);
    object_free(x->p_views);
    x->p_views = nullptr;

    // Cords go first, with their list; boxes then find the freeing byte set
    // and leave the lists alone. Nothing is found through the indexes any
    // more: a box or cord on its way out is never handed out again.
    x->p_freeing = 1;
    x->p_index->ids.clear();
    x->p_index->cords.clear();
    t_linklist *lines = x->p_lines;
    // The field is emptied before the list is freed, so code that runs while a cord dies finds no
    // list rather than one half taken apart.
    x->p_lines = nullptr;
    object_free(lines);
    while (void *b = linklist_getindex(x->p_boxes, 0)) {
        // Chucking takes the box off the list without freeing it. The next turn then reads the
        // following box, and the list is empty when it is freed itself.
        linklist_chuckindex(x->p_boxes, 0);
        object_free(b);
    }
    object_free(x->p_boxes);
    x->p_boxes = nullptr;
    object_free(x->p_pvars);
    x->p_pvars = nullptr;
    x->p_freeing = 0;

    if (x->p_controller)
        object_free(x->p_controller);
    x->p_controller = nullptr;
    if (x->p_boxlisteners)
        object_free(x->p_boxlisteners);
    x->p_boxlisteners = nullptr;
    x->p_dspchain = nullptr;
    if (x->p_redrawqelem)
        object_free(x->p_redrawqelem);
    x->p_redrawqelem = nullptr;

    t_symbol *poundp = jpatcher_sym_poundp();
    // True when the patcher is freed before its pop. Left bound, it would become the parent of the
    // next patcher although its memory is gone. A binding that belongs to another patcher stays.
    if (poundp->s_thing == (t_object *)x)
        poundp->s_thing = nullptr;
    sysmem_freeptr(x->p_oldfont);
    x->p_oldfont = nullptr;

    jpatcher_forgetnames(x);
    if (x->p_vismessages)
        object_free(x->p_vismessages);
    x->p_vismessages = nullptr;
    if (x->p_tinge)
        linklist_chuck((t_linklist *)x->p_tinge);
    x->p_tinge = nullptr;
    jpatcher_clearall_obtrusiveerrors(x);
    jpatcher_endlognewobjects(x);
    jpatcher_endlognamechanges(x);
    jpatcher_cleardependencies(x);
    jpatcher_cleardependencylist(x);
    jpatcher_freecoll(x);
    jpatcher_notes_free(x);
    delete x->p_markstack;
    x->p_markstack = nullptr;
    delete x->p_index;
    // A null index is what the first test of this function takes to mean that there is nothing to
    // free.
    x->p_index = nullptr;
    s_jpatcher_instances--;
}

void jpatcher_imbed(t_jpatcher *x, t_jbox *box)
{
    if (!x)
        return;
    // A patcher that already has a box is refused a new one unless p_allowmod is set.
    if (x->p_box && !x->p_allowmod) {
        zun::error("patcher: already in a box");
        return;
    }
    x->p_box = box;
    static t_symbol *const imbed = gensym("imbed");
    // Boxes whose class answers "imbed" are told the new holder, which may be null. The walk uses
    // a copy of the list, so a handler may add boxes without upsetting it.
    for (t_jbox *b : jpatcher_boxvector(x))
        if (method fn = zgetfn((t_object *)b, imbed))
            ((void (*)(t_jbox *, t_jbox *))fn)(b, box);
    jpatcher_patchernotify(x, ps_imbed);
    object_notify(x, ps_imbed, box);
    if (t_jpatcher *outer = box ? box->b_patcher : nullptr) {
        // These bytes are only ever taken over, never cleared: an inner 0 becomes the outer
        // patcher's value, while an inner 1 stays 1 inside an outer patcher with 0.
        if (!x->p_noedit)
            x->p_noedit = outer->p_noedit;
        if (!x->p_abstraction)
            x->p_abstraction = outer->p_abstraction;
        if (!x->p_allowmod)
            x->p_allowmod = outer->p_allowmod;
    }
}

void jpatcher_setobexprototype(t_hashtab *table)
{
    // Only the pointer is kept, so the table must stay valid until the next patcher has inherited
    // from it. A second call before then replaces the first, and null withdraws it.
    s_obexprototype = table;
}

// ---- Member lists.

void jpatcher_linkbox(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b || !x->p_boxes)
        return;
    // New boxes go to the front: linking A, B and C gives the order C, B, A, so index 0 is the
    // newest box. Cords are linked the same way.
    linklist_insertindex(x->p_boxes, b, 0);
    jpatcher_index_addbox(x, b);
}

void jpatcher_unlinkbox(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b || x->p_freeing || !x->p_boxes)
        return;
    // The result is negative when the box was not in the list, and the index is then left as it
    // is. During jpatcher_free the test above returns early, since the index has been emptied
    // already.
    if (linklist_chuckobject(x->p_boxes, b) >= 0)
        jpatcher_index_removebox(x, b);
}

void jpatcher_linkline(t_jpatcher *x, t_jpatchline *l)
{
    if (!x || !l || !x->p_lines)
        return;
    linklist_insertindex(x->p_lines, l, 0);
    jpatcher_index_addcord(x, l);
}

void jpatcher_unlinkline(t_jpatcher *x, t_jpatchline *l)
{
    if (!x || !l || x->p_freeing || !x->p_lines)
        return;
    if (linklist_chuckobject(x->p_lines, l) >= 0)
        jpatcher_index_removecord(x, l);
}

void jpatcher_linkview(t_jpatcher *x, t_object *view)
{
    // Views go to the end, unlike boxes and cords, so index 0 stays the oldest view. Code that
    // asks for the first view, such as jpatcher_window, relies on that order.
    if (x && view && x->p_views)
        linklist_append(x->p_views, view);
}

void jpatcher_unlinkview(t_jpatcher *x, t_object *view)
{
    if (x && view && !x->p_freeing && x->p_views)
        linklist_chuckobject(x->p_views, view);
}

// ---- Bulk updates. Each running mark operation owns one bit plane of the
// boxes' mark bits, so that nested operations never disturb one another.

void jpatcher_beginbulkupdate(t_jpatcher *x)
{
    if (!x)
        return;
    // Starts a plane of marks for this update and empties it. Boxes marked from here on are the
    // ones whose cords jpatcher_finishbulkupdate brings up to date, so the two calls must be
    // paired.
    jpatcher_box_pushtemp(x);
    jpatcher_box_cleartemp(x);
    x->p_bulkupdate = 1;
}

void jpatcher_finishbulkupdate(t_jpatcher *x)
{
    if (!x || x->p_markstack->empty())
        return;
    // The mask picks out this operation's bit. With plane 4, a box with marks 5 counts as marked
    // and one with marks 3 does not, whatever other operations have set.
    uint32_t plane = x->p_tempmarks;
    if (x->p_lines) {
        for (t_jpatchline *l : jpatcher_linevector(x)) {
            t_jbox *src = l->pl_box1, *dst = l->pl_box2;
            bool srcmarked = src && (src->b_tempmarks & plane);
            bool dstmarked = dst && (dst->b_tempmarks & plane);
            if (!srcmarked && !dstmarked)
                continue;
            // A cord is updated once even when both its ends are marked; the destination end is
            // then the one passed, with the flag true.
            jpatchline_updateforbox(l, dstmarked ? dst : src, dstmarked);
        }
    }
    // The marks are cleared before the pop, while p_tempmarks still names this operation's plane.
    jpatcher_box_cleartemp(x);
    jpatcher_box_poptemp(x);
    // An inner update that finishes leaves the byte at 1 as long as an outer mark operation is
    // still on the stack.
    x->p_bulkupdate = x->p_markstack->empty() ? 0 : 1;
}

void jpatcher_notifybegintransaction(t_jpatcher *x, t_object *client)
{
    if (!x)
        return;
    // A given client is told alone; without one, the message goes to the patcher's views. The end
    // of the transaction follows the same choice, so both calls need the same client.
    if (client) {
        object_notify(client, JSYM("begintransaction"), nullptr);
        return;
    }
    if (x->p_views)
        linklist_funall(x->p_views, [](void *view, void *) { object_notify(view, JSYM("begintransaction"), nullptr); },
                        nullptr);
}

void jpatcher_notifyendtransaction(t_jpatcher *x, t_object *client)
{
    if (!x)
        return;
    if (client) {
        object_notify(client, JSYM("endtransaction"), nullptr);
        return;
    }
    if (x->p_views)
        linklist_funall(x->p_views, [](void *view, void *) { object_notify(view, JSYM("endtransaction"), nullptr); },
                        nullptr);
}

// ---- Shared helpers.

t_symbol *jpatcher_sym_poundp(void)
{
    static t_symbol *const s = gensym("#P");
    return s;
}

t_symbol *jpatcher_sym_poundb(void)
{
    static t_symbol *const s = gensym("#B");
    return s;
}

bool jpatcher_ispatcher(t_object *o)
{
    // The test for life comes before the class is read, because a binding such as "#P" may hold
    // something that is no longer an object.
    return o && object_isalive(o) && object_class(o) == g_jpatcher_class;
}

// Returns a copy of the list's pointers in list order, so the caller can link or unlink boxes
// while walking it. The boxes are not owned by the copy: one freed during the walk leaves a
// dangling pointer in it.
std::vector<t_jbox *> jpatcher_boxvector(t_jpatcher *x)
{
    std::vector<t_jbox *> out;
    if (!x || !x->p_boxes)
        return out;
    out.resize((size_t)linklist_getsize(x->p_boxes));
    long n = linklist_makearray(x->p_boxes, (void **)out.data(), (long)out.size());
    // Cuts the vector to the number really copied; a negative result gives an empty vector.
    out.resize((size_t)(n < 0 ? 0 : n));
    return out;
}

std::vector<t_jpatchline *> jpatcher_linevector(t_jpatcher *x)
{
    std::vector<t_jpatchline *> out;
    if (!x || !x->p_lines)
        return out;
    out.resize((size_t)linklist_getsize(x->p_lines));
    long n = linklist_makearray(x->p_lines, (void **)out.data(), (long)out.size());
    out.resize((size_t)(n < 0 ? 0 : n));
    return out;
}
