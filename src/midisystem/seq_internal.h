// What the sequencer's files share, and its tests: the event record and the
// file codecs that work over bytes and atoms alone. Not offered to
// plug-ins; may change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kernel/base/types.h"

namespace zun::seq {

// One event: the delay before it in ms at normal speed, then four bytes
// (a status slot and three more; 0xFE in the status slot: delay only).
struct Event {
    uint16_t delay = 0;
    uint8_t b[4] = {0, 0, 0, 0};
};

constexpr uint8_t k_delayonly = 0xFE;
constexpr long k_maxdelay = 65535;

// The length of a system message by the low nibble of its status (0xF0 to 0xFF).
long system_length(uint8_t status);
// The number of bytes of a channel or system message with this status.
long message_length(uint8_t status);
// Appends a delay of ms as delay-only events of 65535 while it is longer,
// and returns what is left for the next event.
long split_delay(std::vector<Event> &events, long ms);

// What reading a MIDI file found: "" when it read to the end or to its end
// of track; else the message (formatted with the file's name by the caller).
struct MidiRead {
    std::string error;   // "bad midi file", "sorry, I take single-track files only"
    bool alert = false;  // shown as an alert rather than posted
};
// Decodes a Standard MIDI File (bare = a bare 'n8n9' track at 96 ticks per
// quarter note) into events. Never reads past size; on an error events keep
// what was read before it, except for a bad header, which reads nothing.
MidiRead read_midi(const uint8_t *data, size_t size, bool bare, std::vector<Event> &events);
// Encodes events as a format-0 file at 96 ticks per quarter note and 120
// beats per minute.
std::vector<uint8_t> write_midi(const std::vector<Event> &events);

// Decodes the atoms of a text file (time status data ... ;) into events;
// false (with what was read kept) when the text is truncated or malformed.
bool read_text(long ac, const t_atom *av, std::vector<Event> &events);
// Encodes events as the atoms of a text file.
std::vector<t_atom> write_text(const std::vector<Event> &events);

} // namespace zun::seq
