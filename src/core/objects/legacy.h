// Old-style classes: a set-up record that set-up code fills with single-word
// calls (setup, addmess, addint ...) and that c_install turns into a class
// record filed in "box" or "nobox"; plus the old creation calls.
#pragma once

#include "core/messages/inlet.h"
#include "core/base/types.h"

// Set when memory ran short while installing a class.
ZUN_EXTERN char g_zun_memislow;

// Starting and describing an installation.
ZUN_EXTERN void c_setup(t_messlist *newmess, t_symbol *name, short path, t_symbol *filename);
ZUN_EXTERN void c_new(t_symbol *name, method freefun, short size, short tiny, short noinlet);
ZUN_EXTERN void setup(t_messlist **ident, method makefun, method freefun, short size, method menufun,
                      short type, ...);
ZUN_EXTERN void class_setname(const char *name, const char *filename);
ZUN_EXTERN void class_noinlet(t_class **c);
ZUN_EXTERN short install_loadingpath(void);

// Adding methods to the class being installed.
ZUN_EXTERN void addmess(method f, const char *s, short type, ...);
ZUN_EXTERN void c_addmess(method f, t_symbol *s, short type, ...);
ZUN_EXTERN void addbang(method f);
ZUN_EXTERN void addint(method f);
ZUN_EXTERN void addfloat(method f);
ZUN_EXTERN void addlist(method f);
ZUN_EXTERN void addanything(method f);
ZUN_EXTERN void addinx(method f, short n);
ZUN_EXTERN void addftx(method f, short n);

// Aliases of the class being installed.
ZUN_EXTERN void alias(const char *name);
ZUN_EXTERN void check_alias(t_symbol *filename, t_symbol *classname);

// Finishing: builds the class and its method list, stores the list at
// ident (or at the address given to setup), files the class; returns 0.
ZUN_EXTERN long c_install(t_messlist **ident);

// Instances of old-style classes. ident holds the class's method list
// (from its header entry); it is installed by the set-up function on first use.
ZUN_EXTERN void *obj_new(t_messlist **ident, method setupfn);
ZUN_EXTERN void *box_obj_new(t_messlist **ident, method setupfn);
ZUN_EXTERN void *newobject(t_messlist *ml);
ZUN_EXTERN void *c_newobject(t_messlist *ml);
// Fills the header of memory the caller allocated; ml points at entry 1.
ZUN_EXTERN void obj_header(t_object *x, t_messlist *ml);

// Makes an object by sending its class name to the creation object "#N".
ZUN_EXTERN void *newinstance(t_symbol *s, short ac, t_atom *av);
