// Moving, sizing and restacking boxes, the grid, and the paste offset. The
// edit controller calls these inside its transactions, views call the grid
// snapping while the user drags, and the scripting message calls the
// single-box forms. Boxes are given as atoms (box ids, monikers, boxes);
// atoms that designate no box are skipped. Main thread only.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/geometry.h"
#include "jpatcherlib/patcher/jpatcher.h"

struct _jbox;
struct _jpatchline;

// Moves the box's rectangle named which ("patching_rect" or
// "presentation_rect") by (dx, dy); 0, or -1 for another name (nothing
// changes then).
ZUN_EXTERN t_err jpatcher_movebox(t_jpatcher *x, struct _jbox *b, t_symbol *which, double dx, double dy);
// The same with the width and height.
ZUN_EXTERN t_err jpatcher_sizebox(t_jpatcher *x, struct _jbox *b, t_symbol *which, double dw, double dh);
// The message "moveboxes" name dx dy box...: moves each box; in the patching
// layout a cord moved together with both its boxes keeps its shape. -1 with
// fewer than four atoms, else the result of the last move (0 when none).
ZUN_EXTERN long jpatcher_moveboxes(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// The message "sizeboxes" name dw dh box...; -1 with fewer than four atoms,
// else 0.
ZUN_EXTERN long jpatcher_sizeboxes(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Rounds each given coordinate (either may be null) to the nearest multiple
// of the patcher's grid, halves away from zero; an axis whose spacing is 0
// or less is left alone. Nothing for a null patcher.
ZUN_EXTERN void jpatcher_snappointtogrid(t_jpatcher *x, double *px, double *py);
// Sets the paste offset, added to the position of every box made while it
// is nonzero.
ZUN_EXTERN void jpatcher_setoffset(t_jpatcher *x, double dx, double dy);
// Reads the paste offset ((0, 0) for a null patcher).
ZUN_EXTERN void jpatcher_getoffset(t_jpatcher *x, t_pt *pt);
// Moves a newly made box by the paste offset: its patching position, and
// its presentation rectangle when that is not empty.
ZUN_EXTERN void jpatcher_offsetobject(t_jpatcher *x, struct _jbox *b);
// The restacking messages: the designated boxes keep their relative order;
// each returns 0.
ZUN_EXTERN long jpatcher_bringtofront(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN long jpatcher_sendtoback(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN long jpatcher_bringforward(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN long jpatcher_sendbackward(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// The messages "includebg" and "excludebg": the designated boxes join or
// leave the background; each returns 0.
ZUN_EXTERN long jpatcher_includebg(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN long jpatcher_excludebg(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);

// What the cord walk of "moveboxes" is handed.
typedef struct _offsetlines_data {
    t_jpatcher *patcher;
    double dx;
    double dy;
    struct _jbox *moved;     // the box just moved
    long count;              // the boxes of the message
    struct _jbox **boxes;    // null entries are skipped
} t_offsetlines_data;

// The cord walk of "moveboxes" for one cord: a cord with midpoints that
// leaves the moved box for one of the message's boxes gets
// "offsetmidpoints" dx dy.
ZUN_EXTERN void jpatcher_offsetlines(struct _jpatchline *l, t_offsetlines_data *data);
