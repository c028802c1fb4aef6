// The MIDI system's start-up steps and its init and free pair. The
// program's start-up names these steps in its own table.
#include "midisystem/midi_library_runtime.h"

#include "core/sched/midi_seam.h"
#include "core/sched/sched.h"
#include "midisystem/sysmidi_runtime.h"

namespace {

// The scheduler reaches the MIDI system through its seam from here on.
void midi_seam_step(void)
{
    midi_seam_install(sysmidi_midi_answers());
}

const t_zun_step k_startup[] = {
    {"midi_seam", midi_seam_step},
    // The scheduler's step that starts the MIDI system through the seam.
    {"sched_midiinit", sched_midiinit},
};

} // namespace

ZUN_LIBRARY_DEFINE(midi, k_startup, {})
