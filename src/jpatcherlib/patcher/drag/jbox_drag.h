// A box as a drop target. The box's drop target (what its class's
// "dragtarget" answers, else the object it holds) says what it accepts: in
// a locked view through "acceptsdrag_locked"; in an unlocked one dragged
// attributes of the target become a message box connected to it, a stored
// prototype of its class can be applied to it, and otherwise
// "acceptsdrag_unlocked" decides. The actions' handlers are box messages,
// bound on every box class. Main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/drag/jdrag.h"

struct _jbox;

// "acceptsdrag": offers the box's actions; nonzero when it accepts.
ZUN_EXTERN long jbox_acceptsdrag(struct _jbox *b, t_jdrag *d, t_object *view);
// "dragdrop" at the point of the box component: performs the drop with the
// view as the drop's view, as one undoable step, then ends the drag's hover
// as "dragexit" does.
ZUN_EXTERN void jbox_dragdrop(struct _jbox *b, t_jdrag *d, t_object *view, void *component, long x, long y);
// "drag_attr_connectmessage": a message box of the dragged attribute made
// above the box (the patcher's "drag_attr_dollarargs") and connected to its
// left inlet; the message box, or null.
ZUN_EXTERN struct _jbox *jbox_drag_attr_connectmessage(struct _jbox *b, t_jdrag *d, long index, t_object *view,
                                                      void *reference);
// A message box of the message and atoms made above the box and connected
// to its left inlet; the message box, or null.
ZUN_EXTERN struct _jbox *jbox_drag_generic_connectmessage(struct _jbox *b, t_jdrag *d, long index, t_object *view,
                                                         t_symbol *message, long argc, t_atom *argv);
// "drag_jbox_message": sends the box's object the message with the item's
// name as one symbol.
ZUN_EXTERN void jbox_drag_jbox_message(struct _jbox *b, t_jdrag *d, long index, t_object *view, t_symbol *message);
// "drag_jbox_connect": a connected message box of the message and the
// item's name.
ZUN_EXTERN struct _jbox *jbox_drag_jbox_connect(struct _jbox *b, t_jdrag *d, long index, t_object *view,
                                               t_symbol *message);
// "drag_applyprototype": applies the prototype the item names (its file
// name without a patcher suffix) to the box through the edit controller;
// 0, or -1 when there is none.
ZUN_EXTERN long jbox_drag_applyprototype(struct _jbox *b, t_jdrag *d, long index, t_object *view, void *data);

#ifdef __cplusplus
// Binds the drop messages on a box class.
void jbox_adddragmethods(t_class *c);
#endif
