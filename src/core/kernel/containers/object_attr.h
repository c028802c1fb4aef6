// Attributes of objects: finding an object's attributes (its own first,
// then its class's) and the accessor a message reaches, reading and writing
// values, adding attributes and methods to one object, the value protocol,
// the "get" messages answered through the dump outlet, and listings.
//
// Calls run on the caller's thread; the attribute tables lock themselves, and
// the object's owner provides any other serialisation. Values travel by the
// caller-storage convention: *ac > 0 with *av non-null fills the caller's
// atoms, otherwise the getter makes a new block that the caller frees with
// sysmem_freeptr.
#pragma once

#include "core/kernel/base/types.h"

struct hashtab;
struct hashtab_entry;

// ---- Finding attributes and accessors.
// The attribute object of that name: the object's own, else its class's,
// else what the class's "attr_get" method answers; null when none. It stays
// its owner's.
ZUN_EXTERN t_object *object_attr_get(t_object *x, t_symbol *attrname);
// The object's attribute names (class ones first, then its own not in the
// class) in a new array that the caller frees with sysmem_freeptr (null and
// 0 for none); 0. A class with an "attr_getnames" method answers instead.
ZUN_EXTERN t_err object_attr_getnames(t_object *x, long *argc, t_symbol ***argv);
// The object whose memory the attribute's accessors reach: what the class's
// "attr_gettarget" method answers, else x.
ZUN_EXTERN t_object *object_attr_gettarget(t_object *x, t_symbol *attrname);
// The accessor that message s ("name" sets, "getname" reads) reaches among
// the class's attributes, with the attribute and whether it reads in *attr
// and *get; null when none or the attribute refuses that access.
ZUN_EXTERN method class_attr_method(t_class *c, t_symbol *s, void **attr, long *get);
// The accessor a message would reach when it names an attribute of the
// object: a setter for the attribute's name, a getter for "get" and the
// name. Null when no attribute answers. *get is set to 1 for a getter.
ZUN_EXTERN method object_attr_method(t_object *x, t_symbol *s, void **attr, long *get);
// 1 when the attribute exists and users may read / set it, else 0.
ZUN_EXTERN long object_attr_usercanget(t_object *x, t_symbol *attrname);
ZUN_EXTERN long object_attr_usercanset(t_object *x, t_symbol *attrname);

// ---- Values. An attribute flagged not settable (or not gettable), or
// missing, refuses with -1; otherwise the accessor's own result is answered.
// Sets the value through the attribute's setter (and set filter), then tells
// the object's clients "attr_modified" with the attribute.
ZUN_EXTERN t_err object_attr_setvalueof(t_object *x, t_symbol *attrname, long ac, t_atom *av);
// Reads the value through the getter (and get filter).
ZUN_EXTERN t_err object_attr_getvalueof(t_object *x, t_symbol *attrname, long *ac, t_atom **av);
// The "getname" message: sends the value (no atoms when it cannot be read)
// to the object's "dumpout" method; the read's result, -1 when the object
// has no "dumpout" or s is too short.
ZUN_EXTERN t_err object_attr_getdump(t_object *x, t_symbol *s, long ac, t_atom *av);
// As object_attr_getdump, but nothing is sent when the value cannot be read (-1).
ZUN_EXTERN t_err object_attr_dumpout(t_object *x, t_symbol *s, long ac, t_atom *av);

// ---- Adding and removing attributes and methods of one object; 0, -1, or
// -2 for a null (or unnamed) argument.
// Adds the attribute to the object's own table (replacing one of that name);
// the object then owns it.
ZUN_EXTERN t_err object_addattr(t_object *x, t_object *attr);
// Adds a clone of every attribute in the table to the object; always 0.
ZUN_EXTERN t_err object_attrhash_apply(t_object *x, struct hashtab *table);
// 1 when the attribute's name is name, else 0.
ZUN_EXTERN long attr_symcompare(t_object *attr, t_symbol *name);
// Removes the object's own attribute, leaving it to the caller / freeing it.
ZUN_EXTERN t_err object_chuckattr(t_object *x, t_symbol *attrname);
ZUN_EXTERN t_err object_deleteattr(t_object *x, t_symbol *attrname);
// Removes the object's own method, leaving it to the caller / freeing it.
ZUN_EXTERN t_err object_chuckmethod(t_object *x, t_symbol *s);
ZUN_EXTERN t_err object_deletemethod(t_object *x, t_symbol *s);
// Adds a method of that name to this object alone, with up to seven argument
// type codes ended by 0.
ZUN_EXTERN t_err object_addmethod(t_object *x, method m, const char *name, ...);
// Adds a method object to this object alone; the object then owns it.
ZUN_EXTERN t_err object_addmethod_object(t_object *x, t_object *mo);

// ---- The value protocol: the object's "getvalueof" and "setvalueof"
// methods (the _ext forms prefer "getvalueof_ext" / "setvalueof_ext" when
// bound); the method's result, -2 for null outputs or no atoms to set. A set
// tells the object's clients "setvalueof".
ZUN_EXTERN t_err object_getvalueof(t_object *x, long *ac, t_atom **av);
ZUN_EXTERN t_err object_getvalueof_ext(t_object *x, long *ac, t_atom **av, void *extra);
ZUN_EXTERN t_err object_setvalueof(t_object *x, long ac, t_atom *av);
ZUN_EXTERN t_err object_setvalueof_ext(t_object *x, long ac, t_atom *av, void *extra);

// ---- Listings on standard output, and names of types and argument lists.
// Prints the object's own and its class's attributes with their values.
ZUN_EXTERN void object_print_attrs(t_object *x);
// Prints one table entry's attribute (with its value in x when x is given)
// and its attributes.
ZUN_EXTERN void object_print_attr(struct hashtab_entry *e, t_object *x);
// The argument description of a method's type bytes ("[int, float]"), in a
// buffer that this thread's next call reuses.
ZUN_EXTERN const char *obex_messlist_argstring(const char *types);
// The message type of an attribute type: "int" for "char" and "long",
// "float" for "float32" and "float64", else the type itself.
ZUN_EXTERN t_symbol *attr2zuntype(t_symbol *type);
