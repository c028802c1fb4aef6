// The message debugger: while tracing is on, each thread keeps a stack of the
// messages being delivered through outlets; watched cords can stop delivery
// as breakpoints, and the debugger can step, continue or abort. Stacks are
// per thread (push, pop and the top take the stack's lock, since debugger
// views read them from the main thread); the trace loop and the commands
// belong to the main thread. Nodes belong to their stack.
#pragma once

#include "core/kernel/base/types.h"

struct outlet;
struct dll;

// One message being delivered.
struct _msg_stack_node {
    t_object n_ob;                    // object header
    struct _msg_stack_node *n_prev;   // toward the base
    struct _msg_stack_node *n_next;   // toward the top
    t_symbol *n_msg;                  // the message
    long n_argc;                      // atoms in n_argv
    t_atom *n_argv;                   // a copy of at most MSG_STACK_MAXATOMS atoms
    t_object *n_sender;               // owner of the sending outlet
    t_object *n_receiver;             // an inlet is replaced by its owner; null until known
    long n_outletnum;                 // the sending outlet's position, from 0
    long n_watchpoint;                // number of the watchpoint on the cord, 0 when none
};
typedef struct _msg_stack_node t_msg_stack_node;

// A thread's stack of messages: opaque.
struct _msg_stack;
typedef struct _msg_stack t_msg_stack;

// Atoms a node keeps of its message.
ZUN_CONSTANT(long, MSG_STACK_MAXATOMS, 256);
// Milliseconds between the steps of auto-step.
ZUN_CONSTANT(long, MSG_DEBUG_AUTOSTEP_MS, 2000);

// Switches message tracing on or off (the tracing command's switch), for
// every thread; msg_debug_gettracing reads it (1 or 0).
ZUN_EXTERN void msg_debug_settracing(long on);
ZUN_EXTERN long msg_debug_gettracing(void);

// Makes the stack and node classes and binds "__MSG_STACK_CURRENT__" to
// msg_stack_current; later calls do nothing.
ZUN_EXTERN void msg_stack_init(void);
// The calling thread's stack, made on first use and kept for the thread's life.
ZUN_EXTERN t_msg_stack *msg_stack_current(void);
// The number of nodes on the calling thread's stack.
ZUN_EXTERN long msg_stack_objectcount(void);
// 1 when the object sent the base message or receives any message on the
// calling thread's stack.
ZUN_EXTERN long msg_stack_contains_object(t_object *x);
// Pushes a node for the message (its atoms copied, at most
// MSG_STACK_MAXATOMS); null when memory runs out.
ZUN_EXTERN t_msg_stack_node *msg_stack_push(t_msg_stack *x, t_object *receiver, t_symbol *msg, long argc,
                                            t_atom *argv);
// Pops and frees the top node.
ZUN_EXTERN void msg_stack_pop(t_msg_stack *x);
// Pops every node.
ZUN_EXTERN void msg_stack_obliterate(t_msg_stack *x);
// The top node (the message being delivered) and the base node; null when empty.
ZUN_EXTERN t_msg_stack_node *msg_stack_top(t_msg_stack *x);
ZUN_EXTERN t_msg_stack_node *msg_stack_base(t_msg_stack *x);
// Shows the debugger, highlights the top node's cord and runs a nested event
// loop until a command steps on (main thread).
ZUN_EXTERN void msg_stack_traceloop(t_msg_stack *x);

// Node queries (also its messages "getsize", "getindex", "getsrc", "getdst").
// Nodes from this one to the top.
ZUN_EXTERN long msg_stack_node_getsize(t_msg_stack_node *x);
// The node index steps toward the top, or null.
ZUN_EXTERN t_msg_stack_node *msg_stack_node_getindex(t_msg_stack_node *x, long index);

// The hooks of the sends.
// Pushes the outlet's message with its owner as sender.
ZUN_EXTERN t_msg_stack_node *message_debug_push_outlet(t_msg_stack *x, struct outlet *o, t_symbol *msg,
                                                       long argc, t_atom *argv);
// Before each delivery; 1 when an abort asks the walk to stop.
ZUN_EXTERN long message_debug_outlet_target(t_msg_stack *x, struct outlet *o, struct dll *node);
// After the send: pops its node; an emptied stack ends stepping and aborts.
ZUN_EXTERN void message_debug_pop_outlet(t_msg_stack *x, struct outlet *o);
// Pops the top node when the outlet's owner sent it (a refused send).
ZUN_EXTERN void message_debug_abort_pop_check(t_msg_stack *x, struct outlet *o);

// The debugger's commands and their enable tests (main thread).
// Ends the trace loop so that the delivery goes on.
ZUN_EXTERN void msg_debug_step(void);
// Stops stepping, then steps.
ZUN_EXTERN void msg_debug_continue(void);
// While stepping: ignores breakpoints until the stack empties, then steps.
ZUN_EXTERN void msg_debug_autocontinue(void);
// Ends the whole chain of sends: every send on the way out refuses.
ZUN_EXTERN void msg_debug_abort(void);
// Stops at the next delivery; 1, or 0 when the hooks are off on this thread.
ZUN_EXTERN long msg_debug_pause(void);
// Auto-step on or off, and its poll from the main-thread tick (steps when due).
ZUN_EXTERN void msg_debug_setautostep(long on);
ZUN_EXTERN void msg_debug_pollautostep(void);
// 1 while stepping in the trace loop; 1 while tracing with messages on the stack.
ZUN_EXTERN long msg_debug_canstep(void);
// 1 while the trace loop holds a delivery (the main-thread tick then stops
// time, deferred calls and clock polls), else 0. Any thread.
ZUN_EXTERN long msg_debug_intraceloop(void);
ZUN_EXTERN long msg_debug_canpause(void);
