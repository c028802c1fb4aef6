// The MIDI input classes: the channel input base (notein, ctlin, polyin,
// pgmin, touchin, bendin) that filters by port, channel and controller and
// sends values right to left, the raw input base (midiin, sysexin, rtin)
// that sends every byte, and tcin, whose boxes cannot be made.
#include <cstring>

#include "core/kernel/threads/critical.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"
#include "midisystem/midiclasses_internal.h"
#include "midisystem/midiobjects.h"

using namespace zun::midi;

namespace {

// Two families of input boxes are built from tables, each family sharing one constructor that
// finds its kind by the name the box was created with. The constructors read the arguments, create
// the outlets and link the object into its chain; from then on the dispatch calls stdin_input or
// midiin_input1 for incoming data. Those two filter by port and, in the first family, by channel
// and first data byte before anything is sent. The port may change while the dispatch runs, so the
// port messages set it inside the critical region.
struct t_stdin {
    t_object ob;
    t_midiportinfo *port;   // null: all ports
    // Port offsets are included: channel 3 on a port with offset 16 is stored as 19.
    long channel;           // 0 any, else 1-based counting 16 per port
    // second and chanout exist only when the arguments leave the controller number or the channel
    // open; stdin_input tests the pointers to see what to filter.
    t_outlet *left, *second, *chanout;
    long chain;
    // valuefirst is set when the value belongs in the left outlet and the first data byte in the
    // second, as for ctlin and polyin.
    char enabled, abbrev, valuefirst;
    char twovalue, program;
    long match;             // -1 any first data byte
};

struct t_midiin {
    t_object ob;
    t_outlet *out;
    char enabled;
    // Unlike in t_stdin, null here means that nothing is received.
    t_midiportinfo *port;
    long chain;
    short number, abbrev, bynumber;
};

// What distinguishes the channel input classes.
struct InKind {
    const char *name;
    long chain;
    bool twovalue, valuefirst, program;
    const char *outlets[2];   // left, second
};

// The order must match s_stdin_classes, which midiin_classes_init fills by the same index. A new
// kind also means raising the counts of 6 used in this file.
const InKind k_in_kinds[] = {
    {"notein", SCHED_MIDI_NOTEIN, true, false, false, {" Pitch", " Velocity"}},
    {"ctlin", SCHED_MIDI_CTLIN, true, true, false, {" Controller Value", " Controller Number"}},
    {"polyin", SCHED_MIDI_POLYIN, true, true, false, {" Key Pressure", " Key Number"}},
    {"pgmin", SCHED_MIDI_PGMIN, false, false, true, {" Program Change", nullptr}},
    {"touchin", SCHED_MIDI_TOUCHIN, false, false, false, {" After Touch", nullptr}},
    {"bendin", SCHED_MIDI_BENDIN, false, false, false, {" Pitch Bend Amount", nullptr}},
};

struct RawKind {
    const char *name;
    long chain;
    const char *outlet;
};

const RawKind k_raw_kinds[] = {
    {"midiin", SCHED_MIDI_MIDIIN, " Raw MIDI Messages"},
    {"sysexin", SCHED_MIDI_SYSEXIN, " System-Exclusive Messages"},
    {"rtin", SCHED_MIDI_RTIN, " Incoming MIDI Clock Messages"},
};

const char *k_port_hint = " port Message Sets MIDI Input Port/Device";

t_class *s_stdin_classes[6];
t_class *s_midiin_classes[3];

const InKind &in_kind(t_stdin *x)
{
    // One assist method serves all six classes, so the kind is found again from the object's
    // class.
    for (size_t i = 0; i < 6; i++)
        if (ob_class(&x->ob) == s_stdin_classes[i])
            return k_in_kinds[i];
    return k_in_kinds[0];
}

void *stdin_new(t_symbol *s, long ac, t_atom *av)
{
    size_t k = 0;
    while (k < 6 && strcmp(k_in_kinds[k].name, s->s_name) != 0)
        k++;
    if (k == 6)
        return nullptr;
    const InKind &kind = k_in_kinds[k];
    t_midiargs a;
    if (!getmidiargs(1, kind.name, ac, av, &a))
        return nullptr;
    long match = -1, channel = a.a_num1;
    bool second = kind.twovalue;
    // For ctlin and polyin the controller or key number comes before the channel: "ctlin 7 2"
    // takes only controller 7 on channel 2, and "ctlin" alone takes everything.
    if (kind.valuefirst) {
        channel = a.a_num2;
        // The count tells a given 0, which selects number 0, from no number at all. 128 also
        // selects number 0.
        if (a.a_count > 0 && a.a_num1 >= 0 && a.a_num1 <= 128) {
            match = a.a_num1 == 128 ? 0 : a.a_num1;
            // With the number fixed there is no need to report it, so that outlet is left out.
            second = false;
        }
    }
    sysmidi_openports();
    auto *x = (t_stdin *)object_alloc(s_stdin_classes[k]);
    if (!x)
        return nullptr;
    long chans = sysmidi_inchans();
    critical_enter(nullptr);
    x->port = a.a_found ? sysmidi_idtoport(a.a_portid, 1) : nullptr;
    // Rebased onto the named port: channel 3 or 19 with a port at offset 16 both become 19. A
    // number outside the existing channels becomes 0, meaning any.
    if (x->port)
        channel = channel >= 1 && channel <= chans ? ((channel - 1) % 16) + x->port->p_offset + 1 : 0;
    x->enabled = 1;
    x->match = match;
    x->channel = channel;
    x->chain = kind.chain;
    x->twovalue = kind.twovalue;
    x->program = kind.program;
    x->valuefirst = kind.valuefirst && match == -1 ? 1 : 0;
    x->abbrev = (char)a.a_abbrev;
    critical_exit(nullptr);
    // The channel outlet is made when no single valid channel was asked for. Outlets are created
    // from right to left, so channel, second and left must keep this order.
    if (channel <= 0 || channel > chans)
        x->chanout = intout(x);
    if (second)
        x->second = intout(x);
    x->left = intout(x);
    // Linked last, so that the dispatch cannot reach the object before its outlets and filters are
    // set.
    chain_link(kind.chain, &x->ob);
    return x;
}

void stdin_free(t_stdin *x)
{
    chain_unlink(x->chain, &x->ob);
}

// A port name (from "port" or any unknown message) sets the port when found.
void stdin_port(t_stdin *x, t_symbol *s, long ac, t_atom *av)
{
    short abbrev = 0;
    // Looked up before the critical region is entered; an unknown name leaves port and letter as
    // they were. The stored channel needs no change, because stdin_input reduces it to 1 to 16
    // when a port is set.
    t_midiportinfo *p = port_of_message(s, ac, av, 1, &abbrev);
    critical_enter(nullptr);   // the dispatch reads the port in this region
    if (p) {
        x->port = p;
        x->abbrev = (char)abbrev;
    }
    critical_exit(nullptr);
}

void stdin_enable(t_stdin *x, t_atom_long n)
{
    x->enabled = n ? 1 : 0;
}

void stdin_set(t_stdin *x, t_atom_long n)
{
    // Any negative number goes back to accepting all controllers.
    x->match = n < 0 ? -1 : n;
    // A box made with a fixed number has this cleared. It must be set here, or a later "set -1"
    // would send the controller number from the left outlet instead of the value.
    x->valuefirst = 1;
}

void stdin_dblclick(t_stdin *x)
{
    // The dialog works on a copy, so the object's port changes only when the call reports success.
    // A null result is accepted, since it stands for all ports.
    t_midiportinfo *port = x->port;
    if (sysmidi_inputdialog(&x->ob, 0, &port))
        x->port = port;
}

// The port it listens to goes: the port of its letter, else the first port
// (or none when it listened to all).
void stdin_inportdeleted(t_stdin *x, t_midiportinfo *port)
{
    if (x->port == port)
        x->port = port_after_deletion(x->abbrev, 1);
}

void stdin_assist(t_stdin *x, void *, long m, long a, char *s)
{
    const InKind &kind = in_kind(x);
    if (m == ASSIST_INLET) {
        strcpy(s, k_port_hint);
        return;
    }
    // The channel is the text for what remains: outlet 2, or outlet 1 when the box has no second
    // value outlet.
    const char *text = " MIDI Channel";
    if (a == 0)
        text = kind.outlets[0];
    else if (a == 1 && x->second)
        text = kind.outlets[1];
    strcpy(s, text);
}

void midiin_inportdeleted(t_midiin *x, t_midiportinfo *port);

void *midiin_new(t_symbol *s, long ac, t_atom *av)
{
    size_t k = 0;
    while (k < 3 && strcmp(k_raw_kinds[k].name, s->s_name) != 0)
        k++;
    if (k == 3)
        return nullptr;
    t_midiargs a;
    if (!getmidiargs(1, k_raw_kinds[k].name, ac, av, &a))
        return nullptr;
    sysmidi_openports();
    auto *x = (t_midiin *)object_alloc(s_midiin_classes[k]);
    if (!x)
        return nullptr;
    if (a.a_found) {
        x->port = sysmidi_idtoport(a.a_portid, 1);
    } else {
        // Without a port name the number picks the port in steps of 16 channels: no argument gives
        // offset 0, and 1 gives offset 16.
        x->port = sysmidi_offsettoport(short(16 * a.a_num1), 1);
        x->bynumber = 1;
    }
    x->enabled = 1;
    x->number = (short)a.a_num1;
    x->abbrev = a.a_abbrev;
    x->chain = k_raw_kinds[k].chain;
    x->out = intout(x);
    // Comes last for the same reason as in stdin_new: the dispatch may call the object as soon as
    // it is linked.
    chain_link(x->chain, &x->ob);
    return x;
}

void midiin_free(t_midiin *x)
{
    chain_unlink(x->chain, &x->ob);
}

void midiin_port(t_midiin *x, t_symbol *s, long ac, t_atom *av)
{
    short abbrev = 0;
    t_midiportinfo *p = port_of_message(s, ac, av, 1, &abbrev);
    critical_enter(nullptr);   // the dispatch reads the port in this region
    if (p) {
        x->port = p;
        x->abbrev = abbrev;
        // A port chosen by name replaces the choice by number made at creation.
        x->bynumber = 0;
    }
    critical_exit(nullptr);
}

void midiin_enable(t_midiin *x, t_atom_long n)
{
    x->enabled = n ? 1 : 0;
}

void midiin_dblclick(t_midiin *x)
{
    t_midiportinfo *port = x->port;
    // Null is refused here, as a raw input without a port would receive nothing.
    if (sysmidi_inputdialog(&x->ob, 1, &port) && port)
        x->port = port;
}

void midiin_inportdeleted(t_midiin *x, t_midiportinfo *port)
{
    if (x->port == port)
        x->port = port_after_deletion(x->abbrev, 1);
}

void midiin_assist(t_midiin *x, void *, long m, long, char *s)
{
    if (m == ASSIST_INLET) {
        strcpy(s, k_port_hint);
        return;
    }
    for (size_t k = 0; k < 3; k++)
        if (ob_class(&x->ob) == s_midiin_classes[k])
            strcpy(s, k_raw_kinds[k].outlet);
}

// tcin: its arguments are checked like the others', but no object is made.
void *tcin_new(t_symbol *, long ac, t_atom *av)
{
    t_midiargs a;
    // The result is ignored; the call is made for the error it posts on a bad argument.
    getmidiargs(1, "tcin", ac, av, &a);
    return nullptr;
}

} // namespace

// Called for each channel message. All filters come first, so a rejected message sends nothing,
// and what passes leaves from right to left: channel, second value, left value. The left outlet
// thus fires when the others have already delivered.
void stdin_input(t_object *ob, t_midiportinfo *port, long b1, long b2, long channel)
{
    auto *x = (t_stdin *)ob;
    if (!x->enabled)
        return;
    if (x->port) {
        if (port != x->port)
            return;
        // Turns the channel into the port's own 1 to 16; without a port it stays the number
        // counted over all ports.
        channel -= port->p_offset;
    }
    if (x->twovalue && x->match != -1 && b1 != x->match)
        return;
    if (x->chanout) {
        outlet_int(x->chanout, channel);
    } else {
        // Reduced in the same way so that both sides compare: a stored 19 becomes 3. The port's
        // offset plays no part, so the filter still holds after a change to another port.
        long mine = x->port ? ((x->channel - 1) % 16) + 1 : x->channel;
        if (channel != mine)
            return;
    }
    if (!x->twovalue) {
        // Programs are numbered from 1 for the user, so the data byte 0 is sent as 1 and 127 as
        // 128.
        outlet_int(x->left, x->program ? b1 + 1 : b1);
    } else if (x->match != -1) {
        // The number is known to match, so only the value goes out, even when the box has an
        // outlet for the number.
        outlet_int(x->left, b2);
    } else if (x->valuefirst) {
        // The outlet can be missing when "set -1" reopened a box that was made with a fixed
        // controller.
        if (x->second)
            outlet_int(x->second, b1);
        outlet_int(x->left, b2);
    } else {
        if (x->second)
            outlet_int(x->second, b2);
        // The notein order: velocity has gone out first, so the pitch on the left completes the
        // pair.
        outlet_int(x->left, b1);
    }
}

void midiin_input1(t_object *ob, t_midiportinfo *port, unsigned char *data, long length)
{
    auto *x = (t_midiin *)ob;
    if (!x->enabled || !x->port || port != x->port)
        return;
    // Bytes are sent one by one in the order received, so a note-on packet gives three ints.
    for (long i = 0; i < length; i++)
        outlet_int(x->out, data[i]);
}

void midiin_classes_init()
{
    for (size_t k = 0; k < 6; k++) {
        t_class *c = class_new(k_in_kinds[k].name, (method)stdin_new, (method)stdin_free, sizeof(t_stdin), nullptr,
                               ATOMTYPE_GIMME, 0);
        class_addmethod(c, (method)stdin_port, "port", ATOMTYPE_GIMME, 0);
        // Any message without a method of its own is tried as a port name, which is why the same
        // function serves "port" and "anything".
        class_addmethod(c, (method)stdin_port, "anything", ATOMTYPE_GIMME, 0);
        class_addmethod(c, (method)stdin_enable, "enable", ATOMTYPE_LONG, 0);
        class_addmethod(c, (method)stdin_dblclick, "dblclick", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)stdin_input, "input2", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)stdin_inportdeleted, "inportdeleted", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)stdinletinfo, "inletinfo", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)stdin_assist, "assist", ATOMTYPE_CANT, 0);
        // polyin has the same layout of values but does not get this message; its key number is
        // fixed at creation.
        if (strcmp(k_in_kinds[k].name, "ctlin") == 0)
            class_addmethod(c, (method)stdin_set, "set", ATOMTYPE_LONG, 0);
        class_register(gensym("box"), c);
        // Stored under the table index, on which stdin_new and in_kind both depend.
        s_stdin_classes[k] = c;
    }
    for (size_t k = 0; k < 3; k++) {
        t_class *c = class_new(k_raw_kinds[k].name, (method)midiin_new, (method)midiin_free, sizeof(t_midiin), nullptr,
                               ATOMTYPE_GIMME, 0);
        class_addmethod(c, (method)midiin_port, "port", ATOMTYPE_GIMME, 0);
        class_addmethod(c, (method)midiin_port, "anything", ATOMTYPE_GIMME, 0);
        class_addmethod(c, (method)midiin_enable, "enable", ATOMTYPE_LONG, 0);
        class_addmethod(c, (method)midiin_dblclick, "dblclick", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)midiin_input1, "input1", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)midiin_inportdeleted, "inportdeleted", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)midiin_assist, "assist", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), c);
        s_midiin_classes[k] = c;
    }
    // The name is registered although the constructor returns null, so its arguments are still
    // checked when a box is typed. With no object made there is nothing to free.
    t_class *c = class_new("tcin", (method)tcin_new, nullptr, sizeof(t_object), nullptr, ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
}
