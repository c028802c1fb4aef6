// Classes and name spaces: making a class, binding its methods to message
// names, filing it in a name space and finding it again by name. Dispatch,
// object creation and every built-in object build on these calls.
#pragma once

#include "core/base/types.h"

// Shared method entries that dispatch hands out.
extern t_messlist g_mess_nonmethod;
extern t_messlist g_mess_free;
extern t_messlist g_mess_attr_getdump;
extern t_messlist g_mess_attr_set;

ZUN_EXTERN void *method_true(void *x);
ZUN_EXTERN void *method_false(void *x);

// Making and filling a class.
ZUN_EXTERN t_class *class_new(const char *name, method mnew, method mfree, long size, method mmenu,
                              short type, ...);
ZUN_EXTERN t_err class_addmethod(t_class *c, method m, const char *name, ...);
ZUN_EXTERN t_err class_addtypedwrapper(t_class *c, method m, const char *name, ...);
ZUN_EXTERN t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s);
ZUN_EXTERN void class_obexoffset_set(t_class *c, long offset);
ZUN_EXTERN long class_obexoffset_get(t_class *c);
ZUN_EXTERN t_err class_setpath(t_class *c, short vol);
ZUN_EXTERN short class_getpath(t_class *c);
ZUN_EXTERN long class_isexternal(t_class *c);
ZUN_EXTERN t_err class_extra_storeflags(t_class *c, t_symbol *key, t_object *val, long flags);
ZUN_EXTERN t_err class_extra_store(t_class *c, t_symbol *key, t_object *val);
ZUN_EXTERN t_object *class_extra_lookup(t_class *c, t_symbol *key);
ZUN_EXTERN t_err class_sticky(t_class *c, t_symbol *kind, t_symbol *key, t_object *val);
ZUN_EXTERN t_err class_sticky_clear(t_class *c, t_symbol *kind, t_symbol *key);
ZUN_EXTERN t_err class_addadornment(t_class *c, t_object *o);
ZUN_EXTERN t_object *class_adornment_get(t_class *c, t_symbol *classname);
ZUN_EXTERN t_err class_register(t_symbol *name_space, t_class *c);
ZUN_EXTERN t_err class_alias(t_class *c, t_symbol *aliasname);
ZUN_EXTERN t_err class_free(t_class *c);

// Looking up methods.
ZUN_EXTERN t_messlist *class_fastmess(t_class *c, t_symbol *s);
ZUN_EXTERN t_messlist *class_mess(t_class *c, t_symbol *s);
ZUN_EXTERN method class_method(t_class *c, t_symbol *s);
ZUN_EXTERN t_object *class_getmethod_object(t_class *c, t_symbol *s);
ZUN_EXTERN t_object *class_attr_get(t_class *c, t_symbol *attrname);

// Names and name spaces.
ZUN_EXTERN t_symbol *class_nameget(t_class *c);
ZUN_EXTERN t_symbol *object_classname(void *x);
ZUN_EXTERN long object_classname_compare(void *x, t_symbol *name);
ZUN_EXTERN long class_symcompare(t_class *c, t_symbol *name);
ZUN_EXTERN long class_symcompare_casefree(t_class *c, t_symbol *name);
ZUN_EXTERN t_symbol *class_namespace(t_class *c);
ZUN_EXTERN t_symbol *object_namespace(t_object *x);
ZUN_EXTERN t_class *object_class(void *x);
ZUN_EXTERN struct hashtab *class_namespace_fromsym(t_symbol *name_space);
ZUN_EXTERN t_err class_namespace_getclassnames(t_symbol *name_space, long *kc, t_symbol ***kv);
ZUN_EXTERN t_class *class_getifloaded(t_symbol *name_space, t_symbol *classname);
ZUN_EXTERN t_class *class_getifloaded_casefree(t_symbol *name_space, t_symbol *classname);
ZUN_EXTERN t_class *class_findbyname(t_symbol *name_space, t_symbol *classname);
ZUN_EXTERN t_class *class_findbyname_casefree(t_symbol *name_space, t_symbol *classname);
ZUN_EXTERN long classname_isexternal(t_symbol *classname);
ZUN_EXTERN short classname_getpath(t_symbol *classname);
ZUN_EXTERN t_err class_load(t_symbol *classname);

// Flags and small queries.
ZUN_EXTERN long class_is_box(t_class *c);
ZUN_EXTERN long class_is_ui(t_class *c);
ZUN_EXTERN t_err class_set_ui(t_class *c);
ZUN_EXTERN method class_menufun_get(t_class *c);
ZUN_EXTERN long class_clonable(t_class *c);
ZUN_EXTERN long object_clonable(t_object *x);
ZUN_EXTERN void class_print_attrs(t_class *c);
ZUN_EXTERN t_err class_dumpout_wrap(t_class *c);
ZUN_EXTERN t_err class_buildprototype(t_class *c);

// Method objects: one method entry held by an object.
ZUN_EXTERN t_object *method_object_new(method m, const char *name, ...);
ZUN_EXTERN t_object *method_object_new_messlist(t_messlist *m);
ZUN_EXTERN method method_object_getmethod(t_object *mo);
ZUN_EXTERN void method_object_setmethod(t_object *mo, method m);
ZUN_EXTERN t_symbol *method_object_getname(t_object *mo);
ZUN_EXTERN void method_object_setname(t_object *mo, t_symbol *s);
ZUN_EXTERN t_messlist *method_object_getmesslist(t_object *mo);
ZUN_EXTERN void method_object_setmesslist(t_object *mo, t_messlist *m);

// Kernel start-up and shutdown of the object system.
ZUN_EXTERN long obex_init(void);
ZUN_EXTERN void obex_shutdown(void);
// True once obex_init has made the object system.
bool obex_ready(void);

#ifdef __cplusplus
// A function of any prototype as a method-table entry; dispatch calls it
// through the prototype its type codes describe.
template <typename F> inline method as_method(F fn)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(fn));
}
#endif
