// The "loopback" MIDI driver: what is sent to one of its output ports comes
// back as input on its input port of the same name. It makes the pair
// "loopback" at set-up and further ports on request; tests and machines
// without a sequencer device use it. The bundles' entries register it
// (loopback_main.cpp, loopback_fallback_main.cpp).
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/kernel/kernel.h"
#include "midisystem/drivers/loopback_driver.h"
#include "midisystem/drivers/midistream.h"
#include "midisystem/sysmidi.h"

namespace {

// Bytes sent to an output port go through a MidiStream kept for that port, and each whole message
// is queued on the input port of the same name. The two maps tie the sides together: make_port
// enters input ports, loopback_send creates a stream at an output port's first delivered send, and
// loopback_delete removes either. One mutex covers both maps and the gathering state inside the
// streams. loopback_register has to run before an object is made, since loopback_new allocates
// from the class it stores.
struct t_loopback {
    // Stays the first member, because loopback_send casts the t_mididriver pointer it is given
    // back to t_loopback.
    t_mididriver d;
    std::mutex *lock;                                   // guards the two maps
    std::map<std::string, t_midiportinfo *> *inputs;    // by name
    std::map<short, MidiStream> *streams;               // by output port id
};

t_class *s_loopback_class;
bool s_fallback = false;

void loopback_send(t_mididriver *d, t_midiportinfo *port, long count, long b0, long b1, long b2)
{
    auto *x = (t_loopback *)d;
    long bytes[3] = {b0, b1, b2};
    std::lock_guard<std::mutex> guard(*x->lock);
    auto in = x->inputs->find(port->p_name->s_name);
    // With no enabled input of that name the bytes are dropped before they reach the stream, so
    // they leave its gathering state untouched.
    if (in == x->inputs->end() || !in->second->p_enabled)
        return;
    t_midiportinfo *target = in->second;
    // The stream outlives the call, so a message may be split over sends: 0x90 60 followed by 100
    // in a second send comes out as one packet of three bytes.
    MidiStream &stream = (*x->streams)[port->p_id];
    for (long i = 0; i < count && i < 3; i++)
        stream.feed((unsigned char)bytes[i], [target](unsigned char *data, long n) {
            sysmidi_enqbigpacket(target, data, 0, n, 1);
        });
}

t_midiportinfo *make_port(t_loopback *x, t_symbol *name, short isinput, long flags)
{
    t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), 0, name, &x->d.d_ob, isinput, flags);
    // Only inputs are looked up by name. A second input with the same name takes over the entry,
    // and sends then go to the newer port.
    if (p && isinput) {
        std::lock_guard<std::mutex> guard(*x->lock);
        (*x->inputs)[name->s_name] = p;
    }
    return p;
}

void *loopback_new(void)
{
    auto *x = (t_loopback *)object_alloc(s_loopback_class);
    if (!x)
        return nullptr;
    x->d.d_name = gensym("loopback");
    x->d.d_send = loopback_send;
    // The C++ members are held by pointer and made here, as object_alloc runs no constructors;
    // loopback_free deletes them.
    x->lock = new std::mutex();
    x->inputs = new std::map<std::string, t_midiportinfo *>();
    x->streams = new std::map<short, MidiStream>();
    return x;
}

void loopback_free(t_loopback *x)
{
    delete x->lock;
    delete x->inputs;
    delete x->streams;
}

void loopback_info(t_loopback *x)
{
    // A fallback driver offers itself only when the sequencer device node is absent; otherwise the
    // test is skipped and the answer is 1.
    x->d.d_available = !s_fallback || access("/dev/snd/seq", F_OK) != 0 ? 1 : 0;
}

void loopback_setup(t_loopback *x, t_object *)
{
    const long flags = MIDIPORT_ENABLED | MIDIPORT_SAVED;
    make_port(x, gensym("loopback"), 1, flags);
    make_port(x, gensym("loopback"), 0, flags);
}

// "createinport"/"createoutport" name [driver]: a port made on request.
void loopback_create(t_loopback *x, t_symbol *s, long ac, t_atom *av)
{
    if (ac < 1 || atom_gettype(av) != ATOMTYPE_SYMBOL)
        return;
    short isinput = s == gensym("createinport") ? 1 : 0;
    make_port(x, atom_getsym(av), isinput, MIDIPORT_ENABLED | MIDIPORT_DYNAMIC | MIDIPORT_SAVED);
}

void loopback_delete(t_loopback *x, t_midiportinfo *port, long isinput, short *agreed)
{
    std::lock_guard<std::mutex> guard(*x->lock);
    if (isinput) {
        auto in = x->inputs->find(port->p_name->s_name);
        // The pointer is compared as well as the name, so deleting an older port leaves a newer
        // one of the same name connected.
        if (in != x->inputs->end() && in->second == port)
            x->inputs->erase(in);
    } else {
        // Forgets any half-gathered message and running status, so a later port given this id
        // starts with an empty stream.
        x->streams->erase(port->p_id);
    }
    *agreed = 1;
}

void loopback_nothing(t_loopback *)
{
}

void loopback_portenable(t_loopback *, t_midiportinfo *, long)
{
}

} // namespace

void loopback_register(int fallback)
{
    s_fallback = fallback != 0;
    t_class *c = class_new("loopback", (method)loopback_new, (method)loopback_free, sizeof(t_loopback), nullptr, 0);
    class_addmethod(c, (method)loopback_info, "mididriverinfo", 0);
    class_addmethod(c, (method)loopback_setup, "setup", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)loopback_create, "createinport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)loopback_create, "createoutport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)loopback_delete, "deleteinport", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)loopback_delete, "deleteoutport", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)loopback_portenable, "portenable", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)loopback_nothing, "openports", 0);
    class_addmethod(c, (method)loopback_nothing, "stop", 0);
    class_addmethod(c, (method)loopback_nothing, "setupdialog", 0);
    class_register(gensym("nobox"), c);
    s_loopback_class = c;
}
