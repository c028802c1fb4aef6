// C++ only. Gathers a stream of MIDI bytes, one at a time, into whole messages, as
// the drivers hand input to the MIDI system one message per packet: channel
// and system messages with running status, real-time bytes at once, and
// system-exclusive data in packets of at most the ring's record size.
// Header only, so that driver bundles compile it in. One stream per port;
// the caller serialises its feeds.
#pragma once

#include "midisystem/sysmidi.h"

struct MidiStream {
    unsigned char message[SYSMIDI_MAXRECORD];
    long have = 0;       // bytes gathered
    long need = 0;       // bytes of the current message, 0 when none
    unsigned char running = 0;
    bool exclusive = false;

    // The number of data bytes that follow a status byte.
    static long data_bytes(unsigned char status)
    {
        if (status < 0xF0)
            return (status & 0xE0) == 0xC0 ? 1 : 2;
        if (status == 0xF1 || status == 0xF3)
            return 1;
        return status == 0xF2 ? 2 : 0;
    }

    // Takes one byte; calls emit(bytes, n) for each message it completes.
    template <typename F> void feed(unsigned char b, F emit)
    {
        if (b >= 0xF8) {   // real-time: at once, in the middle of anything
            emit(&b, 1);
            return;
        }
        if (exclusive) {
            if (b < 0x80 || b == 0xF7) {
                message[have++] = b;
                if (b == 0xF7 || have == SYSMIDI_MAXRECORD) {
                    emit(message, have);
                    have = 0;
                    exclusive = b != 0xF7;
                }
                return;
            }
            if (have)
                emit(message, have);   // a status byte ends the message unfinished
            exclusive = false;
            have = 0;
        }
        if (b == 0xF0) {
            exclusive = true;
            running = 0;
            message[0] = b;
            have = 1;
            return;
        }
        if (b >= 0x80) {
            running = b < 0xF0 ? b : 0;
            message[0] = b;
            have = 1;
            need = 1 + data_bytes(b);
        } else if (have == 0) {
            if (!running)
                return;   // a stray data byte
            message[0] = running;
            message[1] = b;
            have = 2;
            need = 1 + data_bytes(running);
        } else {
            message[have++] = b;
        }
        if (have >= need) {
            emit(message, have);
            have = 0;
        }
    }
};
