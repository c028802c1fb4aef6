// Matrix-operator descriptions and the set-ups boxes make from them: the
// inputs and outputs with their element type, plane count and input
// procedure, and for a set-up one matrix each, its outputs' matrices
// registered under unique names so that they can pass between boxes.
#include "ruvola/ruv_mop.h"

#include "core/kernel/containers/linklist.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "ruvola/ruvola_internal.h"

namespace ruvola {

namespace {

// Builds matrix operators in two forms that share one struct. A description, from mop_construct,
// holds only settings per input and output, and its matrices and lists stay null. mop_setup_new
// copies those settings into a second object and gives each input and output a matrix, listed for
// lookup and, for outputs, registered by name. Matrices belong to their input or output, and
// freeing the operator frees them. ruv_mop_ioproc_copy_adapt then fills a set-up's input matrix
// from a received one.
constexpr long k_max_io = 256;
t_class *s_mop_class = nullptr, *s_io_class = nullptr;

// The defaults make an untouched input or output 4 char planes. The index counts from 1, like the
// numbers mop_getinput takes. The matrix starts null so that io_free can tell there is nothing to
// release.
MopIo *io_new(long index)
{
    auto *io = static_cast<MopIo *>(object_alloc(s_io_class));
    if (!io)
        return nullptr;
    io->index = index;
    io->type = _ruv_sym_char;
    io->planecount = 4;
    io->nolink = 0;
    io->ioproc = nullptr;
    io->matrix = nullptr;
    return io;
}

void io_free(MopIo *io)
{
    // Freeing ends an output matrix's registration too.
    if (io->matrix)
        object_free(io->matrix);
    io->matrix = nullptr;
}

// The procedure is only stored here. Null leaves the input without one of its own.
t_ruv_err io_ioproc(MopIo *io, t_ruv_ioproc proc)
{
    io->ioproc = proc;
    return 0;
}

MopIo **io_array(long n)
{
    // Asking for at least one slot keeps a null result meaning failure, even for an operator with
    // no inputs. The slots start cleared, so those after a failed io_new stay null and free_ios
    // skips them.
    auto **ios = reinterpret_cast<MopIo **>(sysmem_newptrclear(long(sizeof(MopIo *)) * (n ? n : 1)));
    if (!ios)
        return nullptr;
    for (long k = 0; k < n; ++k)
        if (!(ios[k] = io_new(k + 1)))
            return ios;   // the caller frees what was made
    return ios;
}

void *mop_construct(long ninputs, long noutputs)
{
    // Zero is allowed on either side, up to 256 on each.
    if (ninputs < 0 || noutputs < 0 || ninputs > k_max_io || noutputs > k_max_io)
        return nullptr;
    auto *m = static_cast<Mop *>(object_alloc(s_mop_class));
    if (!m)
        return nullptr;
    // Counts, arrays and lists are all set before the check below, because mop_free reads every
    // one of them when a half-made operator is dropped.
    m->ninputs = ninputs;
    m->noutputs = noutputs;
    m->inputs = io_array(ninputs);
    m->outputs = io_array(noutputs);
    m->inputlist = m->outputlist = nullptr;
    // io_array can return an array with gaps, so a non-null array alone does not prove success and
    // each slot is looked at.
    bool made = m->inputs && m->outputs;
    for (long k = 0; made && k < ninputs; ++k)
        made = m->inputs[k] != nullptr;
    for (long k = 0; made && k < noutputs; ++k)
        made = m->outputs[k] != nullptr;
    if (!made) {
        object_free(m);
        return nullptr;
    }
    return m;
}

void free_ios(MopIo **ios, long n)
{
    if (!ios)
        return;
    for (long k = 0; k < n; ++k)
        if (ios[k])
            object_free(ios[k]);
    sysmem_freeptr(ios);
}

// The lists go first, so neither is left holding a matrix that has already been freed.
void mop_free(Mop *m)
{
    // The lists only refer to the matrices, which their inputs and outputs own.
    if (m->inputlist)
        object_free(m->inputlist);
    if (m->outputlist)
        object_free(m->outputlist);
    free_ios(m->inputs, m->ninputs);
    free_ios(m->outputs, m->noutputs);
}

// With two inputs, n of 1 and 2 give slots 0 and 1, while 0 and 3 give null.
MopIo *mop_getinput(Mop *m, long n) { return n >= 1 && n <= m->ninputs ? m->inputs[n - 1] : nullptr; }
MopIo *mop_getoutput(Mop *m, long n) { return n >= 1 && n <= m->noutputs ? m->outputs[n - 1] : nullptr; }
// Null on a plain description, since only mop_setup_new makes the lists.
t_linklist *mop_getinputlist(Mop *m) { return m->inputlist; }
t_linklist *mop_getoutputlist(Mop *m) { return m->outputlist; }

// Applies f to the inputs, then the outputs. An operator with neither still returns 0, and -1
// means mop is not an operator.
template <typename F> t_ruv_err each_io(void *mop, F f)
{
    if (!is_mop(mop))
        return -1;
    auto *m = static_cast<Mop *>(mop);
    for (long k = 0; k < m->ninputs; ++k)
        f(m->inputs[k]);
    for (long k = 0; k < m->noutputs; ++k)
        f(m->outputs[k]);
    return 0;
}

// One matrix for the input or output, as it describes it; false when none can be made.
bool give_matrix(MopIo *io, t_linklist *list)
{
    // The matrix starts as 1 x 1, with the type and planes already right, and takes its dimensions
    // later from what is received.
    t_ruv_matrix_info info;
    ruv_matrix_info_default(&info);
    info.type = io->type;
    info.planecount = io->planecount;
    io->matrix = matrix_new(&info);
    // If the append fails, the matrix is already held by io, so freeing the set-up releases it.
    return io->matrix && linklist_append(list, io->matrix) >= 0;
}

} // namespace

void mop_initclass()
{
    // There is no constructor, because io_new allocates these objects directly and fills in their
    // fields.
    s_io_class = class_new("ruv_mop_io", nullptr, reinterpret_cast<method>(io_free), sizeof(MopIo), nullptr, 0);
    class_addmethod(s_io_class, reinterpret_cast<method>(io_ioproc), "ioproc", ATOMTYPE_CANT, 0);
    class_register(name_space(), s_io_class);
    s_mop_class = class_new("ruv_mop", reinterpret_cast<method>(mop_construct), reinterpret_cast<method>(mop_free),
                            sizeof(Mop), nullptr, ATOMTYPE_CANT, 0);
    struct Binding {
        method fn;
        const char *name;
    };
    const Binding bindings[] = {
        {reinterpret_cast<method>(mop_getinput), "getinput"},
        {reinterpret_cast<method>(mop_getoutput), "getoutput"},
        {reinterpret_cast<method>(mop_getinputlist), "getinputlist"},
        {reinterpret_cast<method>(mop_getoutputlist), "getoutputlist"},
    };
    for (const Binding &b : bindings)
        class_addmethod(s_mop_class, b.fn, b.name, ATOMTYPE_CANT, 0);
    class_register(name_space(), s_mop_class);
}

// Compares the exact class, which is what makes the casts to Mop after it valid. It is false until
// mop_initclass has run.
bool is_mop(void *x) { return x && s_mop_class && object_class(x) == s_mop_class; }

// The description must be a complete operator, as its slots are read unchecked. Settings are
// copied, so later changes to the description do not reach a set-up already made.
Mop *mop_setup_new(const Mop *description)
{
    auto *m = static_cast<Mop *>(mop_construct(description->ninputs, description->noutputs));
    if (!m)
        return nullptr;
    m->inputlist = linklist_new();
    m->outputlist = linklist_new();
    bool made = m->inputlist && m->outputlist;
    if (made) {
        // The flag goes on before anything is appended. The matrices belong to the inputs and
        // outputs, and a list that freed its items would free them a second time.
        linklist_flags(m->inputlist, ITEMFLAG_KEEP);
        linklist_flags(m->outputlist, ITEMFLAG_KEEP);
    }
    for (long k = 0; made && k < m->ninputs; ++k) {
        const MopIo *d = description->inputs[k];
        MopIo *io = m->inputs[k];
        io->type = d->type;
        io->planecount = d->planecount;
        io->nolink = d->nolink;
        io->ioproc = d->ioproc;
        made = give_matrix(io, m->inputlist);
    }
    // Outputs take no input procedure from the description.
    for (long k = 0; made && k < m->noutputs; ++k) {
        const MopIo *d = description->outputs[k];
        MopIo *io = m->outputs[k];
        io->type = d->type;
        io->planecount = d->planecount;
        io->nolink = d->nolink;
        // The null name makes ruv_object_register pick a unique one. An output that cannot be
        // registered fails the whole set-up.
        made = give_matrix(io, m->outputlist) && ruv_object_register(io->matrix, nullptr) != nullptr;
    }
    if (!made) {
        // Works at any stage, since inputs and outputs not yet reached still have null matrices.
        object_free(m);
        return nullptr;
    }
    return m;
}

} // namespace ruvola

using ruvola::Mop;
using ruvola::MopIo;

t_ruv_err ruv_mop_single_type(void *mop, t_symbol *type)
{
    ruv_init();
    // Refusing unknown types here keeps them out of the description, where they would make each
    // matrix of a set-up fail.
    if (type != _ruv_sym_char && type != _ruv_sym_long && type != _ruv_sym_float32 && type != _ruv_sym_float64)
        return -1;
    // Only the setting changes. On a set-up, an input's existing matrix keeps its old type until
    // the next ruv_mop_ioproc_copy_adapt.
    return ruvola::each_io(mop, [type](MopIo *io) { io->type = type; });
}

t_ruv_err ruv_mop_single_planecount(void *mop, long planecount)
{
    ruv_init();
    // The same range that normalise demands of a matrix.
    if (planecount < 1 || planecount > RUV_MATRIX_MAX_PLANECOUNT)
        return -1;
    return ruvola::each_io(mop, [planecount](MopIo *io) { io->planecount = planecount; });
}

t_ruv_err ruv_mop_input_nolink(void *mop, long n)
{
    ruv_init();
    // The class is tested before the cast, so a foreign object and a number out of range both end
    // as -1.
    MopIo *io = ruvola::is_mop(mop) ? ruvola::mop_getinput(static_cast<Mop *>(mop), n) : nullptr;
    if (!io)
        return -1;
    io->nolink = 1;
    return 0;
}

t_ruv_err ruv_mop_output_nolink(void *mop, long n)
{
    ruv_init();
    MopIo *io = ruvola::is_mop(mop) ? ruvola::mop_getoutput(static_cast<Mop *>(mop), n) : nullptr;
    if (!io)
        return -1;
    io->nolink = 1;
    return 0;
}

t_ruv_err ruv_mop_ioproc_copy_adapt(void *mop, void *io, void *matrix)
{
    auto *target = static_cast<MopIo *>(io);
    // An input of a plain description has no matrix, so it is refused here.
    if (!target || !target->matrix || !ruvola::is_matrix(matrix))
        return -1;
    // The target's contents are replaced but the matrix object stays the same, so the set-up's
    // list entry for it remains valid.
    return ruvola::matrix_copy_converted(target->matrix, static_cast<ruvola::Matrix *>(matrix), target->type,
                                         target->planecount);
}
