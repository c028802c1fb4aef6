// The ALSA library opened by name when the "hostmidi" driver first needs it,
// its entries looked up once: the driver bundle does not link it, so that
// loading the driver costs nothing where there is no sequencer device.
#include "midisystem/drivers/hostalsa.h"

#include <dlfcn.h>

namespace {

// Debian's run-time name of the library (package libasound2).
constexpr const char *k_library = "libasound.so.2";

// F is deduced from the HostAlsa field passed in, so the cast takes its prototype from the struct
// and none is written out here. A name the library lacks leaves the field null and gives false.
template <typename F>
bool entry(void *lib, const char *name, F &out)
{
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

bool open_alsa(HostAlsa &a)
{
    // RTLD_NOW resolves the library's own references here, so a library that cannot be completed
    // fails at this call and not at a later one; RTLD_LOCAL keeps its symbols out of the lookups
    // of objects loaded afterwards.
    void *lib = dlopen(k_library, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return false;
    // The chain stops at the first missing name and leaves the later fields unset, so the table is
    // usable only when the whole result is true. A field added to HostAlsa needs its line here
    // too, or it stays null in a table reported as complete.
    return entry(lib, "snd_seq_open", a.seq_open) && entry(lib, "snd_seq_close", a.seq_close) &&
           entry(lib, "snd_seq_client_id", a.seq_client_id) &&
           entry(lib, "snd_seq_set_client_name", a.seq_set_client_name) &&
           entry(lib, "snd_seq_create_simple_port", a.seq_create_simple_port) &&
           entry(lib, "snd_seq_connect_from", a.seq_connect_from) &&
           entry(lib, "snd_seq_client_info_sizeof", a.seq_client_info_sizeof) &&
           entry(lib, "snd_seq_client_info_set_client", a.seq_client_info_set_client) &&
           entry(lib, "snd_seq_client_info_get_client", a.seq_client_info_get_client) &&
           entry(lib, "snd_seq_query_next_client", a.seq_query_next_client) &&
           entry(lib, "snd_seq_port_info_sizeof", a.seq_port_info_sizeof) &&
           entry(lib, "snd_seq_port_info_set_client", a.seq_port_info_set_client) &&
           entry(lib, "snd_seq_port_info_set_port", a.seq_port_info_set_port) &&
           entry(lib, "snd_seq_port_info_get_port", a.seq_port_info_get_port) &&
           entry(lib, "snd_seq_port_info_get_name", a.seq_port_info_get_name) &&
           entry(lib, "snd_seq_port_info_get_capability", a.seq_port_info_get_capability) &&
           entry(lib, "snd_seq_query_next_port", a.seq_query_next_port) &&
           entry(lib, "snd_seq_event_output_direct", a.seq_event_output_direct) &&
           entry(lib, "snd_seq_event_input_pending", a.seq_event_input_pending) &&
           entry(lib, "snd_seq_event_input", a.seq_event_input) &&
           entry(lib, "snd_seq_poll_descriptors_count", a.seq_poll_descriptors_count) &&
           entry(lib, "snd_seq_poll_descriptors", a.seq_poll_descriptors) &&
           entry(lib, "snd_midi_event_new", a.midi_event_new) &&
           entry(lib, "snd_midi_event_free", a.midi_event_free) &&
           entry(lib, "snd_midi_event_no_status", a.midi_event_no_status) &&
           entry(lib, "snd_midi_event_encode_byte", a.midi_event_encode_byte) &&
           entry(lib, "snd_midi_event_decode", a.midi_event_decode);
}

} // namespace

const HostAlsa *hostalsa()
{
    static HostAlsa s_alsa;
    // Initialised once even when several threads call first, and declared after s_alsa because
    // open_alsa fills that table. Failure is kept as well: later calls give null without another
    // dlopen.
    static const bool s_open = open_alsa(s_alsa);
    return s_open ? &s_alsa : nullptr;
}
