// Not offered to plug-ins, and may change: the server's class set-up and
// the main-thread client's wait for its reply.
#pragma once

#include <functional>

// Registers "zunserver" in "nobox" once. Main thread, at start-up.
void zunserver_initclass(void);
// Runs the reply's completion under the server's lock and wakes a main
// thread waiting in zunserver_waitforwork (without a server, just runs it).
// The reader's thread.
void zunserver_replyarrived(const std::function<void()> &complete);
// Sleeps until a request is pending or done() holds: true; false at once
// without a server (the caller then waits on its own). Main thread.
bool zunserver_waitforwork(const std::function<bool()> &done);
// 1 while a request from a peer runs (the peer was checked when its
// connection was accepted), else 0. Main thread.
long zunserver_requestrunning(void);
