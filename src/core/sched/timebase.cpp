// The time base (milliseconds on the monotonic host clock since it was first
// read), the periodic timer thread that keeps the timer's clock and polls
// the scheduler in overdrive, the takeover action, and calendar time.
#include "core/sched/timebase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/prctl.h>
#include <sys/time.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "core/kernel/threads/critical.h"
#include "core/kernel/base/post.h"
#include "core/sched/sched.h"
#include "core/sched/sched_internal.h"
#include "core/kernel/threads/systhread.h"
#include "core/sched/timebase_internal.h"

double g_timer_current_time = 0.0;
double g_timer_increment = 0.0;
double g_timer_minincrement = 1.0;
char g_timer_in_isr = 0;
char inISR = 0;

namespace {

// The timer thread writes these while other threads read them; every access
// goes through an atomic view so that the plain storage plug-ins see stays
// race-free.
template <typename T> std::atomic_ref<T> shared(T &v)
{
    return std::atomic_ref<T>(v);
}

constexpr int64_t k_ns_per_ms = 1000000;
constexpr int64_t k_ns_per_sec = 1000000000;

// ---- Time base ----

std::once_flag s_origin_once;
double s_origin = 0.0;       // ns of the host clock, or µs of the fallback counter
bool s_host_clock = false;   // false: the origin is a microsecond count

bool host_now_ns(int64_t *ns)
{
    struct timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return false;
    *ns = (int64_t)ts.tv_sec * k_ns_per_sec + ts.tv_nsec;
    return true;
}

double microseconds_now()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return (double)tv.tv_sec * 1e6 + (double)tv.tv_usec;
}

void take_origin()
{
    int64_t ns = 0;
    if (host_now_ns(&ns)) {
        s_host_clock = true;
        s_origin = (double)ns;
        return;
    }
    s_host_clock = false;
    s_origin = microseconds_now();
    post("mactimer: falling back on Microseconds");
}

// ---- The periodic task ----

int64_t mono_now_ns()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * k_ns_per_sec + ts.tv_nsec;
}

// The time base at a reading of the monotonic clock.
double timebase_at(int64_t mono_ns)
{
    if (s_host_clock)
        return ((double)mono_ns - s_origin) * 0.000001;
    return mactimer_gettime() - (double)(mono_now_ns() - mono_ns) * 0.000001;
}

// The monotonic clock's reading at a time-base value in ms; a time far in
// the past or the future is brought into range.
int64_t mono_ns_at(double timebase_ms)
{
    double ns = s_host_clock ? s_origin + timebase_ms * 1e6
                             : (double)mono_now_ns() + (timebase_ms - mactimer_gettime()) * 1e6;
    if (!(ns >= 1.0))   // also not a number
        return 1;
    return (int64_t)std::min(ns, 0x1p62);
}

// One run of the timer thread, from a start to its stop. The thread sleeps
// on its timer descriptor, which is armed for the next period or, in
// overdrive, for an earlier due clock; whoever sets a clock earlier than
// that arms it again. The descriptor closes when the last holder lets go.
struct TimerRun {
    int fd = -1;
    uint64_t generation = 0;
    ~TimerRun()
    {
        if (fd >= 0)
            close(fd);
    }
    // Wakes the thread at an absolute monotonic time (at once when past).
    void arm(int64_t at_ns)
    {
        struct itimerspec timer = {};
        at_ns = std::max<int64_t>(at_ns, 1);   // 0 would disarm it
        timer.it_value.tv_sec = at_ns / k_ns_per_sec;
        timer.it_value.tv_nsec = at_ns % k_ns_per_sec;
        timerfd_settime(fd, TFD_TIMER_ABSTIME, &timer, nullptr);
    }
    void wait()
    {
        uint64_t expirations;
        while (read(fd, &expirations, sizeof expirations) < 0 && errno == EINTR) {
        }
    }
};

constexpr double k_never = HUGE_VAL;
// A poll that found the global timer region held is tried again after this
// long, then after twice as long each time up to a millisecond, until it
// runs: a short hold costs little lateness, a long one few wake-ups.
constexpr int64_t k_retry_ns = 100000;
constexpr int64_t k_retry_max_ns = 1000000;

struct TimerTask {
    std::mutex lock;                       // serializes start and stop
    bool installed = false;
    t_systhread thread = nullptr;
    std::atomic<uint64_t> generation{0};   // a thread runs while this is its own number
    std::atomic<bool> rearm{false};        // restart the deadlines from now
    std::atomic<bool> todo{false};         // the takeover action was asked again

    // The wake-up plan, shared with the threads that set clocks.
    std::mutex wake;
    std::shared_ptr<TimerRun> run;         // the running thread's, null when stopped
    // The scheduler time the thread sleeps until: a clock set earlier wakes
    // it. -inf when no clock should wake it (stopped, or overdrive off);
    // +inf while it is awake and will look at the clock list again.
    std::atomic<double> planned{-k_never};
    bool awake = false;
    double pending = k_never;               // earliest clock set while awake
    // The last period: the timer's clock its poll saw and the time base at
    // which that value was due. Between periods the scheduler's time goes
    // on from the one by the time base elapsed since the other.
    double period_clock = 0;
    double period_timebase = 0;
    // The scheduler time of the last poll tried: a clock due by then that
    // is still in the list (the throttle, a poll held off) waits for the
    // next period instead of waking the thread again at once.
    double polled_through = -k_never;
};

TimerTask &task()
{
    static TimerTask t;
    return t;
}

std::atomic<char> s_started{0};
thread_local bool t_timer_thread = false;

// The timer thread runs at a high priority so that clocks keep their time
// while the main thread is busy; a refused priority leaves it at the default.
constexpr long k_timer_priority = 20;

// The re-arm delay: the interval in whole milliseconds, at least one.
long period_ms()
{
    double inc = shared(g_timer_increment).load(std::memory_order_relaxed);
    long ms = (long)inc;
    return ms < 1 ? 1 : ms;
}

double poll_interval()
{
    return shared(g_timer_increment).load(std::memory_order_relaxed);
}

bool overdrive_on()
{
    return shared(g_zun_overdrive).load(std::memory_order_relaxed) != 0;
}

// One poll with the scheduler at the given time, unless the global timer
// region is held elsewhere: false when it was skipped for that reason.
bool poll_at(double time)
{
    if (critical_tryenter(nullptr) != 0)
        return false;
    isr_set(1);
    sysexception_set();
    sched_poll_at(time);
    critical_exit(nullptr);
    isr_set(0);
    return true;
}

// One period, due at the given time base (now when not known):
// resynchronise, poll in overdrive, advance. False when the poll was
// skipped because the region was held.
bool run_period(std::optional<double> due)
{
    double now = mactimer_gettime();
    double inc = poll_interval();
    auto clock = shared(g_timer_current_time);
    double current = clock.load(std::memory_order_relaxed);
    if (now - current > inc || now - current < -inc) {
        clock.store(now, std::memory_order_relaxed);
        task().rearm.store(true);
        current = now;
        due = now;
    }
    {
        TimerTask &t = task();
        std::lock_guard<std::mutex> guard(t.wake);
        t.period_clock = current;
        t.period_timebase = due.value_or(now);
        t.polled_through = current;
    }
    bool polled = true;
    if (overdrive_on() && !shared(g_timer_in_isr).load(std::memory_order_relaxed))
        polled = poll_at(current);
    // The poll saw this period's value; the next period sees the advance.
    clock.store(clock.load(std::memory_order_relaxed) + inc, std::memory_order_relaxed);
    return polled;
}

// A wake-up between periods, for a due clock or to retry a skipped poll:
// the scheduler's time goes on from the last period's by the time base,
// never back and short of the next period's value. False when the poll was
// skipped again.
bool run_between_periods()
{
    TimerTask &t = task();
    double time;
    {
        std::lock_guard<std::mutex> guard(t.wake);
        double elapsed = std::min(mactimer_gettime() - t.period_timebase, poll_interval());
        time = std::max(t.period_clock + elapsed, t.polled_through);
        t.polled_through = time;
    }
    if (!overdrive_on() || shared(g_timer_in_isr).load(std::memory_order_relaxed))
        return true;
    return poll_at(time);
}

// The time base at which a scheduler time comes, by the last period.
double timebase_of(const TimerTask &t, double sched_ms)
{
    return sched_ms - t.period_clock + t.period_timebase;
}

// The sort time of the global list's first clock, or k_never; nullopt when
// the list is being changed right now.
std::optional<double> first_due()
{
    if (critical_tryenter(g_clock_critical) != 0)
        return std::nullopt;
    double due = g_sched_clkset ? g_sched_clkset->c_sorttime : k_never;
    critical_exit(g_clock_critical);
    return due;
}

// Plans the next wake-up: the next period, a due clock in overdrive, or a
// retry; arms the run's descriptor and lets clock setters know.
void plan_wake(TimerRun &run, int64_t period_at, int64_t retry_at)
{
    TimerTask &t = task();
    double due = k_never;
    if (overdrive_on()) {
        std::optional<double> first = first_due();
        if (first)
            due = *first;
        else
            retry_at = std::min(retry_at, mono_now_ns() + k_retry_ns);
    }
    std::lock_guard<std::mutex> guard(t.wake);
    if (t.run.get() != &run)
        return;   // stopped meanwhile
    // A clock due by the last poll that is still waiting is left to the
    // next period; the first clock due after it, before that period, wakes
    // the thread.
    double limit = t.period_clock + poll_interval();   // the next period's clock
    double wake = limit;
    for (double d : {due, t.pending})
        if (d > t.polled_through && d < wake)
            wake = d;
    t.pending = k_never;
    t.awake = false;
    int64_t at = std::min(period_at, retry_at);
    if (wake < limit)
        at = std::min(at, mono_ns_at(timebase_of(t, wake)));
    t.planned.store(overdrive_on() ? wake : -k_never);
    run.arm(at);
}

// After a resynchronisation, the monotonic reading at which the timer's
// clock took the time base's value. The following periods are due from
// there, so that each period's clock value is the time base at which it is
// due: taking the deadlines from the moment the resynchronising period ended
// would leave the clock behind real time by that period's work (its poll,
// a first run's set-up) for as long as no stall resynchronises it again.
int64_t resynchronised_at()
{
    TimerTask &t = task();
    std::lock_guard<std::mutex> guard(t.wake);
    return mono_ns_at(t.period_timebase);
}

// The deadline of the period after the one due at the given time. Periods
// step by the interval in whole milliseconds, from the moment of the last
// resynchronisation when there was one. When the interval is whole they are
// due where the time base reaches the timer's next clock value, so that a
// clock started or set within an interval of the time base keeps to it
// rather than to the moment its thread happened to start.
int64_t next_period_at(int64_t period_at)
{
    int64_t step = period_ms() * k_ns_per_ms;
    int64_t next = (task().rearm.exchange(false) ? resynchronised_at() : period_at) + step;
    if (poll_interval() != (double)period_ms())
        return next;   // the clock runs ahead of the periods by design
    int64_t anchored = mono_ns_at(shared(g_timer_current_time).load(std::memory_order_relaxed));
    return std::llabs(anchored - next) <= step ? anchored : next;
}

void *timer_thread(void *arg)
{
    std::shared_ptr<TimerRun> run(std::move(*(std::shared_ptr<TimerRun> *)arg));
    delete (std::shared_ptr<TimerRun> *)arg;
    TimerTask &t = task();
    t_timer_thread = true;
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    // Periods run to absolute deadlines, so the period does not drift by the
    // time each period's work takes.
    int64_t period_at = mono_now_ns();
    int64_t retry_after = k_retry_ns;
    int64_t retry_at = INT64_MAX;
    while (t.generation.load() == run->generation) {
        int64_t now = mono_now_ns();
        bool polled = true;
        if (now >= period_at) {
            polled = run_period(timebase_at(period_at));
            period_at = next_period_at(period_at);
        } else {
            polled = run_between_periods();
        }
        if (polled) {
            retry_after = k_retry_ns;
            retry_at = INT64_MAX;
        } else {
            retry_at = mono_now_ns() + retry_after;
            retry_after = std::min(retry_after * 2, k_retry_max_ns);
        }
        plan_wake(*run, period_at, retry_at);
        run->wait();
        std::lock_guard<std::mutex> guard(t.wake);
        if (t.run != run)
            break;   // stopped
        t.awake = true;
        t.planned.store(k_never);
    }
    return nullptr;
}

} // namespace

// ---- Time base ----

void mactimer_init(void)
{
    std::call_once(s_origin_once, take_origin);
}

double mactimer_gettime(void)
{
    mactimer_init();
    int64_t ns = 0;
    if (s_host_clock && host_now_ns(&ns))
        return ((double)ns - s_origin) * 0.000001;
    return (microseconds_now() - s_origin) * 0.001;
}

double systimer_gettime(void)
{
    return mactimer_gettime();
}

// ---- The task ----

void mactimer_start(void)
{
    TimerTask &t = task();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.installed)
        return;
    mactimer_init();
    if (poll_interval() == 0.0)
        shared(g_timer_increment).store(1.0);
    t.rearm.store(false);
    auto run = std::make_shared<TimerRun>();
    run->fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (run->fd < 0) {
        zun::error("mactimer: could not start the timer thread");
        return;
    }
    run->generation = t.generation.fetch_add(1) + 1;
    {
        std::lock_guard<std::mutex> wake(t.wake);
        t.run = run;
        t.awake = true;
        t.pending = k_never;
        t.planned.store(k_never);
    }
    t_systhread th = nullptr;
    auto *arg = new std::shared_ptr<TimerRun>(run);
    if (systhread_create(timer_thread, arg, 0, k_timer_priority, 0, &th) != 0) {
        delete arg;
        std::lock_guard<std::mutex> wake(t.wake);
        t.run.reset();
        t.planned.store(-k_never);
        zun::error("mactimer: could not start the timer thread");
        return;
    }
    t.thread = th;
    t.installed = true;
}

void mactimer_stop(void)
{
    TimerTask &t = task();
    t_systhread th = nullptr;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (!t.installed)
            return;
        t.generation.fetch_add(1);   // the running thread ends at its next wake-up
        t.installed = false;
        th = t.thread;
        t.thread = nullptr;
        std::lock_guard<std::mutex> wake(t.wake);
        t.planned.store(-k_never);
        if (t.run)
            t.run->arm(0);   // now
        t.run.reset();
    }
    // A clock running on the timer thread may stop the timer (a takeover, an
    // overdrive change): it cannot wait for itself, so its thread is let go.
    if (systhread_self() == th)
        systhread_detach(th);
    else
        systhread_join(th, nullptr);
}

void mactimer_isr(void)
{
    run_period(std::nullopt);
}

void mactimer_statsclear(void)
{
}

void mactimer_statsprint(void)
{
}

long substack2(void)
{
    return 0;
}

// ---- The timer ----

void systimer_start(void)
{
    if (s_started.load())
        return;
    systimer_reset();
    mactimer_start();
    s_started.store(1);
}

void systimer_stop(void)
{
    if (!s_started.load())
        return;
    mactimer_stop();
    s_started.store(0);
}

char systimer_started(void)
{
    return s_started.load();
}

void systimer_settime(double ms)
{
    shared(g_timer_current_time).store(ms, std::memory_order_relaxed);
}

void systimer_reset(void)
{
    systimer_settime(0.0);
}

double systimer_gettimerclock(void)
{
    return shared(g_timer_current_time).load(std::memory_order_relaxed);
}

void systimer_setinterval(double ms)
{
    double min = g_timer_minincrement;
    if (!(ms >= min))   // also catches NaN
        ms = min;
    shared(g_timer_increment).store(ms, std::memory_order_relaxed);
}

short isr_set(short value)
{
    return shared(g_timer_in_isr).exchange((char)value);
}

short inisr_set(short value)
{
    return shared(inISR).exchange((char)value);
}

void systimer_pollaction(void)
{
    poll_at(systimer_gettimerclock());
}

void systimer_wakefor(double due)
{
    TimerTask &t = task();
    // Most clocks are set for later than the thread's next look at the
    // list; the thread's own clock functions are seen when it plans.
    if (!(due < t.planned.load(std::memory_order_relaxed)) || t_timer_thread)
        return;
    std::lock_guard<std::mutex> guard(t.wake);
    if (!t.run || !(due < t.planned.load()))
        return;
    if (t.awake) {
        t.pending = std::min(t.pending, due);
        return;
    }
    t.planned.store(due);
    t.run->arm(mono_ns_at(timebase_of(t, due)));
}

void systimer_takeaction(void)
{
    TimerTask &t = task();
    // Asked while it already runs (or while the timer polls): the running
    // pass polls once more instead.
    if (isr_set(1)) {
        t.todo.store(true);
        return;
    }
    do {
        t.todo.store(false);
        if (!shared(g_zun_overdrive).load(std::memory_order_relaxed))
            continue;
        if (critical_tryenter(nullptr) != 0)
            continue;
        if (critical_tryenter(g_clock_critical) == 0) {
            sysexception_set();
            sched_takepoll();
            critical_exit(g_clock_critical);
        }
        critical_exit(nullptr);
    } while (t.todo.load());
    isr_set(0);
}

// ---- Calendar time ----

namespace {

// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t k_epoch_delta = 2082844800;

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t *y, int64_t *m, int64_t *d)
{
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yoe + era * 400 + (*m <= 2);
}

} // namespace

uint32_t systime_ticks(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    uint64_t ticks = (uint64_t)ts.tv_sec * 60 + (uint64_t)ts.tv_nsec * 60 / k_ns_per_sec;
    return (uint32_t)ticks;
}

int32_t systime_ms(void)
{
    return (int32_t)(int64_t)(systime_ticks() * 16.666666666666668);
}

uint64_t systime_seconds(void)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // Local wall-clock time counted as if it were universal time.
    return (uint64_t)((int64_t)timegm(&local) + k_epoch_delta);
}

void systime_datetime(t_datetime *d)
{
    if (!d)
        return;
    systime_secondstodate(systime_seconds(), d);
}

void systime_secondstodate(uint64_t secs, t_datetime *d)
{
    if (!d)
        return;
    int64_t unix_secs = (int64_t)secs - k_epoch_delta;
    int64_t days = unix_secs >= 0 ? unix_secs / 86400 : -((-unix_secs + 86399) / 86400);
    int64_t rem = unix_secs - days * 86400;
    int64_t y, m, day;
    civil_from_days(days, &y, &m, &day);
    *d = t_datetime{(int32_t)y,
                    (int32_t)m,
                    (int32_t)day,
                    (int32_t)(rem / 3600),
                    (int32_t)(rem % 3600 / 60),
                    (int32_t)(rem % 60),
                    0};
}

uint64_t systime_datetoseconds(t_datetime *d)
{
    if (!d)
        return 0;
    int64_t days = days_from_civil(d->year, d->month, d->day);
    int64_t secs = days * 86400 + (int64_t)d->hour * 3600 + (int64_t)d->minute * 60 + d->second;
    return (uint64_t)(secs + k_epoch_delta);
}
