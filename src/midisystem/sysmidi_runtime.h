// The MIDI system's calls for the runtime's other libraries: its answers to
// the scheduler's MIDI seam, which the MIDI system's init installs. Not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/sched/midi_seam.h"

// The MIDI system's table for the scheduler's MIDI seam: start and stop, the
// packet ring, the ports' parse states and the input objects' chains.
// Static; any thread.
const t_midi_seam *sysmidi_midi_answers(void);
