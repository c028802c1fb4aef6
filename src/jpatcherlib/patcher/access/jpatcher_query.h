// Box queries of a patcher: which boxes a rectangle or a point touches,
// which have an attribute value, which can take or give a cord; the port and
// the box nearest to a point, what a click hits, the span of a group of
// boxes with their cords, and orderings of boxes by stacking order and
// position. The filters work on a caller's array of candidate boxes (object
// atoms) and compact it in place, so they chain; atoms that hold no object
// are dropped by every filter. The canonical order of a patcher dictionary
// lives here too. Main thread.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/jpatcher.h"

struct _jbox;

// A filter's test of one box: nonzero keeps it.
typedef long (*t_jpatcher_selectorfn)(t_jpatcher *p, struct _jbox *b, void *data);

// ---- Filters: each returns -1 when a required argument is null, else 0,
// keeps the passing candidates in order and updates *count; an empty array
// is left alone.
// The common filter loop.
ZUN_EXTERN long jpatcher_apply_selector(t_jpatcher *p, t_jpatcher_selectorfn test, void *data, long *count,
                                        t_atom *candidates);
// Keeps the candidates with an outlet that may be joined to that inlet of box.
ZUN_EXTERN long jpatcher_outletcanconnect(t_jpatcher *p, struct _jbox *box, long inletindex, long *count,
                                          t_atom *candidates);
// Keeps the candidates with an inlet that that outlet of box may be joined to.
ZUN_EXTERN long jpatcher_inletcanconnect(t_jpatcher *p, struct _jbox *box, long outletindex, long *count,
                                         t_atom *candidates);
// Keeps the boxes whose named rectangle intersects r.
ZUN_EXTERN long jpatcher_rectintersectsboxrect(t_jpatcher *p, const t_rect *r, t_symbol *rectname, long *count,
                                               t_atom *candidates);
// Keeps the boxes whose named rectangle contains the point.
ZUN_EXTERN long jpatcher_ptintersectsboxrect(t_jpatcher *p, const t_pt *pt, t_symbol *rectname, long *count,
                                             t_atom *candidates);
// Keeps the boxes whose attribute passes the test: op 0 equal, -1 less than,
// 1 not less than; invert nonzero keeps those that fail. -1 also for valuec 0.
ZUN_EXTERN long jpatcher_queryattr(t_jpatcher *p, t_symbol *attrname, long op, long invert, long valuec,
                                   t_atom *valuev, long *count, t_atom *candidates);
// Removes the candidates that are among the excluded boxes (the caller's
// box marks survive).
ZUN_EXTERN long jpatcher_excludeboxes(t_jpatcher *p, long excludec, t_atom *excludev, long *count,
                                      t_atom *candidates);

// The per-filter tests (data as the filters pass it).
ZUN_EXTERN long jpatcher_outletcanconnect_selector(t_jpatcher *p, struct _jbox *b, void *data);
ZUN_EXTERN long jpatcher_inletcanconnect_selector(t_jpatcher *p, struct _jbox *b, void *data);
ZUN_EXTERN long jpatcher_rectintersectsboxrect_selector(t_jpatcher *p, struct _jbox *b, void *data);
ZUN_EXTERN long jpatcher_ptintersectsboxrect_selector(t_jpatcher *p, struct _jbox *b, void *data);
ZUN_EXTERN long jpatcher_queryattr_selector(t_jpatcher *p, struct _jbox *b, void *data);

// The attribute test that jpatcher_queryattr hands its selector.
typedef struct _jpatcher_queryattr_data {
    t_symbol *attrname;
    long op;          // 0 equal, -1 less than, 1 not less than
    long invert;      // nonzero: keep the boxes that fail
    long valuec;
    t_atom *valuev;
} t_jpatcher_queryattr_data;

// ---- Nearest ports and boxes. Each sets *box to null and *index to -1
// first and returns -1 when the patcher or candidates are null, else 0.
// The inlet (outlet) of the candidates whose centre is nearest to (x, y) in
// the view's layout; ties keep the earlier candidate and the lower port.
ZUN_EXTERN long jpatcher_nearestinlet(t_jpatcher *p, t_object *view, double x, double y, long count,
                                      t_atom *candidates, struct _jbox **box, long *inlet);
ZUN_EXTERN long jpatcher_nearestoutlet(t_jpatcher *p, t_object *view, double x, double y, long count,
                                       t_atom *candidates, struct _jbox **box, long *outlet);
// The nearest inlet that the source box's outlet may be joined to.
ZUN_EXTERN long jpatcher_nearestconnectableinlet(t_jpatcher *p, t_object *view, double x, double y,
                                                 struct _jbox *source, long outlet, long count, t_atom *candidates,
                                                 struct _jbox **box, long *inlet);
// The nearest outlet that may be joined to the target box's inlet.
ZUN_EXTERN long jpatcher_nearestconnectableoutlet(t_jpatcher *p, t_object *view, double x, double y,
                                                  struct _jbox *target, long inlet, long count, t_atom *candidates,
                                                  struct _jbox **box, long *outlet);
// The routine behind the four: isoutlet picks the side; other (may be
// null) is the box at the cord's other end and otherport its port there.
ZUN_EXTERN long jpatcher_nearestconnectableio(t_jpatcher *p, t_object *view, double x, double y,
                                              struct _jbox *other, long otherport, long isoutlet, long count,
                                              t_atom *candidates, struct _jbox **box, long *index);
// The frontmost candidate containing the point, else the one with the
// smallest squared gap to it; -1 when an argument is null.
ZUN_EXTERN long jpatcher_nearestbox(t_jpatcher *p, t_object *view, double x, double y, long count,
                                    t_atom *candidates, struct _jbox **box);

// ---- Hit test and span.
// The box under (x, y) among the shown, clickable boxes (not background ones
// while the background is locked) and the part hit (jbox_hittest's code and
// port index). A box is found whenever one is left, however far; its code
// says whether anything was hit. -1 for a null patcher or view. The
// patcher's message "hittest" takes (view, t_pt *point, long *code,
// t_jbox **box, long *index), the point by address.
ZUN_EXTERN long jpatcher_hittest(t_jpatcher *p, t_object *view, double x, double y, long *code,
                                 struct _jbox **box, long *index);
// The bounding rectangle (x, y, width, height) of the boxes (all when count
// is 0) as the view shows them, widened by the cords joining them unless the
// view shows the presentation layout (hidden cords skipped in a locked
// view); 0, 0, 0, 0 without boxes. -1 for a null patcher or rectangle.
// Also the patcher's message "boxspan" (view, count, boxes, t_rect *out).
ZUN_EXTERN long jpatcher_boxspan(t_jpatcher *p, t_object *view, long count, t_atom *boxes, t_rect *r);

// ---- Orderings.
// Reorders the boxes by stacking order: frontmost first when frontfirst.
ZUN_EXTERN void jpatcher_sortboxes_byzorder(t_jpatcher *p, long frontfirst, long count, t_atom *boxes);
// Sorts the boxes by a comparison (nonzero: a stays ahead of b), stably.
ZUN_EXTERN void jpatcher_sortboxes(t_jpatcher *p, long count, t_atom *boxes, long (*cmp)(void *a, void *b));
// Sorts by the left (top) edge of the rectangle the view shows.
ZUN_EXTERN void jpatcher_sortboxes_byxpos(t_jpatcher *p, t_object *view, long lefttoright, long count,
                                          t_atom *boxes);
ZUN_EXTERN void jpatcher_sortboxes_byypos(t_jpatcher *p, t_object *view, long toptobottom, long count,
                                          t_atom *boxes);
// The comparisons of those sorts, over two boxes.
ZUN_EXTERN long jbox_cmpfn_patching_rect_leftright(void *a, void *b);
ZUN_EXTERN long jbox_cmpfn_patching_rect_rightleft(void *a, void *b);
ZUN_EXTERN long jbox_cmpfn_presentation_rect_leftright(void *a, void *b);
ZUN_EXTERN long jbox_cmpfn_presentation_rect_rightleft(void *a, void *b);
ZUN_EXTERN long jbox_cmpfn_patching_rect_topbottom(void *a, void *b);
ZUN_EXTERN long jbox_cmpfn_patching_rect_bottomtop(void *a, void *b);
ZUN_EXTERN long jbox_cmpfn_presentation_rect_topbottom(void *a, void *b);
ZUN_EXTERN long jbox_cmpfn_presentation_rect_bottomtop(void *a, void *b);

// ---- Canonical order of a patcher dictionary (one holding "patcher"):
// boxes by id, cords by their ends, the entries of every box and cord by
// key, nested patchers first; stable. Texts compare byte by byte as signed
// characters, a prefix first.
ZUN_EXTERN void jpatcher_sortdictionary(struct dictionary *d);
// That comparison of two texts: negative, 0 or positive.
ZUN_EXTERN long jpatcher_string_cmpfn(const char *a, const char *b);
