// Object defaults: the default value of a class attribute for every object of
// that class, changed by the user and kept across runs. The one Object
// Defaults object (class "defaults", bound to "defs") holds one entry per
// default, an attribute named "CLASS_ATTR" whose attributes carry the value,
// label, style, class and attribute names, choices and inspector category.
// Classes offer their attributes as they register, definition files offer
// entries for classes not loaded yet, the changed defaults are kept in
// "defaults.zundefaults" in the preferences folder, and whole sets of
// defaults (skins) are saved to and loaded from the "default-settings"
// folder. A patcher may hold a local defaults object of the same class that
// overrides entries for the objects made inside it. Main thread only.
#pragma once

#include "core/kernel/base/types.h"

struct dictionary;

// The name of the file that keeps the user's changed defaults.
#define DEFAULTS_FILENAME "defaults.zundefaults"

// What "defaultvaluechanged" tells the defaults object's clients, before the
// value changes. The atoms belong to the sender and live for the call.
typedef struct _defaults_change {
    t_object *c_defaults;     // the defaults object that changed
    long c_oldcount;          // the old default
    t_atom *c_oldvalue;
    t_symbol *c_attrname;     // the attribute
    t_symbol *c_classname;    // the class whose default changed
    long c_newcount;          // the new default
    t_atom *c_newvalue;
    t_symbol *c_entryname;    // the entry ("CLASS_ATTR")
} t_defaults_change;

// ---- lifecycle (start-up and shutdown steps) ----

// Builds the Object Defaults object, reads the definition files of the
// "default-definitions" folder and the user's defaults file.
ZUN_EXTERN void defaults_startup(void);
// Reads every definition file of the "default-definitions" folder on the
// search path into the defaults object (start-up reads them into the Object
// Defaults object); nothing when there is no such folder.
ZUN_EXTERN void defaults_readdefinitions(t_object *x);
// Writes the user's defaults file when an entry of the Object Defaults object
// was set since start-up, holding the entries that differ from their
// registered defaults; releases what start-up kept.
ZUN_EXTERN void defaults_shutdown(void);

// ---- services ----

// The Object Defaults object, made (with its class) on first use and bound to
// the symbol "defs"; never freed. Null only when it cannot be made.
ZUN_EXTERN t_object *defaults_getinstance(void);
// Registers a class attribute that names a default ("defaultname"): updates
// the entry a definition or the defaults file made, else builds one from the
// class. Called while the class registers.
ZUN_EXTERN void defaults_register(t_class *c, t_object *attr);
// Copies the value atom of the entry of the class's attribute in the defaults
// object (an object atom for a default of several atoms; the defaults object
// keeps it); the class "newex" is read as "newobj". 0, or -1 when the object
// has no such entry or it has no value.
ZUN_EXTERN t_err defaults_getatom(t_object *defaults, t_symbol *classname, t_symbol *attrname, t_atom *value);
// The default of the object's attribute: the entry of the object's local
// defaults object, else of the local defaults object of the patcher bound to
// "#P", else of the Object Defaults object. 0 with *ac atoms in *av (the
// caller frees them with sysmem_freeptr when *mustfree is 1), or -1.
ZUN_EXTERN t_err defaults_attr_getvalueof(t_object *x, t_symbol *attrname, long *ac, t_atom **av, char *mustfree);
// 1 when the object's attribute holds its default (as many atoms, each
// equal), else 0 (also when there is no default).
ZUN_EXTERN long defaults_comparevalue(t_object *x, t_symbol *attrname);
// 1 when the atoms equal the default of the object's attribute, else 0.
ZUN_EXTERN long defaults_compareatoms(t_object *x, t_symbol *attrname, long ac, t_atom *av);
// 1 when the default has exactly four atoms and each, as a 32-bit float,
// equals the colour's red, green, blue and alpha; else 0.
ZUN_EXTERN long defaults_comparecolor(t_object *x, t_symbol *attrname, const t_jrgba *color);
// Sets the object's attribute named in the change to the new default when it
// still holds the old one. Patchers call it for their boxes when told
// "defaultvaluechanged".
ZUN_EXTERN void defaults_setdefaultvalue(t_object *x, const t_defaults_change *change);
// A new entry (an attribute the caller adds to a defaults object with
// object_addattr) for the class's attribute with the value; the value is also
// recorded as the entry's registered default. An empty or null category is
// derived from the class; enumvals are attached when both count and atoms are
// given. Null when it cannot be made.
ZUN_EXTERN t_object *defaults_define(t_symbol *classname, t_symbol *attrname, t_symbol *label, t_symbol *style,
                                     t_symbol *category, long enumcount, t_atom *enumvals, t_atom *value);
// defaults_define from texts; the value text is parsed as message atoms: none
// gives the long 0, one that atom, several an atom array of them.
ZUN_EXTERN t_object *defaults_define_parse(const char *classname, const char *attrname, const char *label,
                                           const char *style, const char *category, const char *value);
// The inspector category of a class: "Patcher" for "jpatcher", else
// "CLASS.svg" when such a file is on the search path, else the class name
// when the class is loaded, else the empty symbol.
ZUN_EXTERN t_symbol *defaults_category(t_symbol *classname);

// ---- messages of the "defaults" class, as calls ----

// Applies the skin "NAME.zundefaults" of the "default-settings" folder through
// the entry setters, so that patchers follow. 0, or -1.
ZUN_EXTERN t_err defaults_loadskin(t_object *x, t_symbol *name);
// Asks for a name ("Settings Filename") and writes every entry as the skin of
// that name; nothing without the folder or a name. 0, or -1.
ZUN_EXTERN t_err defaults_saveskin(t_object *x);
// Sets every entry back to its registered default.
ZUN_EXTERN void defaults_defaultdefaults(t_object *x);
// Writes "CLASS.zundefines" in the "default-definitions" folder with the
// class's attributes that name a default (name space null or empty: "box").
// 0, or -1 with the reason posted; 0 and no file when there is none.
ZUN_EXTERN t_err defaults_dumpclass(t_object *x, t_symbol *classname, t_symbol *name_space);
// The defaults object's entry of that name, copied from the Object Defaults
// object (sharing nothing) when it has none; null when neither has it.
ZUN_EXTERN t_object *defaults_initnameddefault(t_object *x, t_symbol *entryname);
// A clone of the class's prototype dictionary with this object's entries for
// the class applied; the caller frees it. Null when the class has none.
ZUN_EXTERN struct dictionary *defaults_createoverridenprototype(t_object *x, t_class *c);
