// The file dialogs of the dialog service shown in the toolkit's modal file
// choosers, for a program with a display. Not offered to plug-ins; it may
// change.
#pragma once

// Installs the choosers as the file layer's open, save and choose-folder
// hooks (keeping its other hooks). Main thread, once the toolkit runs.
void filedialog_toolkit_install(void);
