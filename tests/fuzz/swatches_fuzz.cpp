// fuzz: -max_len=16384
// Feeds arbitrary bytes to the swatch store's reader as a swatches file on
// disk: it answers 0 or -1, a failed read leaves every swatch as it was,
// and after any read every swatch is four finite numbers from 0 to 1, so
// that no file can hand a picker a colour outside a colour's range. Built
// by scripts/fuzz.sh.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/files/paths/path.h"
#include "jpatcherlib/views/colourpicker/swatches.h"
#include "quiet_start.h"

namespace {

const std::string &folder()
{
    // The search path takes a full path: the fuzzing script's TMPDIR is
    // relative to the tree.
    static const std::string path = [] {
        const char *tmp = getenv("TMPDIR");
        char *full = realpath(tmp && *tmp ? tmp : "/tmp", nullptr);
        std::string folder = full ? full : "/tmp";
        free(full);
        return folder;
    }();
    return path;
}

bool usable(const t_jrgba &c)
{
    for (double v : {c.red, c.green, c.blue, c.alpha})
        if (!std::isfinite(v) || v < 0 || v > 1)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    static short path = [] {
        short p = 0;
        char name[MAX_FILENAME_CHARS];
        if (path_frompathname(folder().c_str(), &p, name) != 0)
            abort();
        return p;
    }();
    static const std::string name = "swatches_fuzz_" + std::to_string(getpid()) + ".zunswatches";
    FILE *f = fopen((folder() + "/" + name).c_str(), "wb");
    if (!f)
        abort();
    fwrite(data, 1, size, f);
    fclose(f);
    t_jrgba before[SWATCHES_COUNT];
    for (long i = 0; i < SWATCHES_COUNT; i++)
        before[i] = swatches_get(i);
    const t_err err = swatches_read(name.c_str(), path);
    if (err != 0 && err != -1)
        abort();
    for (long i = 0; i < SWATCHES_COUNT; i++) {
        const t_jrgba now = swatches_get(i);
        if (!usable(now))
            abort();
        if (err != 0 && (now.red != before[i].red || now.green != before[i].green || now.blue != before[i].blue ||
                         now.alpha != before[i].alpha))
            abort();
    }
    unlink((folder() + "/" + name).c_str());
    return 0;
}
