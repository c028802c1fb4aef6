// The start-up and shutdown sequences of the runtime: two fixed, ordered
// lists of named steps, one per subsystem service, run once by the program
// (and by every test program) on the main thread.
#pragma once

#include "core/kernel/base/types.h"

// Brings every subsystem up in the fixed start-up order; a second call does
// nothing. Each step reports its own problems; the result is always 0. Call
// it first, on the thread that will run the main loop (it becomes the main
// thread); it needs no running message loop and no display.
ZUN_EXTERN long zun_startup(void);
// Runs the shutdown sequence (files are written, the timer thread stops,
// temporary files go, quit tasks run) and ends the process with status 0:
// it does not return, unless a sequence observer skips its last step.
// Nothing happens before zun_startup has run. Main thread.
ZUN_EXTERN void zun_shutdown(void);

// Called before each step with the sequence ("startup" or "shutdown") and the
// step's name; a 0 answer skips the step. Tests record the order with it, and
// skip the shutdown's last step ("end of process") to stay alive.
typedef long (*t_zun_stepobserver)(const char *sequence, const char *step);
// Installs the observer (null: none) and returns the previous one. Main thread.
ZUN_EXTERN t_zun_stepobserver zun_sequence_observe(t_zun_stepobserver fn);

// With 0, start-up leaves the scheduler's timer thread unstarted (its step
// "sched_start" does nothing), so that a test program drives the scheduler's
// time by hand; the default is 1. Call before zun_startup. Main thread.
ZUN_EXTERN void zun_startup_timer(long on);

// The process-wide values of the program entry. The command line as given
// (UTF-8, allocated once and never freed), null when it was empty; the remote
// object server reads it. g_zunapp_nocmdline is 1 when no copy is kept.
ZUN_EXTERN char *g_zunapp_commandline;
ZUN_EXTERN char g_zunapp_nocmdline;

// Start-up step 50: installs the open, print and quit event handlers and, in
// single-application mode, loads the embedded collective.
ZUN_EXTERN void kernel_init(void);
