// The seam through which the file dialogs are shown: the display's open,
// save and choose-folder dialogs, which the application shell answers when
// the program has a display. Before the seam is asked, an answer scripted
// with filedialog_script is taken; with neither (no display) the dialog is
// cancelled with a console line, so that nothing ever waits for a person who
// is not there. For the runtime's own layers, not offered to plug-ins; may
// change. C++ only.
#pragma once

#include "core/files/io/filedialog.h"
#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_filedialog_seam {
    // Each shows its dialog modally on the main thread and answers one of
    // FILEDIALOG_*. Null: FILEDIALOG_UNAVAILABLE (no display).
    long (*open)(const t_filedialog_request *r, t_filedialog_answer *a);
    long (*save)(const t_filedialog_request *r, t_filedialog_answer *a);
    long (*choosefolder)(const t_filedialog_request *r, t_filedialog_answer *a);
};
inline constexpr const char *k_filedialog_seam_slots[] = {"open", "save", "choosefolder"};
ZUN_SEAM_DECLARE(filedialog, t_filedialog_seam)

// ---- scripted answers (tests) -------------------------------------------------
// Queues the answer to the next dialog of the kind: a chosen name (empty for
// a folder) in the folder, with the menu entry picked (-1 none); a null name
// answers "cancel". Any thread.
void filedialog_script(long kind, const char *name, short path, long format);
// Forgets the scripted answers not used yet; returns how many there were.
long filedialog_script_clear(void);
