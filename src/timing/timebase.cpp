// The time base (milliseconds on the monotonic host clock since it was first
// read), the periodic timer thread that keeps the timer's clock and polls
// the scheduler in overdrive, the takeover action, and calendar time.
#include "timing/timebase.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <mutex>
#include <sys/time.h>

#include "core/base/critical.h"
#include "core/base/post.h"
#include "core/sched/sched.h"
#include "core/base/systhread.h"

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

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kNsPerSec = 1000000000;

// ---- Time base ----

std::once_flag s_origin_once;
double s_origin = 0.0;       // ns of the host clock, or µs of the fallback counter
bool s_host_clock = false;   // false: the origin is a microsecond count

bool host_now_ns(int64_t *ns)
{
    struct timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return false;
    *ns = (int64_t)ts.tv_sec * kNsPerSec + ts.tv_nsec;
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

struct TimerTask {
    std::mutex lock;                       // serializes start and stop
    bool installed = false;
    t_systhread thread = nullptr;
    std::atomic<uint64_t> generation{0};   // a thread runs while this is its own number
    std::atomic<bool> rearm{false};        // restart the deadlines from now
    std::atomic<bool> todo{false};         // the takeover action was asked again
};

TimerTask &task()
{
    static TimerTask t;
    return t;
}

std::atomic<char> s_started{0};

// The timer thread runs at a high priority so that clocks keep their time
// while the main thread is busy; a refused priority leaves it at the default.
constexpr long kTimerPriority = 20;

void timespec_add_ms(struct timespec *ts, long ms)
{
    int64_t ns = ts->tv_nsec + (int64_t)ms * kNsPerMs;
    ts->tv_sec += ns / kNsPerSec;
    ts->tv_nsec = ns % kNsPerSec;
}

// The re-arm delay: the interval in whole milliseconds, at least one.
long period_ms()
{
    double inc = shared(g_timer_increment).load(std::memory_order_relaxed);
    long ms = (long)inc;
    return ms < 1 ? 1 : ms;
}

void *timer_thread(void *arg)
{
    uint64_t mine = (uint64_t)(uintptr_t)arg;
    TimerTask &t = task();
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Sleeping to absolute deadlines keeps the period from drifting by the
    // time each period's work takes.
    while (t.generation.load() == mine) {
        mactimer_isr();
        if (t.rearm.exchange(false))
            clock_gettime(CLOCK_MONOTONIC, &deadline);
        timespec_add_ms(&deadline, period_ms());
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
    return nullptr;
}

double poll_interval()
{
    return shared(g_timer_increment).load(std::memory_order_relaxed);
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
    uint64_t gen = t.generation.fetch_add(1) + 1;
    t_systhread th = nullptr;
    if (systhread_create(timer_thread, (void *)(uintptr_t)gen, 0, kTimerPriority, 0, &th) != 0) {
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
        t.generation.fetch_add(1);   // the running thread ends after this period
        t.installed = false;
        th = t.thread;
        t.thread = nullptr;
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
    double now = mactimer_gettime();
    double inc = poll_interval();
    auto clock = shared(g_timer_current_time);
    double current = clock.load(std::memory_order_relaxed);
    if (now - current > inc || now - current < -inc) {
        clock.store(now, std::memory_order_relaxed);
        task().rearm.store(true);
    }
    if (shared(g_zun_overdrive).load(std::memory_order_relaxed) &&
        !shared(g_timer_in_isr).load(std::memory_order_relaxed))
        systimer_pollaction();
    // The poll saw this period's value; the next period sees the advance.
    clock.store(clock.load(std::memory_order_relaxed) + inc, std::memory_order_relaxed);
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
    if (critical_tryenter(nullptr) != 0)
        return;
    isr_set(1);
    sysexception_set();
    sched_poll();
    critical_exit(nullptr);
    isr_set(0);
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
constexpr int64_t kEpochDelta = 2082844800;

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
    uint64_t ticks = (uint64_t)ts.tv_sec * 60 + (uint64_t)ts.tv_nsec * 60 / kNsPerSec;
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
    return (uint64_t)((int64_t)timegm(&local) + kEpochDelta);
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
    int64_t unix_secs = (int64_t)secs - kEpochDelta;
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
    return (uint64_t)(secs + kEpochDelta);
}
