// The seam through which the patcher-file loader hands on what it opens but
// does not keep: the shell's recent files, the "opened" objects that take
// files no reader knows, and the text editor. None of them is part of the
// program yet, so every slot waits for its layer. For the runtime's own
// layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/seam.h"
#include "core/kernel/base/types.h"

struct binbuf;

// Each slot may be null; the loader then does what is written beside it.
struct t_loader_seam {
    // Adds a file to the recent files (shell). Null: no recent files.
    void (*recent_add)(const char *name, short path);
    // Hands a file to the "opened" objects. Null: a file of a kind no reader
    // takes is reported on the console; a patcher that did not load is not
    // handed on.
    void (*opened_load)(const char *name, short path);
    // Opens a message buffer in the text editor. Null: the console says there
    // is no text editor to open the file in.
    void (*jed_binbuf)(struct binbuf *b, const char *name, short path);
    // Opens a text file in the text editor. Null: as jed_binbuf.
    void (*jed_openfile)(const char *name, short path);
};
inline constexpr const char *k_loader_seam_slots[] = {"recent_add", "opened_load", "jed_binbuf", "jed_openfile"};
ZUN_SEAM_DECLARE(loader, t_loader_seam)
