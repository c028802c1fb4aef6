// Not offered to plug-ins; may change. The look-up memo of a read-only hash
// table (hashtab.cpp): the entry found for each key asked for lately, or
// that there is none, with the count of changes the table had made when it
// was found. A memo answers only while that count is still the table's, so
// that every store, removal or clear ends what it remembered.
//
// Read-only tables are read without a lock from any thread, so readers fill
// the memo side by side: each cell is written under its own sequence count
// and a reader takes only what it read whole. A cell another reader is
// writing is passed by, never waited for.
#pragma once

#include <cstdint>

#include "core/kernel/containers/hashtab.h"

struct HashtabLookupMemo;

// A memo sized for a table of that many entries; null when memory ran out.
HashtabLookupMemo *lookupmemo_new(long entries);
void lookupmemo_free(HashtabLookupMemo *x);
// True when the memo knows the key at that count of changes, with the entry
// (null: the table holds none) in *entry.
bool lookupmemo_find(const HashtabLookupMemo *x, const t_symbol *key, uint64_t changes, t_hashtab_entry **entry);
// Remembers the entry (or null) the table held for the key at that count.
void lookupmemo_fill(HashtabLookupMemo *x, const t_symbol *key, uint64_t changes, t_hashtab_entry *entry);
