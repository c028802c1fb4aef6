// Not offered to plug-ins, and may change: the threads that serve accepted
// connections and read replies for the main thread. Each job runs on a
// thread of its own while it runs; threads that finish wait a while for the
// next job, since on a busy machine a new thread waits far longer to be
// scheduled than one that was sleeping, and an exchange needs two.
#pragma once

#include <functional>

// Starts the job at once on an idle thread or on a new one; false when no
// thread could be had (the job is then not run). Any thread.
bool zunremote_thread_run(std::function<void()> job);
