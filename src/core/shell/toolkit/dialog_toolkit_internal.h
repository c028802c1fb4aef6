// The dialog service's questions shown in the toolkit's modal alert windows,
// for a program with a display. Not offered to plug-ins; it may change.
#pragma once

#include "core/shell/dialogs/dialog.h"

// Shows the question modally (ticks go on meanwhile) and returns the button
// chosen, or 0 when no toolkit is running. Main thread.
long dialog_toolkit_ask(const t_dialog_request *r);

// Shows the text dialog modally (ticks go on meanwhile): 1 for OK with a new
// text in *answer (sysmem_newptr), 0 for Cancel, -1 when it cannot be shown.
// Main thread.
long dialog_toolkit_edittext(const t_dialog_textrequest *r, char **answer);
