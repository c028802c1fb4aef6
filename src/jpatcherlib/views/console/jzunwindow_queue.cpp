// The console's queue of posted lines: taking a line from any thread (a
// slot claimed in one atomic step, the text copied in without a lock),
// waking the main thread at most once every 200 ms of scheduler time, and
// the drain that turns the entries into rows, joining partial lines. While
// the window is closed the drained lines are kept (the newest 10,000) for
// its next opening.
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

// The ring's state word: the write index in the low 16 bits, the count of
// claimed lines above it, and the overflow flag, set when a line was
// dropped and cleared by the take that empties the queue.
constexpr uint64_t k_index_mask = 0xffff;
constexpr uint64_t k_count_one = uint64_t(1) << 16;
constexpr uint64_t k_overflow = uint64_t(1) << 40;
static_assert(JZUNWINDOW_CAPACITY <= int32_t(k_index_mask));

// A slot keeps a buffer up to this size for the next line; a longer one is
// let go, so that a burst of long lines does not stay in the queue's memory.
constexpr size_t k_slot_text_kept = 256;

int32_t ring_count(uint64_t state)
{
    return int32_t((state & (k_overflow - 1)) >> 16);
}

// Claims the slot at the write index for one line, or drops the line: when
// the overflow flag is set, or the queue is full (then setting the flag),
// all in one step on the state word, so that the count a poster tests is
// the one it changes. The successful step acquires the taker's release of
// the slot's last line; it is sequentially consistent so that a drain that
// clears the pending wake-up and then reads the count cannot miss this line
// while this poster misses the cleared flag.
bool claim(t_zunring &r, int32_t &index)
{
    uint64_t state = r.state.load(std::memory_order_relaxed);
    for (;;) {
        if (state & k_overflow)
            return false;
        if (ring_count(state) >= JZUNWINDOW_CAPACITY) {
            if (r.state.compare_exchange_weak(state, state | k_overflow, std::memory_order_relaxed))
                return false;
            continue;
        }
        uint64_t write = state & k_index_mask;
        uint64_t next = (state - write + k_count_one) | (write + 1 == JZUNWINDOW_CAPACITY ? 0 : write + 1);
        if (r.state.compare_exchange_weak(state, next, std::memory_order_seq_cst, std::memory_order_relaxed)) {
            index = (int32_t)write;
            return true;
        }
    }
}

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
    t_zunring &r = *x->z_ring;
    t_zunslot &s = r.slots[(size_t)r.read];
    // Acquire: the poster's copy of the line is seen whole.
    if (!s.full.load(std::memory_order_acquire))
        return false;
    out.object = s.object;
    out.serial = s.serial;
    out.name = s.name;
    out.kind = s.kind;
    out.flags = s.flags;
    out.text.swap(s.text);
    if (s.text.capacity() > k_slot_text_kept)
        std::string().swap(s.text);
    else
        s.text.clear();
    s.full.store(0, std::memory_order_relaxed);
    r.read = r.read + 1 == JZUNWINDOW_CAPACITY ? 0 : r.read + 1;
    // The count and the flag change in one step, so that the take that
    // empties a queue which dropped lines is the one that says so. Release:
    // the poster that claims this slot again writes it only after the reads
    // above.
    uint64_t state = r.state.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        next = state - k_count_one;
        overflowed = ring_count(next) == 0 && (state & k_overflow);
        if (overflowed)
            next &= ~k_overflow;
    } while (!r.state.compare_exchange_weak(state, next, std::memory_order_seq_cst, std::memory_order_relaxed));
    return true;
}

void jzunwindow_post(t_jzunwindow *x, t_object *object, long kind, long flags, const char *text)
{
    t_symbol *name = postrow_refname(object);
    uint64_t serial = object ? liveness_serial(object) : 0;
    int32_t index = 0;
    if (!claim(*x->z_ring, index))
        return;
    // The slot is this poster's until it is published: the copy takes no lock.
    t_zunslot &s = x->z_ring->slots[(size_t)index];
    s.object = serial ? object : nullptr;
    s.serial = serial;
    s.name = name;
    s.text.assign(text ? text : "");
    s.kind = (int8_t)kind;
    s.flags = (int8_t)flags;
    // Release: the taker that sees the slot full sees the line whole.
    s.full.store(1, std::memory_order_release);
    wake(x);
}

void jzunwindow_wakeclock(t_jzunwindow *x)
{
    x->z_nextwakeup.store(scheduler_now() + JZUNWINDOW_INTERVAL);
    qelem_set(x->z_displayqelem);
}

long jzunwindow_queued(t_jzunwindow *x)
{
    return ring_count(x->z_ring->state.load());
}

void jzunwindow_qfn(t_jzunwindow *x)
{
    t_zunviewer *viewer = jzunwindow_viewer(x);
    // One entry for the whole drain: its text buffer goes back to each slot
    // it is taken from, for the slot's next line.
    t_zunentry e;
    for (int32_t n = 0; n < JZUNWINDOW_CAPACITY; n++) {
        bool overflowed = false;
        if (!jzunwindow_takeentry(x, e, overflowed)) {
            zunviewer_flushrows(viewer, 1);
            x->z_wakepending.store(0);
            // A line claimed while the queue was found empty, or still being
            // copied in, may have seen the wake-up still pending and left
            // it to this drain.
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
