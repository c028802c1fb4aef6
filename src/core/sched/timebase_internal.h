// What the scheduler's clock files ask of the timer thread. Not offered to
// plug-ins; may change.
#pragma once

// A clock of the global list is now due at this scheduler time, ahead of
// every other: in overdrive the timer thread wakes for it when it would
// otherwise sleep past it. Any thread; called with the clock region held.
void systimer_wakefor(double due);
