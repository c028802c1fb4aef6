// Critical regions: the recursive locks through which kernel code serializes
// its work with the scheduler. Null or -1 names the global timer region, the
// kernel's big lock; the clock region guards the global clock list. Every
// call is safe from any thread.
#pragma once

#include "core/kernel/threads/systhread.h"

// A region: a recursive mutex handle.
typedef t_systhread_mutex t_critical;

// The global regions, made by start-up right after systhread_init; they
// live for the whole process.
ZUN_EXTERN t_critical g_timer_critical;
ZUN_EXTERN t_critical g_clock_critical;

// Makes a recursive region in *x (freed with critical_free); 0, or the
// platform's error code; a null pointer does nothing and gives 0.
ZUN_EXTERN long critical_new(t_critical *x);
// Enters, waiting as needed; the owner may enter again and must exit as
// often. Before start-up has made the global region, null does nothing.
ZUN_EXTERN void critical_enter(t_critical x);
// Leaves a region the calling thread entered.
ZUN_EXTERN void critical_exit(t_critical x);
// Enters without waiting: 0 when entered (always for the owner), else the
// platform's busy code (EINVAL before the global region exists).
ZUN_EXTERN short critical_tryenter(t_critical x);
// Destroys a region made by critical_new; null and -1 are ignored.
ZUN_EXTERN void critical_free(t_critical x);
