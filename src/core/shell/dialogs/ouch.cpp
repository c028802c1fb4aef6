// Fatal-situation messages. The pending warning is one slot under a lock:
// the timer thread fills it, the main thread shows and clears it, and a
// warning that arrives while one waits is dropped.
#include "core/shell/dialogs/ouch.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/kernel/threads/systhread.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/messages/outlet_runtime.h"
#include "core/shell/dialogs/advise.h"
#include "core/kernel/objects/liveness.h"
#include "core/sched/defer.h"

namespace {

// Turns a message into an alert, at once on the main thread or by way of a single parked text from
// elsewhere. Formatted and memory messages go through ouchstring_text, which picks the path by
// thread. A parked text returns through warn_exec to ouchstring_text, which on the main thread
// shows it instead of parking it again.
struct PendingWarning {
    std::mutex lock;
    std::string text;   // empty when none is pending
};

PendingWarning &pending()
{
    // A function-local static is constructed once even when several threads make the first call
    // together.
    static PendingWarning p;
    return p;
}

void show(const char *text)
{
    advise_explain(text, "", "OK", nullptr, nullptr);
}

void warn_exec_deferred(void *, t_symbol *, short, t_atom *)
{
    warn_exec();
}

} // namespace

void ouchstring_text(const char *text)
{
    char cut[ADVISE_MAXLEN + 1];
    snprintf(cut, sizeof cut, "%s", text ? text : "");
    if (!systhread_ismainthread()) {
        warn_defer(cut);
        return;
    }
    show(cut);
}

void ouchstring(const char *fmt, ...)
{
    // Starts empty so that a null format still leaves a terminated string.
    char text[ADVISE_MAXLEN + 1] = "";
    va_list ap;
    va_start(ap, fmt);
    if (fmt)
        vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    ouchstring_text(text);
}

void warn_defer(const char *text)
{
    // An empty text must not get in, because emptiness marks the slot as free.
    if (!text || !*text)
        return;
    PendingWarning &p = pending();
    {
        std::lock_guard<std::mutex> guard(p.lock);
        if (!p.text.empty())
            return;
        p.text.assign(text, strnlen(text, ADVISE_MAXLEN));
    }
    // Runs after the guard is released, since warn_exec locks the same non-recursive mutex.
    defer(nullptr, (method)warn_exec_deferred, nullptr, 0, nullptr);
}

void warn_exec(void)
{
    PendingWarning &p = pending();
    std::string text;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        // Copied so that the alert is shown without the lock; otherwise warn_defer would block
        // other threads meanwhile.
        text = p.text;
    }
    if (!text.empty())
        ouchstring_text(text.c_str());
    // Cleared only once shown: warnings raised meanwhile are dropped.
    std::lock_guard<std::mutex> guard(p.lock);
    p.text.clear();
}

void stackouch(void)
{
    t_object *owner = outlet_lastoverflowowner();
    // The recorded owner may be gone by now, so it is checked before being blamed.
    if (owner && object_isalive(owner)) {
        object_error(owner, "this object was involved in a stack overflow");
        advise_explain("Stack overflow.",
                       "Objects are probably connected in a loop. Choose Resume to restart the scheduler.", "OK",
                       nullptr, nullptr);
    } else {
        ouchstring("Stack overflow. Choose Resume to restart the scheduler");
    }
    // Comes last on both branches, after the message.
    outlet_resume();
}

void memouch(void)
{
    ouchstring("Out of memory");
}

void memloadouch(const char *name)
{
    ouchstring("Not enough memory to open %s", name ? name : "");
}

void memwriteouch(const char *name)
{
    ouchstring("Not enough memory to write %s", name ? name : "");
}

void readerror(const char *name)
{
    zun::error("%s: read failed", name ? name : "");
}
