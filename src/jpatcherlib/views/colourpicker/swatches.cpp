// The shared swatch palette: its defaults, reading and writing swatches
// files through the dictionary layer, loading once from the preferences
// folder and writing back at shutdown when a picker changed it.
#include "jpatcherlib/views/colourpicker/swatches.h"
#include "jpatcherlib/views/colourpicker/swatches_internal.h"

#include <algorithm>
#include <cmath>

#include "core/files/io/textpreferences.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jrgba.h"

namespace {

constexpr const char *k_file = "swatches.zunswatches";
constexpr const char *k_olderfile = "swatches.zunpref";

// The defaults as 0xRRGGBB; the two exact colours are filled in by hand.
constexpr unsigned k_defaults[SWATCHES_COUNT] = {
    0x000000, 0xffffff, 0xdbdbdb, 0xd3d3d3, 0xb1b1b1, 0x898989, 0x5c5c5c, 0x424242,   //
    0xcf5f5f, 0xd35d8a, 0x97477c, 0xdf40b7, 0xed5cdd, 0xc154d7, 0x251360, 0x9d8dd3,   //
    0x671cb3, 0x522f74, 0x15406e, 0x156e69, 0x80b7c3, 0x0ce9e9, 0x3da4b5, 0xadd1d1,   //
    0x88bf88, 0x8bd997, 0x51b552, 0x7ab551, 0xacd192, 0xc3d192, 0xd5db8a, 0xeaefab,   //
    0xd7bd6e, 0x805c43, 0x6a3d1c, 0x685c0b, 0x781d8b, 0x644760, 0x956788, 0x836f7d,   //
    0x6b6f85, 0x6b8585, 0x5f705a, 0x24401c, 0x7e6c81, 0xed95ff, 0x5a5685, 0xf1e968,   //
    0xff569e, 0x361120, 0x314819, 0x362211, 0x000000, 0x000000, 0xd3bcd5, 0xbd2fc1,
};

struct Palette {
    t_jrgba colours[SWATCHES_COUNT];
    bool dirty = false;
    bool loaded = false;
    long displaymode = 2;
};

// A byte as a component, rounded to six decimals.
double component(unsigned byte)
{
    return std::round(byte / 255.0 * 1e6) / 1e6;
}

void fill_defaults(Palette &p)
{
    for (int i = 0; i < SWATCHES_COUNT; i++) {
        unsigned rgb = k_defaults[i];
        p.colours[i] = {component(rgb >> 16 & 0xff), component(rgb >> 8 & 0xff), component(rgb & 0xff), 1.0};
    }
    p.colours[52] = {0.96, 0.44, 0.48, 1.0};
    p.colours[53] = {0.28, 0.92, 0.64, 1.0};
}

Palette &palette()
{
    static Palette p = [] {
        Palette made;
        fill_defaults(made);
        return made;
    }();
    return p;
}

// Four finite numbers from the atoms, each kept within 0 to 1; false when
// the atoms are fewer or not all numbers, so that such an entry keeps its
// swatch and nothing outside a colour's range reaches a picker.
bool colour_of(long argc, const t_atom *argv, t_jrgba *c)
{
    if (argc < 4 || !argv)
        return false;
    double v[4];
    for (int i = 0; i < 4; i++) {
        long type = atom_gettype(&argv[i]);
        if (type != ATOMTYPE_LONG && type != ATOMTYPE_FLOAT)
            return false;
        v[i] = (float)atom_getfloat(&argv[i]);
        if (!std::isfinite(v[i]))
            return false;
        v[i] = std::clamp(v[i], 0.0, 1.0);
    }
    *c = {v[0], v[1], v[2], v[3]};
    return true;
}

// The entries of the swatch list: a list value, or a list kept in an
// atom array.
bool swatch_entries(t_dictionary *d, long *argc, t_atom **argv)
{
    if (dictionary_getatoms(d, gensym("swatches"), argc, argv) != 0 || *argc < 1)
        return false;
    if (*argc == 1 && atom_gettype(*argv) == ATOMTYPE_OBJECT &&
        object_classname(atom_getobj(*argv)) == gensym("atomarray"))
        return atomarray_getatoms((t_atomarray *)atom_getobj(*argv), argc, argv) == 0 && *argc > 0;
    return true;
}

bool preferences_folder(short *path)
{
    return preferences_path(nullptr, 1, path) == 0;
}

} // namespace

void swatches_init(void)
{
    Palette &p = palette();
    p.loaded = true;
    short path = 0;
    if (!preferences_folder(&path))
        return;
    if (swatches_read(k_file, path) != 0)
        swatches_read(k_olderfile, path);
}

t_err swatches_read(const char *name, short path)
{
    t_dictionary *d = nullptr;
    if (!name || dictionary_read(name, path, &d) != 0 || !d)
        return -1;
    long argc = 0;
    t_atom *argv = nullptr;
    if (!swatch_entries(d, &argc, &argv)) {
        object_free(d);
        return -1;
    }
    Palette &p = palette();
    for (long i = 0; i < std::min<long>(argc, SWATCHES_COUNT); i++) {
        if (atom_gettype(&argv[i]) != ATOMTYPE_OBJECT)
            continue;
        auto *entry = (t_dictionary *)atom_getobj(&argv[i]);
        if (object_classname(entry) != gensym("dictionary"))
            continue;
        long cc = 0;
        t_atom *cv = nullptr;
        t_jrgba c;
        if (dictionary_getatoms(entry, gensym("color"), &cc, &cv) == 0 && colour_of(cc, cv, &c))
            p.colours[i] = c;
    }
    object_free(d);
    return 0;
}

t_err swatches_write(const char *name, short path)
{
    t_dictionary *root = dictionary_new();
    t_atom entries[SWATCHES_COUNT];
    for (int i = 0; i < SWATCHES_COUNT; i++) {
        t_dictionary *entry = dictionary_new();
        t_atom colour[4];
        jrgba_to_atoms(&palette().colours[i], colour);
        dictionary_appendatoms(entry, gensym("color"), 4, colour);
        atom_setobj(&entries[i], (t_object *)entry);
    }
    dictionary_appendatoms(root, gensym("swatches"), SWATCHES_COUNT, entries);
    t_err err = dictionary_write(root, name, path);
    object_free(root);
    return err == 0 ? 0 : -1;
}

void swatches_shutdown(void)
{
    short path = 0;
    if (palette().dirty && preferences_folder(&path))
        swatches_write(k_file, path);
}

void swatches_ensureloaded(void)
{
    if (!palette().loaded)
        swatches_init();
}

t_jrgba swatches_get(long index)
{
    return palette().colours[index >= 0 && index < SWATCHES_COUNT ? index : 0];
}

void swatches_set(long index, const t_jrgba *c)
{
    if (index < 0 || index >= SWATCHES_COUNT || !c)
        return;
    palette().colours[index] = *c;
    palette().dirty = true;
}

void swatches_setdirty(void)
{
    palette().dirty = true;
}

long swatches_getdisplaymode(void)
{
    return palette().displaymode;
}

void swatches_setdisplaymode(long mode)
{
    palette().displaymode = std::clamp(mode, 1L, 3L);
}

bool swatches_isdirty(void)
{
    return palette().dirty;
}

void swatches_reset(void)
{
    Palette &p = palette();
    fill_defaults(p);
    p.dirty = false;
    p.loaded = false;
    p.displaymode = 2;
}
