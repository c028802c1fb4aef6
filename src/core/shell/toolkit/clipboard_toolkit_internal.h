// The clipboard object's platform clipboard on a display: the toolkit's
// system clipboard (the X11 clipboard). Not offered to plug-ins; it may
// change.
#pragma once

#include "jpatcherlib/patcher/data/clipboard_seam.h"

// The toolkit's clipboard as the clipboard object's text (its clipboard
// seam). Static; main thread, once the toolkit runs.
const t_clipboard_seam *clipboard_toolkit_answers(void);
