// The dictionary's calls for the runtime's own loaders: a parsed document
// read element by element, each element of a list let go as soon as its
// reader is done with it. Not offered to plug-ins; may change. C++ only.
#pragma once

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
