// The message debugger: while tracing is on, each thread keeps a stack of the
// messages being delivered through outlets; watched cords can stop delivery
// as breakpoints, and the debugger can step, continue or abort.
#pragma once

#include "core/base/types.h"

struct outlet;
struct dll;

// One message being delivered.
struct _msg_stack_node {
    t_object n_ob;
    struct _msg_stack_node *n_prev;   // toward the base
    struct _msg_stack_node *n_next;   // toward the top
    t_symbol *n_msg;
    long n_argc;
    t_atom *n_argv;                   // a copy of at most MSG_STACK_MAXATOMS atoms
    t_object *n_sender;               // owner of the sending outlet
    t_object *n_receiver;             // an inlet is replaced by its owner; null until known
    long n_outletnum;
    long n_watchpoint;                // number of the watchpoint on the cord, 0 when none
};
typedef struct _msg_stack_node t_msg_stack_node;

struct _msg_stack;
typedef struct _msg_stack t_msg_stack;

constexpr long MSG_STACK_MAXATOMS = 256;
// Milliseconds between the steps of auto-step.
constexpr long MSG_DEBUG_AUTOSTEP_MS = 2000;

// Switches message tracing on or off (the tracing command's switch).
ZUN_EXTERN void msg_debug_settracing(long on);
ZUN_EXTERN long msg_debug_gettracing(void);

ZUN_EXTERN void msg_stack_init(void);
ZUN_EXTERN t_msg_stack *msg_stack_current(void);
ZUN_EXTERN long msg_stack_objectcount(void);
ZUN_EXTERN long msg_stack_contains_object(t_object *x);
ZUN_EXTERN t_msg_stack_node *msg_stack_push(t_msg_stack *x, t_object *receiver, t_symbol *msg, long argc,
                                            t_atom *argv);
ZUN_EXTERN void msg_stack_pop(t_msg_stack *x);
ZUN_EXTERN void msg_stack_obliterate(t_msg_stack *x);
ZUN_EXTERN t_msg_stack_node *msg_stack_top(t_msg_stack *x);
ZUN_EXTERN t_msg_stack_node *msg_stack_base(t_msg_stack *x);
ZUN_EXTERN void msg_stack_traceloop(t_msg_stack *x);

// Node queries (also its messages "getsize", "getindex", "getsrc", "getdst").
ZUN_EXTERN long msg_stack_node_getsize(t_msg_stack_node *x);
ZUN_EXTERN t_msg_stack_node *msg_stack_node_getindex(t_msg_stack_node *x, long index);

// The hooks of the sends.
ZUN_EXTERN t_msg_stack_node *message_debug_push_outlet(t_msg_stack *x, struct outlet *o, t_symbol *msg,
                                                       long argc, t_atom *argv);
// Before each delivery; 1 when an abort asks the walk to stop.
ZUN_EXTERN long message_debug_outlet_target(t_msg_stack *x, struct outlet *o, struct dll *node);
ZUN_EXTERN void message_debug_pop_outlet(t_msg_stack *x, struct outlet *o);
ZUN_EXTERN void message_debug_abort_pop_check(t_msg_stack *x, struct outlet *o);

// The debugger's commands and their enable tests.
ZUN_EXTERN void msg_debug_step(void);
ZUN_EXTERN void msg_debug_continue(void);
ZUN_EXTERN void msg_debug_autocontinue(void);
ZUN_EXTERN void msg_debug_abort(void);
ZUN_EXTERN long msg_debug_pause(void);
ZUN_EXTERN void msg_debug_setautostep(long on);
ZUN_EXTERN void msg_debug_pollautostep(void);
ZUN_EXTERN long msg_debug_canstep(void);
// 1 while the trace loop holds a delivery (the main-thread tick then stops
// time, deferred calls and clock polls), else 0. Any thread.
ZUN_EXTERN long msg_debug_intraceloop(void);
ZUN_EXTERN long msg_debug_canpause(void);
