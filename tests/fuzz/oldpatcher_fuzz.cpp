// fuzz: -max_len=65536
// Loads arbitrary bytes as an old-format patcher held in memory: with an
// even first byte the rest is old patcher text, with an odd one a binary
// patcher image. Its messages are evaluated as a file's are, its load-bang
// pass run and one tick of the main thread; what it makes is then freed.
// Whatever the bytes hold must be refused or run without a fault, a hang or
// a leak. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/documents/lowload.h"
#include "core/files/io/filetype.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/object.h"
#include "core/shell/tick.h"
#include "quiet_start.h"

namespace {

void *load_text(const uint8_t *data, size_t size)
{
    // The text in a handle of exactly its size, as a file's text is read.
    t_handle h = sysmem_newhandle((long)size);
    if (!h)
        return nullptr;
    if (size)
        memcpy(*h, data, size);
    void *x = memload_type(h, (long)size, "fuzz.pat", FOURCC('T', 'E', 'X', 'T'), 0, nullptr);
    sysmem_freehandle(h);
    return x;
}

void *load_binary(const uint8_t *data, size_t size)
{
    char *block = sysmem_newptr((long)size);
    if (!block && size)
        return nullptr;
    if (size)
        memcpy(block, data, size);
    void *x = memload(block, (long)size, 0, nullptr);
    sysmem_freeptr(block);
    return x;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    if (size < 1)
        return 0;
    void *x = data[0] % 2 == 0 ? load_text(data + 1, size - 1) : load_binary(data + 1, size - 1);
    zun_tick();
    if (x)
        object_free(x);
    zun_tick();
    return 0;
}
