// The patcher's load-bang and close-bang passes and the small messages the
// loader and object boxes send a patcher: its file name, the abstraction
// mark, its name from a box text, showing it. Main thread.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

// Message "loadbang": at most once per main-thread tick, three passes over
// the box list (back-most box first), each box called in exactly one: preset
// boxes (pass 0), every other box with a "loadbang" method, subpatchers
// included (pass 1), then the "loadbang", "loadmess" and "patcherargs"
// objects (pass 2). Clients hear "loadbang_start", "loadbang_parameter",
// "loadbang_pattr", "loadbang_internal", "loadbang_loadbang" and
// "loadbang_end" around the passes.
ZUN_EXTERN void jpatcher_loadbang(t_jpatcher *x);
// One patcher of the load-bang queue or of a tree's pass: its load-bang pass,
// then "clean" (when the pass left it alive); an object that is no patcher
// is sent the two messages. Returns 0.
ZUN_EXTERN long jpatcher_doloadbang(t_object *patcher, void *unused);
// Message "closebang": "bang" to every "closebang" object of this patcher
// (not of its subpatchers).
ZUN_EXTERN void jpatcher_closebang(t_jpatcher *x);
// The load-bang queue's link ("getnextloadbang", "setnextloadbang").
ZUN_EXTERN void jpatcher_getnextloadbang(t_jpatcher *x, t_object **next);
ZUN_EXTERN void jpatcher_setnextloadbang(t_jpatcher *x, t_object *next);

// Messages "setclass" and "clearclass": the abstraction mark of the tree.
ZUN_EXTERN void jpatcher_setclass(t_jpatcher *x);
ZUN_EXTERN void jpatcher_clearclass(t_jpatcher *x);
// Adds the messages of this header (and "dirty", "clean") to the class.
ZUN_EXTERN void jpatcher_loadbang_addmethods(t_class *c);
