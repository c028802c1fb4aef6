// Declaring attributes: adding attribute objects to classes and objects,
// making free-standing attributes with an initial value from some source,
// attributes of attributes, local copies of class attributes, and the
// per-object states built on them (disabled, invisible, frozen).
#pragma once

#include "core/base/types.h"

// Declares how attribute objects are made with a starting value, how they are hung on a class, on
// a single object or on another attribute, and how such nested attributes are found, read and
// written. The suffix tells where the value comes from: _atoms takes a count and an array, _parse
// takes text, _format takes a format with its arguments. The class_ forms start from a t_class and
// the object_ forms from one object. Functions that add, set or fetch into ac and av report
// through t_err, while those that make or find an attribute return its pointer.
ZUN_EXTERN t_err class_addattr(t_class *c, t_object *attr);

// Free-standing attributes with a value.
ZUN_EXTERN t_object *attribute_new_atoms(const char *name, t_symbol *type, long flags, long ac, t_atom *av);
ZUN_EXTERN t_object *attribute_new_parse(const char *name, t_symbol *type, long flags, const char *text);
// The buffer is passed as void *, so the compiler accepts a pointer of another type without a
// word.
ZUN_EXTERN t_object *attribute_new_binbuf(const char *name, t_symbol *type, long flags, void *buf);
// Two names meet here: name is the new attribute's own, attrname picks the attribute of obj that
// supplies the value.
ZUN_EXTERN t_object *attribute_new_attrval(const char *name, t_symbol *type, long flags, t_symbol *attrname,
                                           t_object *obj);
ZUN_EXTERN t_object *attribute_new_objval(const char *name, t_symbol *type, long flags, t_object *obj);
// The value built by atom_setformat from the format and the arguments after it.
ZUN_EXTERN t_object *attribute_new_format(const char *name, t_symbol *type, long flags, const char *fmt, ...);

// Adding attributes made from a value.
ZUN_EXTERN t_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, long flags, long ac,
                                     t_atom *av);
ZUN_EXTERN t_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, long flags, const char *text);
ZUN_EXTERN t_err object_addattr_atoms(t_object *x, const char *name, t_symbol *type, long flags, long ac,
                                      t_atom *av);
ZUN_EXTERN t_err object_addattr_parse(t_object *x, const char *name, t_symbol *type, long flags,
                                      const char *text);
// attrname picks the attribute that receives, name belongs to the new one. Both are plain text, so
// swapping them still compiles.
ZUN_EXTERN t_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                          long flags, long ac, t_atom *av);
ZUN_EXTERN t_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                          long flags, const char *text);
ZUN_EXTERN t_err object_attr_addattr_atoms(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                           long flags, long ac, t_atom *av);
ZUN_EXTERN t_err object_attr_addattr_parse(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                           long flags, const char *text);
// The _format forms: the value from a format and its arguments (atom_setformat).
ZUN_EXTERN t_err class_addattr_format(t_class *c, const char *name, t_symbol *type, long flags, const char *fmt,
                                      ...);
// No printf check is declared on this form, so the compiler does not match the arguments with fmt.
// By the language's rules a float arrives as a double, and a plain integer literal arrives as an
// int unless it is cast.
ZUN_EXTERN t_err object_addattr_format(t_object *x, const char *name, t_symbol *type, long flags,
                                       const char *fmt, ...);
ZUN_EXTERN t_err class_attr_addattr_format(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                           long flags, const char *fmt, ...);
ZUN_EXTERN t_err object_attr_addattr_format(t_object *x, const char *attrname, const char *name,
                                            t_symbol *type, long flags, const char *fmt, ...);

// Attributes of attributes.
ZUN_EXTERN t_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr);
// Takes attrname as a symbol, unlike the _atoms, _parse and _format forms above, which take it as
// text.
ZUN_EXTERN t_err object_attr_addattr(t_object *x, t_symbol *attrname, t_object *attr);
ZUN_EXTERN t_err object_attr_enforcelocal(t_object *x, t_symbol *attrname);
ZUN_EXTERN t_object *object_attr_attr_get(t_object *x, t_symbol *attrname, t_symbol *name);
ZUN_EXTERN t_err object_attr_attr_setvalueof(t_object *x, t_symbol *attrname, t_symbol *name, long ac,
                                             t_atom *av);
ZUN_EXTERN t_err object_attr_attr_getvalueof(t_object *x, t_symbol *attrname, t_symbol *name, long *ac,
                                             t_atom **av);
// The value is the result itself, so there is no error code to look at;
// object_attr_attr_getvalueof returns one.
ZUN_EXTERN t_atom_long object_attr_attr_getlong(t_object *x, t_symbol *attrname, t_symbol *name);
ZUN_EXTERN t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *name);
ZUN_EXTERN t_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long ac, t_atom *av);
ZUN_EXTERN t_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long *ac,
                                            t_atom **av);

// Per-object states.
ZUN_EXTERN t_err object_attr_setdisabled(t_object *x, t_symbol *attrname, long way);
ZUN_EXTERN t_err object_attr_setinvisible(t_object *x, t_symbol *attrname, long way);
ZUN_EXTERN t_err object_attr_freeze(t_object *x, t_symbol *attrname, long way);
// dictionary_appendattribute_frozen shows the calling pattern: onlyfrozen 0, a count of 0 and a
// null array going in, and after success the array is released with sysmem_freeptr.
ZUN_EXTERN t_err object_attr_getvalueof_frozen(t_object *x, t_symbol *attrname, long onlyfrozen, long *ac,
                                               t_atom **av);
ZUN_EXTERN t_err object_attr_copyfrozenvalue(t_object *x, t_symbol *attrname);
