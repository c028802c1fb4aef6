// The remote-object server: one per process, listening on one transport
// and running every request it reads on the main thread, one at a time, in
// arrival order. The zun object starts and stops it; the client keeps it
// serving while the main thread waits for its own replies.
#pragma once

#include "core/kernel/base/types.h"

typedef struct _zunserver t_zunserver;

// Makes the server (the process's only one, bound to "s_zunserver_instance",
// freed by a quit task); null when one exists already. Main thread.
t_zunserver *zunserver_new(void);
// The server, or null.
t_zunserver *zunserver_getinstance(void);
// Stops any earlier listener and listens on the first atom, a TCP port N
// (the peer's URL then "zunremote://127.0.0.1:N+1") or a local socket name
// (the peer's URL "NAME_LS"); listening begins from the main thread's
// queue. Always -1, as listening has not begun. Main thread.
long zunserver_start(t_zunserver *x, long ac, t_atom *av);
// Stops and frees the listener: its "stoplistening" result, or -1 without one.
long zunserver_stop(t_zunserver *x);
// Frees the server (object_free does the same). Main thread.
void zunserver_free(t_zunserver *x);
// The peer's server address that "start" recorded, or null without a server.
t_symbol *zunserver_getremoteurl_ofserver(void);
// Where zunserver_getremoteurl finds the program's command line (the text
// holding "/szs ARG", null when none is kept) and whether none is kept by
// design. The shell sets it at start-up; unset, no server starts on demand.
void zunserver_setcommandline(char *const *text, const char *nocmdline);
// Runs the pending requests (with fromread, those with flag bit 0 wait);
// the number left pending. Main thread.
long zunserver_serviceconnections(long fromread);
// The number of requests waiting to run (0 without a server).
long zunserver_connectionspending(void);
// The server's mutex and condition for a main-thread client waiting for
// its reply; each -1 without a server, else 0.
long zunserver_readmessage_lock(void);
long zunserver_readmessage_unlock(void);
long zunserver_readmessage_wait(void);
long zunserver_readmessage_signal(void);
// Turns the remote layer's trace lines on (non-zero) or off: the zun
// object's "debugipc". Any thread.
void zunremote_settrace(long on);
