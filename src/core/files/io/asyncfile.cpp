// Asynchronous file I/O: the ring of queued requests, the one worker thread
// that serves them in order and calls their callbacks, waiting callers, and
// the orderly end at quit. Plug-ins that stream files call it.
#include "core/files/io/asyncfile.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "core/kernel/base/post.h"
#include "core/kernel/base/quittask.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/threads/systhread.h"
#include "core/files/paths/path_file.h"

namespace {

// One slot more than the queue may hold: the request being served keeps
// its slot while the full queue lies in the others.
constexpr long k_slots = ASYNCFILE_MAX_REQUESTS + 1;

enum : int {
    SLOT_FREE = 0,
    SLOT_QUEUED = 1,
    SLOT_TAKEN = 2,
};

struct Slot {
    int state = SLOT_FREE;
    t_asyncfile_params *params = nullptr;
    uint64_t completions = 0;   // counts the requests done in this slot
};

// The queue's lock and its two conditions (a request was queued; one was
// completed). Made on first use and kept for the life of the process, so
// that a program that ends without its quit tasks never destroys a
// condition its worker still waits on.
t_systhread_mutex s_lock = nullptr;
t_systhread_cond s_work = nullptr;
t_systhread_cond s_done = nullptr;
Slot s_ring[k_slots];
long s_head = 0;                  // the oldest queued request
long s_count = 0;                 // queued requests
t_systhread s_thread = nullptr;
bool s_init = false;
bool s_exit = false;

class QueueLock {
public:
    QueueLock() { systhread_mutex_newlock(&s_lock, 0); }
    ~QueueLock() { unlock(); }
    QueueLock(const QueueLock &) = delete;
    QueueLock &operator=(const QueueLock &) = delete;
    void lock()
    {
        systhread_mutex_lock(s_lock);
        m_held = true;
    }
    void unlock()
    {
        if (m_held)
            systhread_mutex_unlock(s_lock);
        m_held = false;
    }
    template <typename Pred> void wait(t_systhread_cond cond, Pred done)
    {
        while (!done())
            systhread_cond_wait(cond, s_lock);
    }

private:
    bool m_held = true;
};

// Runs one request on the worker; true for the request that ends it.
bool serve(t_asyncfile_params *p)
{
    if (p->operation == ASYNCFILE_OP_END) {
        p->result = 0;
        return true;
    }
    t_asyncfile *af = p->file;
    t_filehandle fh = af ? af->a_file : nullptr;
    if (!fh) {
        p->result = -1;
        return false;
    }
    long n = p->requested, size = 0;
    switch (p->operation) {
    case ASYNCFILE_OP_READ:
    case ASYNCFILE_OP_WRITE:
        p->result = (int32_t)sysfile_setpos(fh, SYSFILE_FROMSTART, p->position);
        if (p->result != 0)
            n = 0;
        else if (p->operation == ASYNCFILE_OP_READ)
            p->result = (int32_t)sysfile_readnocache(fh, &n, p->buffer);
        else
            p->result = (int32_t)sysfile_writenocache(fh, &n, p->buffer);
        p->requested = p->done = (int32_t)n;
        break;
    case ASYNCFILE_OP_CLOSE:
        p->result = (int32_t)sysfile_close(fh);
        af->a_file = nullptr;   // the handle is gone whatever the close answered
        break;
    case ASYNCFILE_OP_GETEOF:
        p->result = (int32_t)sysfile_geteof(fh, &size);
        p->position = (int32_t)size;
        break;
    case ASYNCFILE_OP_SETEOF:
        p->result = (int32_t)sysfile_seteof(fh, p->position);
        break;
    default:
        p->result = -1;
        break;
    }
    return false;
}

void *asyncfile_threadproc(void *)
{
    for (;;) {
        QueueLock lock;
        lock.wait(s_work, [] { return s_count > 0; });
        long i = s_head;
        s_head = (s_head + 1) % k_slots;
        s_count--;
        s_ring[i].state = SLOT_TAKEN;
        t_asyncfile_params *p = s_ring[i].params;
        lock.unlock();
        bool end = serve(p);
        if (p->callback)
            p->callback(p);
        lock.lock();
        s_ring[i].state = SLOT_FREE;
        s_ring[i].params = nullptr;
        s_ring[i].completions++;
        systhread_cond_broadcast(s_done);
        if (end)
            return nullptr;
    }
}

long asyncfile_makerequest(t_asyncfile_params *p)
{
    if (!p)
        return -1;
    asyncfile_init();
    QueueLock lock;
    // A callback that waits for a request of its own would wait for its own
    // thread for ever: the worker serves it at once.
    if ((p->flags & ASYNCFILE_FLAG_WAIT) && s_thread && systhread_self() == s_thread) {
        lock.unlock();
        serve(p);
        if (p->callback)
            p->callback(p);
        return 0;
    }
    if ((s_exit && p->operation != ASYNCFILE_OP_END) || !s_init || s_count >= ASYNCFILE_MAX_REQUESTS)
        return -1;
    long i = (s_head + s_count) % k_slots;
    s_ring[i].state = SLOT_QUEUED;
    s_ring[i].params = p;
    uint64_t before = s_ring[i].completions;
    s_count++;
    systhread_cond_signal(s_work);
    if (p->flags & ASYNCFILE_FLAG_WAIT)
        lock.wait(s_done, [&] { return s_ring[i].completions != before; });
    return 0;
}

// A request of the record's own, waited for.
long waited(t_asyncfile *x, int32_t op, int32_t position, int32_t *out)
{
    t_asyncfile_params p = {};
    p.file = x;
    p.operation = op;
    p.flags = ASYNCFILE_FLAG_WAIT;
    p.position = position;
    if (asyncfile_makerequest(&p) != 0)
        return -1;
    if (out)
        *out = p.position;
    return p.result;
}

} // namespace

void asyncfile_init(void)
{
    QueueLock lock;
    if (s_init || s_exit)
        return;
    if (!s_work)
        systhread_cond_new(&s_work, 0);
    if (!s_done)
        systhread_cond_new(&s_done, 0);
    s_head = s_count = 0;
    long err = systhread_create(asyncfile_threadproc, nullptr, 0, 0, 0, &s_thread);
    if (err) {
        zun::error("asyncfile thread could not be created: %ld", err);
        return;
    }
    s_init = true;
    quittask_install((method)asyncfile_terminate, nullptr);
}

void asyncfile_terminate(void)
{
    {
        QueueLock lock;
        if (!s_init || s_exit)
            return;
        s_exit = true;
    }
    // Queued behind every request already accepted, which all finish first.
    t_asyncfile_params end = {};
    end.operation = ASYNCFILE_OP_END;
    end.flags = ASYNCFILE_FLAG_WAIT;
    asyncfile_makerequest(&end);
    systhread_join(s_thread, nullptr);
    QueueLock lock;
    s_thread = nullptr;
    s_init = false;
    s_exit = false;
}

long asyncfile_create(const char *name, short path, short perm, uint32_t type, t_asyncfile **out, int32_t value)
{
    if (!out)
        return -1;
    *out = nullptr;
    asyncfile_init();
    auto *x = (t_asyncfile *)sysmem_newptrclear(sizeof(t_asyncfile));
    if (!x)
        return -1;
    x->a_value = value;
    x->a_perm = perm;
    short err = (perm == WRITE_PERM || perm == RW_PERM) ? path_createsysfile(name, path, type, &x->a_file)
                                                        : path_opensysfile(name, path, &x->a_file, perm);
    if (err) {
        sysmem_freeptr(x);
        return err;
    }
    *out = x;
    return 0;
}

long asyncfile_read(t_asyncfile_params *p)
{
    if (!p)
        return -1;
    p->operation = ASYNCFILE_OP_READ;
    return asyncfile_makerequest(p);
}

long asyncfile_write(t_asyncfile_params *p)
{
    if (!p)
        return -1;
    p->operation = ASYNCFILE_OP_WRITE;
    return asyncfile_makerequest(p);
}

long asyncfile_geteof(t_asyncfile *x, long *size)
{
    int32_t position = 0;
    long result = waited(x, ASYNCFILE_OP_GETEOF, 0, &position);
    if (size && result == 0)
        *size = position;
    return result;
}

long asyncfile_seteof(t_asyncfile *x, long size)
{
    return waited(x, ASYNCFILE_OP_SETEOF, (int32_t)size, nullptr);
}

long asyncfile_close(t_asyncfile *x)
{
    if (!x)
        return 0;
    if (x->a_file) {
        // A full queue empties: wait for room rather than lose the close.
        for (int tries = 0; tries < 2000 && x->a_file; tries++) {
            t_asyncfile_params p = {};
            p.file = x;
            p.operation = ASYNCFILE_OP_CLOSE;
            p.flags = ASYNCFILE_FLAG_WAIT;
            if (asyncfile_makerequest(&p) == 0)
                break;
            bool ending;
            {
                QueueLock lock;
                ending = s_exit || !s_init;
            }
            if (ending)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Refused while the layer ends: closed here.
        if (x->a_file)
            sysfile_close(x->a_file);
    }
    sysmem_freeptr(x);
    return 0;
}

t_asyncfile_params *asyncfile_params_new(void)
{
    return (t_asyncfile_params *)sysmem_newptrclear(sizeof(t_asyncfile_params));
}

void asyncfile_params_default(t_asyncfile_params *p)
{
    if (p)
        memset(p, 0, sizeof(*p));
}

void asyncfile_params_free(t_asyncfile_params *p)
{
    sysmem_freeptr(p);
}

t_asyncfile_callback asyncfile_callback_new(t_asyncfile_callback fn)
{
    return fn;
}

void asyncfile_callback_free(t_asyncfile_callback)
{
}
