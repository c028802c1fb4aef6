// Attribute helpers shared by the kernel's attribute files.
#pragma once

#include "core/kernel/containers/attr.h"

// A function of one prototype as another: method tables store every method
// as `method`, and each is called back through the prototype it was made with.
template <typename To, typename From> inline To fn_cast(From fn)
{
    return reinterpret_cast<To>(reinterpret_cast<void (*)(void)>(fn));
}

// The attribute classes, null before attr_init.
t_class *attr_attribute_class(void);

// The attribute as its record when it is of one of the kernel's attribute
// classes, whose answers to "canget", "canset", "usercanget", "usercanset"
// and "getmethod" are read straight from the record (they equal what the
// messages answer); null for any other object, which must be asked by message.
const t_attr *attr_known(const t_object *attr);
// Told by class_addmethod: a method added to a kernel attribute class after
// start-up ends the straight reading for the rest of the run.
void attr_class_methods_changed(t_class *c);

// Reads or writes through the attribute's access path (filters included),
// refusing reads of an attribute flagged not gettable and writes of one
// flagged not settable (-1). Answers the accessor's own result.
t_err attr_get(t_attr *x, t_object *owner, long *ac, t_atom **av);
t_err attr_set(t_attr *x, t_object *owner, long ac, t_atom *av);

// The function a read or write reaches, filters included; null for a null attribute.
method attr_access_method(t_attr *x, bool get);
