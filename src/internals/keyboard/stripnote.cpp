// The stripnote class: note-ons pass with their velocity, note-offs (a
// velocity of 0) are dropped.
#include "internals/keyboard/keyboard.h"

#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/symbol.h"
#include "internals/builtin_internal.h"

namespace {

// The left inlet is the trigger and the right one only stores. A velocity is kept silently until a
// pitch arrives as an int or float, and that pitch decides whether anything is sent, so the
// velocity has to come in before its pitch. It stays in place for later pitches: after 64, pitches
// 60 and 67 both go out with 64, until a 0 silences those that follow.
struct t_stripnote {
    t_object s_ob;
    int32_t s_velocity;
    t_outlet *s_velout;
    t_outlet *s_pitchout;
};

t_messlist *stripnote_class = nullptr;

void stripnote_int(t_stripnote *x, t_atom_long pitch)
{
    if (x->s_velocity == 0)
        return;
    // Right outlet before left, so a receiver already holds the velocity when the pitch triggers
    // it.
    outlet_int(x->s_velout, x->s_velocity);
    outlet_int(x->s_pitchout, pitch);
}

void stripnote_float(t_stripnote *x, double pitch)
{
    // The cast cuts toward zero: 60.9 is handled as pitch 60.
    stripnote_int(x, (t_atom_long)pitch);
}

void stripnote_in1(t_stripnote *x, t_atom_long velocity)
{
    x->s_velocity = (int32_t)velocity;
}

void stripnote_assist(t_stripnote *, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, index == 0 ? " Pitch (from notein Left Outlet)" : " Velocity (from notein Velocity Outlet)");
    else
        builtin_assist(s, index == 0 ? " Pitch" : " Velocity if Note-on Message");
}

} // namespace

void c_stripnote(void *)
{
    c_new(gensym("stripnote"), nullptr, sizeof(t_stripnote), 0, 0);
    c_addmess((method)stripnote_int, gensym("int"), ATOMTYPE_LONG, 0);
    c_addmess((method)stripnote_float, gensym("float"), ATOMTYPE_FLOAT, 0);
    c_addmess((method)stripnote_in1, gensym("in1"), ATOMTYPE_LONG, 0);
    c_addmess((method)stripnote_assist, gensym("assist"), ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

void *stripnote_new(void)
{
    auto *x = (t_stripnote *)box_obj_new(&stripnote_class, (method)c_stripnote);
    if (!x)
        return nullptr;
    intin(x, 1);
    // Outlets are made from right to left; swapping these two lines would put pitch on the right,
    // against the assist text.
    x->s_velout = outlet_new(x, nullptr);
    x->s_pitchout = outlet_new(x, nullptr);
    return x;
}
