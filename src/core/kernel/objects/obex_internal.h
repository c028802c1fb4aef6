// Extension calls shared by the kernel's own files (object allocation and
// registration). Not offered to plug-ins; may change.
#pragma once

#include <cstddef>

#include "core/kernel/objects/obex.h"

// An extension made in memory that the caller provides (obex_embedded_size
// bytes, 8-byte aligned, inside an object): object allocation gives a class
// with an extension offset its extension this way, at no cost of its own.
// obex_free ends it and leaves the memory to its owner.
size_t obex_embedded_size(void);
t_obex *obex_embed(void *mem);

// Makes the extension holder's class (filed in "nobox"); later calls do
// nothing.
void obex_container_init(void);

// The object's own attribute table (what object_obex_lookup answers for
// "attributes"), or null: the attribute calls ask it before every look-up
// of a class attribute.
struct hashtab *object_obex_attributes(void *x);
