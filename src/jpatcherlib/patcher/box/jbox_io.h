// Box inlets and outlets: which ports a box shows and in which order, where
// each lies on the box's edges, whether an outlet may be
// joined to an inlet, and the order of an outlet's cords (the order in which
// it sends: the receiving inlet's x, rightmost first). The kernel owns the
// ports and their connections; the patcher owns the cords. Main thread.
#pragma once

#include "jpatcherlib/patcher/box/jbox.h"

// The number of inlets (the held object's own inlet counted with drawfirstin)
// and of outlets.
ZUN_EXTERN long jbox_numinlets(t_jbox *b);
ZUN_EXTERN long jbox_numoutlets(t_jbox *b);
// Inlet or outlet number index (from 0): with drawfirstin inlet 0 is the held
// object itself; null past the end.
ZUN_EXTERN void *jbox_getinlet(t_jbox *b, long index);
ZUN_EXTERN void *jbox_getoutlet(t_jbox *b, long index);
// The 1-based position of a port among the box's inlets or outlets; 0 when
// the box holds no object or the port is not found.
ZUN_EXTERN long jbox_getinletindex(t_jbox *b, void *inlet);
ZUN_EXTERN long jbox_getoutletindex(t_jbox *b, void *outlet);
// Refreshes the port lists from the held object and stores each port's x.
ZUN_EXTERN void jbox_io(t_jbox *b);
// Sets drawfirstin when the object's class has its own inlet, then jbox_io.
ZUN_EXTERN void jbox_iosetup(t_jbox *b, t_object *o);
// Makes a container box show another object (null: none).
ZUN_EXTERN void jbox_setinlet(t_jbox *b, t_object *o);
// Stores every port's x position (relative to the box) in the port.
ZUN_EXTERN void jbox_updateinletoutletxpos(t_jbox *b);
// The rectangle of inlet or outlet index relative to the box (and the port
// corner radius when corner is given); 0, or -1 without such a port.
ZUN_EXTERN long jbox_ioplacement(t_jbox *b, t_object *view, long index, t_rect *r, double *corner, long isoutlet);
// The width the box needs to show all its ports at full width.
ZUN_EXTERN double jbox_iowidth(t_jbox *b, t_object *view);
// -1 when a cord may join the source's outlet to the destination's inlet
// (a negative index: any port of that side), else 0.
ZUN_EXTERN long jbox_outletcanconnecttoinlet(t_jbox *dst, t_jbox *src, long outletindex, long inletindex);
ZUN_EXTERN long jbox_outletcanconnect(t_jbox *dst, t_jbox *src, long outletindex);
ZUN_EXTERN long jbox_inletcanconnect(t_jbox *src, t_jbox *dst, long inletindex);
// Re-sorts the outlet's connections by where their inlets lie: rightmost
// first, at exactly equal x the lower first, less than a unit apart kept.
ZUN_EXTERN void jbox_sort_outlet(t_jbox *b, void *outlet);
// The canvas position of a receiving port of the patcher (0, 0 when its box
// is not found).
ZUN_EXTERN void jbox_inlet_loc(struct _jpatcher *p, t_object *receiver, double *x, double *y);
// 1 when the object is a kernel inlet.
ZUN_EXTERN long jbox_isinlet(t_object *o);
// A subpatcher's inlet or outlet box gave the holding box a port: re-link it
// by position, renumber the cords, notify "inletoutlet".
ZUN_EXTERN void jbox_inlet(t_jbox *b, void *inlet);
ZUN_EXTERN void jbox_outlet(t_jbox *b, void *outlet);
ZUN_EXTERN void jbox_moveinlet(t_jbox *b, void *inlet);
ZUN_EXTERN void jbox_moveoutlet(t_jbox *b, void *outlet);
// Unplugs, or plugs in again, every cord of the box (around replacing its
// object); a cord that cannot be plugged in is freed.
ZUN_EXTERN void jbox_unpluglines(t_jbox *b);
ZUN_EXTERN void jbox_pluginlines(t_jbox *b);
// The "inlet" or "outlet" attribute of an inlet or outlet box: 0 and the
// port when it holds exactly one value, else -1.
ZUN_EXTERN long jinlet_get_inlet(t_object *o, void **inlet);
ZUN_EXTERN long joutlet_get_outlet(t_object *o, void **outlet);
