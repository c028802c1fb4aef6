// Drag objects: what a drag of items out of the program's own lists (tables,
// the file browser, the inspector) carries to a patcher view or a box. A
// drag of class "jdrag" lists the dragged objects and, while it hovers over
// a target, the drop actions that target offers for them; the toolkit's
// drag and drop carries only its text (jdrag_tostring), which the target
// turns back into the drag (jdrag_fromstring, which answers only drags that
// live). A target offers actions when asked "acceptsdrag"; the drop performs
// one by sending its message to the target. The items' "dragrole"
// attribute (a symbol) says what they are; their "getname" answers (a
// symbol) name them. Boxes made by a drop are made through the patcher's
// edit controller, so that each drop is one undoable step. Main thread.
#pragma once

#include "core/kernel/base/types.h"

struct _jbox;
struct dictionary;

typedef struct _jdrag t_jdrag;

// The function a dragged item may come with: the toolkit component that
// shows the object (a juce::Component *), or null.
typedef void *(*t_jdrag_componentfn)(t_object *o);

// ---- Items and actions.
// A new drag item of the object (not owned) with its component function
// (may be null); class "dragitem".
ZUN_EXTERN t_object *dragitem_new(t_object *o, t_jdrag_componentfn getcomponent);
// A new drop action (class "dropaction"): the drag, the offering object, the
// message the drop sends, a copy of the description shown to the user and
// a data word handed to the message.
ZUN_EXTERN t_object *dropaction_new(t_jdrag *d, t_object *offerer, t_symbol *message, const char *description,
                                    void *data);

// ---- The drag.
// A new drag without items or actions, known to jdrag_fromstring until it is
// freed (object_free).
ZUN_EXTERN t_jdrag *jdrag_new(void);
// Appends an item for the object (the drag keeps the item, not the object).
ZUN_EXTERN void jdrag_addsource(t_jdrag *d, t_object *o, t_jdrag_componentfn getcomponent);
// The number of items; 0 for a null drag.
ZUN_EXTERN long jdrag_itemcount(t_jdrag *d);
// The object of the item at the index, or null (also the message "getobject").
ZUN_EXTERN t_object *jdrag_getobject(t_jdrag *d, long index);
// The item object's "getname" answer as text in a buffer the next call
// reuses; empty when the item or its name is missing. With quote set it is
// put in double quotes (inner quotes and backslashes escaped) when it holds
// white space or a character that message text reads specially, always
// with quoteflag set.
ZUN_EXTERN const char *jdrag_getitemstring(t_jdrag *d, long index, long quote, long quoteflag);
// The item's name without its folder and without a patcher file suffix;
// the empty symbol when it has none.
ZUN_EXTERN t_symbol *jdrag_getitemsymbol(t_jdrag *d, long index);
// The names of all items as symbol atoms in a new array (sysmem, the caller
// frees it); 0, or -1 for missing arguments or no items.
ZUN_EXTERN t_err jdrag_attribute_getnames(t_jdrag *d, long *count, t_atom **atoms);
// With any 0: 1 when every item's "dragrole" is the role (0 without items or
// when an item has none); with any 1: 1 when one item's is. Also the message
// "matchdragrole".
ZUN_EXTERN long jdrag_matchdragrole(t_jdrag *d, t_symbol *role, long any);
// The same test for any attribute of the items against the atom.
ZUN_EXTERN long jdrag_matchproperty(t_jdrag *d, t_symbol *attribute, const t_atom *value, long any);
// Offers a drop action (see dropaction_new).
ZUN_EXTERN void jdrag_add(t_jdrag *d, t_object *offerer, t_symbol *message, const char *description, void *data);
// Drops the offered actions (before each target is asked).
ZUN_EXTERN void jdrag_clearactions(t_jdrag *d);
// The drop point on the screen (also the message "setglobalcoords").
ZUN_EXTERN void jdrag_setglobalcoords(t_jdrag *d, long x, long y);
// The drop point in the target's coordinates (a patcher's canvas, a box
// component's pixels).
ZUN_EXTERN void jdrag_getlocation(t_jdrag *d, t_object *view, double *x, double *y);
// The box the next box the drop makes is placed beside (40 units above it,
// then moved right until clear); used once.
ZUN_EXTERN void jdrag_setboxlocation(t_jdrag *d, struct _jbox *b);

// ---- The drag's text.
// The drag's text, its address in lower-case hexadecimal, in a buffer the
// next call reuses; empty for a null drag.
ZUN_EXTERN const char *jdrag_tostring(t_jdrag *d);
// The live drag the text names, or null: only drags that live are answered,
// found among them without reading what the text points to.
ZUN_EXTERN t_jdrag *jdrag_fromstring(const char *text);

// ---- Performing a drop.
// Performs the drop at (x, y) on the receiver (a patcher or a box) in the
// view: the first action, or with Option held the second of two or one
// chosen from a menu of more; it is sent, for each item in order, to the
// receiver (or, when the receiver lacks it, to the object that offered it)
// with the drag, the item's index, the view and the action's data. 1 when
// an action was performed, else 0.
ZUN_EXTERN long jdrag_process_drop(t_jdrag *d, t_object *receiver, t_object *view, t_symbol *message, double x,
                                   double y);
// Makes a box from the box dictionary (taken over) at the drop point, or
// beside the anchor box, through the patcher's edit controller on behalf of
// the view; the box, or null.
ZUN_EXTERN struct _jbox *jdrag_createobject(t_jdrag *d, t_object *view, struct dictionary *box);
// An object box of the class text and the argument text (joined by a blank).
ZUN_EXTERN struct _jbox *jdrag_createnewobj(t_jdrag *d, t_object *view, const char *classname, const char *args);
// A message box of the message name and the atoms as text.
ZUN_EXTERN struct _jbox *jdrag_createmessage(t_jdrag *d, t_object *view, const char *message, long argc,
                                             t_atom *argv);
// Offers the file actions of a box that reads files with the message:
// reading the first item into the box, and (unlocked) a message box
// connected to it.
ZUN_EXTERN void jdrag_box_add(t_jdrag *d, t_object *box, t_symbol *message);
// The same for an object (its box found as "#B" in its extension table).
ZUN_EXTERN void jdrag_object_add(t_jdrag *d, t_object *o, t_symbol *message);
