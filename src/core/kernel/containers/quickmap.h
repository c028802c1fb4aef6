// The two-way map: pairs of pointer-sized keys (symbols, objects or plain
// integers), each findable from the other. Both directions are hash tables
// that only reference what they hold. The timing library keeps its
// note-value names and tick counts in one.
#pragma once

#include "core/kernel/base/types.h"

struct hashtab;

// A two-way map (class "quickmap", name space "nobox").
struct _quickmap {
    t_object m_ob;
    struct hashtab *m_forward;   // key1 -> key2
    struct hashtab *m_reverse;   // key2 -> key1
};
typedef struct _quickmap t_quickmap;

// Makes the class with its messages and files it in "nobox"; later calls do
// nothing. quickmap_new makes it on first use too.
ZUN_EXTERN void quickmap_initclass(void);
// A new empty map, or null when memory runs out; freed with object_free,
// which frees both tables but nothing they hold.
ZUN_EXTERN t_quickmap *quickmap_new(void);
// Stores key1 -> key2 and key2 -> key1, each replacing an earlier entry of
// its key (so key2 then finds only the latest key1 paired with it).
ZUN_EXTERN void quickmap_add(t_quickmap *x, void *key1, void *key2);
// Removes key1 from the forward table and key2 from the reverse table, each
// on its own: the two need not have been paired.
ZUN_EXTERN void quickmap_drop(t_quickmap *x, void *key1, void *key2);
// Looks key1 up: 0 with *value set when found, else -1 (*value null).
ZUN_EXTERN t_err quickmap_lookup_key1(t_quickmap *x, void *key1, void **value);
// Looks key2 up: 0 with *value set when found, else -1 (*value null).
ZUN_EXTERN t_err quickmap_lookup_key2(t_quickmap *x, void *key2, void **value);
// With a nonzero flag the map takes no locks: one thread at a time only.
ZUN_EXTERN void quickmap_readonly(t_quickmap *x, long flag);
// The class's free method: frees both tables.
ZUN_EXTERN void quickmap_free(t_quickmap *x);
