// Extension calls shared by the kernel's own files (object allocation and
// registration). Not offered to plug-ins; may change.
#pragma once

#include <cstddef>

#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/obex.h"

// An extension made in memory that the caller provides (obex_embedded_size
// bytes, 8-byte aligned, inside an object): object allocation gives a class
// with an extension offset its extension this way, at no cost of its own.
// obex_free ends it and leaves the memory to its owner.
size_t obex_embedded_size(void);
t_obex *obex_embed(void *mem);

// The object's extension, made when it has none, without the global region:
// only for an object no other thread can reach yet (one being allocated).
// Null when the object cannot hold one or memory ran out.
t_obex *object_obex_enforce_unshared(void *x);

// Makes the extension holder's class (filed in "nobox"); later calls do
// nothing.
void obex_container_init(void);

// The side record of the object's extension (what object_mobex_get
// answers), read in place for the calls made on every notification and
// attribute access. An extension starts with its side record; it lives at
// the class's offset or in the holder that comes first in the inlet chain
// (obex.cpp). x must be an object.
inline t_mobex *obex_mobex_of(void *x)
{
    const t_class *c = ob_class(x);
    void *ext;
    if (c->c_obexoffset)
        ext = *(void **)((char *)x + c->c_obexoffset);
    else if (c->c_tiny)
        return nullptr;
    else {
        const t_inlet *first = ((t_object *)x)->o_inlet;
        ext = first ? first->i_obex : nullptr;
    }
    return (t_mobex *)ext;
}

// The object's own attribute table (what object_obex_lookup answers for
// "attributes"), or null: the attribute calls ask it before every look-up
// of a class attribute.
inline struct hashtab *object_obex_attributes(void *x)
{
    t_mobex *m = x ? obex_mobex_of(x) : nullptr;
    return m ? (struct hashtab *)m->m_attributes : nullptr;
}
