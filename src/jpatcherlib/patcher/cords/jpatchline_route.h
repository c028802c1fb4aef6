// Cord shapes made on request: "lineup" sets right-angled midpoints from the
// two ends alone; "route" searches a grid of 3-pixel cells for a path from
// just below the outlet to just above the inlet that keeps clear of the
// patcher's boxes and makes its corners the midpoints, lining the cord up
// when the search runs past its budget. The edit controller sends both to
// the selected cords. Main thread.
#pragma once

#include "core/astar/astar.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

// Sets the right-angled midpoints; 0.
ZUN_EXTERN long jpatchline_lineup(t_jpatchline *l);
// Routes the cord around the boxes; 0, or -1 when the search failed and the
// cord was lined up instead.
ZUN_EXTERN long jpatchline_route(t_jpatchline *l);
// The cord's step cost for its search (its "movementcost" method): turns
// cost double, cells left of or above the canvas ten times, cells on a box
// fifty times and cells near one twice.
ZUN_EXTERN long jpatchline_movementcost(t_jpatchline *l, t_astar *a, t_astarnode *n, long x, long y, long direction);
