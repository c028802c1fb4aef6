// What the shell's toolkit application adds to the start-up, and the
// start-up and shutdown tables for their tests. Not offered to plug-ins; it
// may change.
#pragma once

#include <span>

#include "core/kernel/kernel_library_runtime.h"

// Installs the seams that only a display answers (the file dialogs and the
// platform clipboard); the toolkit application calls it after zun_startup
// when the program has a display. Test programs never do, so nothing of
// theirs waits for a person. Main thread.
void zun_startup_display(void);

// ---- The tables

// A library of the program, by the call that hands out its record.
using t_zun_startup_library = t_zun_library &(*)(void);

// Marks a line that runs as part of the named step above it.
inline constexpr bool k_within = true;

// One line of the start-up or shutdown table: a step of one library's list,
// by its name.
struct t_zun_startup_line {
    t_zun_startup_library library;   // null: a library not part of the program yet (announced only)
    const char *step;                // the step's name in the library's list, announced as it runs
    bool within = false;             // runs as part of the named step above: not announced
};

// Every library whose steps the tables name, lowest first.
std::span<const t_zun_startup_library> zun_startup_libraries(void);
// The start-up table, in its order.
std::span<const t_zun_startup_line> zun_startup_lines(void);
// The shutdown table, in its order.
std::span<const t_zun_startup_line> zun_shutdown_lines(void);
