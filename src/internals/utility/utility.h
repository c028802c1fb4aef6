// Small classes at the edges of messaging: print posts what it receives
// under a name, error sends out every error posted to the console, bag keeps
// an unordered collection of ints. Also the subscription to posted errors
// that error objects and plug-ins use.
//
// Constructors are rows of the creation table: they return the new object,
// or null. Objects are made and freed on the main thread and receive their
// messages on the thread that sends.
#pragma once

#include "core/kernel/base/types.h"

// A print object named by the first argument (any atom), "print" without one.
ZUN_EXTERN void *print_new(t_symbol *s, long argc, t_atom *argv);
// An error object that listens from the start when state is non-zero.
ZUN_EXTERN void *error_new(t_atom_long state);
// A bag; any argument lets it hold duplicates.
ZUN_EXTERN void *bag_new(t_symbol *dups);

// The set-up functions of the classes, run by the first constructor call.
ZUN_EXTERN void c_print(void *ignored);
ZUN_EXTERN void c_error(void *ignored);
ZUN_EXTERN void c_bag(void *ignored);

// Makes the object the newest subscriber to posted errors: it receives the
// message "error" with the error's atoms (the poster's name and ":" first,
// when there is a poster). No check for doubles. Main thread.
ZUN_EXTERN void error_subscribe(t_object *x);
// Removes the newest subscription of the object; nothing when it has none. Main thread.
ZUN_EXTERN void error_unsubscribe(t_object *x);
// The console reaches the subscribers through the builtins seam (its
// error_tell): each error posted by an object (or none) is handed to every
// subscriber, newest first, under scheduler lockout, on the posting thread;
// an error posted while the subscribers are being told is not handed on
// again.

// ---- Entries kept for old plug-ins.
// Post "ed_new: no longer supported" (and the like for ed_vis and
// ed_settext); ed_new gives null. Any thread.
ZUN_EXTERN void *ed_new(t_object *owner);
ZUN_EXTERN void ed_vis(void *ed);
ZUN_EXTERN void ed_settext(void *ed, char **text, long size);
// The old table loader's entry: always null.
ZUN_EXTERN void *tabfromhandle(void);
// Posts the internal error "off_tooff: not supported"; draws nothing. Any thread.
ZUN_EXTERN void off_tooff(void);
