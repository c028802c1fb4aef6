// Key routing to the key objects: key presses and releases that no box
// consumed reach the shared outlets of the "key" and "keyup" objects (which
// those classes keep) and the key listener hooks of plug-ins. Modifier bits
// are the system's: 1 Command, 2 Shift, 4 Control, 8 Option, 256 Caps Lock,
// 512 key repeat.
#pragma once

#include "core/kernel/base/types.h"

struct outlet;

// A plug-in's key listener: a function bound as the thing of the symbol
// "##keylistener##" (presses) or "##keyuplistener##" (releases).
typedef void (*t_keylistener)(int32_t character, int32_t keycode, int32_t modifiers, int32_t keycodeindep);

// A key press no box consumed: calls the key listener, then drives the
// shared key outlets; 1 when at least one of them exists, else 0. Main thread.
ZUN_EXTERN long zun_unicodekeydown(long character, long keycode, long modifiers, long keycodeindep);
// The same for a release, with the key-up listener and outlets.
ZUN_EXTERN long zun_unicodekeyup(long character, long keycode, long modifiers, long keycodeindep);
// Drives the outlets (each may be null) from the rightmost: the independent
// key code, the modifiers as classic event bits, the key code (unless -1),
// the character (unless 0); nothing when the modifiers carry key repeat.
ZUN_EXTERN void zun_dounicodekey(struct outlet *o1, struct outlet *o2, struct outlet *o3, struct outlet *o4,
                                 long character, long keycode, long modifiers, long keycodeindep);
// A plug-in host feeds a key press: the character's low byte and the
// modifiers reach the first three shared outlets. 1 when one exists, else 0.
ZUN_EXTERN long plug_dokey(short character, long unused, short modifiers);
// Drives three outlets from the right: modifiers, the key code (bits 8 to 15
// of key, when not 0), the character (its low byte).
ZUN_EXTERN void zun_dokey(struct outlet *o1, struct outlet *o2, struct outlet *o3, long key, long modifiers);
// Turns text that may be UTF-16 little-endian into 8-bit text in place:
// every other byte when the second is 0, else the text ends at length.
ZUN_EXTERN void deUnicode(char *text, long length);

// The system's modifier bits from an X11 key or button state: Control is
// Command, Shift is Shift, Super (Mod4) is Control, Alt (Mod1) is Option,
// Lock is Caps Lock.
ZUN_EXTERN long zun_modifiers_fromx11state(unsigned long state);
