// Attribute arguments and typed attribute access. Everything goes through
// object_attr_getvalueof and object_attr_setvalueof (or the attribute's own
// message), so each attribute's getter, setter, filters and "attr_modified"
// notification apply exactly as for a message from the user.
#include "core/kernel/containers/attr_args.h"

#include <algorithm>
#include <cstring>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/dictionary_internal.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// A null symbol is tested before its name is read, so a symbol atom without a symbol counts as a
// plain value. Only the first character matters: "@size" opens a group, "a@b" does not.
bool is_attr_name(const t_atom &a)
{
    return a.a_type == ATOMTYPE_SYMBOL && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '@';
}

// Calls fn(name, count, atoms) for each "@name values..." group in order.
template <typename Fn> void each_group(short ac, t_atom *av, Fn fn)
{
    if (!av)
        return;
    // Starting at the first "@name" sets the loop's invariant: at the top of each pass av[i] is an
    // attribute name, so its symbol can be read unchecked. For 3 @size 10 20 @name foo the offset
    // is 1, and fn gets ("size", 2 atoms) and then ("name", 1 atom); the leading 3 is passed over.
    long i = attr_args_offset(ac, av);
    while (i < ac) {
        // The + 1 drops the "@", so callbacks receive the bare attribute name.
        t_symbol *name = gensym(av[i].a_w.w_sym->s_name + 1);
        long start = ++i;
        // A name directly followed by another name, or by the end, gives a group of 0 atoms, which
        // each callback has to cope with.
        while (i < ac && !is_attr_name(av[i]))
            i++;
        fn(name, i - start, av + start);
    }
}

} // namespace

// ---- Creation arguments

long attr_args_offset(short ac, t_atom *av)
{
    // With null atoms the count itself is returned, which reads as "no attribute arguments". A
    // negative count becomes 0, so the result can serve as a length.
    if (!av || ac <= 0)
        return ac > 0 ? ac : 0;
    for (long i = 0; i < ac; i++)
        if (is_attr_name(av[i]))
            return i;
    return ac;
}

void attr_args_process(void *x, short ac, t_atom *av)
{
    if (!x)
        return;
    auto *o = (t_object *)x;
    each_group(ac, av, [o](t_symbol *name, long n, t_atom *atoms) {
        // The check keeps arguments from reaching attributes that users may not set, and from
        // calling a method that merely shares the name. A refused group is reported and the later
        // groups are still processed.
        if (object_attr_usercanset(o, name))
            object_method(o, name, n, atoms);
        else
            object_error(o, "%s: \"%s\" is not a valid attribute argument", object_classname(o)->s_name,
                         name->s_name);
    });
}

// One value is stored as a single atom and several as a list under the bare name. A group with no
// values adds nothing, so an entry already under that name stays as it was.
void attr_args_dictionary(t_dictionary *d, short ac, t_atom *av)
{
    if (!d)
        return;
    each_group(ac, av, [d](t_symbol *name, long n, t_atom *atoms) {
        if (n == 1)
            dictionary_appendatom(d, name, atoms);
        else if (n > 1)
            dictionary_appendatoms(d, name, n, atoms);
    });
}

namespace {

// The object whose attributes a dictionary sets, and the attribute of the
// entry picked last.
struct Applying {
    t_object *x;
    // Written by pick_entry and read by the apply functions, so each entry must be picked
    // immediately before it is applied.
    t_attr *attr;
};

// Entries that set no attribute of the object (or set one of its box) are
// passed over without their values being made objects.
bool pick_entry(t_symbol *key, void *arg)
{
    auto *a = (Applying *)arg;
    a->attr = (t_attr *)object_attr_get(a->x, key);
    return a->attr && !(a->attr->flags & ATTRFLAG_JBOXATTR);
}

// True when the attribute takes a list as one atom array (its "atomarray"
// attribute set); an attribute without that attribute, as most are, is
// told at its look-up.
bool wants_atomarray(t_attr *attr)
{
    // The attribute is itself an object with attributes, so the same look-up and typed getter work
    // on it. The static keeps the symbol from being looked up again for each entry.
    static t_symbol *const wants_array = gensym("atomarray");
    return object_attr_get((t_object *)attr, wants_array) && object_attr_getlong(attr, wants_array);
}

void apply_entry(t_symbol *key, t_atom *entry, void *arg)
{
    auto *a = (Applying *)arg;
    t_object *x = a->x;
    // The work is done on a copy, so turning a string into a symbol below leaves the caller's atom
    // as it is.
    t_atom value = *entry;
    if (atomisatomarray(&value)) {
        auto *array = (t_atomarray *)atom_getobj(&value);
        // An attribute that wants the array gets it whole, as one object atom. Any other gets the
        // elements as separate atoms, as if they had been typed in a message.
        if (wants_atomarray(a->attr)) {
            object_attr_setvalueof(x, key, 1, &value);
            return;
        }
        long n = 0;
        t_atom *atoms = nullptr;
        atomarray_getatoms(array, &n, &atoms);
        for (long i = 0; i < n; i++)
            if (atomisstring(atoms + i))
                string_toatom(atoms + i);
        object_attr_setvalueof(x, key, n, atoms);
        return;
    }
    if (atomisstring(&value)) {
        const char *text = string_getptr((t_string *)atom_getobj(&value));
        atom_setsym(&value, gensym(text ? text : ""));
    } else if (value.a_type == ATOMTYPE_SYMBOL && !value.a_w.w_sym) {
        // A null symbol becomes the empty symbol, as does a string without text, so setters can
        // read the symbol's name without a null test.
        atom_setsym(&value, gensym(""));
    }
    object_attr_setvalueof(x, key, 1, &value);
}

// The atoms of a list still kept inline, when they are plain numbers,
// symbols and objects other than strings: they are what the list made an
// atom array would hold, so it is not made one.
bool plain_list(const t_atom *kept, long *n, t_atom **atoms)
{
    // The outputs are written only on success, and then point into the dictionary's own list: the
    // caller must neither free the atoms nor keep them.
    if (kept->a_type != DICT_ATOM_ARRAY)
        return false;
    DictArray *list = dict_array(kept);
    // Only an object atom can be a string: numbers pass without the class asked.
    for (uint32_t i = 0; i < list->count; i++) {
        // One nested inline value or string rejects the whole list, because it needs the
        // conversion done in apply_entry.
        const short type = list->atoms[i].a_type;
        if (dict_is_inline(type) || (type == ATOMTYPE_OBJECT && atomisstring(&list->atoms[i])))
            return false;
    }
    *n = (long)list->count;
    *atoms = list->atoms;
    return true;
}

void apply_kept(t_symbol *key, t_atom *kept, void *arg)
{
    auto *a = (Applying *)arg;
    long n = 0;
    t_atom *atoms = nullptr;
    // The quick path passes the list's atoms straight to the setter. An attribute that wants an
    // atom array needs a real object, so it takes the slower path even for a plain list.
    if (plain_list(kept, &n, &atoms) && !wants_atomarray(a->attr)) {
        object_attr_setvalueof(a->x, key, n, atoms);
        return;
    }
    // The entry is converted in place, which is why it is copied only afterwards. If that fails,
    // this entry is skipped and the attribute keeps its value.
    if (!dict_materialize(kept))
        return;
    t_atom value = *kept;
    apply_entry(key, &value, arg);
}

} // namespace

void attr_dictionary_process(void *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    Applying a{(t_object *)x, nullptr};
    dictionary_funpicked_kept(d, pick_entry, apply_kept, &a);
}

// ---- Single values

namespace {

// Reads the first atom of the value into a; false when there is none.
bool get_first(void *x, t_symbol *s, t_atom *a)
{
    if (!x || !s)
        return false;
    // Offering room for one atom follows the caller-storage convention: a longer value is cut to
    // its first atom and normally no block is allocated.
    long ac = 1;
    t_atom *av = a;
    if (object_attr_getvalueof((t_object *)x, s, &ac, &av) || ac < 1 || !av)
        return false;
    // A getter that ignored the caller's storage handed out a block.
    if (av != a) {
        *a = av[0];
        // The atom has to be copied out before its block is freed.
        sysmem_freeptr(av);
    }
    return true;
}

t_err set_one(void *x, t_symbol *s, const t_atom &a)
{
    if (!x || !s)
        return ERR_GENERIC;
    t_atom copy = a;
    return object_attr_setvalueof((t_object *)x, s, 1, &copy);
}

} // namespace

// 0 is returned both for a stored zero and for a value that could not be read, so callers who must
// tell them apart need object_attr_getvalueof.
t_atom_long object_attr_getlong(void *x, t_symbol *s)
{
    t_atom a;
    return get_first(x, s, &a) ? atom_getlong(&a) : 0;
}

t_atom_float object_attr_getfloat(void *x, t_symbol *s)
{
    t_atom a;
    return get_first(x, s, &a) ? (t_atom_float)atom_getfloat(&a) : 0;
}

t_symbol *object_attr_getsym(void *x, t_symbol *s)
{
    t_atom a;
    return get_first(x, s, &a) ? atom_getsym(&a) : nullptr;
}

char object_attr_getchar(void *x, t_symbol *s)
{
    t_atom a;
    // The number is narrowed to a char: a stored 300 comes back as 44.
    return get_first(x, s, &a) ? (char)atom_getlong(&a) : 0;
}

t_object *object_attr_getobj(void *x, t_symbol *s)
{
    t_atom a;
    return get_first(x, s, &a) ? (t_object *)atom_getobj(&a) : nullptr;
}

t_err object_attr_setlong(void *x, t_symbol *s, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return set_one(x, s, a);
}

t_err object_attr_setfloat(void *x, t_symbol *s, t_atom_float v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return set_one(x, s, a);
}

t_err object_attr_setsym(void *x, t_symbol *s, t_symbol *v)
{
    t_atom a;
    atom_setsym(&a, v);
    return set_one(x, s, a);
}

t_err object_attr_setchar(void *x, t_symbol *s, char v)
{
    t_atom a;
    // Going through signed char gives the same number whether or not plain char is signed on the
    // platform: byte 0xFF is set as -1, not 255.
    atom_setlong(&a, (signed char)v);
    return set_one(x, s, a);
}

t_err object_attr_setobj(void *x, t_symbol *s, t_object *v)
{
    t_atom a;
    atom_setobj(&a, v);
    return set_one(x, s, a);
}

// ---- Arrays

namespace {

// Reads the whole value and converts the first min(max, count) atoms.
template <typename T>
long get_array(void *x, t_symbol *s, long max, T *vals, t_err (*convert)(long, const t_atom *, long, T *))
{
    if (!x || !s || !vals)
        return 0;
    // A zero count and null pointer ask for a new block holding the whole value, so the true
    // length is known even when vals is shorter. The block is freed here on the error path too.
    long ac = 0;
    t_atom *av = nullptr;
    t_err err = object_attr_getvalueof((t_object *)x, s, &ac, &av);
    if (!err && ac > 0 && av)
        convert(std::min(ac, max), av, max, vals);
    if (av)
        sysmem_freeptr(av);
    // This is the value's full count, not the number written: for 10 elements and a max of 4, vals
    // gets 4 and the result is 10. Callers must limit it to max before using it as an index bound.
    return ac > 0 ? ac : 0;
}

template <typename T>
t_err set_array(void *x, t_symbol *s, long count, const T *vals, t_err (*convert)(long, t_atom *, long, const T *))
{
    if (!x || !s || !vals)
        return ERR_GENERIC;
    t_atom atoms[ATTR_ARRAY_SET_MAX];
    // The atoms live on the stack, so counts above ATTR_ARRAY_SET_MAX are cut without an error. A
    // negative count acts as 0, which empties an "attribute" but makes the default "attr_offset"
    // setter return -2.
    long n = std::clamp(count, 0L, ATTR_ARRAY_SET_MAX);
    convert(n, atoms, n, vals);
    return object_attr_setvalueof((t_object *)x, s, n, atoms);
}

} // namespace

long object_attr_getlong_array(void *x, t_symbol *s, long max, t_atom_long *vals)
{
    return get_array(x, s, max, vals, atom_getlong_array);
}

long object_attr_getchar_array(void *x, t_symbol *s, long max, unsigned char *vals)
{
    return get_array(x, s, max, vals, atom_getchar_array);
}

long object_attr_getfloat_array(void *x, t_symbol *s, long max, float *vals)
{
    return get_array(x, s, max, vals, atom_getfloat_array);
}

long object_attr_getdouble_array(void *x, t_symbol *s, long max, double *vals)
{
    return get_array(x, s, max, vals, atom_getdouble_array);
}

long object_attr_getsym_array(void *x, t_symbol *s, long max, t_symbol **vals)
{
    return get_array(x, s, max, vals, atom_getsym_array);
}

t_err object_attr_setlong_array(void *x, t_symbol *s, long count, const t_atom_long *vals)
{
    return set_array(x, s, count, vals, atom_setlong_array);
}

t_err object_attr_setchar_array(void *x, t_symbol *s, long count, const unsigned char *vals)
{
    return set_array(x, s, count, vals, atom_setchar_array);
}

t_err object_attr_setfloat_array(void *x, t_symbol *s, long count, const float *vals)
{
    return set_array(x, s, count, vals, atom_setfloat_array);
}

t_err object_attr_setdouble_array(void *x, t_symbol *s, long count, const double *vals)
{
    return set_array(x, s, count, vals, atom_setdouble_array);
}

t_err object_attr_setsym_array(void *x, t_symbol *s, long count, t_symbol *const *vals)
{
    return set_array(x, s, count, vals, atom_setsym_array);
}

// ---- Filters

namespace {

// Makes a clip filter for the attribute's type; null when it cannot be made.
t_object *clip_filter(void *attr, double min, double max, long usemin, long usemax)
{
    t_object *f = attr_filter_clip_new();
    if (!f)
        return nullptr;
    // The filter is configured through its own attributes. Its type must match the attribute's,
    // since it decides whether values are filtered at all.
    object_attr_setsym(f, gensym("type"), (t_symbol *)object_method(attr, gensym("gettype")));
    object_attr_setfloat(f, gensym("min"), (t_atom_float)min);
    object_attr_setfloat(f, gensym("max"), (t_atom_float)max);
    // Both switches are written even when 0, because a new filter clips to 0..1 and would
    // otherwise keep doing so.
    object_attr_setlong(f, gensym("usemin"), usemin);
    object_attr_setlong(f, gensym("usemax"), usemax);
    return f;
}

t_err install(void *attr, const char *which, t_object *f)
{
    if (!f)
        return ERR_GENERIC;
    // The attribute owns the filter from here on, so callers must not free it or install it a
    // second time.
    object_method(attr, gensym(which), f);
    return ERR_NONE;
}

t_err add_clip(void *attr, const char *which, double min, double max, long usemin, long usemax)
{
    // Checked before the filter is made, so that no filter is left without an owner.
    if (!attr)
        return ERR_GENERIC;
    return install(attr, which, clip_filter(attr, min, max, usemin, usemax));
}

t_err add_clip_scale(void *attr, const char *which, double scale, double min, double max, long usemin,
                     long usemax)
{
    if (!attr)
        return ERR_GENERIC;
    t_object *f = clip_filter(attr, min, max, usemin, usemax);
    if (f) {
        object_attr_setfloat(f, gensym("scale"), (t_atom_float)scale);
        // A new filter ignores its scale until this is set. Scaling comes before clipping, so the
        // bounds are in scaled units: with scale 0.01 and max 1, an input of 150 becomes 1.5 and
        // is clipped to 1.
        object_attr_setlong(f, gensym("usescale"), 1);
    }
    return install(attr, which, f);
}

t_err add_proc(void *attr, const char *which, method proc)
{
    if (!attr)
        return ERR_GENERIC;
    return install(attr, which, attr_filter_proc_new(proc));
}

} // namespace

t_err attr_addfilterset_clip(void *attr, double min, double max, long usemin, long usemax)
{
    return add_clip(attr, "filterset", min, max, usemin, usemax);
}

t_err attr_addfilterset_clip_scale(void *attr, double scale, double min, double max, long usemin, long usemax)
{
    return add_clip_scale(attr, "filterset", scale, min, max, usemin, usemax);
}

t_err attr_addfilterget_clip(void *attr, double min, double max, long usemin, long usemax)
{
    return add_clip(attr, "filterget", min, max, usemin, usemax);
}

t_err attr_addfilterget_clip_scale(void *attr, double scale, double min, double max, long usemin, long usemax)
{
    return add_clip_scale(attr, "filterget", scale, min, max, usemin, usemax);
}

t_err attr_addfilter_clip(void *attr, double min, double max, long usemin, long usemax)
{
    return attr_addfilterset_clip(attr, min, max, usemin, usemax);
}

t_err attr_addfilter_clip_scale(void *attr, double scale, double min, double max, long usemin, long usemax)
{
    // The set filter goes in first, and if that fails reading stays unscaled too. With scale 0.01,
    // entering 50 stores 0.5, and the get filter multiplies by 100 to show 50 again. The zero
    // switches leave reading unclipped, as stored values were already clipped on the way in.
    if (t_err err = attr_addfilterset_clip_scale(attr, scale, min, max, usemin, usemax))
        return err;
    // Reading shows the stored value divided by the scale.
    return attr_addfilterget_clip_scale(attr, 1.0 / scale, 0, 0, 0, 0);
}

t_err attr_addfilterset_proc(void *attr, method proc)
{
    // The procedure runs before the setter, on a copy of the incoming atoms, so changes it makes
    // reach the setter but not the sender's atoms.
    return add_proc(attr, "filterset", proc);
}

t_err attr_addfilterget_proc(void *attr, method proc)
{
    return add_proc(attr, "filterget", proc);
}
