// The cord class's routing messages. Not offered to plug-ins; may change.
#pragma once

#include "jpatcherlib/patcher/cords/jpatchline.h"

// Adds the messages "lineup" and "route" and the method "movementcost".
void jpatchline_route_addmessages(t_class *c);
