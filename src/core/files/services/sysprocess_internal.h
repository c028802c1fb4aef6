// Not offered to plug-ins, and may change: what the process services' files
// share.
#pragma once

// Raises the top-level window whose _NET_WM_PID is the process through the
// window manager (_NET_ACTIVE_WINDOW); false without a display, the X
// library or such a window.
bool sysprocess_raisewindow(long pid);
