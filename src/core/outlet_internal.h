// Calls shared by the outlet, send-guard and message-debugger files, and the
// seams through which the layers above the kernel (patchers, boxes,
// watchpoints, the application shell) plug into sending.
#pragma once

#include <atomic>

#include "core/outlet.h"
#include "core/types.h"

// ---- Seams. Each hook may be null; the kernel then does the least that
// keeps sending sound (noted per hook).
struct t_outlet_seams {
    // The outermost patcher of a patcher. Null: a patcher is its own top.
    t_object *(*toppatcher)(t_object *patcher);
    // Shows an error in a patcher's window until the user clears it, then
    // sends owner "errordismissed" with n. Null: the text is posted as an
    // error of x and stays until "errordismissed" reaches the owner.
    void (*error_obtrusive_owner)(t_object *patcher, t_object *x, const char *text, t_object *owner, long n);
    // Queues fn(arg) for the main thread. Null: fn runs at once.
    void (*queue_main)(void (*fn)(void *), void *arg);
    // The patcher position of the inlet that a connection's receiver stands
    // for. Null: every inlet is at (0, 0), so sorting keeps the order.
    void (*inlet_loc)(t_object *patcher, t_object *receiver, double *x, double *y);
    // Redraws every watched cord. Null: nothing to redraw.
    void (*wiretap_redraw)(void);
    // The number of a watchpoint. Null: watchpoints have no numbers (0).
    long (*wiretap_get_id)(t_object *watchpoint);
    // The application shell: quitting flag, leaving a nested event loop,
    // the overdrive setting and giving back the tracing command's lock.
    bool (*app_quitting)(void);
    void (*app_quit)(long);
    bool (*overdrive)(void);
    void (*unlock_overdrive)(void);
};

// Installs a full set of hooks; returns the set it replaces.
t_outlet_seams outlet_seams_set(const t_outlet_seams &seams);
const t_outlet_seams &outlet_seams(void);

// Re-sorts an outlet's connections by the patcher position of each receiving
// inlet (through the inlet_loc seam): rightmost first; at exactly equal x the
// lower first; inlets less than one pixel apart keep their order. The box
// layer calls it after a cord is plugged in and when boxes move.
void outlet_sortconnections(t_outlet *x, t_object *patcher);

// ---- The send guard.

// Per-thread guard record, made by the thread's first send.
struct t_sendguard {
    uintptr_t outermost;        // stack position of the outermost send in progress, 0 when none
    int32_t overflow;           // 1 while unwinding from an overflow
    uintptr_t limit;            // lowest stack address a send may deliver from
    t_object *overflow_owner;   // owner of the outlet whose send hit the limit
};

// Overflows being unwound plus top-level patchers silenced. While it is 0,
// sends skip every per-patcher check.
extern std::atomic<int32_t> g_outlet_overflow;
// True while message tracing is on; the debugger hooks run only then.
extern std::atomic<bool> g_msg_tracing;

// Fills in the thread's guard line (at its first send); true when the stack
// position here is already below it.
bool sendguard_firstsend(t_sendguard *g, uintptr_t here);
// Records an overflow of the send through owner's outlet.
void sendguard_overflow(t_sendguard *g, t_object *owner);
// The outermost send of an overflowing chain has returned: silence the
// overflow owner's top-level patcher.
void sendguard_finish(t_sendguard *g);
// True when sends of owner must stop: this thread is unwinding or owner's
// top-level patcher is silenced. Only asked while g_outlet_overflow is set.
bool sendguard_blocked(const t_sendguard *g, t_object *owner);

// ---- The message debugger's side of a send; its hooks run only while
// tracing is on.
struct _msg_stack;
// The calling thread's stack when the hooks run for this send, else null.
struct _msg_stack *msg_debug_stack_for_send(void);
// True while new sends must be refused: an abort is requested or the trace
// loop runs.
bool msg_debug_refuses(void);
// Every send of the calling thread has returned: a requested abort is over.
void msg_debug_depth_zero(void);
