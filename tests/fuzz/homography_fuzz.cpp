// fuzz: -max_len=8192
// Feeds arbitrary bytes to the marker library's homography file reader, as
// a file on disk: it must answer 0 or 1, close the file, and never write
// past its line and field buffers, however long the lines and fields or
// whatever the line ends. The same bytes go through the field splitter
// into guarded buffers. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "vtr.jpentagfixed/markerlib/homography.h"

namespace {

constexpr size_t k_guard = 64;
constexpr char k_fill = 0x5a;

// A field buffer with a guard after it, to see writes past its end.
struct Field {
    char bytes[nmspce_ptg5::READ_FIELD_SIZE + k_guard];
    Field() { memset(bytes, k_fill, sizeof bytes); }
    void check() const
    {
        for (size_t i = nmspce_ptg5::READ_FIELD_SIZE; i < sizeof bytes; i++)
            if (bytes[i] != k_fill)
                abort();
    }
};

const std::string &input_path()
{
    static const std::string path = [] {
        const char *tmp = getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/homography_fuzz_" + std::to_string(getpid()) + ".txt";
    }();
    return path;
}

void read_as_file(const uint8_t *data, size_t size)
{
    FILE *f = fopen(input_path().c_str(), "wb");
    if (!f)
        abort();
    fwrite(data, 1, size, f);
    fclose(f);
    nmspce_ptg5::homography_s H{};
    int result = nmspce_ptg5::read_homography(input_path().c_str(), &H);
    if ((result != 0 && result != 1) || nmspce_ptg5::READ_LINE_IN != nullptr)
        abort();
    remove(input_path().c_str());
}

void split(const uint8_t *data, size_t size)
{
    std::string line(reinterpret_cast<const char *>(data), size);
    line = line.substr(0, line.find('\0'));
    Field e[9];
    int n = nmspce_ptg5::break_line(line.c_str(), e[0].bytes, e[1].bytes, e[2].bytes, e[3].bytes, e[4].bytes,
                                    e[5].bytes, e[6].bytes, e[7].bytes, e[8].bytes);
    if (n < 1 || n > 9)
        abort();
    for (const Field &f : e)
        f.check();
    Field word;
    char c = 0;
    nmspce_ptg5::break_line_first_element(line.data(), word.bytes);
    word.check();
    nmspce_ptg5::break_line_first_char(line.data(), &c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    read_as_file(data, size);
    split(data, size);
    return 0;
}
