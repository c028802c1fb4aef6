// Classes and name spaces: making a class, binding its methods to message
// names, filing it in a name space and finding it again by name. Dispatch,
// object creation and every built-in object build on these calls.
// Classes are made, filled and registered on the main thread (at start-up
// and while loading plug-ins), every method before the first instance is
// made; registration marks their tables read-only, so look-ups are then
// safe from any thread. The kernel owns every class record it files.
#pragma once

#include "core/kernel/base/types.h"

// Methods that answer 1 and 0 (null).
ZUN_EXTERN void *method_true(void *x);
ZUN_EXTERN void *method_false(void *x);

// ---- Making and filling a class.
// A new class: name, constructor, free method (or null), bytes per instance
// (header included), menu constructor (or null), then up to six argument
// types of the constructor, 0-terminated. Null, after a post, when memory
// runs out. Fill it, then class_register it.
ZUN_EXTERN t_class *class_new(const char *name, method mnew, method mfree, long size, method mmenu,
                              short type, ...);
// Binds a message name to a function with up to seven argument types,
// 0-terminated; a name bound before is replaced in place. 0, -2 for a null
// class or name, -4 when memory runs out.
ZUN_EXTERN t_err class_addmethod(t_class *c, method m, const char *name, ...);
// Stores a typed entry (function, name, up to seven types, 0-terminated) in
// the class's "typedwrapper" table; 0, or -2 for a null argument or no memory.
ZUN_EXTERN t_err class_addtypedwrapper(t_class *c, method m, const char *name, ...);
// The typed wrapper entry stored under the name, or null.
ZUN_EXTERN t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s);
// The byte offset inside each instance where its extension pointer lives (0: none).
ZUN_EXTERN void class_obexoffset_set(t_class *c, long offset);
ZUN_EXTERN long class_obexoffset_get(t_class *c);
// The path identifier of the folder the class's file came from ("filevolume"):
// setting gives -1 for a null class; reading gives 0 when there is none.
ZUN_EXTERN t_err class_setpath(t_class *c, short vol);
ZUN_EXTERN short class_getpath(t_class *c);
// 1 when the class came from a plug-in file (its path is not 0).
ZUN_EXTERN long class_isexternal(t_class *c);
// Store extra data under a key in the class's extras (made on first use), with
// hash-table item flags or none; the table owns val unless the flags say
// otherwise. 0, -2 for a null argument, -1 when the table cannot be made.
ZUN_EXTERN t_err class_extra_storeflags(t_class *c, t_symbol *key, t_object *val, long flags);
ZUN_EXTERN t_err class_extra_store(t_class *c, t_symbol *key, t_object *val);
// The extra data stored under the key, or null.
ZUN_EXTERN t_object *class_extra_lookup(t_class *c, t_symbol *key);
// Stores val under key in the table the extras keep under kind (made on
// first use); 0, -2 for a null argument, -1 when the table cannot be made.
ZUN_EXTERN t_err class_sticky(t_class *c, t_symbol *kind, t_symbol *key, t_object *val);
// Deletes the key from the kind's table, or the whole table for a null key
// or "all"; the deletion's result, -1 when there is no such table.
ZUN_EXTERN t_err class_sticky_clear(t_class *c, t_symbol *kind, t_symbol *key);
// Keeps an adornment object under its class name; 0, or -2 on failure.
ZUN_EXTERN t_err class_addadornment(t_class *c, t_object *o);
// The adornment of that class name, or null.
ZUN_EXTERN t_object *class_adornment_get(t_class *c, t_symbol *classname);
// Files the class in a name space (null: "nobox"); box classes (flag or
// name space "box") also get "sendbox" and are filed in "box". Builds the
// prototype and marks the tables read-only. 0, -2 for a null class, -1
// before obex_init, -3 when the name is taken in that space (nothing filed).
ZUN_EXTERN t_err class_register(t_symbol *name_space, t_class *c);
// Files a copy of the record under another name (sharing its methods and
// tables) in "box" or "nobox" as the class is; the filing's result.
ZUN_EXTERN t_err class_alias(t_class *c, t_symbol *aliasname);
// Frees the record with its method list and tables (an alias only its own
// record); 0, or -2 for null. No instance may be left.
ZUN_EXTERN t_err class_free(t_class *c);

// ---- Looking up methods.
// The class's entry for the message, or null.
ZUN_EXTERN t_messlist *class_fastmess(t_class *c, t_symbol *s);
// The same, with the shared "free" entry for "free" and the "nonmethod"
// entry for a class without a method list.
ZUN_EXTERN t_messlist *class_mess(t_class *c, t_symbol *s);
// The function for the message: object_free for "free", method_false when
// there is none.
ZUN_EXTERN method class_method(t_class *c, t_symbol *s);
// The method object of the message (registered classes only), or null.
ZUN_EXTERN t_object *class_getmethod_object(t_class *c, t_symbol *s);
// The class's attribute object of that name, or null.
ZUN_EXTERN t_object *class_attr_get(t_class *c, t_symbol *attrname);

// ---- Names and name spaces.
// The class's name (null for null).
ZUN_EXTERN t_symbol *class_nameget(t_class *c);
// The name of the object's class; the empty symbol for null.
ZUN_EXTERN t_symbol *object_classname(void *x);
// 1 when the object's class name is the symbol.
ZUN_EXTERN long object_classname_compare(void *x, t_symbol *name);
// 1 when the class's name is the symbol (with or without regard to case).
ZUN_EXTERN long class_symcompare(t_class *c, t_symbol *name);
ZUN_EXTERN long class_symcompare_casefree(t_class *c, t_symbol *name);
// The name space the class (or the object's class) is filed in; the empty
// symbol when none or for an alias.
ZUN_EXTERN t_symbol *class_namespace(t_class *c);
ZUN_EXTERN t_symbol *object_namespace(t_object *x);
// The object's class record, or null.
ZUN_EXTERN t_class *object_class(void *x);
// The table of a name space's classes, made on first use (the kernel owns it).
ZUN_EXTERN struct hashtab *class_namespace_fromsym(t_symbol *name_space);
// The class names of a name space (null: "nobox") in a new array the caller
// frees with sysmem_freeptr; 0, -2 for null outputs.
ZUN_EXTERN t_err class_namespace_getclassnames(t_symbol *name_space, long *kc, t_symbol ***kv);
// The class filed under the name (null space: "nobox"), else under the name
// without a plug-in file suffix; nothing is loaded. Null when not found.
ZUN_EXTERN t_class *class_getifloaded(t_symbol *name_space, t_symbol *classname);
// The same, then without regard to letter case.
ZUN_EXTERN t_class *class_getifloaded_casefree(t_symbol *name_space, t_symbol *classname);
// The same look-ups, loading the class's file when it is missing and may be
// loaded (not "p", "patcher" or a built-in of "#N" in "box"). Null when not found.
ZUN_EXTERN t_class *class_findbyname(t_symbol *name_space, t_symbol *classname);
ZUN_EXTERN t_class *class_findbyname_casefree(t_symbol *name_space, t_symbol *classname);
// class_isexternal and class_getpath of the loaded "box" class of that name.
ZUN_EXTERN long classname_isexternal(t_symbol *classname);
ZUN_EXTERN short classname_getpath(t_symbol *classname);
// Loads the plug-in file of a class name: 0, or -1. Until the plug-in loader
// is part of the program nothing is loaded and the result is -1.
ZUN_EXTERN t_err class_load(t_symbol *classname);

// ---- Flags and small queries.
// 1 for a box class, or a user-interface class.
ZUN_EXTERN long class_is_box(t_class *c);
ZUN_EXTERN long class_is_ui(t_class *c);
// Marks the class a user-interface class; -2 for null.
ZUN_EXTERN t_err class_set_ui(t_class *c);
// The touched mark of the class's flag byte: set, clear, or read as 0x10 or
// 0 (0 for null).
ZUN_EXTERN void class_touchedflag_set(t_class *c);
ZUN_EXTERN void class_touchedflag_clear(t_class *c);
ZUN_EXTERN long class_touchedflag_get(t_class *c);
// The menu constructor given to class_new, or null.
ZUN_EXTERN method class_menufun_get(t_class *c);
// 1 when the class (or the object's class) has an "object_clone" method.
ZUN_EXTERN long class_clonable(t_class *c);
ZUN_EXTERN long object_clonable(t_object *x);
// Writes the class's name and attributes to standard output.
ZUN_EXTERN void class_print_attrs(t_class *c);
// Adds "get<attribute>" for every attribute the user may read, answering on
// the dump outlet; -1 when the class has no attributes.
ZUN_EXTERN t_err class_dumpout_wrap(t_class *c);
// Records the default of each attribute that declares one ("default", else
// "defaultname") in the class's prototype dictionary; returns 0.
ZUN_EXTERN t_err class_buildprototype(t_class *c);

// ---- Method objects: one method entry held by an object ("method_object"
// in "nobox"), freed with object_free.
// A method object for a function, name and up to seven types (0-terminated).
ZUN_EXTERN t_object *method_object_new(method m, const char *name, ...);
// A method object holding a copy of the entry (an empty one for null).
ZUN_EXTERN t_object *method_object_new_messlist(t_messlist *m);
// Read and write the entry's function, name, or the whole entry (the
// getter's entry belongs to the object; the setter copies).
ZUN_EXTERN method method_object_getmethod(t_object *mo);
ZUN_EXTERN void method_object_setmethod(t_object *mo, method m);
ZUN_EXTERN t_symbol *method_object_getname(t_object *mo);
ZUN_EXTERN void method_object_setname(t_object *mo, t_symbol *s);
ZUN_EXTERN t_messlist *method_object_getmesslist(t_object *mo);
ZUN_EXTERN void method_object_setmesslist(t_object *mo, t_messlist *m);

// ---- Kernel start-up of the object system (main thread).
// Makes the shared entries, the kernel classes and name spaces; later calls
// return 0 at once. 0, or -1 after an error when a table cannot be made.
ZUN_EXTERN long obex_init(void);

#ifdef __cplusplus
// A function of any prototype as a method-table entry; dispatch calls it
// through the prototype its type codes describe.
template <typename F> inline method as_method(F fn)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(fn));
}
#endif
