// The shell's adapter to the toolkit's main event loop: a periodic timer that
// fires on the main thread, nested dispatch loops, and the quit signals. Not
// offered to plug-ins; it may change. C++ only.
#pragma once

#include <functional>

// A periodic timer of the main event loop. Its function runs on the main
// thread, between the toolkit's own events and inside nested loops; when
// the loop was busy for several periods it runs once, not once per period.
// Without a running toolkit (a test program) it is armed but never fires.
class MainLoopTimer {
public:
    explicit MainLoopTimer(std::function<void()> fn);
    ~MainLoopTimer();
    MainLoopTimer(const MainLoopTimer &) = delete;
    MainLoopTimer &operator=(const MainLoopTimer &) = delete;

    // Fires first after first_ms, then every period_ms (both at least 1).
    void start(long first_ms, long period_ms);
    void stop();
    // The period it is armed with in ms, 0 when stopped.
    long period() const;

private:
    void fired();
    std::function<void()> fn_;
    int fd_ = -1;
    bool registered_ = false;
};

// Dispatches the toolkit's events on the main thread while keep_going
// answers true; returns false when the application quit meanwhile (the
// loop then ends too), else true. Without a running toolkit it returns true
// at once. Counts as a nested loop for the tick (tick_loopdepth).
bool mainloop_run_nested(const std::function<bool()> &keep_going);

// True when the toolkit's message loop exists (the program, not a test).
bool mainloop_running(void);

// Ends the toolkit's message loop, after which the toolkit shuts the program
// down. Without a running toolkit it only counts the request.
void mainloop_quit_application(void);
// How many times the application was asked to quit (tests).
long mainloop_quitcount(void);

// From now on SIGINT, SIGTERM and SIGHUP are caught (and unblocked) rather than
// ending the process: each is kept until mainloop_watch_quit_signals hands
// it on. Needs no toolkit; the program calls it before anything else.
void mainloop_catch_quit_signals(void);
// From now on SIGINT, SIGTERM and SIGHUP call fn on the main thread, once per
// signal, those caught before included, at the message loop's next turn; a
// second signal of the same kind before fn has run ends the process the
// usual way. Needs the toolkit's message loop.
void mainloop_watch_quit_signals(void (*fn)(void));
