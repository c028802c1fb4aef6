// The start of a fuzz target that runs whole documents: the runtime comes up
// without its timer thread (the target drives the main thread's tick itself,
// so every run is the same), the console keeps and shows nothing (a run posts
// thousands of lines a second, which would fill the disk through the log),
// and a "quit" that a document sends does not end the process.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "core/kernel/base/console_runtime.h"
#include "core/shell/startup.h"

// Brings the runtime up once, quietly; call from every input.
inline void fuzz_start_quietly()
{
    static bool started = [] {
        zun_startup_timer(0);
        zun_startup();
        // Every step of the shutdown is skipped: the process must outlive
        // the documents it runs.
        zun_sequence_observe([](const char *sequence, const char *) -> long {
            return strcmp(sequence, "shutdown") != 0;
        });
        console_set_sink({[](void *, t_object *, long, long, const char *) {}, nullptr}, false);
        // Without a display the console mirrors every line to standard output.
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            close(null);
        }
        return true;
    }();
    (void)started;
}
