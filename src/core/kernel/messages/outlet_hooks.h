// The seams through which the layers above the kernel (patchers, boxes,
// watchpoints, the application shell) plug into sending. For the runtime's
// own layers, not offered to plug-ins.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/messages/outlet.h"

// Each hook may be null; the kernel then does the least that
// keeps sending sound (noted per hook).
struct t_outlet_seams {
    // The outermost patcher of a patcher. Null: a patcher is its own top.
    t_object *(*toppatcher)(t_object *patcher);
    // Shows an error in a patcher's window until the user clears it, then
    // sends owner "errordismissed" with n. Null: the text is posted as an
    // error of x and stays until "errordismissed" reaches the owner.
    void (*error_obtrusive_owner)(t_object *patcher, t_object *x, const char *text, t_object *owner, long n);
    // The patcher position of the inlet that a connection's receiver stands
    // for. Null: every inlet is at (0, 0), so sorting keeps the order.
    void (*inlet_loc)(t_object *patcher, t_object *receiver, double *x, double *y);
    // Redraws every watched cord. Null: nothing to redraw.
    void (*wiretap_redraw)(void);
    // The number of a watchpoint. Null: watchpoints have no numbers (0).
    long (*wiretap_get_id)(t_object *watchpoint);
};

// Installs a full set of hooks; returns the set it replaces.
t_outlet_seams outlet_seams_set(const t_outlet_seams &seams);
const t_outlet_seams &outlet_seams(void);

// Re-sorts an outlet's connections by the patcher position of each receiving
// inlet (through the inlet_loc seam): rightmost first; at exactly equal x the
// lower first; inlets less than one pixel apart keep their order. The box
// layer calls it after a cord is plugged in and when boxes move.
void outlet_sortconnections(t_outlet *x, t_object *patcher);
