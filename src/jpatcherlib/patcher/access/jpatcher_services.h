// Small services of the patcher: enabling its objects, colouring the last
// cord, selecting a box's text by script, the holder box's offset and
// border, the permissions the patcher view asks for before it closes or
// saves, the window title, the description in search results, the name
// of the help file, the context-menu entry of an abstraction, allowing an
// abstraction to be modified, the touched marks of classes and the patcher
// of an open window; the search behind the view's find and the list of the
// files a patcher tree uses. Main thread unless said otherwise.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/jpatcher.h"

// Registers the messages below with the patcher class.
ZUN_EXTERN void jpatcher_services_addmessages(t_class *c);

// "setrock": sends "enable" with the first atom's value to every object of
// the patcher, and of its subpatchers when the second atom is non-zero.
ZUN_EXTERN void jpatcher_setrock(t_jpatcher *x, long argc, t_atom *argv);
// "lcolor": colours the last cord made (1 grey, 2 and up a box palette
// entry, 0 or below the "default_plcolor" default); nothing without one.
ZUN_EXTERN void jpatcher_lcolor(t_jpatcher *x, long index);
// "selectbox": selects the whole text of the box the first atom names for
// editing in the first view, or keeps the request until a view opens.
ZUN_EXTERN void jpatcher_selectbox(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// "offset" and "border": set the holder box's attribute of that name when
// there is a holder box that has it.
ZUN_EXTERN void jpatcher_offset(t_jpatcher *x, long h, long v);
ZUN_EXTERN void jpatcher_border(t_jpatcher *x, long n);

// 1 when the Save item is to be disabled: no-edit state, or a subpatcher
// without a file of its own whose enclosing patchers have none either.
ZUN_EXTERN long jpatcher_save_disabled(t_jpatcher *x);
// 1 when the Save As item is to be disabled: no-edit state of a patcher made
// from arguments.
ZUN_EXTERN long jpatcher_saveas_disabled(t_jpatcher *x);
// 1, after telling the user, when an object of the patcher is on the calling
// thread's message stack, so the patcher may not close now; else 0.
ZUN_EXTERN long jpatcher_forbidclose(t_jpatcher *x);
// The "title" with *flag 1 when it is not empty, else the name (or the empty
// symbol) with *flag 0; flag may be null.
ZUN_EXTERN t_symbol *jpatcher_get_windowtitle(t_jpatcher *x, char *flag);
// Writes a one-line description for search results ("abstraction NAME",
// "subpatcher NAME", "CLASS FILE", or nothing for a top patcher) into text,
// cut to size bytes.
ZUN_EXTERN void jpatcher_getdescription(t_jpatcher *x, char *text, long size);
// Writes the name of the patcher's help file (512 bytes): its name or title
// without a patcher suffix, "patcher" without either; a subpatcher without a
// help file of that name gives its holder box's class.
ZUN_EXTERN void jpatcher_helpname(t_jpatcher *x, char *name);

// "contextmenu" (in/out count, out labels): with a count of 0 on entry, an
// abstraction held by a box that may not be modified answers one label,
// "Open Original \"NAME\"", and the count 1; with a nonzero count it opens
// the abstraction's original file.
ZUN_EXTERN void jpatcher_contextmenu(t_jpatcher *x, long *count, t_symbol **labels);
// "allowmod": the nearest patcher with a file of its own, outward from this
// one, and every patcher of its tree without one may be modified; a patcher
// made from arguments also raises the warning clue as an obtrusive error.
ZUN_EXTERN void jpatcher_allowmod(t_jpatcher *x);

// The patcher of an open top-level window showing the file (path 0: in any
// folder) that no box holds, or null.
ZUN_EXTERN t_jpatcher *jpatcher_windowalreadyopen(const char *filename, short path);

// Clears the touched mark of the classes of every box of the tree (the
// marks of one box are jbox_set_touchedflag and jbox_get_touchedflag).
ZUN_EXTERN void jpatcher_touchedflag_clear(t_jpatcher *x);

// ---- Searching ("find") and listing files ("listfiles").
// Flags of jpatcher_find: what is searched, and how.
enum ZUN_ENUM_TYPE(long) {
    JPATCHER_FIND_CLASSNAME = 1,       // the class name of the box's object
    JPATCHER_FIND_TEXT = 2,            // the box's text
    JPATCHER_FIND_VARNAME = 4,         // the box's scripting name
    JPATCHER_FIND_CASE = 0x10000,      // the case must agree
    JPATCHER_FIND_WHOLE = 0x20000,     // the whole name must equal the text
};
// Searches the boxes of the tree for the text: the matches in the patcher
// itself as "id" symbols in *boxes (*count of them), the other patchers with
// matches as pairs of patcher id and match count in *patchers (*patchercount
// pairs), each in the order first met. Both arrays are the caller's
// (sysmem_freeptr); empty results are 0 and null. 0, or -1 for a null
// argument.
ZUN_EXTERN t_err jpatcher_find(t_jpatcher *x, const char *text, long flags, long *count, t_atom **boxes,
                               long *patchercount, t_atom **patchers);
// "listfiles": posts the files of the patchers and the plug-in classes the
// tree uses, patchers first, each kind by name.
ZUN_EXTERN void jpatcher_listfiles(t_jpatcher *x);
