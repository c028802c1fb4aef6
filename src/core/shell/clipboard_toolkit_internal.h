// The clipboard object's platform clipboard on a display: the toolkit's
// system clipboard (the X11 clipboard). Not offered to plug-ins; it may
// change.
#pragma once

// Installs the toolkit's clipboard as the clipboard object's text hooks
// (keeping its other hooks). Main thread, once the toolkit runs.
void clipboard_toolkit_install(void);
