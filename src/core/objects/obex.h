// Object extensions: the per-object table of kernel and class data (instance
// attributes, the patcher and box of a box object, the dump outlet...) with
// its side record of registration, notification and reference counting.
#pragma once

#include "core/base/types.h"

struct hashtab;
struct inlet;

// Flags of the side record.
enum : uint32_t {
    OBEX_FLAG_AUTOSTIMULATE = 0x1,  // the object receives its own notifications
    OBEX_FLAG_REGISTERED = 0x2,
    OBEX_FLAG_HAS_CLIENTS = 0x4,
};

// The cached "notify" method until it has been looked up.
#define OBEX_NOTIFY_UNKNOWN ((method)(t_ptr_int)'J')

// The side record of an extension. Flags and the reference count change
// atomically; the rest changes inside the global timer region.
struct mobex {
    uint32_t m_flags;
    t_symbol *m_namespace;     // of the registration, null when not registered
    t_symbol *m_name;          // registered name, null when not registered
    method m_notify;           // OBEX_NOTIFY_UNKNOWN, then the method or null
    t_object *m_attributes;    // quick slot "attributes" (also in the table)
    t_object *m_patcher;       // quick slot "#P" (slot only)
    t_object *m_box;           // quick slot "#B" (slot only)
    t_object *m_time;          // quick slot "time" (also in the table)
    int32_t m_refcount;        // 1 when the extension is made
};
typedef struct mobex t_mobex;

// An extension: opaque outside obex.cpp.
struct obex;
typedef struct obex t_obex;

// Making and freeing extensions.
ZUN_EXTERN t_obex *obex_new(void);
ZUN_EXTERN void obex_free(t_obex *x);
// An extension made in memory that the caller provides (obex_embedded_size
// bytes, 8-byte aligned, inside an object): object allocation gives a class
// with an extension offset its extension this way, at no cost of its own.
// obex_free ends it and leaves the memory to its owner.
size_t obex_embedded_size(void);
t_obex *obex_embed(void *mem);
ZUN_EXTERN t_obex *object_obex_get(void *x);
ZUN_EXTERN t_err object_obex_set(void *x, t_obex *ext);
ZUN_EXTERN t_obex *object_obex_enforce(void *x);
ZUN_EXTERN t_err object_obex_free(void *x);

// The table of per-object data.
ZUN_EXTERN t_err object_obex_store(void *x, t_symbol *key, t_object *val);
ZUN_EXTERN t_err object_obex_storeflags(void *x, t_symbol *key, t_object *val, long flags);
ZUN_EXTERN t_err object_obex_lookup(void *x, t_symbol *key, t_object **val);
ZUN_EXTERN t_err object_obex_chuck(void *x, t_symbol *key);
ZUN_EXTERN t_err object_sticky(void *x, t_symbol *kind, t_symbol *key, t_object *val);
ZUN_EXTERN t_err object_sticky_clear(void *x, t_symbol *kind, t_symbol *key);
ZUN_EXTERN t_err object_obex_dumpout(void *x, t_symbol *s, long ac, t_atom *av);
ZUN_EXTERN t_err object_sendbox(void *x, t_symbol *s, long ac, t_atom *av);

// The side record.
ZUN_EXTERN t_mobex *object_mobex_get(void *x);
ZUN_EXTERN long object_obex_flags_get(void *x);
ZUN_EXTERN long object_obex_registered_get(void *x);
ZUN_EXTERN t_err object_obex_registered_set(void *x, long on);
ZUN_EXTERN t_err object_obex_has_clients_set(void *x, long on);
ZUN_EXTERN t_err object_obex_autostimulate_set(void *x, long on);
ZUN_EXTERN t_err object_obex_regname_get(void *x, t_symbol **name_space, t_symbol **name);
ZUN_EXTERN t_err object_obex_regname_set(void *x, t_symbol *name_space, t_symbol *name);

// References: each retain needs a release (or an object_free).
ZUN_EXTERN t_err object_retain(void *x);
ZUN_EXTERN t_err object_release(void *x);
ZUN_EXTERN long object_release_canfree(void *x);
ZUN_EXTERN long object_canfree(void *x);

// The holder that carries an extension first in the inlet chain of an
// object that has no inlet of its own yet.
ZUN_EXTERN struct inlet *obex_container_new(t_object *owner);
// Makes the holder's class (filed in "nobox"); later calls do nothing.
void obex_container_init(void);
