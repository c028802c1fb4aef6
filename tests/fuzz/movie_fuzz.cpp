// fuzz: -max_len=65536
// Reads arbitrary bytes as a movie file through the picture importer's movie
// reader over in-memory I/O (the demuxers it allows, the bounds on sizes and
// packets), taking the first frame and the last. It must answer 0 with a
// picture of the size it reports, or an error code, and never read or write
// outside what it holds. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/shell/startup.h"
#include "jpatcherlib/graphics/images/qtimage_runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (zun_startup(), true);
    (void)started;
    for (double ms : {0.0, 1e9}) {
        QtiMovieRequest request;
        request.ms = ms;
        request.alpha_first = ms == 0;
        QtiPicture out;
        long err = qti_movie_frame_from_memory(data, size, request, out);
        if (err == 0 && (!qti_size_allowed(out.width, out.height) ||
                         out.pixels.size() != (size_t)out.width * (size_t)out.height * 4))
            abort();
    }
    return 0;
}
