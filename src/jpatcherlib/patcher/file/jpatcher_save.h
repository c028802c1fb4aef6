// A patcher written into its patcher dictionary, and boxes and cords turned
// into dictionaries: the saved "patcher" dictionary (settings in a fixed
// order, then "boxes", "lines" and the parameters), the patcher file's JSON
// text, the arrays of wrapped boxes ({"box": ...}) and wrapped cords
// ({"patchline": ...}) that saving, copying and undo records share, the
// cords around a set of boxes, cords bagged as dictionaries and made again,
// boxes replaced by new ones in their place, and prototype files. Main
// thread.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/patcher/jpatcher.h"

struct dictionary;

// ---- The patcher dictionary.
// Writes the patcher under "patcher" in d (the "appendtodictionary"
// message; a subpatcher's box calls it with its box dictionary): 0, or -1
// for a null dictionary. With "savingdefault" on, no boxes, cords or
// parameters are written.
ZUN_EXTERN t_err jpatcher_appendtodictionary(t_jpatcher *x, struct dictionary *d);
// The patcher file's text: {"patcher": ...} as JSON in a new handle the
// caller frees (sysmem_freehandle). 0, or -1 (null handle) when the text
// cannot be made.
ZUN_EXTERN t_err jpatcher_tojsontext(t_jpatcher *x, t_handle *text, long *length);
#ifdef __cplusplus
#include <functional>
// The same text handed to write in pieces as it is made (write answers
// false once it could not take one): 0, or -1 when the text could not be
// made or a piece not taken.
t_err jpatcher_writejsontext(t_jpatcher *x, const std::function<bool(const char *, long)> &write);
#endif
// The patcher file's bytes (the text above without its final zero) in a new
// handle the caller frees ("savetohandle"); 0, or -1 with *h untouched.
ZUN_EXTERN t_err jpatcher_savetohandle(t_jpatcher *x, t_handle *h);

// ---- Boxes and cords as arrays of wrapped dictionaries.
// Appends "boxes": every box (or, onlymarked, the boxes with the current
// mark bit), from the front of the drawing order to the back. The
// dictionary's result.
ZUN_EXTERN t_err jpatcher_doappendboxestodictionary(t_jpatcher *x, struct dictionary *d, long onlymarked);
// Appends "lines": every cord (or, onlymarked, the marked ones) from the
// oldest to the newest, the order that building them again restores.
ZUN_EXTERN t_err jpatcher_doappendlinestodictionary(t_jpatcher *x, struct dictionary *d, long onlymarked);
// Appends the boxes the atoms designate (box ids, monikers, boxes) as "boxes".
ZUN_EXTERN t_err jpatcher_appendboxestodictionary(t_jpatcher *x, struct dictionary *d, long argc, t_atom *argv);
// Appends the cords the object atoms designate (cords or monikers) as "lines".
ZUN_EXTERN t_err jpatcher_appendlinestodictionary(t_jpatcher *x, struct dictionary *d, long argc, t_atom *argv);
// A new read-only dictionary holding key ("box" or "patchline") with a
// read-only dictionary that the box or cord filled with its
// "appendtodictionary"; null when it cannot be made. The caller owns it.
ZUN_EXTERN struct dictionary *jpatcher_wrapobject(t_object *o, t_symbol *key);

// ---- Cords around boxes.
// The cords whose two ends (fully) or at least one end (semi) are boxes the
// atoms designate, as a new array of object atoms in cord-list order that the
// caller frees (count 0, null when none). -1 when an out pointer is null.
ZUN_EXTERN t_err jpatcher_getfullyconnectedlines(t_jpatcher *x, long argc, t_atom *argv, long *count,
                                                 t_atom **lines);
ZUN_EXTERN t_err jpatcher_getsemiconnectedlines(t_jpatcher *x, long argc, t_atom *argv, long *count,
                                                t_atom **lines);
// A new array of argc atoms: a wrapped cord for each atom that designates a
// cord, the other entries empty (type none). The caller frees the array and
// the dictionaries in it. -1 for null atoms or out pointer, or no memory.
ZUN_EXTERN t_err jpatcher_linestodictionaries(t_jpatcher *x, long argc, t_atom *argv, t_atom **out);
// The cords touching the box as wrapped cords (message "baglines"): count 0
// and no array when none; -1 for a null out pointer. The caller owns them.
ZUN_EXTERN t_err jpatcher_baglines(t_jpatcher *x, struct _jbox *b, long *count, t_atom **lines);
// Makes a cord from each wrapped cord (message "restorelines"); atoms that
// are not such dictionaries are skipped. -1 for null arguments, else 0.
ZUN_EXTERN t_err jpatcher_restorelines(t_jpatcher *x, long argc, t_atom *argv);
// Frees the cords whose source outlet or destination inlet is the port
// (message "freelinesconnectedto"); with freeport also frees the port and
// lets the box show its remaining ports. 0.
ZUN_EXTERN t_err jpatcher_freelinesconnectedto(t_jpatcher *x, struct _jbox *b, long freeport, void *port);

// ---- Replacing boxes and prototypes.
// Message "replace" dictionary [keep-attributes] box...: each box is replaced
// by the first box of the dictionary's "boxes", taking its id, position,
// drawing order and cords (and, with keep-attributes, its name, annotation,
// hint, background, hidden and ignoreclick). -1 for bad arguments.
ZUN_EXTERN t_err jpatcher_replace(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Writes the box as the prototype file "<name>.zunproto" in the folder, with
// the surface (may be null) as its PNG preview image when the drawing layer
// can encode it. 0, or the file error.
ZUN_EXTERN t_err jpatcher_writeprototype(t_jpatcher *x, struct _jbox *b, t_object *surface, const char *name,
                                         short path);

// ---- Small messages.
// "dumpboxes": "dump" to every box, in box-list order.
ZUN_EXTERN void jpatcher_dumpboxes(t_jpatcher *x);
// "notifypreview": the "notifypreview" method of every object of the
// patcher and its subpatchers that has one, with the value.
ZUN_EXTERN void jpatcher_notifypreview(t_jpatcher *x, long value);
// "gethub": the patcher's parameter hub, made when create is set; or null.
ZUN_EXTERN t_object *jpatcher_gethub(t_jpatcher *x, long create);
