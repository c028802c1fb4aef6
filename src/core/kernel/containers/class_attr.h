// Declaring attributes: adding attribute objects to classes and objects,
// making free-standing attributes with an initial value from some source,
// attributes of attributes, local copies of class attributes, and the
// per-object states built on them (disabled, invisible, frozen).
//
// Classes add their attributes during set-up on the main thread; objects at
// run time on the thread that owns them. A class or object takes over the
// attribute objects added to it; a call that refuses a new attribute it made
// itself frees it. Results are 0, -1, or -2 for a null or unnamed argument.
#pragma once

#include "core/kernel/base/types.h"

// Adds the attribute to the class's table under its name (replacing and
// freeing one of the same name), with the class's sticky attributes applied;
// the class then owns it.
ZUN_EXTERN t_err class_addattr(t_class *c, t_object *attr);

// ---- Free-standing attributes ("attribute" class) holding a first value,
// which is stored even when the flags refuse later writes; a "symbol"
// attribute without a value holds the empty symbol. The caller owns the new
// attribute until it is added; null when it cannot be made.
// The value given as atoms.
ZUN_EXTERN t_object *attribute_new_atoms(const char *name, t_symbol *type, long flags, long ac, t_atom *av);
// The value parsed from text.
ZUN_EXTERN t_object *attribute_new_parse(const char *name, t_symbol *type, long flags, const char *text);
// The value taken from a message buffer's atoms.
ZUN_EXTERN t_object *attribute_new_binbuf(const char *name, t_symbol *type, long flags, void *buf);
// The value of another object's attribute.
ZUN_EXTERN t_object *attribute_new_attrval(const char *name, t_symbol *type, long flags, t_symbol *attrname,
                                           t_object *obj);
// The value an object answers with object_getvalueof.
ZUN_EXTERN t_object *attribute_new_objval(const char *name, t_symbol *type, long flags, t_object *obj);
// The value built by atom_setformat from the format and the arguments after it.
ZUN_EXTERN t_object *attribute_new_format(const char *name, t_symbol *type, long flags, const char *fmt, ...);

// ---- Adding attributes made from a value (atoms, text or a format), to a
// class, to an object, or as attributes of the class's or object's attribute
// attrname.
ZUN_EXTERN t_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, long flags, long ac,
                                     t_atom *av);
ZUN_EXTERN t_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, long flags, const char *text);
ZUN_EXTERN t_err object_addattr_atoms(t_object *x, const char *name, t_symbol *type, long flags, long ac,
                                      t_atom *av);
ZUN_EXTERN t_err object_addattr_parse(t_object *x, const char *name, t_symbol *type, long flags,
                                      const char *text);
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
ZUN_EXTERN t_err object_addattr_format(t_object *x, const char *name, t_symbol *type, long flags,
                                       const char *fmt, ...);
ZUN_EXTERN t_err class_attr_addattr_format(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                           long flags, const char *fmt, ...);
ZUN_EXTERN t_err object_attr_addattr_format(t_object *x, const char *attrname, const char *name,
                                            t_symbol *type, long flags, const char *fmt, ...);

// ---- Attributes of attributes.
// Adds attr to the class's attribute attrname (shared by every instance); -1
// when the class has no such attribute.
ZUN_EXTERN t_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr);
// Adds attr to the object's own copy of its attribute attrname, made first
// when the object uses the class's; -1 when there is none.
ZUN_EXTERN t_err object_attr_addattr(t_object *x, t_symbol *attrname, t_object *attr);
// Gives the object its own clone of the attribute when it has none yet
// (posts when it cannot); 0, -1, or -2 for null arguments.
ZUN_EXTERN t_err object_attr_enforcelocal(t_object *x, t_symbol *attrname);
// The attribute name of the object's attribute attrname, or null.
ZUN_EXTERN t_object *object_attr_attr_get(t_object *x, t_symbol *attrname, t_symbol *name);
// 1 when the object's attribute attrname exists and names an object default
// (it carries "defaultname"); 0 otherwise.
ZUN_EXTERN long object_attr_hasdefault(t_object *x, t_symbol *attrname);
// Sets / reads the attribute name of the object's attribute attrname (values
// by the caller-storage convention); -1 when there is no attribute attrname.
ZUN_EXTERN t_err object_attr_attr_setvalueof(t_object *x, t_symbol *attrname, t_symbol *name, long ac,
                                             t_atom *av);
ZUN_EXTERN t_err object_attr_attr_getvalueof(t_object *x, t_symbol *attrname, t_symbol *name, long *ac,
                                             t_atom **av);
// The first value of that attribute as a long; 0 on any failure.
ZUN_EXTERN t_atom_long object_attr_attr_getlong(t_object *x, t_symbol *attrname, t_symbol *name);
// The same three for the class's attribute attrname.
ZUN_EXTERN t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *name);
ZUN_EXTERN t_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long ac, t_atom *av);
ZUN_EXTERN t_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long *ac,
                                            t_atom **av);

// ---- Per-object states, kept as attributes of the object's own copy of the
// attribute and announced to its clients ("attr_setdisabled",
// "attr_setinvisible", "attr_freeze"); -1 when there is no such attribute.
// Sets the "disabled" state to way.
ZUN_EXTERN t_err object_attr_setdisabled(t_object *x, t_symbol *attrname, long way);
// Sets the "invisible" state to way.
ZUN_EXTERN t_err object_attr_setinvisible(t_object *x, t_symbol *attrname, long way);
// way nonzero freezes the current value (kept in "freezevalue"); 0 thaws it
// (-1 when it was never frozen).
ZUN_EXTERN t_err object_attr_freeze(t_object *x, t_symbol *attrname, long way);
// The frozen value when frozen, else the current value (-1 with onlyfrozen),
// by the caller-storage convention.
ZUN_EXTERN t_err object_attr_getvalueof_frozen(t_object *x, t_symbol *attrname, long onlyfrozen, long *ac,
                                               t_atom **av);
// Sets the attribute to its frozen value; -1 when it is not frozen.
ZUN_EXTERN t_err object_attr_copyfrozenvalue(t_object *x, t_symbol *attrname);
