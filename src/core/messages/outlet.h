// Outlets and patch cords: the sending end of every cord, the connection
// nodes that make up an outlet's delivery list, connecting and disconnecting,
// and the sends every object uses to pass messages on.
#pragma once

#include "core/base/types.h"

// One connection (a patch cord), a node of an outlet's delivery list. The
// same node class keeps the incoming connections of an inlet; there the
// receiver slot holds the sending outlet's node and the method slot the
// sending outlet itself.
// The fields a send reads come first, together after the header.
struct dll {
    t_object d_ob;
    struct dll *d_next;      // toward the end of the list, null at the end
    t_object *d_who;         // receiver at the other end of the cord
    method d_fn;             // receiver's method for a typed outlet's message
    uint32_t d_flags;        // DLL_FLAG_*
    struct dll *d_prev;      // toward the head, null at the head
};
typedef struct dll t_dll;

// Entry flags of a connection.
enum : uint32_t {
    DLL_FLAG_MONITOR = 0x1,  // a watchpoint hears every message on the cord
    DLL_FLAG_BREAK = 0x2,    // the message debugger stops before delivery
};

// An outlet. Its class has the short object header, so the record starts
// with the method list and the check word.
struct outlet {
    struct messlist *o_messlist;
    t_ptr_uint o_magic;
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

enum : unsigned char {
    OUTLET_FLAG_DISABLED = 0x10,   // honoured by outlet_disint only
};

// ---- Creation and look-up.
ZUN_EXTERN t_outlet *c_outlet_new(t_object *owner, t_symbol *type);
ZUN_EXTERN t_outlet *outlet_append(t_object *owner, void *ignored, t_symbol *type);
ZUN_EXTERN void outlet_free(t_outlet *x);
ZUN_EXTERN long outlet_count(t_object *x);
ZUN_EXTERN t_outlet *outlet_nth(t_object *x, long n);
ZUN_EXTERN long outlet_ordinal(t_outlet *x);
ZUN_EXTERN t_object *outlet_get(t_outlet *x);
ZUN_EXTERN long outlet_connected(t_outlet *x, t_object *o);
ZUN_EXTERN t_class *outlet_getclass(void);
ZUN_EXTERN void outlet_enable(t_outlet *x, long on);

// Legacy creators: typed by the name, untyped for null.
ZUN_EXTERN t_outlet *outlet_new(void *x, const char *type);
ZUN_EXTERN t_outlet *bangout(void *x);
ZUN_EXTERN t_outlet *intout(void *x);
ZUN_EXTERN t_outlet *floatout(void *x);
ZUN_EXTERN t_outlet *listout(void *x);

// ---- Connections. outlet_add returns 0 when connected, 1 when refused.
ZUN_EXTERN long outlet_add(t_outlet *x, t_object *receiver);
ZUN_EXTERN long outlet_canadd(t_outlet *x, t_object *receiver);
ZUN_EXTERN void outlet_rm(t_outlet *x, t_object *receiver);
ZUN_EXTERN void outlet_notify(t_outlet *x);
ZUN_EXTERN long outlet_s2(t_outlet *x, t_symbol *s);
ZUN_EXTERN void outlet_addmonitor(t_outlet *x, t_object *watcher, t_object *receiver, t_symbol *key, long flags);
ZUN_EXTERN void outlet_removemonitor(t_outlet *x, t_object *receiver, t_symbol *key, long flags);

// ---- Connection nodes.
ZUN_EXTERN void dll_initclass(void);
ZUN_EXTERN t_dll *dll_new(t_dll *next);
ZUN_EXTERN void dll_free(t_dll *x);
ZUN_EXTERN t_dll *dll_relink(t_dll *x, t_dll *newnext);
ZUN_EXTERN void dll_addentry(t_dll *x, long flags, t_symbol *key, t_object *watcher);
ZUN_EXTERN void dll_removeentry(t_dll *x, long flags, t_symbol *key);
ZUN_EXTERN void dll_notify(t_dll *x, t_symbol *key, t_symbol *msg, long argc, t_atom *argv);

// ---- Sends: 1 when the message went out, 0 when the send guard refused it.
ZUN_EXTERN void *outlet_bang(t_outlet *x);
ZUN_EXTERN void *outlet_int(t_outlet *x, t_atom_long n);
ZUN_EXTERN void *outlet_float(t_outlet *x, double f);
ZUN_EXTERN void *outlet_list(t_outlet *x, t_symbol *s, short argc, t_atom *argv);
ZUN_EXTERN void *outlet_anything(t_outlet *x, t_symbol *s, short argc, t_atom *argv);
ZUN_EXTERN void *outlet_anything_exact(t_outlet *x, t_symbol *s, short argc, t_atom *argv);
ZUN_EXTERN void *outlet_fixfix(t_outlet *x, t_atom_long a, t_atom_long b);
ZUN_EXTERN void *outlet_disint(t_outlet *x, t_atom_long n);
ZUN_EXTERN void *outlet_atoms(t_outlet *x, short argc, t_atom *argv);
ZUN_EXTERN void *outlet_msg(t_outlet *x, t_symbol *classname, t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void outlet_call(t_outlet *x, method fn, void *arg);

// Sends with borrowed outlets (message-grabbing objects).
ZUN_EXTERN long substmess(t_object *receiver, t_outlet *stop, t_outlet *source, t_symbol *s, long argc,
                          t_atom *argv);
ZUN_EXTERN void *outlet_substmess(t_outlet *x, t_outlet *source, t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void *outlet_fanmess(t_outlet *x, t_outlet *source, t_symbol *s, long argc, t_atom *argv);

// ---- Method-table fallbacks of old-style classes.
ZUN_EXTERN void stdlist(t_object *x, t_symbol *s, long argc, t_atom *argv);
ZUN_EXTERN void stdfloat(t_object *x, double f);
ZUN_EXTERN void nomess(t_object *x, t_symbol *s);
ZUN_EXTERN void *varmess(t_object *x, t_symbol *s, long count, void *a, void *b, void *c);

// ---- Diagnostics.
ZUN_EXTERN void outlet_printout(t_outlet *x);
ZUN_EXTERN void printobject(t_object *x);

// ---- Send safety.
ZUN_EXTERN t_object *object_top_patcher(t_object *x);
ZUN_EXTERN long object_patcher_outletsdisabled(t_object *x);
ZUN_EXTERN void object_patcher_disableoutlets(t_object *x);
ZUN_EXTERN void outlet_resume(void);
ZUN_EXTERN void outlet_insideoverflow_increment(void);
ZUN_EXTERN void outlet_insideoverflow_decrement(void);

struct _outlet_error_listener;
typedef struct _outlet_error_listener t_outlet_error_listener;
ZUN_EXTERN t_outlet_error_listener *outlet_error_listener_new(t_object *x);
ZUN_EXTERN void outlet_error_listener_putuperror(t_outlet_error_listener *x);
ZUN_EXTERN void outlet_error_listener_errordismissed(t_outlet_error_listener *x, t_atom_long n);
ZUN_EXTERN void outlet_error_listener_free(t_outlet_error_listener *x);

// The text a silenced top-level patcher shows until the user clears it.
#define OUTLET_OVERFLOW_TEXT "stack overflow -- outlets are disabled until this message is cleared"
