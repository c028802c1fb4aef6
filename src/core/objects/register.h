// Registration by name: an object gets a name in a name space so that other
// objects find it and attach to it. Each registration under the same name
// counts, and the object lives until the last one ends.
#pragma once

#include "core/base/types.h"

struct hashtab;

// The record of one registered name.
struct reg_object {
    t_object ob;
    t_symbol *r_name;
    t_object *r_object;        // the registered object
    int32_t r_count;           // registrations under this name
    struct hashtab *r_clients; // attached clients by pointer, made by the first attach
};
typedef struct reg_object t_reg_object;

// One record of the pointer map: which name an object is registered under.
struct reg_object_pmap {
    t_object ob;
    t_object *p_object;
    t_symbol *p_namespace;
    t_symbol *p_name;
};
typedef struct reg_object_pmap t_reg_object_pmap;

// Makes the table of registered-object name spaces, the pointer map and the
// classes reg_object, reg_object_pmap and obex_container. Called once by the
// kernel's start-up; 0, or -1 when a table cannot be made.
long reg_object_init(void);

ZUN_EXTERN void *object_register(t_symbol *name_space, t_symbol *name, void *x);
ZUN_EXTERN t_symbol *object_register_unique(t_symbol *name_space, t_symbol *name, void *x);
ZUN_EXTERN t_err object_unregister(void *x);
ZUN_EXTERN void *object_findregistered(t_symbol *name_space, t_symbol *name);
ZUN_EXTERN t_reg_object *object_findregistered_regob(t_symbol *name_space, t_symbol *name);
ZUN_EXTERN t_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **name, void *x);
ZUN_EXTERN t_reg_object *reg_object_findbyptr(void *x);

ZUN_EXTERN struct hashtab *reg_object_namespace_fromsym(t_symbol *name_space);
ZUN_EXTERN struct hashtab *reg_object_namespace_lookup(t_symbol *name_space);
ZUN_EXTERN t_err reg_object_namespace_chuck(t_symbol *name_space);
ZUN_EXTERN t_err reg_object_namespace_delete(t_symbol *name_space);

ZUN_EXTERN long reg_object_symcompare(t_reg_object *r, t_symbol *name);
ZUN_EXTERN long reg_object_obcompare(t_reg_object *r, t_object *x);
