// The console's queue of posted lines: taking a line from any thread (the
// lock held only while one entry goes in or out), waking the main thread at
// most once every 200 ms of scheduler time, and the drain that turns the
// entries into rows, joining partial lines. While the window is closed the
// drained lines are kept (the newest 10,000) for its next opening.
#include "jpatcherlib/views/console/jzunwindow_internal.h"

#include <cstdio>

#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/sched/clock.h"
#include "core/sched/qelem.h"
#include "core/sched/scheduler.h"
#include "core/sched/sysqelem.h"
#include "jpatcherlib/views/console/postrow.h"
#include "jpatcherlib/views/console/zunviewer.h"

namespace {

double scheduler_now(void)
{
    double now = 0;
    scheduler_gettime(nullptr, &now);
    return now;
}

// Wakes the drain. Posting threads, the wake-up clock and the drain share
// the wake-up time and the pending flag without the queue's lock, so both
// are atomic: of the threads that find the wake-up due, one moves the time
// on and sets the queue element; the others, and those that come early,
// leave the wake-up to the clock, which only one of them sets.
void wake(t_jzunwindow *x)
{
    if (msg_debug_intraceloop()) {
        // Queue elements wait while the trace loop holds a delivery.
        sysqelem_set(x->z_redrawdrain);
        return;
    }
    double now = scheduler_now();
    double next = x->z_nextwakeup.load();
    if (now >= next && x->z_nextwakeup.compare_exchange_strong(next, now + JZUNWINDOW_INTERVAL)) {
        qelem_set(x->z_displayqelem);
        return;
    }
    next = x->z_nextwakeup.load();
    // Read before written: under a flood every post finds it pending, and
    // a write would pass the flag's cache line between the posting threads.
    if (x->z_wakepending.load() == 0 && x->z_wakepending.exchange(1) == 0)
        clock_fdelay(x->z_wakeclock, next > now ? next - now : 0);
}

// The line ends: its text goes to the open row, or becomes a new row.
void add_line(t_jzunwindow *x, bool keepopen)
{
    t_zunviewer *viewer = jzunwindow_viewer(x);
    t_object *poster = liveness_check(x->z_pendingobject, x->z_pendingserial) ? x->z_pendingobject : nullptr;
    if (!viewer) {
        if (x->z_keptopen && !x->z_kept.empty()) {
            x->z_kept.back().text += ' ';
            x->z_kept.back().text += x->z_pending;
        } else {
            if ((long)x->z_kept.size() >= JZUNWINDOW_CAPACITY) {
                x->z_kept.pop_front();
                x->z_keptdropped++;
            }
            x->z_kept.push_back({poster, x->z_pendingserial, x->z_pendingname, x->z_pending, x->z_pendingkind});
        }
        x->z_keptopen = keepopen;
        return;
    }
    if (x->z_openrow) {
        zunviewer_appendtorow(viewer, x->z_openrow, x->z_pending.c_str());
        if (!keepopen)
            x->z_openrow = nullptr;
        return;
    }
    t_postrow *row = zunviewer_addrow(viewer, poster, x->z_pendingname, x->z_pending.c_str(), x->z_pendingkind);
    x->z_openrow = keepopen ? row : nullptr;
}

void reset_pending(t_jzunwindow *x)
{
    x->z_pending.clear();
    x->z_pendingobject = nullptr;
    x->z_pendingserial = 0;
    x->z_pendingkind = 0;
    x->z_pendingname = gensym("");
}

void line_start(t_jzunwindow *x)
{
    if (!x->z_pending.empty())
        add_line(x, false);
    x->z_pending.clear();
    x->z_openrow = nullptr;
    x->z_keptopen = false;
    reset_pending(x);
}

void take_text(t_jzunwindow *x, const t_zunentry &e, t_object *poster)
{
    if (!x->z_pending.empty())
        x->z_pending += ' ';
    x->z_pending += e.text;
    size_t keep = postrow_utf8_cut(x->z_pending.c_str(), x->z_pending.size(), JZUNWINDOW_PENDING - 1);
    x->z_pending.resize(keep);
    x->z_pendingobject = poster;
    x->z_pendingserial = poster ? e.serial : 0;
    x->z_pendingkind = e.kind;
    x->z_pendingname = e.name;
}

void take_entry(t_jzunwindow *x, t_zunentry &e)
{
    t_object *poster = e.object && liveness_check(e.object, e.serial) ? e.object : nullptr;
    if ((e.flags & JZUN_LINESTART) || ((e.flags & JZUN_STARTIFNEWPOSTER) && poster != x->z_pendingobject))
        line_start(x);
    if (e.flags & JZUN_TEXT)
        take_text(x, e, poster);
    if ((e.flags & JZUN_LINEEND) && !x->z_pending.empty()) {
        add_line(x, true);
        x->z_pending.clear();
    }
}

} // namespace

bool jzunwindow_takeentry(t_jzunwindow *x, t_zunentry &out, bool &overflowed)
{
    std::lock_guard<std::mutex> guard(x->z_lock);
    if (x->z_count == 0)
        return false;
    out = std::move(x->z_queue[(size_t)x->z_read]);
    x->z_queue[(size_t)x->z_read].text.clear();
    x->z_read = (x->z_read + 1) % x->z_capacity;
    x->z_count--;
    overflowed = x->z_count == 0 && x->z_overflow;
    if (overflowed)
        x->z_overflow = 0;
    return true;
}

void jzunwindow_post(t_jzunwindow *x, t_object *object, long kind, long flags, const char *text)
{
    t_zunentry e;
    e.name = postrow_refname(object);
    e.serial = object ? liveness_serial(object) : 0;
    e.object = e.serial ? object : nullptr;
    e.text = text ? text : "";
    e.kind = (int8_t)kind;
    e.flags = (int8_t)flags;
    {
        std::lock_guard<std::mutex> guard(x->z_lock);
        if (x->z_overflow || x->z_count >= x->z_capacity) {
            x->z_overflow = 1;
            return;
        }
        x->z_queue[(size_t)x->z_write] = std::move(e);
        x->z_write = (x->z_write + 1) % x->z_capacity;
        x->z_count++;
    }
    wake(x);
}

void jzunwindow_wakeclock(t_jzunwindow *x)
{
    x->z_nextwakeup.store(scheduler_now() + JZUNWINDOW_INTERVAL);
    qelem_set(x->z_displayqelem);
}

long jzunwindow_queued(t_jzunwindow *x)
{
    std::lock_guard<std::mutex> guard(x->z_lock);
    return x->z_count;
}

void jzunwindow_qfn(t_jzunwindow *x)
{
    t_zunviewer *viewer = jzunwindow_viewer(x);
    for (int32_t n = 0; n < JZUNWINDOW_CAPACITY; n++) {
        t_zunentry e;
        bool overflowed = false;
        if (!jzunwindow_takeentry(x, e, overflowed)) {
            zunviewer_flushrows(viewer, 1);
            x->z_wakepending.store(0);
            // A line queued while the queue was found empty may have seen
            // the wake-up still pending and left it to this drain.
            if (jzunwindow_queued(x) > 0)
                wake(x);
            return;
        }
        if (overflowed) {
            t_object *poster = e.object && liveness_check(e.object, e.serial) ? e.object : nullptr;
            object_error_obtrusive(poster,
                                   "Too many lines (> %ld) were posted to the Zun Window at once; output truncated.",
                                   (long)JZUNWINDOW_CAPACITY);
        }
        take_entry(x, e);
        viewer = jzunwindow_viewer(x);
    }
    // The rest follows on a later pass, so that the main loop keeps running.
    zunviewer_flushrows(viewer, 1);
    qelem_set(x->z_displayqelem);
}

void jzunwindow_rowfreed(t_postrow *row)
{
    t_jzunwindow *x = jzunwindow_get();
    if (x && x->z_openrow == row)
        x->z_openrow = nullptr;
}

// The kept lines become rows of the table box made anew, the count of those
// dropped first.
void jzunwindow_showkept(t_jzunwindow *x)
{
    t_zunviewer *viewer = jzunwindow_viewer(x);
    if (!viewer)
        return;
    if (x->z_keptdropped) {
        char note[128];
        snprintf(note, sizeof note, "%ld earlier lines were dropped while the Zun Window was closed",
                 x->z_keptdropped);
        zunviewer_addrow(viewer, nullptr, gensym(""), note, 2);
        x->z_keptdropped = 0;
    }
    std::deque<t_zunkept> kept;
    kept.swap(x->z_kept);
    for (t_zunkept &k : kept) {
        t_object *poster = liveness_check(k.object, k.serial) ? k.object : nullptr;
        zunviewer_addrow(viewer, poster, k.name, k.text.c_str(), k.kind);
    }
    x->z_keptopen = false;
    zunviewer_flushrows(viewer, 1);
}
