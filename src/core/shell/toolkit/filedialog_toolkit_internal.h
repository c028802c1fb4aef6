// The file dialogs of the dialog service shown in the toolkit's modal file
// choosers, for a program with a display. Not offered to plug-ins; it may
// change.
#pragma once

#include "core/files/io/filedialog_seam.h"

// The choosers as the file layer's open, save and choose-folder dialogs
// (its filedialog seam). Static; main thread, once the toolkit runs.
const t_filedialog_seam *filedialog_toolkit_answers(void);
