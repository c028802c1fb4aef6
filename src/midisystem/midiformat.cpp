// midiformat: notes, key pressure, controllers, programs, aftertouch and
// bends in seven inlets, and the bytes of each message out of one outlet,
// one int at a time. Registered with midiparse.
#include <cstring>

#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/messages/proxy.h"
#include "core/kernel/base/post.h"

namespace {

// Each of the seven inlets is a proxy that writes its number into the object's inlet field, and
// the message handlers read that field to choose the kind of message. Single numbers go through
// midiformat_value and pairs through midiformat_list; both end in send, which adds the channel to
// the status and puts the bytes out in order. The last inlet only changes the channel used by
// later messages.
struct t_midiformat {
    t_object ob;
    t_outlet *out;
    long channel;   // 0 .. 15
    void *proxies[7];
    long inlet;     // set by the proxies
};

t_class *s_midiformat_class;

const char *const k_hints[7] = {" Note-on or Note-off (list: Pitch, Velocity)",
                               " Poly Key Pressure (list: Key, Value)",
                               " Control Change (list: Controller Number, Value)",
                               " Program Change",
                               " After Touch",
                               " Pitch Bend",
                               " Set MIDI Channel"};

long value_of(const t_atom *a)
{
    // Floats are cut towards zero, and atoms of other types count as 0.
    if (atom_gettype(a) == ATOMTYPE_LONG)
        return (long)atom_getlong(a);
    if (atom_gettype(a) == ATOMTYPE_FLOAT)
        return (long)atom_getfloat(a);
    return 0;
}

// The channel argument is typed: the creation's dispatch refuses a symbol and
// warns of atoms past it before this is called.
void *midiformat_new(t_atom_long channel)
{
    auto *x = (t_midiformat *)object_alloc(s_midiformat_class);
    if (!x)
        return nullptr;
    long n = (long)channel;
    // Channels are given from 1 and wrap every 16: 1 gives 0, 16 gives 15, 17 gives 0 again. The
    // missing argument arrives as 0 and is caught first, since the formula would turn it into 15.
    x->channel = n == 0 ? 0 : (((n - 1) % 16) + 16) % 16;
    // Proxies are created from right to left, like outlets, so that index 0 becomes the leftmost
    // inlet.
    for (long i = 6; i >= 0; i--)
        x->proxies[i] = proxy_new(x, i, &x->inlet);
    x->out = intout(x);
    return x;
}

void midiformat_free(t_midiformat *x)
{
    // Entries can be null when the object is freed before all its proxies were made.
    for (void *p : x->proxies)
        if (p)
            object_free(p);
}

// Program change and aftertouch carry one data byte, so for them two is false and b is ignored.
void send(t_midiformat *x, long status, long a, long b, bool two)
{
    outlet_int(x->out, status + x->channel);
    outlet_int(x->out, a);
    if (two)
        outlet_int(x->out, b);
}

void midiformat_value(t_midiformat *x, long inlet, long v)
{
    switch (inlet) {
    case 3: send(x, 0xC0, v, 0, false); break;
    case 4: send(x, 0xD0, v, 0, false); break;
    // The value is the high data byte. The low byte is 0 up to 65 and then rises by 2 a step, from
    // 4 at 66 to 126 at 127, so the upper end comes close to the full 14-bit range while 64 stays
    // the exact centre.
    case 5: send(x, 0xE0, v > 65 ? 2 * v - 128 : 0, v, true); break;
    // The second addition and remainder keep the result in 0 to 15 for negative numbers, whose
    // remainder in C++ is negative.
    case 6: x->channel = (((v - 1) % 16) + 16) % 16; break;
    // Inlets 0 to 2 need two values, so a single number there sends nothing.
    default: break;
    }
}

void midiformat_int(t_midiformat *x, t_atom_long n)
{
    midiformat_value(x, x->inlet, (long)n);
}

void midiformat_float(t_midiformat *x, double f)
{
    midiformat_value(x, x->inlet, (long)f);
}

void midiformat_list(t_midiformat *x, t_symbol *, long ac, t_atom *av)
{
    // Indexed by inlet: note, key pressure, controller. On channel 2 the list 60 100 in the first
    // inlet sends 145, 60, 100.
    static const long status[3] = {0x90, 0xA0, 0xB0};
    long inlet = x->inlet;
    if (inlet > 2) {
        // The number inlets take ints and floats only, as typed inlets do.
        object_error(&x->ob, "inlet: list: wrong message or type");
        return;
    }
    if (ac < 2)
        return;
    send(x, status[inlet], value_of(av), value_of(av + 1), true);
}

void midiformat_assist(t_midiformat *, void *, long m, long a, char *s)
{
    if (m == ASSIST_OUTLET)
        strcpy(s, " MIDI Message Output");
    else if (a >= 0 && a < 7)
        strcpy(s, k_hints[a]);
}

// Only the channel inlet is cold.
void midiformat_inletinfo(t_midiformat *, void *, long index, char *flag)
{
    *flag = index == 6 ? 1 : 0;
}

} // namespace

void midiformat_class_init()
{
    t_class *c = class_new("midiformat", (method)midiformat_new, (method)midiformat_free, sizeof(t_midiformat),
                           nullptr, ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, (method)midiformat_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)midiformat_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)midiformat_list, "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)midiformat_assist, "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)midiformat_inletinfo, "inletinfo", ATOMTYPE_CANT, 0);
    // Inlet 0 is a proxy as well, so the default inlet has to be removed or the box would have
    // eight.
    class_noinlet(&c);
    class_register(gensym("box"), c);
    s_midiformat_class = c;
}
