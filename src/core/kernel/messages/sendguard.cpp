// The slow paths of the send guard: a thread's first send, a runaway chain of
// sends reaching the thread's stack limit, silencing the top-level patcher
// that overflowed until its error is cleared, and the seams to the patcher
// layer. The per-send fast path is in outlet_send.cpp.
#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/seams/patcher_seam.h"
#include "core/kernel/messages/outlet_internal.h"
#include "core/kernel/messages/outlet_runtime.h"
#include "core/kernel/base/post.h"
#include "core/kernel/seams/sched_seam.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"
#include "core/kernel/objects/liveness_runtime.h"

std::atomic<uint32_t> g_send_state{0};

namespace {

// Bigger frames need a bigger reserve: under the address sanitizer every
// local is padded, and what runs between two guarded sends (a method, its
// posting) can take several times the usual stack.
#if defined(__SANITIZE_ADDRESS__)
constexpr uintptr_t k_extra_reserve = 200000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uintptr_t k_extra_reserve = 200000;
#else
constexpr uintptr_t k_extra_reserve = 0;
#endif
#else
constexpr uintptr_t k_extra_reserve = 0;
#endif

std::atomic<t_object *> s_last_overflow_owner{nullptr};

// The outlets-disabled flag of each top-level patcher, until the patcher
// record carries it. The serial tells a patcher from a newer object that
// took its address.
struct DisabledPatcher {
    t_object *patcher;
    uint64_t serial;
};
std::shared_mutex s_disabled_lock;
std::vector<DisabledPatcher> s_disabled;

bool patcher_disabled(t_object *patcher)
{
    std::shared_lock<std::shared_mutex> guard(s_disabled_lock);
    for (const DisabledPatcher &d : s_disabled)
        if (d.patcher == patcher)
            return liveness_check(patcher, d.serial);
    return false;
}

// Sets the flag; false when it was set already.
bool patcher_disable(t_object *patcher)
{
    std::unique_lock<std::shared_mutex> guard(s_disabled_lock);
    for (DisabledPatcher &d : s_disabled) {
        if (d.patcher != patcher)
            continue;
        if (liveness_check(patcher, d.serial))
            return false;
        d.serial = liveness_serial(patcher);
        return true;
    }
    s_disabled.push_back({patcher, liveness_serial(patcher)});
    return true;
}

void patcher_enable(t_object *patcher)
{
    std::unique_lock<std::shared_mutex> guard(s_disabled_lock);
    std::erase_if(s_disabled, [patcher](const DisabledPatcher &d) { return d.patcher == patcher; });
}

} // namespace

// ---- the guard's slow paths ----

bool sendguard_firstsend(t_sendguard *g, uintptr_t here)
{
    if (g->limit != UINTPTR_MAX)
        return here <= g->limit;
    // The line lies above the real lowest address of the thread's stack, not
    // the current position less the stack's size: a thread whose first send
    // comes deep in its stack must still stop before the end.
    g->limit = (uintptr_t)systhread_getstackbase() + k_extra_reserve;
    return here <= g->limit;
}

void sendguard_overflow(t_sendguard *g, t_object *owner)
{
    g->overflow_owner = owner;
    s_last_overflow_owner.store(owner, std::memory_order_relaxed);
    if (!g->overflow) {
        g->overflow = 1;
        outlet_insideoverflow_increment();
    }
}

void sendguard_finish(t_sendguard *g)
{
    t_object *owner = g->overflow_owner;
    g->overflow_owner = nullptr;
    object_patcher_disableoutlets(owner);
    g->overflow = 0;
    outlet_insideoverflow_decrement();
}

bool sendguard_blocked(const t_sendguard *g, t_object *owner)
{
    return g->overflow || object_patcher_outletsdisabled(owner);
}

// ---- guard operations ----

t_object *object_top_patcher(t_object *x)
{
    t_object *patcher = nullptr;
    if (!x || object_obex_lookup(x, gensym("#P"), &patcher) != ERR_NONE || !patcher)
        return nullptr;
    auto top = patcher_seam().toppatcher;
    return top ? top(patcher) : patcher;
}

long object_patcher_outletsdisabled(t_object *x)
{
    t_object *top = object_top_patcher(x);
    return top && patcher_disabled(top) ? 1 : 0;
}

void object_patcher_disableoutlets(t_object *x)
{
    t_object *top = object_top_patcher(x);
    if (!top || !patcher_disable(top))
        return;
    outlet_insideoverflow_increment();
    outlet_error_listener_new(x);
}

t_object *outlet_lastoverflowowner(void)
{
    return s_last_overflow_owner.load(std::memory_order_relaxed);
}

void outlet_resume(void)
{
    g_send_state.fetch_and(k_send_tracing);   // the count only
    s_last_overflow_owner.store(nullptr);
}

void outlet_insideoverflow_increment(void)
{
    g_send_state.fetch_add(1);
}

void outlet_insideoverflow_decrement(void)
{
    // After outlet_resume has zeroed the count, a later dismissal must not
    // drive it negative: every send would then take the slow path for good.
    uint32_t n = g_send_state.load();
    while ((n & k_send_overflows) > 0 && !g_send_state.compare_exchange_weak(n, n - 1)) {
    }
}

// ---- the error listener ----

struct _outlet_error_listener {
    t_object l_ob;
    t_object *l_patcher;   // the silenced top-level patcher
    t_object *l_object;    // the object that overflowed
    void *l_qelem;         // queued display; the main-thread seam holds it
};

namespace {

// The silenced patcher is freed before anyone dismissed its error (no
// window showed it, or the window went first): the listener goes with it,
// so the overflow count falls back and nothing is left behind.
void *listener_notify(t_outlet_error_listener *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg == gensym("free") && sender == x->l_patcher)
        object_free(x);
    return nullptr;
}

// Hears of the patcher's end when it is registered (every patcher the
// patcher layer makes is); an unregistered one can only be dismissed.
void listener_attach(t_outlet_error_listener *x)
{
    t_symbol *name_space = nullptr, *name = nullptr;
    if (x->l_patcher && object_findregisteredbyptr(&name_space, &name, x->l_patcher) == ERR_NONE)
        object_attach_byptr(x, x->l_patcher);
}

t_class *listener_class(void)
{
    static t_class *const made = [] {
        t_class *c = class_new("outlet_error_listener", nullptr, (method)outlet_error_listener_free,
                               sizeof(t_outlet_error_listener), nullptr, 0);
        class_addmethod(c, (method)outlet_error_listener_errordismissed, "errordismissed", ATOMTYPE_LONG, 0);
        class_addmethod(c, (method)listener_notify, "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    return made;
}

struct QueuedDisplay {
    t_outlet_error_listener *listener;
    uint64_t serial;
};

void listener_display(void *arg)
{
    std::unique_ptr<QueuedDisplay> q((QueuedDisplay *)arg);
    if (liveness_check(q->listener, q->serial))
        outlet_error_listener_putuperror(q->listener);
}

} // namespace

t_outlet_error_listener *outlet_error_listener_new(t_object *x)
{
    auto *l = (t_outlet_error_listener *)object_alloc(listener_class());
    if (!l)
        return nullptr;
    l->l_object = x;
    l->l_patcher = object_top_patcher(x);
    listener_attach(l);
    auto q = std::make_unique<QueuedDisplay>(QueuedDisplay{l, liveness_serial(l)});
    if (auto queue = sched_seam().queue)
        queue(listener_display, q.release());   // the queued call owns it now
    else
        listener_display(q.release());
    return l;
}

void outlet_error_listener_putuperror(t_outlet_error_listener *x)
{
    if (!x)
        return;
    if (auto show = patcher_seam().error_obtrusive_owner)
        show(x->l_patcher, x->l_object, OUTLET_OVERFLOW_TEXT, (t_object *)x, 0);
    else
        object_error(x->l_object, "%s", OUTLET_OVERFLOW_TEXT);
}

void outlet_error_listener_errordismissed(t_outlet_error_listener *x, t_atom_long)
{
    object_free(x);
}

void outlet_error_listener_free(t_outlet_error_listener *x)
{
    if (!x || !x->l_patcher)
        return;
    patcher_enable(x->l_patcher);
    x->l_patcher = nullptr;
    outlet_insideoverflow_decrement();
}
