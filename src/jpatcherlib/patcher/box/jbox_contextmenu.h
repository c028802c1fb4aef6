// A box's part in a locked patcher's context clicks and in drags hovering
// over it. On a popup-menu click in a locked view the box component sends
// the box "boxcontextmenu": the parameter layer's items come first, then
// the class's own, which its "locked_contextmenu" method adds to the tables
// it is given; the menu shows near the box and the choice goes back to
// whoever offered the item. Main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/box/jbox.h"

// Entries in the context-menu tables, parameter and class items together.
ZUN_CONSTANT(long, JBOX_CONTEXTMENU_MAX, 256);

// Item flags.
enum ZUN_ENUM_TYPE(long) {
    JBOX_CONTEXTMENU_TICKED = 1,
    JBOX_CONTEXTMENU_DISABLED = 2,
};

// The tables from the first free entry on, handed to whoever adds items:
// a class's "locked_contextmenu" (object, long *count, tables) adds count
// items (at most room); chosen, it is called again with (object, long
// *chosen id, the same tables), ids counting from 1 over all items.
typedef struct _jbox_contextmenu_tables {
    t_symbol **items;   // the item texts; "---" makes a separator (it takes an id)
    void **words;       // a word per item, the adder's own
    long *flags;        // per item: JBOX_CONTEXTMENU_TICKED, JBOX_CONTEXTMENU_DISABLED
    long room;          // entries left from here
} t_jbox_contextmenu_tables;

// The box's context menu (message "boxcontextmenu", a locked view's popup
// click at pt with the modifiers): the number of items offered, 0 when
// none (nothing shows) or when more than JBOX_CONTEXTMENU_MAX were given
// (refused with a console error).
ZUN_EXTERN long jbox_boxcontextmenu(t_jbox *b, t_object *view, t_pt pt, long modifiers);

// A drag entered the box: it shows the drag-hover ring (message "dragenter").
ZUN_EXTERN void jbox_dragenter(t_jbox *b, t_object *drag, t_object *view);
// The drag left: the ring goes (message "dragexit").
ZUN_EXTERN void jbox_dragexit(t_jbox *b, t_object *drag, t_object *view);
// The drag moved over the box: nothing to do (message "dragmove").
ZUN_EXTERN void jbox_dragmove(t_jbox *b, t_object *drag, t_object *view);

// 1 when the box is an object box ("newobj") whose text is missing or empty.
ZUN_EXTERN long jbox_is_empty_newobj(t_jbox *b);
