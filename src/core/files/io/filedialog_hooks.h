// Hooks through which the file dialogs are shown: the program's dialog
// service (in the application shell) installs the display's open, save and
// choose-folder dialogs here. Before a hook is asked, an answer scripted with
// filedialog_script is taken; with no hook (no display) and no scripted
// answer, the dialog is cancelled with a console line, so that nothing ever
// waits for a person who is not there. For the runtime's own layers, not
// offered to plug-ins; may change.
#pragma once

#include "core/files/io/filedialog.h"
#include "core/kernel/base/types.h"

typedef struct _filedialog_hooks {
    // Each shows its dialog modally on the main thread and answers one of
    // FILEDIALOG_*. Null: FILEDIALOG_UNAVAILABLE.
    long (*open)(const t_filedialog_request *r, t_filedialog_answer *a);
    long (*save)(const t_filedialog_request *r, t_filedialog_answer *a);
    long (*choosefolder)(const t_filedialog_request *r, t_filedialog_answer *a);
    // Whether a save dialog may start at the document's own folder (the
    // "setdlgtofilepath" setting). Null: off.
    long (*savetofilepath)(void);
} t_filedialog_hooks;

// Installs a full set of hooks (null members allowed); returns the set it
// replaces. Main thread.
t_filedialog_hooks filedialog_hooks_set(const t_filedialog_hooks *hooks);

// ---- scripted answers (tests) -------------------------------------------------
// Queues the answer to the next dialog of the kind: a chosen name (empty for
// a folder) in the folder, with the menu entry picked (-1 none); a null name
// answers "cancel". Any thread.
void filedialog_script(long kind, const char *name, short path, long format);
// Forgets the scripted answers not used yet; returns how many there were.
long filedialog_script_clear(void);
