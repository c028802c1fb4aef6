// Each box's extension: its video object, its dump outlet, its own
// matrices made from the video class's description, the inlets and outlets
// they pass through, and the creation arguments applied to them.
#include "ruvola/zun_ruv.h"

#include <memory>
#include <unordered_map>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/messages/proxy.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "ruvola/ruvola_internal.h"

namespace ruvola {

namespace {

// The class extension of each box class, by the method list its boxes point into.
std::unordered_map<const t_messlist *, Classex *> &box_classes()
{
    // Entries are added by zun_ruv_obex_new and never removed; the pointers stay valid because
    // classexes() keeps its extensions for the life of the process.
    static std::unordered_map<const t_messlist *, Classex *> classes;
    return classes;
}

// The offset counts bytes from the start of the box's record, hence the cast to char *. The result
// is the address of the pointer, so callers can both read and replace it.
Obex **slot(void *x, const Classex *cex) { return reinterpret_cast<Obex **>(static_cast<char *>(x) + cex->oboffset); }

bool is_attr_name(const t_atom &a) { return atom_gettype(&a) == ATOMTYPE_SYMBOL && atom_getsym(&a)->s_name[0] == '@'; }

} // namespace

// Goes from the box's method list to its class extension, and from there to the offset of the
// pointer. Null or an object of another class is reported; a box whose extension was already freed
// gives null without a report.
Obex *obex_of(void *x)
{
    auto *o = static_cast<t_object *>(x);
    auto found = o ? box_classes().find(o->o_messlist) : box_classes().end();
    if (found == box_classes().end()) {
        object_error(o, "not a box of the video extension");
        return nullptr;
    }
    return *slot(x, found->second);
}

} // namespace ruvola

using ruvola::Obex;

void *zun_ruv_obex_new(void *c, t_symbol *ruvclass)
{
    ruv_init();
    // Finds nothing until zun_ruv_classex_mop_wrap or zun_ruv_classex_standard_wrap has given the
    // class extension its video class name.
    ruvola::Classex *cex = ruvola::classex_for(ruvclass);
    if (!c || !cex) {
        error("zun_ruv_obex_new: no box class for %s", ruvclass ? ruvclass->s_name : "(none)");
        return nullptr;
    }
    auto *x = static_cast<t_object *>(newobject(static_cast<t_messlist *>(c)));
    if (!x)
        return nullptr;
    auto obex = std::make_unique<Obex>();
    obex->cex = cex;
    // Has to precede any obex_of on this box, which reads this entry. Later boxes with the same
    // method list overwrite it.
    ruvola::box_classes()[x->o_messlist] = cex;
    *ruvola::slot(x, cex) = obex.release();   // freed by zun_ruv_obex_free
    return x;
}

void zun_ruv_obex_free(void *x)
{
    Obex *o = ruvola::obex_of(x);
    if (!o)
        return;
    *ruvola::slot(x, o->cex) = nullptr;
    // Deletes the record alone. Its matrices and proxies are plain pointers, so zun_ruv_mop_free
    // must run earlier: once the slot is null it returns without freeing them.
    std::unique_ptr<Obex> owned(o);
}

t_ruv_err zun_ruv_obex_ruvob_set(void *x, void *ruvob)
{
    Obex *o = ruvola::obex_of(x);
    if (!o)
        return -1;
    o->ruvob = static_cast<t_object *>(ruvob);
    return 0;
}

void *zun_ruv_obex_ruvob_get(void *x)
{
    Obex *o = ruvola::obex_of(x);
    return o ? o->ruvob : nullptr;
}

// Null is accepted: attribute answers are then not sent.
t_ruv_err zun_ruv_obex_dumpout_set(void *x, void *outlet)
{
    Obex *o = ruvola::obex_of(x);
    if (!o)
        return -1;
    o->dumpout = static_cast<t_outlet *>(outlet);
    return 0;
}

void *zun_ruv_obex_dumpout_get(void *x)
{
    Obex *o = ruvola::obex_of(x);
    return o ? o->dumpout : nullptr;
}

// Needs the video object set first, and refuses a second set-up until zun_ruv_mop_free has
// released the first.
t_ruv_err zun_ruv_mop_setup(void *x)
{
    Obex *o = ruvola::obex_of(x);
    if (!o || !o->ruvob || o->mop)
        return -1;
    void *description = class_adornment_get(object_class(o->ruvob), _ruv_sym_ruv_mop);
    if (!ruvola::is_mop(description)) {
        object_error(static_cast<t_object *>(x), "%s has no matrix description", object_classname(o->ruvob)->s_name);
        return -1;
    }
    o->mop = ruvola::mop_setup_new(static_cast<ruvola::Mop *>(description));
    return o->mop ? 0 : -1;
}

t_ruv_err zun_ruv_mop_inputs(void *x)
{
    Obex *o = ruvola::obex_of(x);
    if (!o || !o->mop || !o->proxies.empty())
        return -1;
    // Each proxy goes in front of those made before it: the highest first.
    o->proxies.assign(size_t(o->mop->ninputs > 1 ? o->mop->ninputs - 1 : 0), nullptr);
    // Input n is kept at index n - 1, and inlet 0 is the box's own. With three inputs, proxy 2 is
    // made, then proxy 1. They share inletnum inside the extension, which must therefore outlive
    // them.
    for (long n = o->mop->ninputs - 1; n >= 1; --n)
        o->proxies[size_t(n - 1)] = proxy_new(x, n, &o->inletnum);
    return 0;
}

t_ruv_err zun_ruv_mop_outputs(void *x)
{
    Obex *o = ruvola::obex_of(x);
    if (!o || !o->mop || !o->outlets.empty())
        return -1;
    o->outlets.assign(size_t(o->mop->noutputs), nullptr);
    // Made from the last output to the first, since each new outlet lands left of the earlier
    // ones: output 1 ends up leftmost.
    for (long n = o->mop->noutputs; n >= 1; --n)
        o->outlets[size_t(n - 1)] = outlet_new(x, "ruv_matrix");
    return 0;
}

t_ruv_err zun_ruv_mop_matrix_args(void *x, long argc, t_atom *argv)
{
    Obex *o = ruvola::obex_of(x);
    if (!o || !o->mop)
        return -1;
    const long plain = attr_args_offset(short(argc), argv);
    t_ruv_matrix_info info;
    ruv_matrix_info_default(&info);
    // Counts accepted dimensions from zero: "320 foo 240" reports argument 2 and gives 320 x 240.
    // If none is accepted, the matrices keep their dimensions.
    info.dimcount = 0;
    for (long k = 0; k < plain; ++k) {
        const short type = atom_gettype(argv + k);
        if ((type != ATOMTYPE_LONG && type != ATOMTYPE_FLOAT) || atom_getlong(argv + k) < 1 ||
            info.dimcount == RUV_MATRIX_MAX_DIMCOUNT) {
            object_error(static_cast<t_object *>(x), "bad matrix argument %ld", k + 1);
            continue;
        }
        info.dim[info.dimcount++] = atom_getlong(argv + k);
    }
    if (info.dimcount == 0)
        return 0;
    for (long n = 0; n < o->mop->noutputs; ++n) {
        ruvola::MopIo *io = o->mop->outputs[n];
        // Type and planes come from each output, so the arguments change dimensions only. A
        // refused output is reported and the others still get theirs.
        info.type = io->type;
        info.planecount = io->planecount;
        if (ruvola::matrix_setinfo(io->matrix, &info) != 0)
            object_error(static_cast<t_object *>(x), "matrix arguments refused");
    }
    return 0;
}

t_ruv_err zun_ruv_attr_args(void *x, short argc, t_atom *argv)
{
    Obex *o = ruvola::obex_of(x);
    if (!o || !o->ruvob)
        return -1;
    // At the top of each pass i stands on an "@name". For "@size 3 4 @on", the first pass takes
    // two values from start and stops at "@on"; the second finds none and reports it.
    for (long i = attr_args_offset(argc, argv); i < argc;) {
        t_symbol *name = gensym(atom_getsym(argv + i)->s_name + 1);
        const long start = ++i;
        while (i < argc && !ruvola::is_attr_name(argv[i]))
            ++i;
        // By now i is past the group's values, so an unknown name skips them too.
        if (!object_attr_get(o->ruvob, name))
            object_error(static_cast<t_object *>(x), "\"%s\" is not a valid attribute argument", name->s_name);
        else if (i == start)
            object_error(static_cast<t_object *>(x), "@%s: no value", name->s_name);
        else
            object_attr_setvalueof(o->ruvob, name, i - start, argv + start);
    }
    return 0;
}

t_ruv_err zun_ruv_mop_outputmatrix(void *x)
{
    Obex *o = ruvola::obex_of(x);
    // The test for empty outlets also covers a description without outputs, where outputs[0] below
    // would not exist.
    if (!o || !o->mop || o->outlets.empty() || !o->outlets[0])
        return -1;
    t_symbol *space = nullptr, *name = nullptr;
    // Receivers look the matrix up by name, so an unregistered one is not sent.
    if (object_findregisteredbyptr(&space, &name, o->mop->outputs[0]->matrix) != 0 || !name)
        return -1;
    t_atom a;
    atom_setsym(&a, name);
    outlet_anything(o->outlets[0], _ruv_sym_ruv_matrix, 1, &a);
    return 0;
}

void *zun_ruv_mop_getmop(void *x)
{
    Obex *o = ruvola::obex_of(x);
    return o ? o->mop : nullptr;
}

// Copes with a partly built box: missing proxies and a missing set-up are skipped, and a repeated
// call finds nothing left to free.
void zun_ruv_mop_free(void *x)
{
    Obex *o = ruvola::obex_of(x);
    if (!o)
        return;
    for (void *p : o->proxies)
        if (p)
            object_free(p);
    o->proxies.clear();
    if (o->mop)
        object_free(o->mop);
    o->mop = nullptr;
    o->outlets.clear();   // the box's own: freed with it
}
