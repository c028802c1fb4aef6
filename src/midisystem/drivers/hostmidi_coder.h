// C++ only. MIDI bytes to sequencer events and back for the "hostmidi"
// driver, through ALSA's MIDI event coder (which needs no sequencer device):
// system-exclusive messages of any length leave in events of at most the
// ring's record size and arrive whole, however long. Compiled into the
// driver bundle; tests compile it in.
#pragma once

#include <alsa/asoundlib.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The encoders of one sequencer client, one per destination port: a
// system-exclusive message sent in pieces keeps its encoder's state from one
// piece to the next, whatever other ports are sent meanwhile. The caller
// serialises its calls.
class HostEncoders {
public:
    // Turns one packet for a destination port (a whole message, or a piece of
    // system-exclusive data) into events, calling sink with each event it
    // completes; the event's data lives until sink returns. False when no
    // encoder can be had.
    bool encode(int client, int port, const unsigned char *bytes, long n,
                const std::function<void(snd_seq_event_t *)> &sink);

private:
    struct Free {
        void operator()(snd_midi_event_t *e) const;
    };
    std::map<std::pair<int, int>, std::unique_ptr<snd_midi_event_t, Free>> m_encoders;
};

// Decodes one event into out, grown to hold a system-exclusive event of any
// length: the number of bytes, 0 for an event that carries no MIDI, or -1 for
// one the decoder refuses. The decoder must send every status byte.
long hostmidi_decode(snd_midi_event_t *decoder, const snd_seq_event_t *ev, std::vector<unsigned char> &out);
