// The system's modifier bits, key codes, characters and cursor types against
// the toolkit's (C++ only, for the program's own views; not in the plug-in
// table). The toolkit on Linux has no Control of its own and calls Ctrl its
// Command: one adapter reads the toolkit's modifier keys together with what
// only the X11 state tells (Super, the system's Control, and Caps Lock).
// Ctrl is Command, Alt is Option; a right click or a click with Control is
// the popup-menu click. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The system's modifier bits.
enum : long {
    JMOD_COMMAND = 1,
    JMOD_SHIFT = 2,
    JMOD_CONTROL = 4,
    JMOD_OPTION = 8,
    JMOD_LEFTBUTTON = 16,
    JMOD_RIGHTBUTTON = 32,
    JMOD_MIDDLEBUTTON = 64,
    JMOD_POPUP = 128,
    JMOD_CAPSLOCK = 256,
    JMOD_REPEAT = 512,
};

// What the toolkit's modifier keys cannot hold, beside them.
struct ToolkitModifiers {
    juce::ModifierKeys keys;   // Shift, Ctrl (Command), Alt (Option), the buttons
    bool control = false;      // the Super key: the system's Control
    bool capslock = false;
};

// The modifiers of an X11 key or button event state (Shift 1, Lock 2,
// Control 4, Mod1 8, Mod4 64, Button1 256, Button2 512, Button3 1024).
ToolkitModifiers toolkit_modifiers_from_x11_state(unsigned int state);
// The toolkit's keys with the system's Control (Super) and Caps Lock taken
// from an X11 state.
ToolkitModifiers toolkit_modifiers_with_x11_state(const juce::ModifierKeys &keys, unsigned int state);
// The modifiers of an event: the toolkit's keys with the system's Control
// (Super) and Caps Lock as the X server holds them now (neither without a
// display).
ToolkitModifiers toolkit_modifiers_of_event(const juce::ModifierKeys &keys);
// Whether a click is the popup-menu click: the right button, or the left
// one with the system's Control (the toolkit's own test on Linux knows only
// the right button).
bool toolkit_is_popup_click(const ToolkitModifiers &m);
// The X server's modifier state now; false without a display.
bool x11_modifier_state(unsigned int &mask);
// Whether the key of the X11 key symbol is down now; false without a display.
bool x11_key_down(unsigned long keysym);
// Whether the keys of the key symbols are down now, from one look at the
// keyboard: down[i] for keysyms[i]; false (down untouched) without a display.
bool x11_keysyms_down(const unsigned long *keysyms, size_t count, bool *down);
// The screen pixel at (x, y) of the root window as 8-bit red, green, blue;
// false without a display or off the screen.
bool x11_screen_pixel(int x, int y, unsigned char rgb[3]);
// The system's modifier bits of the keys and buttons held right now (0
// without a display).
long jkeyboard_getcurrentmodifiers_realtime(void);
// Whether Command and the period key are down now.
long jkeyboard_cmdperioddown(void);
// Whether Command and Shift are both down now.
long jkeyboard_commandshift_down(void);
// The system's bits: 0 to 8 from the modifiers, and with repeat bit 9 too.
long zun_modifiers_from_juce_modifier_keys(const ToolkitModifiers &m, long repeat);
// The toolkit's modifiers of system bits: the keys and buttons one to one,
// the popup-menu bit as the right button with Control; Caps Lock and repeat
// are dropped.
ToolkitModifiers juce_modifiers_from_zun_modifiers(long bits);

// The system's key code of a toolkit key code: capitals become lower case,
// the special keys their negative codes, anything else passes.
long zun_keycode_from_juce_keycode(int code);
// The toolkit's key code of a system key code: the negative codes become the
// toolkit's keys, anything else passes.
int juce_keycode_from_zun_keycode(long code);
// The system's character of a key press held with m: its text character, the
// navigation and function keys' codes, or the control character with Control.
long zun_character_from_juce_keypress(const juce::KeyPress &key, const ToolkitModifiers &m);
// The toolkit's text character of a system character: 0 for the navigation
// and function keys' codes.
long juce_textcharacter_from_zun_character(long c);

// The toolkit's standard cursor of a system cursor type (0 to 18); any other
// type is the normal arrow.
juce::MouseCursor::StandardCursorType jmouse_cursortype_to_juce_cursortype(long type);
