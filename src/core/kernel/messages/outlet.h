// Outlets and patch cords: the sending end of every cord, the connection
// nodes that make up an outlet's delivery list, connecting and disconnecting,
// and the sends every object uses to pass messages on. Outlets are made and
// freed with their owner (freeing the owner frees them); connection lists
// change only inside the global timer region, so cords may be made and
// removed from any thread. Any thread may send: each send runs the
// per-thread stack guard and delivers on the sending thread, in the order of
// the connection list.
#pragma once

#include "core/kernel/base/types.h"

// One connection (a patch cord), a node of an outlet's delivery list. The
// same node class keeps the incoming connections of an inlet; there the
// receiver slot holds the sending outlet's node and the method slot the
// sending outlet itself.
// The fields a send reads come first, together after the header.
struct dll {
    t_object d_ob;           // object header (its extension holds the monitors)
    struct dll *d_next;      // toward the end of the list, null at the end
    t_object *d_who;         // receiver at the other end of the cord
    method d_fn;             // receiver's method for a typed outlet's message
    uint32_t d_flags;        // DLL_FLAG_*
    struct dll *d_prev;      // toward the head, null at the head
};
typedef struct dll t_dll;

// Entry flags of a connection.
enum ZUN_ENUM_TYPE(uint32_t) {
    DLL_FLAG_MONITOR = 0x1,  // a watchpoint hears every message on the cord
    DLL_FLAG_BREAK = 0x2,    // the message debugger stops before delivery
};

// An outlet. Its class has the short object header, so the record starts
// with the method list and the check word.
struct outlet {
    struct messlist *o_messlist;  // entry 1 of the class's method list
    t_ptr_uint o_magic;      // OBJECT_MAGIC while alive
    struct dll *o_dll;       // connections, in delivery order
    t_object *o_owner;       // null for a free-standing outlet
    t_symbol *o_type;        // typed outlets cache the receiver's method
    struct inlet *o_chain;   // the inlet that feeds this outlet, if any
    struct outlet *o_next;   // the owner's next outlet
    short o_xpos;            // horizontal offset within the box
    unsigned char o_flags;   // OUTLET_FLAG_*
    void *o_cache[2];        // reset by every connect and disconnect
};
typedef struct outlet t_outlet;

// Outlet flags.
enum ZUN_ENUM_TYPE(unsigned char) {
    OUTLET_FLAG_DISABLED = 0x10,   // honoured by outlet_disint only
};

// ---- Creation and look-up.
// A new outlet of the type (null: untyped), first in the owner's list
// (c_outlet_new) or last (outlet_append); free-standing for a null owner.
ZUN_EXTERN t_outlet *c_outlet_new(t_object *owner, t_symbol *type);
ZUN_EXTERN t_outlet *outlet_append(t_object *owner, void *ignored, t_symbol *type);
// The class's free method (freeobject calls it): removes every connection
// and unlinks the outlet from its owner.
ZUN_EXTERN void outlet_free(t_outlet *x);
// The number of the object's outlets; outlet n (from 0) or null; an
// outlet's position (0 without an owner).
ZUN_EXTERN long outlet_count(t_object *x);
ZUN_EXTERN t_outlet *outlet_nth(t_object *x, long n);
ZUN_EXTERN long outlet_ordinal(t_outlet *x);
// The receiver of the first connection, or null.
ZUN_EXTERN t_object *outlet_get(t_outlet *x);
// 1 when a connection leads to the object or to one of its inlets.
ZUN_EXTERN long outlet_connected(t_outlet *x, t_object *o);
// The class "outlet", made on first use.
ZUN_EXTERN t_class *outlet_getclass(void);
// Clears (on nonzero) or sets (0) the disabled flag.
ZUN_EXTERN void outlet_enable(t_outlet *x, long on);

// Legacy creators, first in the owner's list: typed by the name, untyped for null.
ZUN_EXTERN t_outlet *outlet_new(void *x, const char *type);
// Outlets typed "bang", "int", "float" and "list".
ZUN_EXTERN t_outlet *bangout(void *x);
ZUN_EXTERN t_outlet *intout(void *x);
ZUN_EXTERN t_outlet *floatout(void *x);
ZUN_EXTERN t_outlet *listout(void *x);

// ---- Connections. outlet_add returns 0 when connected, 1 when refused.
// Connects a cord to the receiver (first in the delivery order), when the
// receiver lives and takes the outlet's type (its "checkin" method, else a
// method of the type, "anything" or a number method); a refused type posts
// why. A second cord to the same receiver warns "already in table".
ZUN_EXTERN long outlet_add(t_outlet *x, t_object *receiver);
// 1 when outlet_add would connect the receiver, else 0 (also when it is
// already connected); posts nothing.
ZUN_EXTERN long outlet_canadd(t_outlet *x, t_object *receiver);
// Removes the cord to the receiver.
ZUN_EXTERN void outlet_rm(t_outlet *x, t_object *receiver);
// Tells the owner (or the owners upstream of a chained outlet) that the user
// changed a cord: its "userconnect" method.
ZUN_EXTERN void outlet_notify(t_outlet *x);
// 1 when the outlet's type (upstream, for a chained outlet) is the symbol.
ZUN_EXTERN long outlet_s2(t_outlet *x, t_symbol *s);
// The outlet's declared type (null when untyped). The outlet of an inlet box
// inside a subpatcher stands for the first outlet connected from outside to
// the inlet it is chained to, followed up through every level; owner and
// index (each skipped when null) receive the owner and position of the
// outlet that decided. Null, with neither written, when no outlet feeds the
// chain.
ZUN_EXTERN t_symbol *outlet_gets2(t_outlet *x, t_object **owner, long *index);
// Stores the watcher under key in the cord to the receiver with the flags,
// or removes it; nothing happens when there is no such cord.
ZUN_EXTERN void outlet_addmonitor(t_outlet *x, t_object *watcher, t_object *receiver, t_symbol *key, long flags);
ZUN_EXTERN void outlet_removemonitor(t_outlet *x, t_object *receiver, t_symbol *key, long flags);

// ---- Connection nodes (objects of the class "dll").
// Makes the class; later calls do nothing.
ZUN_EXTERN void dll_initclass(void);
// A node linked in front of next (null: alone), its other fields null.
ZUN_EXTERN t_dll *dll_new(t_dll *next);
// The class's free method: unlinks the node from its neighbours.
ZUN_EXTERN void dll_free(t_dll *x);
// Moves the node in front of newnext; returns its old next.
ZUN_EXTERN t_dll *dll_relink(t_dll *x, t_dll *newnext);
// Sets the node's flags and stores the watcher under key (replacing, not
// freeing, the one there); dll_removeentry clears the flags and the key.
ZUN_EXTERN void dll_addentry(t_dll *x, long flags, t_symbol *key, t_object *watcher);
ZUN_EXTERN void dll_removeentry(t_dll *x, long flags, t_symbol *key);
// Calls the method named key of the object stored under key with
// (msg, argc, argv); nothing when there is none.
ZUN_EXTERN void dll_notify(t_dll *x, t_symbol *key, t_symbol *msg, long argc, t_atom *argv);

// ---- Sends: 1 when the message went out, 0 when the send guard refused it.
// The message to every connection in order; a receiver without a method
// for it is told "doesn't understand" on the console.
ZUN_EXTERN void *outlet_bang(t_outlet *x);
ZUN_EXTERN void *outlet_int(t_outlet *x, t_atom_long n);
ZUN_EXTERN void *outlet_float(t_outlet *x, double f);
// "list" through each receiver's list method (or its inlets, see stdlist).
ZUN_EXTERN void *outlet_list(t_outlet *x, t_symbol *s, short argc, t_atom *argv);
// A message by name, checked against each receiver's method (an attribute,
// or its "anything" method, when it has none of that name; not "anything"
// for outlet_anything_exact).
ZUN_EXTERN void *outlet_anything(t_outlet *x, t_symbol *s, short argc, t_atom *argv);
ZUN_EXTERN void *outlet_anything_exact(t_outlet *x, t_symbol *s, short argc, t_atom *argv);
// "fixfix" with two longs.
ZUN_EXTERN void *outlet_fixfix(t_outlet *x, t_atom_long a, t_atom_long b);
// outlet_int that skips disabled outlets and notifies no monitor.
ZUN_EXTERN void *outlet_disint(t_outlet *x, t_atom_long n);
// One number as "int" or "float", one symbol as its message, a list led by
// a number as "list", by a symbol as that message; null for no atoms or
// another first atom.
ZUN_EXTERN void *outlet_atoms(t_outlet *x, short argc, t_atom *argv);
// Calls method s of each receiver that is an inlet of an object of the
// class, with (argc, argv); other connections are skipped.
ZUN_EXTERN void *outlet_msg(t_outlet *x, t_symbol *classname, t_symbol *s, long argc, t_atom *argv);
// Calls fn(arg, receiver) for every connection in order (no send guard).
ZUN_EXTERN void outlet_call(t_outlet *x, method fn, void *arg);

// Sends with borrowed outlets (message-grabbing objects): the receiver's
// outlets take over the connections of the outlet chain from source while
// it handles the message, and get their own back afterwards.
// Returns the number of outlets restored, or 1 when the walk ended at stop.
ZUN_EXTERN long substmess(t_object *receiver, t_outlet *stop, t_outlet *source, t_symbol *s, long argc,
                          t_atom *argv);
// substmess for each receiver of x, with the guards of a send.
ZUN_EXTERN void *outlet_substmess(t_outlet *x, t_outlet *source, t_symbol *s, long argc, t_atom *argv);
// outlet_substmess for each receiver of x taken as an outlet.
ZUN_EXTERN void *outlet_fanmess(t_outlet *x, t_outlet *source, t_symbol *s, long argc, t_atom *argv);

// ---- Method-table fallbacks of old-style classes.
// The default "list" method: the class's own "list" method when it has one,
// else the second atom onward to its inlets and the first, as "int" or
// "float", to the object itself.
ZUN_EXTERN void stdlist(t_object *x, t_symbol *s, long argc, t_atom *argv);
// Hands a float (as a double) to the object's "int" method.
ZUN_EXTERN void stdfloat(t_object *x, double f);
// Posts why a message found no method ("doesn't understand", bad receiver
// or bad message).
ZUN_EXTERN void nomess(t_object *x, t_symbol *s);
// Calls the object's method for s with up to three words (count 0..3; other
// counts post an internal error); its result.
ZUN_EXTERN void *varmess(t_object *x, t_symbol *s, long count, void *a, void *b, void *c);

// ---- Diagnostics, posted on the console.
// "outlet:" and the class of each receiver.
ZUN_EXTERN void outlet_printout(t_outlet *x);
// The type of each outlet and inlet of the object.
ZUN_EXTERN void printobject(t_object *x);

// ---- Send safety: a feedback loop that nears the end of a thread's stack
// silences its top-level patcher until the user clears the error shown there.
// The top-level patcher of the object's patcher ("#P"), or null.
ZUN_EXTERN t_object *object_top_patcher(t_object *x);
// 1 while that patcher's outlets are silenced.
ZUN_EXTERN long object_patcher_outletsdisabled(t_object *x);
// Silences the object's top-level patcher and queues its error display.
ZUN_EXTERN void object_patcher_disableoutlets(t_object *x);
// Forgets every overflow in progress (the patchers stay silenced).
ZUN_EXTERN void outlet_resume(void);
// Atomic changes of the count of overflows and silenced patchers.
ZUN_EXTERN void outlet_insideoverflow_increment(void);
ZUN_EXTERN void outlet_insideoverflow_decrement(void);

// The object that waits for the user to clear a silenced patcher's error.
struct _outlet_error_listener;
typedef struct _outlet_error_listener t_outlet_error_listener;
// Makes the listener for the object that overflowed and queues the error's
// display on the main thread.
ZUN_EXTERN t_outlet_error_listener *outlet_error_listener_new(t_object *x);
// Shows the error in the patcher's window (posts it before a window exists).
ZUN_EXTERN void outlet_error_listener_putuperror(t_outlet_error_listener *x);
// The user cleared the error: frees the listener.
ZUN_EXTERN void outlet_error_listener_errordismissed(t_outlet_error_listener *x, t_atom_long n);
// The free method: lets the patcher's outlets send again.
ZUN_EXTERN void outlet_error_listener_free(t_outlet_error_listener *x);

// The text a silenced top-level patcher shows until the user clears it.
#define OUTLET_OVERFLOW_TEXT "stack overflow -- outlets are disabled until this message is cleared"
