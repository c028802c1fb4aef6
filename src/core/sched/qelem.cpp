// Queue elements and the main-thread queue they wait in: setting and
// unsetting from any thread, the pass the main-thread tick runs, and the
// purge of a freed object's elements that the kernel's object free calls.
#include "core/sched/qelem.h"

#include <mutex>
#include <vector>

#include "core/kernel/threads/critical.h"
#include "core/sched/defer.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/sched/sched.h"
#include "core/sched/sched_internal.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

// The queue: a stub whose next is the first element, and the last element
// (the stub when empty). The lock is plain, not recursive: element functions
// always run with it released.
t_qelem g_sched_qstub{};
t_qelem *g_sched_lastq = &g_sched_qstub;
std::mutex g_qelem_critical;

std::once_flag s_bind_once;

// Sets the lockout flag and takes the queue lock; undone in reverse order.
class QueueEdit {
public:
    QueueEdit() : m_lockout(lockout_set(1)) { g_qelem_critical.lock(); }
    ~QueueEdit()
    {
        g_qelem_critical.unlock();
        lockout_set(m_lockout);
    }
    QueueEdit(const QueueEdit &) = delete;
    QueueEdit &operator=(const QueueEdit &) = delete;

private:
    long m_lockout;
};

void queue_append(t_qelem *q)
{
    q->q_next = nullptr;
    g_sched_lastq->q_next = q;
    g_sched_lastq = q;
    q->q_queued = 1;
}

void queue_push_front(t_qelem *q)
{
    q->q_next = g_sched_qstub.q_next;
    g_sched_qstub.q_next = q;
    if (g_sched_lastq == &g_sched_qstub)
        g_sched_lastq = q;
    q->q_queued = 1;
}

// Unlinks the element that follows prev.
void queue_unlink_after(t_qelem *prev)
{
    t_qelem *q = prev->q_next;
    prev->q_next = q->q_next;
    if (g_sched_lastq == q)
        g_sched_lastq = prev;
    q->q_next = nullptr;
    q->q_queued = 0;
}

void queue_remove(t_qelem *q)
{
    for (t_qelem *prev = &g_sched_qstub; prev->q_next; prev = prev->q_next) {
        if (prev->q_next == q) {
            queue_unlink_after(prev);
            return;
        }
    }
    q->q_queued = 0;
}

// What a pass needs to run an element once it has left the queue: the
// element itself may be freed by another thread meanwhile.
struct Pending {
    t_qelemfn fn;
    void *arg;
    t_object *owner;
    uint64_t ownerserial;
};

bool queue_pop(Pending *out)
{
    t_qelem *q = g_sched_qstub.q_next;
    if (!q)
        return false;
    *out = {q->q_fn, q->q_arg, q->q_owner, q->q_ownerserial};
    queue_unlink_after(&g_sched_qstub);
    return true;
}

long queue_count(long most)
{
    long n = 0;
    for (t_qelem *q = g_sched_qstub.q_next; q && n < most; q = q->q_next)
        n++;
    return n;
}

void pending_run(const Pending &p)
{
    if (!p.fn)
        return;
    if (!p.owner) {
        p.fn(p.arg);
        return;
    }
    // The kernel frees objects inside the global region: holding it keeps
    // the owner alive on every thread until its call has returned.
    critical_enter(nullptr);
    if (liveness_check(p.owner, p.ownerserial))
        p.fn(p.arg);
    critical_exit(nullptr);
}

bool is_defer_record(void *arg)
{
    return object_isalive(arg) && ob_class(arg)->c_freefun == (method)defer_free;
}

} // namespace

// ---- Elements ----

t_qelem *qelem_new(void *arg, method fn)
{
    std::call_once(s_bind_once,
                   [] { gensym("qelem_setowner")->s_thing = (t_object *)(void *)qelem_setowner; });
    auto *q = (t_qelem *)sysmem_newptrclear(sizeof(t_qelem));
    if (!q)
        return nullptr;
    q->q_arg = arg;
    q->q_fn = (t_qelemfn)fn;
    return q;
}

void qelem_set(t_qelem *q)
{
    if (!q)
        return;
    QueueEdit edit;
    if (!q->q_queued)
        queue_append(q);
}

void qelem_front(t_qelem *q)
{
    if (!q)
        return;
    QueueEdit edit;
    if (q->q_queued)
        queue_remove(q);
    queue_push_front(q);
}

void qelem_unset_nolock(t_qelem *q)
{
    if (q && q->q_queued)
        queue_remove(q);
}

void qelem_unset(t_qelem *q)
{
    if (!q)
        return;
    QueueEdit edit;
    qelem_unset_nolock(q);
}

void qelem_free(t_qelem *q)
{
    if (!q)
        return;
    qelem_unset(q);
    sysmem_freeptr(q);
}

void qelem_setowner(t_qelem *q, t_object *owner)
{
    if (!q)
        return;
    {
        QueueEdit edit;
        q->q_owner = owner;
        q->q_ownerserial = liveness_serial(owner);
    }
    sched_purge_set(owner);
}

void qelem_idleset(t_qelem *q) { qelem_set(q); }
void qelem_idlefront(t_qelem *q) { qelem_front(q); }
void qelem_idleunset(t_qelem *q) { qelem_unset(q); }
void qelem_idleunset_nolock(t_qelem *q) { qelem_unset_nolock(q); }
void qelem_idlefree(t_qelem *q) { qelem_free(q); }

void qelem_critical_enter(void)
{
    g_qelem_critical.lock();
}

void qelem_critical_exit(void)
{
    g_qelem_critical.unlock();
}

// ---- The pass and the purge ----

void sched_dequeue(void)
{
    long inqueue = sched_setinqueue(1);
    evnum_incr();
    long throttle = 0;
    sched_setqueuethrottle(-1, &throttle);
    long lockout = lockout_set(1);
    g_qelem_critical.lock();
    // Counted once: what is appended during the pass waits for the next one,
    // what is put at the front runs within this count.
    long n = queue_count(throttle);
    Pending p;
    for (long i = 0; i < n && queue_pop(&p); i++) {
        g_qelem_critical.unlock();
        lockout_set(lockout);
        pending_run(p);
        lockout = lockout_set(1);
        g_qelem_critical.lock();
    }
    g_qelem_critical.unlock();
    lockout_set(lockout);
    sched_setinqueue(inqueue);
}

void sched_purgeqelems(t_object *owner)
{
    if (!owner || !sched_purge_get(owner))
        return;
    std::vector<void *> records;   // deferred calls, freed once the lock is released
    {
        QueueEdit edit;
        t_qelem *prev = &g_sched_qstub;
        while (t_qelem *q = prev->q_next) {
            if (q->q_owner != owner) {
                prev = q;
                continue;
            }
            queue_unlink_after(prev);
            if (is_defer_record(q->q_arg))
                records.push_back(q->q_arg);
        }
    }
    // A record's free method frees its element, which takes the queue lock.
    for (void *record : records)
        freeobject((t_object *)record);
}

void sched_printqueue(void)
{
    std::vector<t_qelem *> queued;
    {
        QueueEdit edit;
        for (t_qelem *q = g_sched_qstub.q_next; q; q = q->q_next)
            queued.push_back(q);
    }
    // Posting from another thread queues a call: never with the lock held.
    for (size_t i = 0; i < queued.size(); i++)
        post("%ld: %lx", (long)i, (unsigned long)(t_ptr_uint)queued[i]);
}
