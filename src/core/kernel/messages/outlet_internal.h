// Calls shared by the outlet, send-guard and message-debugger files. Not
// offered to plug-ins; may change.
#pragma once

#include <atomic>

#include "core/kernel/messages/outlet.h"
#include "core/kernel/base/types.h"

// ---- The send guard.

// Per-thread guard record, made by the thread's first send.
struct t_sendguard {
    uintptr_t fastline;         // limit while a send is in progress on the thread, else the top of the
                                // address space: one compare tells a nested send it may take the front path
    uintptr_t outermost;        // stack position of the outermost send in progress, 0 when none
    int32_t overflow;           // 1 while unwinding from an overflow
    uintptr_t limit;            // lowest stack address a send may deliver from
    t_object *overflow_owner;   // owner of the outlet whose send hit the limit
};

// What every send must know beyond its own thread, in one word so that the
// entry and the walk's check after each delivery read it once: the number
// of overflows being unwound plus top-level patchers silenced (the low
// bits), and whether message tracing is on (the top bit). While the word is
// 0, sends skip every per-patcher check and every debugger hook.
// Hidden: the kernel's own files reach it directly, not through a table.
extern std::atomic<uint32_t> g_send_state __attribute__((visibility("hidden")));
constexpr uint32_t k_send_tracing = 0x80000000u;
constexpr uint32_t k_send_overflows = 0x7fffffffu;

// The overflow count of g_send_state.
inline int32_t outlet_overflow_count(void)
{
    return (int32_t)(g_send_state.load(std::memory_order_relaxed) & k_send_overflows);
}

// True while message tracing is on; the debugger hooks run only then.
inline bool msg_tracing(void)
{
    return (g_send_state.load(std::memory_order_relaxed) & k_send_tracing) != 0;
}

inline void msg_tracing_set(bool on)
{
    if (on)
        g_send_state.fetch_or(k_send_tracing);
    else
        g_send_state.fetch_and(~k_send_tracing);
}

// Fills in the thread's guard line (at its first send); true when the stack
// position here is already below it.
bool sendguard_firstsend(t_sendguard *g, uintptr_t here);
// Records an overflow of the send through owner's outlet.
void sendguard_overflow(t_sendguard *g, t_object *owner);
// The outermost send of an overflowing chain has returned: silence the
// overflow owner's top-level patcher.
void sendguard_finish(t_sendguard *g);
// True when sends of owner must stop: this thread is unwinding or owner's
// top-level patcher is silenced. Only asked while the overflow count is not 0.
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
