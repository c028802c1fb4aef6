// The attributes of the class "param_object", in the order the class adds
// them, with the rules their setters apply: types and visibility clamped by
// type, ranges kept within 256 values for Int, enumeration items as symbols,
// modulation modes by type, initial values, and the inspector state these
// give the box's own parameter attributes.
#include "parameter/param_object_internal.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/kernel/base/charset.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "parameter/param_syms_internal.h"

namespace {

// Longest list that give hands out and that set_enum and set_initial keep from plain atoms; atoms
// beyond it are dropped without an error.
constexpr long k_max_atoms = 256;
constexpr long k_enum_text = 1024;
constexpr long k_units_text = 4096;

t_param_object *P(t_object *x)
{
    return (t_param_object *)x;
}

bool numeric(t_atom_long type)
{
    // Enum counts as numeric because its value is the index of an item. set_initial relies on this
    // to keep one atom for these types.
    return type == PARAM_TYPE_FLOAT || type == PARAM_TYPE_INT || type == PARAM_TYPE_ENUM;
}

bool stored_only_types(t_atom_long type)
{
    return type == PARAM_TYPE_BLOB || type == PARAM_TYPE_FILE;
}

// Hands atoms to a getter's caller; an empty answer is a count of 0.
t_err give(long n, const t_atom *src, long *ac, t_atom **av)
{
    // Callers may pass a null src together with a count of 0, as get_initial does when no initial
    // value is stored, so src must not be read before this test.
    if (n <= 0) {
        *ac = 0;
        return ERR_NONE;
    }
    return copyatoms(std::min(n, k_max_atoms), src, ac, av);
}

t_err give_long(t_atom_long v, long *ac, t_atom **av)
{
    t_atom a;
    atom_setlong(&a, v);
    return give(1, &a, ac, av);
}

// The atoms as one text, joined by blanks: symbols as they are (never
// quoted, also with blanks in them), numbers without trailing zeros; cut on
// a character boundary to fit a buffer of limit bytes.
t_symbol *text_of(long ac, t_atom *av, long limit)
{
    std::string text;
    for (long i = 0; i < ac; i++) {
        if (i)
            text += ' ';
        // Symbols skip atom_gettext and are appended directly, which keeps names with blanks free
        // of quotes.
        if (atom_gettype(av + i) == ATOMTYPE_SYMBOL) {
            text += atom_getsym(av + i)->s_name;
            continue;
        }
        // A null pointer and a size of 0 ask atom_gettext to allocate the text, so each number's
        // block has to be freed before the next turn of the loop.
        char *one = nullptr;
        long size = 0;
        if (atom_gettext(1, av + i, &size, &one, ATOMTEXT_NOESCAPE) == ERR_NONE && one)
            text += one;
        sysmem_freeptr(one);
    }
    // One byte of the limit is kept for the terminating zero: a limit of 256 leaves at most 255
    // bytes of text, and a character that would straddle that end is dropped whole.
    text.resize((size_t)charset_utf8_cut(text.c_str(), (long)text.size(), limit - 1));
    return gensym(text.c_str());
}

t_object *owner_box(t_param_object *x)
{
    t_object *box = nullptr;
    if (x->p_owner)
        object_obex_lookup(x->p_owner, psym_pound_b, &box);
    return box;
}

// The current linear value set again through the setter chain (re-clipped
// and re-stepped).
void relval(t_param_object *x)
{
    param_object_parameter_lval_setter(x, x->p_lval);
}

t_atom_long clamp_modmode(t_atom_long type, t_atom_long mode)
{
    // The mode is first brought into the overall range and then narrowed by type. On an Int, a
    // number above the last mode therefore ends as ABSOLUTE, while UNIPOLAR falls back to NONE.
    mode = std::clamp<t_atom_long>(mode, PARAM_MOD_NONE, PARAM_MOD_ABSOLUTE);
    switch (type) {
    case PARAM_TYPE_FLOAT: return mode;
    case PARAM_TYPE_INT: return mode == PARAM_MOD_ABSOLUTE ? mode : (t_atom_long)PARAM_MOD_NONE;
    default: return PARAM_MOD_NONE;
    }
}

char clamp_invisible(t_atom_long type, t_atom_long v)
{
    // For Blob and File, AUTOMATED is raised to STORED after the range clamp, while HIDDEN stays
    // as it is.
    v = std::clamp<t_atom_long>(v, PARAM_VISIBILITY_AUTOMATED, PARAM_VISIBILITY_HIDDEN);
    if (stored_only_types(type) && v == PARAM_VISIBILITY_AUTOMATED)
        v = PARAM_VISIBILITY_STORED;
    return (char)v;
}

// ---- names ----

t_err set_order(t_object *x, t_attr *, long ac, t_atom *av)
{
    // Only an integer atom is taken; a float or a symbol leaves the order unchanged instead of
    // being converted.
    if (ac > 0 && atom_gettype(av) == ATOMTYPE_LONG)
        P(x)->p_order = atom_getlong(av);
    return ERR_NONE;
}

t_err set_longname(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av)
        return ERR_NONE;
    t_symbol *name = text_of(ac, av, 256);
    // An empty text keeps the old name, yet the naming pass below is still queued.
    if (name != psym_empty)
        x->p_longname = name;
    if (x->p_linknames && x->p_owner && name != psym_empty) {
        if (t_object *box = owner_box(x)) {
            // The flag is up only while the scripting name is being written, so that the link in
            // the other direction can tell this change from a rename made on the box.
            x->p_setting_varname = 1;
            jbox_set_varname((t_jbox *)box, name);
            x->p_setting_varname = 0;
        }
    }
    // Any rename runs the naming pass again, which keeps the name unique.
    x->p_initialized = 0;
    // Several renames before the queue element runs lead to one pass. Until it completes,
    // p_initialized stays 0: set_lval ignores its input, set_initial also fills the blob store,
    // and set_initial_enable does not capture the current value.
    if (x->p_load_qelem)
        qelem_set(x->p_load_qelem);
    return ERR_NONE;
}

t_err set_shortname(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return ERR_NONE;
    t_symbol *name = text_of(ac, av, 256);
    if (name != psym_empty)
        P(x)->p_shortname = name;
    return ERR_NONE;
}

// Accessors that go to the box's attribute of the same name.
t_err get_boxside(t_object *x, t_attr *attr, long *ac, t_atom **av)
{
    t_param_object *p = P(x);
    // The parameter object can outlive its box, so a missing owner is a normal state and answers
    // an empty value, not an error.
    if (!p->p_owner || !p->p_valueof_attr) {
        *ac = 0;
        return ERR_NONE;
    }
    return object_attr_getvalueof(p->p_valueof_attr, attr->name, ac, av);
}

t_err set_boxside(t_object *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *p = P(x);
    if (!p->p_owner || !p->p_valueof_attr || ac <= 0)
        return ERR_NONE;
    return object_attr_setvalueof(p->p_valueof_attr, attr->name, ac, av);
}

// ---- type and range ----

t_err set_type(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av)
        return ERR_NONE;
    // The type is stored before anything else because the setters called below, and the visibility
    // clamp among them, read p_type.
    x->p_type = std::clamp<t_atom_long>(atom_getlong(av), PARAM_TYPE_FLOAT, PARAM_TYPE_FILE);
    if (x->p_type == PARAM_TYPE_ENUM) {
        param_object_setfloat(x, psym_parameter_lmin, 0);
        // Items are indexed from 0, so five items give a linear range of 0 to 4, and an empty list
        // gives 0 to 0. Both ends are in place before the value is set again.
        param_object_setfloat(x, psym_parameter_lmax, x->p_enumcount > 0 ? (double)(x->p_enumcount - 1) : 0);
        relval(x);
    } else if (x->p_type == PARAM_TYPE_FLOAT || x->p_type == PARAM_TYPE_INT) {
        // Float and Int use the real range unchanged as their linear range. Blob and File take
        // neither branch and keep the linear range they had.
        x->p_lmin = x->p_mmin;
        x->p_lmax = x->p_mmax;
        relval(x);
    }
    // Sending the stored visibility through its own setter clamps it for the new type. A change
    // from Float to Blob turns AUTOMATED into STORED, and changing back does not restore it,
    // because the field itself was overwritten.
    param_object_setlong(x, psym_parameter_invisible, x->p_invisible);
    param_object_update_inspector(x);
    return ERR_NONE;
}

t_err get_range_end(t_object *o, t_attr *attr, long *ac, t_atom **av)
{
    t_param_object *x = P(o);
    // One getter serves both ends and tells them apart by comparing symbol pointers, which works
    // because symbols are unique per name.
    bool is_min = attr->name == psym_parameter_mmin;
    t_atom a;
    // For Enum the ends come from the item count, and p_mmin and p_mmax are not consulted.
    if (x->p_type == PARAM_TYPE_ENUM)
        atom_setlong(&a, is_min ? 0 : std::max<t_atom_long>(x->p_enumcount - 1, 0));
    else
        atom_setfloat(&a, is_min ? x->p_mmin : x->p_mmax);
    return give(1, &a, ac, av);
}

t_err set_range_end(t_object *o, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av)
        return ERR_NONE;
    bool is_min = attr->name == psym_parameter_mmin;
    double v = atom_getfloat(av);
    // A span of 255 holds 256 whole values. The end being set gives way and the other one stays:
    // with a maximum of 300, a requested minimum of -100 becomes 45.
    if (x->p_type == PARAM_TYPE_INT) {
        if (is_min && v < x->p_mmax - 255)
            v = x->p_mmax - 255;
        if (!is_min && v > x->p_mmin + 255)
            v = x->p_mmin + 255;
    }
    // The automation value is pulled along when the moved end passes it, so it does not stay
    // outside that end.
    if (is_min) {
        x->p_mmin = v;
        if (x->p_automation_value < v)
            x->p_automation_value = v;
    } else {
        x->p_mmax = v;
        if (x->p_automation_value > v)
            x->p_automation_value = v;
    }
    param_object_setfloat(x, is_min ? psym_parameter_lmin : psym_parameter_lmax, v);
    // The value is set again only if clipping and stepping would change it, so widening the range
    // around the current value triggers no new set. The linear end must be updated first.
    if (x->p_lval != param_object_clip_and_step(x, x->p_lval))
        relval(x);
    return ERR_NONE;
}

t_err get_enum(t_object *o, t_attr *, long *ac, t_atom **av)
{
    return give(P(o)->p_enumcount, P(o)->p_enum, ac, av);
}

t_err set_enum(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av)
        return ERR_NONE;
    ac = std::min(ac, k_max_atoms);
    // The new list is completed before the old one is freed. A failed allocation leaves the old
    // items in place, and atoms that point into the old list stay readable while they are copied.
    auto *items = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
    if (!items)
        return ERR_OUT_OF_MEM;
    // Each item becomes one symbol, numbers included: the integer 10 is stored as the symbol "10".
    // Other code can thus read any item as a symbol.
    for (long i = 0; i < ac; i++)
        atom_setsym(items + i, text_of(1, av + i, k_enum_text));
    sysmem_freeptr(x->p_enum);
    x->p_enum = items;
    x->p_enumcount = ac;
    // The linear range follows the new count.
    param_object_setlong(x, psym_parameter_type, x->p_type);
    return ERR_NONE;
}

t_err get_range(t_object *o, t_attr *, long *ac, t_atom **av)
{
    t_param_object *x = P(o);
    t_atom pair[2];
    // The form of the answer follows the type: two floats, two integers, the list of items, or
    // nothing for Blob and File.
    switch (x->p_type) {
    case PARAM_TYPE_FLOAT:
        atom_setfloat(pair, x->p_mmin);
        atom_setfloat(pair + 1, x->p_mmax);
        return give(2, pair, ac, av);
    case PARAM_TYPE_INT:
        atom_setlong(pair, (t_atom_long)x->p_mmin);
        atom_setlong(pair + 1, (t_atom_long)x->p_mmax);
        return give(2, pair, ac, av);
    case PARAM_TYPE_ENUM: return give(x->p_enumcount, x->p_enum, ac, av);
    default: *ac = 0; return ERR_NONE;
    }
}

bool two_numbers(long ac, const t_atom *av)
{
    // The count is tested before any atom is read, and set_modrange depends on that, having no
    // check of its own for empty input.
    return ac >= 2 && atom_gettype(av) != ATOMTYPE_SYMBOL && atom_gettype(av + 1) != ATOMTYPE_SYMBOL;
}

t_err set_range(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av)
        return ERR_NONE;
    switch (x->p_type) {
    case PARAM_TYPE_FLOAT:
        if (two_numbers(ac, av)) {
            // The two ends may come in either order; "10 0" gives a range of 0 to 10.
            double a = atom_getfloat(av), b = atom_getfloat(av + 1);
            param_object_setfloat(x, psym_parameter_mmin, std::min(a, b));
            param_object_setfloat(x, psym_parameter_mmax, std::max(a, b));
        }
        break;
    case PARAM_TYPE_INT:
        if (two_numbers(ac, av)) {
            t_atom_long a = atom_getlong(av), b = atom_getlong(av + 1);
            // The lower number wins when the span is too wide: "300 10" is sorted to 10 and 300,
            // then the upper end is cut to 265.
            t_atom_long lo = std::min(a, b), hi = std::min<t_atom_long>(std::max(a, b), lo + 255);
            // Both fields are written before the setters run, because set_range_end limits each
            // end against the other. Going from 1000..1100 to 0..10 without this, the minimum
            // would be checked against the old maximum and raised from 0 to 845.
            x->p_mmin = (double)lo;
            x->p_mmax = (double)hi;
            param_object_setlong(x, psym_parameter_mmin, lo);
            param_object_setlong(x, psym_parameter_mmax, hi);
        }
        break;
    case PARAM_TYPE_ENUM:
        // A single atom is ignored here, although "parameter_enum" itself accepts a list of one
        // item.
        if (ac >= 2)
            object_attr_setvalueof(o, psym_parameter_enum, ac, av);
        break;
    default: break;
    }
    return ERR_NONE;
}

// ---- values ----

t_err get_mval(t_object *o, t_attr *, long *ac, t_atom **av)
{
    t_param_object *x = P(o);
    if (!x->p_owner) {
        *ac = 0;
        return ERR_NONE;
    }
    // The real value is read from the owner's "valueof" attribute; p_mval does not hold it.
    return object_attr_getvalueof(x->p_owner, psym_valueof, ac, av);
}

t_err set_mval(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (!x->p_owner || ac <= 0)
        return ERR_NONE;
    return object_attr_setvalueof(x->p_owner, psym_valueof, ac, av);
}

t_err get_lval(t_object *o, t_attr *, long *ac, t_atom **av)
{
    t_param_object *x = P(o);
    if (!x->p_owner || !x->p_valueof_attr) {
        *ac = 0;
        return ERR_NONE;
    }
    return object_attr_getvalueof(x->p_valueof_attr, psym_parameter_lval, ac, av);
}

t_err set_lval(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    // A linear value is accepted only once the naming pass has completed, which also excludes the
    // time between a rename and the next pass.
    if (ac > 0 && av && x->p_owner && x->p_initialized)
        param_object_parameter_lval_setter(x, atom_getfloat(av));
    return ERR_NONE;
}

// ---- modulation ----

t_err get_modmode(t_object *o, t_attr *, long *ac, t_atom **av)
{
    // set_type leaves p_modmode alone, so the stored mode may not suit the current type and is
    // clamped on reading. A Float mode hidden by a change to Int comes back with the change to
    // Float, unless the mode was set in between.
    return give_long(clamp_modmode(P(o)->p_type, P(o)->p_modmode), ac, av);
}

t_err set_modmode(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av)
        return ERR_NONE;
    x->p_modmode = clamp_modmode(x->p_type, atom_getlong(av));
    param_object_setdisabled(x, psym_parameter_modrange, x->p_modmode != PARAM_MOD_ABSOLUTE);
    // Modulation starts over with each set of the mode, at 1.0 for unipolar and 0.0 for the
    // others, so that an amount from the former mode is not carried into the new one.
    x->p_modulation_value = x->p_modmode == PARAM_MOD_UNIPOLAR ? 1.0 : 0.0;
    x->p_modulation_rate = 0;
    return ERR_NONE;
}

t_err set_double(t_object *o, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av)
        return ERR_NONE;
    double v = atom_getfloat(av);
    // Any name other than "parameter_modmin" writes p_modmax, so a further attribute that uses
    // this setter needs its own branch.
    if (attr->name == psym_parameter_modmin)
        x->p_modmin = v;
    else
        x->p_modmax = v;
    return ERR_NONE;
}

t_err get_modrange(t_object *o, t_attr *, long *ac, t_atom **av)
{
    t_atom pair[2];
    atom_setfloat(pair, P(o)->p_modmin);
    atom_setfloat(pair + 1, P(o)->p_modmax);
    return give(2, pair, ac, av);
}

t_err set_modrange(t_object *o, t_attr *, long ac, t_atom *av)
{
    if (!two_numbers(ac, av))
        return ERR_NONE;
    double a = atom_getfloat(av), b = atom_getfloat(av + 1);
    // The pair is sorted here because set_double stores either end without comparing it with the
    // other.
    param_object_setfloat(P(o), psym_parameter_modmin, std::min(a, b));
    param_object_setfloat(P(o), psym_parameter_modmax, std::max(a, b));
    return ERR_NONE;
}

// ---- initial value ----

t_err set_initial_enable(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av)
        return ERR_NONE;
    // Only the step from off to on captures the current value as the initial one. Setting 1 again
    // keeps the stored value, and so does switching it on before the naming pass has completed.
    char was = x->p_initial_enable;
    x->p_initial_enable = atom_getlong(av) ? 1 : 0;
    if (!was && x->p_initial_enable && x->p_initialized && x->p_owner)
        object_parameter_current_to_initial(x->p_owner);
    return ERR_NONE;
}

t_err get_initial(t_object *o, t_attr *, long *ac, t_atom **av)
{
    long n = 0;
    t_atom *atoms = nullptr;
    if (P(o)->p_initial)
        atomarray_getatoms(P(o)->p_initial, &n, &atoms);
    return give(n, atoms, ac, av);
}

t_err set_initial(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av)
        return ERR_NONE;
    // An atom array is taken over as a complete clone, so the one-atom rule for numeric types and
    // the limit of 256 below do not apply to it.
    if (atomisatomarray(av)) {
        auto *clone = (t_atomarray *)atomarray_clone((t_atomarray *)atom_getobj(av));
        if (clone) {
            // With this flag, freeing the array also frees the objects its atoms hold, which
            // matches their being clones owned by this record.
            atomarray_flags(clone, ATOMARRAY_FLAG_FREECHILDREN);
            if (x->p_initial)
                object_free(x->p_initial);
            x->p_initial = clone;
        }
        return ERR_NONE;
    }
    // Numeric types have a single value, so "3 4 5" keeps only the 3.
    if (numeric(x->p_type))
        ac = 1;
    ac = std::min(ac, k_max_atoms);
    // Kept atoms own what they hold: a dictionary is cloned, a string becomes
    // its text (an object the caller frees could not be kept).
    auto *kept = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
    if (!kept)
        return ERR_OUT_OF_MEM;
    for (long i = 0; i < ac; i++)
        parameter_atom_fix_strings(av + i, kept + i, 0);
    // atomarray_new copies the atoms, so the temporary block can be freed at once while the
    // objects they refer to pass to the array.
    t_atomarray *initial = atomarray_new(ac, kept);
    sysmem_freeptr(kept);
    if (!initial)
        return ERR_OUT_OF_MEM;
    atomarray_flags(initial, ATOMARRAY_FLAG_FREECHILDREN);
    // The old array is released only when its replacement exists; a failure above therefore leaves
    // the earlier initial value intact.
    if (x->p_initial)
        object_free(x->p_initial);
    x->p_initial = initial;
    // Before the naming pass has completed, the same atoms also become the stored blob value.
    // Later changes of the initial value leave the blob store alone.
    if (!x->p_initialized)
        param_object_parameter_setblobval(x, ac, av);
    return ERR_NONE;
}

// ---- display ----

t_err set_unitstyle(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av || !x->p_owner)
        return ERR_NONE;
    x->p_unitstyle = std::clamp<t_atom_long>(atom_getlong(av), PARAM_UNIT_INT, PARAM_UNIT_NATIVE);
    // The units text can be edited only for the Custom style on a Float or Int.
    // param_object_update_inspector applies the same rule when the type changes, so the two
    // conditions have to stay alike.
    bool custom = x->p_unitstyle == PARAM_UNIT_CUSTOM &&
                  (x->p_type == PARAM_TYPE_FLOAT || x->p_type == PARAM_TYPE_INT);
    param_object_setdisabled(x, psym_parameter_units, !custom);
    return ERR_NONE;
}

t_err set_steps(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = P(o);
    if (ac <= 0 || !av || !x->p_owner || !x->p_valueof_attr)
        return ERR_NONE;
    // Negative counts become 0, which means continuous. The current value is then set again so
    // that it lands on the new steps.
    x->p_steps = std::max<t_atom_long>(atom_getlong(av), 0);
    relval(x);
    return ERR_NONE;
}

t_err set_units(t_object *o, t_attr *, long ac, t_atom *av)
{
    // Empty input clears the units, unlike the names above, which keep their old text.
    P(o)->p_units = ac > 0 && av ? text_of(ac, av, k_units_text) : psym_empty;
    return ERR_NONE;
}

t_err get_invisible(t_object *o, t_attr *, long *ac, t_atom **av)
{
    // The clamp on reading means a Blob or File does not answer AUTOMATED, whatever the field
    // holds.
    return give_long(clamp_invisible(P(o)->p_type, P(o)->p_invisible), ac, av);
}

t_err set_invisible(t_object *o, t_attr *, long ac, t_atom *av)
{
    if (ac > 0 && av)
        P(o)->p_invisible = clamp_invisible(P(o)->p_type, atom_getlong(av));
    return ERR_NONE;
}

// ---- host ----

t_err get_learning_mode(t_object *o, t_attr *, long *ac, t_atom **av)
{
    t_param_object *x = P(o);
    // Without a host device the answer is 0. The colour buffer is only passed along; the method's
    // result is the mode, and the field just keeps the latest answer.
    t_atom_long result = 0;
    if (t_object *device = object_parameter_getplugdevice(o)) {
        t_atom buffer[4] = {};
        object_method(device, psym_getlearningcolor, buffer, &result);
    }
    x->p_learning_mode = result;
    return give_long(result, ac, av);
}

t_err refuse(t_object *, t_attr *, long, t_atom *)
{
    // Returning an error tells the caller that the value was not taken, where the other setters
    // mostly ignore unusable input silently.
    return ERR_GENERIC;
}

#define OFF(field) ((long)offsetof(t_param_object, field))

struct Attr {
    const char *name;
    // The address of the symbol variable is stored, not the symbol, so its value is read when the
    // class is built and not when this table is.
    t_symbol **type;
    long flags;
    method get;
    method set;
    // Used for direct access when an accessor is null. Offset 0 is the object header p_ob, so an
    // entry with 0 here must supply both accessors.
    long offset;
};

// Where an accessor is null, the type symbol must match the C type of the field: char for
// psym_char, t_atom_long for psym_long, double for psym_float64. A wider type would reach into the
// neighbouring fields.
const Attr k_attrs[] = {
    {"parameter_order", &psym_long, 0, nullptr, (method)set_order, OFF(p_order)},
    {"parameter_index", &psym_long, ATTRFLAG_NOGET | ATTRFLAG_NOSET, nullptr, nullptr, OFF(p_index)},
    {"parameter_linknames", &psym_char, 0, nullptr, nullptr, OFF(p_linknames)},
    {"parameter_longname", &psym_symbol, 0, nullptr, (method)set_longname, OFF(p_longname)},
    {"parameter_scriptname", &psym_symbol, 0, (method)get_boxside, (method)set_boxside, 0},
    {"parameter_shortname", &psym_symbol, 0, nullptr, (method)set_shortname, OFF(p_shortname)},
    {"parameter_type", &psym_long, 0, nullptr, (method)set_type, OFF(p_type)},
    {"parameter_mmin", &psym_float64, 0, (method)get_range_end, (method)set_range_end, OFF(p_mmin)},
    {"parameter_mmax", &psym_float64, 0, (method)get_range_end, (method)set_range_end, OFF(p_mmax)},
    {"parameter_mval", &psym_atom, 0, (method)get_mval, (method)set_mval, OFF(p_mval)},
    {"parameter_enum", &psym_atom, 0, (method)get_enum, (method)set_enum, 0},
    {"parameter_range", &psym_atom, 0, (method)get_range, (method)set_range, 0},
    {"parameter_lmin", &psym_float64, 0, nullptr, nullptr, OFF(p_lmin)},
    {"parameter_lmax", &psym_float64, 0, nullptr, nullptr, OFF(p_lmax)},
    {"parameter_lval", &psym_float64, 0, (method)get_lval, (method)set_lval, OFF(p_lval)},
    {"parameter_modmode", &psym_long, 0, (method)get_modmode, (method)set_modmode, OFF(p_modmode)},
    {"parameter_modmin", &psym_float64, 0, nullptr, (method)set_double, OFF(p_modmin)},
    {"parameter_modmax", &psym_float64, 0, nullptr, (method)set_double, OFF(p_modmax)},
    {"parameter_modrange", &psym_atom, 0, (method)get_modrange, (method)set_modrange, 0},
    {"parameter_initial_enable", &psym_char, 0, nullptr, (method)set_initial_enable, OFF(p_initial_enable)},
    {"parameter_initial", &psym_atom, 0, (method)get_initial, (method)set_initial, 0},
    {"parameter_initial_editable", &psym_char, 0, (method)get_boxside, (method)set_boxside, 0},
    {"parameter_unitstyle", &psym_long, 0, nullptr, (method)set_unitstyle, OFF(p_unitstyle)},
    {"parameter_exponent", &psym_float64, 0, nullptr, nullptr, OFF(p_exponent)},
    {"parameter_steps", &psym_long, 0, nullptr, (method)set_steps, OFF(p_steps)},
    {"parameter_speedlim", &psym_float64, 0, nullptr, nullptr, OFF(p_speedlim)},
    {"parameter_defer", &psym_char, 0, nullptr, nullptr, OFF(p_defer)},
    {"parameter_units", &psym_symbol, 0, nullptr, (method)set_units, OFF(p_units)},
    {"parameter_info", &psym_symbol, 0, nullptr, nullptr, OFF(p_info)},
    {"parameter_bogus", &psym_long, 0, nullptr, nullptr, OFF(p_bogus)},
    {"parameter_focus", &psym_char, 0, nullptr, nullptr, OFF(p_focus)},
    {"parameter_annotation_name", &psym_symbol, 0, nullptr, nullptr, OFF(p_annotation_name)},
    {"parameter_invisible", &psym_char, 0, (method)get_invisible, (method)set_invisible, OFF(p_invisible)},
    {"parameter_type_enable", &psym_char, 0, (method)get_boxside, (method)set_boxside, 0},
    {"parameter_automation_value", &psym_float64, 0, nullptr, nullptr, OFF(p_automation_value)},
    {"parameter_modulation_value", &psym_float64, 0, nullptr, nullptr, OFF(p_modulation_value)},
    {"parameter_automation_state", &psym_long, 0, nullptr, nullptr, OFF(p_automation_state)},
    {"parameter_dirty", &psym_char, 0, nullptr, nullptr, OFF(p_dirty)},
    {"parameter_assignment_text_midi", &psym_symbol, 0, nullptr, nullptr, OFF(p_assignment_text_midi)},
    {"parameter_assignment_text_key", &psym_symbol, 0, nullptr, nullptr, OFF(p_assignment_text_key)},
    {"parameter_assignment_text_macro", &psym_symbol, 0, nullptr, nullptr, OFF(p_assignment_text_macro)},
    {"parameter_learning_mode", &psym_long, 0, (method)get_learning_mode, (method)refuse, OFF(p_learning_mode)},
    {"parameter_fileref_path", &psym_symbol, ATTRFLAG_NOSET, nullptr, nullptr, OFF(p_fileref_path)},
    {"parameter_fileref_displaypath", &psym_symbol, 0, nullptr, (method)refuse, OFF(p_fileref_displaypath)},
    {"parameter_fileref_displayname", &psym_symbol, 0, nullptr, (method)refuse, OFF(p_fileref_displayname)},
};

} // namespace

void param_object_addattributes(t_class *c)
{
    for (const Attr &a : k_attrs)
        class_addattr(c, (t_object *)attr_offset_new(a.name, *a.type, a.flags, a.get, a.set, a.offset));
    // This adds a property to an attribute that already exists, so it has to follow the loop.
    class_attr_addattr_parse(c, "parameter_focus", "readonly", psym_long, 0, "1");
}

// ---- inspector state ----

void param_object_setdisabled(t_param_object *x, t_symbol *attr, bool disabled)
{
    if (x->p_valueof_attr)
        object_attr_setdisabled(x->p_valueof_attr, attr, disabled ? 1 : 0);
    if (!x->p_owner)
        return;
    // The inspector entry on the owner has the attribute's name with an underscore in front:
    // "parameter_units" is mirrored by "_parameter_units". Not every owner has the entry, hence
    // the lookup before it is changed.
    char mirror[256];
    snprintf_zero(mirror, sizeof mirror, "_%s", attr->s_name);
    t_symbol *name = gensym(mirror);
    if (object_attr_get(x->p_owner, name))
        object_attr_setdisabled(x->p_owner, name, disabled ? 1 : 0);
}

namespace {

void set_enumenabled(t_param_object *x, t_symbol *attr, const char *flags)
{
    long ac = 0;
    t_atom *av = nullptr;
    // A null list with a count of 0 makes atom_setparse allocate the atoms, which are freed at the
    // end once both attributes have been set.
    atom_setparse(&ac, &av, flags);
    object_attr_attr_setvalueof(x->p_valueof_attr, attr, psym_enumenabled, ac, av);
    char mirror[256];
    snprintf_zero(mirror, sizeof mirror, "_%s", attr->s_name);
    if (object_attr_get(x->p_owner, gensym(mirror)))
        object_attr_attr_setvalueof(x->p_owner, gensym(mirror), psym_enumenabled, ac, av);
    sysmem_freeptr(av);
}

} // namespace

void param_object_update_inspector(t_param_object *x)
{
    if (!x->p_owner)
        return;
    t_atom_long t = x->p_type;
    bool blob_or_file = stored_only_types(t);
    bool not_numeric = blob_or_file || t == PARAM_TYPE_ENUM;
    bool float_or_int = t == PARAM_TYPE_FLOAT || t == PARAM_TYPE_INT;
    // These settings apply to Float, Int and Enum alike and are greyed out only for Blob and File.
    // Unit style and modulation mode below are greyed out for Enum as well.
    for (t_symbol *attr : {psym_parameter_range, psym_parameter_exponent, psym_parameter_steps,
                           psym_parameter_speedlim, psym_parameter_defer, psym_parameter_info})
        param_object_setdisabled(x, attr, blob_or_file);
    param_object_setdisabled(x, psym_parameter_unitstyle, not_numeric);
    param_object_setdisabled(x, psym_parameter_modmode, not_numeric);
    param_object_setdisabled(x, psym_parameter_units, !(x->p_unitstyle == PARAM_UNIT_CUSTOM && float_or_int));
    // The clamped mode is tested, not the stored one, because the field may still hold a mode of
    // the previous type.
    param_object_setdisabled(x, psym_parameter_modrange,
                             !(float_or_int && clamp_modmode(t, x->p_modmode) == PARAM_MOD_ABSOLUTE));
    // set_enumenabled uses the "valueof" attribute without a test of its own, so this check must
    // come before it.
    if (!x->p_valueof_attr)
        return;
    // One flag per modulation mode, in order. The flags must agree with clamp_modmode: all modes
    // for Float, the first and the last for Int, only the first for Enum.
    const char *modes = t == PARAM_TYPE_FLOAT  ? "1 1 1 1 1"
                        : t == PARAM_TYPE_INT  ? "1 0 0 0 1"
                        : t == PARAM_TYPE_ENUM ? "1 0 0 0 0"
                                               : "0 0 0 0 0";
    set_enumenabled(x, psym_parameter_modmode, modes);
    set_enumenabled(x, psym_parameter_invisible, blob_or_file ? "0 1 1" : "1 1 1");
    // The inspector entries show what changed.
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(x->p_owner, &n, &names);
    // The prefix "_parameter_" is 11 characters long, so this picks out the mirrors among all the
    // attributes of the owner and sends one "attr_modified" for each.
    for (long i = 0; i < n; i++)
        if (std::strncmp(names[i]->s_name, "_parameter_", 11) == 0)
            if (t_object *mirror = object_attr_get(x->p_owner, names[i]))
                object_notify(x->p_owner, psym_attr_modified, mirror);
    // Only the array of names belongs to the caller; the symbols in it are shared and stay.
    sysmem_freeptr(names);
}
