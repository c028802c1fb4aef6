// The seam through which setclock objects (built-in objects, a higher
// layer) take the ms clocks of time values into their own time base. For
// the runtime's own layers, not offered to plug-ins.
#pragma once

#include "core/kernel/base/types.h"

struct _clock;

struct t_setclock_seams {
    // True when the object is a live setclock object. Null: there are none.
    bool (*is_setclock)(t_object *x);
    // Sets the clock on the setclock's time plus the delay. Null:
    // clock_fdelay on the clock's own scheduler.
    void (*fdelay)(t_object *setclock, struct _clock *c, double delay);
    // Takes the clock back from the setclock holding it. Null: clock_unset.
    void (*unset)(t_object *setclock, struct _clock *c);
};

// Installs a full set of hooks; returns the set it replaces.
t_setclock_seams setclock_seams_set(const t_setclock_seams &seams);
const t_setclock_seams &setclock_seams(void);
