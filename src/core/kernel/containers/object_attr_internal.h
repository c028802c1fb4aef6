// Attribute services the class family calls from its seams.
#pragma once

#include "core/kernel/base/types.h"

// Adds "get" + name (object_attr_dumpout) for each attribute the user may
// read; -1 when the class has no attributes.
t_err attr_class_dumpout_wrap(t_class *c);

// Writes each class attribute to standard output as object_print_attr does.
void attr_class_print(t_class *c);
