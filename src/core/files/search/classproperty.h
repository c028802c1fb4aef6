// Class properties: the "TDLObjectProperties" dictionary of an external
// bundle's Info.plist, read once per run and file. The property
// "tdlfactoryexternal" with the value "yes" marks an external that comes
// with the system; dependency lists and the collectives built from them
// leave such externals out when asked. Main thread.
#pragma once

#include "core/kernel/base/types.h"

// The value of the property for the class file name, or null.
ZUN_EXTERN t_symbol *classfilename_getproperty(t_symbol *filename, t_symbol *property);
// The same for the file a class came from.
ZUN_EXTERN t_symbol *class_getproperty(t_class *c, t_symbol *property);
// The same for the class of an object.
ZUN_EXTERN t_symbol *object_getproperty(t_object *x, t_symbol *property);
