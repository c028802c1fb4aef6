// fuzz: -max_len=4096
// Feeds arbitrary bytes to the AIFF, AU and WAVE header readers as a memory
// file, and checks that whatever a reader accepts lies inside the file: the
// samples it reports start and end within the bytes given. Built by
// scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/files/io/sndfile.h"
#include "core/files/io/sysfile.h"
#include "core/kernel/memory/sysmem.h"
#include "quiet_start.h"

namespace {

void check(const t_sndfileinfo &info, size_t size)
{
    if (info.offset < 0 || info.length < 0 || (size_t)info.offset + (size_t)info.length > size)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    std::vector<char> bytes(data, data + size);   // exactly the input's size
    t_filehandle f = nullptr;
    if (sysfile_openptrsize(bytes.data(), (long)size, 0, &f) != 0)
        return 0;
    t_sndfileinfo info;
    char *inst = nullptr, *marker = nullptr;
    if (aiff_parse(f, &info, &inst, &marker) == 0)
        check(info, size);
    sysmem_freeptr(inst);
    sysmem_freeptr(marker);
    if (au_parse(f, &info) == 0)
        check(info, size);
    if (wave_parse(f, &info) == 0)
        check(info, size);
    sysfile_close(f);
    return 0;
}
