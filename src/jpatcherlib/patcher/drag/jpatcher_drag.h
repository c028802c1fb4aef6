// A patcher as a drop target. C++ only: for the runtime's own layers, not
// offered to plug-ins; may change. It offers actions by the dragged items'
// drag role ("audiofile", "patcher", "object" and the others) from one
// table, shows the drag as active in the view between "dragenter" and the
// drop, and performs the chosen action, which makes a box at the drop point
// (an object, message or interface box) through the patcher's edit
// controller, pastes a patcher file or opens one. Dragged names go into box
// texts as one atom each. Main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/drag/jdrag.h"

struct _jpatcher;

// One offered row: the action's message, its description (one "%s" for the
// item's name) and the data handed to it (a symbol's name, or null).
typedef struct _jpatcher_dragspec {
    const char *message;
    const char *description;
    const char *data;
} t_jpatcher_dragspec;

// "acceptsdrag": offers the actions of the first role that every item has;
// 1 when some were offered, 0 in a locked view (or, without a view, a
// locked patcher) and when no role matches.
ZUN_EXTERN long jpatcher_acceptsdrag(struct _jpatcher *p, t_jdrag *d, t_object *view);
// "dragenter" and "dragexit": the view shows the drag as active or not
// ("dragactive"); "dragmove" does nothing.
ZUN_EXTERN void jpatcher_dragenter(struct _jpatcher *p, t_jdrag *d, t_object *view);
ZUN_EXTERN void jpatcher_dragmove(struct _jpatcher *p, t_jdrag *d, t_object *view);
ZUN_EXTERN void jpatcher_dragexit(struct _jpatcher *p, t_jdrag *d, t_object *view);
// "dragdrop" at the canvas point: performs the drop as one undoable step
// ("drag"), then the view no longer shows it.
ZUN_EXTERN void jpatcher_dragdrop(struct _jpatcher *p, t_jdrag *d, t_object *view, void *component, long x, long y);
// Offers every row of the table (count rows) with the item text in the
// descriptions.
ZUN_EXTERN void jpatcher_dragadd(struct _jpatcher *p, t_jdrag *d, const t_jpatcher_dragspec *table, long count,
                                 const char *itemtext);

#ifdef __cplusplus
// Binds the drag messages and the actions' handlers on the patcher class.
void jpatcher_adddragmethods(t_class *c);
#endif
