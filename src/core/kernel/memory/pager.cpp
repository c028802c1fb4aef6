#include "core/kernel/memory/pager_runtime.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Each call keeps the memory map locked for reading: other threads may be
// waiting to change it.
constexpr uintptr_t k_piece = 256 << 10;
// Ranges waiting beyond these are dropped: the heaps have gone past them.
constexpr size_t k_most_waiting = 256;

struct Range {
    uintptr_t start;
    uintptr_t end;
};

struct Pager {
    std::mutex lock;
    std::condition_variable work;
    std::condition_variable idle;
    std::deque<Range> queue;   // lock
    bool busy = false;         // lock: a range is being made resident
    bool running = false;      // lock: the thread has been started
    bool forked = false;       // lock: a child of fork, which has no thread
    bool sleeping = false;     // lock: the thread waits to be woken
};

// Never destroyed: the thread may be in a call at exit.
Pager &pager()
{
    static auto *p = new Pager;
    return *p;
}

// Ranges come in bursts, a few hundred microseconds apart while a heap is
// busy: the thread looks for the next one a while before it sleeps, so that
// a busy heap hands its ranges over without a wake-up call each.
constexpr auto k_look = std::chrono::microseconds(50);
constexpr int k_looks_before_sleep = 40;

void serve(Pager &p)
{
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;) {
        for (int i = 0; i < k_looks_before_sleep && p.queue.empty(); i++) {
            hold.unlock();
            std::this_thread::sleep_for(k_look);
            hold.lock();
        }
        p.sleeping = true;
        p.work.wait(hold, [&] { return !p.queue.empty(); });
        p.sleeping = false;
        Range r = p.queue.front();
        p.queue.pop_front();
        p.busy = true;
        hold.unlock();
        // A range unmapped meanwhile fails here, harmlessly; one mapped
        // again by someone else has its pages made resident unchanged.
        for (uintptr_t at = r.start; at < r.end; at += k_piece)
            madvise(reinterpret_cast<void *>(at), std::min(k_piece, r.end - at), MADV_POPULATE_WRITE);
        hold.lock();
        p.busy = false;
        if (p.queue.empty())
            p.idle.notify_all();
    }
}

// The lock is held across a fork, so that the child's copy of the state is
// whole. The child has no copy of the thread, and starts none: a child of a
// threaded process is soon to run a program of its own, and its pages come
// as they are used.
void before_fork()
{
    pager().lock.lock();
}

void after_fork_parent()
{
    pager().lock.unlock();
}

void after_fork_child()
{
    Pager &p = pager();
    p.queue.clear();
    p.busy = false;
    p.running = false;
    p.forked = true;
    p.lock.unlock();
}

} // namespace

void pager_ahead(void *start, size_t bytes)
{
    if (bytes == 0)
        return;
    static const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t from = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes + page - 1) & ~(page - 1);
    if (to <= from)
        return;
    Pager &p = pager();
    static const bool handlers = pthread_atfork(before_fork, after_fork_parent, after_fork_child) == 0;
    if (!handlers)
        return;   // a child could not have the state whole: no thread at all
    std::lock_guard<std::mutex> hold(p.lock);
    if (p.forked)
        return;
    if (!p.running) {
        try {
            std::thread(serve, std::ref(p)).detach();
        } catch (const std::system_error &) {
            return;   // no thread: the pages come as they are used
        }
        p.running = true;
    }
    if (p.queue.size() >= k_most_waiting)
        return;
    try {
        p.queue.push_back({from, to});
    } catch (const std::bad_alloc &) {
        return;
    }
    if (p.sleeping)
        p.work.notify_one();
}

void pager_wait(void)
{
    Pager &p = pager();
    std::unique_lock<std::mutex> hold(p.lock);
    p.idle.wait(hold, [&] { return p.queue.empty() && !p.busy; });
}
