// What the MIDI classes' files share inside zun_midi: the chain links, the
// receiving entries the dispatch calls, and each file's class registration.
#pragma once

#include "core/kernel/objects/object.h"
#include "midisystem/sysmidi.h"

namespace zun::midi {

// Puts the object in its chain (e_sched_midichain), or with -1 in the list
// of output objects; takes the global timer region.
void chain_link(long chain, t_object *x);
void chain_unlink(long chain, t_object *x);

// The port a "port" message (or a message named after a port) gives, with
// its letter number; null when the name finds no port.
t_midiportinfo *port_of_message(t_symbol *s, long ac, t_atom *av, short isinput, short *abbrev);
// The port an object takes when its own is deleted: the port of its letter,
// else the first port of the list.
t_midiportinfo *port_after_deletion(short abbrev, short isinput);

} // namespace zun::midi

// The dispatch's entries: a channel message (b2 unused by one-value kinds)
// and raw bytes.
void stdin_input(t_object *x, t_midiportinfo *port, long b1, long b2, long channel);
void midiin_input1(t_object *x, t_midiportinfo *port, unsigned char *data, long length);

void midiin_classes_init();
void midiout_classes_init();
void midiparse_classes_init();
void seq_classes_init();
void follow_classes_init();
