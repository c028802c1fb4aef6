// Attachment and notification: clients attach to a registered object and
// hear, through their "notify" method, about the changes it announces; an
// object can also hear its own notifications, and a box object's reach its box.
#pragma once

#include "core/base/types.h"

// What a notification carries, in the order receivers are handed it.
struct notify_args {
    t_symbol *n_msg;        // the message
    t_symbol *n_name;       // the sender's registered name, or null
    t_object *n_sender;
    void *n_data;
};
typedef struct notify_args t_notify_args;

// A receiver's "notify" method.
typedef void *(*t_notifyfn)(void *x, t_symbol *name, t_symbol *msg, void *sender, void *data);

ZUN_EXTERN void *object_attach(t_symbol *name_space, t_symbol *name, void *client);
ZUN_EXTERN t_err object_detach(t_symbol *name_space, t_symbol *name, void *client);
ZUN_EXTERN t_err object_attach_byptr(void *client, void *x);
ZUN_EXTERN t_err object_detach_byptr(void *client, void *x);
ZUN_EXTERN t_err object_attach_byptr_register(void *client, void *x, t_symbol *name_space);
ZUN_EXTERN t_err object_notify(void *sender, t_symbol *msg, void *data);
ZUN_EXTERN method object_obex_notify_get(void *x);
ZUN_EXTERN void object_obex_notify_fn(void *receiver, t_notify_args *args);

// Detaches a client from every object it is attached to; freeing an object
// calls it so that nothing notifies a client that is gone.
ZUN_EXTERN void object_detach_all(t_object *client);
