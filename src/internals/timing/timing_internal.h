// What the setclock and spawn files share with the rest of the built-in
// objects and their tests: the answers to the scheduler's setclock questions
// and the outside synchronisation times. Not offered to plug-ins; may change.
// C++ only.
#pragma once

#include "core/kernel/base/types.h"

struct _clock;

// True when the object is a setclock box (the caller knows it lives).
bool setclock_is(t_object *x);
// Sets the outside synchronisation and SMPTE times that ext and smpte
// setclocks read (no source on this platform writes them: they stay 0).
void setclock_setexttimes(double ext, double smpte);
