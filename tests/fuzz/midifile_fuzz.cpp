// fuzz: -max_len=65536
// Reads arbitrary bytes as the sequencer's files: as a Standard MIDI File,
// as a bare track, and, parsed as message text, as a text file; what was
// read is written again in both forms. Counts, tempos and divisions may be
// anything: all must be refused or read without reading past the data, a
// division by zero, a hang or a leak. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/object.h"
#include "midisystem/seq_runtime.h"
#include "quiet_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    for (bool bare : {false, true}) {
        std::vector<zun::seq::Event> events;
        zun::seq::read_midi(data, size, bare, events);
        zun::seq::write_midi(events);
        zun::seq::write_text(events);
    }
    t_binbuf *b = binbuf_new();
    if (!b)
        return 0;
    std::vector<char> text(data, data + size);
    text.push_back(0);
    char *chars = text.data();
    if (binbuf_text(b, &chars, (long)size) == 0) {
        std::vector<t_atom> atoms;
        long typepos = 0, valuepos = 0;
        t_atom a;
        while (binbuf_getatom(b, &typepos, &valuepos, &a) == 0)
            atoms.push_back(a);
        std::vector<zun::seq::Event> events;
        zun::seq::read_text((long)atoms.size(), atoms.data(), events);
        zun::seq::write_midi(events);
    }
    object_free(b);
    return 0;
}
