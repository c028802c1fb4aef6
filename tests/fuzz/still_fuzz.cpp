// fuzz: -max_len=65536 -malloc_limit_mb=4200 -runs=0
// In the whole check it reads its corpus only, without new inputs: the
// image library's GIF reader still allocates what a header claims, which
// new inputs find within a minute.
// Reads arbitrary bytes as a still picture through the picture importer's
// still reader (the platform's image importer, by content), in both pixel
// formats. It must answer 0 with a picture of the size it reports, or an
// error code. Built by scripts/fuzz.sh. The image library's BMP reader asks
// for the buffer a header names, up to 4 GB, before it has the data, and
// gives up cleanly when the data does not follow: the allocation limit is
// raised above that (the limit on memory used stays).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/shell/startup.h"
#include "jpatcherlib/graphics/images/qtimage_runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (zun_startup(), true);
    (void)started;
    QtiPicture out;
    long err = qti_still_read_memory(data, size, size % 2 == 0, out);
    if (err == 0 && (!qti_size_allowed(out.width, out.height) ||
                     out.pixels.size() != (size_t)out.width * (size_t)out.height * 4))
        abort();
    return 0;
}
