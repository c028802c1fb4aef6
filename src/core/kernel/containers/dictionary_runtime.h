// The dictionary's calls for the runtime's own loaders: a parsed document
// read element by element, each element of a list let go as soon as its
// reader is done with it. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <cstdint>

#include "core/kernel/containers/dictionary.h"

// Marks the JSON document d was read from as read once: a reader done with
// an element of one of its lists may have it released at once, so that a
// large document does not keep every element it was built from. The
// document must have no other reader. Nothing for a dictionary not read
// from JSON text.
void dictionary_readonce(t_dictionary *d);
// Copies up to room of d's keys, in order of addition, into keys; the
// number of keys d has (more than room when they did not all fit), or -1
// for a null argument. Takes no memory: for readers of many small tables.
long dictionary_copykeys(t_dictionary *d, t_symbol **keys, long room);
// As dictionary_getatoms, except that atoms it would keep in a view of the
// entry are written into room when they fit (size atoms); the atoms are
// then the caller's room, valid as long as it is. For readers of many
// dictionaries read once, which need no view left behind.
t_err dictionary_getatoms_room(t_dictionary *d, t_symbol *key, t_atom *room, long size, long *argc, t_atom **argv);
// As dictionary_getatoms_room, except that no text is made a symbol: the
// atom of a text is left empty and texts[i] is its text, valid while the
// entry stands; texts[i] is null for every other atom. Fails when the atoms
// do not fit in room (size atoms and texts). For readers that look a text
// up without keeping it.
t_err dictionary_getatoms_texts(t_dictionary *d, t_symbol *key, t_atom *room, const char **texts, long size,
                                long *argc);
// An entry read by dictionary_getatoms_table: its atoms as
// dictionary_getatoms_room reads them into the entry's room. Left unset
// where nothing was read.
struct t_dictionary_read {
    t_err err;        // the read's result, ERR_NONE when the atoms are good
    long argc;
    t_atom *argv;
    t_atom room[4];
};
// A table of at most 64 keys that a reader asks of many small
// dictionaries, with an index by address, built once (its keys are
// symbols, which live as long as the process).
struct t_dictionary_keytable {
    t_symbol *keys[64];
    long count;
    unsigned char index[128];   // position plus one by the key's hash; 0 marks a free cell

    static unsigned hash(const t_symbol *key)
    {
        return (unsigned)((((uintptr_t)key >> 3) * 0x9E3779B97F4A7C15ull) >> 57);
    }
    // The key's place in the table, or -1.
    long find(const t_symbol *key) const
    {
        for (unsigned i = hash(key);; i = (i + 1) & 127) {
            if (!index[i])
                return -1;
            if (keys[index[i] - 1] == key)
                return index[i] - 1;
        }
    }
};
// Makes the table of the n keys (at most 64, no repeats); false when they
// are too many.
bool dictionary_keytable_init(t_dictionary_keytable *table, t_symbol *const *keys, long n);
// Visits d's entries once, under one lock, for the keys of the table: bit i
// of the result is set when d has table->keys[i], and when bit i of wanted
// is set too, out[i] is read (only those are set).
// For readers of many small dictionaries who ask the same keys of each.
uint64_t dictionary_getatoms_table(t_dictionary *d, const t_dictionary_keytable *table, uint64_t wanted,
                                   t_dictionary_read *out);
// The elements of the list under key: a single value counts as one; 0 when
// the entry is missing.
long dictionary_elementcount(t_dictionary *d, t_symbol *key);
// Element i of the list under key (the single value as element 0) when it
// is a dictionary, made one where it is still a table of the document;
// null otherwise. It stays the list's. Main thread.
t_dictionary *dictionary_elementdictionary(t_dictionary *d, t_symbol *key, long i);
// The dictionary under entry in element i of the list under key, made one
// where it is still a table of the document, while the element itself stays
// a table; null when the element is not such a table (an element made a
// dictionary already included) or holds no dictionary under entry. It stays
// the element's. Main thread.
t_dictionary *dictionary_elemententry(t_dictionary *d, t_symbol *key, long i, t_symbol *entry);
// The reader is done with element i of the list under key: in a document
// read once the element is released and left empty; otherwise nothing.
void dictionary_elementdone(t_dictionary *d, t_symbol *key, long i);
