// The option words of plug-in hosts and the host entries that do nothing on
// this platform; offered to plug-ins through the plug-in API table.
#pragma once

#include "core/kernel/base/types.h"

// The three option words (audio, MIDI, extra); start-up sets 1, 1 and 0.
ZUN_EXTERN int32_t g_plug_audiooptions;
ZUN_EXTERN int32_t g_plug_midioptions;
ZUN_EXTERN int32_t g_plug_extraoptions;

// Stores the three words. Main thread.
ZUN_EXTERN void plug_setoptions(int32_t audio, int32_t midi, int32_t extra);
// Hands the three words back through the pointers (each may be null).
ZUN_EXTERN void plug_getoptions(int32_t *audio, int32_t *midi, int32_t *extra);
// Do nothing.
ZUN_EXTERN void plug_init(void);
ZUN_EXTERN void plug_free(void);
