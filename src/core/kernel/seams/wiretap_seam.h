// Watchpoints on cords, which a later layer makes: the message debugger asks
// a watchpoint's number, the patchers make, change and remove the
// watchpoints of their cords, and the shell redraws the watched cords when
// tracing starts or stops. For the runtime's own layers, not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_wiretap_seam {
    // A watchpoint on the cord (its outlet, the objects it joins, its inlet,
    // its patcher and the cord itself) with the id (or the first free one)
    // and flags. Null: watchpoints cannot be made (the cord keeps none).
    t_object *(*wiretap_new)(void *outlet, t_object *src, t_object *dst, void *inlet, t_object *patcher,
                             t_object *line, long id, long flags);
    // Removes the watchpoint's monitor from its outlet. Null: nothing to remove.
    void (*remove)(t_object *watchpoint);
    // Installs the monitor again with new flags. Null: nothing.
    void (*setflags)(t_object *watchpoint, long flags);
    // The watchpoint's number (its id) and its flags. Null: 0.
    long (*get_id)(t_object *watchpoint);
    long (*get_flags)(t_object *watchpoint);
    // Redraws every watched cord. Null: nothing to redraw.
    void (*redraw)(void);
};
inline constexpr const char *k_wiretap_seam_slots[] = {"wiretap_new", "remove",    "setflags",
                                                       "get_id",      "get_flags", "redraw"};
ZUN_SEAM_DECLARE(wiretap, t_wiretap_seam)
