// Key routing: the patcher view hands every key no box consumed to the key
// listener hooks and the shared outlets of the key objects; plug-in hosts
// feed keys through plug_dokey. Also the system's modifier bits of an X11
// key state, through the box views' adapter that pointer events use too.
#include "core/shell/events/keys.h"

#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/symbol.h"
#include "internals/keyboard/keyboard.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"

namespace {

enum : long {
    MOD_COMMAND = 1,
    MOD_SHIFT = 2,
    MOD_CONTROL = 4,
    MOD_OPTION = 8,
    MOD_CAPSLOCK = 256,
    MOD_REPEAT = 512,
};

// The modifiers in the bits of the classic event record.
long classic_modifiers(long m)
{
    long out = 0;
    if (m & MOD_COMMAND)
        out |= 256;
    if (m & MOD_SHIFT)
        out |= 512;
    if (m & MOD_CAPSLOCK)
        out |= 1024;
    if (m & MOD_OPTION)
        out |= 2048;
    if (m & MOD_CONTROL)
        out |= 4096;
    return out;
}

bool any(t_outlet *const *outlets, int n)
{
    for (int i = 0; i < n; i++)
        if (outlets[i])
            return true;
    return false;
}

long route(t_symbol *listener, t_outlet *const *outlets, long ch, long code, long mods, long indep)
{
    if (auto fn = (t_keylistener)(void *)listener->s_thing)
        fn((int32_t)ch, (int32_t)code, (int32_t)mods, (int32_t)indep);
    if (!any(outlets, 4))
        return 0;
    zun_dounicodekey(outlets[0], outlets[1], outlets[2], outlets[3], ch, code, mods, indep);
    return 1;
}

} // namespace

long zun_unicodekeydown(long character, long keycode, long modifiers, long keycodeindep)
{
    static t_symbol *const listener = gensym("##keylistener##");
    return route(listener, key_outlets(), character, keycode, modifiers, keycodeindep);
}

long zun_unicodekeyup(long character, long keycode, long modifiers, long keycodeindep)
{
    static t_symbol *const listener = gensym("##keyuplistener##");
    return route(listener, keyup_outlets(), character, keycode, modifiers, keycodeindep);
}

void zun_dounicodekey(t_outlet *o1, t_outlet *o2, t_outlet *o3, t_outlet *o4, long character, long keycode,
                      long modifiers, long keycodeindep)
{
    if (modifiers & MOD_REPEAT)
        return;
    if (o4)
        outlet_int(o4, (t_atom_long)keycodeindep);
    if (o3)
        outlet_int(o3, (t_atom_long)classic_modifiers(modifiers));
    if (o2 && keycode != -1)
        outlet_int(o2, (t_atom_long)keycode);
    if (o1 && character != 0)
        outlet_int(o1, (t_atom_long)character);
}

long plug_dokey(short character, long, short modifiers)
{
    t_outlet **shared = key_outlets();
    if (!any(shared, 3))
        return 0;
    zun_dokey(shared[0], shared[1], shared[2], character & 0xFF, modifiers);
    return 1;
}

void zun_dokey(t_outlet *o1, t_outlet *o2, t_outlet *o3, long key, long modifiers)
{
    long code = (key >> 8) & 0xFF;
    if (o3)
        outlet_int(o3, (t_atom_long)modifiers);
    if (o2 && code)
        outlet_int(o2, (t_atom_long)code);
    if (o1)
        outlet_int(o1, (t_atom_long)(key & 0xFF));
}

void deUnicode(char *text, long length)
{
    if (!text || length < 0)
        return;
    if (length > 1 && text[1] == 0) {
        long n = 0;
        for (long i = 0; i < length; i += 2)
            text[n++] = text[i];
        text[n] = 0;
        return;
    }
    text[length] = 0;
}

long zun_modifiers_fromx11state(unsigned long state)
{
    // The keys alone (Shift, Lock, Control, Alt, Super): the buttons belong
    // to the pointer's events, which read them with the same adapter.
    const unsigned long keys = 1 | 2 | 4 | 8 | 64;
    return zun_modifiers_from_juce_modifier_keys(toolkit_modifiers_from_x11_state((unsigned int)(state & keys)), 0);
}
