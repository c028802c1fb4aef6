// fuzz: -max_len=4096
// Feeds arbitrary bytes to the plug-in's PPM reader as a file on disk: it
// must answer null or a whole depth-4 record whose every pixel came from
// the file (alpha 255), and never read or write past its buffers. Built by
// scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "vtr.jpentagfixed/image.h"

namespace {

const std::string &input_path()
{
    static const std::string path = [] {
        const char *tmp = getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/ppm_fuzz_" + std::to_string(getpid()) + ".ppm";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *f = fopen(input_path().c_str(), "wb");
    if (!f)
        abort();
    fwrite(data, 1, size, f);
    fclose(f);
    fflush(stdout);
    image *im = read_ppm(input_path().c_str());
    if (im) {
        const size_t pixels = size_t(im->width) * size_t(im->height);
        if (im->depth != 4 || im->width <= 0 || im->height <= 0 || pixels * 3 > size)
            abort();
        for (size_t p = 0; p < pixels; ++p)
            if (im->data[4 * p] != 255)
                abort();
    }
    image_delete(im);
    unlink(input_path().c_str());
    return 0;
}
