// The bundle "vtr.jpentag30": its entry registers the video class and the
// box class, and the box owns one video object, gives it its inlets (the
// frame, then overlays 1 to 30) and outlets (the frame drawn, information,
// dump) and runs it once per frame. The information outlet stays silent:
// the results are read as the video object's attributes.
#include <cstddef>
#include <cstdio>

#include "core/files/search/loader.h"
#include "core/kernel/base/post.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "ruvola/ruvola.h"
#include "vtr.jpentagfixed/vtr_jpentagfixed.h"

namespace {

constexpr size_t k_assist_room = 512;   // what a class may write into an assist text

} // namespace

// The box.
struct _zun_vtr_jpentagfixed {
    t_object ob;
    void *obex;              // the video extension's record of the box
    t_outlet *info_outlet;   // "PTG-5 marker detection information"
};
typedef struct _zun_vtr_jpentagfixed t_zun_vtr_jpentagfixed;

t_messlist *zun_vtr_jpentagfixed_class = nullptr;

void *zun_vtr_jpentagfixed_new(t_symbol *s, long argc, t_atom *argv);
void zun_vtr_jpentagfixed_free(t_zun_vtr_jpentagfixed *x);
void zun_vtr_jpentagfixed_mproc(t_zun_vtr_jpentagfixed *x, void *mop);
void zun_vtr_jpentagfixed_bang(t_zun_vtr_jpentagfixed *x);
void zun_vtr_jpentagfixed_assist(t_zun_vtr_jpentagfixed *x, void *box, long kind, long index, char *s);

extern "C" __attribute__((visibility("default"))) int main(void)
{
    vtr_jpentagfixed_init();
    setup(&zun_vtr_jpentagfixed_class, reinterpret_cast<method>(zun_vtr_jpentagfixed_new),
          reinterpret_cast<method>(zun_vtr_jpentagfixed_free), short(sizeof(t_zun_vtr_jpentagfixed)), nullptr,
          ATOMTYPE_GIMME, 0);
    void *cex = zun_ruv_classex_setup(long(offsetof(t_zun_vtr_jpentagfixed, obex)));
    void *vclass = ruv_class_findbyname(gensym("vtr_jpentag30"));
    zun_ruv_classex_mop_wrap(cex, vclass, 2);
    zun_ruv_classex_mop_wrap(cex, vclass, 0);
    zun_ruv_classex_standard_wrap(cex, vclass, 0);
    addmess(reinterpret_cast<method>(zun_vtr_jpentagfixed_assist), "assist", ATOMTYPE_CANT, 0);
    zun_ruv_classex_mop_mproc(cex, vclass, reinterpret_cast<t_zun_ruv_mproc>(zun_vtr_jpentagfixed_mproc));
    finder_addclass("All Objects", "vtr.jpentag30");
    finder_addclass("Veltrane", "vtr.jpentag30");
    return 0;
}

void *zun_vtr_jpentagfixed_new(t_symbol *, long argc, t_atom *argv)
{
    post("vtr.jpentag30: build 15.1.30");
    auto *x = static_cast<t_zun_vtr_jpentagfixed *>(zun_ruv_obex_new(zun_vtr_jpentagfixed_class, gensym("vtr_jpentag30")));
    if (!x) {
        error("vtr.jpentag30: failed to create a new zun wrapper object");
        return nullptr;
    }
    x->info_outlet = nullptr;
    void *video = ruv_object_new(gensym("vtr_jpentag30"));
    if (!video) {
        error("vtr.jpentag30: could not allocate object");
        freeobject(&x->ob);
        return nullptr;
    }
    zun_ruv_obex_ruvob_set(x, video);
    zun_ruv_obex_dumpout_set(x, outlet_new(x, nullptr));
    x->info_outlet = outlet_new(x, nullptr);
    zun_ruv_mop_setup(x);
    zun_ruv_mop_inputs(x);
    zun_ruv_mop_outputs(x);
    zun_ruv_mop_matrix_args(x, argc, argv);
    zun_ruv_attr_args(x, short(argc), argv);
    return x;
}

void zun_vtr_jpentagfixed_free(t_zun_vtr_jpentagfixed *x)
{
    post("vtr.jpentag30: terminating");
    zun_ruv_mop_free(x);
    ruv_object_free(zun_ruv_obex_ruvob_get(x));
    zun_ruv_obex_free(x);
}

void zun_vtr_jpentagfixed_mproc(t_zun_vtr_jpentagfixed *x, void *mop)
{
    void *outputs = ruv_object_method(mop, _ruv_sym_getoutputlist);
    void *inputs = ruv_object_method(mop, _ruv_sym_getinputlist);
    const auto err = t_ruv_err(t_ptr_int(ruv_object_method(zun_ruv_obex_ruvob_get(x), _ruv_sym_matrix_calc, inputs, outputs)));
    if (err) {
        ruv_error_code(x, err);
        return;
    }
    zun_vtr_jpentagfixed_bang(x);
    zun_ruv_mop_outputmatrix(x);
}

void zun_vtr_jpentagfixed_bang(t_zun_vtr_jpentagfixed *)
{
    // Runs after every frame that succeeded; the results stay in the video object's attributes.
}

void zun_vtr_jpentagfixed_assist(t_zun_vtr_jpentagfixed *, void *, long kind, long index, char *s)
{
    if (!s)
        return;
    s[0] = 0;
    if (index < 0)
        return;
    if (kind == 1) {
        if (index == 0)
            snprintf(s, k_assist_room, "Input video signal");
        else
            snprintf(s, k_assist_room, "Overlay for tag_identifier%ld", index);
        return;
    }
    static const char *const outlets[] = {"Output video signal.", "PTG-5 marker detection information", "dumpout"};
    if (index < 3)
        snprintf(s, k_assist_room, "%s", outlets[index]);
}
