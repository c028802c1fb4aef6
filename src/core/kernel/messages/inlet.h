// Inlets: the extra entry points of an object beyond the object itself.
// The record is shared with the extension holder that sits first in an
// object's inlet chain until the object gets a real inlet. Inlets are made
// and freed with their owner, on the thread that makes the owner (the main
// thread for boxes); messages arrive on any thread that sends them. An
// inlet belongs to its owner, which frees it when it is freed.
#pragma once

#include "core/kernel/base/types.h"

struct dll;

// One inlet. Its class has the short object header (method list and check
// word only), so the record starts with those two words.
struct inlet {
    struct messlist *i_messlist;  // entry 1 of the class's method list
    t_ptr_uint i_magic;           // OBJECT_MAGIC while alive
    t_object *i_who;              // receiver whose method is called
    t_object *i_owner;            // the object the inlet belongs to
    t_symbol *i_type;             // accepted type, or null for any message
    method i_fn;                  // the receiver's cached method for the type
    struct inlet *i_next;         // the owner's next inlet
    struct dll *i_dll;            // incoming connections
    short i_xpos;                 // horizontal offset within the box
    void *i_obex;                 // the owner's extension when carried here, else null
};
typedef struct inlet t_inlet;

// Making and freeing inlets. c_inlet_new puts the inlet first in the
// owner's list, inlet_append last; a null owner makes a stand-alone inlet.
// methodname names the receiver's method that a typed inlet calls.
ZUN_EXTERN t_inlet *c_inlet_new(void *owner, void *receiver, t_symbol *type, t_symbol *methodname);
ZUN_EXTERN t_inlet *inlet_append(void *owner, void *receiver, t_symbol *type, t_symbol *methodname);
// The class's free method (freeobject calls it): removes the incoming
// connections, unlinks the inlet from its owner and hands the extension it
// carried to the next inlet.
ZUN_EXTERN void inlet_free(t_inlet *x);

// The old creators, all first in the owner's list: an inlet for any
// message (null name) or one message; one that delivers to another
// receiver, renaming the message it accepts; numbered "in1".."in9" and
// "ft1".."ft9" inlets (null, with an error, for a number outside 1..9).
ZUN_EXTERN t_inlet *inlet_new(void *owner, const char *s);
ZUN_EXTERN t_inlet *inlet4(void *owner, void *receiver, const char *s, const char *s1);
ZUN_EXTERN t_inlet *intin(void *owner, short n);
ZUN_EXTERN t_inlet *floatin(void *owner, short n);

// Counting and numbering: inlet 0 is the object itself (unless its class
// has the no-inlet flag).
// The number of inlets.
ZUN_EXTERN long inlet_count(t_object *x);
// Inlet n: the object itself for 0, else the inlet record; null past the end.
ZUN_EXTERN void *inlet_nth(t_object *x, long n);
// The position of an inlet record in its owner's chain, from 0 (0 for anything else).
ZUN_EXTERN long inlet_ordinal(void *x);

// Changes the receiver of the inlet's messages.
ZUN_EXTERN void inlet_to(t_inlet *x, void *receiver);
// Makes the inlet the one that feeds its receiver, which must be an outlet.
ZUN_EXTERN void inlet_chain(t_inlet *x);
// The class "inlet", made on first use.
ZUN_EXTERN t_class *inlet_getclass(void);

// Connections: whether an outlet of this type may connect (0 accept,
// 1 refuse), and the record of incoming connections (a node when a cord
// was made, null when it was removed).
ZUN_EXTERN long inlet_checkin(t_inlet *x, t_symbol *type);
ZUN_EXTERN void inlet_notify(t_inlet *x, struct outlet *o, struct dll *node);
// Posts "inlet:" and the objects whose cords lead to the inlet.
ZUN_EXTERN void inlet_print(t_inlet *x);
