// The MIDI system's init and free pair and its steps: the scheduler's midi
// seam, which the MIDI system answers, and starting the MIDI system through
// it. Not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/kernel_library_runtime.h"

// Brings the MIDI system up after the patcher library: answers the
// scheduler's midi seam, then starts the system (its drivers load). A second
// call does nothing. Main thread.
void zun_midi_init(void);
// Runs the MIDI system's shutdown steps (none of its own: the scheduler's
// free stops it through the midi seam). Main thread, before the patcher
// library is freed.
void zun_midi_free(void);
// The MIDI system's steps, for the program's start-up table.
t_zun_library &zun_midi_library(void);
