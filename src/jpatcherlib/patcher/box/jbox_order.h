// Box drawing order, redraw requests and the box's own notifications. The
// patcher's box list is the drawing order (index 0 at the back; background
// boxes first). Redraw requests may come from any thread: they mark the box
// and set the patcher's redraw queue element, and the next pass of the
// redraw queue turns them into box notifications on the main thread. Every
// other call runs on the main thread.
#pragma once

#include "jpatcherlib/patcher/box/jbox.h"

// ---- Ordering: 0 on success, -1 when the box is not in its patcher's list
// (or as said); a move notifies "zorder".
// To the back: index 0 for a background box, else just after the background group.
ZUN_EXTERN long jbox_sendtoback(t_jbox *b);
// To the front: the end of the list, or of the background group for a background box.
ZUN_EXTERN long jbox_bringtofront(t_jbox *b);
// Just after (in front of) other; null: jbox_sendtoback. -1 for another patcher.
ZUN_EXTERN long jbox_orderafter(t_jbox *b, t_jbox *other);
// Just before (behind) other; null: jbox_bringtofront. -1 for another patcher.
ZUN_EXTERN long jbox_orderbefore(t_jbox *b, t_jbox *other);
// jbox_orderafter the next box; -1 for the last box.
ZUN_EXTERN long jbox_orderincrement(t_jbox *b);
// jbox_orderbefore the previous box; -1 for the first box.
ZUN_EXTERN long jbox_orderdecrement(t_jbox *b);
// One place forward within the box's layer; notifies also when it cannot move.
ZUN_EXTERN long jbox_bringforward(t_jbox *b);
// One place back within the box's layer; -1 for the first box.
ZUN_EXTERN long jbox_sendbackward(t_jbox *b);
// 1 when jbox_bringforward or jbox_sendbackward would move the box.
ZUN_EXTERN long jbox_canmoveforward(t_jbox *b);
ZUN_EXTERN long jbox_canmovebackward(t_jbox *b);

// ---- Redraw requests (any thread). A later request replaces a pending one.
// A full redraw.
ZUN_EXTERN void jbox_redraw(t_jbox *b);
// A redraw of the contents only.
ZUN_EXTERN void jbox_redrawcontents(t_jbox *b);
// Stores kind (1 contents, 2 full) and sets the patcher's redraw element.
ZUN_EXTERN void jbox_redraw_imp(t_jbox *b, long kind);
// A full redraw of every other box of the patcher of the same class (nothing
// while the patcher is being freed).
ZUN_EXTERN void jbox_redrawpeers(t_jbox *b);

// ---- The box's own notifications and small services (main thread).
// The box's "notify": its own "attr_modified" of a painting attribute asks for
// a redraw; its own "free" reaches the views. Returns 0.
ZUN_EXTERN t_err jbox_notify(t_jbox *b, t_symbol *s, t_symbol *msg, void *sender, void *data);
// -1 when the box is hidden in the view (locked and hidden, or a presentation
// view and the box is not in it), else 0.
ZUN_EXTERN long jbox_hiddenforview(t_jbox *b, t_object *view);
// Asks the patcher's views to give the box the keyboard focus.
ZUN_EXTERN void jbox_grabfocus(t_jbox *b);
// Box notifications "showcaption" and "hidecaption".
ZUN_EXTERN void jbox_show_caption(t_jbox *b);
ZUN_EXTERN void jbox_hide_caption(t_jbox *b);
// Asks the patcher to put other in the box's place ("replace").
ZUN_EXTERN void jbox_swapme(t_jbox *b, t_jbox *other);
// The held object's "pupdate" answer, or 0.
ZUN_EXTERN t_err jbox_bpupdate(t_jbox *b, t_symbol *name);
