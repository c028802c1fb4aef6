// The main-thread tick: the one routine that runs what the scheduler, the
// deferred-call queue and the redraw queue hand to the main thread, called
// by the application object's timer (and by hosts through zilf_idle).
#pragma once

#include "core/kernel/base/types.h"

// One tick: sets the scheduler's time, runs deferred calls, the redraw queue,
// trims the small-block heaps, runs the main thread's scheduler and polls
// the clocks (unless overdrive polls them on the timer thread). A tick called
// from inside a running tick of the same loop does nothing; a tick fired by
// a nested loop opened inside a tick runs. Main thread.
ZUN_EXTERN void zun_tick(void);
// The tick counter: rises once at the start of every tick that runs; two
// equal readings mean no tick has started in between. Any thread.
ZUN_EXTERN long serialno(void);
// Host entries: zilf_init does nothing; zilf_idle runs one tick.
ZUN_EXTERN void zilf_init(void);
ZUN_EXTERN void zilf_idle(void);

// The nesting depth of main-thread loops: 0 in the toolkit's own loop, one
// more inside each nested loop (a "run" of the application object, a modal
// alert). Main thread.
ZUN_EXTERN long tick_loopdepth(void);
