// Building a patcher's content: from its patcher dictionary (settings, then
// parameters, boxes and cords), pasting a dictionary's content into a
// patcher (box ids that collide get new ones and the pasted cords follow
// them), and the messages that make one box or one cord. Boxes are made by
// class name, looked up without regard to case among box classes; a class
// that cannot be made leaves a placeholder box. Main thread; "#P" is bound
// to the patcher while a box is made and restored after each.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

// The nesting depth of patcher file loads: nonzero while a patcher file is
// being read and built. The loader raises it around each file; object boxes
// made meanwhile come from a file rather than from typing.
ZUN_EXTERN long g_jpatcher_loaddepth;

// Restores a patcher from its dictionary (jpatcher_new calls it).
ZUN_EXTERN void jpatcher_fromdictionary(t_jpatcher *x, struct dictionary *d);
// Makes the parameters, boxes and cords of d (or of its "patcher" entry) in
// the patcher, keeping the patcher's settings; returns 0.
ZUN_EXTERN t_err jpatcher_pastefromdictionary(t_jpatcher *x, struct dictionary *d);
// Message "newobject": one box from a box dictionary ({"box": ...} or the
// box dictionary itself), or an old-format box message; *rv receives the
// box (null when none). 0, or -1 when nothing could be made.
ZUN_EXTERN t_err jpatcher_newobject(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
// Message "newpatchline": one cord from {"patchline": cord dictionary}; *rv
// receives the cord or null. Returns 0.
ZUN_EXTERN t_err jpatcher_newpatchline(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
// Message "connect": source, outlet, destination, inlet [, colour]; a box is
// an index into the box list or the box itself. 0 or -1.
ZUN_EXTERN t_err jpatcher_connect(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Message "fasten": "connect" followed by midpoint coordinates. 0 or -1.
ZUN_EXTERN t_err jpatcher_fasten(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Makes a cord unless the same one exists; colour c (nonzero) is entry c-1 of
// the box palette; hidden hides it. 0 or -1.
ZUN_EXTERN t_err jpatcher_connectobj(t_jpatcher *x, struct _jbox *src, long outletnum, struct _jbox *dst,
                                     long inletnum, long color, long hidden);
// List test: 1 when the cord joins the four atoms' box, outlet, box, inlet.
ZUN_EXTERN long jpatcher_findline(struct _jpatchline *l, t_atom *av);
// Makes a "juibogus" placeholder from a copy of the box dictionary and posts
// "%s: no such object" as its error; returns the box or null.
ZUN_EXTERN struct _jbox *jpatcher_makejuibogus(t_jpatcher *x, t_symbol *classname, struct dictionary *d);
