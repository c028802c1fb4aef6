// The console layer's intake: lines from every posting call arrive here and
// go to the installed console, or wait as early posts until one appears.
// Without a display (or with mirroring on) every line is also written to
// standard output.
#include "core/kernel/base/console.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include "core/kernel/objects/liveness.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/post_internal.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/kernel/base/console_runtime.h"

namespace {

// A line waiting for the console. The object may be freed before the console
// appears, so its serial is kept to tell whether it still lives.
struct EarlyLine {
    t_object *object;
    uint64_t serial;
    long kind;
    long code;
    std::string text;
};

struct Console {
    std::recursive_mutex lock;   // a sink may post while it handles a line
    t_console_sink sink{};
    std::deque<EarlyLine> early;
    long dropped = 0;
};

// Never destroyed: objects freed during exit may still post.
Console &console()
{
    static Console *c = new Console;
    return *c;
}

bool mirroring()
{
    return console_headless() || __atomic_load_n(&g_zun_mirrortoconsole, __ATOMIC_RELAXED);
}

void keep_early(Console &c, t_object *x, long kind, long code, const char *text)
{
    if ((long)c.early.size() >= CONSOLE_EARLY_MAX) {
        c.early.pop_front();
        c.dropped++;
    }
    c.early.push_back({x, x ? liveness_serial(x) : 0, kind, code, text});
}

// An object that the registry knew and that has since been freed is handed
// over as null; an object it never knew is handed over as it is.
t_object *early_object(const EarlyLine &line)
{
    if (!line.object || !line.serial)
        return line.object;
    return liveness_check(line.object, line.serial) ? line.object : nullptr;
}

void hand_over_early(Console &c)
{
    std::deque<EarlyLine> early;
    early.swap(c.early);
    long dropped = c.dropped;
    c.dropped = 0;
    if (dropped) {
        char note[96];
        snprintf(note, sizeof note, "console: %ld earlier lines were dropped", dropped);
        c.sink.fn(c.sink.ctx, nullptr, POST_KIND_WARNING, POST_CODE_KERNEL, note);
    }
    for (auto &line : early)
        c.sink.fn(c.sink.ctx, early_object(line), line.kind, line.code, line.text.c_str());
}

} // namespace

namespace {

// Whether the X server that the display names takes a connection: the
// toolkit given a display it cannot open shows nothing and runs nothing.
bool display_opens(const char *name)
{
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11)
        return false;
    using Open = void *(*)(const char *);
    using Close = int (*)(void *);
    auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
    void *display = open && close ? open(name) : nullptr;
    if (display)
        close(display);
    return display != nullptr;
}

struct DisplayState {
    bool headless;
    bool unreachable;   // a display was named but could not be opened
};

const DisplayState &display_state()
{
    static const DisplayState state = [] {
        const char *display = getenv("DISPLAY");
        if (!display || !*display)
            return DisplayState{true, false};
        if (display_opens(display))
            return DisplayState{false, false};
        return DisplayState{true, true};
    }();
    return state;
}

} // namespace

bool console_headless(void)
{
    return display_state().headless;
}

bool console_display_unreachable(void)
{
    return display_state().unreachable;
}

void object_poststring(t_object *x, long kind, long code, const char *text)
{
    if (!text)
        text = "";
    Console &c = console();
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    if (c.sink.fn)
        c.sink.fn(c.sink.ctx, x, kind, code, text);
    else
        keep_early(c, x, kind, code, text);
    if (mirroring())
        post_write_line(text);
}

t_console_sink console_set_sink(t_console_sink sink, bool take_early)
{
    Console &c = console();
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    t_console_sink previous = c.sink;
    c.sink = sink;
    if (sink.fn && take_early)
        hand_over_early(c);
    return previous;
}

long console_early_count(void)
{
    Console &c = console();
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    return (long)c.early.size();
}
