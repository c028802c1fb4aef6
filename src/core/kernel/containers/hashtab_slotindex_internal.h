// Not offered to plug-ins; may change. The index that a hash table keeps of
// a slot list grown long (hashtab.cpp): key to the list element holding the
// key's entry, so that a store, look-up or removal in a table holding far
// more entries than slots finds its entry without walking the list. The
// slot's lock guards the index as it guards the list.
#pragma once

#include "core/kernel/containers/linklist.h"

struct HashtabSlotIndex;

// An index of every entry in the slot list (the caller holds its lock);
// null when memory ran out.
HashtabSlotIndex *slotindex_new(t_linklist *l);
void slotindex_free(HashtabSlotIndex *x);
// The element that holds the key's entry, or null.
t_llelem *slotindex_find(const HashtabSlotIndex *x, const t_symbol *key);
// Adds an entry appended to the list; false when memory ran out (the index
// then no longer covers the list and must be dropped).
bool slotindex_add(HashtabSlotIndex *x, const t_symbol *key, t_llelem *e);
// Forgets the key's entry, unlinked from the list.
void slotindex_remove(HashtabSlotIndex *x, const t_symbol *key);
