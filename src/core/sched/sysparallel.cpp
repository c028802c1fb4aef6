// Parallel tasks and their worker pools: the task and worker classes, the
// three shared pools and private pools of up to 64 lazily started threads,
// hand-over of workers to pool threads and the wait for them. Plug-ins call
// it through the plug-in table; nothing in the system itself makes tasks.
#include "core/sched/sysparallel.h"

#include <cstddef>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/threads/systhread.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/timebase.h"

// One pool thread: started on the first hand-over to its slot.
struct _sysparallel_thread {
    t_systhread thread;
    // Tells whether the thread field holds a real thread; only then is there one to stop and join.
    bool started;
    t_systhread_mutex mutex;   // guards state and worker; held while the worker runs
    t_systhread_cond cond;
    t_sysparallel_worker *worker;
    long state;
    // The pool whose busy count drops when this thread finishes a worker.
    struct _sysparallel_thread_pool *pool;
};
typedef struct _sysparallel_thread t_sysparallel_thread;

// A task with n workers uses slots 0 to n - 2, because the executing thread runs the last worker
// itself.
struct _sysparallel_thread_pool {
    t_sysparallel_thread threads[SYSPARALLEL_MAX_WORKERS];
    long busy;                 // workers handed out and not finished
    t_systhread_mutex mutex;   // guards busy
    t_systhread_cond cond;     // signalled as busy falls
};
typedef struct _sysparallel_thread_pool t_sysparallel_thread_pool;

namespace {

// A slot goes from IDLE to WORK, then between DONE and WORK on each reuse. A thread waits alike in
// IDLE and DONE; QUIT ends its loop.
enum : long {
    THREAD_IDLE = 0,
    THREAD_WORK = 1,
    THREAD_DONE = 2,
    THREAD_QUIT = 3,
};

std::once_flag s_once;
t_class *s_task_class = nullptr;
t_class *s_worker_class = nullptr;
t_sysparallel_thread_pool s_pools[3];   // low, medium, high; never stopped

// The real-time policy the high pool's threads copy from the first thread
// that executes a high-priority task.
std::once_flag s_policy_once;
bool s_policy_known = false;
int s_policy = SCHED_OTHER;
sched_param s_policy_param = {};

bool pool_init(t_sysparallel_thread_pool *p)
{
    p->busy = 0;
    if (systhread_mutex_new(&p->mutex, 0) != 0 || systhread_cond_new(&p->cond, 0) != 0)
        return false;
    for (t_sysparallel_thread &t : p->threads) {
        t.started = false;
        t.worker = nullptr;
        t.state = THREAD_IDLE;
        t.pool = p;
        if (systhread_mutex_new(&t.mutex, 0) != 0 || systhread_cond_new(&t.cond, 0) != 0)
            return false;
    }
    return true;
}

// Stops the started threads one by one and clears the struct. The memory of the pool itself stays
// with the caller, which frees it afterwards.
void pool_free_resources(t_sysparallel_thread_pool *p)
{
    for (t_sysparallel_thread &t : p->threads) {
        if (t.started) {
            // A thread holds this mutex while its worker runs, so the lock waits for that worker
            // to return before QUIT is set.
            systhread_mutex_lock(t.mutex);
            t.state = THREAD_QUIT;
            systhread_cond_signal(t.cond);
            systhread_mutex_unlock(t.mutex);
            systhread_join(t.thread, nullptr);
        }
        systhread_mutex_free(t.mutex);
        systhread_cond_free(t.cond);
    }
    systhread_mutex_free(p->mutex);
    systhread_cond_free(p->cond);
    cpost("sysparallel_thread_pool_free_resources(leaving): pool=%llx\n", (unsigned long long)(uintptr_t)p);
    *p = {};
}

// Reads the policy of the calling thread, so it has to run on the thread that executes the task
// and not on a pool thread.
void get_threadpolicy_high()
{
    int err = pthread_getschedparam(pthread_self(), &s_policy, &s_policy_param);
    if (err)
        zun::error("get_threadpolicy() time constraint failed. %d", err);
    else
        s_policy_known = true;
}

void set_threadpolicy_high()
{
    if (!s_policy_known)
        return;
    if (int err = pthread_setschedparam(pthread_self(), s_policy, &s_policy_param))
        zun::error("set_threadpolicy() time constraint failed. %d", err);
}

// Gives back one unit of the claim. Pool threads call it after each worker, and the executing
// thread calls it for a slice it had to run itself.
void worker_done(t_sysparallel_thread_pool *p)
{
    systhread_mutex_lock(p->mutex);
    p->busy--;
    systhread_cond_broadcast(p->cond);
    systhread_mutex_unlock(p->mutex);
}

// The loop of a pool thread. It holds its mutex except while waiting, and tests the state before
// each wait, so a signal sent before the thread got here is not lost.
void *sysparallel_threadproc(void *arg)
{
    auto *t = (t_sysparallel_thread *)arg;
    bool first = true;
    systhread_mutex_lock(t->mutex);
    for (;;) {
        while (t->state != THREAD_WORK && t->state != THREAD_QUIT)
            systhread_cond_wait(t->cond, t->mutex);
        if (t->state == THREAD_QUIT)
            break;
        t_sysparallel_worker *w = t->worker;
        // The policy belongs to the thread and stays with it, so it is applied just once, before
        // the first worker runs.
        if (first && w && w->w_task && w->w_task->t_priority == SYSPARALLEL_PRIORITY_HIGH)
            set_threadpolicy_high();
        first = false;
        sysparallel_worker_execute(w);
        // DONE is stored before the busy count falls, and the mutex is still held. A new task may
        // claim the pool at once, but its hand-over waits for the mutex, so its WORK cannot be
        // overwritten by this DONE.
        t->state = THREAD_DONE;
        worker_done(t->pool);
    }
    systhread_mutex_unlock(t->mutex);
    return nullptr;
}

// Hands the worker to thread j of the pool, starting the thread on first
// use; false when the thread cannot be started.
bool hand_over(t_sysparallel_thread_pool *p, long j, t_sysparallel_worker *w)
{
    t_sysparallel_thread &t = p->threads[j];
    systhread_mutex_lock(t.mutex);   // waits while the thread still runs its last worker
    if (!t.started) {
        t.pool = p;
        // The new thread first locks the mutex held here, so it cannot look at its state before
        // the worker and WORK are in place.
        long err = systhread_create(sysparallel_threadproc, &t, 0, 0, 0, &t.thread);
        // The slot stays marked as not started, so the next hand-over to it tries again.
        if (err) {
            systhread_mutex_unlock(t.mutex);
            zun::error("sysparallel: could not start a worker thread: %ld", err);
            return false;
        }
        t.started = true;
    }
    t.worker = w;
    t.pool = p;
    t.state = THREAD_WORK;
    systhread_cond_signal(t.cond);
    systhread_mutex_unlock(t.mutex);
    return true;
}

t_sysparallel_thread_pool *pool_of(t_sysparallel_task *x)
{
    // The priority is compared as an unsigned char: a stored -1, for example, is matched as 255. A
    // value without a case of its own uses the low pool.
    switch ((unsigned char)x->t_priority) {
    case SYSPARALLEL_PRIORITY_MEDIUM:
        return &s_pools[1];
    case SYSPARALLEL_PRIORITY_HIGH:
        std::call_once(s_policy_once, get_threadpolicy_high);
        return &s_pools[2];
    case SYSPARALLEL_PRIORITY_TASK_LOCAL:
        if (!x->t_pool) {
            // Cleared memory leaves started false in the slots pool_init did not reach, so freeing
            // a half-made pool joins no thread there.
            auto *p = (t_sysparallel_thread_pool *)sysmem_newptrclear(sizeof(t_sysparallel_thread_pool));
            if (p && pool_init(p)) {
                // The pool is kept until the task is freed, so later runs reuse its threads.
                x->t_pool = p;
            } else if (p) {
                pool_free_resources(p);
                sysmem_freeptr(p);
            }
        }
        // A task whose own pool cannot be made shares the low pool.
        return x->t_pool ? x->t_pool : &s_pools[0];
    default:
        return &s_pools[0];
    }
}

// Takes the pool for count - 1 workers: the busy test and the claim are one
// step under the pool's lock, so two tasks can never share its threads.
bool claim(t_sysparallel_thread_pool *p, long helpers)
{
    systhread_mutex_lock(p->mutex);
    // With 0 helpers the claim succeeds on an idle pool but leaves busy at 0, so a task of one
    // worker does not keep others out.
    bool free = p->busy == 0;
    if (free)
        p->busy = helpers;
    systhread_mutex_unlock(p->mutex);
    return free;
}

void wait_idle(t_sysparallel_thread_pool *p)
{
    systhread_mutex_lock(p->mutex);
    // Each finished worker broadcasts, so the count is tested again after every wake-up: with 3
    // helpers the first two wake-ups may find 2 and 1 left.
    while (p->busy != 0)
        systhread_cond_wait(p->cond, p->mutex);
    systhread_mutex_unlock(p->mutex);
}

void add_attr(t_class *c, const char *name, const char *type, long offset)
{
    class_addattr(c, (t_object *)attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset));
}

// Runs once, under s_once. The pools come before the classes because tasks can be made only after
// s_task_class is set, and by then their pools have been set up.
void sysparallel_makeclasses()
{
    for (t_sysparallel_thread_pool &p : s_pools)
        if (!pool_init(&p))
            zun::error("sysparallel: could not make the worker pools");
    t_symbol *nobox = gensym("nobox");
    t_class *c = class_new("sysparallel_task", nullptr, (method)sysparallel_task_free, sizeof(t_sysparallel_task),
                           nullptr, 0);
    class_obexoffset_set(c, offsetof(t_sysparallel_task, t_obex));
    class_addmethod(c, (method)sysparallel_task_execute, "execute", 0);
    class_addmethod(c, (method)sysparallel_task_cancel, "cancel", 0);
    // These two take raw pointers, hence ATOMTYPE_CANT in place of ordinary message arguments.
    class_addmethod(c, (method)sysparallel_task_workerproc, "workerproc", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)sysparallel_task_data, "data", ATOMTYPE_CANT, 0);
    add_attr(c, "priority", "char", offsetof(t_sysparallel_task, t_priority));
    add_attr(c, "benchmark", "char", offsetof(t_sysparallel_task, t_benchmark));
    add_attr(c, "iteration", "long", offsetof(t_sysparallel_task, t_iteration));
    add_attr(c, "begintime", "float64", offsetof(t_sysparallel_task, t_begintime));
    add_attr(c, "endtime", "float64", offsetof(t_sysparallel_task, t_endtime));
    class_register(nobox, c);
    s_task_class = c;

    c = class_new("sysparallel_worker", nullptr, (method)sysparallel_worker_free, sizeof(t_sysparallel_worker),
                  nullptr, 0);
    class_obexoffset_set(c, offsetof(t_sysparallel_worker, w_obex));
    class_addmethod(c, (method)sysparallel_worker_execute, "execute", 0);
    add_attr(c, "id", "long", offsetof(t_sysparallel_worker, w_id));
    add_attr(c, "begintime", "float64", offsetof(t_sysparallel_worker, w_begintime));
    add_attr(c, "endtime", "float64", offsetof(t_sysparallel_worker, w_endtime));
    class_register(nobox, c);
    s_worker_class = c;
}

} // namespace

void sysparallel_init(void)
{
    std::call_once(s_once, sysparallel_makeclasses);
}

long sysparallel_processorcount(void)
{
    // Counts the processors the calling thread may run on, not all that exist: when it is pinned
    // to 4 of 16, the result is 4. The online count serves only when this query gives nothing.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? n : 1;
}

// ---- tasks and workers

t_sysparallel_task *sysparallel_task_new(void *data, t_sysparallel_workerproc fn, long count)
{
    sysparallel_init();
    if (!fn || !s_task_class)
        return nullptr;
    // A count of 0 or less asks for one worker per usable processor; the cap below applies to that
    // number as well.
    if (count <= 0)
        count = sysparallel_processorcount();
    if (count > SYSPARALLEL_MAX_WORKERS)
        count = SYSPARALLEL_MAX_WORKERS;
    auto *x = (t_sysparallel_task *)object_alloc(s_task_class);
    if (!x)
        return nullptr;
    x->t_data = data;
    x->t_workerproc = fn;
    x->t_count = 0;
    // The array has its full size and starts cleared because sysparallel_task_free looks at every
    // slot, not only the first t_count.
    x->t_workers = (t_sysparallel_worker **)sysmem_newptrclear(SYSPARALLEL_MAX_WORKERS *
                                                               (long)sizeof(t_sysparallel_worker *));
    if (!x->t_workers) {
        object_free(x);
        return nullptr;
    }
    for (long j = 0; j < count; j++) {
        t_sysparallel_worker *w = sysparallel_worker_new(data, fn, x);
        if (!w) {
            object_free(x);   // frees the workers made so far
            return nullptr;
        }
        // Ids run from 0 to count - 1; the worker with the highest id is the one that runs on the
        // executing thread.
        w->w_id = (t_atom_long)j;
        x->t_workers[j] = w;
        x->t_count = j + 1;
    }
    return x;
}

// The worker only points back to its task. It is sysparallel_task_new that stores it in t_workers,
// and this is what gets it freed with the task.
t_sysparallel_worker *sysparallel_worker_new(void *data, t_sysparallel_workerproc fn, t_sysparallel_task *task)
{
    sysparallel_init();
    if (!fn || !task || !s_worker_class)
        return nullptr;
    auto *w = (t_sysparallel_worker *)object_alloc(s_worker_class);
    if (!w)
        return nullptr;
    w->w_data = data;
    w->w_workerproc = fn;
    w->w_task = task;
    return w;
}

void sysparallel_task_free(t_sysparallel_task *x)
{
    if (!x)
        return;
    // The private threads are joined before the workers go, since they hold pointers to them. A
    // shared pool is never stored in t_pool, so it is left running.
    if (x->t_pool) {
        pool_free_resources(x->t_pool);
        sysmem_freeptr(x->t_pool);
        x->t_pool = nullptr;
    }
    if (x->t_workers) {
        // The workers belong to their task: they go with it.
        for (long j = 0; j < SYSPARALLEL_MAX_WORKERS; j++)
            if (x->t_workers[j])
                object_free(x->t_workers[j]);
        sysmem_freeptr(x->t_workers);
        x->t_workers = nullptr;
    }
}

// Nothing to release: the data and the task are borrowed pointers.
void sysparallel_worker_free(t_sysparallel_worker *)
{
}

long sysparallel_worker_execute(t_sysparallel_worker *x)
{
    if (!x)
        return 0;
    // The flag is read once, so a change during the run cannot leave a begin time without its end
    // time.
    bool bench = x->w_task && x->w_task->t_benchmark;
    if (bench)
        x->w_begintime = systimer_gettime();
    if (x->w_workerproc)
        x->w_workerproc(x);
    if (bench)
        x->w_endtime = systimer_gettime();
    return 0;
}

// Returns 0 after every worker has returned, or -1 when none was run. With 4 workers, numbers 0 to
// 2 go to threads 0 to 2, the caller runs number 3 and then waits for busy to fall from 3 to 0.
long sysparallel_task_execute(t_sysparallel_task *x)
{
    if (!x || x->t_count < 1)
        return -1;
    t_sysparallel_thread_pool *p = pool_of(x);
    long helpers = x->t_count - 1;
    // A busy pool is refused, not waited for. A worker on a pool thread that executes another task
    // on the same pool therefore gets -1 instead of waiting for itself.
    if (!claim(p, helpers))
        return -1;
    if (x->t_benchmark)
        x->t_begintime = systimer_gettime();
    for (long j = 0; j < helpers; j++) {
        if (!hand_over(p, j, x->t_workers[j])) {
            sysparallel_worker_execute(x->t_workers[j]);   // no thread: the caller does the slice
            // The claim counted this slice too; without giving it back, wait_idle would never
            // return.
            worker_done(p);
        }
    }
    sysparallel_worker_execute(x->t_workers[helpers]);
    // Without helpers this task holds no claim, and a wait here could end up waiting for another
    // task's workers.
    if (helpers > 0)
        wait_idle(p);
    if (x->t_benchmark)
        x->t_endtime = systimer_gettime();
    return 0;
}

// Only raises a flag: execute does not test it, so a worker function has to look at it and return
// early. The store is atomic because workers may read it on other threads.
long sysparallel_task_cancel(t_sysparallel_task *x)
{
    if (x)
        __atomic_store_n(&x->t_cancel, 1, __ATOMIC_RELAXED);
    return 0;
}

void sysparallel_task_data(t_sysparallel_task *x, void *data)
{
    if (!x)
        return;
    // Each worker has its own copy of the pointer, so all are updated. These are plain stores:
    // call this while the task is not executing.
    x->t_data = data;
    for (long j = 0; j < x->t_count; j++)
        x->t_workers[j]->w_data = data;
}

void sysparallel_task_workerproc(t_sysparallel_task *x, t_sysparallel_workerproc fn)
{
    if (!x)
        return;
    // As with the data, the copies in the workers are the ones that count when they run. A null
    // function makes them do nothing.
    x->t_workerproc = fn;
    for (long j = 0; j < x->t_count; j++)
        x->t_workers[j]->w_workerproc = fn;
}

// The times mean something only after a run with t_benchmark set. The total spans hand-over and
// waiting, so with workers in parallel it can be well below their sum.
void sysparallel_task_benchprint(t_sysparallel_task *x)
{
    if (!x)
        return;
    post("SYSPARALLEL BENCH");
    post("PROCESSOR COUNT: %d", (int)sysparallel_processorcount());
    post("WORKER COUNT: %d", (int)x->t_count);
    post("TOTAL TASK TIME:  %f", x->t_endtime - x->t_begintime);
    double sum = 0;
    for (long j = 0; j < x->t_count; j++) {
        t_sysparallel_worker *w = x->t_workers ? x->t_workers[j] : nullptr;
        if (!w) {
            post("error trying to print worker[%d]", (int)j);
            continue;
        }
        double t = w->w_endtime - w->w_begintime;
        sum += t;
        post("WORKER[%d] TIME:  %f", (int)j, t);
    }
    // Two workers of 2.0 and 4.0 give 3.0. A worker reported missing above adds nothing to the sum
    // but still counts in the divisor.
    post("AVERAGE WORKER TIME: %f", x->t_count > 0 ? sum / (double)x->t_count : 0.0);
}
