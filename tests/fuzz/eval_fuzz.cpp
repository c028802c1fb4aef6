// fuzz: -max_len=65536
// Evaluates arbitrary message text: the text is read into a message buffer
// and evaluated as a buffer (with and without padded arguments) and as an
// atom array, against a few bound receivers whose methods take every kind
// of argument, free themselves (another object may take their memory),
// append to the buffer under evaluation or empty it. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/startup.h"

namespace {

struct t_fuzzprobe {
    t_object ob;
    long received;
};

constexpr int RECEIVERS = 3;
const char *const NAMES[RECEIVERS] = {"a", "b", "c"};
t_class *s_class = nullptr;
t_object *s_receivers[RECEIVERS] = {};
t_binbuf *s_current = nullptr;   // the buffer under evaluation, when there is one
long s_appended = 0;

void count(t_fuzzprobe *x)
{
    x->received++;
}

void *probe_long(t_fuzzprobe *x, t_atom_long) { count(x); return x; }
void *probe_float(t_fuzzprobe *x, double) { count(x); return x; }
void *probe_sym(t_fuzzprobe *x, t_symbol *) { count(x); return x; }
void *probe_mixed(t_fuzzprobe *x, t_atom_long, double, t_symbol *) { count(x); return x; }
void *probe_gimme(t_fuzzprobe *x, t_symbol *, long, t_atom *) { count(x); return x; }

// Frees the receiver and makes another object of its class at once, which
// may take the same memory; the name is bound to the newcomer.
void *probe_die(t_fuzzprobe *x)
{
    for (int i = 0; i < RECEIVERS; i++) {
        if (s_receivers[i] == (t_object *)x) {
            object_free(x);
            s_receivers[i] = (t_object *)object_alloc(s_class);
            gensym(NAMES[i])->s_thing = s_receivers[i];
            return nullptr;
        }
    }
    return nullptr;
}

// Appends the atoms it was given to the buffer under evaluation (bounded, so
// that a message that appends itself ends).
void *probe_append(t_fuzzprobe *x, t_symbol *, long ac, t_atom *av)
{
    if (s_current && s_appended < 4096) {
        s_appended += ac + 1;
        binbuf_insert(s_current, nullptr, ac, av);
    }
    return x;
}

void *probe_wipe(t_fuzzprobe *x)
{
    if (s_current)
        binbuf_clear(s_current);
    return x;
}

void make_class()
{
    t_class *c = class_new("fuzzprobe", nullptr, nullptr, sizeof(t_fuzzprobe), nullptr, 0);
    class_addmethod(c, (method)probe_long, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)probe_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)probe_sym, "sym", ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)probe_mixed, "mixed", ATOMTYPE_LONG, ATOMTYPE_FLOAT, ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)probe_gimme, "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)probe_die, "die", 0);
    class_addmethod(c, (method)probe_append, "append", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)probe_wipe, "wipe", 0);
    class_addmethod(c, (method)probe_gimme, "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), c);
    s_class = c;
    for (int i = 0; i < RECEIVERS; i++) {
        s_receivers[i] = (t_object *)object_alloc(c);
        gensym(NAMES[i])->s_thing = s_receivers[i];
    }
}

std::vector<t_atom> atoms_of(t_binbuf *b)
{
    std::vector<t_atom> out;
    long tp = 0, vp = 0;
    t_atom a;
    while (binbuf_getatom(b, &tp, &vp, &a) == 0)
        out.push_back(a);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        zun_startup();
        make_class();
        return true;
    }();
    (void)started;
    // The text in a block of exactly its size, so that a read past its end is caught.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size)
        memcpy(text.get(), data, size);
    t_binbuf *b = binbuf_new();
    char *p = text.get();
    if (binbuf_text(b, &p, (long)size) != 0)
        abort();
    std::vector<t_atom> atoms = atoms_of(b);

    t_atom args[4];
    atom_setlong(args, 0);
    atom_setsym(args + 1, gensym("a"));
    atom_setlong(args + 2, 7);
    atom_setfloat(args + 3, 0.5f);

    s_current = b;
    s_appended = 0;
    binbuf_eval(b, 3, args + 1, nullptr);
    s_appended = 0;
    binbuf_eval_dynamic(b, 0, nullptr, s_receivers[0], 0);
    // The raw form is given storage that must not change while it runs.
    s_current = nullptr;
    eval(b->b_storage, b->b_valoffset, 3, args, nullptr);
    if (!atoms.empty())
        aeval((long)atoms.size(), atoms.data(), 3, args, s_receivers[1]);
    freeobject((t_object *)b);
    return 0;
}
