// The modal text dialogs: a prompt with one text field, and a box's text
// edited in a window beside the box. Both ask through the dialog service,
// so tests script their answers and a run without a display answers OK with
// the default text. Main thread; each returns when the user has answered,
// ticks going on meanwhile.
#pragma once

#include "core/kernel/base/types.h"

// Asks for a text under the prompt, starting with deftext (flags: not used).
// 1 for OK with the entered text (UTF-8) in *text: it belongs to the
// dialogs and stays valid until the next OK; 0 for Cancel with *text null.
ZUN_EXTERN long jdialog_showtext(const char *prompt, const char *deftext, long flags, char **text);

// Edits a box's text in a window beside the box in the view (null: the
// first view of the box's patcher), under the label; flags bit 0: Return
// confirms. 0 for OK with, when out is given, a new UTF-8 copy of the text
// (sysmem_newptr; the caller frees it); -1 for Cancel, or when the box is
// not shown in the view (nothing is opened then).
ZUN_EXTERN long jdialog_boxeditorwindow(t_object *box, t_object *view, const char *label, const char *text,
                                        long flags, char **out);
