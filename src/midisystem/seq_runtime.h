// The sequencer's record, the event record and the file codecs that work
// over bytes and atoms alone: for the runtime (the sequencer's files, the
// follower, tests and fuzz targets), not for plug-ins; may change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kernel/base/types.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/object.h"
#include "core/sched/clock.h"

namespace zun::seq {

// One event: the delay before it in ms at normal speed, then four bytes
// (a status slot and three more; 0xFE in the status slot: delay only).
struct Event {
    uint16_t delay = 0;
    uint8_t b[4] = {0, 0, 0, 0};
};

constexpr uint8_t k_delayonly = 0xFE;
constexpr long k_maxdelay = 65535;
// A read ends past this many events: a few bytes of a file can spell a
// silence of years, which becomes a delay-only event for every 65535 ms.
constexpr size_t k_most_events = size_t(1) << 24;

// The length of a system message by the low nibble of its status (0xF0 to 0xFF).
long system_length(uint8_t status);
// The number of bytes of a channel or system message with this status.
long message_length(uint8_t status);
// Appends a delay of ms as delay-only events of 65535 while it is longer,
// and returns what is left for the next event.
long split_delay(std::vector<Event> &events, long ms);

// What reading a MIDI file found: "" when it read to the end of the data
// (a file cut short keeps what came before the cut); else why the file is
// refused (formatted with the file's name by the caller).
struct MidiRead {
    std::string error;   // "bad midi file", "sorry, I take single-track files only"
    bool alert = false;  // shown as an alert too
};
// Decodes a Standard MIDI File (bare = a bare 'n8n9' track at 96 ticks per
// quarter note), appending to events. Never reads past size. A refused file
// (a bad header, a second track, a tempo, division or frame rate that gives
// no tick rate, a number of more than four bytes, more than k_most_events
// events) appends nothing.
MidiRead read_midi(const uint8_t *data, size_t size, bool bare, std::vector<Event> &events);
// Encodes events as a format-0 file at 96 ticks per quarter note and 120
// beats per minute.
std::vector<uint8_t> write_midi(const std::vector<Event> &events);

// Decodes the atoms of a text file (time status data ... ;) into events;
// false (with what was read kept) when the text is truncated or malformed.
bool read_text(long ac, const t_atom *av, std::vector<Event> &events);
// Encodes events as the atoms of a text file.
std::vector<t_atom> write_text(const std::vector<Event> &events);

// What the object keeps beside its header.
struct SeqState {
    std::vector<Event> events;
    size_t pos = 0;            // the event to play next
    long position = 0;         // sequence time of the next event (ms)
    long ticks = 0;            // ticks since the first
    double lasttick = 0;       // time of the previous tick
    double horizon = 0;        // 0 internal timing; -1 tick mode before the second tick
    long factor = 1024;        // delays are delay x factor / 1024
    uint8_t msg[4] = {0, 0, 0, 0};
    long msglen = 0;           // bytes in msg (0 before any status)
    long expected = 0;
    double lastrecorded = 0;
    bool playing = false;
    bool recording = false;
    bool sysex = false;
    int sysexfill = 4;         // bytes in the last event while recording sysex
    bool sysexout = false;     // sending system exclusive bytes
};

struct t_seq {
    t_object ob;
    t_outlet *data;     // left: bytes
    t_outlet *done;     // right: bang at the end
    t_clock *clock;
    t_symbol *file;
    SeqState *s;
    void (*byteout)(t_seq *x, long byte);   // where played bytes go; null: the data outlet
};

// Sets up a sequencer record whose object the caller allocated (outlets
// made by the caller): its state, clock and file name.
void seq_setup(t_seq *x, t_symbol *file);
// Frees what seq_setup made.
void seq_release(t_seq *x);
// The sequencer's messages, for classes that extend it.
void seq_record(t_seq *x);
void seq_append(t_seq *x);
void seq_stop(t_seq *x);
void seq_bang(t_seq *x);
void seq_start(t_seq *x, t_atom_long speed);
void seq_delay(t_seq *x, t_atom_long n);
void seq_print(t_seq *x);
void seq_read(t_seq *x, t_symbol *s);
void seq_write(t_seq *x, t_symbol *s);
void seq_dump(t_seq *x);
// Stores one event of four bytes at the current time while recording.
void seq_store(t_seq *x, const uint8_t *b);
// Reads the named file at once (main thread); false when it was not found.
bool seq_readnow(t_seq *x, t_symbol *name);

} // namespace zun::seq
