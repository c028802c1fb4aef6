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

t_zun_library &zun_midi_library(void)
{
    static t_zun_library lib{"zun_midi", k_startup, {}};
    return lib;
}

void zun_midi_init(void)
{
    zun_library_init(zun_midi_library());
}

void zun_midi_free(void)
{
    zun_library_free(zun_midi_library());
}
