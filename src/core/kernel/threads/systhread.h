// The thin layer over the platform's threads that the kernel and plug-ins use:
// threads with a priority scale of their own (-30..30), thread-specific keys,
// mutexes and conditions as opaque handles, and the table of stack extents
// that the stack guard of message sending reads. Every call is safe from
// any thread; a result that is a code is 0 or the platform's error number.
#pragma once

#include <pthread.h>

#include "core/kernel/base/types.h"

// Opaque handles. A thread handle is the platform's thread identifier; the
// others point to blocks that hold the platform object.
typedef struct _systhread *t_systhread;
typedef struct _systhread_mutex *t_systhread_mutex;
typedef struct _systhread_cond *t_systhread_cond;
typedef pthread_key_t t_systhread_key;

// A thread's function; its result is what systhread_join hands back.
typedef void *(*t_systhread_fn)(void *arg);

// Flags of systhread_mutex_new.
enum ZUN_ENUM_TYPE(long) {
    SYSTHREAD_MUTEX_NORMAL = 0,
    SYSTHREAD_MUTEX_ERRORCHECK = 1,   // a relock by the owner reports an error
    SYSTHREAD_MUTEX_RECURSIVE = 2,
};

// Ends of the priority scale; 0 is the middle of the platform's range.
enum ZUN_ENUM_TYPE(long) {
    SYSTHREAD_PRIORITY_MIN = -30,
    SYSTHREAD_PRIORITY_MAX = 30,
};

// ---- Start-up: records the calling thread as the main thread and its stack
// extent. Call first, before any other thread exists; later calls do nothing.
ZUN_EXTERN void systhread_init(void);

// ---- Threads.
// Starts fn(arg) on a new thread; the stack size and flags are ignored. A
// nonzero priority is applied by the new thread to itself before fn runs; a
// refused priority leaves the thread running at the default one. 0 on
// success, else the platform's error code, or -1 when out of memory.
ZUN_EXTERN long systhread_create(t_systhread_fn fn, void *arg, unsigned long stacksize, long priority,
                                 long flags, t_systhread *thread);
// Does nothing: threads end by returning or by systhread_exit.
ZUN_EXTERN long systhread_terminate(t_systhread thread);
// Waits for the thread to end and stores its result when retval is given;
// -1 for a null thread, else the platform's join result.
ZUN_EXTERN long systhread_join(t_systhread thread, long *retval);
// Lets the thread's resources go when it ends; -1 for a null thread.
ZUN_EXTERN long systhread_detach(t_systhread thread);
// Ends the calling thread with the result systhread_join hands back.
ZUN_EXTERN void systhread_exit(long result);
// The calling thread's handle.
ZUN_EXTERN t_systhread systhread_self(void);
// n > 0: sleeps n milliseconds; n <= 0: sleeps -n microseconds.
ZUN_EXTERN void systhread_sleep(long n);
// Maps -30..30 linearly onto the range of the thread's scheduling policy.
// A thread of a policy without a range (the time-sharing ones) asking for a
// positive priority is moved to the round-robin real-time policy; when the
// system refuses, it keeps running as it was and the error comes back.
ZUN_EXTERN long systhread_setpriority(t_systhread thread, long priority);
// The thread's priority on the -30..30 scale; 0 for time-sharing threads.
ZUN_EXTERN long systhread_getpriority(t_systhread thread);
// 1 on the thread that ran systhread_init, else 0 (0 before it ran).
ZUN_EXTERN short systhread_ismainthread(void);
// 1 once the calling thread has registered for scheduler polls.
ZUN_EXTERN short systhread_istimerthread(void);

// ---- Thread-specific keys (no destructors).
// Makes a key; a destructor is refused with an error on the console (-1).
ZUN_EXTERN long systhread_key_create(t_systhread_key *key, void (*destructor)(void *));
// Deletes a key; the values threads stored under it are not touched.
ZUN_EXTERN long systhread_key_delete(t_systhread_key key);
// The calling thread's value for the key (null until set), and setting it.
ZUN_EXTERN void *systhread_getspecific(t_systhread_key key);
ZUN_EXTERN long systhread_setspecific(t_systhread_key key, const void *value);

// ---- Mutexes. Null handles give EINVAL.
// Makes a mutex of the kind the flags name in *pmutex; free it with
// systhread_mutex_free, unlocked.
ZUN_EXTERN long systhread_mutex_new(t_systhread_mutex *pmutex, long flags);
ZUN_EXTERN long systhread_mutex_free(t_systhread_mutex mutex);
// Lock (waiting as needed) and unlock.
ZUN_EXTERN long systhread_mutex_lock(t_systhread_mutex mutex);
ZUN_EXTERN long systhread_mutex_unlock(t_systhread_mutex mutex);
// 0 when locked, else the platform's busy code.
ZUN_EXTERN long systhread_mutex_trylock(t_systhread_mutex mutex);
// Makes the mutex on first use (exactly once however many threads race for
// it), then locks it.
ZUN_EXTERN long systhread_mutex_newlock(t_systhread_mutex *pmutex, long flags);

// ---- Condition variables. Null handles give EINVAL.
// Makes a condition in *pcond (the flags are ignored); free it with
// systhread_cond_free when no thread waits on it.
ZUN_EXTERN long systhread_cond_new(t_systhread_cond *pcond, long flags);
ZUN_EXTERN long systhread_cond_free(t_systhread_cond cond);
// Waits, releasing the locked mutex while waiting.
ZUN_EXTERN long systhread_cond_wait(t_systhread_cond cond, t_systhread_mutex mutex);
// Wakes one waiting thread, or all of them.
ZUN_EXTERN long systhread_cond_signal(t_systhread_cond cond);
ZUN_EXTERN long systhread_cond_broadcast(t_systhread_cond cond);

// ---- Stack extents for the stack guard. A thread's guard line lies 20,000
// bytes above the lowest address of its stack: that reserve is left for
// reporting an overflow.
ZUN_CONSTANT(long, SYSTHREAD_STACK_RESERVE, 20000);
// Slots of the stack table; slot 0 is the main thread.
ZUN_CONSTANT(long, SYSTHREAD_STACK_SLOTS, 64);

// The calling thread's current position (top) and its guard line (limit).
ZUN_EXTERN void systhread_getstackinfo(void **top, void **limit);
// The calling thread's guard line.
ZUN_EXTERN void *systhread_getstackbase(void);
// Registers the calling thread as a thread that polls a scheduler; returns
// its slot (1..63) for systhread_timerstackcleanup, or -1 when the table is full.
ZUN_EXTERN long systhread_timerstacksetup(void);
// Frees the slot systhread_timerstacksetup gave; other numbers are ignored.
ZUN_EXTERN void systhread_timerstackcleanup(long slot);
// 1 when the calling thread has gone below its guard line, else 0.
ZUN_EXTERN short systhread_stackcheck(void);
// 0 when the caller's stack position lies within a registered extent, else 1.
ZUN_EXTERN short systhread_stackcheckfast(void);

// ---- Exception guard: kept for plug-ins; there are no exception frames,
// so nothing is guarded and the handler is never called.
// Do nothing.
ZUN_EXTERN void sysexception_set(void);
ZUN_EXTERN void sysexception_restore(void);
// Returns 0.
ZUN_EXTERN long sysexception_save(long flag, method handler);
// Returns null.
ZUN_EXTERN void *sysexception_currentthreadbuf(void);
