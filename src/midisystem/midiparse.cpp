// midiparse: raw MIDI bytes in, one int at a time, and notes, key pressure,
// controllers, programs, aftertouch, bends and channels out of separate
// outlets, with running status. Registered by midiobjects_init.
#include <cstring>

#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"
#include "midisystem/midiclasses_internal.h"

namespace {

// Splits a byte stream into messages, keeping just the running status and the first data byte
// between calls. midiparse_int stores a status byte, then uses each data byte either to begin a
// message or to complete and send it. The channel goes out before the values it belongs to. The
// constants number the outlets from left to right, and k_hints follows the same order.
enum { k_note, k_poly, k_control, k_program, k_touch, k_bend, k_channel, k_outlets };

struct t_midiparse {
    t_object ob;
    t_outlet *out[k_outlets];
    long status;    // running status, -1 none
    long pending;   // first data byte, -1 none
};

t_class *s_midiparse_class;

// The pitch bend's first byte only marks the message as begun.
constexpr long k_bend_mark = 0x100;

const char *const k_hints[k_outlets] = {"Note-on and Note-off (list: Pitch, Velocity)",
                                      "Poly Key Pressure (list: Key, Value)",
                                      "Control Change (list: Controller Number, Value)",
                                      "Program Change",
                                      "Aftertouch",
                                      "Pitch Bend",
                                      "MIDI Channel"};

void *midiparse_new(void)
{
    auto *x = (t_midiparse *)object_alloc(s_midiparse_class);
    if (!x)
        return nullptr;
    // Outlets are made from right to left, so the loop counts down to leave the note outlet
    // leftmost. Those up to k_control send lists.
    for (int i = k_outlets - 1; i >= 0; i--)
        x->out[i] = i <= k_control ? listout(x) : intout(x);
    x->status = -1;
    x->pending = -1;
    return x;
}

void send_pair(t_midiparse *x, int outlet, long channel, long a, long b)
{
    t_atom pair[2];
    atom_setlong(pair, a);
    atom_setlong(pair + 1, b);
    // The channel goes first, so a receiver already has it when the pair arrives.
    outlet_int(x->out[k_channel], channel);
    outlet_list(x->out[outlet], nullptr, 2, pair);
}

void midiparse_int(t_midiparse *x, t_atom_long n)
{
    if (n > 127) {
        x->status = n & 0xFF;
        return;
    }
    long d = n & 0x7F;
    // Data before the first status byte, or after a bang, has no meaning and is dropped.
    if (x->status < 0)
        return;
    // 0x93 gives channel 4 and kind 0x90.
    long channel = (x->status & 0x0F) + 1;
    long kind = x->status & 0xF0;
    switch (kind) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
        if (x->pending < 0) {
            x->pending = d;
            return;
        }
        // A note-off is sent as velocity 0, whatever its release velocity: 0x80 60 64 gives the
        // pair 60 0.
        send_pair(x, kind == 0xA0 ? k_poly : kind == 0xB0 ? k_control : k_note, channel, x->pending,
                  kind == 0x80 ? 0 : d);
        // The status stays, so 0x90 60 100 62 90 gives two note pairs.
        x->pending = -1;
        return;
    case 0xC0:
    case 0xD0:
        // One data byte completes these, so pending isn't used.
        outlet_int(x->out[k_channel], channel);
        outlet_int(x->out[kind == 0xC0 ? k_program : k_touch], d);
        return;
    case 0xE0:
        if (x->pending < 0) {
            x->pending = k_bend_mark;
            return;
        }
        outlet_int(x->out[k_channel], channel);
        // Only the second, coarse byte is sent: 0xE0 0 64 gives 64, the centre.
        outlet_int(x->out[k_bend], d);
        x->pending = -1;
        return;
    // System messages have no channel; their data bytes are ignored.
    default:
        return;
    }
}

void midiparse_float(t_midiparse *x, double f)
{
    midiparse_int(x, (t_atom_long)f);
}

void midiparse_bang(t_midiparse *x)
{
    // Forgets a half-read message as well as the status, so output resumes only after a new status
    // byte.
    x->status = -1;
    x->pending = -1;
}

void midiparse_assist(t_midiparse *, void *, long m, long a, char *s)
{
    if (m == ASSIST_INLET)
        strcpy(s, " MIDI Message Input");
    else if (a >= 0 && a < k_outlets)
        strcpy(s, k_hints[a]);
}

} // namespace

void midiformat_class_init();

void midiparse_classes_init()
{
    t_class *c = class_new("midiparse", (method)midiparse_new, nullptr, sizeof(t_midiparse), nullptr, 0);
    class_addmethod(c, (method)midiparse_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)midiparse_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)midiparse_bang, "bang", 0);
    class_addmethod(c, (method)midiparse_assist, "assist", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_midiparse_class = c;
    // midiformat is registered along with midiparse, so the caller needs just this one call.
    midiformat_class_init();
}
