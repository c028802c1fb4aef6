// The clipboard object's platform clipboard on a display: the CLIPBOARD
// selection through the program's own selection code (texts and PNG
// pictures). Not offered to plug-ins; it may change.
#pragma once

#include <string>
#include <vector>

#include "jpatcherlib/patcher/data/clipboard_seam.h"

// The display's clipboard as the clipboard object's (its clipboard seam).
// Static; main thread, once the toolkit runs (or a test pumps its events).
const t_clipboard_seam *clipboard_toolkit_answers(void);
// Serves the requests that reached the selection's window, waiting at most
// ms for the first: the toolkit's loop does this by itself, tests that run
// no loop call it while another client reads. Main thread.
void clipboard_toolkit_pump(int ms);
// The targets the clipboard's owner offers, when another client owns it
// (empty when this process does, or without a display). Main thread.
std::vector<std::string> clipboard_toolkit_targets(void);
