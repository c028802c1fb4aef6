// Not offered to plug-ins and may change: what route and messfilt share.
#pragma once

#include "core/kernel/base/types.h"

// Sends the arguments of a matched message: a bang for none; led by a
// symbol, the message it names with the rest; one number as an int or a
// float; several led by a number as a list; anything else nothing.
void route_arguments(struct outlet *out, long argc, t_atom *argv);
