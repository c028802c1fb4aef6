// The packet ring under load from several driver threads: every packet is
// delivered intact or counted as dropped, none when the reader keeps up;
// long packets are refused (or split, for system-exclusive data), packets
// of a port deleted while they wait are dropped, and times are kept.
#include <atomic>
#include <thread>

#include "midi_fixture.h"

namespace {

class SysMidiRing : public MidiTest {};

constexpr int k_writers = 4;
constexpr int k_packets = 100000;

// A packet that names its writer and number and checks itself.
void make_packet(unsigned char *p, int writer, int seq)
{
    // The writer sits in the channel bits and the number in three groups of 7 bits, enough for
    // 2097151. Writer 2 with number 99999 gives 146, 31, 13, 6 and the check byte 196 & 0x7F = 68.
    p[0] = (unsigned char)(0x90 | writer);
    p[1] = seq & 0x7F;
    p[2] = (seq >> 7) & 0x7F;
    p[3] = (seq >> 14) & 0x7F;
    p[4] = (unsigned char)((p[0] + p[1] + p[2] + p[3]) & 0x7F);
}

struct Totals {
    // delivered includes the corrupted packets; dropped comes from the ring's counts, not from
    // gaps in the numbers.
    long long delivered = 0, dropped = 0, corrupted = 0, disordered = 0;
};

// Writers flood the ring (pacing themselves when asked) while this thread
// reads; the ring's own counts give the drops.
Totals flood(t_midiportinfo *port, bool paced)
{
    t_sysmidi_ringstats before, after;
    sysmidi_ringstats(&before);
    std::atomic<int> done{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < k_writers; w++)
        writers.emplace_back([&, w] {
            unsigned char p[5];
            for (int seq = 0; seq < k_packets; seq++) {
                // Looking and adding are separate steps, so each writer may still add a packet
                // after another has passed the mark. The mark has to leave room for that.
                while (paced && sysmidi_ringpending() > 100000)
                    std::this_thread::yield();
                make_packet(p, w, seq);
                sysmidi_enqbigpacket(port, p, 0, 5, 1);
            }
            // Counted after the writer's last packet is in, so a count of k_writers means nothing
            // more can arrive.
            done++;
        });
    Totals t;
    // Starts at -1 so that number 0 counts as in order. Gaps are allowed, since packets may be
    // dropped; only a repeated or earlier number is disorder.
    int last[k_writers] = {-1, -1, -1, -1};
    for (;;) {
        t_midiportinfo *from = nullptr;
        unsigned char *data = nullptr;
        double time = 0;
        long n = 0;
        if (sysmidi_rcvpacket(&from, &data, &time, &n) != 0) {
            // One empty read is not the end, as writers may just be between packets. done is
            // looked at first: once all have finished, an empty ring stays empty.
            if (done.load() == k_writers && sysmidi_ringpending() == 0 && sysmidi_rcvpacket(&from, &data, &time, &n) != 0)
                break;
            continue;
        }
        t.delivered++;
        int w = data[0] & 0x0F;
        // The writer number is checked before it is used as an index into last.
        if (from != port || n != 5 || w >= k_writers || (data[4] != ((data[0] + data[1] + data[2] + data[3]) & 0x7F))) {
            t.corrupted++;
            continue;
        }
        int seq = data[1] | (data[2] << 7) | (data[3] << 14);
        if (seq <= last[w])
            t.disordered++;
        last[w] = seq;
    }
    for (auto &th : writers)
        th.join();
    sysmidi_ringstats(&after);
    // The ring's counts run on across tests and floods, so only the difference belongs to this
    // one.
    t.dropped = after.s_dropped - before.s_dropped;
    EXPECT_EQ(after.s_delivered - before.s_delivered, t.delivered);
    return t;
}

TEST_F(SysMidiRing, FourWritersEveryPacketDeliveredIntactOrCountedDropped)
{
    make_pair("flood");
    t_midiportinfo *port = sysmidi_nametoport(gensym("flood"), 1);
    drain();
    Totals t = flood(port, false);
    EXPECT_EQ(t.delivered + t.dropped, (long long)k_writers * k_packets);
    EXPECT_EQ(t.corrupted, 0);
    EXPECT_EQ(t.disordered, 0);

    Totals kept = flood(port, true);
    EXPECT_EQ(kept.delivered, (long long)k_writers * k_packets);
    EXPECT_EQ(kept.dropped, 0);
    EXPECT_EQ(kept.corrupted, 0);
    EXPECT_EQ(kept.disordered, 0);
}

TEST_F(SysMidiRing, LongPacketsAreRefusedOrSplitAndDeletedPortsLoseTheirPackets)
{
    make_pair("long");
    make_pair("doomed");
    t_midiportinfo *port = sysmidi_nametoport(gensym("long"), 1);
    drain();
    t_sysmidi_ringstats before, after;
    sysmidi_ringstats(&before);
    // Too long for one record and not system-exclusive, so it is refused whole: none of its bytes
    // may turn up in got.
    std::vector<unsigned char> notes(300, 0x40);
    notes[0] = 0x90;
    sysmidi_enqbigpacket(port, notes.data(), 0, (long)notes.size(), 1);
    std::vector<unsigned char> exclusive(600, 0x11);
    exclusive.front() = 0xF0;
    exclusive.back() = 0xF7;
    sysmidi_enqbigpacket(port, exclusive.data(), 0, (long)exclusive.size(), 1);
    unsigned char note[3] = {0x90, 60, 100};
    sysmidi_enqbigpacket(sysmidi_nametoport(gensym("doomed"), 1), note, 0, 3, 1);
    // Deletes the port while its note still waits in the ring. That note counts as dropped, not
    // refused, and the read loop must never return it.
    sysmidi_message("deleteinport", {sym_atom("doomed")});

    std::vector<unsigned char> got;
    t_midiportinfo *from = nullptr;
    unsigned char *data = nullptr;
    double time = 0;
    long n = 0;
    int records = 0;
    while (sysmidi_rcvpacket(&from, &data, &time, &n) == 0) {
        EXPECT_EQ(from, port);
        EXPECT_LE(n, SYSMIDI_MAXRECORD);
        got.insert(got.end(), data, data + n);
        records++;
    }
    // Joined in order, the three records give back the 600 bytes exactly, so splitting neither
    // adds nor loses a byte.
    EXPECT_EQ(got, exclusive);
    EXPECT_EQ(records, 3);
    sysmidi_ringstats(&after);
    EXPECT_EQ(after.s_refused - before.s_refused, 1);
    EXPECT_EQ(after.s_dropped - before.s_dropped, 1);
}

TEST_F(SysMidiRing, StampedPacketsKeepTheirTimeAndOthersTakeTheReadingTime)
{
    make_pair("timed");
    t_midiportinfo *port = sysmidi_nametoport(gensym("timed"), 1);
    drain();
    unsigned char note[3] = {0x90, 60, 100};
    // The last argument picks the time: with 0 the given 1234.5 is kept, with 1 the given 99.0 is
    // ignored and the packet takes the time at which it is read.
    sysmidi_enqbigpacket(port, note, 1234.5, 3, 0);
    sysmidi_enqbigpacket(port, note, 99.0, 3, 1);
    t_midiportinfo *from = nullptr;
    unsigned char *data = nullptr;
    double time = 0;
    long n = 0;
    ASSERT_EQ(sysmidi_rcvpacket(&from, &data, &time, &n), 0);
    EXPECT_EQ(time, 1234.5);
    EXPECT_EQ(n, 3);
    double now = 0;
    clock_getftime(&now);
    ASSERT_EQ(sysmidi_rcvpacket(&from, &data, &time, &n), 0);
    EXPECT_EQ(time, now);
    // -1 is the answer of an empty ring, which shows that each packet was delivered once.
    EXPECT_EQ(sysmidi_rcvpacket(&from, &data, &time, &n), -1);
}

} // namespace
