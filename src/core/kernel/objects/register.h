// Registration by name: an object gets a name in a name space so that other
// objects find it and attach to it. Each registration under the same name
// counts, and the object lives until the last one ends. Registration and
// unregistration take the global timer region: any thread may register,
// unregister and look up. A registered object stays the caller's: the
// registration holds a reference, which object_free or object_unregister
// gives back.
#pragma once

#include "core/kernel/base/types.h"

struct hashtab;

// The record of one registered name.
struct reg_object {
    t_object ob;               // object header
    t_symbol *r_name;          // the registered name
    t_object *r_object;        // the registered object
    int32_t r_count;           // registrations under this name
    struct hashtab *r_clients; // attached clients by pointer, made by the first attach
};
typedef struct reg_object t_reg_object;

// A record of which name an object is registered under. The kernel keeps no
// map of these (an object's extension holds its name space and name); the
// record and its class "reg_object_pmap" exist for code that wants one.
struct reg_object_pmap {
    t_object ob;               // object header
    t_object *p_object;        // the registered object
    t_symbol *p_namespace;     // its name space
    t_symbol *p_name;          // and its name there
};
typedef struct reg_object_pmap t_reg_object_pmap;

// Registers x under the name (null: a fresh unique name) in the name space
// (null: "nobox"); the empty symbol unregisters x and returns it. Returns the
// object now registered under the name: x, or the object of the same class
// that already held it (retained; x is left to the caller). Null after an
// error when the name is held by another class or x is registered in
// another name space.
ZUN_EXTERN void *object_register(t_symbol *name_space, t_symbol *name, void *x);
// Registers under the name, or when it is taken under its text up to the
// first '[' followed by "[1]", "[2]"... (the first that is free); returns
// the name used, or null for a null name or object.
ZUN_EXTERN t_symbol *object_register_unique(t_symbol *name_space, t_symbol *name, void *x);
// Drops one registration and its reference; the last one notifies "free"
// and ends the registration (0). -1 while other holders keep it.
ZUN_EXTERN t_err object_unregister(void *x);
// The object registered under the name, or null (null for the empty symbol).
ZUN_EXTERN void *object_findregistered(t_symbol *name_space, t_symbol *name);
// The record of the name, or null.
ZUN_EXTERN t_reg_object *object_findregistered_regob(t_symbol *name_space, t_symbol *name);
// The name (and, when asked for, the name space) x is registered under; 0,
// or -1 when it is not registered or name is null.
ZUN_EXTERN t_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **name, void *x);
// x's registration record, or null.
ZUN_EXTERN t_reg_object *reg_object_findbyptr(void *x);

// The name space's table (the kernel owns it): made on first use (null for
// null or the empty symbol), or only looked up.
ZUN_EXTERN struct hashtab *reg_object_namespace_fromsym(t_symbol *name_space);
ZUN_EXTERN struct hashtab *reg_object_namespace_lookup(t_symbol *name_space);
// Removes the name space's table and frees it without (chuck) or with
// (delete) its records; 0, or -1 when there is none.
ZUN_EXTERN t_err reg_object_namespace_chuck(t_symbol *name_space);
ZUN_EXTERN t_err reg_object_namespace_delete(t_symbol *name_space);

// 1 when the record is of that name, or of that object.
ZUN_EXTERN long reg_object_symcompare(t_reg_object *r, t_symbol *name);
ZUN_EXTERN long reg_object_obcompare(t_reg_object *r, t_object *x);
