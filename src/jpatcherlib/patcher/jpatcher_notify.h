// Change notifications and the redraw queue. The model never touches its
// views: every change goes out as a patcher notification ("patchernotify"),
// a box notification ("boxnotify") or a cord notification ("linenotify"),
// each a key and two atoms (the key, then the patcher, box or cord), sent to
// every view of the patcher in view-list order. Issued on the main thread a
// notification is delivered at once; issued on another thread it is queued
// and delivered at the next pass of the main-thread queue. A patcher's
// notifications are delivered in the order they were issued, whatever the
// threads, and a queued one whose box or cord has been freed meanwhile is
// not delivered (the patcher's own bookkeeping for it still runs).
// Box redraw requests are coalesced per patcher (see jbox_order.h).
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

// What the object defaults tell their listeners with "defaultvaluechanged"
// (the notification's data); a patcher sets the attribute to the new default
// when it holds the old one.
typedef struct _jpatcher_defaultchange {
    t_object *c_defaults;     // the defaults object that changed
    long c_oldcount;          // the old default
    t_atom *c_oldvalue;
    t_symbol *c_attrname;     // the attribute
    t_symbol *c_classname;    // the class whose default changed
    long c_newcount;          // the new default
    t_atom *c_newvalue;
    t_symbol *c_entryname;    // the name of the default entry
} t_jpatcher_defaultchange;

// Patcher notification: "patchernotify" (key, patcher) to every view. Any thread.
ZUN_EXTERN void jpatcher_patchernotify(t_jpatcher *x, t_symbol *key);
// Box notification: the patcher's bookkeeping (name table, new-object log),
// "boxnotify" (key, box) to every view, then the cords of the box ("free"
// frees them, "patching_rect" updates them). Any thread.
ZUN_EXTERN void jpatcher_boxnotify(t_jpatcher *x, struct _jbox *b, t_symbol *key);
// Cord notification: "linenotify" (key, cord) to every view. Any thread.
ZUN_EXTERN void jpatcher_linenotify(t_jpatcher *x, struct _jpatchline *l, t_symbol *key);
// Reserved; does nothing.
ZUN_EXTERN void jpatcher_viewnotify(t_jpatcher *x);
// Asks every view to repaint the patcher (patcher notification "redraw").
ZUN_EXTERN void jpatcher_redraw(t_jpatcher *x);
// Patcher notification "dirty" to the patcher and each enclosing patcher up
// to the first one that has a file of its own.
ZUN_EXTERN void jpatcher_updatedirty(t_jpatcher *x);
// Box notification "free" for the box, then frees it.
ZUN_EXTERN void jpatcher_deleteobj(t_jpatcher *x, struct _jbox *b);
// Message "remove": frees every box the atoms designate; -1 for no atoms or
// while the message debugger holds a traced message, else 0.
ZUN_EXTERN t_err jpatcher_remove(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Message "grabfocus": box notification "grabfocus" for the first atom's box.
ZUN_EXTERN t_err jpatcher_grabfocus(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Frees, or brings up to date, every cord that starts or ends at the box.
ZUN_EXTERN void jpatcher_freeconnectedlines(t_jpatcher *x, struct _jbox *b);
ZUN_EXTERN void jpatcher_updateconnectedlines(t_jpatcher *x, struct _jbox *b);
// Cord notification "linechanged" for every cord.
ZUN_EXTERN void jpatcher_updatelines(t_jpatcher *x);
// The redraw element's function: every box with a pending redraw gets the
// box notification "redrawcontents" (1) or "redraw" (2). Main thread.
ZUN_EXTERN void jpatcher_redrawqfn(t_jpatcher *x);
// Turns the box's pending redraw into its box notification (main thread).
ZUN_EXTERN void jbox_boxnotifyredrawifspooled(struct _jbox *b);
// Delivers the notifications other threads queued for the patcher (main
// thread; the main-thread queue runs it, and any notification issued on the
// main thread first).
ZUN_EXTERN void jpatcher_flushnotifications(t_jpatcher *x);
