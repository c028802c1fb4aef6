// Not offered to plug-ins, and may change: the remote-object layer's trace
// lines, written to the standard output while the zun object's "debugipc"
// is on.
#pragma once

// 1 while the trace is on.
long zunremote_tracing(void);
// Writes "ZUN (seconds.micros): " and the line (at most 2,048 characters)
// to the standard output while the trace is on. Any thread.
void zunremote_trace(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
