// Not offered to plug-ins, and may change: the connection classes of the
// remote-object layer ("tcpconnection", "namedpipeconnection") as the
// server, the client and their tests reach them beyond their messages.
#pragma once

#include <chrono>

#include "core/kernel/base/types.h"

// The most connection threads that run at once; a client past them waits
// for one of them (k_zunremote_threadwait) and is closed, with a console
// line, when none comes free.
constexpr long k_zunremote_maxthreads = 64;
constexpr std::chrono::seconds k_zunremote_threadwait{2};
// The longest request line; a longer one closes the connection.
constexpr long k_zunremote_maxline = 1L << 20;
// The most content bytes a message may announce; more closes the connection.
constexpr long k_zunremote_maxcontent = 64L << 20;
// How long a client has to bring the first line of its request (a client
// writes it as soon as it has connected), the whole request, and, once
// answered, to close.
constexpr std::chrono::seconds k_zunremote_firstlinetime{1};
constexpr std::chrono::seconds k_zunremote_requesttime{10};
// How long the main thread waits for the reply to a call of its own (the
// program serves only remote requests meanwhile).
constexpr std::chrono::seconds k_zunremote_replytime{5};

// Registers "tcpconnection" in "nobox" once. Main thread, at start-up.
void tcpconnection_initclass(void);
// A new unconnected "tcpconnection", or null; freed with object_free.
t_object *tcpconnection_new(void);
// A new "tcpconnection" over a stream it takes over (a socket pair's end,
// for tests and benchmarks), or null; freed with object_free.
t_object *tcpconnection_newfromfd(int fd);
// 1 while the connection listens ("startlistening" answers through typed
// dispatch, which drops its result).
long tcpconnection_islistening(t_object *x);
// The TCP port a listener listens on (0 for local sockets or none).
long tcpconnection_listenport(t_object *x);
// Bounds the connection's reads from now on by the time (a zero duration
// lifts the bound). Any thread that owns the connection.
void tcpconnection_setreadtime(t_object *x, std::chrono::milliseconds within);
// Tells the listener that accepted the connection that its server has taken
// the request over: stopping the listener no longer waits for it. The
// server's "handleconnection" calls it before anything that may wait.
void tcpconnection_handedover(t_object *x);
// Connection threads running now (for the limit's tests).
long tcpconnection_threadcount(void);

// Registers "namedpipeconnection" in "nobox" once. Main thread, at start-up.
void namedpipeconnection_initclass(void);
// True when the object is a "namedpipeconnection".
bool namedpipeconnection_is(t_object *x);
// As tcpconnection_handedover and tcpconnection_setreadtime, for pipes.
void namedpipeconnection_handedover(t_object *x);
void namedpipeconnection_setreadtime(t_object *x, std::chrono::milliseconds within);

// The calls above for a connection of either class (nothing for another object).
void connection_handedover(t_object *x);
void connection_setreadtime(t_object *x, std::chrono::milliseconds within);
