// The system's modifier bits, key codes, characters and cursor types against
// the toolkit's, fed from X11 event states as the display reports them: Ctrl
// is Command, Alt is Option, Super is Control, a right click or a click with
// Control is the popup-menu click.
#include "jpatcherlib/views/input/jkeys_toolkit.h"

#include <gtest/gtest.h>

namespace {

// X11 state bits.
constexpr unsigned int SHIFT = 1, LOCK = 2, CTRL = 4, ALT = 8, SUPER = 64, BUTTON1 = 256, BUTTON2 = 512,
                       BUTTON3 = 1024;

TEST(KeyConversions, ModifierBitsFromX11States)
{
    struct Case {
        unsigned int state;
        long repeat;
        long bits;
    };
    const Case cases[] = {
        {0, 0, 0},
        {CTRL, 0, 1},                        // Command
        {SHIFT, 0, 2},
        {SUPER, 0, 4},                       // Control
        {ALT, 0, 8},                         // Option
        {SHIFT | LOCK, 1, 2 + 256 + 512},    // 770
        {BUTTON1, 0, 16},
        {BUTTON2, 0, 64},
        {BUTTON3, 0, 32 + 128},              // a right click is the popup click
        {SUPER | BUTTON1, 0, 4 + 16 + 128},  // so is a Control-click
        {CTRL | BUTTON1, 0, 1 + 16},         // a Command-click is not
        {CTRL | ALT | SUPER | SHIFT, 0, 15},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zun_modifiers_from_juce_modifier_keys(toolkit_modifiers_from_x11_state(c.state), c.repeat), c.bits)
            << "state " << c.state;
}

TEST(KeyConversions, ControlAndCapsLockComeFromTheX11StateTheRestFromTheToolkit)
{
    using M = juce::ModifierKeys;
    struct Case {
        int toolkit;          // what the toolkit's state holds
        unsigned int state;   // the X server's
        long bits;
    };
    const Case cases[] = {
        {M::commandModifier, SUPER, 1 + 4},
        {M::shiftModifier, LOCK, 2 + 256},
        {0, SUPER | LOCK | CTRL | SHIFT, 4 + 256},   // the X11 Ctrl and Shift are the toolkit's to report
        {M::leftButtonModifier, SUPER, 4 + 16 + 128},   // a Control-click
        {M::altModifier, 0, 8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zun_modifiers_from_juce_modifier_keys(toolkit_modifiers_with_x11_state(M(c.toolkit), c.state), 0),
                  c.bits)
            << c.toolkit << " " << c.state;
}

TEST(KeyConversions, APopupClickIsTheRightButtonOrTheLeftWithSuper)
{
    using M = juce::ModifierKeys;
    struct Case {
        int toolkit;
        unsigned int state;
        bool popup;
    } cases[] = {
        {M::rightButtonModifier, 0, true},
        {M::leftButtonModifier, SUPER, true},     // the system's Control-click
        {M::leftButtonModifier, 0, false},
        {M::leftButtonModifier | M::commandModifier, 0, false},   // Ctrl is Command
        {M::leftButtonModifier | M::altModifier, 0, false},
        {0, SUPER, false},                        // no button
    };
    for (const Case &c : cases)
        EXPECT_EQ(toolkit_is_popup_click(toolkit_modifiers_with_x11_state(M(c.toolkit), c.state)), c.popup)
            << c.toolkit << " " << c.state;
}

TEST(KeyConversions, ToolkitModifiersFromBits)
{
    ToolkitModifiers popup = juce_modifiers_from_zun_modifiers(128);
    EXPECT_TRUE(popup.keys.isRightButtonDown());
    EXPECT_TRUE(popup.control);
    EXPECT_FALSE(popup.keys.isCommandDown());
    // Caps Lock and repeat are dropped; the others come back as they went.
    EXPECT_EQ(juce_modifiers_from_zun_modifiers(256 + 512).keys, juce::ModifierKeys());
    for (long bits : {1L, 2L, 4L, 8L, 16L, 32L, 64L, 1L + 2 + 8 + 64})
        EXPECT_EQ(zun_modifiers_from_juce_modifier_keys(juce_modifiers_from_zun_modifiers(bits), 0) & ~128L,
                  bits & ~128L)
            << bits;
}

TEST(KeyConversions, KeyCodesBothWays)
{
    using K = juce::KeyPress;
    struct Case {
        int toolkit;
        long system;
    };
    const Case cases[] = {
        {'Q', 'q'}, {'q', 'q'}, {'5', '5'}, {'=', '='}, {K::spaceKey, -2}, {K::escapeKey, -3},
        {K::returnKey, -4}, {K::backspaceKey, -7}, {K::leftKey, -11}, {K::endKey, -16}, {K::F1Key, -17},
        {K::F13Key, -29}, {K::F16Key, -32}, {K::numberPad0, -33}, {K::numberPadDelete, -50},
        {K::fastForwardKey, -53}, {K::rewindKey, -54},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zun_keycode_from_juce_keycode(c.toolkit), c.system) << c.toolkit;
    EXPECT_EQ(juce_keycode_from_zun_keycode(-53), K::fastForwardKey);
    EXPECT_EQ(juce_keycode_from_zun_keycode(-29), K::F13Key);
    EXPECT_EQ(juce_keycode_from_zun_keycode('Q'), 'Q');
    EXPECT_EQ(juce_keycode_from_zun_keycode('q'), 'q');
    EXPECT_EQ(juce_keycode_from_zun_keycode(-55), -55);
}

TEST(KeyConversions, CharactersOfKeyPresses)
{
    using K = juce::KeyPress;
    struct Case {
        int code;
        juce::juce_wchar text;
        unsigned int state;
        long character;
    };
    const Case cases[] = {
        {'c', 'c', 0, 'c'},
        {'c', 'c', SUPER, 3},           // Control-c
        {'C', 'c', SUPER, 3},
        {'c', 'c', SUPER | ALT, 'c'},   // with Option: the text character
        {'@', '@', SUPER, 0},
        {'c', 'c', CTRL, 'c'},          // Command is no control character
        {K::leftKey, 0, SUPER, 28},     // Control-Left
        {K::leftKey, 0, 0, 28},
        {K::pageDownKey, 0, 0, 12},
        {K::homeKey, 0, 0, 1},
        {K::deleteKey, 0, 0, 127},
        {K::F12Key, 0, 0, 16},
        {K::F13Key, 0, 0, 0},
    };
    for (const Case &c : cases) {
        ToolkitModifiers m = toolkit_modifiers_from_x11_state(c.state);
        EXPECT_EQ(zun_character_from_juce_keypress(K(c.code, m.keys, c.text), m), c.character)
            << c.code << " state " << c.state;
    }
    for (long special : {1L, 4L, 11L, 12L, 16L, 28L, 29L, 30L, 31L, 127L})
        EXPECT_EQ(juce_textcharacter_from_zun_character(special), 0) << special;
    EXPECT_EQ(juce_textcharacter_from_zun_character('a'), 'a');
    EXPECT_EQ(juce_textcharacter_from_zun_character(3), 3);
}

TEST(KeyConversions, CursorTypes)
{
    using C = juce::MouseCursor;
    EXPECT_EQ(jmouse_cursortype_to_juce_cursortype(0), C::NoCursor);
    EXPECT_EQ(jmouse_cursortype_to_juce_cursortype(1), C::NormalCursor);
    EXPECT_EQ(jmouse_cursortype_to_juce_cursortype(3), C::IBeamCursor);
    EXPECT_EQ(jmouse_cursortype_to_juce_cursortype(6), C::PointingHandCursor);
    EXPECT_EQ(jmouse_cursortype_to_juce_cursortype(18), C::BottomRightCornerResizeCursor);
    EXPECT_EQ(jmouse_cursortype_to_juce_cursortype(25), C::NormalCursor);
    EXPECT_EQ(jmouse_cursortype_to_juce_cursortype(-1), C::NormalCursor);
}

} // namespace
