// Helpers shared by the files of the thread layer, and the mutex's block for
// kernel records that keep their mutex inside their own memory.
#pragma once

#include "core/kernel/threads/systhread.h"

// The platform priority for p on the -30..30 scale within lo..hi: linear,
// -30 at lo, 30 at hi, truncated toward zero; values outside the scale
// extrapolate.
long systhread_priority_toplatform(long p, int lo, int hi);
// The inverse mapping back onto -30..30; 0 when the range is empty.
long systhread_priority_fromplatform(int prio, int lo, int hi);

// Records the main thread's stack extent in slot 0 of the stack table.
void systhread_mainstacksetup(void);

// The calling thread's real stack: its lowest and highest addresses as the
// platform reports them (the main thread included). 0, or the platform's
// error code with both left untouched.
long systhread_getstackbounds(void **low, void **high);

// The block a mutex handle points to. A record that embeds one makes it with
// systhread_mutex_init_in and ends it with systhread_mutex_destroy_in, never
// with systhread_mutex_free, as the memory is the record's.
struct _systhread_mutex {
    pthread_mutex_t m;
};

// Makes a mutex of the kind the flags name in the block; 0 or the platform's error.
long systhread_mutex_init_in(t_systhread_mutex mutex, long flags);
// Ends an unlocked mutex made by systhread_mutex_init_in, leaving its memory.
long systhread_mutex_destroy_in(t_systhread_mutex mutex);
