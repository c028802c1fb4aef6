// The keyboard's state as the old key map: 128 keys by the platform's key
// codes, read from the X server's key map in one look (the keys that the
// X11 key symbols of each code name), and the questions asked of it; the
// tick count that never repeats itself. Without a display no key is down.
#include "core/shell/legacy/legacy.h"
#include "core/shell/legacy/legacy_internal.h"

#include <X11/keysym.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "core/sched/timebase.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"

namespace {

// The platform's key codes and the X11 key symbols of their keys. Command is
// Ctrl, Option Alt and Control Super, as everywhere in the program.
struct KeyOf {
    // The key's bit number in the map, which must stay below 128.
    unsigned char code;
    unsigned long keysym;
};

// A code may appear more than once: left and right modifiers share one, as do Help and Insert, and
// either key sets the bit.
constexpr KeyOf k_keys[] = {
    {0x00, XK_a}, {0x01, XK_s}, {0x02, XK_d}, {0x03, XK_f}, {0x04, XK_h}, {0x05, XK_g}, {0x06, XK_z},
    {0x07, XK_x}, {0x08, XK_c}, {0x09, XK_v}, {0x0B, XK_b}, {0x0C, XK_q}, {0x0D, XK_w}, {0x0E, XK_e},
    {0x0F, XK_r}, {0x10, XK_y}, {0x11, XK_t}, {0x12, XK_1}, {0x13, XK_2}, {0x14, XK_3}, {0x15, XK_4},
    {0x16, XK_6}, {0x17, XK_5}, {0x18, XK_equal}, {0x19, XK_9}, {0x1A, XK_7}, {0x1B, XK_minus},
    {0x1C, XK_8}, {0x1D, XK_0}, {0x1E, XK_bracketright}, {0x1F, XK_o}, {0x20, XK_u},
    {0x21, XK_bracketleft}, {0x22, XK_i}, {0x23, XK_p}, {0x24, XK_Return}, {0x25, XK_l}, {0x26, XK_j},
    {0x27, XK_apostrophe}, {0x28, XK_k}, {0x29, XK_semicolon}, {0x2A, XK_backslash}, {0x2B, XK_comma},
    {0x2C, XK_slash}, {0x2D, XK_n}, {0x2E, XK_m}, {0x2F, XK_period}, {0x30, XK_Tab}, {0x31, XK_space},
    {0x32, XK_grave}, {0x33, XK_BackSpace}, {0x35, XK_Escape},
    {0x37, XK_Control_L}, {0x37, XK_Control_R}, {0x38, XK_Shift_L}, {0x38, XK_Shift_R},
    {0x39, XK_Caps_Lock}, {0x3A, XK_Alt_L}, {0x3A, XK_Alt_R}, {0x3B, XK_Super_L}, {0x3B, XK_Super_R},
    {0x41, XK_KP_Decimal}, {0x43, XK_KP_Multiply}, {0x45, XK_KP_Add}, {0x4B, XK_KP_Divide},
    {0x4C, XK_KP_Enter}, {0x4E, XK_KP_Subtract}, {0x51, XK_KP_Equal}, {0x52, XK_KP_0}, {0x53, XK_KP_1},
    {0x54, XK_KP_2}, {0x55, XK_KP_3}, {0x56, XK_KP_4}, {0x57, XK_KP_5}, {0x58, XK_KP_6}, {0x59, XK_KP_7},
    {0x5B, XK_KP_8}, {0x5C, XK_KP_9}, {0x60, XK_F5}, {0x61, XK_F6}, {0x62, XK_F7}, {0x63, XK_F3},
    {0x64, XK_F8}, {0x65, XK_F9}, {0x67, XK_F11}, {0x6D, XK_F10}, {0x6F, XK_F12}, {0x72, XK_Help},
    {0x72, XK_Insert}, {0x73, XK_Home}, {0x74, XK_Page_Up}, {0x75, XK_Delete}, {0x76, XK_F4},
    {0x77, XK_End}, {0x78, XK_F2}, {0x79, XK_Page_Down}, {0x7A, XK_F1}, {0x7B, XK_Left},
    {0x7C, XK_Right}, {0x7D, XK_Down}, {0x7E, XK_Up},
};

// The same codes as in the table, in decimal: 55 is 0x37 and 47 is 0x2F.
constexpr long k_command = 55, k_shift = 56, k_capslock = 57, k_option = 58, k_control = 59, k_period = 47;

// Only sets bits, so the caller must have cleared the map. Code 55 lands in byte 6, bit 7.
void x11_keymap(t_keymap keys)
{
    constexpr size_t n = sizeof k_keys / sizeof k_keys[0];
    unsigned long keysyms[n];
    bool down[n] = {};
    for (size_t i = 0; i < n; i++)
        keysyms[i] = k_keys[i].keysym;
    // All symbols are asked for in one call, so the answers belong together. If it fails, the map
    // is left untouched.
    if (!x11_keysyms_down(keysyms, n, down))
        return;
    for (size_t i = 0; i < n; i++)
        if (down[i])
            keys[k_keys[i].code / 8] |= (unsigned char)(1 << (k_keys[i].code % 8));
}

// Null stands for the X server's keyboard.
std::atomic<t_keymap_source> s_source{nullptr};
std::atomic<uint32_t> s_lasttick{0};

bool down_in(const t_keymap keys, long key)
{
    // The range is tested before the map is indexed: key 128 would read byte 16, one past the end.
    return key >= 0 && key < 128 && (keys[key / 8] & (1 << (key % 8)));
}

// Takes a fresh reading on each call, so two calls in a row may see different keyboards. Code that
// compares several keys should read one map and use down_in.
bool key_down(long key)
{
    t_keymap keys;
    InterruptGetKeys(keys);
    return down_in(keys, key);
}

} // namespace

t_keymap_source legacy_keymap_setsource(t_keymap_source source)
{
    // The previous source comes back from the same atomic step, so a caller can put it back later.
    return s_source.exchange(source);
}

void InterruptGetKeys(t_keymap keys)
{
    // The size is taken from the type because the array parameter is really a pointer. Clearing
    // here lets a source merely add the keys that are down.
    memset(keys, 0, sizeof(t_keymap));
    if (t_keymap_source source = s_source.load())
        source(keys);
    else
        x11_keymap(keys);
}

long IsKeyDown(long key)
{
    return key_down(key) ? 1 : 0;
}

long CmdKeyDown(void)
{
    return key_down(k_command) ? 256 : 0;
}

long ShiftKeyDown(void)
{
    return key_down(k_shift) ? 512 : 0;
}

long AlphaLockDown(void)
{
    return key_down(k_capslock) ? 1024 : 0;
}

long OptionKeyDown(void)
{
    return key_down(k_option) ? 2048 : 0;
}

long CtrlKeyDown(void)
{
    return key_down(k_control) ? 4096 : 0;
}

long CurrentOptionKeysDown(void)
{
    t_keymap keys;
    InterruptGetKeys(keys);
    // One map serves all five tests, so the sum describes a single moment. Each value is a
    // separate bit: Command with Shift gives 768.
    const long bits[][2] = {{k_command, 256}, {k_shift, 512}, {k_capslock, 1024}, {k_option, 2048}, {k_control, 4096}};
    long sum = 0;
    for (const auto &b : bits)
        if (down_in(keys, b[0]))
            sum += b[1];
    return sum;
}

long CmdPeriodDown(void)
{
    t_keymap keys;
    InterruptGetKeys(keys);
    // Each key in the range must match its expected state, so Shift (56) or Return (36) held as
    // well gives 0. Keys outside the range, such as A (code 0), are ignored.
    for (long k = 32; k < 64; k++)
        if (down_in(keys, k) != (k == k_period || k == k_command))
            return 0;
    return 1;
}

long AnyKeyDown(void)
{
    t_keymap keys;
    InterruptGetKeys(keys);
    for (unsigned char byte : keys)
        if (byte)
            return 1;
    return 0;
}

// Results can run ahead of the clock when calls come faster than ticks: three calls at tick 100
// may give 100, 101 and 102.
uint32_t UniqueTickCount(void)
{
    uint32_t now = systime_ticks();
    uint32_t last = s_lasttick.load();
    uint32_t next;
    // The signed difference keeps the order across the 32-bit wrap: last 0xFFFFFFFF and now 2
    // differ by 3, so 2 counts as later. A failed exchange reloads last with the value another
    // thread stored, and next is worked out again from it, so no two callers get the same tick.
    do
        next = (int32_t)(now - last) > 0 ? now : last + 1;
    while (!s_lasttick.compare_exchange_weak(last, next));
    return next;
}

void EventStartHack(void)
{
}

void StartCursorCheckTask(void)
{
}

void CursorVBL(void)
{
}

void StopCursorCheckTask(void)
{
}

void CallCrsr(void)
{
}
