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
// The elements of the list under key: a single value counts as one; 0 when
// the entry is missing.
long dictionary_elementcount(t_dictionary *d, t_symbol *key);
// Element i of the list under key (the single value as element 0) when it
// is a dictionary, made one where it is still a table of the document;
// null otherwise. It stays the list's. Main thread.
t_dictionary *dictionary_elementdictionary(t_dictionary *d, t_symbol *key, long i);
// The reader is done with element i of the list under key: in a document
// read once the element is released and left empty; otherwise nothing.
void dictionary_elementdone(t_dictionary *d, t_symbol *key, long i);
