// The dictionary: the kernel's structured value, an ordered table from
// symbols to atoms whose values may be dictionaries, atom arrays or strings.
// Patcher files, box descriptions, prototypes and defaults travel in it.
#pragma once

#include <cstdarg>

#include "core/base/sysmem.h"
#include "core/base/types.h"

// An entry: its key, a copy of the value atom and ownership flags. With
// flag 1 or 2 set an object value is only referenced, otherwise the entry
// owns it and frees it with itself.
struct dictionary_entry {
    t_object de_obj;
    t_symbol *de_key;
    t_atom de_value;
    int32_t de_flags;
};
typedef struct dictionary_entry t_dictionary_entry;

// The dictionary object; its insides are private. Every call on it is
// atomic: a dictionary may be shared between threads.
struct dictionary;
typedef struct dictionary t_dictionary;

// Entry flags that keep an object value alive when the entry goes.
enum : long {
    DICTIONARY_ENTRY_REFERENCE = 1,
    DICTIONARY_ENTRY_DATA = 2,
};

typedef void (*t_dictionary_entryfun)(t_dictionary_entry *entry, void *arg);

// Life cycle.
ZUN_EXTERN void dictionary_initclass(void);
ZUN_EXTERN t_dictionary *dictionary_new(void);
ZUN_EXTERN void dictionary_free(t_dictionary *d);
ZUN_EXTERN t_err dictionary_clear(t_dictionary *d);
ZUN_EXTERN t_err dictionary_readonly(t_dictionary *d, long flag);
ZUN_EXTERN t_dictionary_entry *dictionary_entry_new(t_symbol *key, const t_atom *value);
ZUN_EXTERN void dictionary_entry_free(t_dictionary_entry *e);
ZUN_EXTERN t_symbol *dictionary_entry_getkey(t_dictionary_entry *e);
ZUN_EXTERN void dictionary_entry_getvalue(t_dictionary_entry *e, t_atom *value);
// Live dictionaries in the process, nested ones read from JSON included.
ZUN_EXTERN long dictionary_instancecount(void);

// Adding. Every add replaces an entry of the same key and puts the new one last.
ZUN_EXTERN t_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *value, long flags);
ZUN_EXTERN t_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value);
ZUN_EXTERN t_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value);
ZUN_EXTERN t_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value);
ZUN_EXTERN t_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value);
ZUN_EXTERN t_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value);
ZUN_EXTERN t_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, long flags);
ZUN_EXTERN t_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *text);
ZUN_EXTERN t_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long argc, const t_atom *argv);
ZUN_EXTERN t_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, long argc, const t_atom *argv,
                                              long flags);
ZUN_EXTERN t_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *array);
ZUN_EXTERN t_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *value);
ZUN_EXTERN t_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, void *binbuf);

// Reading. An absent key gives -1 and leaves the outputs alone. Reading
// never changes the dictionary: a string value reads as the symbol of its
// text (cut to the symbol length) everywhere but in dictionary_getstring,
// dictionary_entryisstring, dictionary_getatoms_ext with convert 0 and the
// entries of dictionary_funall, and stays the whole string. Objects handed
// out stay the dictionary's; another thread may free them by changing the
// entry, so a dictionary shared between threads is read with copies
// (dictionary_copyatoms, dictionary_clone) or under the caller's own lock.
ZUN_EXTERN t_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value);
ZUN_EXTERN t_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value);
ZUN_EXTERN t_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value);
ZUN_EXTERN t_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value);
ZUN_EXTERN t_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value);
ZUN_EXTERN t_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **value);
ZUN_EXTERN t_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value);
// The text of a string (or symbol, separator or dollar) value, valid while
// the entry lives; the empty text for other values.
ZUN_EXTERN t_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **value);
// The value's atoms (a list's, or the one atom of any other value), owned
// by the dictionary and valid until the entry changes: not to be freed or
// written to. -1 for a null output.
ZUN_EXTERN t_err dictionary_getatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv);
// The same, with strings left as string objects when convert is 0.
ZUN_EXTERN t_err dictionary_getatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *argc, t_atom **argv);
// A copy of dictionary_getatoms's atoms, in the caller's storage or a new
// block the caller frees with sysmem_freeptr.
ZUN_EXTERN t_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv);
ZUN_EXTERN t_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def);
ZUN_EXTERN t_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def);
ZUN_EXTERN t_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def);
ZUN_EXTERN t_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, t_atom *def);
ZUN_EXTERN t_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, char *def);
ZUN_EXTERN t_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, t_atom *def);
ZUN_EXTERN t_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, t_atom *def);

// Tests and keys. dictionary_getkeys gives the keys in the order of a
// 59-slot table hashed by key address, dictionary_getkeys_ordered in the
// order of addition; both in a new array for dictionary_freekeys.
ZUN_EXTERN long dictionary_hasentry(t_dictionary *d, t_symbol *key);
ZUN_EXTERN long dictionary_entryisstring(t_dictionary *d, t_symbol *key);
ZUN_EXTERN long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key);
ZUN_EXTERN long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key);
ZUN_EXTERN t_atom_long dictionary_getentrycount(t_dictionary *d);
ZUN_EXTERN t_err dictionary_getkeys(t_dictionary *d, long *numkeys, t_symbol ***keys);
ZUN_EXTERN t_err dictionary_getkeys_ordered(t_dictionary *d, long *numkeys, t_symbol ***keys);
ZUN_EXTERN void dictionary_freekeys(t_dictionary *d, long numkeys, t_symbol **keys);

// Removing and walking. dictionary_chuckentry leaves an object value alive.
ZUN_EXTERN t_err dictionary_deleteentry(t_dictionary *d, t_symbol *key);
ZUN_EXTERN t_err dictionary_chuckentry(t_dictionary *d, t_symbol *key);
// Calls fun with each entry in order of addition, holding the dictionary's
// lock; the entry object is valid during the call only. fun may change the
// dictionary: entries it adds are not visited, entries it removes skipped.
ZUN_EXTERN void dictionary_funall(t_dictionary *d, t_dictionary_entryfun fun, void *arg);

// Attributes of objects.
ZUN_EXTERN t_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj);
ZUN_EXTERN t_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attrname,
                                                   long frozen, t_object *obj);
ZUN_EXTERN t_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj);

// Storage as JSON text and debug output.
ZUN_EXTERN t_err dictionary_serializeblob(t_dictionary *d, t_handle *out);
ZUN_EXTERN t_err dictionary_deserializeblob(t_dictionary *d, long size, const char *text);
ZUN_EXTERN void dictionary_dump(t_dictionary *d, long recurse, long console);
ZUN_EXTERN void postdictionary(t_object *d);

// Dictionary files (JSON text): a new dictionary read from a file (an error
// when the file holds a list), or a dictionary written to one of type 'JSON'.
ZUN_EXTERN t_err dictionary_read(const char *filename, short path, t_dictionary **d);
ZUN_EXTERN t_err dictionary_write(t_dictionary *d, const char *filename, short path);

// Copies, prototypes and box descriptions.
ZUN_EXTERN t_dictionary *dictionary_clone(t_dictionary *d);
ZUN_EXTERN t_err dictionary_copyunique(t_dictionary *dst, t_dictionary *src);
ZUN_EXTERN t_err dictionary_copyentries(t_dictionary *src, t_dictionary *dst, t_symbol **keys);
ZUN_EXTERN t_dictionary *dictionary_prototypefromclass(t_class *c);
ZUN_EXTERN t_err dictionary_copyunique_defaults(t_dictionary *dst, t_class *c);
ZUN_EXTERN t_dictionary *dictionary_fromtext(const char *text);
ZUN_EXTERN t_dictionary *dictionary_sprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZUN_EXTERN t_dictionary *dictionary_vsprintf(const char *fmt, va_list args);
ZUN_EXTERN t_dictionary *dictionary_fromboxtext(const char *text);
ZUN_EXTERN t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d);
ZUN_EXTERN t_object *newobject_fromboxtext(t_object *patcher, const char *text);
ZUN_EXTERN t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZUN_EXTERN t_err dictionary_applyattributes(t_dictionary *d, t_object *obj, t_symbol *attrname);
ZUN_EXTERN long dictionary_replaceargs(t_dictionary *d, t_symbol *key, long argc, t_atom *argv, char marker,
                                       long keepnames, long *oldargc, t_atom **oldargv);
