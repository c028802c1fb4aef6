// Object extensions: the per-object table of kernel and class data (instance
// attributes, the patcher and box of a box object, the dump outlet...) with
// its side record of registration, notification and reference counting.
// An extension lives at the class's extension offset, or in a holder first
// in the object's inlet chain; it is made on demand and freed with the
// object. Flags and the reference count are atomic; making an extension
// takes the global timer region, so any thread may ask for one.
#pragma once

#include "core/kernel/base/types.h"

struct hashtab;
struct inlet;

// Flags of the side record.
enum ZUN_ENUM_TYPE(uint32_t) {
    OBEX_FLAG_AUTOSTIMULATE = 0x1,  // the object receives its own notifications
    OBEX_FLAG_REGISTERED = 0x2,
    OBEX_FLAG_HAS_CLIENTS = 0x4,
};

// The cached "notify" method until it has been looked up.
#define OBEX_NOTIFY_UNKNOWN ((method)(t_ptr_int)'J')

// The side record of an extension. Flags and the reference count change
// atomically; the rest changes inside the global timer region. The two
// 32-bit words lie side by side, so that the record has no gaps (every box
// holds one).
struct mobex {
    uint32_t m_flags;          // OBEX_FLAG_*
    int32_t m_refcount;        // 1 when the extension is made
    t_symbol *m_namespace;     // of the registration, null when not registered
    t_symbol *m_name;          // registered name, null when not registered
    method m_notify;           // OBEX_NOTIFY_UNKNOWN, then the method or null
    t_object *m_attributes;    // quick slot "attributes" (also in the table)
    t_object *m_patcher;       // quick slot "#P" (slot only)
    t_object *m_box;           // quick slot "#B" (slot only)
    t_object *m_time;          // quick slot "time" (also in the table)
};
typedef struct mobex t_mobex;

// An extension: opaque outside obex.cpp.
struct obex;
typedef struct obex t_obex;

// ---- Making and freeing extensions.
// A new, unattached extension (reference count 1), or null; obex_free frees one.
ZUN_EXTERN t_obex *obex_new(void);
ZUN_EXTERN void obex_free(t_obex *x);
// The object's extension, or null when it has none.
ZUN_EXTERN t_obex *object_obex_get(void *x);
// Attaches an extension (null detaches); 0, or -1 when the object cannot hold
// one or, without an extension offset, already holds another (with an error).
ZUN_EXTERN t_err object_obex_set(void *x, t_obex *ext);
// The object's extension, made first when it has none; null when the object
// cannot hold one (short header without offset) or memory runs out.
ZUN_EXTERN t_obex *object_obex_enforce(void *x);
// Detaches and frees the object's extension; 0 also when it has none, -1
// (with a note on standard output) when the slot does not hold one.
ZUN_EXTERN t_err object_obex_free(void *x);

// ---- The table of per-object data (the table owns what it holds, unless
// the flags say otherwise; "#P" and "#B" live in quick slots only).
// Store val under key, making the extension on demand; 0, or -1.
ZUN_EXTERN t_err object_obex_store(void *x, t_symbol *key, t_object *val);
ZUN_EXTERN t_err object_obex_storeflags(void *x, t_symbol *key, t_object *val, long flags);
// *val gets what is stored under key (null when nothing); 0, or -1 when
// there is no extension or no such key.
ZUN_EXTERN t_err object_obex_lookup(void *x, t_symbol *key, t_object **val);
// Removes key without freeing its value; 0, or -1.
ZUN_EXTERN t_err object_obex_chuck(void *x, t_symbol *key);
// Stores val under key in the table kept under kind (made on first use);
// 0, -2 for a null argument, -1 when no table can be had.
ZUN_EXTERN t_err object_sticky(void *x, t_symbol *kind, t_symbol *key, t_object *val);
// Deletes key from the kind's table, or the whole table for a null key or
// "all"; the deletion's result, -1 when there is no such table.
ZUN_EXTERN t_err object_sticky_clear(void *x, t_symbol *kind, t_symbol *key);
// Sends the message out of the object's dump outlet; 0, or the look-up's
// result when it has none.
ZUN_EXTERN t_err object_obex_dumpout(void *x, t_symbol *s, long ac, t_atom *av);
// The "sendbox" method: sends the message named by the first atom, with the
// rest, to the object's box; -1 when there is no box or no message name.
ZUN_EXTERN t_err object_sendbox(void *x, t_symbol *s, long ac, t_atom *av);

// ---- The side record.
// The object's side record, or null when it has no extension.
ZUN_EXTERN t_mobex *object_mobex_get(void *x);
// Its flags (0 without an extension), and whether the registered flag is set.
ZUN_EXTERN long object_obex_flags_get(void *x);
ZUN_EXTERN long object_obex_registered_get(void *x);
// Set or clear one flag; 0, or -1 without an extension (the self-notification
// flag makes one).
ZUN_EXTERN t_err object_obex_registered_set(void *x, long on);
ZUN_EXTERN t_err object_obex_has_clients_set(void *x, long on);
ZUN_EXTERN t_err object_obex_autostimulate_set(void *x, long on);
// Read or write the registration's name space and name; -1 without an extension.
ZUN_EXTERN t_err object_obex_regname_get(void *x, t_symbol **name_space, t_symbol **name);
ZUN_EXTERN t_err object_obex_regname_set(void *x, t_symbol *name_space, t_symbol *name);

// ---- References: each retain needs a release (or an object_free).
// Adds a reference (making the extension); -1 when none can be had.
ZUN_EXTERN t_err object_retain(void *x);
// Drops a reference and frees the object when none is left; -1 without an extension.
ZUN_EXTERN t_err object_release(void *x);
// Drops a reference; 1 when none is left (or there is no extension), else 0.
ZUN_EXTERN long object_release_canfree(void *x);
// 1 when no reference is held (or there is no extension), else 0.
ZUN_EXTERN long object_canfree(void *x);

// The holder that carries an extension first in the inlet chain of an
// object that has no inlet of its own yet.
ZUN_EXTERN struct inlet *obex_container_new(t_object *owner);
