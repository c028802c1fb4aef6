// What every library of the runtime has: its start-up and shutdown steps,
// listed once, in order, and the init and free pair that runs them. The
// kernel's own pair is here too, with the shape the libraries above share.
// A test program starts only its library and those below it by calling
// their init pairs in dependency order; the program's start-up instead runs
// every library's steps interleaved in the shell's fixed order (its table
// names each step of these lists once). Not offered to plug-ins; may
// change. C++ only.
#pragma once

#include <cstddef>
#include <span>

// One start-up or shutdown step of a library: the name the program's
// sequences announce it by, and what it does (null: the service is not part
// of the program yet; the program only announces the step).
struct t_zun_step {
    const char *name;
    void (*fn)(void);
};

// A library's steps, in order, and whether its init and free have run.
struct t_zun_library {
    const char *name;                      // the library, as its target names it: "zun_kernel"
    std::span<const t_zun_step> startup;   // what its init runs
    std::span<const t_zun_step> shutdown;  // what its free runs
    bool started = false;                  // its steps have run (by its init or the program's start-up)
    bool freed = false;                    // its shutdown steps have run
};

// Runs the library's start-up steps in order, once: nothing when it has
// started already (by its init or by the program's start-up). Main thread.
void zun_library_init(t_zun_library &lib);
// Runs the library's shutdown steps in order, once, when it has started;
// nothing otherwise. Main thread.
void zun_library_free(t_zun_library &lib);
// The step of that name in a list, or null when it has none.
const t_zun_step *zun_library_step(std::span<const t_zun_step> steps, const char *name);

// Defines a library's record over its step lists (a shutdown list may be
// `{}`) and its init and free pair: zun_NAME_library, zun_NAME_init and
// zun_NAME_free, declared in the library's NAME_library_runtime.h. Used once,
// in the library's NAME_library.cpp.
#define ZUN_LIBRARY_DEFINE(name, startup, shutdown)                        \
    t_zun_library &zun_##name##_library(void)                            \
    {                                                                    \
        static t_zun_library lib{"zun_" #name, startup, shutdown};       \
        return lib;                                                      \
    }                                                                    \
    void zun_##name##_init(void)                                         \
    {                                                                    \
        zun_library_init(zun_##name##_library());                        \
    }                                                                    \
    void zun_##name##_free(void)                                         \
    {                                                                    \
        zun_library_free(zun_##name##_library());                        \
    }

// Brings the kernel up: threads, the global critical regions, symbols, the
// object system, the message stack, proxies, encodings and the console. A
// second call does nothing. Call it first, on the thread that becomes the
// main thread.
void zun_kernel_init(void);
// Runs the kernel's quit tasks. Main thread, after every library above has
// been freed.
void zun_kernel_free(void);
// The kernel's steps, for the program's start-up and shutdown tables.
t_zun_library &zun_kernel_library(void);
