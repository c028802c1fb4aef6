// fuzz: -max_len=16384
// Drives the overlay compositor with arbitrary frame and overlay sizes,
// settings and marker homographies: each input sets the compositor up for
// its frame (when the size changed), runs one frame of four overlays on its
// pixels, then draws each overlay through a homography of its own. Frame,
// output and overlays are buffers of exactly their size, so that a read or
// write past any of them is caught. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vtr.jpentagfixed/pentag.h"
#include "vtr.jpentagfixed/pentag_process.h"

namespace {

constexpr int k_overlays = 4;

// Reads the input front to back; past its end, zeros.
struct Reader {
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    float real()
    {
        uint32_t bits = 0;
        for (int k = 0; k < 4; ++k)
            bits |= uint32_t(byte()) << (8 * k);
        float f;
        memcpy(&f, &bits, sizeof f);
        return f;
    }
    int small_signed() { return int(int8_t(byte())); }
};

struct Overlay {
    int id, width, height;
    float height_above, xscaling, yscaling, xoffset, yoffset;
    float F[9];
    std::vector<unsigned char> pixels;
};

int g_width = 0, g_height = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in{data, size};
    const int width = 1 + in.byte() % 96, height = 1 + in.byte() % 96;
    const uint8_t switches = in.byte();
    const int aspect = in.small_signed();
    const int chroma[4] = {in.small_signed() * 3, in.small_signed() * 3, in.small_signed() * 3, in.small_signed()};
    Overlay overlays[k_overlays];
    for (Overlay &o : overlays) {
        const uint8_t id = in.byte();
        o.id = id == 255 ? -1 : id % 48;
        o.width = 1 + in.byte() % 48;
        o.height = 1 + in.byte() % 48;
        o.height_above = in.real();
        o.xscaling = in.real();
        o.yscaling = in.real();
        o.xoffset = in.real();
        o.yoffset = in.real();
        for (float &f : o.F)
            f = in.real();
        o.pixels.resize(size_t(o.width) * size_t(o.height) * 4);
        for (unsigned char &p : o.pixels)
            p = in.byte();
    }
    std::vector<unsigned char> frame(size_t(width) * size_t(height) * 4), out(frame.size());
    for (size_t k = 0; k < frame.size(); ++k)
        frame[k] = in.size > in.at ? in.data[in.at + k % (in.size - in.at)] : 0;

    if (width != g_width || height != g_height || !pPTG5) {
        vek_pentag_close();
        if (vek_pentag_init(width, height, 4, k_overlays) != 0)
            abort();
        g_width = width;
        g_height = height;
    }
    vek_pentag_use_antialiasing(switches & 1);
    vek_pentag_use_alphablending(switches & 2);
    vek_pentag_set_correct_aspect_ratio(aspect);
    vek_pentag_set_chromakey_color(chroma[0], chroma[1], chroma[2], chroma[3]);
    const unsigned char *pointers[k_overlays];
    for (int i = 0; i < k_overlays; ++i) {
        const Overlay &o = overlays[i];
        vek_pentag_set_marker_id(i, o.id);
        vek_pentag_set_overlay_image_parameters(i, o.height_above, o.xscaling, o.yscaling, o.xoffset, o.yoffset,
                                                o.width, o.height, 4);
        pointers[i] = o.pixels.data();
    }
    vek_pentag_process_overlay_images(out.data(), frame.data(), pointers, 1 + switches % k_overlays,
                                      char(switches & 4));
    for (int i = 0; i < k_overlays; ++i) {
        pentag_draw_overlay(out.data(), pointers[i], i, overlays[i].F);
        int found = 0, x = 0, y = 0, area = 0;
        vek_pentag_get_marker_status(i, &found, &x, &y, &area);
        if (found != 0 && found != 1)
            abort();
    }
    fflush(stdout);
    return 0;
}
