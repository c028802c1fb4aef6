// Patcher state: its relations and class names, its file and title names,
// the patcher's colours and grid, the small messages that read or set state
// (several kept for old-format files), the old-format font record and line
// count, and evaluating old-format patcher text into a patcher. Main thread.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

struct binbuf;

// ---- Relations and names.
// 1 when the box holding the patcher (or, without immediate, the box holding
// any enclosing patcher) holds an object of that class name; else 0.
ZUN_EXTERN long jpatcher_containedwithin(t_jpatcher *x, t_symbol *classname, long immediate);
// The class name of the patcher, of its parent patcher (null without one).
ZUN_EXTERN t_symbol *jpatcher_getzunclass(t_jpatcher *x);
ZUN_EXTERN t_symbol *jpatcher_getparentclass(t_jpatcher *x);
// The number of views; of views held by a window (class "jwind").
ZUN_EXTERN long jpatcher_getnumviews(t_jpatcher *x);
ZUN_EXTERN long jpatcher_getnumwindowviews(t_jpatcher *x);
// The full path of the patcher's file (a disk folder: the folder's path and
// the file name), else the file name; the empty symbol for neither.
ZUN_EXTERN t_symbol *jpatcher_getfilepath(t_jpatcher *x);
// The file path of the nearest patcher, going outward through boxes, that has one.
ZUN_EXTERN t_symbol *jpatcher_getsavefilepath(t_jpatcher *x);
// The path name of the patcher's disk folder, else the empty symbol.
ZUN_EXTERN t_symbol *jpatcher_getpathname(t_jpatcher *x);
// The file name, else the title.
ZUN_EXTERN t_symbol *jpatcher_getfilename(t_jpatcher *x);
// "folder/name": the file name, else the source file name, else the title.
ZUN_EXTERN t_symbol *jpatcher_getrealfilepath(t_jpatcher *x);
// The associated object's "titleassoc" answer, else the title, else the name.
ZUN_EXTERN t_symbol *jpatcher_getfulltitle(t_jpatcher *x);
// The first view's presentation mode, or the stored byte without views; the
// setter switches every view, or stores 0 or 1 without views.
ZUN_EXTERN long jpatcher_getpresentation(t_jpatcher *x);
ZUN_EXTERN void jpatcher_setpresentation(t_jpatcher *x, long flag);
// 1 while the colour attribute holds its default value (the object
// defaults', else the attribute's "defaultname").
ZUN_EXTERN long jpatcher_isdefaultcolor(t_jpatcher *x, t_symbol *attrname);

// ---- Settings with plain values.
ZUN_EXTERN void jpatcher_setbgcolor(t_jpatcher *x, const t_jrgba *color);
ZUN_EXTERN void jpatcher_setbglocked(t_jpatcher *x, long way);
// Each value (truncated) greater than 1 replaces its axis; the views hear
// "snaptogrid" unless the size was already that.
ZUN_EXTERN void jpatcher_setgridsize(t_jpatcher *x, double width, double height);
ZUN_EXTERN void jpatcher_setopenrect(t_jpatcher *x, const t_rect *r);
// The process-wide colour of placeholder boxes.
ZUN_EXTERN void jpatcher_get_boguscolor(t_jrgba *color);
// The grid size of new patchers; a value is taken only when above 1.
ZUN_EXTERN void jpatcher_setdefaultgridsize(double x, double y);
ZUN_EXTERN void jpatcher_getdefaultgridsize(double *x, double *y);

// ---- Messages.
// "dispose": frees (later, on the main thread) the box holding the patcher,
// or the patcher itself when it is in no box.
ZUN_EXTERN void jpatcher_dispose(t_jpatcher *x);
// "path": sends the folder's path name (with a final separator) out of the
// forwarding control object's second outlet.
ZUN_EXTERN void jpatcher_path(t_jpatcher *x);
// "patcher" / "p": the atoms as text become the name; the views hear "title".
ZUN_EXTERN void jpatcher_patcher(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// "objectname": names the newest box (old-format files name boxes this way).
ZUN_EXTERN void jpatcher_objectname(t_jpatcher *x, t_symbol *name);
// "background": the first box of the box list joins the background.
ZUN_EXTERN void jpatcher_background(t_jpatcher *x);
// "noclick": the newest box made by a box message ignores clicks.
ZUN_EXTERN void jpatcher_noclick(t_jpatcher *x);
// "setdspchain": the audio chain object: the old one hears "derefpatcher",
// the new one "refpatcher".
ZUN_EXTERN void jpatcher_setdspchain(t_jpatcher *x, t_object *chain);
// Name and title setters that tell the views "title".
ZUN_EXTERN void jpatcher_setname(t_jpatcher *x, t_symbol *name);
ZUN_EXTERN void jpatcher_settitle(t_jpatcher *x, t_symbol *title);
// Calls fn with each cord (each box) and the three arguments, in list order.
ZUN_EXTERN void jpatcher_applytolines(t_jpatcher *x, method fn, void *a, void *b, void *c);
ZUN_EXTERN void jpatcher_applytoboxes(t_jpatcher *x, method fn, void *a, void *b, void *c);

// ---- Old-format text.
// The font of an old-format box of font number fontnumber: its size (when
// size is given) and name, from the font record a file set, else from the
// font number.
ZUN_EXTERN void jpatcher_getboxfont(t_jpatcher *x, long fontnumber, double *size, t_symbol **name);
// Forget the old-format font record; the old-format line count.
ZUN_EXTERN void jpatcher_clearsetfont(t_jpatcher *x);
// The "window" message of old-format files: "linecount" N, "setfont" font
// [size] (the name mapped through the font-name map; "Sans Serif" is the
// patcher's default font), any other subcommand sent on to the first view.
ZUN_EXTERN void jpatcher_window(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZUN_EXTERN void jpatcher_clearlinecount(t_jpatcher *x);
// The old-format line count ("getlinecount").
ZUN_EXTERN long jpatcher_getlinecount(t_jpatcher *x);
// Evaluates old-format patcher text into the patcher (with intothis, the
// text's first patcher header takes this patcher instead of making one). 0.
ZUN_EXTERN t_err jpatcher_pastefrombinbuf(t_jpatcher *x, struct binbuf *b, long intothis);
// Bind "#P" and "#PO" to the patcher; clear "#PO".
ZUN_EXTERN void jpatcher_preventwindow(t_jpatcher *x);
ZUN_EXTERN void jpatcher_unpreventwindow(t_jpatcher *x);
// ---- Class set-up.
// Adds the messages of this family to the patcher class.
ZUN_EXTERN void jpatcher_state_addmessages(t_class *c);
