// The patcher class's query messages. Not offered to plug-ins; may change.
#pragma once

#include "core/kernel/base/types.h"

// Adds "hittest" (view, point, code out, box out, index out) and "boxspan"
// (view, count, boxes, rectangle out) to the patcher class.
void jpatcher_query_addmethods(t_class *c);
