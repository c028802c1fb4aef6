// Cord ends and bounds as routing and the box span read them. Not offered to
// plug-ins; may change.
#pragma once

#include "jpatcherlib/patcher/jpatchline.h"

// The source end: the bottom row of the outlet's centre, else the first
// midpoint; 0, or -1 with (0, 0) when there is neither or no such outlet.
long jpatchline_route_startpoint(t_jpatchline *l, double *x, double *y);
// The destination end: the top of the inlet's centre, else the last
// midpoint; 0, or -1 with (0, 0).
long jpatchline_route_endpoint(t_jpatchline *l, double *x, double *y);
// The extent of the cord's legs on pixel centres, grown by 7 on every side.
void jpatchline_route_bounds(t_jpatchline *l, t_rect *r);
// Adds the messages "lineup" and "route" and the method "movementcost".
void jpatchline_route_addmessages(t_class *c);
