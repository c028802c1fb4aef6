// The MIDI box classes' shared services: creation arguments, the chains of
// live input objects that the packet dispatch walks, the deletion notices,
// and the registration of every MIDI class (input, output, midiparse,
// midiformat). Main thread unless a declaration says otherwise.
#pragma once

#include "core/kernel/base/types.h"
#include "midisystem/sysmidi.h"

// What a MIDI object's creation arguments give.
typedef struct _midiargs {
    short a_portid;      // 0 without a port name
    long a_num1, a_num2; // the numbers, 0 when missing
    long a_count;        // arguments after the port name
    short a_abbrev;      // the port's letter number, 0 when none
    short a_found;       // the port name named a port
} t_midiargs;

// Parses [port] [number] [number]; false, after "CLASS: bad argument", when a
// number is not an integer.
ZUN_EXTERN long getmidiargs(short isinput, const char *classname, long ac, t_atom *av, t_midiargs *out);

// Registers the MIDI classes in the "box" name space; a second call does
// nothing.
ZUN_EXTERN void midiobjects_init(void);
// Tells every live MIDI object of that direction that the port goes
// ("inportdeleted"/"outportdeleted"); the record is still valid.
ZUN_EXTERN void midiobjects_portdeleted(t_midiportinfo *port, short isinput);

// ---- The input chains (the scheduler's poll thread, inside the global
// timer region; creation and freeing take that region too).
// 1 when the chain (e_sched_midichain) has at least one object.
ZUN_EXTERN long midichain_exists(long chain);
// Raw bytes to every object of a raw chain.
ZUN_EXTERN void midiin_iterate(long chain, void *port, unsigned char *data, long length);
// A channel message (one or two data bytes, channel from 1 with the port's
// offset) to every object of a channel chain.
ZUN_EXTERN void stdin_iterate(long chain, void *port, long nbytes, long b1, long b2, long channel);
