// Attributes of objects: finding an object's attributes (its own first,
// then its class's) and the accessor a message reaches, reading and writing
// values, adding attributes and methods to one object, the value protocol,
// the "get" messages answered through the dump outlet, and listings.
#pragma once

#include "core/base/types.h"

struct hashtab;

// Finding attributes and accessors.
ZUN_EXTERN t_object *object_attr_get(t_object *x, t_symbol *attrname);
ZUN_EXTERN t_err object_attr_getnames(t_object *x, long *argc, t_symbol ***argv);
ZUN_EXTERN t_object *object_attr_gettarget(t_object *x, t_symbol *attrname);
ZUN_EXTERN method class_attr_method(t_class *c, t_symbol *s, void **attr, long *get);
ZUN_EXTERN long object_attr_usercanget(t_object *x, t_symbol *attrname);
ZUN_EXTERN long object_attr_usercanset(t_object *x, t_symbol *attrname);

// Values. An attribute flagged not settable (or not gettable) refuses with
// -1; otherwise the accessor's own result is answered.
ZUN_EXTERN t_err object_attr_setvalueof(t_object *x, t_symbol *attrname, long ac, t_atom *av);
ZUN_EXTERN t_err object_attr_getvalueof(t_object *x, t_symbol *attrname, long *ac, t_atom **av);
ZUN_EXTERN t_err object_attr_getdump(t_object *x, t_symbol *s, long ac, t_atom *av);
ZUN_EXTERN t_err object_attr_dumpout(t_object *x, t_symbol *s, long ac, t_atom *av);

// Adding and removing attributes and methods of one object.
ZUN_EXTERN t_err object_addattr(t_object *x, t_object *attr);
ZUN_EXTERN t_err object_attrhash_apply(t_object *x, struct hashtab *table);
ZUN_EXTERN long attr_symcompare(t_object *attr, t_symbol *name);
ZUN_EXTERN t_err object_chuckattr(t_object *x, t_symbol *attrname);
ZUN_EXTERN t_err object_deleteattr(t_object *x, t_symbol *attrname);
ZUN_EXTERN t_err object_chuckmethod(t_object *x, t_symbol *s);
ZUN_EXTERN t_err object_deletemethod(t_object *x, t_symbol *s);
ZUN_EXTERN t_err object_addmethod(t_object *x, method m, const char *name, ...);
ZUN_EXTERN t_err object_addmethod_object(t_object *x, t_object *mo);

// The value protocol.
ZUN_EXTERN t_err object_getvalueof(t_object *x, long *ac, t_atom **av);
ZUN_EXTERN t_err object_getvalueof_ext(t_object *x, long *ac, t_atom **av, void *extra);
ZUN_EXTERN t_err object_setvalueof(t_object *x, long ac, t_atom *av);
ZUN_EXTERN t_err object_setvalueof_ext(t_object *x, long ac, t_atom *av, void *extra);

// Listings on standard output, and names of types and argument lists.
ZUN_EXTERN void object_print_attrs(t_object *x);
ZUN_EXTERN void object_print_attr(struct hashtab_entry *e, t_object *x);
// The argument description of a method's type bytes, in a buffer that this
// thread's next call reuses.
ZUN_EXTERN const char *obex_messlist_argstring(const char *types);
ZUN_EXTERN t_symbol *attr2zuntype(t_symbol *type);
