// The seam through which the file layer opens patcher files, which the
// documents library above it reads: a collective opens the patchers it
// holds, and a class name that names a patcher file on the search path loads
// it as an abstraction. The documents library's init installs its loader.
// For the runtime's own layers, not offered to plug-ins; may change. C++
// only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

// Each slot may be null; the file layer then does what is written beside it.
struct t_patcherload_seam {
    // Opens a patcher file as a document of its own ("#0" to "#9" for its
    // arguments) and returns what it made, or null. Null: a collective's
    // patchers do not open (its callback and its opener get null).
    void *(*fileload_type)(const char *name, short path, t_fourcc type);
    // Loads a patcher file as an abstraction with the arguments (padded to
    // ten atoms, "#0" first) and returns the patcher, or null. Null: no
    // abstraction loads, so a class name that only names a patcher file
    // makes no object.
    void *(*intload_type)(const char *name, short path, t_fourcc type, t_symbol *classname, long argc,
                          t_atom *argv, long edit);
    // Finds a patcher file by name on the search path (a patcher only: never
    // a collective or a plug-in) and loads it with the arguments; with reuse
    // an open top-level window of the file is taken instead; with front it is
    // brought forward. Returns the patcher, or null. Null: nothing loads by name.
    void *(*nameload_patcher)(const char *name, long argc, t_atom *argv, long front, long reuse);
    // Opens a file as if it were dropped on the application (a patcher, a
    // collective, an external or another document); 1 when it was dealt
    // with. Null: a dropped file opens nothing.
    long (*dropload)(const char *name, short path);
};
inline constexpr const char *k_patcherload_seam_slots[] = {"fileload_type", "intload_type", "nameload_patcher",
                                                           "dropload"};
ZUN_SEAM_DECLARE(patcherload, t_patcherload_seam)
