// Preferences: every user preference is an attribute of the zun object. The
// preferences file "zunpreferences.zunpref" in the preferences folder is read
// once at start-up and written once at shutdown; other components keep their
// own settings dictionaries in the same folder. Files are written to a
// temporary file that is renamed over the old one, whose last good version
// stays beside it as NAME.bak; an unreadable file is reported and its backup
// is read instead.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

struct dictionary;

// The preferences file's name and its section key.
#define PREFERENCES_FILENAME "zunpreferences.zunpref"
#define PREFERENCES_KEY "preferences"

// ---- lifecycle (start-up and shutdown steps) ----

// Reads the preferences file into the zun object's attributes; without a
// readable file (or its backup) the built-in defaults stay. Main thread.
ZUN_EXTERN void preferences_startup(void);
// Writes the saved preferences to the file and releases the dictionaries
// kept from start-up. Main thread.
ZUN_EXTERN void preferences_shutdown(void);
// Puts the six built-in defaults in place through their attributes (fonts,
// export resolution, text import encoding). Main thread.
ZUN_EXTERN void preferences_defaults(void);
// Adds the shell's preference attributes to the zun class (at its set-up).
ZUN_EXTERN void preferences_zunclass(t_class *c);

// ---- accessors by name (the zun object's attributes; any thread) ----

ZUN_EXTERN t_symbol *preferences_getsym(const char *name);
ZUN_EXTERN void preferences_setsym(const char *name, t_symbol *value);
ZUN_EXTERN t_atom_long preferences_getlong(const char *name);
ZUN_EXTERN void preferences_setlong(const char *name, t_atom_long value);
ZUN_EXTERN double preferences_getfloat(const char *name);
ZUN_EXTERN void preferences_setfloat(const char *name, double value);
// The one-byte value of an on/off preference.
ZUN_EXTERN char preferences_getchar(const char *name);
ZUN_EXTERN void preferences_setchar(const char *name, char value);
// A new atom array the caller frees (sysmem_freeptr); 0 or an error code.
ZUN_EXTERN t_err preferences_getatoms(const char *name, long *ac, t_atom **av);
ZUN_EXTERN t_err preferences_setatoms(const char *name, long ac, t_atom *av);
// Copies the first atom stored under key as the file held it at start-up
// (not the current value): -1 when no file was read, else 0 or the error of
// the dictionary when the key is missing.
ZUN_EXTERN t_err preferences_getatomforkey(t_symbol *key, t_atom *a);

// ---- defining preferences (main thread) ----
// A definition's flags word: 1 hides the preference from the Preferences
// window, 2 keeps it out of the file.
#define PREFERENCES_FLAG_HIDDEN 1
#define PREFERENCES_FLAG_UNSAVED 2

// Called after an on/off preference changed, with its attribute and the new
// value (the flag's byte, sign-extended).
typedef void (*t_preferences_notifier)(t_object *attr, long value);

// Defines a preference on the zun object: an attribute of the type ("long",
// "float64", "symbol", "atom", "char", ...) with the attribute flags and the
// accessors (null: the attribute keeps its value itself), labelled,
// styled and filed under the category (each may be null). A name that
// exists already (a kept preference read from the file, or an earlier
// definition) keeps its type and flags and takes the new accessors, its
// value passed through the new setter first. Returns the attribute, or null.
ZUN_EXTERN t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                                        const char *category, long attrflags, method get, method set, long flags);
// Defines an on/off preference (type "char", style "onoff") on the zun
// object, read from and stored in *flag (null: the attribute keeps its own
// byte), notify called after each change (may be null). Each name is defined
// once, before the file is read. Returns the attribute, or null.
ZUN_EXTERN t_object *preferences_defineoption(const char *name, const char *label, const char *category, char *flag,
                                              t_preferences_notifier notify, long flags);
// The same two for an attribute of a class, defined once before the file is
// read (no existing attribute is looked for); attrflags gives the
// attribute's own flags (callers pass 0).
ZUN_EXTERN t_object *preferences_class_define(t_class *c, const char *name, const char *type, const char *label,
                                              const char *style, const char *category, long attrflags, method get,
                                              method set, long flags);
ZUN_EXTERN t_object *preferences_class_defineoption(t_class *c, const char *name, const char *label,
                                                    const char *category, char *flag,
                                                    t_preferences_notifier notify, long flags);
// Attaches to the attribute attrname of the object (or class) the attribute
// attribute name of type "pointer" holding p. Returns 0.
ZUN_EXTERN t_err object_attr_addattr_pointer(t_object *x, const char *attrname, const char *name, void *p);
ZUN_EXTERN t_err class_attr_addattr_pointer(t_class *c, const char *attrname, const char *name, void *p);
// The accessors of on/off preferences with a flag: one long atom of the
// signed byte at the attribute's "optionpointer"; the setter stores the low
// byte of the first atom's integer and tells the "notifier", and changes
// nothing without atoms.
ZUN_EXTERN t_err preferences_attr_getoption(t_object *x, t_object *attr, long *ac, t_atom **av);
ZUN_EXTERN t_err preferences_attr_setoption(t_object *x, t_object *attr, long ac, t_atom *av);

// ---- settings files of other components, in the preferences folder ----

// Writes the dictionary as JSON to the file; 0 or the system's error code.
ZUN_EXTERN t_err preferences_writedictionary(struct dictionary *d, const char *filename);
// Reads such a file into a new dictionary the caller owns; 0 or an error.
ZUN_EXTERN t_err preferences_readdictionary(const char *filename, struct dictionary **d);

// ---- building blocks, also used by the object defaults ----

// Reads the JSON file (or, when it exists but cannot be read, its backup)
// into *root, takes its section under key into *section and applies each
// entry to the object's attribute of that name, making a kept preference for
// a name the object lacks. The caller owns *root. 0, or -1 (both left null).
ZUN_EXTERN t_err preferences_restore(t_object *x, const char *filename, t_symbol *key, short path,
                                     struct dictionary **root, struct dictionary **section);
// Writes the object's saved attributes to the file under key (flags bit 0:
// every attribute; bit 1: skip values equal to the class prototype's). On
// failure posts "error %d writing %s" and leaves the old file as it was.
ZUN_EXTERN t_err preferences_savefile(t_object *x, t_symbol *key, const char *filename, short path, long flags);
// The JSON text of the object's saved attributes in a new handle the caller
// frees (sysmem_freehandle). Returns 0.
ZUN_EXTERN t_err preferences_savetohandle(t_object *x, t_symbol *key, t_handle *text, long flags);
// Reads a JSON file into a new dictionary the caller owns; 0 or an error.
ZUN_EXTERN t_err preferences_fromjsonfile(const char *filename, short path, struct dictionary **d);
