// The sends: every message that crosses a patch cord goes through here. Each
// send passes the per-thread guard (a read of the thread's record and one
// stack-address compare), walks the outlet's connections in order and calls
// each receiver. A typed number send nested in another, through an outlet
// with one plain connection while nothing is pending, takes a front path
// that does only that. The guard's slow paths live in sendguard.cpp, the
// debugger in msg_debug.cpp.
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/mess_internal.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/messages/outlet_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"

#define ZUN_UNLIKELY(c) __builtin_expect(!!(c), 0)
#define ZUN_LIKELY(c) __builtin_expect(!!(c), 1)
#define ZUN_INLINE inline __attribute__((always_inline))
#define ZUN_COLD __attribute__((noinline, cold))

namespace {

// The guard line starts at the top of the address space, so the first send
// of a thread takes the slow path and computes the real line. The kernel is
// linked into the program itself (never into a shared library), so the
// record lies at a fixed offset from the thread pointer: one instruction
// reaches it.
constinit thread_local t_sendguard t_guard __attribute__((tls_model("local-exec"))) = {
    UINTPTR_MAX, 0, 0, UINTPTR_MAX, nullptr};

// Where the stack is now. Reading the stack pointer keeps the sends free of
// a frame of their own; the frame address is the portable fallback.
ZUN_INLINE uintptr_t stack_position(void)
{
    uintptr_t sp;
#if defined(__x86_64__)
    asm("mov %%rsp, %0" : "=r"(sp));
#elif defined(__aarch64__)
    asm("mov %0, sp" : "=r"(sp));
#else
    sp = (uintptr_t)__builtin_frame_address(0);
#endif
    return sp;
}

inline uint32_t send_state(void)
{
    return g_send_state.load(std::memory_order_relaxed);
}

inline bool overflow_pending(void)
{
    return (send_state() & k_send_overflows) != 0;
}

// The thread's sends nest; only the outermost one marks the record (and arms
// the front path's line), so a nested send reads the record and writes
// nothing.
ZUN_INLINE bool mark_outermost(t_sendguard *g, uintptr_t here)
{
    if (ZUN_LIKELY(g->outermost))
        return false;
    g->outermost = here;
    return true;
}

// The outermost send of the thread has returned: an overflowing chain has
// now unwound completely.
ZUN_INLINE void leave_outermost(t_sendguard *g)
{
    g->outermost = 0;
    g->fastline = UINTPTR_MAX;
    if (ZUN_UNLIKELY(g->overflow))
        sendguard_finish(g);
}

// The front path of a typed value send. It applies to a send nested in
// another on this thread, above the stack line, while no overflow is being
// unwound and tracing is off, through an outlet of the message's own type
// that has no connection or one without a watchpoint: then the general walk
// would at most call that connection's cached method and do nothing else,
// before or after. True when it applies; *node is then the connection to
// call, or null.
ZUN_INLINE bool front_path(t_outlet *x, t_symbol *s, t_dll **node)
{
    if (ZUN_UNLIKELY(x->o_type != s))
        return false;
    if (ZUN_UNLIKELY(stack_position() <= t_guard.fastline || send_state()))
        return false;
    t_dll *d = x->o_dll;
    *node = d;
    return !d || (!d->d_next && !(d->d_flags & DLL_FLAG_MONITOR) && d->d_fn);
}

t_symbol *s_monitor = nullptr;
t_symbol *s_fixfix = nullptr;

// One send in progress on this thread. enter() answers whether the send may
// go on; a refused send has already left the nesting.
class Send {
public:
    explicit Send(t_outlet *x) : m_x(x), m_g(&t_guard) {}

    ZUN_INLINE bool enter(t_symbol *s, long argc, t_atom *argv)
    {
        uint32_t state = send_state();
        if (ZUN_UNLIKELY(state & k_send_overflows) && sendguard_blocked(m_g, m_x->o_owner))
            return false;
        uintptr_t here = stack_position();
        m_outer = mark_outermost(m_g, here);
        if (ZUN_UNLIKELY(state & k_send_tracing) && !debug_enter(s, argc, argv))
            return false;
        if (ZUN_UNLIKELY(here <= m_g->limit) && stack_exhausted(here))
            return false;
        if (ZUN_UNLIKELY(m_outer))
            m_g->fastline = m_g->limit;   // the line is known now, also at the thread's first send
        return true;
    }

    // After a delivery: false when the walk must stop.
    ZUN_INLINE bool go_on(void)
    {
        return !(ZUN_UNLIKELY(overflow_pending()) && sendguard_blocked(m_g, m_x->o_owner));
    }

    // Before a delivery: false when a debugger abort stops the walk.
    ZUN_INLINE bool target(t_dll *node)
    {
        return !ZUN_UNLIKELY(m_stack) || !message_debug_outlet_target(m_stack, m_x, node);
    }

    ZUN_INLINE void *leave(void)
    {
        if (ZUN_UNLIKELY(m_stack))
            message_debug_pop_outlet(m_stack, m_x);
        if (ZUN_UNLIKELY(m_outer))
            leave_outermost(m_g);
        return (void *)1;
    }

private:
    ZUN_COLD bool debug_enter(t_symbol *s, long argc, t_atom *argv)
    {
        m_stack = msg_debug_stack_for_send();
        if (!m_stack)
            return true;
        if (msg_debug_refuses()) {
            drop_depth();
            message_debug_abort_pop_check(m_stack, m_x);
            m_stack = nullptr;
            return false;
        }
        message_debug_push_outlet(m_stack, m_x, s, argc, argv);
        return true;
    }

    ZUN_COLD bool stack_exhausted(uintptr_t here)
    {
        if (sendguard_firstsend(m_g, here) == false)
            return false;
        if (m_stack)
            msg_stack_obliterate(m_stack);
        m_stack = nullptr;
        sendguard_overflow(m_g, m_x->o_owner);
        drop_depth();
        return true;
    }

    // A refused send leaves the nesting; the outermost one also ends a
    // requested abort.
    ZUN_COLD void drop_depth(void)
    {
        if (!m_outer)
            return;
        leave_outermost(m_g);
        msg_debug_depth_zero();
    }

    t_outlet *m_x;
    bool m_outer = false;
    t_sendguard *m_g;
    struct _msg_stack *m_stack = nullptr;
};

inline t_symbol *monitor_sym(void)
{
    if (!s_monitor)
        s_monitor = gensym("monitor");
    return s_monitor;
}

void notify_monitor(t_dll *d, t_symbol *s, long argc, t_atom *argv)
{
    if (ZUN_UNLIKELY(d->d_flags & DLL_FLAG_MONITOR))
        dll_notify(d, monitor_sym(), s, argc, argv);
}

// The receiver's method for an untyped send, found by scanning its class.
inline method find_method(t_object *who, t_symbol *s)
{
    t_messlist *m = class_fastmess(ob_class(who), s);
    return m ? m->m_fun : nullptr;
}

// One value send (bang, int, float, fixfix). The debugger sees dargc atoms
// of value; a monitor hears the value as one atom. call(fn, who) delivers;
// typed outlets use each connection's cached method, others look it up.
template <typename Call>
__attribute__((noinline)) void *send_value(t_outlet *x, t_symbol *s, t_atom *value, long dargc, bool monitored, Call call)
{
    Send send(x);
    if (!send.enter(s, dargc, value))
        return nullptr;
    bool typed = x->o_type == s;
    for (t_dll *d = x->o_dll; d;) {
        t_dll *next = d->d_next;
        t_object *who = d->d_who;
        method fn = typed ? d->d_fn : find_method(who, s);
        if (fn && monitored)
            notify_monitor(d, s, 1, value);
        if (!send.target(d))
            break;
        if (fn)
            call(fn, who);
        else
            nomess(who, s);
        if (!send.go_on())
            break;
        d = next;
    }
    return send.leave();
}

// A typed value send with nothing pending anywhere, no tracing and the stack
// far from its end, that the front path did not take (the outermost send, an
// outlet of several connections or a watched one). It does exactly what the
// general walk does then, with the least work per connection; false sends
// the caller down the general walk.
template <typename Call, typename Monitor>
ZUN_INLINE bool send_typed(t_outlet *x, t_symbol *s, Call call, Monitor monitor)
{
    t_sendguard *g = &t_guard;
    uintptr_t here = stack_position();
    if (ZUN_UNLIKELY(x->o_type != s || here <= g->limit || send_state()))
        return false;
    bool outer = mark_outermost(g, here);
    if (ZUN_UNLIKELY(outer))
        g->fastline = g->limit;
    for (t_dll *d = x->o_dll; d;) {
        t_dll *next = d->d_next;
        if (ZUN_UNLIKELY(d->d_flags & DLL_FLAG_MONITOR))
            monitor(d);
        if (ZUN_UNLIKELY(!d->d_fn))
            nomess(d->d_who, s);
        else
            call(d->d_fn, d->d_who);
        if (ZUN_UNLIKELY(overflow_pending()) && sendguard_blocked(g, x->o_owner))
            break;
        d = next;
    }
    if (ZUN_UNLIKELY(outer))
        leave_outermost(g);
    return true;
}

// A monitor hears a value send's value as one atom.
ZUN_COLD void monitor_value(t_dll *d, t_symbol *s, short type, t_atom_long n, double f, t_symbol *sym)
{
    t_atom a;
    if (type == ATOMTYPE_LONG)
        atom_setlong(&a, n);
    else if (type == ATOMTYPE_FLOAT)
        atom_setfloat(&a, f);
    else
        atom_setsym(&a, sym);
    dll_notify(d, monitor_sym(), s, 1, &a);
}

// The selector-led sends: each connection gets deliver(d), which returns
// false when it skipped the receiver (nothing to tell a monitor).
template <typename Deliver>
void *send_walk(t_outlet *x, t_symbol *s, long argc, t_atom *argv, Deliver deliver)
{
    Send send(x);
    if (!send.enter(s, argc, argv))
        return nullptr;
    for (t_dll *d = x->o_dll; d;) {
        t_dll *next = d->d_next;
        if (!deliver(d, send))
            break;
        if (!send.go_on())
            break;
        d = next;
    }
    return send.leave();
}

void *send_anything(t_outlet *x, t_symbol *s, short argc, t_atom *argv, long strict)
{
    return send_walk(x, s, argc, argv, [&](t_dll *d, Send &send) {
        t_object *who = d->d_who;
        t_messlist *m = typedmess_lookup(who, s, strict);
        if (m)
            notify_monitor(d, s, argc, argv);
        if (!send.target(d))
            return false;
        if (m)
            typedmess_fun(who, m, s, argc, argv);
        return true;
    });
}

bool is_disabled_outlet(t_object *who)
{
    return who && object_isalive(who) && ob_class(who) == outlet_getclass() &&
           (((t_outlet *)who)->o_flags & OUTLET_FLAG_DISABLED);
}

bool is_inlet(t_object *who)
{
    return who && ob_class(who) == inlet_getclass();
}

// How a value send calls a receiver's method with its value.
struct CallBang {
    void operator()(method fn, t_object *who) const { ((void (*)(t_object *))fn)(who); }
};
struct CallInt {
    t_atom_long n;
    void operator()(method fn, t_object *who) const { ((void (*)(t_object *, t_atom_long))fn)(who, n); }
};
struct CallFloat {
    double f;
    void operator()(method fn, t_object *who) const { ((void (*)(t_object *, double))fn)(who, f); }
};

// The value sends beyond the front path; kept out of line so that the
// front path keeps no value alive across its call.
__attribute__((noinline)) void *send_bang(t_outlet *x)
{
    auto monitor = [](t_dll *d) { monitor_value(d, ps_bang, ATOMTYPE_SYMBOL, 0, 0, ps_bang); };
    if (send_typed(x, ps_bang, CallBang{}, monitor))
        return (void *)1;
    t_atom a;
    atom_setsym(&a, ps_bang);
    return send_value(x, ps_bang, &a, 0, true, CallBang{});
}

__attribute__((noinline)) void *send_int(t_outlet *x, t_atom_long n)
{
    auto monitor = [n](t_dll *d) { monitor_value(d, ps_int, ATOMTYPE_LONG, n, 0, nullptr); };
    if (send_typed(x, ps_int, CallInt{n}, monitor))
        return (void *)1;
    t_atom a;
    atom_setlong(&a, n);
    return send_value(x, ps_int, &a, 1, true, CallInt{n});
}

__attribute__((noinline)) void *send_float(t_outlet *x, double f)
{
    auto monitor = [f](t_dll *d) { monitor_value(d, ps_float, ATOMTYPE_FLOAT, 0, f, nullptr); };
    if (send_typed(x, ps_float, CallFloat{f}, monitor))
        return (void *)1;
    t_atom a;
    atom_setfloat(&a, f);
    return send_value(x, ps_float, &a, 1, true, CallFloat{f});
}

// A value send: the front path when it applies, else the general one. The
// value stays in its register from the sender to the receiver.
template <typename Call, typename General>
ZUN_INLINE void *value_send(t_outlet *x, t_symbol *s, Call call, General general)
{
    t_dll *d;
    if (!front_path(x, s, &d))
        return general();
    if (d)
        call(d->d_fn, d->d_who);
    return (void *)1;
}

} // namespace

void *outlet_bang(t_outlet *x)
{
    return value_send(x, ps_bang, CallBang{}, [x] { return send_bang(x); });
}

void *outlet_int(t_outlet *x, t_atom_long n)
{
    return value_send(x, ps_int, CallInt{n}, [x, n] { return send_int(x, n); });
}

void *outlet_float(t_outlet *x, double f)
{
    return value_send(x, ps_float, CallFloat{f}, [x, f] { return send_float(x, f); });
}

void *outlet_fixfix(t_outlet *x, t_atom_long a, t_atom_long b)
{
    if (!s_fixfix)
        s_fixfix = gensym("fixfix");
    t_atom v;
    atom_setlong(&v, a);
    t_symbol *s = s_fixfix;
    return send_walk(x, s, 1, &v, [&](t_dll *d, Send &send) {
        if (!send.target(d))
            return false;
        method fn = x->o_type == s ? d->d_fn : getfn(d->d_who, s);
        ((void (*)(t_object *, t_atom_long, t_atom_long))fn)(d->d_who, a, b);
        return true;
    });
}

void *outlet_disint(t_outlet *x, t_atom_long n)
{
    t_atom v;
    atom_setlong(&v, n);
    bool typed = x->o_type == ps_int;
    return send_walk(x, ps_int, 1, &v, [&](t_dll *d, Send &send) {
        t_object *who = d->d_who;
        if (is_disabled_outlet(who))
            return true;
        method fn = typed ? d->d_fn : find_method(who, ps_int);
        if (!send.target(d))
            return false;
        if (fn)
            ((void (*)(t_object *, t_atom_long))fn)(who, n);
        else
            nomess(who, ps_int);
        return true;
    });
}

void *outlet_list(t_outlet *x, t_symbol *s, short argc, t_atom *argv)
{
    (void)s;
    return send_walk(x, ps_list, argc, argv, [&](t_dll *d, Send &send) {
        notify_monitor(d, ps_list, argc, argv);
        if (!send.target(d))
            return false;
        stdlist(d->d_who, ps_list, argc, argv);
        return true;
    });
}

void *outlet_anything(t_outlet *x, t_symbol *s, short argc, t_atom *argv)
{
    return send_anything(x, s, argc, argv, 0);
}

void *outlet_anything_exact(t_outlet *x, t_symbol *s, short argc, t_atom *argv)
{
    return send_anything(x, s, argc, argv, 1);
}

void *outlet_atoms(t_outlet *x, short argc, t_atom *argv)
{
    if (argc <= 0 || !argv)
        return nullptr;
    const t_atom &first = argv[0];
    if (argc == 1) {
        switch (first.a_type) {
        case ATOMTYPE_LONG:
            return outlet_int(x, first.a_w.w_long);
        case ATOMTYPE_FLOAT:
            return outlet_float(x, first.a_w.w_float);
        case ATOMTYPE_SYMBOL:
            return outlet_anything(x, first.a_w.w_sym, 0, nullptr);
        default:
            return nullptr;
        }
    }
    if (first.a_type == ATOMTYPE_LONG || first.a_type == ATOMTYPE_FLOAT)
        return outlet_list(x, ps_list, argc, argv);
    if (first.a_type == ATOMTYPE_SYMBOL)
        return outlet_anything(x, first.a_w.w_sym, (short)(argc - 1), argv + 1);
    return nullptr;
}

void *outlet_msg(t_outlet *x, t_symbol *classname, t_symbol *s, long argc, t_atom *argv)
{
    return send_walk(x, s, argc, argv, [&](t_dll *d, Send &send) {
        t_object *who = d->d_who;
        if (!is_inlet(who))
            return true;
        t_object *owner = ((t_inlet *)who)->i_owner;
        if (!owner || object_classname(owner) != classname)
            return true;
        if (!send.target(d))
            return false;
        object_method(owner, s, argc, argv);
        return true;
    });
}

void outlet_call(t_outlet *x, method fn, void *arg)
{
    if (!x || !fn)
        return;
    for (t_dll *d = x->o_dll; d;) {
        t_dll *next = d->d_next;
        ((void (*)(void *, t_object *))fn)(arg, d->d_who);
        d = next;
    }
}

// ---- sends with borrowed outlets ----

namespace {

constexpr int k_subst_max = 60;

struct SavedOutlet {
    t_dll *list;
    t_symbol *type;
    void *cache[2];
};

} // namespace

long substmess(t_object *receiver, t_outlet *stop, t_outlet *source, t_symbol *s, long argc, t_atom *argv)
{
    if (!receiver || ob_class(receiver)->c_tiny)
        return 0;
    SavedOutlet saved[k_subst_max];
    int n = 0;
    bool at_stop = false;
    t_outlet *src = source;
    for (t_outlet *o = receiver->o_outlet; o && src && n < k_subst_max; o = o->o_next, src = src->o_next) {
        if (src == stop) {
            at_stop = true;
            break;
        }
        saved[n++] = {o->o_dll, o->o_type, {o->o_cache[0], o->o_cache[1]}};
        o->o_dll = src->o_dll;
        o->o_type = src->o_type;
        o->o_cache[0] = o->o_cache[1] = nullptr;
    }
    typedmess(receiver, s, argc, argv);
    int i = 0;
    for (t_outlet *o = receiver->o_outlet; o && i < n; o = o->o_next, i++) {
        o->o_dll = saved[i].list;
        o->o_type = saved[i].type;
        o->o_cache[0] = saved[i].cache[0];
        o->o_cache[1] = saved[i].cache[1];
    }
    return at_stop ? 1 : n;
}

void *outlet_substmess(t_outlet *x, t_outlet *source, t_symbol *s, long argc, t_atom *argv)
{
    return send_walk(x, s, argc, argv, [&](t_dll *d, Send &send) {
        t_object *who = d->d_who;
        if (is_inlet(who)) {
            // Only a cord into an object's own leftmost inlet can lend its outlets.
            zun::error("grab: can only connect to leftmost inlet");
            return true;
        }
        if (!send.target(d))
            return false;
        substmess(who, x, source, s, argc, argv);
        return true;
    });
}

void *outlet_fanmess(t_outlet *x, t_outlet *source, t_symbol *s, long argc, t_atom *argv)
{
    return send_walk(x, s, argc, argv, [&](t_dll *d, Send &send) {
        t_object *who = d->d_who;
        if (!who || !object_isalive(who) || ob_class(who) != outlet_getclass())
            return true;
        if (!send.target(d))
            return false;
        outlet_substmess((t_outlet *)who, source, s, argc, argv);
        return true;
    });
}
