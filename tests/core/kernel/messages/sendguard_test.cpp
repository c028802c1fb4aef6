// The send guard and the message debugger: runaway chains of sends stop
// before the stack ends on any thread, silence only their own top-level
// patcher until the error is dismissed; breakpoints stop delivery and an
// abort ends the whole chain.
#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <vector>

#include "seam_scope.h"
#include "core/kernel/seams/sched_seam.h"
#include "core/kernel/seams/wiretap_seam.h"
#include "core/kernel/seams/patcher_seam.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/messages/outlet_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"
#include "console_capture.h"
#include "core/kernel/threads/systhread_internal.h"

namespace {

struct Node {
    t_object ob;
    t_outlet *out;
    long calls;
};

void node_bang(Node *x)
{
    x->calls++;
    if (x->out)
        outlet_bang(x->out);
}

t_class *node_class(void)
{
    static t_class *c = [] {
        t_class *k = class_new("guardnode", nullptr, nullptr, sizeof(Node), nullptr, 0);
        class_addmethod(k, (method)node_bang, "bang", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

Node *node_new(t_object *patcher)
{
    auto *x = (Node *)object_alloc(node_class());
    x->out = bangout(x);
    if (patcher)
        object_obex_store(x, gensym("#P"), patcher);
    return x;
}

// A patcher window that keeps the errors it was asked to show.
struct ShownError {
    t_object *patcher;
    t_object *object;
    std::string text;
    t_object *owner;
};
std::vector<ShownError> g_shown;

void show_error(t_object *patcher, t_object *x, const char *text, t_object *owner, long)
{
    g_shown.push_back({patcher, x, text, owner});
}

// Two objects feeding each other: one bang never ends by itself.
struct Loop {
    Node *a;
    Node *b;
    explicit Loop(t_object *patcher) : a(node_new(patcher)), b(node_new(patcher))
    {
        outlet_add(a->out, &b->ob);
        outlet_add(b->out, &a->ob);
    }
    ~Loop()
    {
        object_free(a);
        object_free(b);
    }
};

class SendGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_shown.clear();
        static const t_patcher_seam shown = [] {
            t_patcher_seam t{};
            t.error_obtrusive_owner = show_error;
            return t;
        }();
        m_saved = patcher_seam_install(&shown);
        m_patcher = (t_object *)object_alloc(node_class());
        m_other = (t_object *)object_alloc(node_class());
    }
    void TearDown() override
    {
        for (const ShownError &e : g_shown)
            object_method(e.owner, gensym("errordismissed"), 0L);
        patcher_seam_install(m_saved);
        object_free(m_patcher);
        object_free(m_other);
        EXPECT_EQ(outlet_overflow_count(), 0);
    }
    // Errors are shown at once, not on the main thread's next queue pass.
    static t_sched_seam shown_at_once()
    {
        t_sched_seam sched = sched_seam();
        sched.queue = nullptr;
        return sched;
    }
    SeamScope<t_sched_seam> m_at_once{sched_seam_install, shown_at_once()};
    const t_patcher_seam *m_saved = nullptr;
    t_object *m_patcher = nullptr;   // stand-ins for two top-level patchers
    t_object *m_other = nullptr;
};

// The thread sanitizer records every call in a table of its own that fills
// up long before a main-thread stack of several megabytes does.
#if defined(__SANITIZE_THREAD__)
#define SKIP_WHERE_CALL_RECORD_IS_SHORT() GTEST_SKIP() << "the sanitizer's call record is shorter than the stack"
#else
#define SKIP_WHERE_CALL_RECORD_IS_SHORT() (void)0
#endif

TEST_F(SendGuardTest, SendGuard_FeedbackLoopSilencesItsPatcherUntilDismissed)
{
    SKIP_WHERE_CALL_RECORD_IS_SHORT();
    Loop loop(m_patcher);
    Node *elsewhere = node_new(m_other);
    Node *listener = node_new(m_other);
    outlet_add(elsewhere->out, &listener->ob);

    ConsoleCapture cap;
    EXPECT_EQ(outlet_bang(loop.a->out), (void *)1);   // the outermost send went out
    EXPECT_GT(loop.a->calls + loop.b->calls, 1000);
    EXPECT_EQ(cap.count(), 0u);   // no console line at the moment of the overflow

    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].patcher, m_patcher);
    EXPECT_EQ(g_shown[0].text, OUTLET_OVERFLOW_TEXT);
    EXPECT_EQ(object_patcher_outletsdisabled(&loop.a->ob), 1);

    long before = loop.b->calls;
    EXPECT_EQ(outlet_bang(loop.a->out), nullptr);   // silenced
    EXPECT_EQ(loop.b->calls, before);
    EXPECT_EQ(outlet_bang(elsewhere->out), (void *)1);   // the other patcher keeps sending
    EXPECT_EQ(listener->calls, 1);
    // A message from the other patcher still reaches an object of the
    // silenced one, but that object's own send, nested in it, stays silent.
    Node *inside = node_new(m_patcher);
    Node *beyond = node_new(m_patcher);
    outlet_add(inside->out, &beyond->ob);
    outlet_add(elsewhere->out, &inside->ob);
    EXPECT_EQ(outlet_bang(elsewhere->out), (void *)1);
    EXPECT_EQ(inside->calls, 1);
    EXPECT_EQ(beyond->calls, 0);
    outlet_rm(elsewhere->out, &inside->ob);

    object_method(g_shown[0].owner, gensym("errordismissed"), 0L);
    g_shown.clear();
    EXPECT_EQ(object_patcher_outletsdisabled(&loop.a->ob), 0);
    EXPECT_EQ(outlet_overflow_count(), 0);
    loop.b->out = nullptr;   // break the loop: one round trip
    EXPECT_EQ(outlet_bang(loop.a->out), (void *)1);
    EXPECT_EQ(loop.b->calls, before + 1);

    for (Node *n : {elsewhere, listener, inside, beyond})
        object_free(n);
}

// No one may ever dismiss the error (a patcher run without a window only
// posts it): when the silenced patcher is freed, its listener goes too and
// the overflow count falls back, rather than both lasting for good.
TEST_F(SendGuardTest, SendGuard_ErrorListenerEndsWithItsPatcher)
{
    auto *patcher = (t_object *)object_alloc(node_class());
    ASSERT_NE(object_register(gensym("nobox"), symbol_unique(), patcher), nullptr);
    Node *x = node_new(patcher);
    object_patcher_disableoutlets(&x->ob);   // as an overflow in the patcher does
    ASSERT_EQ(g_shown.size(), 1u);
    t_object *listener = g_shown[0].owner;
    g_shown.clear();   // shown, never dismissed
    EXPECT_EQ(object_patcher_outletsdisabled(&x->ob), 1);
    EXPECT_EQ(outlet_overflow_count(), 1);

    object_free(x);
    object_free(patcher);
    EXPECT_FALSE(object_isalive(listener));
    EXPECT_EQ(outlet_overflow_count(), 0);
}

TEST_F(SendGuardTest, SendGuard_ObjectOutsidePatcherSendsAgainOnceUnwound)
{
    SKIP_WHERE_CALL_RECORD_IS_SHORT();
    Loop loop(nullptr);
    EXPECT_EQ(outlet_bang(loop.a->out), (void *)1);
    EXPECT_TRUE(g_shown.empty());
    EXPECT_EQ(outlet_overflow_count(), 0);
    loop.b->out = nullptr;
    long before = loop.b->calls;
    EXPECT_EQ(outlet_bang(loop.a->out), (void *)1);
    EXPECT_EQ(loop.b->calls, before + 1);
}

// A thread with a small stack whose first send comes deep in that stack:
// the guard line must come from the stack's real end, not from where the
// first send happened to be.
struct DeepRun {
    t_object *patcher;
    long calls = 0;
    void *result = nullptr;
    bool silenced = false;
};

void run_loop(DeepRun *run)
{
    Loop loop(run->patcher);
    run->result = outlet_bang(loop.a->out);
    run->calls = loop.a->calls + loop.b->calls;
    run->silenced = outlet_bang(loop.a->out) == nullptr;
}

__attribute__((noinline)) void descend(DeepRun *run, uintptr_t floor)
{
    volatile char pad[4096];
    pad[0] = 1;
    if ((uintptr_t)__builtin_frame_address(0) > floor)
        descend(run, floor);
    else
        run_loop(run);
    pad[1] = pad[0];
}

void *deep_thread(void *arg)
{
    void *low = nullptr;
    void *high = nullptr;
    if (systhread_getstackbounds(&low, &high) != 0)
        return nullptr;
    // Use up two thirds of the stack before the thread's first send.
    uintptr_t floor = (uintptr_t)low + ((uintptr_t)high - (uintptr_t)low) / 3;
    descend((DeepRun *)arg, floor);
    return nullptr;
}

TEST_F(SendGuardTest, SendGuard_StopsBeforeTheEndOfAThreadStackFirstUsedDeep)
{
    DeepRun run{m_patcher};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 4u << 20);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, deep_thread, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);

    EXPECT_EQ(run.result, (void *)1);
    EXPECT_GT(run.calls, 100);
    EXPECT_TRUE(run.silenced);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].patcher, m_patcher);

    // The main thread's sends of another patcher were never touched.
    Node *a = node_new(m_other);
    Node *b = node_new(m_other);
    outlet_add(a->out, &b->ob);
    EXPECT_EQ(outlet_bang(a->out), (void *)1);
    EXPECT_EQ(b->calls, 1);
    object_free(a);
    object_free(b);
}

// ---- the message debugger ----

struct TraceSeen {
    long calls = 0;
    t_symbol *msg = nullptr;
    t_object *receiver = nullptr;
    long watchpoint = 0;
    long contains_first_sender = 0;
    long canstep = 0;
    t_object *first_sender = nullptr;
};
TraceSeen g_trace;

// The nested event loop: looks at the held message, then aborts.
void app_run(t_object *)
{
    g_trace.calls++;
    t_msg_stack_node *top = msg_stack_top(msg_stack_current());
    if (top) {
        g_trace.msg = top->n_msg;
        g_trace.receiver = top->n_receiver;
        g_trace.watchpoint = top->n_watchpoint;
    }
    g_trace.contains_first_sender = msg_stack_contains_object(g_trace.first_sender);
    g_trace.canstep = msg_debug_canstep();
    msg_debug_abort();
}

void app_quit_message(t_object *) {}

long watchpoint_id(t_object *)
{
    return 7;
}

TEST_F(SendGuardTest, SendGuard_BreakpointHoldsDeliveryAndAbortEndsTheChain)
{
    t_class *app_class = class_new("testapplication", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(app_class, (method)app_run, "run", ATOMTYPE_CANT, 0);
    class_addmethod(app_class, (method)app_quit_message, "quit", ATOMTYPE_CANT, 0);
    auto *app = (t_object *)object_alloc(app_class);
    t_symbol *bound = gensym("zunapplication");
    t_object *saved_app = bound->s_thing;
    bound->s_thing = app;
    t_wiretap_seam watchpoints = wiretap_seam();
    watchpoints.get_id = watchpoint_id;
    SeamScope<t_wiretap_seam> numbered(wiretap_seam_install, watchpoints);

    // a -> b -> c, with a breakpoint on the cord into c.
    Node *a = node_new(m_patcher);
    Node *b = node_new(m_patcher);
    Node *c = node_new(m_patcher);
    Node *watch = node_new(nullptr);
    outlet_add(a->out, &b->ob);
    outlet_add(b->out, &c->ob);
    outlet_addmonitor(b->out, &watch->ob, &c->ob, gensym("monitor"), DLL_FLAG_BREAK);
    g_trace = TraceSeen{};
    g_trace.first_sender = &a->ob;

    ConsoleCapture cap;
    msg_debug_settracing(1);
    EXPECT_EQ(outlet_bang(a->out), (void *)1);
    msg_debug_settracing(0);

    EXPECT_EQ(g_trace.calls, 1);
    EXPECT_EQ(g_trace.msg, gensym("bang"));
    EXPECT_EQ(g_trace.receiver, &c->ob);
    EXPECT_EQ(g_trace.watchpoint, 7);
    EXPECT_EQ(g_trace.contains_first_sender, 1);
    EXPECT_EQ(g_trace.canstep, 1);
    EXPECT_EQ(b->calls, 1);
    EXPECT_EQ(c->calls, 0);   // held at the breakpoint, then aborted
    EXPECT_EQ(cap.count(POST_KIND_ERROR), 0u);
    EXPECT_EQ(msg_stack_objectcount(), 0);
    EXPECT_EQ(msg_stack_contains_object(&a->ob), 0);

    // Once the chain has unwound, sends go out again.
    EXPECT_EQ(outlet_bang(a->out), (void *)1);
    EXPECT_EQ(c->calls, 1);

    bound->s_thing = saved_app;
    for (Node *n : {a, b, c, watch})
        object_free(n);
    object_free(app);
}

} // namespace
