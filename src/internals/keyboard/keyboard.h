// The computer keyboard in patchers: "key" and "keyup" objects report each
// key pressed or released through four outlets every object of the class
// shares, and "stripnote" passes note-ons and drops note-offs.
//
// Classes are set up on the main thread at start-up; the shared outlets are
// driven on the main thread by the shell's key routing.
#pragma once

#include "core/kernel/base/types.h"

struct outlet;

// Registers the "key" class in the box name space. Main thread, start-up.
ZUN_EXTERN void key_initclass(void);
// Registers the "keyup" class in the box name space. Main thread, start-up.
ZUN_EXTERN void keyup_initclass(void);

// The four outlets every key object shares (character, platform key code,
// modifiers, platform-independent key code), from the left; each is null
// until the first object of the class makes them, then kept for the run.
ZUN_EXTERN struct outlet **key_outlets(void);
// The same for the keyup objects.
ZUN_EXTERN struct outlet **keyup_outlets(void);

// A stripnote box (pitch left, velocity right).
ZUN_EXTERN void *stripnote_new(void);
// The set-up of the stripnote class, run by the first constructor call.
ZUN_EXTERN void c_stripnote(void *ignored);
