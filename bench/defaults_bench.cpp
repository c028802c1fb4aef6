// Object defaults: the default of an object's attribute looked up (aim:
// 150 ns); a patcher of 10,000 boxes whose class takes two colours from the
// defaults, built with the defaults on and off (aim: no more than 5% slower
// on); and the start-up's defaults step without and with a defaults file of
// 1,000 entries (aim: the file adds under 10 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/defaults_seam.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/shell/settings/defaults.h"
#include "core/shell/settings/defaults_internal.h"
#include "jpatcherlib/patcher/box/jbox.h"

namespace {

// A box built from its dictionary, with two colours that name defaults.
struct ColourBox {
    t_jbox box;
    double fill[4];
    double line[4];
};

t_class *s_class = nullptr;

void *colourbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (ColourBox *)object_alloc(s_class);
    t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void colourbox_free(ColourBox *x)
{
    jbox_free(&x->box);
}

void make_class()
{
    if (s_class)
        return;
    s_class = class_new("zunbenchcolourbox", (method)colourbox_new, (method)colourbox_free, sizeof(ColourBox),
                        nullptr, ATOMTYPE_GIMME, 0);
    s_class->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(s_class, 0);
    for (const char *name : {"fillcolor", "linecolor"}) {
        size_t offset = name[0] == 'f' ? offsetof(ColourBox, fill) : offsetof(ColourBox, line);
        class_addattr(s_class, (t_object *)attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                                                  (long)offset));
        class_attr_addattr_parse(s_class, name, "defaultname", gensym("atom"), 0, "0.2 0.3 0.4 1.");
        class_attr_addattr_parse(s_class, name, "save", gensym("long"), 0, "1");
    }
    class_register(gensym("box"), s_class);
}

t_dictionary *patcher_dictionary(long n)
{
    std::vector<t_atom> boxes((size_t)n);
    for (long i = 0; i < n; i++) {
        t_dictionary *b = dictionary_new();
        dictionary_appendsym(b, gensym("zunclass"), gensym("zunbenchcolourbox"));
        dictionary_appendsym(b, gensym("id"), gensym(("obj-" + std::to_string(i + 1)).c_str()));
        t_atom rect[4];
        atom_setfloat(rect, (double)(i % 100) * 60);
        atom_setfloat(rect + 1, (double)(i / 100) * 40);
        atom_setfloat(rect + 2, 50);
        atom_setfloat(rect + 3, 22);
        dictionary_appendatoms(b, gensym("patching_rect"), 4, rect);
        t_dictionary *element = dictionary_new();
        dictionary_appenddictionary(element, gensym("box"), (t_object *)b);
        atom_setobj(&boxes[(size_t)i], element);
    }
    t_dictionary *d = dictionary_new();
    dictionary_appendatoms(d, gensym("boxes"), n, boxes.data());
    return d;
}

// Turns the object defaults off (every seam slot that reaches them empty)
// for the life of the scope.
class DefaultsOff {
public:
    DefaultsOff()
    {
        m_shell = shell_seam();
        t_shell_seam off = m_shell;
        off.defaults_getinstance = nullptr;
        off.defaults_attr_getvalueof = nullptr;
        off.defaults_setdefaultvalue = nullptr;
        off.defaults_comparevalue = nullptr;
        s_off = off;
        m_oldshell = shell_seam_install(&s_off);
        m_olddefaults = defaults_seam_install(nullptr);
    }
    ~DefaultsOff()
    {
        shell_seam_install(m_oldshell);
        defaults_seam_install(m_olddefaults);
    }

private:
    static inline t_shell_seam s_off{};
    t_shell_seam m_shell{};
    const t_shell_seam *m_oldshell = nullptr;
    const t_defaults_seam *m_olddefaults = nullptr;
};

void BM_DefaultLookup(benchmark::State &state)
{
    make_class();
    t_object *box = (t_object *)object_alloc(s_class);   // the class is what the look-up needs
    t_symbol *fillcolor = gensym("fillcolor");           // as a caller holds the attribute's name
    for (auto _ : state) {
        long ac = 0;
        t_atom *av = nullptr;
        char mustfree = 0;
        benchmark::DoNotOptimize(defaults_attr_getvalueof(box, fillcolor, &ac, &av, &mustfree));
        if (mustfree)
            sysmem_freeptr(av);
    }
    object_free(box);
}
BENCHMARK(BM_DefaultLookup);

// Arg 1: with the object defaults; 0: without.
void BM_PatcherBuildWithDefaults(benchmark::State &state)
{
    make_class();
    t_dictionary *d = patcher_dictionary(10000);
    std::unique_ptr<DefaultsOff> off(state.range(0) ? nullptr : new DefaultsOff);
    for (auto _ : state) {
        t_atom arg;
        atom_setobj(&arg, d);
        t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
        state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
    off.reset();
    object_free(d);
}
BENCHMARK(BM_PatcherBuildWithDefaults)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The start-up's defaults step, with no defaults file (arg 0) and with one
// of 1,000 entries of classes not loaded (each becomes a kept entry) and one
// of a loaded class (arg 1): the difference is what the file adds.
void BM_DefaultsStartup(benchmark::State &state)
{
    std::string file = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/" DEFAULTS_FILENAME;
    if (state.range(0)) {
        std::ofstream out(file);
        out << "{ \"defaults\" : { \"jpatcher_bgcolor\" : [ 0.9, 0.9, 0.9, 1.0 ]";
        for (int i = 0; i < 1000; i++)
            out << ", \"zzbench" << i << "_color\" : [ 0.1, 0.2, 0.3, 1.0 ]";
        out << " } }\n";
    }
    for (auto _ : state)
        defaults_startup();
    std::remove(file.c_str());
}
BENCHMARK(BM_DefaultsStartup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
