// The dictionary: the kernel's structured value, an ordered table from
// symbols to atoms whose values may be dictionaries, atom arrays or strings.
// Patcher files, box descriptions, prototypes and defaults travel in it.
//
// A dictionary owns the object values of its entries (freed with the entry)
// unless an entry's flags say it only refers to them. It has no lock of its
// own: its table and list each lock themselves, so single calls may come from
// any thread, but a sequence of calls (or one append, which removes and then
// adds) is not atomic as a whole; a dictionary shared between threads needs
// its owner's lock. Keys are unique; entries keep the order of addition.
// Calls answer 0 or -1 (-2 for a null dictionary where said).
#pragma once

#include <stdarg.h>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

// An entry: its key, a copy of the value atom and ownership flags. With
// flag 1 or 2 set an object value is only referenced, otherwise the entry
// owns it and frees it with itself.
struct dictionary_entry {
    t_object de_obj;
    t_symbol *de_key;        // the entry's key
    t_atom de_value;         // the value; an object atom may be owned (see de_flags)
    int32_t de_flags;        // DICTIONARY_ENTRY_* bits
};
typedef struct dictionary_entry t_dictionary_entry;

// The dictionary object; its insides are private. Every call on it is
// atomic: a dictionary may be shared between threads.
struct dictionary;
typedef struct dictionary t_dictionary;

// Entry flags that keep an object value alive when the entry goes.
enum ZUN_ENUM_TYPE(long) {
    DICTIONARY_ENTRY_REFERENCE = 1,
    DICTIONARY_ENTRY_DATA = 2,
};

typedef void (*t_dictionary_entryfun)(t_dictionary_entry *entry, void *arg);

// ---- Life cycle.
// Makes the classes "dictionary" and "dictionary_entry" (with the atom array
// and string classes) in "nobox"; later calls do nothing.
ZUN_EXTERN void dictionary_initclass(void);
// A new empty dictionary that the caller frees with object_free; null when it
// cannot be made.
ZUN_EXTERN t_dictionary *dictionary_new(void);
// The class's free method: frees the entries and their owned values. Free a
// dictionary itself with object_free.
ZUN_EXTERN void dictionary_free(t_dictionary *d);
// Removes every entry, freeing owned values; 0, -2 for null, -4 for no memory.
ZUN_EXTERN t_err dictionary_clear(t_dictionary *d);
// Sets the read-only mark of the table and list (nonzero: no locking, for
// dictionaries filled once and then only read); 0, or -2 for null.
ZUN_EXTERN t_err dictionary_readonly(t_dictionary *d, long flag);
// A new free-standing entry holding a copy of the value atom (empty for
// null), flags 0; object_free frees it and an owned object value.
ZUN_EXTERN t_dictionary_entry *dictionary_entry_new(t_symbol *key, const t_atom *value);
// The entry class's free method: frees an owned object value.
ZUN_EXTERN void dictionary_entry_free(t_dictionary_entry *e);
// The entry's key; null for a null entry.
ZUN_EXTERN t_symbol *dictionary_entry_getkey(t_dictionary_entry *e);
// Copies the entry's value atom (an object stays the entry's).
ZUN_EXTERN void dictionary_entry_getvalue(t_dictionary_entry *e, t_atom *value);
// Live dictionaries in the process, nested ones read from JSON included.
ZUN_EXTERN long dictionary_instancecount(void);

// ---- Adding. Every add replaces an entry of the same key (freeing its owned
// value) and puts the new one last; -1 for a null argument or no memory. An
// object value that cannot be added stays the caller's.
// Adds a copy of the atom with the entry flags; an object atom is taken over
// unless the flags say it is only referenced.
ZUN_EXTERN t_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *value, long flags);
ZUN_EXTERN t_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value);
ZUN_EXTERN t_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value);
// Stored as a 32-bit float atom.
ZUN_EXTERN t_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value);
ZUN_EXTERN t_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value);
// Takes over the object: the dictionary frees it with the entry.
ZUN_EXTERN t_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value);
// As dictionary_appendobject; with DICTIONARY_ENTRY_* flags the object stays the caller's.
ZUN_EXTERN t_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, long flags);
// Adds a new string object holding a copy of the text.
ZUN_EXTERN t_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *text);
// Adds a new atom array holding a copy of the atoms; the array owns the
// objects in them (frees them with itself).
ZUN_EXTERN t_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long argc, const t_atom *argv);
// As dictionary_appendatoms; with DICTIONARY_ENTRY_* flags the objects in
// the atoms stay the caller's.
ZUN_EXTERN t_err dictionary_appendatoms_flags(t_dictionary *d, t_symbol *key, long argc, const t_atom *argv,
                                              long flags);
// Takes over an object of class "atomarray"; -1 for any other.
ZUN_EXTERN t_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *array);
// Takes over an object of class "dictionary"; -1 for any other.
ZUN_EXTERN t_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *value);
// Adds the message buffer's atoms as an atom array; -1 for an empty buffer.
ZUN_EXTERN t_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, void *binbuf);

// ---- Reading. An absent key gives -1 and leaves the outputs alone. Reading
// never changes the dictionary: a string value reads as the symbol of its
// text (cut to the symbol length) everywhere but in dictionary_getstring,
// dictionary_entryisstring, dictionary_getatoms_ext with convert 0 and the
// entries of dictionary_funall, and stays the whole string. Objects handed
// out stay the dictionary's; another thread may free them by changing the
// entry, so a dictionary shared between threads is read with copies
// (dictionary_copyatoms, dictionary_clone) or under the caller's own lock.
ZUN_EXTERN t_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value);
// The value converted as atom_getlong does (a symbol's text is parsed).
ZUN_EXTERN t_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value);
// The value converted as atom_getfloat does.
ZUN_EXTERN t_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value);
// A symbol value (a string's text as a symbol); -1 and the empty symbol for
// any other value.
ZUN_EXTERN t_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value);
// An object value of any class; -1 for other values.
ZUN_EXTERN t_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value);
// A value of class "dictionary"; -1 for other values.
ZUN_EXTERN t_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **value);
// A value of class "atomarray"; -1 for other values.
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
// Also stores def when the value is not a symbol.
ZUN_EXTERN t_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def);
// Copies *def (when non-null) on failure.
ZUN_EXTERN t_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, t_atom *def);
ZUN_EXTERN t_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, char *def);
// On failure *argv becomes def (*argc unchanged).
ZUN_EXTERN t_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, t_atom *def);
// The same as dictionary_getdefatoms: the atoms are not copied.
ZUN_EXTERN t_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, t_atom *def);

// ---- Tests and keys. dictionary_getkeys gives the keys in the order of a
// 59-slot table hashed by key address, dictionary_getkeys_ordered in the
// order of addition; both in a new array for dictionary_freekeys.
ZUN_EXTERN long dictionary_hasentry(t_dictionary *d, t_symbol *key);
// 1 when the key's value is a string object, else 0.
ZUN_EXTERN long dictionary_entryisstring(t_dictionary *d, t_symbol *key);
// 1 when the key's value is an atom array, else 0.
ZUN_EXTERN long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key);
// 1 when the key's value is a dictionary, else 0.
ZUN_EXTERN long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key);
// The number of entries; 0 for null.
ZUN_EXTERN t_atom_long dictionary_getentrycount(t_dictionary *d);
// The keys in table order in a new array that the caller frees with
// dictionary_freekeys (0 and null when empty); -1 for a null argument.
ZUN_EXTERN t_err dictionary_getkeys(t_dictionary *d, long *numkeys, t_symbol ***keys);
// As dictionary_getkeys, in order of addition.
ZUN_EXTERN t_err dictionary_getkeys_ordered(t_dictionary *d, long *numkeys, t_symbol ***keys);
// Frees an array of keys from dictionary_getkeys; null does nothing.
ZUN_EXTERN void dictionary_freekeys(t_dictionary *d, long numkeys, t_symbol **keys);

// ---- Removing and walking. dictionary_chuckentry leaves an object value alive.
ZUN_EXTERN t_err dictionary_deleteentry(t_dictionary *d, t_symbol *key);
// Removes the key's entry, leaving its object value to the caller; 0 or -1.
ZUN_EXTERN t_err dictionary_chuckentry(t_dictionary *d, t_symbol *key);
// Calls fun with each entry in order of addition, holding the dictionary's
// lock; the entry object is valid during the call only. fun may change the
// dictionary: entries it adds are not visited, entries it removes skipped.
ZUN_EXTERN void dictionary_funall(t_dictionary *d, t_dictionary_entryfun fun, void *arg);

// ---- Attributes of objects.
// Adds the value of the object's attribute under key (one atom as an atom, a
// list or array attribute as an atom array); objects in it stay the owner's.
ZUN_EXTERN t_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj);
// As dictionary_appendattribute; frozen nonzero adds the frozen value.
ZUN_EXTERN t_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attrname,
                                                   long frozen, t_object *obj);
// Sets the object's attribute to the key's value in d, or in its class's
// prototype when d is null or lacks the key; the setter's result, or -1.
ZUN_EXTERN t_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj);

// ---- Storage as JSON text and debug output.
// The dictionary as JSON text in a new handle that the caller frees; the
// writer's result, -1 for a null argument.
ZUN_EXTERN t_err dictionary_serializeblob(t_dictionary *d, t_handle *out);
// Replaces the entries by those of a JSON text of size bytes when it holds a
// dictionary (else d is left as it was); the reader's result, -1 for null.
ZUN_EXTERN t_err dictionary_deserializeblob(t_dictionary *d, long size, const char *text);
// Posts one line per entry (into nested values when recurse is set), to the
// console, or to standard output when console is nonzero.
ZUN_EXTERN void dictionary_dump(t_dictionary *d, long recurse, long console);
// Posts the dictionary as JSON text to the console.
ZUN_EXTERN void postdictionary(t_object *d);

// ---- Dictionary files (JSON text), by folder path identifier and file name
// (or path 0 and a full path name), through the file layer.
// A new dictionary (the caller frees it) read from the file, in *d. 0; -1
// when the file cannot be read or parsed, or holds a list and not a
// dictionary (each posted), -4 when it is too large.
ZUN_EXTERN t_err dictionary_read(const char *filename, short path, t_dictionary **d);
// Writes the dictionary as JSON text to a temporary file that then replaces
// the file; 0, or -1 with a message on the console.
ZUN_EXTERN t_err dictionary_write(t_dictionary *d, const char *filename, short path);

// ---- Copies, prototypes and box descriptions (main thread).
// A new dictionary (the caller frees it) with copies of the entries: owned
// objects cloned, referenced ones shared; null for null.
ZUN_EXTERN t_dictionary *dictionary_clone(t_dictionary *d);
// Copies, as dictionary_clone, the entries of src whose keys dst lacks; 0.
ZUN_EXTERN t_err dictionary_copyunique(t_dictionary *dst, t_dictionary *src);
// Copies the entries of the null-terminated keys that src has into dst; 0.
ZUN_EXTERN t_err dictionary_copyentries(t_dictionary *src, t_dictionary *dst, t_symbol **keys);
// The class's read-only prototype (its "prototype" extra, made on first
// request and owned by the class); null for a null class.
ZUN_EXTERN t_dictionary *dictionary_prototypefromclass(t_class *c);
// Copies the prototype entries that dst lacks, each value replaced by the
// current patcher's or the global object defaults where they have one; 0.
ZUN_EXTERN t_err dictionary_copyunique_defaults(t_dictionary *dst, t_class *c);
// A new dictionary (the caller frees it) from "@key values..." text; null
// when it cannot be made.
ZUN_EXTERN t_dictionary *dictionary_fromtext(const char *text);
// dictionary_fromtext of the formatted text (at most 4,095 bytes).
ZUN_EXTERN t_dictionary *dictionary_sprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZUN_EXTERN t_dictionary *dictionary_vsprintf(const char *fmt, va_list args);
// A new box description from box text: "newobj ..." as attribute text, any
// other text as a "newobj" box with that text.
ZUN_EXTERN t_dictionary *dictionary_fromboxtext(const char *text);
// Asks the patcher to make an object from the description ("newobject"); the
// new object (the patcher's), or null.
ZUN_EXTERN t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d);
// Makes an object in the patcher from box text; the object, or null.
ZUN_EXTERN t_object *newobject_fromboxtext(t_object *patcher, const char *text);
// Makes an object in the patcher from formatted "@key values..." text.
ZUN_EXTERN t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// Sets the object's attribute from the key of its name in d, else from the
// first key whose value fits the attribute's current value; the setter's
// result, or -1 when nothing fits.
ZUN_EXTERN t_err dictionary_applyattributes(t_dictionary *d, t_object *obj, t_symbol *attrname);
// Replaces argument placeholders in the key's atoms in place; 1 when any
// changed (the old atoms then in a new block at *oldargv that the caller
// frees with sysmem_freeptr, when asked for), else 0.
ZUN_EXTERN long dictionary_replaceargs(t_dictionary *d, t_symbol *key, long argc, t_atom *argv, char marker,
                                       long keepnames, long *oldargc, t_atom **oldargv);
