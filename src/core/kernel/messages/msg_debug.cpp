// The message debugger: each thread's stack of messages in delivery while
// tracing is on, the hooks the sends call, the trace loop that holds a
// delivery while the user steps, and the debugger's commands.
#include <chrono>
#include <cstring>

#include "core/kernel/objects/class.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/messages/outlet_internal.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/sched_seam.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/threads/systhread.h"
#include "core/kernel/seams/wiretap_seam.h"

// Each thread has its own stack, reached through a thread-local pointer, while the stepping and
// abort flags are shared by all threads. A send pushes a node, message_debug_outlet_target writes
// the receiver into it before a delivery, and message_debug_pop_outlet removes it. When a
// breakpoint or stepping stops a delivery, the trace loop runs a nested event loop inside that
// call; a command sets its flags first and then quits the loop, and the delivery reads the flags
// as it resumes. The stack's mutex guards the links between nodes, and listeners are notified
// outside it.
struct _msg_stack {
    t_object s_ob;
    t_systhread s_thread;
    long s_clients;
    t_msg_stack_node *s_base;
    t_msg_stack_node *s_top;
    t_systhread_mutex s_mutex;
};

namespace {

// Both classes stay null until make_classes has run. msg_stack_current sees to that before it
// makes a stack, so msg_stack_push finds the node class ready.
t_class *s_stack_class = nullptr;
t_class *s_node_class = nullptr;

// Debugger settings: written by the commands on the main thread, read by
// the hooks of whichever thread sends.
std::atomic<bool> s_stepping{false};
std::atomic<bool> s_in_traceloop{false};
// Raised by the abort command or by a quit during the trace loop; lowered when a stack empties or
// by msg_debug_depth_zero.
std::atomic<bool> s_abort{false};
// Masks breakpoints but not stepping, which is why auto-continue also clears s_stepping.
std::atomic<bool> s_ignore_breakpoints{false};
std::atomic<bool> s_autostep{false};
std::atomic<int64_t> s_next_step_ms{0};

thread_local t_msg_stack *t_stack = nullptr;

// The steady clock does not jump when the system time is changed, so an auto-step deadline keeps
// its distance.
int64_t now_ms(void)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

t_object *bound_object(const char *name)
{
    t_object *o = gensym(name)->s_thing;
    return o && object_isalive(o) ? o : nullptr;
}

// The stack's own mutex, released on every return.
struct StackLock {
    // The mutex is a normal one, so a thread must not take it twice: msg_stack_top, msg_stack_base
    // and is_empty must not be called while a StackLock on the same stack is held.
    explicit StackLock(t_msg_stack *x) : m(x->s_mutex) { systhread_mutex_lock(m); }
    ~StackLock() { systhread_mutex_unlock(m); }
    StackLock(const StackLock &) = delete;
    StackLock &operator=(const StackLock &) = delete;
    t_systhread_mutex m;
};

// Call this with the stack's mutex free, since a listener may answer with "getstacktop", which
// takes it.
void notify_modified(t_msg_stack *x)
{
    if (x->s_clients > 0)
        object_notify(x, gensym("modified"), nullptr);
}

// Reads the class of who without a liveness test, so a non-null who must be alive.
t_object *receiver_object(t_object *who)
{
    return who && ob_class(who) == inlet_getclass() ? ((t_inlet *)who)->i_owner : who;
}

// ---- class methods ----

void *stack_getstackbase(t_msg_stack *x) { return x->s_base; }
void *stack_getstacktop(t_msg_stack *x) { return msg_stack_top(x); }
// The client count is what turns on the "modified" notices and the registering of new nodes; with
// no client, both are skipped.
void stack_addclient(t_msg_stack *x) { x->s_clients++; }
void stack_removeclient(t_msg_stack *x)
{
    // An unmatched remove leaves the count at 0 rather than driving it negative.
    if (x->s_clients > 0)
        x->s_clients--;
}

// Runs as the class's free method when msg_stack_pop frees the node; the atoms are the node's own
// copy.
void node_free(t_msg_stack_node *x)
{
    if (x->n_argv)
        sysmem_freeptr(x->n_argv);
    x->n_argv = nullptr;
}

void *node_getsrc(t_msg_stack_node *x) { return x->n_sender; }
void *node_getdst(t_msg_stack_node *x) { return x->n_receiver; }
void *node_getsize(t_msg_stack_node *x) { return (void *)(t_ptr_int)msg_stack_node_getsize(x); }
void *node_getindex(t_msg_stack_node *x, long index) { return msg_stack_node_getindex(x, index); }

void make_classes(void)
{
    t_class *c = class_new("msg_stack", nullptr, nullptr, sizeof(t_msg_stack), nullptr, 0);
    class_addmethod(c, (method)stack_getstackbase, "getstackbase", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)stack_getstacktop, "getstacktop", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)stack_addclient, "addclient", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)stack_removeclient, "removeclient", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_stack_class = c;

    c = class_new("msg_stack_node", nullptr, (method)node_free, sizeof(t_msg_stack_node), nullptr, 0);
    class_addmethod(c, (method)node_getsize, "getsize", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)node_getindex, "getindex", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)node_getsrc, "getsrc", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)node_getdst, "getdst", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_node_class = c;
}

t_msg_stack *stack_new(void)
{
    // Callers must accept null: msg_stack_current then leaves t_stack unset and tries again at its
    // next call.
    auto *x = (t_msg_stack *)object_alloc(s_stack_class);
    if (!x)
        return nullptr;
    x->s_thread = systhread_self();
    systhread_mutex_new(&x->s_mutex, SYSTHREAD_MUTEX_NORMAL);
    // Debugger views attach to the stack by name.
    object_register(gensym("stack"), symbol_unique(), x);
    return x;
}

bool is_empty(t_msg_stack *x)
{
    StackLock lock(x);
    return !x->s_top;
}

// The patcher that holds the receiver, through its "#P" entry.
t_object *node_patcher(t_msg_stack_node *n)
{
    t_object *patcher = nullptr;
    if (!n->n_receiver || object_obex_lookup(n->n_receiver, gensym("#P"), &patcher) != ERR_NONE)
        return nullptr;
    return patcher;
}

// Lights up the cord the top message travels on; returns it, or null.
t_object *highlight(t_msg_stack_node *n)
{
    t_object *patcher = n ? node_patcher(n) : nullptr;
    if (!patcher)
        return nullptr;
    // The cord is found by both ends and the outlet number, because two outlets of one sender may
    // lead to the same receiver.
    auto *cord = (t_object *)object_method(patcher, gensym("linefromobjects"), n->n_sender, n->n_receiver,
                                           n->n_outletnum, 0L);
    if (cord && object_isalive(cord))
        object_method(cord, gensym("pulsate"), 1L);
    // The cord is tested again because the "pulsate" method has run in between and may have
    // changed what is alive.
    return cord && object_isalive(cord) ? cord : nullptr;
}

// The result 0 stands for no watchpoint, and also covers an empty get_id slot and a node without a
// "monitor" entry.
long watchpoint_number(t_dll *node)
{
    t_object *watcher = nullptr;
    auto get_id = wiretap_seam().get_id;
    if (!get_id || object_obex_lookup(node, gensym("monitor"), &watcher) != ERR_NONE || !watcher)
        return 0;
    return get_id(watcher);
}

bool hooks_run_here(void)
{
    if (!msg_tracing())
        return false;
    // With overdrive on, the hooks run just on the main thread; with it off, or with the slot
    // empty, they run on whichever thread sends.
    auto overdrive = sched_seam().overdrive;
    return !(overdrive && overdrive() && !systhread_ismainthread());
}

} // namespace

// ---- the tracing switch ----

void msg_debug_settracing(long on)
{
    msg_tracing_set(on != 0);
}

long msg_debug_gettracing(void)
{
    return msg_tracing() ? 1 : 0;
}

// ---- stacks ----

void msg_stack_init(void)
{
    // A static local's initializer runs once even when several threads arrive together; the others
    // wait for it, so none sees half-made classes.
    static const bool made = [] {
        make_classes();
        // This s_thing holds the address of a function, not an object. Code that looks the name up
        // must cast and call it, and must not pass it to bound_object, which would test it for
        // liveness.
        gensym("__MSG_STACK_CURRENT__")->s_thing = (t_object *)(void *)&msg_stack_current;
        return true;
    }();
    (void)made;
}

t_msg_stack *msg_stack_current(void)
{
    if (!t_stack) {
        msg_stack_init();
        t_stack = stack_new();
    }
    return t_stack;
}

long msg_stack_objectcount(void)
{
    t_msg_stack *x = msg_stack_current();
    if (!x)
        return 0;
    StackLock lock(x);
    long n = 0;
    for (t_msg_stack_node *node = x->s_base; node; node = node->n_next)
        n++;
    return n;
}

long msg_stack_contains_object(t_object *o)
{
    t_msg_stack *x = msg_stack_current();
    if (!x || !o)
        return 0;
    StackLock lock(x);
    if (x->s_base && x->s_base->n_sender == o)
        return 1;
    for (t_msg_stack_node *node = x->s_base; node; node = node->n_next)
        if (node->n_receiver == o)
            return 1;
    return 0;
}

t_msg_stack_node *msg_stack_push(t_msg_stack *x, t_object *receiver, t_symbol *msg, long argc, t_atom *argv)
{
    if (!x)
        return nullptr;
    // The node is built before the lock is taken, so the mutex covers just the linking. Fields not
    // set here must come zeroed from object_alloc: node_free tests n_argv, and walks end at a null
    // n_next.
    auto *n = (t_msg_stack_node *)object_alloc(s_node_class);
    if (!n)
        return nullptr;
    n->n_msg = msg;
    n->n_receiver = receiver;
    // A negative count is taken as 0 and a long message is cut: 300 atoms leave 256 in the node.
    long count = argc < 0 ? 0 : (argc > MSG_STACK_MAXATOMS ? MSG_STACK_MAXATOMS : argc);
    if (count && argv) {
        n->n_argv = (t_atom *)sysmem_newptr(count * (long)sizeof(t_atom));
        if (n->n_argv) {
            memcpy(n->n_argv, argv, count * sizeof(t_atom));
            // Set after the copy succeeded, so n_argc does not promise atoms when the allocation
            // failed; the node is still pushed.
            n->n_argc = count;
        }
    }
    StackLock lock(x);
    n->n_prev = x->s_top;
    if (x->s_top)
        x->s_top->n_next = n;
    else
        x->s_base = n;
    x->s_top = n;
    if (x->s_clients > 0)
        object_register(gensym("stack"), symbol_unique(), n);
    return n;
}

void msg_stack_pop(t_msg_stack *x)
{
    if (!x)
        return;
    // The node is unlinked under the lock and freed after it, so whatever object_free sets off
    // does not run with the mutex held.
    t_msg_stack_node *n;
    {
        StackLock lock(x);
        n = x->s_top;
        if (!n)
            return;
        x->s_top = n->n_prev;
        if (x->s_top)
            x->s_top->n_next = nullptr;
        else
            x->s_base = nullptr;
    }
    object_free(n);
}

void msg_stack_obliterate(t_msg_stack *x)
{
    while (x && !is_empty(x))
        msg_stack_pop(x);
}

t_msg_stack_node *msg_stack_top(t_msg_stack *x)
{
    if (!x)
        return nullptr;
    StackLock lock(x);
    return x->s_top;
}

t_msg_stack_node *msg_stack_base(t_msg_stack *x)
{
    if (!x)
        return nullptr;
    StackLock lock(x);
    return x->s_base;
}

// Counts this node too, so the top node gives 1 and null gives 0.
long msg_stack_node_getsize(t_msg_stack_node *x)
{
    long n = 0;
    for (; x; x = x->n_next)
        n++;
    return n;
}

t_msg_stack_node *msg_stack_node_getindex(t_msg_stack_node *x, long index)
{
    // Index 0 or a negative one gives x itself; walking past the top gives null.
    for (; x && index > 0; index--)
        x = x->n_next;
    return x;
}

// ---- the trace loop ----

void msg_stack_traceloop(t_msg_stack *x)
{
    if (t_object *zun = bound_object("zun"))
        object_method(zun, gensym("showdebugger"), 0L, 1L);
    // Both flags go up before the notice and the nested loop: views ask msg_debug_canstep, and
    // msg_debug_step does nothing unless s_in_traceloop is set. s_stepping stays up after a plain
    // step, so the next delivery stops as well.
    s_stepping = true;
    s_in_traceloop = true;
    notify_modified(x);
    t_object *cord = highlight(msg_stack_top(x));
    if (s_autostep)
        s_next_step_ms = now_ms() + MSG_DEBUG_AUTOSTEP_MS;
    // A nested event loop that a step command ends with "quit".
    if (t_object *app = bound_object("zunapplication"))
        object_method(app, gensym("run"));
    const t_shell_seam &shell = shell_seam();
    // The nested loop may have ended because the program is quitting. The abort then makes the
    // held sends unwind, and the quit is asked for again, since the first one ended just this
    // inner loop.
    if (shell.quitting && shell.quitting()) {
        s_stepping = false;
        s_abort = true;
        if (shell.quit)
            shell.quit(0);
    } else if (cord) {
        object_method(cord, gensym("pulsate"), 0L);
    }
    s_in_traceloop = false;
}

// ---- the hooks of the sends ----

t_msg_stack *msg_debug_stack_for_send(void)
{
    return hooks_run_here() ? msg_stack_current() : nullptr;
}

bool msg_debug_refuses(void)
{
    // Sends are also refused while a delivery is held, so what the nested event loop sets off
    // cannot send through outlets behind it.
    return s_abort.load() || s_in_traceloop.load();
}

void msg_debug_depth_zero(void)
{
    s_abort = false;
}

t_msg_stack_node *message_debug_push_outlet(t_msg_stack *x, t_outlet *o, t_symbol *msg, long argc, t_atom *argv)
{
    // The receiver is not known yet: one send may go down several cords, and
    // message_debug_outlet_target fills it in for each.
    t_msg_stack_node *n = msg_stack_push(x, nullptr, msg, argc, argv);
    if (n && o) {
        n->n_sender = o->o_owner;
        n->n_outletnum = outlet_ordinal(o);
    }
    return n;
}

long message_debug_outlet_target(t_msg_stack *x, t_outlet *, t_dll *node)
{
    t_msg_stack_node *top = msg_stack_top(x);
    // Without a node to mark there is nothing to show or stop at, but an abort must still reach
    // the sender.
    if (!top || !node)
        return s_abort ? 1 : 0;
    top->n_receiver = receiver_object(node->d_who);
    if (node->d_flags)
        top->n_watchpoint = watchpoint_number(node);
    notify_modified(x);
    bool breakpoint = (node->d_flags & DLL_FLAG_BREAK) && !s_ignore_breakpoints;
    if (breakpoint || s_stepping)
        msg_stack_traceloop(x);
    notify_modified(x);
    // Read after the trace loop, so an abort chosen while this delivery was held stops this very
    // delivery.
    return s_abort ? 1 : 0;
}

void message_debug_pop_outlet(t_msg_stack *x, t_outlet *)
{
    msg_stack_pop(x);
    notify_modified(x);
    if (!is_empty(x))
        return;
    s_stepping = false;
    s_abort = false;
    // Past this point auto-continue has run its course: the emptied stack ends it by turning
    // tracing off as well, then the cords are redrawn and overdrive is unlocked where the seams
    // offer it.
    if (!s_ignore_breakpoints || !msg_tracing())
        return;
    msg_tracing_set(false);
    s_ignore_breakpoints = false;
    if (auto redraw = wiretap_seam().redraw)
        redraw();
    if (auto unlock = shell_seam().unlock_overdrive)
        unlock();
}

void message_debug_abort_pop_check(t_msg_stack *x, t_outlet *o)
{
    // The owner is compared so that a send which pushed no node of its own does not remove another
    // sender's.
    t_msg_stack_node *top = msg_stack_top(x);
    if (top && o && top->n_sender == o->o_owner)
        msg_stack_pop(x);
}

// ---- commands ----

void msg_debug_step(void)
{
    if (!s_in_traceloop)
        return;
    if (t_object *app = bound_object("zunapplication"))
        object_method(app, gensym("quit"));
}

void msg_debug_continue(void)
{
    // Cleared before the loop is told to quit, so the resumed send runs on to the next breakpoint
    // instead of the next delivery.
    s_stepping = false;
    msg_debug_step();
}

void msg_debug_autocontinue(void)
{
    if (!s_stepping || !s_in_traceloop)
        return;
    s_stepping = false;
    s_ignore_breakpoints = true;
    msg_debug_step();
}

void msg_debug_abort(void)
{
    // Works outside the trace loop too: msg_debug_step then returns at once, and the raised flag
    // stops the next delivery.
    s_stepping = false;
    s_abort = true;
    msg_debug_step();
}

long msg_debug_pause(void)
{
    if (!hooks_run_here())
        return 0;
    s_stepping = true;
    return 1;
}

void msg_debug_setautostep(long on)
{
    s_autostep = on != 0;
}

void msg_debug_pollautostep(void)
{
    // A stop at 10000 ms is due at 12000 ms. Outside the trace loop a passed deadline has no
    // effect, as msg_debug_step returns.
    if (s_autostep && now_ms() >= s_next_step_ms)
        msg_debug_step();
}

long msg_debug_canstep(void)
{
    return s_stepping && s_in_traceloop ? 1 : 0;
}

long msg_debug_intraceloop(void)
{
    return s_in_traceloop ? 1 : 0;
}

long msg_debug_canpause(void)
{
    // Tracing is tested first, because msg_stack_objectcount makes a stack for a thread that has
    // none.
    return msg_tracing() && msg_stack_objectcount() > 0 ? 1 : 0;
}

// ---- the watchpoints' seam ----

ZUN_SEAM_DEFINE(wiretap, t_wiretap_seam, k_wiretap_seam_slots)
