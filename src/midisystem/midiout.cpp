// The MIDI output classes: the channel output base (noteout, ctlout,
// polyout, pgmout, touchout, bendout) that turns a value, a stored value and
// a channel into a message for the port the channel or a port name picks,
// and midiout, which sends raw bytes. Output goes to the driver at once, on
// the sender's thread.
#include <algorithm>
#include <cstring>

#include "core/kernel/threads/critical.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"
#include "midisystem/midiclasses_internal.h"
#include "midisystem/midiobjects.h"

using namespace zun::midi;

namespace {

// Turns numbers arriving at inlets into MIDI messages for an output port. The channel classes
// share one struct and one set of methods; a table row chosen by class name at creation sets the
// status, length and byte order. stdout_chan keeps channel, status byte and port in step,
// stdout_data stores the second number, and stdout_int puts the message together and sends it.
// midiout keeps only a port and passes its bytes on unchanged. The class pointers must be
// registered before an object can be made, since the constructors allocate from them.
struct t_stdout {
    t_object ob;
    short status;        // kind + channel within the port
    short value;         // the stored data byte
    t_midiportinfo *port;
    short explicitport;  // chosen by name: the channel no longer picks the port
    short channel;       // 1 .. output channels
    char enabled;
    // The status byte with its low four bits clear; stdout_chan adds the channel to it.
    unsigned char kind;
    // nbytes counts the status byte too. valuesecond puts the left inlet's number in the last data
    // byte, and program makes that number count from 1.
    char nbytes, valuesecond, abbrev, program;
};

// There is no channel here, so nothing can pick another port later: while port is null, bytes are
// dropped.
struct t_midiout {
    t_object ob;
    t_midiportinfo *port;
    short enabled, abbrev;
};

// One row describes one channel class. A row's index is also its class's index in
// s_stdout_classes, so both must keep the same order.
struct OutKind {
    const char *name;
    unsigned char status;
    char nbytes;
    bool stored;         // has the stored-value inlet (and the number argument)
    bool valuesecond;
    const char *inlets[3];
};

const OutKind k_out_kinds[] = {
    {"noteout", 0x90, 3, true, false, {" Pitch", " Velocity (0 for Note-off)", " MIDI Channel"}},
    {"ctlout", 0xB0, 3, true, true, {" Controller Value", " Controller Number", " MIDI Channel"}},
    {"polyout", 0xA0, 3, true, true, {" Key Pressure", " Key Number", " MIDI Channel"}},
    {"pgmout", 0xC0, 2, false, false, {" Program Change", " MIDI Channel", nullptr}},
    {"touchout", 0xD0, 2, false, false, {" After Touch", " MIDI Channel", nullptr}},
    {"bendout", 0xE0, 3, false, true, {" Pitch Bend Amount", " MIDI Channel", nullptr}},
};

t_class *s_stdout_classes[6];
t_class *s_midiout_class;

// The objects don't store their row, so it is found by comparing class pointers. The fallback to
// row 0 keeps the returned reference valid.
const OutKind &out_kind(t_stdout *x)
{
    for (size_t i = 0; i < 6; i++)
        if (ob_class(&x->ob) == s_stdout_classes[i])
            return k_out_kinds[i];
    return k_out_kinds[0];
}

// Limits instead of masking: 200 becomes 127, where a mask would give 72.
long clamp7(long v)
{
    return std::clamp(v, 0L, 127L);
}

// The output port of a channel counted 16 per port.
t_midiportinfo *port_of_channel(long channel)
{
    // Channels 1 to 16 give offset 0, and 17 to 32 give offset 16.
    return sysmidi_offsettoport(short(((channel - 1) / 16) * 16), 0);
}

void stdout_chan(t_stdout *x, t_atom_long n)
{
    long chans = sysmidi_outchans();
    // The upper limit depends on the ports present. std::clamp needs it to be at least 1.
    long channel = std::clamp((long)n, 1L, chans);
    x->channel = (short)channel;
    // Channel 18 on noteout gives 0x90 + 1 = 0x91, the second channel of the port at offset 16.
    x->status = short(x->kind + (channel - 1) % 16);
    if (!x->explicitport)
        x->port = port_of_channel(channel);
}

void stdout_data(t_stdout *x, t_atom_long n)
{
    // Sends nothing; the number waits for the next stdout_int.
    x->value = (short)clamp7((long)n);
}

void stdout_int(t_stdout *x, t_atom_long n)
{
    // Only sending is switched off: channel, stored value and port still change while disabled.
    if (!x->enabled)
        return;
    // Programs count from 1 for the user and from 0 on the wire. Subtracting before the clamp lets
    // 128 become 127, while 0 ends up as 0.
    long v = clamp7(x->program ? (long)n - 1 : (long)n);
    // A missing port is looked up again on each send, so the object starts working once its
    // channel has one.
    if (!x->port)
        x->port = port_of_channel(x->channel);
    if (!x->port)
        return;
    // ctlout with 7 stored and 100 coming in sends 0xB0 7 100; noteout with 90 stored and pitch 60
    // sends 0x90 60 90. bendout has no stored-value inlet, so its number goes in the last byte.
    long first = x->valuesecond ? x->value : v;
    long second = x->valuesecond ? v : x->value;
    sysmidi_sendbytes(x->port, x->nbytes, x->status, first, second);
}

void stdout_float(t_stdout *x, double f)
{
    stdout_int(x, (t_atom_long)f);
}

// The stored value and channel inlets: with two right inlets "in1" is the
// stored value and "in2" the channel; with one, "in1" is the channel.
void stdout_in1(t_stdout *x, t_atom_long n)
{
    if (out_kind(x).stored)
        stdout_data(x, n);
    else
        stdout_chan(x, n);
}

void stdout_in2(t_stdout *x, t_atom_long n)
{
    stdout_chan(x, n);
}

void *stdout_new(t_symbol *s, long ac, t_atom *av)
{
    size_t k = 0;
    while (k < 6 && strcmp(k_out_kinds[k].name, s->s_name) != 0)
        k++;
    if (k == 6)
        return nullptr;
    const OutKind &kind = k_out_kinds[k];
    t_midiargs a;
    if (!getmidiargs(0, kind.name, ac, av, &a))
        return nullptr;
    // Has to come before the port lookups below. Bad arguments have already returned by now.
    sysmidi_openports();
    auto *x = (t_stdout *)object_alloc(s_stdout_classes[k]);
    if (!x)
        return nullptr;
    x->explicitport = a.a_found;
    x->port = a.a_found ? sysmidi_idtoport(a.a_portid, 0) : nullptr;
    x->nbytes = kind.nbytes;
    x->enabled = 1;
    x->kind = kind.status;
    x->valuesecond = kind.valuesecond;
    x->program = kind.status == 0xC0;
    x->abbrev = (char)a.a_abbrev;
    long channel = a.a_num1;
    // Inlets are made from right to left, so "in2" comes before "in1".
    if (kind.stored)
        intin(x, 2);
    // ctlout and polyout take the controller or key before the channel.
    if (kind.valuesecond && kind.stored) {
        // "ctlout 7 2" means controller 7 on channel 2, while "noteout 2" means channel 2.
        channel = a.a_num2;
        // ctlout starts with controller 1 without number arguments.
        long number = a.a_num1;
        // The count tells a missing number from a typed 0, so "ctlout 0" keeps controller 0.
        if (kind.status == 0xB0 && a.a_count == 0)
            number = 1;
        x->value = (short)clamp7(number);
    }
    intin(x, 1);
    // Needs kind and explicitport set, as it reads both. A missing channel arrives as 0 and is
    // raised to 1.
    stdout_chan(x, channel);
    // Linked last, when the fields are filled in; stdout_free must unlink from the same chain
    // number.
    chain_link(-1, &x->ob);
    return x;
}

void stdout_free(t_stdout *x)
{
    chain_unlink(-1, &x->ob);
}

// Also answers "anything", so the port can be given with or without the word "port".
void stdout_port(t_stdout *x, t_symbol *s, long ac, t_atom *av)
{
    short abbrev = 0;
    t_midiportinfo *p = port_of_message(s, ac, av, 0, &abbrev);
    critical_enter(nullptr);   // output may be sent from the timer thread
    // An unknown port leaves the object as it was. The fields change together inside the region,
    // which must be left on both paths.
    if (p) {
        x->port = p;
        x->explicitport = 1;
        x->abbrev = (char)abbrev;
    }
    critical_exit(nullptr);
}

void stdout_enable(t_stdout *x, t_atom_long n)
{
    // Reduced to 0 or 1 because the field is a char: 256 stored directly would become 0.
    x->enabled = n ? 1 : 0;
}

void stdout_dblclick(t_stdout *x)
{
    // The dialog works on a local copy, so cancelling changes nothing.
    t_midiportinfo *port = x->port;
    if (!sysmidi_outputdialog(&x->ob, 0, &port))
        return;
    x->port = port;
    x->explicitport = port ? 1 : 0;
    // With no port chosen, the channel picks it again; explicitport must already be 0 for
    // stdout_chan to do that.
    if (!port)
        stdout_chan(x, x->channel);
}

// The port it sends to goes: the port of its letter, else the first port.
void stdout_outportdeleted(t_stdout *x, t_midiportinfo *port)
{
    // explicitport stays as it is, so an object without a named port follows its channel again at
    // the next channel change.
    if (x->port == port)
        x->port = port_after_deletion(x->abbrev, 0);
}

void stdout_assist(t_stdout *x, void *, long m, long a, char *s)
{
    const OutKind &kind = out_kind(x);
    if (m == ASSIST_INLET && a >= 0 && a < 3 && kind.inlets[a])
        strcpy(s, kind.inlets[a]);
}

void *midiout_new(t_symbol *, long ac, t_atom *av)
{
    t_midiargs a;
    if (!getmidiargs(0, "midiout", ac, av, &a))
        return nullptr;
    sysmidi_openports();
    auto *x = (t_midiout *)object_alloc(s_midiout_class);
    if (!x)
        return nullptr;
    // Without a port name the port at offset 0 is used.
    x->port = a.a_portid ? sysmidi_idtoport(a.a_portid, 0) : sysmidi_offsettoport(0, 0);
    x->enabled = 1;
    x->abbrev = a.a_abbrev;
    chain_link(-1, &x->ob);
    return x;
}

void midiout_free(t_midiout *x)
{
    chain_unlink(-1, &x->ob);
}

void midiout_int(t_midiout *x, t_atom_long n)
{
    // The byte isn't clamped to 7 bits, since status bytes have to pass too.
    if (x->enabled && x->port)
        sysmidi_sendbytes(x->port, 1, (long)n, 0, 0);
}

void midiout_float(t_midiout *x, double f)
{
    midiout_int(x, (t_atom_long)f);
}

void midiout_list(t_midiout *x, t_symbol *, long ac, t_atom *av)
{
    // Atoms that aren't integers are skipped, and each byte goes out in its own send.
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) == ATOMTYPE_LONG)
            midiout_int(x, atom_getlong(av + i));
}

void midiout_port(t_midiout *x, t_symbol *s, long ac, t_atom *av)
{
    short abbrev = 0;
    t_midiportinfo *p = port_of_message(s, ac, av, 0, &abbrev);
    critical_enter(nullptr);   // output may be sent from the timer thread
    if (p) {
        x->port = p;
        x->abbrev = abbrev;
    }
    critical_exit(nullptr);
}

void midiout_enable(t_midiout *x, t_atom_long n)
{
    x->enabled = n ? 1 : 0;
}

void midiout_dblclick(t_midiout *x)
{
    t_midiportinfo *port = x->port;
    // A choice of no port is ignored, unlike in stdout_dblclick, because there is no channel to
    // fall back on.
    if (sysmidi_outputdialog(&x->ob, 1, &port) && port)
        x->port = port;
}

void midiout_info(t_midiout *)
{
    if (sysmidi_hasdriver())
        sysmidi_listinfo();
}

void midiout_outportdeleted(t_midiout *x, t_midiportinfo *port)
{
    if (x->port == port)
        x->port = port_after_deletion(x->abbrev, 0);
}

void midiout_assist(t_midiout *, void *, long m, long, char *s)
{
    if (m == ASSIST_INLET)
        strcpy(s, " Raw MIDI Messages");
}

} // namespace

// The channel classes get the same methods and size, and out_kind tells them apart by the pointers
// stored here.
void midiout_classes_init()
{
    for (size_t k = 0; k < 6; k++) {
        // With ATOMTYPE_GIMME the constructor also receives the class name, which is how
        // stdout_new finds its row.
        t_class *c = class_new(k_out_kinds[k].name, (method)stdout_new, (method)stdout_free, sizeof(t_stdout), nullptr,
                               ATOMTYPE_GIMME, 0);
        class_addmethod(c, (method)stdout_int, "int", ATOMTYPE_LONG, 0);
        class_addmethod(c, (method)stdout_float, "float", ATOMTYPE_FLOAT, 0);
        class_addmethod(c, (method)stdout_in1, "in1", ATOMTYPE_LONG, 0);
        class_addmethod(c, (method)stdout_in2, "in2", ATOMTYPE_LONG, 0);
        class_addmethod(c, (method)stdout_enable, "enable", ATOMTYPE_LONG, 0);
        class_addmethod(c, (method)stdout_port, "port", ATOMTYPE_GIMME, 0);
        class_addmethod(c, (method)stdout_port, "anything", ATOMTYPE_GIMME, 0);
        class_addmethod(c, (method)stdout_dblclick, "dblclick", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)stdout_outportdeleted, "outportdeleted", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)stdinletinfo, "inletinfo", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)stdout_assist, "assist", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), c);
        s_stdout_classes[k] = c;
    }
    t_class *c = class_new("midiout", (method)midiout_new, (method)midiout_free, sizeof(t_midiout), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)midiout_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)midiout_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)midiout_list, "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)midiout_enable, "enable", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)midiout_port, "port", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)midiout_port, "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)midiout_dblclick, "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)midiout_info, "info", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)midiout_outportdeleted, "outportdeleted", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)midiout_assist, "assist", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_midiout_class = c;
}
