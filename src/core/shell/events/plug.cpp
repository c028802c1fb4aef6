// The option words of plug-in hosts, set at start-up and read by hosts.
#include "core/shell/events/plug.h"

int32_t g_plug_audiooptions = 0;
int32_t g_plug_midioptions = 0;
int32_t g_plug_extraoptions = 0;

void plug_setoptions(int32_t audio, int32_t midi, int32_t extra)
{
    g_plug_audiooptions = audio;
    g_plug_midioptions = midi;
    g_plug_extraoptions = extra;
}

void plug_getoptions(int32_t *audio, int32_t *midi, int32_t *extra)
{
    if (audio)
        *audio = g_plug_audiooptions;
    if (midi)
        *midi = g_plug_midioptions;
    if (extra)
        *extra = g_plug_extraoptions;
}

void plug_init(void)
{
}

void plug_free(void)
{
}
