/* A plug-in class for the marker detector in the real program, built as
   the external bundle zunptg5test.zno against the marker library, the
   plug-in's image records and the API stub library only. Its box
   "zunptg5test" names binary colour frames (PPM) as its arguments; "bang"
   reads each with read_ppm, sets the detector up through the flat entry
   functions for the frame's size, finds its markers and posts
   "zunptg5test: FRAME: N markers" followed by one line per result,
   "zunptg5test: id NUMBER centre X,Y" (the mean of the four corners). A
   frame that cannot be read posts "zunptg5test: can't read FRAME". */
#include "core/kernel/kernel.h"

#include <vector>

#include "vtr.jpentagfixed/image.h"
#include "vtr.jpentagfixed/markerlib/ptg5_entry.h"

namespace {

constexpr int k_max_frames = 8;
constexpr int k_room = 1024;

struct t_zunptg5test {
    t_object ob;
    int num_frames;
    t_symbol *frames[k_max_frames];
};

t_class *s_zunptg5test_class;

// Finds and posts the markers of one frame read as alpha, red, green, blue.
void find_markers(const char *name, const image *im)
{
    if (init_ptg5(im->width, im->height, 3) != 0) {
        post("zunptg5test: can't set up for %s", name);
        close_ptg5();
        return;
    }
    const size_t pixels = size_t(im->width) * size_t(im->height);
    std::vector<unsigned char> rgb(pixels * 3);
    for (size_t p = 0; p < pixels; ++p)
        for (int c = 0; c < 3; ++c)
            rgb[3 * p + size_t(c)] = im->data[4 * p + size_t(c) + 1];
    std::vector<int> ids(k_room);
    std::vector<double> a(9 * size_t(k_room));
    double *x[4] = {&a[0], &a[2 * k_room], &a[4 * k_room], &a[6 * k_room]};
    double *y[4] = {&a[k_room], &a[3 * k_room], &a[5 * k_room], &a[7 * k_room]};
    int count = 0;
    ptg5_find_marker(rgb.data(), 1, ids.data(), x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], &a[8 * k_room],
                     &count);
    post("zunptg5test: %s: %d markers", name, count);
    for (int m = 0; m < count; ++m) {
        const double cx = (x[0][m] + x[1][m] + x[2][m] + x[3][m]) / 4, cy = (y[0][m] + y[1][m] + y[2][m] + y[3][m]) / 4;
        post("zunptg5test: id %d centre %.1f,%.1f", ids[size_t(m)], cx, cy);
    }
    close_ptg5();
}

void *zunptg5test_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_zunptg5test *>(object_alloc(s_zunptg5test_class));
    if (!x)
        return nullptr;
    x->num_frames = 0;
    for (long i = 0; i < ac && x->num_frames < k_max_frames; ++i)
        x->frames[x->num_frames++] = atom_getsym(av + i);
    return x;
}

void zunptg5test_bang(t_zunptg5test *x)
{
    for (int i = 0; i < x->num_frames; ++i) {
        const char *name = x->frames[i]->s_name;
        image *im = read_ppm(name);
        if (!im)
            post("zunptg5test: can't read %s", name);
        else
            find_markers(name, im);
        image_delete(im);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int main(void)
{
    t_class *c = class_new("zunptg5test", (method)zunptg5test_new, nullptr, sizeof(t_zunptg5test), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunptg5test_bang, "bang", 0);
    class_register(gensym("box"), c);
    s_zunptg5test_class = c;
    return 0;
}
