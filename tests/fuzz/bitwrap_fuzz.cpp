// fuzz: -max_len=4096
// Drives the resampler with arbitrary sizes, row bytes, plane counts,
// filters and pixels: each buffer is allocated to exactly its rows, so that
// any read or write outside it stops the run under AddressSanitizer. It must
// answer 0 or -1, and leave the destination untouched when it answers -1.
// Built by scripts/fuzz.sh.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/shell/startup.h"
#include "jpatcherlib/graphics/bitwrap/bitwrap.h"

namespace {

struct Reader {
    const uint8_t *p;
    size_t n;
    uint8_t byte() { return n ? (n--, *p++) : 0; }
};

double s_support = 1.0;
double callers_filter(double x)
{
    return std::fabs(x) < s_support ? std::cos(x) : 0.0;
}

const t_bitwrap_filter k_filters[] = {bitwrap_box_filter,      bitwrap_triangle_filter, bitwrap_bell_filter,
                                      bitwrap_bspline_filter,  bitwrap_mitchell_filter, bitwrap_lanczos3_filter,
                                      bitwrap_filter_filter,   callers_filter,          nullptr};

// A side of 1 to 96, with the small ones likelier.
long side(Reader &r)
{
    uint8_t b = r.byte();
    return b < 128 ? 1 + b % 8 : 1 + b % 96;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (zun_startup(), true);   // the filters' tables among the rest
    (void)started;
    Reader r{data, size};
    long sw = side(r), sh = side(r), dw = side(r), dh = side(r);
    // Row bytes: the pixels' own length, more, or (refused) less.
    auto rowbytes = [&](long w) { return w * 4 + ((long)(int8_t)r.byte() % 17); };
    long srb = rowbytes(sw), drb = rowbytes(dw);
    uint8_t kinds = r.byte();
    long splanes = kinds & 1 ? 3 : 4, dplanes = kinds & 2 ? 3 : 4;
    long sdepth = kinds & 4 ? 16 : 8, ddepth = kinds & 8 ? 16 : 8;
    t_bitwrap_filter filter = k_filters[r.byte() % (sizeof k_filters / sizeof k_filters[0])];
    s_support = (double)(int8_t)r.byte() / 16.0;   // a caller's filter's support, also negative or 0
    uint8_t fill = r.byte();

    size_t sbytes = srb > 0 ? (size_t)(srb * sh) : 1, dbytes = drb > 0 ? (size_t)(drb * dh) : 1;
    auto *src = (unsigned char *)malloc(sbytes), *dst = (unsigned char *)malloc(dbytes);
    for (size_t i = 0; i < sbytes; i++)
        src[i] = r.byte();
    memset(dst, fill, dbytes);
    t_bitwrap s, d;
    bitwrap_set(&s, src, sw, sh, srb, splanes, sdepth);
    bitwrap_set(&d, dst, dw, dh, drb, dplanes, ddepth);
    long result = bitwrap_interp(&s, &d, filter, s_support);
    if (result != 0 && result != -1)
        abort();
    if (result == -1)
        for (size_t i = 0; i < dbytes; i++)
            if (dst[i] != fill)
                abort();
    free(src);
    free(dst);
    return 0;
}
