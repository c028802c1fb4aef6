// What the shell's toolkit application adds to the start-up. Not offered to
// plug-ins; it may change.
#pragma once

// Installs the seams that only a display answers (the file dialogs and the
// platform clipboard); the toolkit application calls it after zun_startup
// when the program has a display. Test programs never do, so nothing of
// theirs waits for a person. Main thread.
void zun_startup_display(void);
