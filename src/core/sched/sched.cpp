// The global scheduler: its time (kept in the takeover record), the poll
// that runs due clocks and takes MIDI packets, throttles and slop, stopping,
// suspension, takeover by an outside time driver and MIDI packet dispatch.
// The main-thread tick polls, or the timer thread in overdrive.
#include "core/sched/sched.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/base/post.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/sched/sched_internal.h"
#include "core/sched/defer.h"
#include "core/sched/defer_internal.h"
#include "core/sched/sched_runtime.h"
#include "core/sched/midi_seam.h"
#include "core/sched/sysqelem.h"
#include "core/sched/scheduler.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"
#include "core/sched/timebase.h"

t_clock *g_sched_clkset = nullptr;
t_takeover g_sched_over = {};
char g_zun_overdrive = 0;
void *g_sched_suspendoutlet = nullptr;

namespace {

template <typename T> std::atomic_ref<T> shared(T &v)
{
    return std::atomic_ref<T>(v);
}

constexpr long k_poll_throttle = 20;
constexpr long k_queue_throttle = 10;
constexpr double k_slop = 25.0;
// A MIDI packet stamped longer ago than this is dispatched with the current time.
constexpr double k_midi_stale = 1000.0;
// Command-period is ignored this long after the last dialog closed.
constexpr long k_reset_cancel_delay = 1000;

std::atomic<long> s_pollthrottle{k_poll_throttle};
std::atomic<long> s_queuethrottle{k_queue_throttle};
std::atomic<double> s_slop{k_slop};
std::atomic<char> s_inpoll{0};
std::atomic<char> s_inqueue{0};
std::atomic<char> s_stopped{0};
std::atomic<char> s_ignorecancel{0};
std::atomic<char> s_suspended{0};
std::atomic<char> s_takeover{0};
std::atomic<short> s_lastignore{0};
long s_spare = 0;
t_clock *s_resetcancel_clock = nullptr;

bool overdrive()
{
    return shared(g_zun_overdrive).load(std::memory_order_relaxed) != 0;
}

// Sets the lockout flag for its lifetime, restoring the old value.
class Lockout {
public:
    Lockout() : m_old(lockout_set(1)) {}
    ~Lockout() { lockout_set(m_old); }
    Lockout(const Lockout &) = delete;
    Lockout &operator=(const Lockout &) = delete;

private:
    long m_old;
};

void empty_global_list()
{
    critical_enter(g_clock_critical);
    g_sched_clkset = nullptr;
    critical_exit(g_clock_critical);
}

void ouch(const char *text)
{
    if (auto alert = shell_seam().ouchstring)
        alert(text);
    else
        zun::error("%s", text);
}

// Runs fn on the main thread through the queue.
void defer_call(void (*fn)(void *, t_symbol *, short, t_atom *))
{
    defer_low(nullptr, (method)fn, nullptr, 0, nullptr);
}

void notify_suspend_cell(t_atom_long value)
{
    if (auto *outlet = (t_outlet *)shared(g_sched_suspendoutlet).load())
        outlet_int(outlet, value);
}

void sched_notifysuspend(void *, t_symbol *, short, t_atom *)
{
    notify_suspend_cell(0);
}

void sched_notifyresume(void *, t_symbol *, short, t_atom *)
{
    notify_suspend_cell(1);
}

void call_stackouch(void *, t_symbol *, short, t_atom *)
{
    if (auto alert = shell_seam().stackouch)
        alert();
}

void bind(const char *name, const void *thing)
{
    gensym(name)->s_thing = (t_object *)thing;
}

bool cmdperiod_stops()
{
    if (s_suspended.load() || s_ignorecancel.load())
        return false;
    const t_shell_seam &shell = shell_seam();
    if (shell.disableschedstop && shell.disableschedstop())
        return false;
    return shell.cmdperioddown && shell.cmdperioddown();
}

// Takes one packet from the MIDI ring and dispatches it; false when none.
bool poll_midi(double now)
{
    auto rcvpacket = midi_seam().rcvpacket;
    if (!rcvpacket)
        return false;
    void *port = nullptr;
    unsigned char *data = nullptr;
    double stamp = 0;
    long length = 0;
    // Inside the global timer region, as clocks run: ports are freed and
    // input objects unlinked only inside it, so neither goes mid-dispatch.
    critical_enter(nullptr);
    if (rcvpacket(&port, &data, &stamp, &length) != 0) {
        critical_exit(nullptr);
        return false;
    }
    if (stamp < now - k_midi_stale)
        stamp = now;
    sched_midipacket(port, data, stamp, length);
    critical_exit(nullptr);
    sched_time_set(now);
    return true;
}

// Runs the head clock when it is due; false when none was.
bool poll_clock(double now)
{
    // The clock's function runs inside the global timer region, so that no
    // other thread can free its owner between the unlink and the call.
    critical_enter(nullptr);
    critical_enter(g_clock_critical);
    t_clock *c = g_sched_clkset;
    if (!c || now < c->c_sorttime) {
        critical_exit(g_clock_critical);
        critical_exit(nullptr);
        return false;
    }
    double lateness = now - c->c_sorttime;
    if (s_slop.load(std::memory_order_relaxed) > lateness)
        sched_time_set(c->c_logicaltime);
    g_sched_clkset = c->c_next;
    c->c_next = nullptr;
    c->c_state = CLOCK_STATE_UNSET;
    t_clockfn fn = c->c_fun;
    void *owner = c->c_owner;
    uint64_t serial = c->c_ownerserial;
    critical_exit(g_clock_critical);
    sched_fire(fn, owner, serial);
    critical_exit(nullptr);
    return true;
}

// Reads the setting -1 leaves alone, stores the new one otherwise.
template <typename T> void set_or_read(std::atomic<T> &value, T n, T *old)
{
    T previous = n == T(-1) ? value.load() : value.exchange(n);
    if (old)
        *old = previous;
}

} // namespace

// ---- Shared with the clock and scheduler files ----

double sched_time_get(void)
{
    return shared(g_sched_over.t_time).load(std::memory_order_relaxed);
}

void sched_time_set(double ms)
{
    shared(g_sched_over.t_time).store(ms, std::memory_order_relaxed);
}

// ---- Life cycle ----

void takeover_init(void)
{
    g_sched_over.t_action = systimer_takeaction;
    g_sched_over.t_settakeover = sched_set_takeover;
    sched_time_set(0);
    g_sched_over.t_rate = 44.1;
    g_sched_over.t_raterecip = 1.0 / 44.1;
    g_sched_over.t_rate2 = 44.1;
    g_sched_over.t_rate2recip = 1.0 / 44.1;
    g_sched_over.t_spare = &s_spare;
    g_sched_over.t_intimer = &g_timer_in_isr;
    g_sched_over.t_overdrive = &g_zun_overdrive;
}

void sched_init(void)
{
    // The regions belong to start-up; make them here when it has not.
    if (!g_timer_critical)
        critical_new(&g_timer_critical);
    if (!g_clock_critical)
        critical_new(&g_clock_critical);
    bind("##suspend##", &g_sched_suspendoutlet);
    bind("##_initialenable_##", (const void *)1);
    bind("sched_start", (const void *)systimer_start);
    bind("__takeover", &g_sched_over);
    bind("sched_midipacket_scheduler", (const void *)sched_midipacket_scheduler);
    takeover_init();
    sysqelem_initclass();
}

void sched_start(void)
{
    systimer_start();
}

void sched_midiinit(void)
{
    if (auto init = midi_seam().init)
        init();
}

void sched_close(void)
{
    systimer_stop();
    if (auto stop = midi_seam().stop)
        stop();
}

// ---- Time and polls ----

void sched_settime(void)
{
    evnum_incr();
    if (!overdrive())
        sched_time_set(systimer_gettimerclock());
}

void sched_poll(void)
{
    sched_poll_at(systimer_gettimerclock());
}

void sched_poll_at(double ms)
{
    char inqueue = s_inqueue.exchange(0);
    sched_time_set(ms);
    evnum_incr();
    sched_takepoll();
    s_inqueue.store(inqueue);
}

void sched_takepoll(void)
{
    if (s_stopped.load()) {
        // Clocks set while stopped are dropped at every poll.
        empty_global_list();
        return;
    }
    if (cmdperiod_stops()) {
        ouch("Choose Resume to restart the scheduler.");
        sched_stop();
        return;
    }
    long slot = overdrive() ? systhread_timerstacksetup() : -1;
    s_inpoll.store(1);
    long lockout = lockout_set(1);
    auto usingdriver = midi_seam().usingdriver;
    bool midi = usingdriver && usingdriver();
    double now = sched_time_get();
    long throttle = s_pollthrottle.load();
    for (long turns = 0; turns != throttle;) {
        sched_time_set(now);
        bool packet = midi && poll_midi(now);
        bool clock = poll_clock(now);
        turns++;
        if (!packet && !clock)
            break;
    }
    sched_time_set(now);
    lockout_set(lockout);
    s_inpoll.store(0);
    if (slot >= 0)
        systhread_timerstackcleanup(slot);
}

long getschedtime(void)
{
    double t = std::trunc(sched_time_get());
    // A time an outside driver wrote may be out of range (or not a number).
    if (!(t > (double)LONG_MIN && t < (double)LONG_MAX))
        return t > 0 ? LONG_MAX : t < 0 ? LONG_MIN : 0;
    return (long)t;
}

long gettime(void)
{
    return getschedtime();
}

long getexttime(void)
{
    return 0;
}

// ---- Throttles and slop ----

void sched_setpollthrottle(long n, long *old)
{
    set_or_read(s_pollthrottle, n, old);
}

void sched_setqueuethrottle(long n, long *old)
{
    set_or_read(s_queuethrottle, n, old);
}

void sched_setslop(double ms, double *old)
{
    set_or_read(s_slop, ms, old);
}

// ---- Stopping and suspension ----

void sched_stop(void)
{
    Lockout lockout;
    s_stopped.store(1);
    empty_global_list();
}

void sched_restart(void)
{
    s_stopped.store(0);
}

long sched_isstopped(void)
{
    return s_stopped.load();
}

void sched_resetcancel(void)
{
    s_ignorecancel.store(0);
}

short sched_ignorecancel(short flag)
{
    short previous = s_lastignore.exchange(flag);
    if (!s_resetcancel_clock)
        s_resetcancel_clock = clock_new_withscheduler(nullptr, (method)sched_resetcancel, nullptr);
    if (flag) {
        // A dialog opened again: the pending reset of an earlier one must
        // not turn Command-period back on while this one is up.
        clock_unset(s_resetcancel_clock);
        s_ignorecancel.store(1);
    } else {
        clock_delay(s_resetcancel_clock, k_reset_cancel_delay);
    }
    return previous;
}

void sched_suspend(void)
{
    if (g_zun_debug)
        post("sched_suspend");
    s_suspended.store(1);
    defer_call(sched_notifysuspend);
}

void sched_resume(void)
{
    if (g_zun_debug)
        post("sched_resume");
    s_suspended.store(0);
    defer_call(sched_notifyresume);
}

// ---- Where the caller runs ----

long sched_isinpoll(void)
{
    if (!s_inpoll.load())
        return 0;
    if (!overdrive())
        return 1;
    return systhread_istimerthread() ? 1 : 0;
}

long sched_isinqueue(void)
{
    if (!s_inqueue.load())
        return 0;
    if (!overdrive())
        return 1;
    return systhread_ismainthread() ? 1 : 0;
}

long sched_setinqueue(long on)
{
    return s_inqueue.exchange(on ? 1 : 0);
}

long isr(void)
{
    return overdrive() && s_inpoll.load() && !systhread_ismainthread() ? 1 : 0;
}

// ---- Takeover and overdrive ----

void sched_set_takeover(long on)
{
    Lockout lockout;
    if (on && !s_takeover.load()) {
        if (overdrive())
            systimer_stop();
        s_takeover.store(1);
    } else if (!on && s_takeover.load()) {
        double time = sched_time_get();
        if (overdrive())
            systimer_start();
        systimer_settime(time);
        s_takeover.store(0);
    }
}

void sched_preempt(short oldoverdrive, short newoverdrive)
{
    if (!s_takeover.load())
        return;
    if (oldoverdrive && !newoverdrive) {
        systimer_start();
        systimer_settime(sched_time_get());
    } else if (!oldoverdrive && newoverdrive) {
        systimer_stop();
    }
}

// ---- Purge marks ----

void sched_purge_set(t_object *x)
{
    if (!x)
        return;
    if (!object_isalive(x)) {
        zun::error("trying to set purgebit on non object");
        return;
    }
    shared(ob_class(x)->c_flags).fetch_or(CLASS_FLAG_PURGE);
}

long sched_purge_get(t_object *x)
{
    if (!x)
        return 0;
    if (!object_isalive(x)) {
        // Not an object: its header must not be read to name it.
        object_error(nullptr, "trying to get purgebit on non object");
        return 0;
    }
    return shared(ob_class(x)->c_flags).load() & CLASS_FLAG_PURGE;
}

// ---- MIDI packets ----

namespace {

bool chain_exists(long chain)
{
    auto exists = midi_seam().chain_exists;
    return exists && exists(chain);
}

void send_raw(long chain, void *port, unsigned char *data, long length)
{
    auto iterate = midi_seam().midiin_iterate;
    if (iterate && chain_exists(chain))
        iterate(chain, port, data, length);
}

void send_channel(long chain, void *port, long nbytes, long b1, long b2, long channel)
{
    auto iterate = midi_seam().stdin_iterate;
    if (iterate && chain_exists(chain))
        iterate(chain, port, nbytes, b1, b2, channel);
}

// The channel message of the port's current kind, with its data bytes
// (missing bytes of a short packet read as 0).
void dispatch_channel(void *port, const t_sched_midiparse *p, const unsigned char *d, long avail)
{
    long b1 = avail > 0 ? d[0] : 0;
    long b2 = avail > 1 ? d[1] : 0;
    long ch = p->p_channel + 1;
    switch (p->p_kind) {
    case 0: send_channel(SCHED_MIDI_NOTEIN, port, 2, b1, 0, ch); break;
    case 1: send_channel(SCHED_MIDI_NOTEIN, port, 2, b1, b2, ch); break;
    case 2: send_channel(SCHED_MIDI_POLYIN, port, 2, b1, b2, ch); break;
    case 3: send_channel(SCHED_MIDI_CTLIN, port, 2, b1, b2, ch); break;
    case 4: send_channel(SCHED_MIDI_PGMIN, port, 1, b1, 0, ch); break;
    case 5: send_channel(SCHED_MIDI_TOUCHIN, port, 1, b1, 0, ch); break;
    case 6: send_channel(SCHED_MIDI_BENDIN, port, 1, b2, 0, ch); break;
    default: break;
    }
}

bool holds_end_of_exclusive(const unsigned char *data, long length)
{
    for (long i = 0; i < length; i++)
        if (data[i] == 0xF7)
            return true;
    return false;
}

} // namespace

void sched_midipacket(void *port, unsigned char *data, double time, long length)
{
    sched_midipacket_scheduler(port, data, time, length, nullptr);
}

void sched_midipacket_scheduler(void *port, unsigned char *data, double time, long length, t_scheduler *s)
{
    auto parse = midi_seam().port_parse;
    t_sched_midiparse *p = port && parse ? parse(port) : nullptr;
    if (!p)
        return;
    p->p_data = data;
    p->p_length = length;
    evnum_incr();
    scheduler_settime(s, time);
    if (!data || length < 1)
        return;
    unsigned char status = data[0];
    if (status > 0xF7) {
        send_raw(SCHED_MIDI_RTIN, port, data, 1);
        return;
    }
    send_raw(SCHED_MIDI_MIDIIN, port, data, length);
    const unsigned char *bytes = data;
    if (status & 0x80) {
        p->p_kind = (status >> 4) & 7;
        p->p_channel = (status & 0x0F) + p->p_chanoffset;
        if ((status == 0xF0 || status == 0xF7) && chain_exists(SCHED_MIDI_SYSEXIN)) {
            p->p_sysex = 1;
        } else {
            bytes = data + 1;
            p->p_data = data + 1;
        }
    }
    dispatch_channel(port, p, bytes, length - (bytes - data));
    if (p->p_sysex) {
        send_raw(SCHED_MIDI_SYSEXIN, port, p->p_data, length - (p->p_data - data));
        if (holds_end_of_exclusive(data, length))
            p->p_sysex = 0;
    }
}

// ---- Diagnostics and the rest ----

void sched_takedump(void)
{
    post("time %.4f", sched_time_get());
    critical_enter(g_clock_critical);
    long position = 1;
    for (t_clock *c = g_sched_clkset; c; c = c->c_next)
        post("%3ld: t %8.2f %8.2f %5ld", position++, c->c_sorttime, c->c_logicaltime, (long)c->c_spare);
    critical_exit(g_clock_critical);
}

void sched_abort(void)
{
    lockout_set(0);
    defer_call(call_stackouch);
}

void sched_ouch(void)
{
}

void sched_printthreads(void)
{
}

void fsave_call(void)
{
}

// ---- Seams: the one the scheduler asks the MIDI system through, and its
// answers to the kernel's ----

ZUN_SEAM_DEFINE(midi, t_midi_seam, k_midi_seam_slots)

const t_sched_seam *sched_sched_answers(void)
{
    static const t_sched_seam table = {overdrive, defer_post, defer_mainqueue};
    return &table;
}

const t_purge_seam *sched_purge_answers(void)
{
    static const t_purge_seam table = {sched_purgeclocks, sched_purgeqelems};
    return &table;
}
