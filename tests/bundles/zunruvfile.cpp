/* Matrices from and to image files for the program's tests, built as the
   external bundle zunruvfile.zno against the API stub library, the video
   extension's stand-in and the plug-in's image records. Its box
   "zunruvfile read FILE..." reads binary colour frames (PPM) into matrices
   of four char planes (alpha 255, red, green, blue) and on each bang sends
   the next one, as "ruv_matrix NAME", out of its outlet (the last again
   and again once all were sent). "zunruvfile write PREFIX" writes each
   matrix it is sent to PREFIX_N.ppm (N from 1) and posts "zunruvfile:
   wrote PATH". A file that cannot be read or written is posted. */
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/kernel.h"
#include "ruvola/ruvola.h"
#include "vtr.jpentagfixed/image.h"

namespace {

constexpr int k_max_files = 8;

struct t_zunruvfile {
    t_object ob;
    t_outlet *out;
    bool writing;
    t_symbol *files[k_max_files];   // to read, or the prefix to write to
    void *matrices[k_max_files];
    int count, next, written;
};

t_class *s_class;

void *matrix_from(const image *im)
{
    t_ruv_matrix_info info;
    ruv_matrix_info_default(&info);
    info.dim[0] = im->width;
    info.dim[1] = im->height;
    void *m = ruv_object_new(_ruv_sym_ruv_matrix, &info);
    char *data = nullptr;
    ruv_object_method(m, _ruv_sym_getdata, &data);
    if (!data) {
        ruv_object_free(m);
        return nullptr;
    }
    memcpy(data, im->data, size_t(im->width) * size_t(im->height) * 4);
    ruv_object_register(m, nullptr);
    return m;
}

void *zunruvfile_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_zunruvfile *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->out = outlet_new(x, "ruv_matrix");
    x->writing = ac > 0 && atom_getsym(av) == gensym("write");
    x->count = x->next = x->written = 0;
    for (long i = 1; i < ac && x->count < k_max_files; ++i) {
        t_symbol *file = atom_getsym(av + i);
        image *im = x->writing ? nullptr : read_ppm(file->s_name);
        if (!x->writing && !im) {
            post("zunruvfile: can't read %s", file->s_name);
            continue;
        }
        x->files[x->count] = file;
        x->matrices[x->count] = im ? matrix_from(im) : nullptr;
        ++x->count;
        image_delete(im);
    }
    return x;
}

void zunruvfile_free(t_zunruvfile *x)
{
    for (int i = 0; i < x->count; ++i)
        ruv_object_free(x->matrices[i]);
}

void zunruvfile_bang(t_zunruvfile *x)
{
    if (x->writing || !x->count)
        return;
    t_symbol *name = nullptr, *space = nullptr;
    object_findregisteredbyptr(&space, &name, x->matrices[x->next]);
    if (x->next + 1 < x->count)
        ++x->next;
    t_atom a;
    atom_setsym(&a, name);
    outlet_anything(x->out, gensym("ruv_matrix"), 1, &a);
}

void zunruvfile_matrix(t_zunruvfile *x, t_symbol *, long ac, t_atom *av)
{
    void *m = ac > 0 ? ruv_object_findregistered(atom_getsym(av)) : nullptr;
    if (!x->writing || !x->count || !m)
        return;
    t_ruv_matrix_info info;
    ruv_object_method(m, _ruv_sym_getinfo, &info);
    char *data = nullptr;
    ruv_object_method(m, _ruv_sym_getdata, &data);
    const std::string path = std::string(x->files[0]->s_name) + "_" + std::to_string(++x->written) + ".ppm";
    image *im = static_cast<image *>(calloc(1, sizeof(image)));
    image_create(im, int(info.dim[0]), int(info.dim[1]), 4);
    bool ok = im->data && info.planecount == 4 && info.type == _ruv_sym_char && data;
    if (ok) {
        memcpy(im->data, data, size_t(info.dim[0]) * size_t(info.dim[1]) * 4);
        ok = write_ppm(im, path.c_str()) == 0;
    }
    image_delete(im);
    post(ok ? "zunruvfile: wrote %s" : "zunruvfile: can't write %s", path.c_str());
}

} // namespace

extern "C" __attribute__((visibility("default"))) int main(void)
{
    t_class *c = class_new("zunruvfile", (method)zunruvfile_new, (method)zunruvfile_free, sizeof(t_zunruvfile), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunruvfile_bang, "bang", 0);
    class_addmethod(c, (method)zunruvfile_matrix, "ruv_matrix", ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
    s_class = c;
    return 0;
}
