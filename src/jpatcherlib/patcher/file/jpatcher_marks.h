// Box marks: each operation over a set of boxes given as atoms pushes a bit
// plane of its own, marks the boxes it was given in that plane, walks the
// box (or cord) list acting on the marked ones and pops the plane, so that
// an operation run inside another's walk never disturbs the outer marks.
// Cords carry one mark flag. Main thread; a push is always matched by a pop
// in the same operation.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

// Opens a marking operation: a plane no open operation uses becomes the
// current mark bit (at most 32 open at once; a 33rd gets no plane).
ZUN_EXTERN void jpatcher_box_pushtemp(t_jpatcher *x);
// Closes the innermost marking operation: its plane is free again.
ZUN_EXTERN void jpatcher_box_poptemp(t_jpatcher *x);
// Clears the current mark bit in every box.
ZUN_EXTERN void jpatcher_box_cleartemp(t_jpatcher *x);
// Sets the current mark bit in every box an atom designates (box ids,
// monikers, boxes). Outside an operation posts an internal error and marks
// nothing.
ZUN_EXTERN void jpatcher_box_marktemp(t_jpatcher *x, long argc, t_atom *argv);
// Sets (nonzero flag) or clears the current mark bit in one box.
ZUN_EXTERN void jpatcher_box_settemp(t_jpatcher *x, struct _jbox *b, long flag);
// The box's marks masked with the current mark bit; 0 for a null box.
ZUN_EXTERN long jpatcher_box_checktemp(t_jpatcher *x, struct _jbox *b);
// Sets the mark flag of every cord an object atom designates (a cord or its
// moniker); other atoms are ignored.
ZUN_EXTERN void jpatcher_patchline_marktemp(t_jpatcher *x, long argc, t_atom *argv);
// Clears the mark flag of every cord.
ZUN_EXTERN void jpatcher_patchline_cleartemp(t_jpatcher *x);

// List callbacks over one box or cord, for walks of the box or cord list
// (linklist_funall): each uses the current mark bit of the box's patcher.
// Clears the box's current mark bit.
ZUN_EXTERN void jbox_cleartemp(struct _jbox *b, void *unused);
// Adds 1 to *count when the box carries the current mark bit.
ZUN_EXTERN void jbox_counttemp(struct _jbox *b, long *count);
// Clears the cord's mark flag.
ZUN_EXTERN void jpatchline_cleartemp(struct _jpatchline *l, void *unused);
// Adds 1 to *count when the cord's mark flag is set.
ZUN_EXTERN void jpatchline_counttemp(struct _jpatchline *l, long *count);
