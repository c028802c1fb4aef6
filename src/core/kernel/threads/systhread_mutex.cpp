// Mutexes and condition variables as opaque handles over POSIX threads, with
// the lazily made mutex that code can lock before anything has created it.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/kernel/threads/systhread.h"
#include "core/kernel/threads/systhread_internal.h"

struct _systhread_cond {
    pthread_cond_t c;
};

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

// Serializes the creation in systhread_mutex_newlock.
std::mutex s_creation_lock;

int mutex_type_for(long flags)
{
    if (flags & SYSTHREAD_MUTEX_RECURSIVE)
        return PTHREAD_MUTEX_RECURSIVE;
    if (flags & SYSTHREAD_MUTEX_ERRORCHECK)
        return PTHREAD_MUTEX_ERRORCHECK;
    return PTHREAD_MUTEX_NORMAL;
}

long mutex_init(pthread_mutex_t *m, long flags)
{
    // Every list and table slot has a plain mutex: those need no attributes.
    if (mutex_type_for(flags) == PTHREAD_MUTEX_NORMAL && PTHREAD_MUTEX_NORMAL == PTHREAD_MUTEX_DEFAULT)
        return pthread_mutex_init(m, nullptr);
    pthread_mutexattr_t attr;
    if (int err = pthread_mutexattr_init(&attr))
        return err;
    int err = pthread_mutexattr_settype(&attr, mutex_type_for(flags));
    if (!err)
        err = pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
    return err;
}

// Allocates a block, lets init make the platform object in it (which
// writes all of it) and hands it out only when that worked.
template <typename Block, typename Init>
long block_new(Block **out, Init init)
{
    if (!out)
        return EINVAL;
    *out = nullptr;
    std::unique_ptr<Block, FreeDeleter> block(static_cast<Block *>(std::malloc(sizeof(Block))));
    if (!block)
        return ENOMEM;
    if (long err = init(block.get()))
        return err;
    *out = block.release();
    return 0;
}

} // namespace

long systhread_mutex_new(t_systhread_mutex *pmutex, long flags)
{
    return block_new(pmutex, [flags](_systhread_mutex *b) { return mutex_init(&b->m, flags); });
}

long systhread_mutex_init_in(t_systhread_mutex mutex, long flags)
{
    return mutex ? mutex_init(&mutex->m, flags) : EINVAL;
}

long systhread_mutex_destroy_in(t_systhread_mutex mutex)
{
    return mutex ? pthread_mutex_destroy(&mutex->m) : EINVAL;
}

long systhread_mutex_free(t_systhread_mutex mutex)
{
    if (!mutex)
        return EINVAL;
    long err = pthread_mutex_destroy(&mutex->m);
    std::free(mutex);
    return err;
}

long systhread_mutex_lock(t_systhread_mutex mutex)
{
    if (!mutex)
        return EINVAL;
    return pthread_mutex_lock(&mutex->m);
}

long systhread_mutex_unlock(t_systhread_mutex mutex)
{
    if (!mutex)
        return EINVAL;
    return pthread_mutex_unlock(&mutex->m);
}

long systhread_mutex_trylock(t_systhread_mutex mutex)
{
    if (!mutex)
        return EINVAL;
    return pthread_mutex_trylock(&mutex->m);
}

long systhread_mutex_newlock(t_systhread_mutex *pmutex, long flags)
{
    if (!pmutex)
        return EINVAL;
    // The handle is read without the lock on the common path, so it is read
    // and published atomically: a racing thread sees either null or a mutex
    // that is fully made.
    std::atomic_ref<t_systhread_mutex> handle(*pmutex);
    t_systhread_mutex mutex = handle.load(std::memory_order_acquire);
    if (!mutex) {
        std::lock_guard<std::mutex> guard(s_creation_lock);
        mutex = handle.load(std::memory_order_acquire);
        if (!mutex) {
            if (long err = systhread_mutex_new(&mutex, flags))
                return err;
            handle.store(mutex, std::memory_order_release);
        }
    }
    return systhread_mutex_lock(mutex);
}

long systhread_cond_new(t_systhread_cond *pcond, long flags)
{
    return block_new(pcond, [](_systhread_cond *b) { return long(pthread_cond_init(&b->c, nullptr)); });
}

long systhread_cond_free(t_systhread_cond cond)
{
    if (!cond)
        return EINVAL;
    long err = pthread_cond_destroy(&cond->c);
    std::free(cond);
    return err;
}

long systhread_cond_wait(t_systhread_cond cond, t_systhread_mutex mutex)
{
    if (!cond || !mutex)
        return EINVAL;
    return pthread_cond_wait(&cond->c, &mutex->m);
}

long systhread_cond_signal(t_systhread_cond cond)
{
    if (!cond)
        return EINVAL;
    return pthread_cond_signal(&cond->c);
}

long systhread_cond_broadcast(t_systhread_cond cond)
{
    if (!cond)
        return EINVAL;
    return pthread_cond_broadcast(&cond->c);
}
