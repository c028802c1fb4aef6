// The "hostmidi" MIDI driver bundle on the ALSA sequencer: one Zun port per
// sequencer port (see HostMap), ports that appear or leave while running
// followed on the main thread, input read on a thread of its own from the
// first "openports". Without a sequencer device it says so once and stays
// unavailable. Built against the plug-in API only.
#include <atomic>
#include <memory>
#include <thread>

#include "core/kernel/kernel.h"
#include "core/sched/defer.h"
#include "midisystem/drivers/hostmidi_map.h"

namespace {

struct Host {
    std::unique_ptr<HostSeq> seq;
    std::unique_ptr<HostMap> map;
    std::atomic<bool> running{false};
    std::thread reader;
};

struct t_hostmidi {
    t_mididriver d;
    Host *host;
};

t_class *s_hostmidi_class;

void hostmidi_send(t_mididriver *d, t_midiportinfo *port, long count, long b0, long b1, long b2)
{
    auto *x = (t_hostmidi *)d;
    const long bytes[3] = {b0, b1, b2};
    if (x->host->seq && port->p_enabled)
        x->host->map->send(*x->host->seq, port, count < 3 ? count : 3, bytes);
}

void *hostmidi_new(void)
{
    auto *x = (t_hostmidi *)object_alloc(s_hostmidi_class);
    if (!x)
        return nullptr;
    x->d.d_name = gensym("hostmidi");
    x->d.d_send = hostmidi_send;
    x->host = new Host();
    x->host->map = std::make_unique<HostMap>(&x->d.d_ob);
    return x;
}

void hostmidi_stop(t_hostmidi *x)
{
    Host *h = x->host;
    if (!h->running.exchange(false))
        return;
    h->seq->wake();
    h->reader.join();
}

void hostmidi_free(t_hostmidi *x)
{
    hostmidi_stop(x);
    delete x->host;
}

void hostmidi_info(t_hostmidi *x)
{
    static bool told = false;
    x->host->seq = hostseq_open_alsa();
    x->d.d_available = x->host->seq ? 1 : 0;
    if (!x->host->seq && !told) {
        told = true;
        post("hostmidi: no MIDI sequencer device (/dev/snd/seq): MIDI runs without it");
    }
}

void hostmidi_refresh(t_hostmidi *x)
{
    if (x->host->seq)
        x->host->map->refresh(*x->host->seq);
}

void hostmidi_setup(t_hostmidi *x, t_object *)
{
    hostmidi_refresh(x);
}

void hostmidi_openports(t_hostmidi *x)
{
    Host *h = x->host;
    if (!h->seq || h->running.exchange(true))
        return;
    h->reader = std::thread([x, h] {
        h->map->pump(*h->seq, h->running, [x] {
            // Ports are made and deleted on the main thread.
            defer(x, (method)hostmidi_refresh, nullptr, 0, nullptr);
        });
    });
}

void hostmidi_nothing(t_hostmidi *)
{
}

void hostmidi_portenable(t_hostmidi *, t_midiportinfo *, long)
{
}

} // namespace

extern "C" __attribute__((visibility("default"))) int main(void)
{
    t_class *c = class_new("hostmidi", (method)hostmidi_new, (method)hostmidi_free, sizeof(t_hostmidi), nullptr, 0);
    class_addmethod(c, (method)hostmidi_info, "mididriverinfo", 0);
    class_addmethod(c, (method)hostmidi_setup, "setup", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)hostmidi_openports, "openports", 0);
    class_addmethod(c, (method)hostmidi_stop, "stop", 0);
    class_addmethod(c, (method)hostmidi_refresh, "refresh", 0);
    class_addmethod(c, (method)hostmidi_portenable, "portenable", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)hostmidi_nothing, "setupdialog", 0);
    class_register(gensym("nobox"), c);
    s_hostmidi_class = c;
    return 0;
}
