// The "hostmidi" driver's coder between MIDI bytes and sequencer events.
// ALSA's encoder gathers system-exclusive data into events of its buffer's
// size and must see a split message's pieces in order without a reset in
// between; its decoder refuses an event longer than the room it is given.
#include "midisystem/drivers/hostmidi_coder.h"

#include <algorithm>
#include <cerrno>

#include "midisystem/drivers/hostalsa.h"
#include "midisystem/sysmidi.h"

namespace {

// Room for any event but system-exclusive data: the longest, a parameter
// number with its value, decodes to 12 bytes.
constexpr size_t k_short_room = 16;

} // namespace

void HostEncoders::Free::operator()(snd_midi_event_t *e) const
{
    hostalsa()->midi_event_free(e);   // an encoder exists only once the library is open
}

bool HostEncoders::encode(int client, int port, const unsigned char *bytes, long n,
                          const std::function<void(snd_seq_event_t *)> &sink)
{
    const HostAlsa *alsa = hostalsa();
    if (!alsa)
        return false;
    auto &encoder = m_encoders[{client, port}];
    if (!encoder) {
        snd_midi_event_t *made = nullptr;
        if (alsa->midi_event_new(SYSMIDI_MAXRECORD, &made) < 0)
            return false;
        encoder.reset(made);
    }
    for (long i = 0; i < n; i++) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        if (alsa->midi_event_encode_byte(encoder.get(), bytes[i], &ev) == 1)
            sink(&ev);
    }
    return true;
}

long hostmidi_decode(snd_midi_event_t *decoder, const snd_seq_event_t *ev, std::vector<unsigned char> &out)
{
    const HostAlsa *alsa = hostalsa();
    if (!alsa) {
        out.clear();
        return -1;
    }
    size_t room = k_short_room;
    if (ev->type == SND_SEQ_EVENT_SYSEX && snd_seq_ev_is_variable(ev))
        room = std::max<size_t>(room, ev->data.ext.len);
    out.resize(room);
    long n = alsa->midi_event_decode(decoder, out.data(), (long)room, ev);
    if (n < 0) {
        out.clear();
        return n == -ENOENT ? 0 : -1;   // ENOENT: an event that is not MIDI
    }
    out.resize((size_t)n);
    return n;
}
