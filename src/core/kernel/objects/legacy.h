// Old-style classes: a set-up record that set-up code fills with single-word
// calls (setup, addmess, addint ...) and that c_install turns into a class
// record filed in "box" or "nobox"; plus the old creation calls. Installation
// runs on the main thread only; installations nest (an external's set-up may
// load another class), each c_install finishing the record its c_setup began.
// Calls that need an installation in progress post an internal error without one.
#pragma once

#include "core/kernel/messages/inlet.h"
#include "core/kernel/base/types.h"

// Set when memory ran short while installing a class.
ZUN_EXTERN char g_zun_memislow;

// ---- Starting and describing an installation.
// Begins an installation: the constructor entry that setup fills (or null),
// the class name, the path identifier of its file's folder (0 for built-in
// classes) and the file name.
ZUN_EXTERN void c_setup(t_messlist *newmess, t_symbol *name, short path, t_symbol *filename);
// Describes the class: name (also its file name), free method, bytes per
// instance, short-header flag, no-inlet flag.
ZUN_EXTERN void c_new(t_symbol *name, method freefun, short size, short tiny, short noinlet);
// Describes the class set up by c_setup: where c_install stores its method
// list (ident), constructor, free method, size, menu function and up to six
// constructor types, 0-terminated. A menu function refuses the class (old
// user-interface objects, with an error); the class is a box class.
ZUN_EXTERN void setup(t_messlist **ident, method makefun, method freefun, short size, method menufun,
                      short type, ...);
// Renames the class being installed and its file.
ZUN_EXTERN void class_setname(const char *name, const char *filename);
// Sets the no-inlet flag of the class held in *c.
ZUN_EXTERN void class_noinlet(t_class **c);
// The path identifier of the installation in progress, 0 when none.
ZUN_EXTERN short install_loadingpath(void);

// ---- Adding methods to the class being installed.
// A method for a message name (or symbol) with up to seven argument types,
// 0-terminated.
ZUN_EXTERN void addmess(method f, const char *s, short type, ...);
ZUN_EXTERN void c_addmess(method f, t_symbol *s, short type, ...);
// "bang" (no argument), "int" (a long), "float" (a float), "list" and
// "anything" (any atoms).
ZUN_EXTERN void addbang(method f);
ZUN_EXTERN void addint(method f);
ZUN_EXTERN void addfloat(method f);
ZUN_EXTERN void addlist(method f);
ZUN_EXTERN void addanything(method f);
// "in1".."in9" (a long) or "ft1".."ft9" (a float); n outside 1..9 posts
// "inlet method out of range" and binds 1.
ZUN_EXTERN void addinx(method f, short n);
ZUN_EXTERN void addftx(method f, short n);

// ---- Aliases of the class being installed.
// Adds a second name for the class.
ZUN_EXTERN void alias(const char *name);
// Adds the file name without its plug-in suffix as an alias when it differs
// from the class name.
ZUN_EXTERN void check_alias(t_symbol *filename, t_symbol *classname);

// Finishing: builds the class and its method list, stores the list at
// ident (or at the address given to setup), files the class; returns 0.
ZUN_EXTERN long c_install(t_messlist **ident);

// ---- Instances of old-style classes. ident holds the class's method list
// (from its header entry); it is installed by the set-up function on first use.
// A new instance, installing the class first (box_obj_new: as a box class);
// null when the class cannot be had.
ZUN_EXTERN void *obj_new(t_messlist **ident, method setupfn);
ZUN_EXTERN void *box_obj_new(t_messlist **ident, method setupfn);
// A new instance of the installed class whose method list (header entry
// first) this is; null for a list without a class.
ZUN_EXTERN void *newobject(t_messlist *ml);
ZUN_EXTERN void *c_newobject(t_messlist *ml);
// Fills the header of memory the caller allocated; ml points at entry 1.
ZUN_EXTERN void obj_header(t_object *x, t_messlist *ml);

// Makes an object by sending its class name to the creation object "#N".
ZUN_EXTERN void *newinstance(t_symbol *s, short ac, t_atom *av);
