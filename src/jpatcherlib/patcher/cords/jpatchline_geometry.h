// The shape of a patch cord: its two ends from the boxes' port placement,
// the midpoint trail between them (set with snapping to straight legs, the
// first and last legs kept vertical), the cached drawing path with rounded
// corners and its bounds, and hit tests per segment. All coordinates are
// patching coordinates in pixels; cords are laid out in the patching layout
// only. Main thread only.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/geometry.h"

struct _jpatchline;

// The source end: the middle of the bottom row of the source box's outlet,
// else the first midpoint. 0; -1 (with (0, 0)) without a box and midpoints,
// or when the outlet does not exist.
ZUN_EXTERN t_err jpatchline_getstartpoint(struct _jpatchline *l, double *x, double *y);
// The destination end: the middle of the top of the destination inlet, else
// the last midpoint; results as jpatchline_getstartpoint.
ZUN_EXTERN t_err jpatchline_getendpoint(struct _jpatchline *l, double *x, double *y);
// Sets midpoint index (out of range: the last) to (x, y), snapped level or
// plumb with its reference point within straightthresh; no notification.
// -1 without midpoints, else 0.
ZUN_EXTERN t_err jpatchline_dosetmidpoint(struct _jpatchline *l, long index, double x, double y);
// jpatchline_dosetmidpoint, then drops the path and announces the change
// when it succeeded.
ZUN_EXTERN t_err jpatchline_setmidpoint(struct _jpatchline *l, long index, double x, double y);
// Makes room for count points (at least 10): a trail that already has that
// room stays as it is, any other is replaced by an empty one. 0, or -4 when
// memory runs out.
ZUN_EXTERN t_err jpatchline_alloctrail(struct _jpatchline *l, long count);
// Replaces the midpoints with x y pairs (an odd last value is ignored),
// moved by the patcher's paste offset and snapped in order; then the ends
// are straightened and the change announced. Zero values clear them.
ZUN_EXTERN t_err jpatchline_settrail(struct _jpatchline *l, long argc, t_atom *argv);
// Decides from the current shape whether the first and last legs stay
// plumb with their ends (straightstart, straightend) and applies that.
ZUN_EXTERN void jpatchline_straightenends(struct _jpatchline *l);
// Re-applies straightstart and straightend; announces a change when notify
// is nonzero and a point was set.
ZUN_EXTERN void jpatchline_dostraighten(struct _jpatchline *l, long notify);
// Inserts (x, y) unsnapped before index (out of range: appended); a full
// trail grows by 20 points. 0, or -4 when it cannot grow (unchanged).
ZUN_EXTERN t_err jpatchline_insertsegment(struct _jpatchline *l, long index, double x, double y);
// Removes midpoint index (out of range: the last); 0.
ZUN_EXTERN t_err jpatchline_removesegment(struct _jpatchline *l, long index);
// Moves every midpoint by (dx, dy) and re-applies the straight ends.
ZUN_EXTERN void jpatchline_offsetmidpoints(struct _jpatchline *l, double dx, double dy);
// Moves the segment from midpoint index - 1 to index: sideways when it is
// not horizontal, up or down when it is not vertical, both when force is
// nonzero. 0, or -1 when index is not 1 .. count - 1.
ZUN_EXTERN t_err jpatchline_movesegment(struct _jpatchline *l, long index, double dx, double dy, long force);
// Rebuilds the cached path (legs on pixel centres, corners of radius 3) and
// the bounds around it.
ZUN_EXTERN void jpatchline_updatepath(struct _jpatchline *l);
// The bounds, rebuilding the path when needed; a zero rectangle when there
// is no path.
ZUN_EXTERN void jpatchline_getbounds(struct _jpatchline *l, t_rect *r);
// The first segment meeting the rectangle: 0 from the source end to the
// first midpoint, k from midpoint k - 1 to k, the number of midpoints for
// the last leg into the destination; -1 for none.
ZUN_EXTERN long jpatchline_hittest(struct _jpatchline *l, const t_rect *r);
// 1 when the segment a-b crosses or touches an edge of the rectangle (a
// segment wholly inside it without touching an edge does not), else 0.
ZUN_EXTERN long jpatchline_lineintersectsrect(const t_pt *a, const t_pt *b, const t_rect *r);
// 1 when the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) meet, computed
// in 32-bit floats, else 0.
ZUN_EXTERN long juce_lineIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                      float y4);
