// The dialog service's questions shown in the toolkit's modal alert windows,
// for a program with a display. Not offered to plug-ins; it may change.
#pragma once

#include "core/shell/dialog.h"

// Shows the question modally (ticks go on meanwhile) and returns the button
// chosen, or 0 when no toolkit is running. Main thread.
long dialog_toolkit_ask(const t_dialog_request *r);
