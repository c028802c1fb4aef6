// Conversions between the system's modifier bits, key codes, characters and
// cursor types and the toolkit's, with the X11 adapter for what the toolkit
// does not report on Linux. The box component and the editing view use them.
#include "jpatcherlib/views/input/jkeys_toolkit.h"

#include <array>
#include <utility>

namespace {

// X11 state bits (X protocol, fixed).
enum : unsigned int {
    X_SHIFT = 1,
    X_LOCK = 2,
    X_CONTROL = 4,
    X_MOD1 = 8,     // Alt
    X_MOD4 = 64,    // Super
    X_BUTTON1 = 256,
    X_BUTTON2 = 512,   // middle
    X_BUTTON3 = 1024,  // right
};

// The special keys: system code and toolkit key code.
const std::array<std::pair<long, int>, 53> &special_keys()
{
    using K = juce::KeyPress;
    // Built once and searched in both directions, so each pair is stated in one place. The array
    // size must follow the number of rows: missing rows would be filled with pairs of zeros, and
    // extra ones do not compile.
    static const std::array<std::pair<long, int>, 53> table = {{
        {-2, K::spaceKey}, {-3, K::escapeKey}, {-4, K::returnKey}, {-5, K::tabKey}, {-6, K::deleteKey},
        {-7, K::backspaceKey}, {-8, K::insertKey}, {-9, K::upKey}, {-10, K::downKey}, {-11, K::leftKey},
        {-12, K::rightKey}, {-13, K::pageUpKey}, {-14, K::pageDownKey}, {-15, K::homeKey}, {-16, K::endKey},
        {-17, K::F1Key}, {-18, K::F2Key}, {-19, K::F3Key}, {-20, K::F4Key}, {-21, K::F5Key}, {-22, K::F6Key},
        {-23, K::F7Key}, {-24, K::F8Key}, {-25, K::F9Key}, {-26, K::F10Key}, {-27, K::F11Key}, {-28, K::F12Key},
        {-29, K::F13Key}, {-30, K::F14Key}, {-31, K::F15Key}, {-32, K::F16Key},
        {-33, K::numberPad0}, {-34, K::numberPad1}, {-35, K::numberPad2}, {-36, K::numberPad3},
        {-37, K::numberPad4}, {-38, K::numberPad5}, {-39, K::numberPad6}, {-40, K::numberPad7},
        {-41, K::numberPad8}, {-42, K::numberPad9}, {-43, K::numberPadAdd}, {-44, K::numberPadSubtract},
        {-45, K::numberPadMultiply}, {-46, K::numberPadDivide}, {-47, K::numberPadSeparator},
        {-48, K::numberPadDecimalPoint}, {-49, K::numberPadEquals}, {-50, K::numberPadDelete},
        {-51, K::playKey}, {-52, K::stopKey}, {-53, K::fastForwardKey}, {-54, K::rewindKey},
    }};
    return table;
}

// The character codes of the navigation and function keys.
long navigation_character(int code)
{
    using K = juce::KeyPress;
    // The result is -1 for any other key, which the caller tells apart by its sign. The toolkit's
    // codes are compared one by one because they are platform values rather than fixed ones.
    if (code == K::leftKey)
        return 28;
    if (code == K::rightKey)
        return 29;
    if (code == K::upKey)
        return 30;
    if (code == K::downKey)
        return 31;
    if (code == K::pageUpKey)
        return 11;
    if (code == K::pageDownKey)
        return 12;
    if (code == K::homeKey)
        return 1;
    if (code == K::endKey)
        return 4;
    if (code == K::deleteKey)
        return 127;
    // All twelve keys share one character, so only the key code tells them apart. F13 and above
    // are not included and keep their text character.
    if (code >= K::F1Key && code <= K::F12Key)
        return 16;
    return -1;
}

} // namespace

// Ctrl goes into the toolkit's keys as Command, while Super and Caps Lock go into the separate
// fields. State 68 (Control 4 + Mod4 64) therefore sets both Command and control, and
// zun_modifiers_from_juce_modifier_keys turns that into 1 + 4 = 5.
ToolkitModifiers toolkit_modifiers_from_x11_state(unsigned int state)
{
    int flags = 0;
    if (state & X_SHIFT)
        flags |= juce::ModifierKeys::shiftModifier;
    if (state & X_CONTROL)
        flags |= juce::ModifierKeys::commandModifier;
    if (state & X_MOD1)
        flags |= juce::ModifierKeys::altModifier;
    if (state & X_BUTTON1)
        flags |= juce::ModifierKeys::leftButtonModifier;
    if (state & X_BUTTON2)
        flags |= juce::ModifierKeys::middleButtonModifier;
    if (state & X_BUTTON3)
        flags |= juce::ModifierKeys::rightButtonModifier;
    ToolkitModifiers m;
    m.keys = juce::ModifierKeys(flags);
    m.control = (state & X_MOD4) != 0;
    m.capslock = (state & X_LOCK) != 0;
    return m;
}

long zun_modifiers_from_juce_modifier_keys(const ToolkitModifiers &m, long repeat)
{
    const juce::ModifierKeys &k = m.keys;
    long bits = 0;
    if (k.isCommandDown())
        bits |= JMOD_COMMAND;
    if (k.isShiftDown())
        bits |= JMOD_SHIFT;
    if (m.control)
        bits |= JMOD_CONTROL;
    if (k.isAltDown())
        bits |= JMOD_OPTION;
    if (k.isLeftButtonDown())
        bits |= JMOD_LEFTBUTTON;
    if (k.isRightButtonDown())
        bits |= JMOD_RIGHTBUTTON;
    if (k.isMiddleButtonDown())
        bits |= JMOD_MIDDLEBUTTON;
    // The popup bit is added to the button's own bit and does not replace it: a right click gives
    // 32 + 128 = 160, and a left click with Control gives 4 + 16 + 128 = 148. The condition must
    // match toolkit_is_popup_click, or the bits and the click test would disagree.
    if (k.isRightButtonDown() || (m.control && k.isLeftButtonDown()))
        bits |= JMOD_POPUP;
    if (m.capslock)
        bits |= JMOD_CAPSLOCK;
    // Any nonzero repeat sets the one bit; its value is not kept.
    if (repeat)
        bits |= JMOD_REPEAT;
    return bits;
}

bool toolkit_is_popup_click(const ToolkitModifiers &m)
{
    return m.keys.isRightButtonDown() || (m.control && m.keys.isLeftButtonDown());
}

// Not an exact inverse of zun_modifiers_from_juce_modifier_keys. The popup bit alone, 128, becomes
// the right button with control, which converts back to 4 + 32 + 128 = 164.
ToolkitModifiers juce_modifiers_from_zun_modifiers(long bits)
{
    int flags = 0;
    if (bits & JMOD_COMMAND)
        flags |= juce::ModifierKeys::commandModifier;
    if (bits & JMOD_SHIFT)
        flags |= juce::ModifierKeys::shiftModifier;
    if (bits & JMOD_OPTION)
        flags |= juce::ModifierKeys::altModifier;
    if (bits & JMOD_LEFTBUTTON)
        flags |= juce::ModifierKeys::leftButtonModifier;
    if (bits & (JMOD_RIGHTBUTTON | JMOD_POPUP))
        flags |= juce::ModifierKeys::rightButtonModifier;
    if (bits & JMOD_MIDDLEBUTTON)
        flags |= juce::ModifierKeys::middleButtonModifier;
    ToolkitModifiers m;
    m.keys = juce::ModifierKeys(flags);
    m.control = (bits & (JMOD_CONTROL | JMOD_POPUP)) != 0;
    return m;
}

long zun_keycode_from_juce_keycode(int code)
{
    // Letters are settled before the table is searched, so either case gives the lower-case code:
    // 'A' (65) and 'a' (97) both return 97.
    if (code >= 'A' && code <= 'Z')
        return code + 32;
    if (code >= 'a' && code <= 'z')
        return code;
    // The first matching row wins, so row order would matter if two toolkit keys shared a code on
    // some platform.
    for (const auto &[zun, juce_code] : special_keys())
        if (juce_code == code)
            return zun;
    return code;
}

int juce_keycode_from_zun_keycode(long code)
{
    // Only the table is reversed. A letter stays lower case, so 'A' sent through both conversions
    // comes back as 97, not 65.
    for (const auto &[zun, juce_code] : special_keys())
        if (zun == code)
            return juce_code;
    return (int)code;
}

long zun_character_from_juce_keypress(const juce::KeyPress &key, const ToolkitModifiers &m)
{
    long c = (long)key.getTextCharacter();
    // The navigation code takes precedence over the text character, whatever the toolkit reports
    // for such a key.
    long nav = navigation_character(key.getKeyCode());
    if (nav >= 0)
        c = nav;
    if (!m.control)
        return c;
    // Works from the key code, not the text character, so the result does not depend on what text
    // Control produced. 'a' is raised to 65 and less 64 gives 1; '[' (91) gives 27.
    long k = key.getKeyCode();
    if (k >= 'a' && k <= 'z')
        k -= 32;
    k -= 64;
    // Only codes 64 to 95 land in the range 0 to 31. A digit such as '1' (49) gives -15 and falls
    // through to the character found above, as does any key held with Alt.
    if (!m.keys.isAltDown() && k >= 0 && k <= 31)
        return k;
    return c;
}

long juce_textcharacter_from_zun_character(long c)
{
    switch (c) {
    // These are the values navigation_character returns, and the two lists must change together.
    // Such keys carry no text in the toolkit, so their identity has to travel in the key code.
    case 1: case 4: case 11: case 12: case 16: case 28: case 29: case 30: case 31: case 127:
        return 0;
    default:
        return c;
    }
}

juce::MouseCursor::StandardCursorType jmouse_cursortype_to_juce_cursortype(long type)
{
    // The toolkit numbers its cursors from one more: its 0 is "the parent's".
    if (type < 0 || type > 18)
        return juce::MouseCursor::NormalCursor;
    return (juce::MouseCursor::StandardCursorType)(type + 1);
}
