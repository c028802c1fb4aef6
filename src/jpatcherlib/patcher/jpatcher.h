// The patcher: the document, a kernel object of class "jpatcher" in "nobox"
// that owns its boxes, its patch cords, its edit controller and its redraw
// element, and keeps the list of the views that show it (not owning them).
// Every patcher is made by jpatcher_new: empty, from old-format creation
// arguments, or from a patcher dictionary. This header holds the record's
// life cycle, its member lists, its defaults and relations, and the
// obtrusive errors shown in its window. The other families of the patcher
// are in jpatcher_build.h, jpatcher_names.h, jpatcher_notify.h,
// jpatcher_traverse.h and jpatchline.h.
//
// Patchers are made, built, edited and freed on the main thread; only the
// notifications (jpatcher_notify.h) and redraw requests may come from others.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/geometry.h"

struct _jpatcher;
typedef struct _jpatcher t_jpatcher;
struct _jbox;
struct _jpatchline;
struct hashtab;
struct dictionary;

// ---- Class and life cycle.
// Makes the class "jpatcher" in "nobox" with its attributes and messages;
// later calls do nothing. Main thread, from the library's start-up.
ZUN_EXTERN void jpatcher_initclass(void);
// The constructor ("nobox" "jpatcher"): no atoms makes an empty patcher; one
// dictionary atom builds it from that patcher dictionary; four numbers (and
// optional locked and visible longs) make an old-format patcher that stays
// the one being built ("#P") until its file's "pop". Null when the new
// object cannot be registered. Free it with object_free.
ZUN_EXTERN void *jpatcher_new(t_symbol *s, long argc, t_atom *argv);
// The class's free method: free-bang pass, "free" to the views, cords (each
// once) before boxes, then the rest of what the patcher owns.
ZUN_EXTERN void jpatcher_free(t_jpatcher *x);
// Finishes the patcher being built: "#P" and "#B" go back to what they held
// when it was made, it is shown when flag is nonzero (unless patchers in
// boxes are being kept closed), it is queued for its load-bang pass and
// becomes the kernel's newest object. Returns the patcher, so that evaluating an
// old-format file, whose last message is "pop", gives the patcher it made.
ZUN_EXTERN void *jpatcher_pop(t_jpatcher *x, long flag);
// Places the patcher inside a box (message "imbed"): its boxes hear "imbed"
// with the box, the views and clients hear "imbed", and it takes the box's
// patcher's edit flags where its own are 0. A second box is refused
// ("patcher: already in a box") unless modification is allowed.
ZUN_EXTERN void jpatcher_imbed(t_jpatcher *x, struct _jbox *box);
// A table of extension entries that the next patcher made takes over as the
// root of a new tree (the caller keeps the table alive meanwhile).
ZUN_EXTERN void jpatcher_setobexprototype(struct hashtab *table);
// Resets every setting to its default and takes a new patcher id.
ZUN_EXTERN void jpatcher_initdefaults(t_jpatcher *x);
// The patcher's object-defaults value of a colour attribute into *color (left
// unchanged when there is none).
ZUN_EXTERN void jpatcher_getdefaultcolor(t_jpatcher *x, t_symbol *attrname, t_jrgba *color);

// ---- Member lists. Unlinking does nothing while the patcher is being freed
// or for an item that is not there, and never frees the item.
// A box goes to index 0 (the back); a cord to index 0; a view to the end.
ZUN_EXTERN void jpatcher_linkbox(t_jpatcher *x, struct _jbox *b);
ZUN_EXTERN void jpatcher_unlinkbox(t_jpatcher *x, struct _jbox *b);
ZUN_EXTERN void jpatcher_linkline(t_jpatcher *x, struct _jpatchline *l);
ZUN_EXTERN void jpatcher_unlinkline(t_jpatcher *x, struct _jpatchline *l);
ZUN_EXTERN void jpatcher_linkview(t_jpatcher *x, t_object *view);
ZUN_EXTERN void jpatcher_unlinkview(t_jpatcher *x, t_object *view);
// Around moving or resizing many boxes: boxes only mark themselves, and the
// cords of marked boxes are updated once when the bulk update finishes.
ZUN_EXTERN void jpatcher_beginbulkupdate(t_jpatcher *x);
ZUN_EXTERN void jpatcher_finishbulkupdate(t_jpatcher *x);
// "begintransaction" or "endtransaction" to the client, or to every view.
ZUN_EXTERN void jpatcher_notifybegintransaction(t_jpatcher *x, t_object *client);
ZUN_EXTERN void jpatcher_notifyendtransaction(t_jpatcher *x, t_object *client);

// ---- Relations and counts.
// The box holding the patcher, or null for a top-level patcher.
ZUN_EXTERN struct _jbox *jpatcher_get_box(t_jpatcher *x);
// The patcher of the holding box, else the associated object's
// "parentpatcher" answer, else null.
ZUN_EXTERN t_jpatcher *jpatcher_getparentpatcher(t_jpatcher *x);
// The outermost patcher reached through jpatcher_getparentpatcher.
ZUN_EXTERN t_jpatcher *jpatcher_gettoppatcher(t_jpatcher *x);
// The number of boxes, of background boxes and of the others.
ZUN_EXTERN long jpatcher_getcount(t_jpatcher *x);
ZUN_EXTERN long jpatcher_getbgcount(t_jpatcher *x);
ZUN_EXTERN long jpatcher_getfgcount(t_jpatcher *x);
// First, last and n-th (from 0) box of the box list; the first cord; null
// when absent.
ZUN_EXTERN struct _jbox *jpatcher_getfirstobject(t_jpatcher *x);
ZUN_EXTERN struct _jbox *jpatcher_getlastobject(t_jpatcher *x);
ZUN_EXTERN struct _jbox *jpatcher_getnthobject(t_jpatcher *x, long index);
ZUN_EXTERN struct _jpatchline *jpatcher_getfirstline(t_jpatcher *x);
// The box after this one in its patcher's box list, or null.
ZUN_EXTERN struct _jbox *jbox_get_nextobject(struct _jbox *b);
// The first view, or null.
ZUN_EXTERN t_object *jpatcher_get_firstview(t_jpatcher *x);
// The edit controller, or null when the controller class is missing.
ZUN_EXTERN t_object *jpatcher_get_controller(t_jpatcher *x);
// The patcher's name, title, file name and path identifier.
ZUN_EXTERN t_symbol *jpatcher_get_name(t_jpatcher *x);
ZUN_EXTERN t_symbol *jpatcher_get_title(t_jpatcher *x);
ZUN_EXTERN t_symbol *jpatcher_get_filename(t_jpatcher *x);
ZUN_EXTERN short jpatcher_get_path(t_jpatcher *x);
// The file a patcher loaded as an abstraction was read from; the empty
// symbol for any other patcher.
ZUN_EXTERN t_symbol *jpatcher_get_sourcefilename(t_jpatcher *x);
// The attribute "rect" (the window rectangle); 0, or -1 unless four values.
ZUN_EXTERN t_err jpatcher_get_rect(t_jpatcher *x, t_rect *r);
// The default font of new boxes.
ZUN_EXTERN t_symbol *jpatcher_get_default_fontname(t_jpatcher *x);
ZUN_EXTERN float jpatcher_get_default_fontsize(t_jpatcher *x);
ZUN_EXTERN long jpatcher_get_default_fontface(t_jpatcher *x);
// The "imprint" setting: save attributes also at their default.
ZUN_EXTERN long jpatcher_get_imprint(t_jpatcher *x);
// The patcher's id ("pat-%ld", unique in the process).
ZUN_EXTERN t_symbol *jpatcher_get_patcherid(t_jpatcher *x);
// The live patcher that has the id, or null.
ZUN_EXTERN t_jpatcher *jpatcher_frompatcherid(t_symbol *id);
// The name itself, or "%s[%d]" with 1, 2, 3...: the first that no other
// patcher holds as its global name.
ZUN_EXTERN t_symbol *jpatcher_uniqueglobalpatchername(t_jpatcher *x, t_symbol *name);

// ---- Obtrusive errors: errors listed on the patcher and shown in its
// window's message bar until dismissed.
// Raises the error for the view that shows the patcher (or an enclosing one);
// without such a view the text is posted as an error of the object. A text
// already listed is not listed again.
ZUN_EXTERN void jpatcher_error_obtrusive_owner(t_jpatcher *x, t_object *o, const char *text, t_object *owner,
                                               long param);
ZUN_EXTERN void jpatcher_error_obtrusive(t_jpatcher *x, t_object *o, const char *text);
// Dismisses the error at the index (its owner hears "errordismissed" with its
// param), or every error.
ZUN_EXTERN void jpatcher_clear_obtrusiveerror(t_jpatcher *x, long index);
ZUN_EXTERN void jpatcher_clearall_obtrusiveerrors(t_jpatcher *x);
// The number of listed errors (0 for null).
ZUN_EXTERN long jpatcher_obtrusiveerror_count(t_jpatcher *x);
// The error at the index: its object and owner only while they live, its
// param and its text (the list's, valid until dismissed). Null outputs are
// skipped; object and message are cleared first.
ZUN_EXTERN void jpatcher_get_obtrusiveerror(t_jpatcher *x, long index, t_object **o, const char **message,
                                            t_object **owner, long *param);
