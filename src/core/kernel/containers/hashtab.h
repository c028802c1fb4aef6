// The hash table: symbols to pointers, a kernel object of class "hashtab"
// whose slots are linked lists of "hashtab_entry" objects. Class tables,
// object extensions, registries and name spaces are hash tables.
//
// Every call may be made from any thread and accepts a null table (it then
// answers -1, 0 or null). The table has no lock of its own: each store,
// look-up or removal is one locked pass over its key's slot list, and the
// walks release the slot's lock around each call. Unless the table's flags
// (or an entry's) say ITEMFLAG_KEEP, ITEMFLAG_DATA or ITEMFLAG_MEMORY, the
// table owns its values: replacing or deleting an entry frees the old value
// with object_free (a memory value with sysmem_freeptr). Attached clients are
// told "hashtab_entry_new", "hashtab_entry_free" and "hashtab_free" unless
// ITEMFLAG_SILENT is set.
#pragma once

#include "core/kernel/containers/linklist.h"
#include "core/kernel/base/types.h"

struct hashtab_entry {
    t_object ob;
    t_symbol *key;           // the key, compared by address
    t_object *value;         // the stored pointer, an object unless the flags say otherwise
    long flags;              // ITEMFLAG_* for this entry alone
    struct hashtab *table;   // the table that holds it
};
typedef struct hashtab_entry t_hashtab_entry;

struct hashtab {
    t_object ob;
    long slotcount;          // always odd
    t_linklist **slots;      // slot lists, null until the first store into the slot
    long readonly;           // nonzero: slot lists are read-only (no locking)
    long flags;              // ITEMFLAG_* policy for the values, ITEMFLAG_SILENT
};
typedef struct hashtab t_hashtab;

// Callbacks: over entries (key, value and flags), over values, and a
// compare of two entries for the sorted walks.
typedef void (*t_hashtab_entryfun)(t_hashtab_entry *e, void *arg);
typedef void (*t_hashtab_valuefun)(t_object *value, void *arg);
typedef long (*t_hashtab_test)(void *value, void *arg);
typedef long (*t_hashtab_entrycmp)(void *a, void *b);

// The slot count a table gets when none is asked for.
ZUN_CONSTANT(long, HASHTAB_DEFAULT_SLOTS, 59);

// ---- Making, storing and looking up.
// A new empty table that the caller frees with object_free; slotcount 0 or
// less means HASHTAB_DEFAULT_SLOTS, an even count is made odd. Null when it
// cannot be made.
ZUN_EXTERN t_hashtab *hashtab_new(long slotcount);
// The class's free method: frees the entries and their values by the flags,
// then tells clients "hashtab_free". Free a table itself with object_free.
ZUN_EXTERN void hashtab_free(t_hashtab *x);
// Stores val under key with entry flags 0, replacing (and releasing by the
// flags) an older value; 0, -1 for a null table, -4 when no entry can be had
// (the caller then still owns val).
ZUN_EXTERN t_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *val);
// As hashtab_store, with the entry's own flags.
ZUN_EXTERN t_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *val, long flags);
// As hashtab_store, but a replaced value is never freed and the entry keeps its flags.
ZUN_EXTERN t_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *val);
// The key's value in *val (null when absent); 0, or -1 when absent or val is null.
ZUN_EXTERN t_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **val);
// The key's entry itself (the table's, not a copy) in *e; 0 or -1.
ZUN_EXTERN t_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **e);
// The key's value and entry flags (either pointer may be null; 0 and null
// when absent); 0 or -1.
ZUN_EXTERN t_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **val, long *flags);

// ---- Removing.
// Removes the key's entry, freeing its value by the flags; clients hear of it
// first. 0, or -1 when absent.
ZUN_EXTERN t_err hashtab_delete(t_hashtab *x, t_symbol *key);
// Removes the key's entry, leaving its value to the caller; 0 or -1.
ZUN_EXTERN t_err hashtab_chuckkey(t_hashtab *x, t_symbol *key);
// Removes every entry, freeing the values by the flags; 0 or -1.
ZUN_EXTERN t_err hashtab_clear(t_hashtab *x);
// Frees the table and its entries but none of the values; 0 or -1.
ZUN_EXTERN t_err hashtab_chuck(t_hashtab *x);

// ---- Size, keys and flags.
// The number of entries; 0 for a null table.
ZUN_EXTERN long hashtab_getsize(t_hashtab *x);
// The keys into the caller's array (*kc > 0 and *kv non-null: at most *kc of
// them) or a new block the caller frees with sysmem_freeptr; *kc gets the
// count. Always 0.
ZUN_EXTERN t_err hashtab_getkeys(t_hashtab *x, long *kc, t_symbol ***kv);
// Sets the read-only mark on the table and its slot lists (nonzero: no locking).
ZUN_EXTERN void hashtab_readonly(t_hashtab *x, long readonly);
// Sets the table's value policy (ITEMFLAG_*); set it before storing.
ZUN_EXTERN void hashtab_flags(t_hashtab *x, long flags);
// The table's value policy; 0 for a null table.
ZUN_EXTERN long hashtab_getflags(t_hashtab *x);
// Sets the key's entry flags; 0, or -1 when the key is absent.
ZUN_EXTERN t_err hashtab_keyflags(t_hashtab *x, t_symbol *key, long flags);
// The key's entry flags; 0 when absent.
ZUN_EXTERN long hashtab_getkeyflags(t_hashtab *x, t_symbol *key);

// ---- Walks, in slot order unless sorted.
// The first value that test(value, arg) accepts, in *o (null when none),
// under the slot's lock; 0, or -1 when none.
ZUN_EXTERN t_err hashtab_findfirst(t_hashtab *x, void **o, t_hashtab_test test, void *arg);
// Calls fun(entry, arg) for every entry; 0, or -1 for a null table or fun.
ZUN_EXTERN t_err hashtab_funall(t_hashtab *x, t_hashtab_entryfun fun, void *arg);
// Calls fun(value, arg) for every value that is a live object; 0 or -1.
ZUN_EXTERN t_err hashtab_objfunall(t_hashtab *x, t_hashtab_valuefun fun, void *arg);
// Sends the message with up to fifteen raw words to every value, as
// hashtab_entry_forward does; 0 or -1.
ZUN_EXTERN t_err hashtab_methodall(t_hashtab *x, t_symbol *s, ...);
// Appends every value to ll (made when null; the caller frees it) and
// returns that list; null when there was no list and nothing to add.
ZUN_EXTERN t_linklist *hashtab_tolinklist(t_hashtab *x, t_linklist *ll);
// Calls fun(entry, arg) for every entry in the order cmp gives (cmp(a, b)
// nonzero keeps a ahead; null: slot order); 0, -1, or -4 for no memory.
ZUN_EXTERN t_err hashtab_funall_sorted(t_hashtab *x, t_hashtab_entryfun fun, void *arg,
                                       t_hashtab_entrycmp cmp);
// As hashtab_funall_sorted over the entries of both tables together (y may be null).
ZUN_EXTERN t_err hashtab_merge_funall_sorted(t_hashtab *x, t_hashtab *y, t_hashtab_entryfun fun,
                                             void *arg, t_hashtab_entrycmp cmp);
// Posts the slot occupancy and its totals to the console.
ZUN_EXTERN void hashtab_print(t_hashtab *x);
// 1 when the entry's key is key (both non-null), else 0.
ZUN_EXTERN long entry_symcompare(t_hashtab_entry *e, t_symbol *key);

// ---- Entries.
// A new entry object (freed with object_free, which releases its value by
// the flags of the entry and its table); null when it cannot be made.
ZUN_EXTERN t_hashtab_entry *hashtab_entry_new(t_symbol *key, t_object *value, long flags,
                                              t_hashtab *table);
// The entry class's free method: frees the value as memory (ITEMFLAG_MEMORY),
// or as an object when live and not kept.
ZUN_EXTERN void hashtab_entry_free(t_hashtab_entry *e);
// Sends the message on to the entry's value (up to fifteen raw words); the
// method's result, null when the value is dead, data or memory.
ZUN_EXTERN void *hashtab_entry_forward(t_hashtab_entry *e, t_symbol *s, ...);
// Calls fun(value, arg) when the value is a live object.
ZUN_EXTERN void hashtab_entry_objfun(t_hashtab_entry *e, t_hashtab_valuefun fun, void *arg);

// Makes the classes "hashtab" and "hashtab_entry" (filed in "nobox" by the
// kernel's start-up); later calls do nothing. Main thread, at start-up.
ZUN_EXTERN void hashtab_init(void);
