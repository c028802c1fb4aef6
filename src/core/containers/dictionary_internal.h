// Dictionary helpers shared by the dictionary's files: the class records and
// the value helpers for string and atom array objects.
#pragma once

#include "core/containers/dictionary.h"

extern t_class *g_dictionary_class;
extern t_class *g_dictionary_entry_class;

// The class name of an object the caller holds alive (an owned value), read
// without asking the liveness registry.
inline t_symbol *owned_classname(const t_object *o)
{
    return o ? ob_class(o)->c_sym : nullptr;
}

// The entry of a key, or null.
t_dictionary_entry *dictionary_findentry(t_dictionary *d, t_symbol *key);
// Adds an entry holding a copy of the value: an owned object value is
// cloned (with the caller's label in the message when it cannot be), a
// shared one stays shared with the same flags.
void dictionary_copyentry_labelled(t_dictionary *dst, t_dictionary_entry *e, const char *label);

