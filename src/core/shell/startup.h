// The start-up and shutdown sequences of the runtime, called once by the
// program (and by the test programs) before anything else runs.
#pragma once

#include "core/base/types.h"

// Brings the kernel, the scheduler and the file layer up in their fixed
// order, making the calling thread the main thread; always succeeds. Call it
// first, on the thread that will run the main loop; later calls do nothing.
ZUN_EXTERN void zun_startup(void);
// Releases what start-up made, in the shutdown order: stops the timer and
// MIDI, deletes temporary files and runs the quit tasks. On the main thread,
// at quit; nothing before zun_startup.
ZUN_EXTERN void zun_shutdown(void);
