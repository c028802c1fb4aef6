// The box messages of old-format patcher texts ("#P newex ...", "#P toggle
// ...", "#P user ..."): each makes one box of the class it names, the old
// arguments handed to the class (object boxes get them as a box
// dictionary); a class that cannot be made leaves a placeholder box. Main
// thread, while the patcher is bound to "#P".
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

struct dictionary;

// Adds the box messages ("button", "toggle", "slider", "message", "newobj",
// "newex", "comment", "number", "flonum", "inlet", "outlet", "user",
// "bpatcher", "vpicture", "preset") to the patcher class.
ZUN_EXTERN void jpatcher_registerinternals(t_class *c);
// Makes one box in the patcher for box message s; the box, or null ("user"
// without arguments).
ZUN_EXTERN t_object *jpatcher_newinstance(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Fills an object box's dictionary from old-format arguments: x, y, width,
// a font word (size in the low 16 bits, old font number in the high 16),
// then the box text. 0; nothing without a dictionary.
ZUN_EXTERN t_err jnewobj_stdargs(struct dictionary *d, t_symbol *s, long argc, t_atom *argv);
