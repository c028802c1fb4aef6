// Colour records: their conversions to and from toolkit colours, atoms and
// colour attributes, and the setters object classes install for their
// colour attributes (the patcher-in-a-box, the global zun object ...).
#include "jpatcherlib/graphics/jrgba.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

static double clamp_unit(double c)
{
    return std::clamp(c, 0.0, 1.0);   // NaN stays NaN: the caller's byte conversion sees it
}

static juce::uint8 unit_to_byte(double c)
{
    // Clamping first keeps the product within 0-255, so the cast cannot wrap. 0.5 gives 127.5,
    // which lround takes to 128. NaN passes through the clamp, fails c == c and becomes 0, because
    // lround has no defined result for it.
    c = clamp_unit(c);
    return (juce::uint8)(c == c ? std::lround(c * 255.0) : 0);
}

juce::Colour juce_color_from_doubles(double red, double green, double blue, double alpha)
{
    return juce::Colour(unit_to_byte(red), unit_to_byte(green), unit_to_byte(blue), unit_to_byte(alpha));
}

juce::Colour juce_color_from_jrgba(const t_jrgba *c)
{
    // Reads through c without a check, so it must not be null.
    return juce_color_from_doubles(c->red, c->green, c->blue, c->alpha);
}

t_jrgba jrgba_from_juce_color(juce::Colour c)
{
    // Dividing by the same 255 lets a byte survive the round trip: 128 becomes about 0.502, which
    // juce_color_from_doubles turns back into 128.
    return {c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0, c.getAlpha() / 255.0};
}

t_jrgba *jrgba_set(t_jrgba *c, double red, double green, double blue, double alpha)
{
    *c = {red, green, blue, alpha};
    // Components are stored unclamped; the pointer is returned so the call can be used inside an
    // expression.
    return c;
}

long jrgba_copy(t_jrgba *dest, const t_jrgba *src)
{
    if (dest && src)
        *dest = *src;
    return src != nullptr;
}

long jrgba_compare(const t_jrgba *a, const t_jrgba *b)
{
    // Exact comparison without tolerance. A null on either side, or on both, counts as different,
    // and so does a NaN component.
    return a && b && a->red == b->red && a->green == b->green && a->blue == b->blue && a->alpha == b->alpha;
}

void jgraphics_clip_rgba(t_jrgba *c)
{
    // A NaN component is still NaN afterwards.
    c->red = clamp_unit(c->red);
    c->green = clamp_unit(c->green);
    c->blue = clamp_unit(c->blue);
    c->alpha = clamp_unit(c->alpha);
}

void jrgba_to_atoms(const t_jrgba *c, t_atom *argv)
{
    // argv must have room for four atoms.
    atom_setfloat(argv, c->red);
    atom_setfloat(argv + 1, c->green);
    atom_setfloat(argv + 2, c->blue);
    atom_setfloat(argv + 3, c->alpha);
}

t_err atoms_to_jrgba(long argc, const t_atom *argv, t_jrgba *c)
{
    // Refuses before writing, so c keeps its old colour on failure. Three atoms give an opaque
    // colour, and atoms after the fourth are ignored.
    if (argc < 3 || !argv || !c)
        return ERR_GENERIC;
    *c = {atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2),
          argc > 3 ? atom_getfloat(argv + 3) : 1.0};
    return ERR_NONE;
}

t_err object_attr_getjrgba(void *ob, t_symbol *attrname, t_jrgba *c)
{
    double v[4];
    // The count is capped at the size of v, so the loop below stays inside both arrays.
    long n = std::min(object_attr_getdouble_array(ob, attrname, 4, v), 4L);
    if (n < 1 || !c)
        return 1;
    // Components the attribute did not supply keep the values c already had, except alpha when
    // exactly three came back.
    double *out[4] = {&c->red, &c->green, &c->blue, &c->alpha};
    for (long i = 0; i < n; i++)
        *out[i] = v[i];
    if (n == 3)
        c->alpha = 1.0;
    return ERR_NONE;
}

t_err object_attr_setjrgba(void *ob, t_symbol *attrname, const t_jrgba *c)
{
    if (!c)
        return ERR_INVALID_PTR;
    // All four components are sent, alpha included, in the order object_attr_getjrgba reads them.
    double v[4] = {c->red, c->green, c->blue, c->alpha};
    return object_attr_setdouble_array(ob, attrname, 4, v);
}

t_err jgraphics_attr_setrgba(t_object *ob, t_attr *attr, long argc, t_atom *argv)
{
    if (!ob)
        return ERR_INVALID_PTR;
    // The attribute tells where in the object its colour lies; 0 is taken as having no field to
    // write to.
    long offset = attr ? (long)(t_ptr_int)object_method(attr, gensym("getoffset")) : 0;
    if (!offset)
        return ERR_GENERIC;
    // The field must be four consecutive doubles in the order red, green, blue, alpha.
    double *rgba = (double *)((char *)ob + offset);
    // Missing colour components become 0 and a missing alpha 1, so an empty message sets opaque
    // black.
    for (long i = 0; i < 3; i++)
        rgba[i] = i < argc ? atom_getfloat(argv + i) : 0.0;
    rgba[3] = argc > 3 ? atom_getfloat(argv + 3) : 1.0;
    return ERR_NONE;
}

t_err jgraphics_attr_setrgb_alias(t_object *ob, t_attr *attr, long argc, t_atom *argv)
{
    t_atom rgba[4];
    // Takes whole numbers from 0 to 255: 51 becomes 0.2, and 300 is clamped to 1.
    for (long i = 0; i < 3; i++)
        atom_setfloat(rgba + i, clamp_unit((i < argc ? atom_getlong(argv + i) : 0) / 255.0));
    atom_setfloat(rgba + 3, 1.0);
    t_symbol *alias = attr ? object_attr_getsym(attr, gensym("alias")) : nullptr;
    // Setting the aliased attribute by name goes through that attribute's own setter; otherwise
    // the colour is written at this attribute's own offset.
    if (alias && alias != gensym("attrname") && alias != gensym(""))
        return object_attr_setvalueof(ob, alias, 4, rgba);
    return jgraphics_attr_setrgba(ob, attr, 4, rgba);
}
