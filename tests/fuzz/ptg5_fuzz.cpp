// fuzz: -max_len=8192
// Runs the marker detector over small frames of arbitrary bytes: the first
// four bytes choose the width (8 to 71), the height (8 to 71), grey or
// colour and switch 10, the rest are the pixels (repeated to fill the
// frame). The count must stay within the result limit and nothing may be
// read or written past a buffer. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vtr.jpentagfixed/markerlib/ptg5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace nmspce_ptg5;
    if (size < 5)
        return 0;
    const int width = 8 + data[0] % 64, height = 8 + data[1] % 64;
    const char colour = data[2] & 1;
    const size_t bytes = size_t(width) * size_t(height) * (colour ? 3 : 1);
    std::vector<unsigned char> frame(bytes);
    for (size_t i = 0; i < bytes; ++i)
        frame[i] = data[4 + i % (size - 4)];
    static int set_width = 0, set_height = 0;
    if (width != set_width || height != set_height) {
        if (init_ptg5(width, height, 3) != 0)
            abort();
        set_width = width;
        set_height = height;
    }
    pentag_set_switch(10, static_cast<char>(data[3] & 1));
    ptg5_set_filtering_mode(static_cast<char>((data[3] >> 1) & 1));
    std::vector<int> ids(PTG5_MAX_RESULTS);
    std::vector<double> a(9 * size_t(PTG5_MAX_RESULTS));
    const size_t n = PTG5_MAX_RESULTS;
    int count = -1;
    ptg5_find_marker(frame.data(), colour, ids.data(), &a[0], &a[n], &a[2 * n], &a[3 * n], &a[4 * n], &a[5 * n],
                     &a[6 * n], &a[7 * n], &a[8 * n], &count);
    if (count < 0 || count > PTG5_MAX_RESULTS)
        abort();
    return 0;
}
