// The patch cord: a kernel object of class "jpatchline" in "nobox" joining
// one outlet of a source box to one inlet of a destination box of the same
// patcher, which owns it. The cord connects the two ports in the kernel's
// message graph, keeps its midpoints, colour and hidden flag and an optional
// watchpoint, and writes and reads itself as a "patchline" dictionary
//   {"source": [id, outlet], "destination": [id, inlet], "hidden": 0|1,
//    "color": [r, g, b, a], "midpoints": [x1, y1, ...],
//    "watchpoint_id": n, "watchpoint_flags": n}.
// A cord may have one end only ("pending") while it is dragged out in a view.
// Cords are made with object_new_typed("nobox", "jpatchline", ...) from (the
// patcher, a dictionary holding the cord dictionary) or (the patcher, source
// box, outlet, destination box, inlet), and live on the main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/geometry.h"

struct _jpatchline;
typedef struct _jpatchline t_jpatchline;
struct _jpatcher;
struct _jbox;
struct dictionary;

// Whether cords write their watchpoints into their dictionaries (the
// preference "savewatchpoints"; 0 until the shell sets it).
ZUN_EXTERN long g_zun_savewatchpoints;

// Makes the class; later calls do nothing. Main thread, library start-up.
ZUN_EXTERN void jpatchline_initclass(void);
// The constructor; null (after a console message) when the ends are wrong or
// the ports cannot be connected.
ZUN_EXTERN void *jpatchline_new(t_symbol *s, long argc, t_atom *argv);
// The class's free method: disconnects, notifies "free", leaves the patcher.
ZUN_EXTERN void jpatchline_free(t_jpatchline *l);

// Connects a cord whose two boxes are known (a placeholder box grows the
// ports it lacks); 0, or -1 after a console message.
ZUN_EXTERN t_err jpatchline_plugin(t_jpatchline *l);
// Disconnects the ports, keeping the boxes and numbers.
ZUN_EXTERN void jpatchline_unplug(t_jpatchline *l);
// Finds the port number again from the connected port after a box's ports
// changed; redraw nonzero announces "linechanged".
ZUN_EXTERN void jpatchline_updateinletnum(t_jpatchline *l, long redraw);
ZUN_EXTERN void jpatchline_updateoutletnum(t_jpatchline *l, long redraw);
// Tells both end objects ("patchlineupdate") that the cord was connected
// (1), is being disconnected (0) or its outlet re-sorted (2); 0, or -1.
ZUN_EXTERN t_err jpatchline_patchlineupdate(t_jpatchline *l, long kind);
// Drops the cached path and announces "linechanged".
ZUN_EXTERN void jpatchline_notifychanged(t_jpatchline *l);
// Writes the cord dictionary into d (the "appendtodictionary" message).
ZUN_EXTERN void jpatchline_appendtodictionary(t_jpatchline *l, struct dictionary *d);
// Gives a pending cord its missing end and connects it; 0, or -1.
ZUN_EXTERN t_err jpatchline_completeconnection(t_jpatchline *l, struct _jbox *b, long port);

// ---- Accessors.
ZUN_EXTERN struct _jbox *jpatchline_get_box1(t_jpatchline *l);
ZUN_EXTERN long jpatchline_get_outletnum(t_jpatchline *l);
ZUN_EXTERN struct _jbox *jpatchline_get_box2(t_jpatchline *l);
ZUN_EXTERN long jpatchline_get_inletnum(t_jpatchline *l);
// The cord after this one in its patcher's cord list, or null.
ZUN_EXTERN t_jpatchline *jpatchline_get_nextline(t_jpatchline *l);
// 1 while the cord is connected in the message graph.
ZUN_EXTERN long jpatchline_get_connected(t_jpatchline *l);
ZUN_EXTERN long jpatchline_get_hidden(t_jpatchline *l);
// Stores flag != 0 and notifies "hidden".
ZUN_EXTERN void jpatchline_set_hidden(t_jpatchline *l, long flag);
// The colour drawn with: the cord's own, else the patcher's current default.
ZUN_EXTERN void jpatchline_get_color(t_jpatchline *l, t_jrgba *color);
// Stores the colour (marked as the cord's own when it differs from the
// default) and notifies "color".
ZUN_EXTERN void jpatchline_set_color(t_jpatchline *l, const t_jrgba *color);
// The watchpoint, or null.
ZUN_EXTERN t_object *jpatchline_get_wiretap(t_jpatchline *l);
// The number of midpoints; the midpoints into pts (at most max pairs).
ZUN_EXTERN long jpatchline_get_nummidpoints(t_jpatchline *l);
ZUN_EXTERN long jpatchline_get_midpoints(t_jpatchline *l, t_pt *pts, long max);
