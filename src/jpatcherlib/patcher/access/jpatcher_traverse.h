// Walks over a patcher tree (every box's object may hold subpatchers), edit
// permission and dirty state over whole trees, small state queries, the
// free-bang pass, scaling, the patcher's reactions to notifications, and the
// query that picks box dictionaries out of a patcher dictionary. Main thread.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

// Flags of the traversals.
enum ZUN_ENUM_TYPE(long) {
    JPATCHER_TRAVERSE_SKIPFILES = 1,   // skip subpatchers with a file of their own
    JPATCHER_TRAVERSE_POSTORDER = 2,   // visit subpatchers before their patcher
};
// Flags of jpatcher_iterate.
enum ZUN_ENUM_TYPE(long) {
    JPATCHER_ITERATE_RECURSE = 1,      // also the boxes of subpatchers
    JPATCHER_ITERATE_SKIPEMPTY = 2,    // skip boxes that hold no object
    JPATCHER_ITERATE_BOXES = 4,        // pass the box instead of its object
};

// A function called on each patcher of a walk; nonzero ends the walk.
typedef long (*t_jpatcher_traversefn)(t_jpatcher *p, void *arg);
// A function called on each box (or object) of an iteration; nonzero ends it.
typedef long (*t_jpatcher_iteratefn)(void *arg, t_object *item);

// Calls fn on the patcher and every subpatcher, pre-order (post-order with
// flag 2), each patcher once however deep or looped the tree; the first
// nonzero result ends the walk and comes back in *result.
ZUN_EXTERN void jpatcher_traverse(t_jpatcher *x, t_jpatcher_traversefn fn, void *arg, long *result);
ZUN_EXTERN void jpatcher_traverse_flags(t_jpatcher *x, t_jpatcher_traversefn fn, void *arg, long *result,
                                       long flags);
// The same walk visiting each patcher once; table (a hash table) records the
// patchers visited, across calls.
ZUN_EXTERN void jpatcher_traverseunique(t_jpatcher *x, t_jpatcher_traversefn fn, void *arg,
                                        struct hashtab *table, long *result);
// Clears the visited mark over the tree.
ZUN_EXTERN void jpatcher_traverseclear(t_jpatcher *x);
// Calls fn(arg, item) for the boxes of the patcher in list order (flags above).
ZUN_EXTERN void jpatcher_iterate(t_jpatcher *x, t_jpatcher_iteratefn fn, void *arg, long flags, long *result);
// The subpatcher index of an object ("subpatcher" of the patcher itself: 0).
ZUN_EXTERN void *jpatcher_subpatcher(t_jpatcher *x, long index, void *arg);

// ---- Edit permission and dirty state.
// Sets the no-edit flag over the tree ("noedit").
ZUN_EXTERN void jpatcher_noedit(t_jpatcher *x);
// Clears it over the tree, only for the symbol "please" ("allowedit").
ZUN_EXTERN void jpatcher_allowedit(t_jpatcher *x, t_symbol *s);
// Nonzero: jpatcher_noedit; 0: nothing.
ZUN_EXTERN void jpatcher_setnoedit(t_jpatcher *x, long flag);
// The no-edit flag.
ZUN_EXTERN long jpatcher_getnoedit(t_jpatcher *x);
// Sets the allow-modification mark on every patcher of the tree without a file.
ZUN_EXTERN void jpatcher_applyedit(t_jpatcher *x);
// Sets the abstraction flag over the tree.
ZUN_EXTERN void jpatcher_setabstraction(t_jpatcher *x, long value);
// 1 when the patcher, or a subpatcher without a file, changed since the last
// save; 0 when it cannot be saved or belongs to a collective.
ZUN_EXTERN long jpatcher_getdirty(t_jpatcher *x);

// ---- State.
ZUN_EXTERN long jpatcher_getcompiledflag(t_jpatcher *x);
ZUN_EXTERN void jpatcher_setcompiledflag(t_jpatcher *x, long flag);
ZUN_EXTERN long jpatcher_getfreed(t_jpatcher *x);
// Always 0: each view has its own lock.
ZUN_EXTERN long jpatcher_getlocked(t_jpatcher *x);
// The patcher that contains the holding box, or null.
ZUN_EXTERN t_jpatcher *jpatcher_getvnewobjparent(t_jpatcher *x);
// The associated object (its "pclose" runs when the patcher is freed).
ZUN_EXTERN t_object *jpatcher_getassoc(t_jpatcher *x);
ZUN_EXTERN void jpatcher_setassoc(t_jpatcher *x, t_object *assoc);
// The patcher's audio chain, else that of its root patcher ("#RP"), else null.
ZUN_EXTERN t_object *jpatcher_getdspchain(t_jpatcher *x);
// Writes ".zunpat" into a buffer of at least 8 bytes (empty text when smaller).
ZUN_EXTERN void jpatcher_extension(t_jpatcher *x, char *buffer, long size);

// ---- Other services.
// The free-bang pass: "freebang" of every object, subpatchers first, once.
ZUN_EXTERN void jpatcher_freebang(t_jpatcher *x);
// All boxes as object atoms in a new array the caller frees (0 and null when
// empty); -1 for null outputs.
ZUN_EXTERN t_err jpatcher_getboxes(t_jpatcher *x, long *count, t_atom **boxes);
// Makes the atom array hold exactly count atoms; -1 (count 0) without memory.
ZUN_EXTERN t_err jpatcher_atomrealloc(long count, long *ac, t_atom **av);
// Copies the atoms into *dst, allocating it when null; -1 without memory.
ZUN_EXTERN t_err atom_copyargv(long count, const t_atom *src, t_atom **dst);
// The box listeners: objects told of mouse events over the patcher's boxes.
ZUN_EXTERN void jpatcher_addboxlistener(t_jpatcher *x, t_object *listener);
ZUN_EXTERN void jpatcher_removeboxlistener(t_jpatcher *x, t_object *listener);
// Sends each live listener the message ("boxmouseenter", "boxmousemove",
// "boxmouseleave") with the box as its only argument, in the order added.
ZUN_EXTERN void jpatcher_notifyboxlisteners(t_jpatcher *x, t_symbol *message, struct _jbox *box);
// Scales every box rectangle (or font size) to a factor limited to 1..10.
ZUN_EXTERN void jpatcher_scale(t_jpatcher *x, double factor);
ZUN_EXTERN void jpatcher_scalefonts(t_jpatcher *x, double factor);
// The patcher's "notify": default changes, and its views' drag and selection news.
ZUN_EXTERN t_err jpatcher_notify(t_jpatcher *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
// One new dictionary per box of the patcher dictionary whose box (or its
// "instance_attributes") has every required key (null-terminated), holding
// those and the optional keys; the dictionaries and the array are the
// caller's. -1 when the dictionary has no "patcher" or "boxes".
ZUN_EXTERN t_err jpatcher_dictionary_query(struct dictionary *d, void *unused, t_symbol **required,
                                           t_symbol **optional, long *count, t_atom **dictionaries);
