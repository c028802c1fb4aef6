// C++ only. Registers the "loopback" MIDI driver class; with fallback set
// it is available only where the machine has no sequencer device. Called by
// the loopback bundles' entries.
#pragma once

void loopback_register(int fallback);
