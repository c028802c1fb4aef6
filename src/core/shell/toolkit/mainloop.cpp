// The shell's adapter to the toolkit's main event loop: the main-thread timer
// as a timer descriptor that the loop watches, nested dispatch loops, and
// SIGINT, SIGTERM and SIGHUP turned into a call on the main thread through a pipe. The
// application object and the program's ZunApplication use it.
#include "core/shell/toolkit/mainloop_internal.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include <juce_events/juce_events.h>

#include "core/shell/tick.h"
#include "core/shell/tick_internal.h"
#include "jpatcherlib/views/windows/modal_loop.h"

namespace {

juce::MessageManager *message_manager()
{
    return juce::MessageManager::getInstanceWithoutCreating();
}

timespec ms_to_timespec(long ms)
{
    timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (ms % 1000) * 1000000L;
    return ts;
}

} // namespace

// ---- the timer ----

MainLoopTimer::MainLoopTimer(std::function<void()> fn) : fn_(std::move(fn))
{
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0 || !message_manager())
        return;
    juce::LinuxEventLoop::registerFdCallback(fd_, [this](int) { fired(); });
    registered_ = true;
}

MainLoopTimer::~MainLoopTimer()
{
    if (registered_ && message_manager())
        juce::LinuxEventLoop::unregisterFdCallback(fd_);
    if (fd_ >= 0)
        close(fd_);
}

void MainLoopTimer::start(long first_ms, long period_ms)
{
    if (fd_ < 0)
        return;
    itimerspec timer;
    timer.it_value = ms_to_timespec(first_ms < 1 ? 1 : first_ms);
    timer.it_interval = ms_to_timespec(period_ms < 1 ? 1 : period_ms);
    timerfd_settime(fd_, 0, &timer, nullptr);
}

void MainLoopTimer::stop()
{
    if (fd_ < 0)
        return;
    itimerspec none = {};
    timerfd_settime(fd_, 0, &none, nullptr);
}

long MainLoopTimer::period() const
{
    itimerspec timer;
    if (fd_ < 0 || timerfd_gettime(fd_, &timer) != 0)
        return 0;
    // The interval alone tells a running timer from a stopped one: at the
    // moment of an expiry the system still handles, the time left reads 0.
    return (long)(timer.it_interval.tv_sec * 1000 + timer.it_interval.tv_nsec / 1000000L);
}

void MainLoopTimer::fired()
{
    uint64_t expirations = 0;
    // Periods missed while the loop was busy collapse into this one call.
    if (read(fd_, &expirations, sizeof expirations) != (ssize_t)sizeof expirations)
        return;
    if (fn_)
        fn_();
}

// ---- nested loops and the end of the loop ----

namespace {

std::atomic<long> s_quits{0};

} // namespace

bool mainloop_running(void)
{
    return message_manager() != nullptr;
}

void mainloop_quit_application(void)
{
    s_quits++;
    if (message_manager())
        juce::JUCEApplicationBase::quit();
}

long mainloop_quitcount(void)
{
    return s_quits.load();
}

bool mainloop_run_nested(const std::function<bool()> &keep_going)
{
    juce::MessageManager *mm = message_manager();
    if (!mm)
        return true;
    TickLoopLevel level;
    return modal_loop_run(keep_going);
}

// ---- quit signals ----

namespace {

// The signals that ask the program to quit in order: an interrupt, a kill
// and the end of the terminal or session it was started from.
constexpr int k_quit_signals[] = {SIGINT, SIGTERM, SIGHUP};

int s_signal_pipe[2] = {-1, -1};
bool s_signal_watched = false;
void (*s_on_signal)(void) = nullptr;

void signal_caught(int sig)
{
    int saved = errno;
    unsigned char b = (unsigned char)sig;
    if (write(s_signal_pipe[1], &b, 1) < 0) {
        // The pipe is full: a quit is already waiting to be handled.
    }
    errno = saved;
}

// Handled once; the main thread arms it again after asking to quit, so a
// second signal while the first waits takes the default way out.
void arm_signal(int sig)
{
    struct sigaction sa = {};
    sa.sa_handler = signal_caught;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

void signal_ready(int fd)
{
    unsigned char b = 0;
    while (read(fd, &b, 1) == 1) {
        if (s_on_signal)
            s_on_signal();
        arm_signal(b);
    }
}

// Takes the signal back from whoever installed a handler of their own since
// (the toolkit catches SIGINT when its loop is made). A signal already
// caught left its default, which stays for a second one.
void rearm_taken_signal(int sig)
{
    struct sigaction now = {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != signal_caught && now.sa_handler != SIG_DFL)
        arm_signal(sig);
}

} // namespace

void mainloop_catch_quit_signals(void)
{
    if (s_signal_pipe[0] < 0 && pipe2(s_signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    // A parent may have started the program with these blocked; they would
    // then never reach it.
    sigset_t quits;
    sigemptyset(&quits);
    for (int sig : k_quit_signals) {
        arm_signal(sig);
        sigaddset(&quits, sig);
    }
    pthread_sigmask(SIG_UNBLOCK, &quits, nullptr);
}

void mainloop_watch_quit_signals(void (*fn)(void))
{
    s_on_signal = fn;
    if (s_signal_pipe[0] < 0)
        mainloop_catch_quit_signals();
    for (int sig : k_quit_signals)
        rearm_taken_signal(sig);
    if (s_signal_pipe[0] < 0 || s_signal_watched || !message_manager())
        return;
    // Signals caught before now wait in the pipe and are handled at the
    // loop's first turn.
    juce::LinuxEventLoop::registerFdCallback(s_signal_pipe[0], signal_ready);
    s_signal_watched = true;
}
