// Colours, rectangles and points between records, atoms and dictionary
// entries. Patcher and box dictionaries keep colours as four floats and
// rectangles as four floats; the old forms (three 0-255 longs, 16-bit
// integer rectangles) are read and written for old documents and plug-ins.
#include "jpatcherlib/patcher/access/jpatcher_values.h"

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"

#include <algorithm>

namespace {

// The key's atoms (owned by the dictionary), with the look-up's result.
t_err entry_atoms(t_dictionary *d, t_symbol *key, long *ac, t_atom **av)
{
    *ac = 0;
    *av = nullptr;
    // Both outputs are already 0 and null here, so a null dictionary or key hands the caller an
    // empty result along with the error.
    if (!d || !key)
        return ERR_GENERIC;
    return dictionary_getatoms(d, key, ac, av);
}

// Shared by the colour, rectangle and point appenders. The local array has room for four atoms, so
// n must stay at 4 or below; the callers pass 4 or 2.
t_err append_floats(t_dictionary *d, t_symbol *key, const double *values, long n)
{
    if (!d || !key)
        return ERR_GENERIC;
    t_atom av[4];
    for (long i = 0; i < n; i++)
        atom_setfloat(av + i, values[i]);
    return dictionary_appendatoms(d, key, n, av);
}

} // namespace

// The caller's array needs room for four atoms with flag bit 1 and for three without it. A null
// colour or array gives 0, which dictionary_appendrgbcolor takes as its failure sign.
long rgbtoatoms(const RGBColor *color, t_atom *av, long flags)
{
    if (!color || !av)
        return 0;
    const unsigned short c[3] = {color->red, color->green, color->blue};
    if (flags & 1) {
        for (int i = 0; i < 3; i++)
            atom_setfloat(av + i, c[i] / 65535.0);
        atom_setfloat(av + 3, 1.0);
        return 4;
    }
    // The shift keeps the high byte, so 65535 becomes 255 and 32896 becomes 128. The low byte is
    // dropped: 32768 also becomes 128, and atomstorgb reads that back as 32896.
    for (int i = 0; i < 3; i++)
        atom_setlong(av + i, c[i] >> 8);
    return 3;
}

t_err dictionary_appendrgbcolor(t_dictionary *d, t_symbol *key, const RGBColor *color, long flags)
{
    t_atom av[4];
    long n = rgbtoatoms(color, av, flags);
    // A zero count means av was never filled, so this test has to come before the append.
    if (!d || !key || !n)
        return ERR_GENERIC;
    return dictionary_appendatoms(d, key, n, av);
}

void jrgbatoatoms(const t_jrgba *color, t_atom *av)
{
    if (!color || !av)
        return;
    atom_setfloat(av, color->red);
    atom_setfloat(av + 1, color->green);
    atom_setfloat(av + 2, color->blue);
    atom_setfloat(av + 3, color->alpha);
}

t_err dictionary_appendjrgba(t_dictionary *d, t_symbol *key, const t_jrgba *color)
{
    if (!color)
        return ERR_GENERIC;
    const double v[4] = {color->red, color->green, color->blue, color->alpha};
    return append_floats(d, key, v, 4);
}

void atomstojrgba(long ac, const t_atom *av, t_jrgba *color)
{
    if (!color)
        return;
    // Each component falls back on its own, so the atoms 0.2 0.4 0.6 give that colour with alpha
    // 1, and an empty or null list gives opaque black.
    auto at = [&](long i, double missing) { return av && i < ac ? (double)atom_getfloat(av + i) : missing; };
    *color = {at(0, 0), at(1, 0), at(2, 0), at(3, 1)};
}

t_err dictionary_getdefjrgba(t_dictionary *d, t_symbol *key, t_jrgba *color, const t_jrgba *def)
{
    long ac;
    t_atom *av;
    t_err err = entry_atoms(d, key, &ac, &av);
    // The default replaces only a failed look-up. A key that is found with too few atoms is
    // completed by atomstojrgba instead. The error is returned even when the default was copied,
    // so the caller can tell the two apart; with a null default the colour stays as it was.
    if (err) {
        if (color && def)
            *color = *def;
        return err;
    }
    atomstojrgba(ac, av, color);
    return err;
}

void atomstorgb(long, const t_atom *av, RGBColor *color, long flags)
{
    if (!av || !color)
        return;
    unsigned short c[3];
    // Limiting comes before the narrowing to 16 bits, so a value out of range stops at the end of
    // the scale instead of wrapping. As a float, 0.5 gives 32767.5 and is stored as 32767. As a
    // long, 255 * 257 is exactly 65535, and 300 * 257 = 77100 is limited to 65535.
    for (int i = 0; i < 3; i++) {
        if (flags & 1)
            c[i] = (unsigned short)std::clamp(atom_getfloat(av + i) * 65535.0, 0.0, 65535.0);
        else
            c[i] = (unsigned short)std::clamp<long>((long)atom_getlong(av + i) * 257, 0, 65535);
    }
    *color = {c[0], c[1], c[2]};
}

t_err dictionary_getdefrgbcolor(t_dictionary *d, t_symbol *key, RGBColor *color, const RGBColor *def, long flags)
{
    long ac;
    t_atom *av;
    t_err err = entry_atoms(d, key, &ac, &av);
    if (err) {
        if (color && def)
            *color = *def;
        return err;
    }
    atomstorgb(ac, av, color, flags);
    return err;
}

t_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *r)
{
    long ac;
    t_atom *av;
    t_err err = entry_atoms(d, key, &ac, &av);
    if (err)
        return err;
    // The count is tested before any atom is read, and atoms after the fourth are ignored. An
    // error here can therefore also mean that the key exists but its list is too short.
    if (ac < 4 || !r)
        return ERR_GENERIC;
    *r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return ERR_NONE;
}

t_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, const t_rect *r)
{
    if (!r)
        return ERR_GENERIC;
    const double v[4] = {r->x, r->y, r->width, r->height};
    return append_floats(d, key, v, 4);
}

t_err dictionary_gettpt(t_dictionary *d, t_symbol *key, t_pt *pt)
{
    long ac;
    t_atom *av;
    t_err err = entry_atoms(d, key, &ac, &av);
    if (err)
        return err;
    // Same rule as for rectangles: a short list or a null target fails before anything is written.
    if (ac < 2 || !pt)
        return ERR_GENERIC;
    *pt = {atom_getfloat(av), atom_getfloat(av + 1)};
    return ERR_NONE;
}

t_err dictionary_appendtpt(t_dictionary *d, t_symbol *key, const t_pt *pt)
{
    if (!pt)
        return ERR_GENERIC;
    const double v[2] = {pt->x, pt->y};
    return append_floats(d, key, v, 2);
}

t_err dictionary_getqdrect(t_dictionary *d, t_symbol *key, Rect *r)
{
    long ac;
    t_atom *av;
    t_err err = entry_atoms(d, key, &ac, &av);
    if (err)
        return err;
    if (ac < 4 || !r)
        return ERR_GENERIC;
    // The last two values are edges, not sizes as in dictionary_gettrect. An area at 10, 20 that
    // is 100 wide and 50 high is 10 20 110 70 here, but 10 20 100 50 there.
    r->left = (short)atom_getlong(av);
    r->top = (short)atom_getlong(av + 1);
    r->right = (short)atom_getlong(av + 2);
    r->bottom = (short)atom_getlong(av + 3);
    return ERR_NONE;
}

t_err dictionary_appendqdrect(t_dictionary *d, t_symbol *key, const Rect *r)
{
    if (!d || !key || !r)
        return ERR_GENERIC;
    // Written in the order dictionary_getqdrect reads, as longs rather than through append_floats,
    // so the entry stays an integer list.
    t_atom av[4];
    atom_setlong(av, r->left);
    atom_setlong(av + 1, r->top);
    atom_setlong(av + 2, r->right);
    atom_setlong(av + 3, r->bottom);
    return dictionary_appendatoms(d, key, 4, av);
}
