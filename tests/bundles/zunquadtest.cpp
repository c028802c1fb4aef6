/* A plug-in class for the tests of the marker library's quad stages in the
   real program, built as the external bundle zunquadtest.zno against the
   marker library and the API stub library only. Its box "zunquadtest" names
   binary grey frames (PGM) as its arguments; "bang" reads each, runs edge
   contours, line grouping and the quad finder at full resolution, drops
   duplicate quads and posts "zunquadtest: FRAME: N quads" followed by one
   line per live quad in the format of quad_list. A frame that cannot be
   read posts "zunquadtest: can't read FRAME". */
#include "core/kernel/kernel.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vtr.jpentagfixed/markerlib/featype0.h"
#include "vtr.jpentagfixed/markerlib/featype0_process.h"
#include "vtr.jpentagfixed/markerlib/featype1.h"

namespace {

constexpr int k_max_frames = 8;
constexpr int k_max_lines = 30000;
constexpr int k_max_quads = 3000;

struct t_zunquadtest {
    t_object ob;
    int num_frames;
    t_symbol *frames[k_max_frames];
};

t_class *s_zunquadtest_class;

struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// Reads a binary PGM of 8-bit greys, or an empty frame.
Frame read_frame(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Frame f;
    in >> magic >> f.width >> f.height >> maxval;
    in.get();
    if (!in || magic != "P5" || maxval != 255 || f.width < 1 || f.height < 1 || f.width > nmspce_ptg5::FEATYPE0_MAX_SIZE ||
        f.height > nmspce_ptg5::FEATYPE0_MAX_SIZE)
        return Frame{};
    f.pixels.resize(size_t(f.width) * size_t(f.height));
    in.read(reinterpret_cast<char *>(f.pixels.data()), std::streamsize(f.pixels.size()));
    return in ? f : Frame{};
}

// Posts each line of quad_list's text.
void post_quads(const std::vector<nmspce_ptg5::quad_s> &quads, int count)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return;
    nmspce_ptg5::quad_list(out, quads.data(), count);
    fclose(out);
    std::string all(text, size);
    free(text);
    for (size_t at = 0, nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1)
        post("%s", all.substr(at, nl - at).c_str());
}

// The three stages over one frame, set up for its size and closed after it.
void find_frame_quads(const char *name, const Frame &f)
{
    using namespace nmspce_ptg5;
    if (init_featype0_find(f.width, f.height) != 0 ||
        init_featype0_process(f.width, f.height, 10, k_max_lines) != 0 ||
        init_featype1_find(f.width, f.height, k_max_lines) != 0) {
        post("zunquadtest: can't set up for %s", name);
        return;
    }
    std::vector<line_s> lines(k_max_lines);
    std::vector<quad_s> quads(k_max_quads);
    int n = featype0_find(f.pixels.data(), f.width, f.height, nullptr, -1, lines.data(), 0, k_max_lines);
    int count = 0;
    featype1_find(lines.data(), n, nullptr, -1, quads.data(), &count);
    quad_remove_duplicates(quads.data(), count, 8.0f, 11.0f);
    int live = 0;
    for (int i = 0; i < count; ++i)
        live += quads[size_t(i)].valid != 0;
    post("zunquadtest: %s: %d quads", name, live);
    post_quads(quads, count);
    close_featype1_find();
    close_featype0_process();
    close_featype0_find();
}

void *zunquadtest_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_zunquadtest *>(object_alloc(s_zunquadtest_class));
    if (!x)
        return nullptr;
    x->num_frames = 0;
    for (long i = 0; i < ac && x->num_frames < k_max_frames; ++i)
        x->frames[x->num_frames++] = atom_getsym(av + i);
    return x;
}

void zunquadtest_bang(t_zunquadtest *x)
{
    for (int i = 0; i < x->num_frames; ++i) {
        const char *name = x->frames[i]->s_name;
        Frame f = read_frame(name);
        if (f.pixels.empty())
            post("zunquadtest: can't read %s", name);
        else
            find_frame_quads(name, f);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int main(void)
{
    t_class *c = class_new("zunquadtest", (method)zunquadtest_new, nullptr, sizeof(t_zunquadtest), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunquadtest_bang, "bang", 0);
    class_register(gensym("box"), c);
    s_zunquadtest_class = c;
    return 0;
}
