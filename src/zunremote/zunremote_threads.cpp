// The remote-object layer's job threads: a job runs on an idle thread when
// there is one, else on a new thread; a thread that finishes its job waits
// up to a few seconds for another before it ends.
#include "zunremote/zunremote_threads_internal.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

constexpr std::chrono::seconds k_linger{5};

struct Threads {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;   // given to threads that wait
    long waiting = 0;
};

// Never destroyed: threads that wait may outlive the program's statics.
Threads &threads()
{
    static Threads *t = new Threads;
    return *t;
}

void work(std::function<void()> job)
{
    Threads &t = threads();
    for (;;) {
        job();
        job = nullptr;
        std::unique_lock<std::mutex> g(t.lock);
        t.waiting++;
        bool more = t.wake.wait_for(g, k_linger, [&] { return !t.jobs.empty(); });
        t.waiting--;
        if (!more)
            return;
        job = std::move(t.jobs.front());
        t.jobs.pop_front();
    }
}

} // namespace

bool zunremote_thread_run(std::function<void()> job)
{
    Threads &t = threads();
    {
        std::lock_guard<std::mutex> g(t.lock);
        if (t.waiting > long(t.jobs.size())) {
            t.jobs.push_back(std::move(job));
            t.wake.notify_one();
            return true;
        }
    }
    try {
        std::thread(work, std::move(job)).detach();
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}
