// Functions to run once when the application quits. Installed and run on the
// main thread, but locked so that a plug-in thread cannot break the list.
#include "core/kernel/base/quittask.h"

#include <forward_list>
#include <mutex>

namespace {

struct t_quittask {
    method fn;
    void *arg;
};

std::mutex s_quittask_lock;
// Newest first.
std::forward_list<t_quittask> s_util_quittask_head;

template <class Match>
void remove_first(Match match)
{
    std::lock_guard<std::mutex> guard(s_quittask_lock);
    auto before = s_util_quittask_head.before_begin();
    for (auto it = s_util_quittask_head.begin(); it != s_util_quittask_head.end(); before = it++) {
        if (match(*it)) {
            s_util_quittask_head.erase_after(before);
            return;
        }
    }
}

// The next task, taken off the list; false when none is left.
bool take_next(t_quittask *task)
{
    std::lock_guard<std::mutex> guard(s_quittask_lock);
    if (s_util_quittask_head.empty())
        return false;
    *task = s_util_quittask_head.front();
    s_util_quittask_head.pop_front();
    return true;
}

} // namespace

void quittask_install(method fn, void *arg)
{
    if (!fn)
        return;
    std::lock_guard<std::mutex> guard(s_quittask_lock);
    try {
        s_util_quittask_head.push_front({fn, arg});
    } catch (...) {
        // Out of memory: the task cannot be kept.
    }
}

void quittask_remove(method fn)
{
    remove_first([fn](const t_quittask &t) { return t.fn == fn; });
}

void quittask_remove2(method fn, void *arg)
{
    remove_first([fn, arg](const t_quittask &t) { return t.fn == fn && t.arg == arg; });
}

void quittask_exec(void)
{
    // The lock is not held during a call: a task may install or remove others.
    t_quittask task;
    while (take_next(&task))
        reinterpret_cast<void (*)(void *)>(reinterpret_cast<void (*)(void)>(task.fn))(task.arg);
}
