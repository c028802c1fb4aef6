// The patcher's windows and views, seen from the patcher: a patcher lives
// without any window and gets views ("patcherview" objects, which link and
// unlink themselves) when it is shown. This family makes views, shows a
// patcher and brings it to the front, closes its views, finds a view fit to
// show something in, keeps the window rectangle and zoom factor for the
// first view (or for itself while it has none), forwards window requests to
// the first view, and keeps the "window" requests that arrive before any
// view exists until the patcher is first shown. Also the old-format
// background colour messages, reopening a patcher's own file, new untitled
// patchers, and the selection highlights ("tinges") one view shows for the
// boxes selected in another. Main thread; "front", "frontnocheck" are
// deferred so that any thread may send them.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/jpatcher.h"

struct linklist;

// Flags of jpatcher_getview.
enum ZUN_ENUM_TYPE(long) {
    JPATCHER_GETVIEW_VISIBLE = 1,     // only a visible view
    JPATCHER_GETVIEW_WINDOW = 2,      // only a view with a window frame
    JPATCHER_GETVIEW_PARENTS = 4,     // else look in the enclosing patchers
};

// ---- Views.
// Makes a "patcherview" (in "nobox") of the patcher, with the owner when
// given; the view, or null when none can be made (no view class, no display).
ZUN_EXTERN t_object *jpatcher_makeview(t_jpatcher *x, t_object *owner);
// Shows the patcher: makes a view when it has none, replays the stored
// window requests once a view exists, moves off-display windows back when
// correct is nonzero, and notifies "vis". The first view, or null.
ZUN_EXTERN t_object *jpatcher_vis_imp(t_jpatcher *x, long correct);
// Message "vis" (and "dblclick", "mousedoubleclick"): shows with correction.
ZUN_EXTERN void jpatcher_vis(t_jpatcher *x);
// Messages "front", "frontnocheck": queue the showing, with and without
// correction, on the low-priority queue; the do-forms run it now.
ZUN_EXTERN void jpatcher_front(t_jpatcher *x);
ZUN_EXTERN void jpatcher_frontnocheck(t_jpatcher *x);
ZUN_EXTERN void jpatcher_dofront(t_jpatcher *x);
ZUN_EXTERN void jpatcher_dofrontnocheck(t_jpatcher *x);
// Message "select": queues the do-form, which sends "select" to the front
// window's view when that window is active and shows this patcher.
ZUN_EXTERN void jpatcher_select(t_jpatcher *x);
ZUN_EXTERN void jpatcher_doselect(t_jpatcher *x);
// Message "ownervis": the first view gets the owner, or a view is made with
// it; then the patcher is shown.
ZUN_EXTERN void jpatcher_ownervis(t_jpatcher *x, t_object *owner);
// Message "wclose": closes every view (each leaves the view list as it closes).
ZUN_EXTERN void jpatcher_wclose(t_jpatcher *x);
// The first view, or null.
ZUN_EXTERN t_object *jpatcher_getfirstview(t_jpatcher *x);
// Message "getnthview": the view at the 0-based index, or null.
ZUN_EXTERN t_object *jpatcher_getnthview(t_jpatcher *x, long index);
// The first view that passes the flags (above), or null.
ZUN_EXTERN t_object *jpatcher_getview(t_jpatcher *x, long flags);

// ---- Window requests.
// Message "window" subcommand atoms...: "linecount" and "setfont" are kept by
// the patcher; the others go to the first view, or wait for it ("getsize"
// answers at once through the outlet bound to "g_thispatcher_out").
ZUN_EXTERN void jpatcher_window(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Appends a message to the stored window requests (made on first use).
ZUN_EXTERN void jpatcher_appendvismessage(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Message "view" [index] message atoms...: the typed message to every view,
// or to the view at the index only. Nothing without a message.
ZUN_EXTERN void jpatcher_view(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Messages "fullscreen", "topmost" flag and "savewindow": to the first view
// with the patcher; nothing without views.
ZUN_EXTERN void jpatcher_fullscreen(t_jpatcher *x, long flag);
ZUN_EXTERN void jpatcher_topmost(t_jpatcher *x, long flag);
ZUN_EXTERN void jpatcher_savewindow(t_jpatcher *x, void *a, void *b);

// ---- Rectangle and zoom: the first view's, or the patcher's own while it
// has no view. Getters give four (one) float atoms in caller storage.
ZUN_EXTERN t_err jpatcher_getrect(t_jpatcher *x, t_rect *r);
ZUN_EXTERN t_err jpatcher_setrect(t_jpatcher *x, double left, double top, double width, double height);
ZUN_EXTERN t_err jpatcher_attrgetrect(t_jpatcher *x, void *attr, long *ac, t_atom **av);
// Needs four values (else -1), each through 32-bit float precision.
ZUN_EXTERN t_err jpatcher_attrsetrect(t_jpatcher *x, void *attr, long ac, t_atom *av);
ZUN_EXTERN double jpatcher_getzoomfactor(t_jpatcher *x);
// Sets every view's zoom factor, or the patcher's own without views.
ZUN_EXTERN void jpatcher_setzoomfactor(t_jpatcher *x, double factor);
ZUN_EXTERN void jpatcher_dosetviewzoomfactor(t_jpatcher *x, double factor);
ZUN_EXTERN t_err jpatcher_attrgetzoomfactor(t_jpatcher *x, void *attr, long *ac, t_atom **av);
// Needs one value (else -1), through 32-bit float precision.
ZUN_EXTERN t_err jpatcher_attrsetzoomfactor(t_jpatcher *x, void *attr, long ac, t_atom *av);

// ---- Colour, files, new patchers.
// Message "brgba" red green blue alpha (0 to 1): the background colour.
ZUN_EXTERN void jpatcher_brgba(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Message "brgb" red green blue (0 to 255; missing ones 0), alpha 1.
ZUN_EXTERN void jpatcher_brgb(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Message "openoriginal": opens the patcher's file (or its source file) as a
// new document and shows it. -1 when it has neither name; else 0, also when
// the file cannot be opened.
ZUN_EXTERN t_err jpatcher_openoriginal(t_jpatcher *x);
// A new untitled patcher ("Untitled%d" from the window layer), shown; the
// patcher, or null.
ZUN_EXTERN t_jpatcher *jpatcher_newdefault(void);
// Message "buildtohandle": does nothing; 0.
ZUN_EXTERN t_err jpatcher_buildtohandle(t_jpatcher *x, void *handle);

// ---- Tinges.
// Tinges, in the other unlocked views of another presentation mode, the
// boxes selected in the view at index (of count views). With keep, a new list
// of (view, tinge) pairs, two items each, to hand to jpatcher_fadetinges;
// else null.
ZUN_EXTERN struct linklist *jpatcher_checktinge(t_jpatcher *x, t_object *view, long count, long index, long keep);
// Sends each pair's view "fadetinge" with its tinge, then frees the list.
ZUN_EXTERN void jpatcher_fadetinges(struct linklist *tinges);
