// fuzz: -max_len=65536
// Loads arbitrary bytes as a JSON patcher document held in memory, as a
// dropped file is loaded: parsed, built box by box and cord by cord, its
// load-bang pass run and one tick of the main thread; the patcher it makes
// is then freed. Whatever the text holds must be refused or run without a
// fault, a hang or a leak. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/documents/lowload.h"
#include "core/kernel/objects/object.h"
#include "core/shell/tick.h"
#include "quiet_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    // The text and the zero byte the reader expects after it, in a block of
    // exactly that size, so that a read past its end is caught.
    std::unique_ptr<char[]> text(new char[size + 1]);
    memcpy(text.get(), data, size);
    text[size] = 0;
    void *patcher = lowload_jpatcher_frombuffer(text.get(), (long)size);
    zun_tick();
    if (patcher)
        object_free(patcher);
    zun_tick();
    return 0;
}
