// The object box, box class "newobj" (alias "newex"): a box that shows a
// line of text and holds the object the text makes. The text is a message to
// the creation object "#N", which makes a built-in object, loads an external
// or an abstraction, or reports "%s: No such object" (the box then holds a
// placeholder and keeps its text). A text naming a user-interface class
// turns the box into a box of that class; "patcher" or "p" makes a
// subpatcher from the saved "patcher" dictionary. The box saves what its
// object wants saved and rebuilds itself when its text is edited. Every
// object box is made from a box dictionary. Main thread.
#pragma once

#include "jpatcherlib/patcher/box/jbox.h"

struct dictionary;

// The object box record.
struct _jnewobj {
    t_jbox j_box;
    t_jrgba j_bgcolor;           // attribute "bgcolor"
};
typedef struct _jnewobj t_jnewobj;

// The preference that makes Return end the editing of a box text.
ZUN_EXTERN char g_zun_newobj_return_enters;

// Makes the class "newobj" (alias "newex") in "box"; later calls do nothing.
ZUN_EXTERN void jnewobj_initclass(void);
// The constructor: the box dictionary is the only argument. Returns the
// object box, or the box of a user-interface class it turned into, or null
// without a dictionary or memory.
ZUN_EXTERN void *jnewobj_new(t_symbol *s, long argc, t_atom *argv);
// Frees the inner object, the text and the box header.
ZUN_EXTERN void jnewobj_free(t_jnewobj *x);
// Makes a box in the patcher from a box text (an object box of that text, or
// the box its class turns it into) at the position; null when nothing could
// be made. The same road as a box read from a file: old-format readers and
// scripting use it.
ZUN_EXTERN t_jbox *jnewobj_fromtext(struct _jpatcher *p, const char *text, double x, double y);
// Rebuilds the box from the text of its text field (message "enter");
// errors go to the console and leave the box as it was.
ZUN_EXTERN void jnewobj_enter(t_jnewobj *x);
// "pupdate" (after the file of what it holds changed): as "enter", or from
// the box's own text when it has no text field.
ZUN_EXTERN void jnewobj_pupdate(t_jnewobj *x);
// Rebuilds the box from a new text, as an edit of its text does.
ZUN_EXTERN void jnewobj_settext(t_jnewobj *x, const char *text);
// Adds what the inner object wants saved to the box dictionary: "save" and
// "save2" messages, its own dictionary entries, its saved, frozen and
// attribute-attribute values. An abstraction adds nothing.
ZUN_EXTERN void jnewobj_jsave(t_jnewobj *x, struct dictionary *d);
// Class-name completion: the names that begin with the typed text (letter
// case counts), ascending, from the class-name catalogue made on the first
// query; count 0 and no array without one. The array is the caller's
// (sysmem_freeptr).
ZUN_EXTERN void jnewobj_autocompletion_query(t_jnewobj *x, const char *text, long *count, t_symbol ***names);
// The first word of the text for a placeholder (the empty symbol when it is
// no symbol), else the inner object's class name, into *name.
ZUN_EXTERN void jnewobj_postname(t_jnewobj *x, t_symbol **name);
