// What the scheduler asks of the MIDI system above it: starting and
// stopping it, the packets its drivers put in the ring, and the input
// objects' chains that the scheduler's packet dispatch feeds. The MIDI
// system answers; its init installs its table, which the program's
// start-up does before the scheduler starts. For the runtime's own layers,
// not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/sched/sched.h"

struct t_midi_seam {
    // Starts the MIDI system (the start-up step "sched_midiinit"). Null: no
    // MIDI system, nothing starts.
    void (*init)(void);
    // Stops it (the shutdown step "sched_close"). Null: nothing to stop.
    void (*stop)(void);
    // Whether a driver delivers packets, so that the poll reads the ring.
    // Null: none does; the ring is never read.
    long (*usingdriver)(void);
    // Takes the next packet of the ring: its port, bytes, time stamp and
    // length; 0 with a packet, -1 when there is none. Null: never a packet.
    long (*rcvpacket)(void **port, unsigned char **data, double *time, long *length);
    // The parse state of a port. Null: no port has one, so packets are dropped.
    t_sched_midiparse *(*port_parse)(void *port);
    // Whether any input object listens on the chain (e_sched_midichain).
    // Null: none does.
    long (*chain_exists)(long chain);
    // Raw bytes to a chain (real-time, raw and system-exclusive input).
    // Null: nothing is delivered.
    void (*midiin_iterate)(long chain, void *port, unsigned char *data, long length);
    // A channel message to a chain: one or two data bytes and the channel
    // from 1. Null: nothing is delivered.
    void (*stdin_iterate)(long chain, void *port, long nbytes, long b1, long b2, long channel);
};
inline constexpr const char *k_midi_seam_slots[] = {"init",         "stop",           "usingdriver",
                                                    "rcvpacket",    "port_parse",     "chain_exists",
                                                    "midiin_iterate", "stdin_iterate"};
ZUN_SEAM_DECLARE(midi, t_midi_seam)
