// Not offered to plug-ins and may change: what the number classes share.
#pragma once

#include "core/kernel/base/types.h"

// The hint texts of int and float (an "assist" method).
void integer_assist(t_object *x, void *ignored, long kind, long index, char *s);
