// The hostmidi driver's coder through ALSA's own MIDI event coder (no
// sequencer device needed): system-exclusive messages longer than a record
// leave in events of at most a record, every byte in order and the closing
// byte included, while other ports' messages go out between their pieces;
// long events decode whole; events that carry no MIDI, or that the decoder
// refuses, say so.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "midisystem/drivers/hostmidi_coder.h"
#include "midisystem/drivers/midistream.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes sysex(long length)
{
    Bytes b = {0xF0};
    for (long i = 1; i < length - 1; i++)
        b.push_back((unsigned char)((i * 7) & 0x7F));
    b.push_back(0xF7);
    return b;
}

struct Decoder {
    snd_midi_event_t *d = nullptr;
    Decoder()
    {
        snd_midi_event_new(16, &d);
        snd_midi_event_no_status(d, 1);
    }
    ~Decoder() { snd_midi_event_free(d); }
};

snd_seq_event_t sysex_event(Bytes &b)
{
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_seq_ev_set_sysex(&ev, (unsigned)b.size(), b.data());
    return ev;
}

TEST(HostMidiCoder, LongSysexLeavesInOrderInEventsOfARecordWhileAnotherPortSendsBetween)
{
    const Bytes note = {0x90, 60, 100};
    for (long length : {600L, 5000L, 256L, 257L}) {
        SCOPED_TRACE(length);
        Bytes message = sysex(length);
        HostEncoders encoders;
        MidiStream stream;   // the driver's output stream, as HostMap::send feeds it
        Decoder decoder;
        std::map<int, std::vector<Bytes>> sent;   // events per destination port, decoded back
        auto to = [&](int port) {
            return [&, port](snd_seq_event_t *ev) {
                Bytes b;
                ASSERT_GT(hostmidi_decode(decoder.d, ev, b), 0);
                sent[port].push_back(b);
            };
        };
        long packets = 0;
        for (unsigned char byte : message)
            stream.feed(byte, [&](unsigned char *data, long n) {
                packets++;
                ASSERT_TRUE(encoders.encode(20, 0, data, n, to(0)));
                ASSERT_TRUE(encoders.encode(20, 1, note.data(), 3, to(1)));
            });
        Bytes arrived;
        for (const Bytes &e : sent[0]) {
            EXPECT_LE((long)e.size(), SYSMIDI_MAXRECORD);
            arrived.insert(arrived.end(), e.begin(), e.end());
        }
        EXPECT_EQ(arrived, message);
        EXPECT_EQ(sent[1], std::vector<Bytes>(packets, note));
    }
}

TEST(HostMidiCoder, EventsDecodeWholeWhateverTheirLength)
{
    Decoder decoder;
    for (long length : {600L, 5000L, 70000L}) {
        Bytes message = sysex(length);
        snd_seq_event_t ev = sysex_event(message);
        Bytes out;
        EXPECT_EQ(hostmidi_decode(decoder.d, &ev, out), length);
        EXPECT_EQ(out, message);
    }
    // A piece of a message split by the sender (no opening byte) is data too.
    Bytes piece = {1, 2, 3, 0xF7};
    snd_seq_event_t ev = sysex_event(piece);
    Bytes out;
    EXPECT_EQ(hostmidi_decode(decoder.d, &ev, out), 4);
    EXPECT_EQ(out, piece);

    snd_seq_event_t note;
    snd_seq_ev_clear(&note);
    snd_seq_ev_set_noteon(&note, 2, 60, 100);
    EXPECT_EQ(hostmidi_decode(decoder.d, &note, out), 3);
    EXPECT_EQ(out, (Bytes{0x92, 60, 100}));

    snd_seq_event_t announce;
    snd_seq_ev_clear(&announce);
    announce.type = SND_SEQ_EVENT_PORT_START;
    EXPECT_EQ(hostmidi_decode(decoder.d, &announce, out), 0);
    EXPECT_TRUE(out.empty());

    // System-exclusive data must come as variable-length data.
    snd_seq_event_t fixed;
    snd_seq_ev_clear(&fixed);
    fixed.type = SND_SEQ_EVENT_SYSEX;
    snd_seq_ev_set_fixed(&fixed);
    EXPECT_EQ(hostmidi_decode(decoder.d, &fixed, out), -1);
}

} // namespace
