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
// classes, whose answers to "canget", "canset", "usercanget", "usercanset",
// "getmethod" and "getname" are read straight from the record (they equal what the
// messages answer); null for any other object, which must be asked by message.
const t_attr *attr_known(const t_object *attr);
// The attribute's name, its answer to "getname": read from the record for
// the kernel's attribute classes; null when it has none or an empty one.
t_symbol *attr_getname(t_object *attr);
// Told by class_addmethod: a method added to a kernel attribute class after
// start-up ends the straight reading for the rest of the run.
void attr_class_methods_changed(t_class *c);

// A new attribute of class "attribute" with the default accessors and no
// value yet (no storage, size 0), for callers that store its first value at
// once; null when it cannot be made.
t_attr *attribute_new_empty(const char *name, t_symbol *type, long flags);

// Reads or writes through the attribute's access path (filters included),
// refusing reads of an attribute flagged not gettable and writes of one
// flagged not settable (-1). Answers the accessor's own result.
t_err attr_get(t_attr *x, t_object *owner, long *ac, t_atom **av);
t_err attr_set(t_attr *x, t_object *owner, long ac, t_atom *av);

// The function a read or write reaches, filters included; null for a null attribute.
method attr_access_method(t_attr *x, bool get);
