// What freeing an object asks of the scheduler: to cancel the clocks and
// the queued calls the object owns. Called when an object of a class with
// the purge mark is freed, after the class's free method and before the
// object's inlets and outlets go. The scheduler answers; its init installs
// its table once the scheduler is made. For the runtime's own layers, not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_purge_seam {
    // Cancels the clocks the object owns. Null: there are none to cancel.
    void (*clocks)(t_object *owner);
    // Cancels the queued calls the object owns. Null: there are none.
    void (*qelems)(t_object *owner);
};
inline constexpr const char *k_purge_seam_slots[] = {"clocks", "qelems"};
ZUN_SEAM_DECLARE(purge, t_purge_seam)
