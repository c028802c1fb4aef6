// The outlet family's calls for the runtime's other libraries. Not offered
// to plug-ins; may change.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/messages/outlet.h"

// Re-sorts an outlet's connections by the patcher position of each receiving
// inlet (through the patcher seam's inlet_loc): rightmost first; at exactly
// equal x the lower first; inlets less than one pixel apart keep their
// order. The box layer calls it after a cord is plugged in and when boxes
// move.
void outlet_sortconnections(t_outlet *x, t_object *patcher);

// The owner of the outlet whose send last hit the stack limit (the object
// the dispatcher blamed), or null: none since start-up or since
// outlet_resume. It may have been freed since; ask object_isalive. Any
// thread.
t_object *outlet_lastoverflowowner(void);
