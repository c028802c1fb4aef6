// The remote-object layer's trace: one line per step of a connection, a
// request and a reply, stamped with the time of day, for following an
// exchange between two running instances.
#include "zunremote/zunremote_trace_internal.h"

#include "zunremote/zunserver_runtime.h"

#include <sys/time.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<long> s_trace{0};

} // namespace

void zunremote_settrace(long on)
{
    s_trace = on != 0;
}

long zunremote_tracing(void)
{
    return s_trace;
}

void zunremote_trace(const char *fmt, ...)
{
    if (!s_trace)
        return;
    char line[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    timeval tv{};
    gettimeofday(&tv, nullptr);
    printf("ZUN (%d.%6d): %s\n", int(tv.tv_sec), int(tv.tv_usec), line);
    fflush(stdout);
}
