// Named hubs: objects that share a name talk without cords. Each name in use
// has one hub (class "through") bound to the name's symbol; send objects
// hand it messages, and its outlet feeds the outlet of every receive object
// of the name; value objects of the name share the message the hub stores.
// Receivers that run under another scheduler are fed by a peer hub kept by
// the main hub for that scheduler: a message sent from a thread with a
// scheduler of its own reaches them through a zero-delay one-shot on their
// scheduler, everything else at once on the sender's thread.
//
// Hubs are made, joined, left and freed on the main thread; messages may be
// sent through them from any thread, while receivers come and go: a send
// from another thread than the main one delivers inside the global timer
// region, so its receivers must not wait there for the main thread.
#pragma once

#include "core/kernel/base/types.h"

struct _scheduler;
struct linklist;

// A hub. The main hub of a name is the symbol's bound object; its peers are
// bound to nothing.
struct _through {
    t_object t_ob;
    struct outlet *t_out;          // feeds the receivers; declared for no message
    t_symbol *t_name;
    long t_usecount;               // main hub: its send, receive and value objects; peer: its receivers
    long t_count;                  // atoms of the stored value
    t_atom *t_atoms;               // the stored value; owned, null when empty
    struct _scheduler *t_sched;    // null for the main hub, the peer's scheduler
    struct linklist *t_peers;      // peer hubs, at most one per scheduler; owns them; null until needed
};
typedef struct _through t_through;

// Bits of the flags of a delivery.
enum ZUN_ENUM_TYPE(long) {
    THROUGH_FLAG_SAMESCHEDULER = 1,   // hubs of other schedulers than the sender's drop the message
};

// The main hub of the name, made and bound when the name is free, with its
// use count raised; null after "%s: already exists" when the name is bound
// to an object of another class.
ZUN_EXTERN t_through *through_new(t_symbol *name);
// Lowers the use count; the last user frees the hub, which unbinds the name
// and frees its stored value and peers.
ZUN_EXTERN void through_detach(t_through *x);
// Connects the receiver (a receive object's outlet) to the hub's outlet, or,
// with a scheduler, to the outlet of the hub's peer for it, made when needed.
ZUN_EXTERN void through_add(t_through *x, struct _scheduler *sched, t_object *receiver);
// Disconnects what through_add connected; a peer left without receivers is freed.
ZUN_EXTERN void through_rm(t_through *x, struct _scheduler *sched, t_object *receiver);
// The hub's peer for the scheduler, or null.
ZUN_EXTERN t_through *through_findpeer(t_through *x, struct _scheduler *sched);
// Replaces the stored value by room for count atoms, which the caller fills;
// null (and an empty value) when count is 0 or memory ran short.
ZUN_EXTERN t_atom *through_newdata(t_through *x, long count);
// Delivers a message from a sender running under sched: the hub, then each
// peer, sends it at once unless the sender is off the main thread and the
// peer's scheduler differs from sched (then a zero-delay one-shot on the
// peer's scheduler sends a copy, or with THROUGH_FLAG_SAMESCHEDULER it is
// dropped); the watcher, when given, hears "handlesend". Any thread.
ZUN_EXTERN void through_scheduler_sendit(t_through *x, struct _scheduler *sched, t_object *watcher, long flags,
                                         t_symbol *s, long argc, t_atom *argv);
// The same for "bang", "int", "float", "list" and any other message.
ZUN_EXTERN void through_scheduler_bang(t_through *x, struct _scheduler *sched, t_object *watcher, long flags);
ZUN_EXTERN void through_scheduler_int(t_through *x, struct _scheduler *sched, t_object *watcher, long flags,
                                      t_atom_long n);
ZUN_EXTERN void through_scheduler_float(t_through *x, struct _scheduler *sched, t_object *watcher, long flags,
                                        double f);
ZUN_EXTERN void through_scheduler_list(t_through *x, struct _scheduler *sched, t_object *watcher, long flags,
                                       long argc, t_atom *argv);
ZUN_EXTERN void through_scheduler_anything(t_through *x, struct _scheduler *sched, t_object *watcher,
                                           long flags, t_symbol *s, long argc, t_atom *argv);
// 1 when the object is a hub, else 0.
ZUN_EXTERN long through_is(t_object *x);

// send ("send", "s") to the named hub; receive ("receive", "r") from it
// (without a name: one inlet for "set", receiving nothing meanwhile); value
// ("value", "v"; the name first, then an optional initial value). Null when
// the name is taken by another kind of object.
ZUN_EXTERN void *send_new(t_symbol *name);
ZUN_EXTERN void *receive_new(t_symbol *name);
ZUN_EXTERN void *value_new(t_symbol *s, long argc, t_atom *argv);

// The set-up functions of the classes, run by the first constructor call.
ZUN_EXTERN void c_through(void *ignored);
ZUN_EXTERN void c_send(void *ignored);
ZUN_EXTERN void c_receive(void *ignored);
ZUN_EXTERN void c_value(void *ignored);
