// The pointer's visibility for the program's own commands (the "zun"
// object's "hidecursor" and "showcursor"). Runtime only: not offered to
// plug-ins; may change. C++ only.
#pragma once

// Hides (0) or shows (any other value) the mouse pointer; nothing without a
// display. Main thread.
void jmouse_showcursor(long on);
