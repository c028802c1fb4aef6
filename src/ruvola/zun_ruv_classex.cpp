// Class extensions of box classes: made while the bundle's entry installs
// the box class, they add the box's two messages to it. A matrix named at
// an inlet goes through that input's procedure into the box's own matrix
// (and at the leftmost inlet runs a frame); any other message names an
// attribute of the box's video object, to set or, with "get" before it,
// to answer from the dump outlet.
#include "ruvola/zun_ruv.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/messages/proxy.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "ruvola/ruvola_internal.h"

namespace ruvola {

namespace {

// Every class extension made, for the process's life, as the classes they serve.
std::vector<std::unique_ptr<Classex>> &classexes()
{
    static std::vector<std::unique_ptr<Classex>> all;
    return all;
}

void box_matrix(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    Obex *o = obex_of(x);
    if (!o)
        return;
    if (!o->mop) {
        object_error(x, "no matrices set up");
        return;
    }
    const long inlet = proxy_getinlet(x);
    t_symbol *name = argc > 0 ? atom_getsym(argv) : nullptr;
    void *matrix = ruv_object_findregistered(name);
    if (!is_matrix(matrix)) {
        object_error(x, "ruv_matrix: no matrix named %s", name && *name->s_name ? name->s_name : "(none)");
        return;
    }
    if (inlet < 0 || inlet >= o->mop->ninputs)
        return;
    MopIo *io = o->mop->inputs[inlet];
    const t_ruv_ioproc proc = io->ioproc ? io->ioproc : ruv_mop_ioproc_copy_adapt;
    if (t_ruv_err err = proc(o->mop, io, matrix)) {
        ruv_error_code(x, err);
        return;
    }
    if (inlet == 0)
        box_frame(x, o);
}

void answer(t_object *x, Obex *o, t_symbol *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(o->ruvob, attr, &ac, &av) == 0 && o->dumpout)
        outlet_anything(o->dumpout, attr, short(ac), av);
    sysmem_freeptr(av);
}

void box_anything(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    Obex *o = obex_of(x);
    if (!o || !o->ruvob)
        return;
    if (!strncmp(s->s_name, "get", 3) && s->s_name[3]) {
        t_symbol *attr = gensym(s->s_name + 3);
        if (object_attr_get(o->ruvob, attr)) {
            answer(x, o, attr);
            return;
        }
    }
    if (!object_attr_get(o->ruvob, s)) {
        object_error(x, "doesn't understand \"%s\"", s->s_name);
        return;
    }
    if (argc < 1) {
        object_error(x, "%s: no value", s->s_name);
        return;
    }
    object_attr_setvalueof(o->ruvob, s, argc, argv);
}

} // namespace

Classex *classex_for(t_symbol *ruvclass)
{
    for (auto it = classexes().rbegin(); it != classexes().rend(); ++it)
        if ((*it)->ruvclass == ruvclass)
            return it->get();
    return nullptr;
}

void box_frame(t_object *x, Obex *o)
{
    if (o->cex->mproc) {
        o->cex->mproc(x, o->mop);
        return;
    }
    const auto err = t_ruv_err(ruv_object_method(o->ruvob, _ruv_sym_matrix_calc, o->mop->inputlist, o->mop->outputlist));
    if (err)
        ruv_error_code(x, err);
    else
        zun_ruv_mop_outputmatrix(x);
}

} // namespace ruvola

using ruvola::Classex;

void *zun_ruv_classex_setup(long oboffset)
{
    ruv_init();
    if (oboffset < long(sizeof(t_object)))
        return nullptr;
    auto cex = std::make_unique<Classex>();
    cex->oboffset = oboffset;
    ruvola::classexes().push_back(std::move(cex));
    return ruvola::classexes().back().get();
}

t_ruv_err zun_ruv_classex_mop_wrap(void *cex, void *vclass, long flags)
{
    auto *c = static_cast<Classex *>(cex);
    if (!c || !vclass)
        return -1;
    c->ruvclass = class_nameget(static_cast<t_class *>(vclass));
    c->mopflags |= flags;
    if (!c->mop_wrapped)
        addmess(reinterpret_cast<method>(ruvola::box_matrix), "ruv_matrix", ATOMTYPE_GIMME, 0);
    c->mop_wrapped = true;
    return 0;
}

t_ruv_err zun_ruv_classex_standard_wrap(void *cex, void *vclass, long flags)
{
    auto *c = static_cast<Classex *>(cex);
    if (!c || !vclass)
        return -1;
    c->ruvclass = class_nameget(static_cast<t_class *>(vclass));
    c->standardflags |= flags;
    if (!c->standard_wrapped)
        addmess(reinterpret_cast<method>(ruvola::box_anything), "anything", ATOMTYPE_GIMME, 0);
    c->standard_wrapped = true;
    return 0;
}

t_ruv_err zun_ruv_classex_mop_mproc(void *cex, void *vclass, t_zun_ruv_mproc mproc)
{
    auto *c = static_cast<Classex *>(cex);
    if (!c)
        return -1;
    c->mproc = mproc;
    return 0;
}
