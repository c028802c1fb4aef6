// Accessors of patchers, cords, views, text fields and watchpoints, and the
// attribute helpers they stand on. Nothing here keeps state or reads a
// record: every value goes through the kernel's attribute interface, so
// views and text fields of any class answer by their attributes.
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"

#include "core/kernel/base/legacycolor.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors_internal.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"

#include <cmath>

// ---- Values as arrays of doubles.

t_err jpatcher_attr_getdoubles(void *x, t_symbol *name, long n, double *out)
{
    // The null test on x covers the accessors that pass their object straight through, which is
    // why they do not test it themselves.
    if (!x || !name || !out)
        return ERR_GENERIC;
    // Read into atoms of our own, one more than wanted so that a longer
    // value still shows; a getter that makes its own is freed after.
    t_atom mine[5];
    // For n = 4 the getter is offered five atoms, for n = 2 three. For n of 5 or more the local
    // array is too small, so count and pointer start at zero and the getter has to provide the
    // memory.
    long ac = n < 5 ? n + 1 : 0;
    t_atom *av = ac ? mine : nullptr;
    t_err err = object_attr_getvalueof((t_object *)x, name, &ac, &av);
    // The count must match exactly. An attribute of five values read with n = 4 comes back with ac
    // = 5 and is refused, not cut to its first four; a shorter one is refused as well.
    if (!err && ac != n)
        err = ERR_GENERIC;
    // out is written only after both checks, so on an error the caller's array keeps what it had.
    // The wrappers below rely on this result before they touch their own output.
    if (!err)
        for (long i = 0; i < n; i++)
            out[i] = atom_getfloat(av + i);
    // A changed pointer means the getter made its own array, which is now ours to free. This runs
    // on the error path too, so a value of the wrong length does not leak.
    if (av != mine)
        sysmem_freeptr(av);
    return err;
}

t_err jpatcher_attr_setdoubles(void *x, t_symbol *name, long n, const double *values)
{
    // The upper bound is the size of the local array below. Reading has no such bound, so a value
    // of more than four numbers can be read here but not written. With n = 0 an empty value is
    // sent.
    if (!x || !name || !values || n < 0 || n > 4)
        return ERR_GENERIC;
    t_atom av[4];
    // Atoms hold single-precision floats, so 0.1 reads back as about 0.100000001.
    for (long i = 0; i < n; i++)
        atom_setfloat(av + i, values[i]);
    return object_attr_setvalueof((t_object *)x, name, n, av);
}

namespace {

long getchar_signed(void *x, t_symbol *name)
{
    // The cast through signed char gives the same result whether plain char is signed or not: a
    // stored byte of 200 reads as -56 on every platform.
    return (long)(signed char)object_attr_getchar(x, name);
}

t_err setchar_truncated(void *x, t_symbol *name, long value)
{
    // Only the low 8 bits survive: 300 is stored as 44, while values from -128 to 127 come back
    // unchanged through getchar_signed.
    return object_attr_setchar(x, name, (char)(signed char)value);
}

} // namespace

// ---- Attribute helpers.

t_err object_attr_getcolor(void *x, t_symbol *name, t_jrgba *color)
{
    double v[4];
    // Tested here because jpatcher_attr_getdoubles sees only the local v and cannot notice a null
    // color.
    if (!color)
        return ERR_GENERIC;
    t_err err = jpatcher_attr_getdoubles(x, name, 4, v);
    // v is filled only on success, so the copy has to wait for the result. The braces follow the
    // field order of t_jrgba: red, green, blue, alpha.
    if (!err)
        *color = {v[0], v[1], v[2], v[3]};
    return err;
}

t_err object_attr_setcolor(void *x, t_symbol *name, const t_jrgba *color)
{
    if (!color)
        return ERR_GENERIC;
    // Lists the components in the order object_attr_getcolor reads them; the two must change
    // together.
    const double v[4] = {color->red, color->green, color->blue, color->alpha};
    return jpatcher_attr_setdoubles(x, name, 4, v);
}

t_err object_attr_get_rect(void *x, t_symbol *name, t_rect *r)
{
    double v[4];
    if (!r)
        return ERR_GENERIC;
    t_err err = jpatcher_attr_getdoubles(x, name, 4, v);
    // The last two numbers are width and height, not a second corner: 10 20 100 50 is a rectangle
    // that ends at x = 110, y = 70.
    if (!err)
        *r = {v[0], v[1], v[2], v[3]};
    return err;
}

t_err object_attr_set_rect(void *x, t_symbol *name, const t_rect *r)
{
    if (!r)
        return ERR_GENERIC;
    // Same order as in object_attr_get_rect, with nothing normalised: a negative width or height
    // is passed on to the attribute.
    const double v[4] = {r->x, r->y, r->width, r->height};
    return jpatcher_attr_setdoubles(x, name, 4, v);
}

t_err object_attr_getpt(void *x, t_symbol *name, t_pt *pt)
{
    double v[2];
    if (!pt)
        return ERR_GENERIC;
    t_err err = jpatcher_attr_getdoubles(x, name, 2, v);
    // Needs an attribute of exactly two values; used on a rectangle of four, it fails and leaves
    // pt as it was.
    if (!err)
        *pt = {v[0], v[1]};
    return err;
}

t_err object_attr_getsize(void *x, t_symbol *name, t_size *size)
{
    double v[2];
    if (!size)
        return ERR_GENERIC;
    t_err err = jpatcher_attr_getdoubles(x, name, 2, v);
    // Works as object_attr_getpt does, with the pair taken as width and height.
    if (!err)
        *size = {v[0], v[1]};
    return err;
}

t_err object_attr_setpt(void *x, t_symbol *name, const t_pt *pt)
{
    if (!pt)
        return ERR_GENERIC;
    // The pair goes out as x then y, both narrowed to single precision.
    const double v[2] = {pt->x, pt->y};
    return jpatcher_attr_setdoubles(x, name, 2, v);
}

t_err object_attr_setsize(void *x, t_symbol *name, const t_size *size)
{
    if (!size)
        return ERR_GENERIC;
    // Width comes first, matching object_attr_getsize.
    const double v[2] = {size->width, size->height};
    return jpatcher_attr_setdoubles(x, name, 2, v);
}

t_err jrgba_attr_get(const t_jrgba *color, long *ac, t_atom **av)
{
    char alloc = 0;
    // The usual getter convention: atoms passed in by the caller are used, otherwise an array is
    // allocated that the caller must free. alloc is not handed on, so a caller finds out by
    // comparing pointers, as jpatcher_attr_getdoubles does.
    if (!color || !ac || !av || atom_alloc_array(4, ac, av, &alloc))
        return ERR_GENERIC;
    // The count is set to 4 after these writes because the caller may have offered more room.
    // jpatcher_attr_getdoubles offers five atoms for four values and would refuse a count left at
    // 5.
    atom_setfloat(*av, color->red);
    atom_setfloat(*av + 1, color->green);
    atom_setfloat(*av + 2, color->blue);
    atom_setfloat(*av + 3, color->alpha);
    *ac = 4;
    return ERR_NONE;
}

t_err jrgba_attr_set(t_jrgba *color, long ac, const t_atom *av)
{
    // Atoms past the fourth are ignored, unlike in object_attr_getcolor, which wants exactly four.
    // With fewer the colour keeps its old value.
    if (!color || !av || ac < 4)
        return ERR_GENERIC;
    *color = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return ERR_NONE;
}

void set_jrgba_from_palette_index(long index, t_jrgba *color)
{
    if (!color)
        return;
    RGBColor c;
    // Palette channels are 16-bit, so dividing by 65535 maps 0 to 0.0 and 65535 to 1.0. The index
    // is passed on without a range check here.
    palette_getcolor(nullptr, index, &c);
    *color = {c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0, 1.0};
}

long get_boxcolor_index_from_jrgba(const t_jrgba *color)
{
    if (!color)
        return -1;
    // Adding 0.5 rounds to the nearest step: 0.5 gives 32768 and 1.0 gives 65535. That also undoes
    // the division in set_jrgba_from_palette_index. Components should lie between 0 and 1, since a
    // larger one keeps only its low 16 bits.
    auto channel = [](double v) { return (unsigned short)(long)(v * 65535.0 + 0.5); };
    // Alpha takes no part in the match, so a transparent colour finds the same index as an opaque
    // one.
    RGBColor c{channel(color->red), channel(color->green), channel(color->blue)};
    return boxcolor_rgb2index(&c);
}

// ---- Patchers.

#define CHAR_GETTER(fn, type, attr)           \
    long fn(type *x)                          \
    {                                         \
        return getchar_signed(x, JSYM(attr)); \
    }
// Takes a long but stores 8 bits, through setchar_truncated; the result is the attribute's own
// error code.
#define CHAR_SETTER(fn, type, attr)                     \
    t_err fn(type *x, long value)                       \
    {                                                   \
        return setchar_truncated(x, JSYM(attr), value); \
    }
// For attributes wider than a byte: the value is not cut to 8 bits as in CHAR_GETTER.
#define LONG_GETTER(fn, type, attr)                      \
    long fn(type *x)                                     \
    {                                                    \
        return (long)object_attr_getlong(x, JSYM(attr)); \
    }
// The cast is unchecked: result must name the type that the attribute really holds, as the
// compiler cannot verify it.
#define OBJECT_GETTER(fn, type, result, attr)               \
    result *fn(type *x)                                     \
    {                                                       \
        return (result *)object_attr_getobj(x, JSYM(attr)); \
    }
#define SYMBOL_GETTER(fn, type, attr)             \
    t_symbol *fn(type *x)                         \
    {                                             \
        return object_attr_getsym(x, JSYM(attr)); \
    }
#define SYMBOL_SETTER(fn, type, attr)                    \
    t_err fn(type *x, t_symbol *value)                   \
    {                                                    \
        return object_attr_setsym(x, JSYM(attr), value); \
    }
// The result is an error code and the colour goes to the pointer, which stays untouched unless the
// attribute has exactly four values.
#define COLOR_GETTER(fn, type, attr)                       \
    t_err fn(type *x, t_jrgba *color)                      \
    {                                                      \
        return object_attr_getcolor(x, JSYM(attr), color); \
    }
#define COLOR_SETTER(fn, type, attr)                       \
    t_err fn(type *x, const t_jrgba *color)                \
    {                                                      \
        return object_attr_setcolor(x, JSYM(attr), color); \
    }
// Same contract as COLOR_GETTER, with four values taken as x, y, width and height.
#define RECT_GETTER(fn, type, attr)                    \
    t_err fn(type *x, t_rect *r)                       \
    {                                                  \
        return object_attr_get_rect(x, JSYM(attr), r); \
    }
#define RECT_SETTER(fn, type, attr)                    \
    t_err fn(type *x, const t_rect *r)                 \
    {                                                  \
        return object_attr_set_rect(x, JSYM(attr), r); \
    }

// Each line expands to a whole function, so it needs no semicolon. The quoted name is looked up at
// run time: a misspelt one still compiles and shows only when the accessor is called. A new
// accessor also needs its declaration in the header.
CHAR_GETTER(jpatcher_get_noedit, t_jpatcher, "noedit")
CHAR_GETTER(jpatcher_get_cansave, t_jpatcher, "cansave")
LONG_GETTER(jpatcher_get_count, t_jpatcher, "count")
CHAR_GETTER(jpatcher_get_locked, t_jpatcher, "locked")
CHAR_SETTER(jpatcher_set_locked, t_jpatcher, "locked")
CHAR_GETTER(jpatcher_get_presentation, t_jpatcher, "presentation")
CHAR_SETTER(jpatcher_set_presentation, t_jpatcher, "presentation")
OBJECT_GETTER(jpatcher_get_firstobject, t_jpatcher, struct _jbox, "firstobject")
OBJECT_GETTER(jpatcher_get_lastobject, t_jpatcher, struct _jbox, "lastobject")
OBJECT_GETTER(jpatcher_get_firstline, t_jpatcher, t_jpatchline, "firstline")
SYMBOL_SETTER(jpatcher_set_title, t_jpatcher, "title")
SYMBOL_SETTER(jpatcher_set_name, t_jpatcher, "name")
SYMBOL_GETTER(jpatcher_get_filepath, t_jpatcher, "filepath")
CHAR_GETTER(jpatcher_get_dirty, t_jpatcher, "dirty")
CHAR_SETTER(jpatcher_set_dirty, t_jpatcher, "dirty")
CHAR_GETTER(jpatcher_get_bglocked, t_jpatcher, "bglocked")
CHAR_SETTER(jpatcher_set_bglocked, t_jpatcher, "bglocked")
CHAR_GETTER(jpatcher_get_bghidden, t_jpatcher, "bghidden")
CHAR_SETTER(jpatcher_set_bghidden, t_jpatcher, "bghidden")
CHAR_GETTER(jpatcher_get_fghidden, t_jpatcher, "fghidden")
CHAR_SETTER(jpatcher_set_fghidden, t_jpatcher, "fghidden")
COLOR_GETTER(jpatcher_get_bgcolor, t_jpatcher, "bgcolor")
COLOR_SETTER(jpatcher_set_bgcolor, t_jpatcher, "bgcolor")
COLOR_GETTER(jpatcher_get_editing_bgcolor, t_jpatcher, "editing_bgcolor")
OBJECT_GETTER(jpatcher_get_toppatcher, t_jpatcher, t_jpatcher, "toppatcher")
SYMBOL_GETTER(jpatcher_get_zunclass, t_jpatcher, "zunclass")
SYMBOL_GETTER(jpatcher_get_parentclass, t_jpatcher, "parentclass")
RECT_GETTER(jpatcher_get_rect, t_jpatcher, "rect")
RECT_SETTER(jpatcher_set_rect, t_jpatcher, "rect")
RECT_GETTER(jpatcher_get_defrect, t_jpatcher, "defrect")
RECT_SETTER(jpatcher_set_defrect, t_jpatcher, "defrect")
CHAR_SETTER(jpatcher_set_imprint, t_jpatcher, "imprint")
CHAR_GETTER(jpatcher_get_fileversion, t_jpatcher, "fileversion")

t_err jpatcher_get_gridsize(t_jpatcher *p, double *x, double *y)
{
    double v[2];
    t_err err = jpatcher_attr_getdoubles(p, gensym("gridsize"), 2, v);
    // Returning before the outputs are touched leaves x and y as they were, and v, which is not
    // initialised, is never read after a failure.
    if (err)
        return err;
    // Either pointer may be null, so a caller can ask for one of the two numbers.
    if (x)
        *x = v[0];
    if (y)
        *y = v[1];
    return ERR_NONE;
}

t_err jpatcher_set_gridsize(t_jpatcher *p, double x, double y)
{
    const double v[2] = {x, y};
    return jpatcher_attr_setdoubles(p, gensym("gridsize"), 2, v);
}

long jpatcher_is_patcher(t_object *o)
{
    // A null object gives 0 before its class is asked for. The match is on the exact class name,
    // compared as a symbol pointer.
    return o && object_classname(o) == gensym("jpatcher") ? 1 : 0;
}

t_jpatcher *jpatcher_get_parentpatcher(t_jpatcher *p)
{
    return jpatcher_getparentpatcher(p);
}

long jpatcher_get_currentfileversion(void)
{
    // A constant, so it can be asked without a patcher; jpatcher_get_fileversion reads the
    // attribute of one given patcher instead.
    return 1;
}

// ---- Patch cords.

t_err jpatchline_get_startpoint(t_jpatchline *l, double *x, double *y)
{
    double v[2] = {};
    t_err err = jpatcher_attr_getdoubles(l, gensym("startpoint"), 2, v);
    // Outputs are written only on success and each may be null, as in jpatcher_get_gridsize; on an
    // error the caller's variables keep their values.
    if (!err && x)
        *x = v[0];
    if (!err && y)
        *y = v[1];
    return err;
}

t_err jpatchline_get_endpoint(t_jpatchline *l, double *x, double *y)
{
    double v[2] = {};
    t_err err = jpatcher_attr_getdoubles(l, gensym("endpoint"), 2, v);
    // The same rules as for the start point: null outputs are skipped and an error changes
    // nothing.
    if (!err && x)
        *x = v[0];
    if (!err && y)
        *y = v[1];
    return err;
}

CHAR_GETTER(jpatchline_get_pending, t_jpatchline, "pending")
CHAR_GETTER(jpatchline_get_straightstart, t_jpatchline, "straightstart")
CHAR_GETTER(jpatchline_get_straightend, t_jpatchline, "straightend")
CHAR_SETTER(jpatchline_set_straightstart, t_jpatchline, "straightstart")
CHAR_SETTER(jpatchline_set_straightend, t_jpatchline, "straightend")

double jpatchline_get_straightthresh(t_jpatchline *l)
{
    // The value itself is returned, so unlike the colour and rectangle getters this one has no way
    // to report an error.
    return object_attr_getfloat(l, gensym("straightthresh"));
}

t_err jpatchline_set_straightthresh(t_jpatchline *l, double threshold)
{
    // Narrowed to single precision, so compare a value read back with a tolerance and not with the
    // double that was passed in.
    return object_attr_setfloat(l, gensym("straightthresh"), (t_atom_float)threshold);
}

// ---- Watchpoints.

LONG_GETTER(wiretap_get_id, t_object, "id")
LONG_GETTER(wiretap_get_flags, t_object, "flags")

t_err wiretap_set_flags(t_object *w, long flags)
{
    // Writes the whole word: to change one flag, read wiretap_get_flags first and combine the
    // bits.
    return object_attr_setlong(w, gensym("flags"), (t_atom_long)flags);
}

// ---- Patcher views.

CHAR_GETTER(patcherview_get_presentation, t_object, "presentation")
CHAR_SETTER(patcherview_set_presentation, t_object, "presentation")
CHAR_GETTER(patcherview_get_visible, t_object, "visible")
CHAR_SETTER(patcherview_set_visible, t_object, "visible")
RECT_GETTER(patcherview_get_rect, t_object, "rect")
RECT_SETTER(patcherview_set_rect, t_object, "rect")
CHAR_GETTER(patcherview_get_locked, t_object, "locked")
CHAR_SETTER(patcherview_set_locked, t_object, "locked")
OBJECT_GETTER(patcherview_get_nextview, t_object, t_object, "nextview")
OBJECT_GETTER(patcherview_get_patcher, t_object, t_jpatcher, "patcher")
OBJECT_GETTER(patcherview_get_topview, t_object, t_object, "topview")

double patcherview_get_zoomfactor(t_object *v)
{
    return object_attr_getfloat(v, JSYM("zoomfactor"));
}

t_err patcherview_set_zoomfactor(t_object *v, double zoom)
{
    // No range is enforced here; zero or negative factors reach the view's class, which decides
    // what to do with them.
    return object_attr_setfloat(v, gensym("zoomfactor"), (t_atom_float)zoom);
}

// ---- Text fields.

OBJECT_GETTER(textfield_get_owner, t_object, t_object, "owner")
COLOR_GETTER(textfield_get_textcolor, t_object, "textcolor")
COLOR_SETTER(textfield_set_textcolor, t_object, "textcolor")
COLOR_GETTER(textfield_get_bgcolor, t_object, "bgcolor")
COLOR_SETTER(textfield_set_bgcolor, t_object, "bgcolor")
CHAR_GETTER(textfield_get_editonclick, t_object, "editonclick")
CHAR_SETTER(textfield_set_editonclick, t_object, "editonclick")
CHAR_GETTER(textfield_get_selectallonedit, t_object, "selectallonedit")
CHAR_SETTER(textfield_set_selectallonedit, t_object, "selectallonedit")
CHAR_GETTER(textfield_get_noactivate, t_object, "noactivate")
CHAR_SETTER(textfield_set_noactivate, t_object, "noactivate")
CHAR_GETTER(textfield_get_readonly, t_object, "readonly")
CHAR_SETTER(textfield_set_readonly, t_object, "readonly")
CHAR_GETTER(textfield_get_wordwrap, t_object, "wordwrap")
CHAR_SETTER(textfield_set_wordwrap, t_object, "wordwrap")
CHAR_GETTER(textfield_get_useellipsis, t_object, "useellipsis")
CHAR_SETTER(textfield_set_useellipsis, t_object, "useellipsis")
CHAR_GETTER(textfield_get_autoscroll, t_object, "autoscroll")
CHAR_SETTER(textfield_set_autoscroll, t_object, "autoscroll")
CHAR_GETTER(textfield_get_wantsreturn, t_object, "wantsreturn")
CHAR_SETTER(textfield_set_wantsreturn, t_object, "wantsreturn")
CHAR_GETTER(textfield_get_wantstab, t_object, "wantstab")
CHAR_SETTER(textfield_set_wantstab, t_object, "wantstab")
CHAR_GETTER(textfield_get_underline, t_object, "underline")
CHAR_SETTER(textfield_set_underline, t_object, "underline")
CHAR_GETTER(textfield_get_justification, t_object, "justification")
CHAR_SETTER(textfield_set_justification, t_object, "justification")
CHAR_GETTER(textfield_get_autofixwidth, t_object, "autofixwidth")
CHAR_SETTER(textfield_set_autofixwidth, t_object, "autofixwidth")
SYMBOL_GETTER(textfield_get_emptytext, t_object, "emptytext")
SYMBOL_SETTER(textfield_set_emptytext, t_object, "emptytext")

t_err textfield_get_textmargins(t_object *tf, double *left, double *top, double *right, double *bottom)
{
    double v[4];
    t_err err = jpatcher_attr_getdoubles(tf, gensym("textmargins"), 4, v);
    if (err)
        return err;
    // Pairs each output with its place in the attribute, so null pointers can be skipped in one
    // loop: passing only top stores v[1] and nothing else.
    double *out[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; i++)
        if (out[i])
            *out[i] = v[i];
    return ERR_NONE;
}

t_err textfield_set_textmargins(t_object *tf, double left, double top, double right, double bottom)
{
    // Same order as textfield_get_textmargins. All four are always written, so changing one margin
    // means reading the others first.
    const double v[4] = {left, top, right, bottom};
    return jpatcher_attr_setdoubles(tf, gensym("textmargins"), 4, v);
}
