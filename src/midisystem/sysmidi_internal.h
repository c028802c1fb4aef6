// State shared by the MIDI system's files: the system object, the drivers,
// the port lists with their lock, and the ring's start. Private to zun_midi.
#pragma once

#include <mutex>
#include <vector>

#include "midisystem/sysmidi.h"

namespace zun::midi {

struct System {
    t_object *object = nullptr;
    std::vector<t_mididriver *> drivers;      // load order; main thread
    std::mutex ports_lock;                    // guards the two lists
    std::vector<t_midiportinfo *> inports, outports;
    bool opened = false;
};

// The system; null before sysmidi_init.
System *system();
// Makes the system record (the object is made by sysmidi_init).
System &system_make();
// The list of a direction; callers hold ports_lock.
std::vector<t_midiportinfo *> &ports(System &s, short isinput);
// A copy of the list, for walking it without the lock.
std::vector<t_midiportinfo *> ports_copy(short isinput);

// The ring: made once by sysmidi_init.
void ring_init();
// Frees every port record of the list whose delete mark is set (after
// notices) and returns how many went.
void ports_notify_deleted(t_midiportinfo *port, short isinput);

// Settings files: replays the driver's file; writes it.
void prefs_read(t_mididriver *d);
void prefs_write(t_mididriver *d);
// A driver name usable as part of a file name: no '/', no "..", not empty.
bool driver_name_safe(t_symbol *name);
// The loaded driver of that name, without regard to letter case; or null.
t_mididriver *driver_find(t_symbol *name);
// The driver whose settings are being replayed ("#MD"), or null.
t_mididriver *prefs_current_driver();

} // namespace zun::midi
