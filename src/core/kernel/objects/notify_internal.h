// Notification internals used by registration: what happens to the clients
// of a registration when it ends.
#pragma once

#include "core/kernel/objects/register.h"

// Tells every client still attached "free" from the registered object, then
// forgets them; run when a registration record is freed.
void reg_object_clients_free(t_reg_object *r);
// Forgets every client without telling them (they have just heard "free").
void reg_object_clients_drop(t_reg_object *r);
