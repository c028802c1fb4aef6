// C++ only. The ALSA library as the "hostmidi" driver uses it, opened the
// first time a sequencer device or the MIDI event coder is needed, so that a
// machine without a sequencer never maps the library. Compiled into the
// driver bundle; tests compile it in.
#pragma once

#include <alsa/asoundlib.h>

// The library's entries the driver calls, each with the library's own
// prototype.
struct HostAlsa {
    decltype(&::snd_seq_open) seq_open;
    decltype(&::snd_seq_close) seq_close;
    decltype(&::snd_seq_client_id) seq_client_id;
    decltype(&::snd_seq_set_client_name) seq_set_client_name;
    decltype(&::snd_seq_create_simple_port) seq_create_simple_port;
    decltype(&::snd_seq_connect_from) seq_connect_from;
    decltype(&::snd_seq_client_info_sizeof) seq_client_info_sizeof;
    decltype(&::snd_seq_client_info_set_client) seq_client_info_set_client;
    decltype(&::snd_seq_client_info_get_client) seq_client_info_get_client;
    decltype(&::snd_seq_query_next_client) seq_query_next_client;
    decltype(&::snd_seq_port_info_sizeof) seq_port_info_sizeof;
    decltype(&::snd_seq_port_info_set_client) seq_port_info_set_client;
    decltype(&::snd_seq_port_info_set_port) seq_port_info_set_port;
    decltype(&::snd_seq_port_info_get_port) seq_port_info_get_port;
    decltype(&::snd_seq_port_info_get_name) seq_port_info_get_name;
    decltype(&::snd_seq_port_info_get_capability) seq_port_info_get_capability;
    decltype(&::snd_seq_query_next_port) seq_query_next_port;
    decltype(&::snd_seq_event_output_direct) seq_event_output_direct;
    decltype(&::snd_seq_event_input_pending) seq_event_input_pending;
    decltype(&::snd_seq_event_input) seq_event_input;
    decltype(&::snd_seq_poll_descriptors_count) seq_poll_descriptors_count;
    decltype(&::snd_seq_poll_descriptors) seq_poll_descriptors;
    decltype(&::snd_midi_event_new) midi_event_new;
    decltype(&::snd_midi_event_free) midi_event_free;
    decltype(&::snd_midi_event_no_status) midi_event_no_status;
    decltype(&::snd_midi_event_encode_byte) midi_event_encode_byte;
    decltype(&::snd_midi_event_decode) midi_event_decode;
};

// The library's entries, the library opened on the first call (any thread);
// null when it cannot be opened or lacks an entry. The library stays open.
const HostAlsa *hostalsa();
