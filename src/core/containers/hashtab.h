// The hash table: symbols to pointers, a kernel object of class "hashtab"
// whose slots are linked lists of "hashtab_entry" objects. Class tables,
// object extensions, registries and name spaces are hash tables.
#pragma once

#include "core/containers/linklist.h"
#include "core/base/types.h"

struct hashtab_entry {
    t_object ob;
    t_symbol *key;
    t_object *value;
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
constexpr long HASHTAB_DEFAULT_SLOTS = 59;

ZUN_EXTERN t_hashtab *hashtab_new(long slotcount);
ZUN_EXTERN void hashtab_free(t_hashtab *x);
ZUN_EXTERN t_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *val);
ZUN_EXTERN t_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *val, long flags);
ZUN_EXTERN t_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *val);
ZUN_EXTERN t_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **val);
ZUN_EXTERN t_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **e);
ZUN_EXTERN t_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **val, long *flags);
ZUN_EXTERN t_err hashtab_delete(t_hashtab *x, t_symbol *key);
ZUN_EXTERN t_err hashtab_chuckkey(t_hashtab *x, t_symbol *key);
ZUN_EXTERN t_err hashtab_clear(t_hashtab *x);
ZUN_EXTERN t_err hashtab_chuck(t_hashtab *x);
ZUN_EXTERN long hashtab_getsize(t_hashtab *x);
ZUN_EXTERN t_err hashtab_getkeys(t_hashtab *x, long *kc, t_symbol ***kv);
ZUN_EXTERN void hashtab_readonly(t_hashtab *x, long readonly);
ZUN_EXTERN void hashtab_flags(t_hashtab *x, long flags);
ZUN_EXTERN long hashtab_getflags(t_hashtab *x);
ZUN_EXTERN t_err hashtab_keyflags(t_hashtab *x, t_symbol *key, long flags);
ZUN_EXTERN long hashtab_getkeyflags(t_hashtab *x, t_symbol *key);
ZUN_EXTERN t_err hashtab_findfirst(t_hashtab *x, void **o, t_hashtab_test test, void *arg);
ZUN_EXTERN t_err hashtab_funall(t_hashtab *x, t_hashtab_entryfun fun, void *arg);
ZUN_EXTERN t_err hashtab_objfunall(t_hashtab *x, t_hashtab_valuefun fun, void *arg);
ZUN_EXTERN t_err hashtab_methodall(t_hashtab *x, t_symbol *s, ...);
ZUN_EXTERN t_linklist *hashtab_tolinklist(t_hashtab *x, t_linklist *ll);
ZUN_EXTERN t_err hashtab_funall_sorted(t_hashtab *x, t_hashtab_entryfun fun, void *arg,
                                       t_hashtab_entrycmp cmp);
ZUN_EXTERN t_err hashtab_merge_funall_sorted(t_hashtab *x, t_hashtab *y, t_hashtab_entryfun fun,
                                             void *arg, t_hashtab_entrycmp cmp);
ZUN_EXTERN void hashtab_print(t_hashtab *x);
ZUN_EXTERN long entry_symcompare(t_hashtab_entry *e, t_symbol *key);

// Entries.
ZUN_EXTERN t_hashtab_entry *hashtab_entry_new(t_symbol *key, t_object *value, long flags,
                                              t_hashtab *table);
ZUN_EXTERN void hashtab_entry_free(t_hashtab_entry *e);
// Sends the message on to the entry's value (up to fifteen raw words).
ZUN_EXTERN void *hashtab_entry_forward(t_hashtab_entry *e, t_symbol *s, ...);
ZUN_EXTERN void hashtab_entry_objfun(t_hashtab_entry *e, t_hashtab_valuefun fun, void *arg);

// Makes the classes "hashtab" and "hashtab_entry" (filed in "nobox" by the
// kernel's start-up).
ZUN_EXTERN void hashtab_init(void);
