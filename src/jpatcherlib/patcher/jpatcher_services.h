// Small services of the patcher: enabling its objects, colouring the last
// cord, selecting a box's text by script, the holder box's offset and
// border, the permissions the patcher view asks for before it closes or
// saves, the window title, the description in search results and the name
// of the help file. Main thread unless said otherwise.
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
