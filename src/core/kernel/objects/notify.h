// Attachment and notification: clients attach to a registered object and
// hear, through their "notify" method, about the changes it announces; an
// object can also hear its own notifications, and a box object's reach its box.
// Attaching and detaching take the global timer region; notification calls
// the receivers on the sender's thread. Clients are not owned: a client that
// is freed is detached by the kernel.
#pragma once

#include "core/kernel/base/types.h"

// What a notification carries, in the order receivers are handed it.
struct notify_args {
    t_symbol *n_msg;        // the message
    t_symbol *n_name;       // the sender's registered name, or null
    t_object *n_sender;     // the object that notifies
    void *n_data;           // the sender's data; its meaning depends on the message
};
typedef struct notify_args t_notify_args;

// A receiver's "notify" method; its result is ignored.
typedef void *(*t_notifyfn)(void *x, t_symbol *name, t_symbol *msg, void *sender, void *data);

// Attaches the client to the object registered under the name (attaching an
// object to itself turns on its own notifications); returns that object, or
// null when the client is null or nothing is registered there.
ZUN_EXTERN void *object_attach(t_symbol *name_space, t_symbol *name, void *client);
// Detaches the client; 0, or -1 when the client is null, the name is not
// registered, or the object has no clients.
ZUN_EXTERN t_err object_detach(t_symbol *name_space, t_symbol *name, void *client);
// Attaches to a registered object given by pointer; -1 with an error on the
// console when it is not registered.
ZUN_EXTERN t_err object_attach_byptr(void *client, void *x);
// Detaches from an object given by pointer; -1 when it is not registered.
ZUN_EXTERN t_err object_detach_byptr(void *client, void *x);
// Registers the object under a fresh unique name in the name space first
// when it is not registered, then attaches as object_attach_byptr does.
ZUN_EXTERN t_err object_attach_byptr_register(void *client, void *x, t_symbol *name_space);
// Calls "notify" of the sender itself (when it listens to itself), of each
// live client, and then of its box; -1 for a null or dead sender, else 0. A
// receiver may free the sender: nothing of it is read afterwards.
ZUN_EXTERN t_err object_notify(void *sender, t_symbol *msg, void *data);
// The object's "notify" function, cached in its extension; null when none.
ZUN_EXTERN method object_obex_notify_get(void *x);
// Calls the receiver's "notify" with the arguments when it has one.
ZUN_EXTERN void object_obex_notify_fn(void *receiver, t_notify_args *args);

// Detaches a client from every object it is attached to; freeing an object
// calls it so that nothing notifies a client that is gone.
ZUN_EXTERN void object_detach_all(t_object *client);
