// The attribute layer of a parameter box: the parameter's settings hung as
// attributes on the box's "valueof" attribute (saved with the box through
// their properties), their accessors that reach the parameter object, the
// scripting name linked to the long name, the parameter's path, what the
// inspector may edit, and the inspector's mirror attributes on the box.
#include "parameter/param_object_internal.h"

#include <cstring>
#include <string>

#include "core/kernel/base/charset.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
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
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "parameter/param_syms_internal.h"

namespace {

// Counts the terminating zero, so path_get keeps at most 2047 bytes of text.
constexpr long k_path_text = 2048;

// From the object that owns the parameter to the jbox that draws it in the patcher. Null for a
// null owner or one without a box, which the accessors answer with an empty result.
t_object *box_of(t_object *owner)
{
    t_object *box = nullptr;
    if (owner)
        object_obex_lookup(owner, psym_pound_b, &box);
    return box;
}

t_object *owner_of(t_object *valueof_attr)
{
    return object_attr_getobj(valueof_attr, psym_parameter_owner);
}

// The empty answer: a count of 0 and no error. The atom pointer is left as it came, so callers go
// by the count.
t_err nothing(long *ac)
{
    *ac = 0;
    return ERR_NONE;
}

// ---- accessors that reach the parameter object ----

t_err forward_get(t_object *attrs, t_attr *attr, long *ac, t_atom **av)
{
    // One getter serves many rows of the table because a setting has the same name on the
    // "valueof" attribute as on the parameter object. A forwarded row whose name differs from the
    // parameter's would find nothing there.
    t_param_object *x = object_parameter_getparameter(attrs);
    return x ? object_attr_getvalueof((t_object *)x, attr->name, ac, av) : nothing(ac);
}

t_err forward_set(t_object *attrs, t_attr *attr, long ac, t_atom *av)
{
    // Without a parameter the write is dropped and still reported as success.
    t_param_object *x = object_parameter_getparameter(attrs);
    return x ? object_attr_setvalueof((t_object *)x, attr->name, ac, av) : ERR_NONE;
}

t_err index_get(t_object *attrs, t_attr *, long *ac, t_atom **av)
{
    t_param_object *x = object_parameter_getparameter(attrs);
    if (!x)
        return nothing(ac);
    t_atom a;
    atom_setlong(&a, x->p_index);
    return copyatoms(1, &a, ac, av);
}

// The setter of values that can only be read, the index and the path: a write is accepted and has
// no effect.
t_err ignore(t_object *, t_attr *, long, t_atom *)
{
    return ERR_NONE;
}

// The inspector sets the type only while it may; Blob and File only when
// the class allows them.
t_err type_set(t_object *attrs, t_attr *attr, long ac, t_atom *av)
{
    // The "inspector" property starts at 0 in the table and is raised by type_enable_set, so until
    // then a type sent to the "valueof" attribute is dropped.
    // object_parameter_do_dictionary_process sets the parameter directly and is not held back.
    if (ac <= 0 || !av || !object_attr_attr_getlong(attrs, attr->name, psym_inspector))
        return ERR_NONE;
    // The comparison relies on Blob and File being numbered above the numeric types.
    if (atom_getlong(av) >= PARAM_TYPE_BLOB && !object_attr_attr_getlong(attrs, attr->name, psym_blobenable))
        return ERR_NONE;
    return forward_set(attrs, attr, ac, av);
}

t_err lval_get(t_object *attrs, t_attr *, long *ac, t_atom **av)
{
    t_param_object *x = object_parameter_getparameter(attrs);
    if (!x)
        return nothing(ac);
    t_atom a;
    atom_setfloat(&a, x->p_lval);
    return copyatoms(1, &a, ac, av);
}

t_err lval_set(t_object *attrs, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *x = object_parameter_getparameter(attrs);
    if (!x || ac <= 0 || !av)
        return ERR_NONE;
    // This calls the setter function directly instead of going through an attribute of the
    // parameter, so both notices are sent by hand: one for this attribute, and one for
    // parameter_mval on the parameter, which object_parameter_notify reports as setting 0.
    param_object_parameter_lval_setter(x, atom_getfloat(av));
    object_notify(attrs, psym_attr_modified, attr);
    object_notify(x, psym_attr_modified, class_attr_get(param_object_class(), psym_parameter_mval));
    return ERR_NONE;
}

// ---- names ----

t_err scriptname_get(t_object *attrs, t_attr *, long *ac, t_atom **av)
{
    t_object *box = box_of(owner_of(attrs));
    if (!box)
        return nothing(ac);
    t_atom a;
    atom_setsym(&a, jbox_get_varname((t_jbox *)box));
    return copyatoms(1, &a, ac, av);
}

t_err scriptname_set(t_object *attrs, t_attr *, long ac, t_atom *av)
{
    t_object *owner = owner_of(attrs);
    t_object *box = box_of(owner);
    if (!box)
        return ERR_NONE;
    t_symbol *current = jbox_get_varname((t_jbox *)box);
    // Three cases: a symbol renames the box if it differs from the current name, an empty list
    // gives a name only to a box that has none, and any other atom changes nothing.
    if (ac > 0 && av && atom_gettype(av) == ATOMTYPE_SYMBOL) {
        if (atom_getsym(av) != current)
            jbox_set_varname((t_jbox *)box, atom_getsym(av));
    } else if (ac <= 0 && (!current || current == psym_empty)) {
        // The new name is made unique within the box's patcher, starting from the owner's class
        // name. param_box_ensure_scriptname relies on this case.
        jbox_set_varname((t_jbox *)box, jpatcher_uniqueboxname(jbox_get_patcher((t_jbox *)box),
                                                               object_classname(owner)));
    }
    // Setting the link again, although it is already on, runs linknames_set and so copies the new
    // scripting name to the long name.
    t_param_object *x = object_parameter_getparameter(attrs);
    if (x && x->p_linknames)
        object_attr_setlong(attrs, psym_parameter_linknames, 1);
    return ERR_NONE;
}

t_err linknames_set(t_object *attrs, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = object_parameter_getparameter(attrs);
    if (!x || ac <= 0 || !av)
        return ERR_NONE;
    // Any nonzero value counts as on. The names are linked on every set that leaves the link on,
    // not only on a change, because scriptname_set depends on that.
    param_object_setlong(x, psym_parameter_linknames, atom_getlong(av) ? 1 : 0);
    if (x->p_linknames && x->p_owner)
        param_box_link_names(x->p_owner, x);
    return ERR_NONE;
}

t_err path_get(t_object *attrs, t_attr *, long *ac, t_atom **av)
{
    auto *box = (t_jbox *)box_of(owner_of(attrs));
    if (!box)
        return nothing(ac);
    t_atom a;
    // A box without an id has no path yet; the error is posted and the answer is the empty symbol,
    // not a count of 0.
    if (!box->b_id || box->b_id == psym_empty) {
        object_error(owner_of(attrs), "error constructing path for parameter object");
        atom_setsym(&a, psym_empty);
        return copyatoms(1, &a, ac, av);
    }
    std::string path = jbox_get_boxpath(box)->s_name;
    // charset_utf8_cut chooses the length, so that a path over the limit is shortened without
    // splitting a UTF-8 character.
    path.resize((size_t)charset_utf8_cut(path.c_str(), (long)path.size(), k_path_text - 1));
    atom_setsym(&a, gensym(path.c_str()));
    return copyatoms(1, &a, ac, av);
}

// ---- what the inspector may edit ----

void set_property_long(t_object *attrs, t_symbol *attr, t_symbol *key, t_atom_long v)
{
    // Tries to set the property first and adds it as a long when the attribute does not have it
    // yet.
    t_atom a;
    atom_setlong(&a, v);
    if (object_attr_attr_setvalueof(attrs, attr, key, 1, &a) != ERR_NONE)
        object_attr_addattr_atoms(attrs, attr->s_name, key->s_name, psym_long, 0, 1, &a);
}

// Declared ahead because the two setters below add mirrors, while the definition needs the mirror
// accessors that come after the table.
void add_mirror(t_object *box, t_object *attrs, t_symbol *name);

// The level is the sum of two 0 or 1 properties of parameter_type: 0 when the inspector may not
// edit the type, 1 when it may, 2 when it may also choose Blob.
t_err type_enable_get(t_object *attrs, t_attr *, long *ac, t_atom **av)
{
    t_atom a;
    atom_setlong(&a, object_attr_attr_getlong(attrs, psym_parameter_type, psym_inspector) +
                         object_attr_attr_getlong(attrs, psym_parameter_type, psym_blobenable));
    return copyatoms(1, &a, ac, av);
}

t_err type_enable_set(t_object *attrs, t_attr *attr, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return ERR_NONE;
    t_atom_long n = atom_getlong(av);
    long current = 0;
    // The getter is handed one atom on the stack to fill, so there is nothing to free afterwards.
    t_atom got, *gp = &got;
    long one = 1;
    if (type_enable_get(attrs, attr, &one, &gp) == ERR_NONE)
        current = (long)atom_getlong(&got);
    // Nothing is rebuilt when the level stays the same. param_box_add_attributes sets 0 on a fresh
    // attribute and stops here, since both properties start at 0.
    if (n == current)
        return ERR_NONE;
    // A level of 0 stores 0 and 0, 1 stores 1 and 0, and 2 stores 1 and 1. Anything larger stores
    // the same as 2 and reads back as 2.
    set_property_long(attrs, psym_parameter_type, psym_inspector, n != 0);
    set_property_long(attrs, psym_parameter_type, psym_blobenable, n > 1);
    t_object *box = owner_of(attrs);
    if (n != 0) {
        long ec = 0;
        t_atom *ev = nullptr;
        // The list has to be in place before the mirror is added, because add_mirror copies it
        // from the setting at that moment.
        atom_setparse(&ec, &ev, n > 1 ? "Float \"Int (0-255)\" Enum Blob" : "Float \"Int (0-255)\" Enum");
        object_attr_attr_setvalueof(attrs, psym_parameter_type, psym_enumvals, ec, ev);
        sysmem_freeptr(ev);
        if (box)
            add_mirror(box, attrs, psym_parameter_type);
    } else if (box && object_attr_get(box, psym__parameter_type)) {
        // A type that may not be edited loses its line in the inspector, not just its setter.
        object_deleteattr(box, psym__parameter_type);
    }
    return ERR_NONE;
}

t_err initial_editable_get(t_object *attrs, t_attr *, long *ac, t_atom **av)
{
    t_atom a;
    // A missing property means editable, so it is told apart from a property that is present and
    // 0.
    bool present = object_attr_attr_get(attrs, psym_parameter_initial, psym_inspector) != nullptr;
    atom_setlong(&a, present ? object_attr_attr_getlong(attrs, psym_parameter_initial, psym_inspector) : 1);
    return copyatoms(1, &a, ac, av);
}

t_err initial_editable_set(t_object *attrs, t_attr *, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return ERR_NONE;
    bool on = atom_getlong(av) != 0;
    set_property_long(attrs, psym_parameter_initial, psym_inspector, on);
    t_object *box = owner_of(attrs);
    if (!box)
        return ERR_NONE;
    // The mirror follows the switch: added when missing, deleted when present, otherwise left
    // alone.
    if (on && !object_attr_get(box, psym__parameter_initial))
        add_mirror(box, attrs, psym_parameter_initial);
    else if (!on && object_attr_get(box, psym__parameter_initial))
        object_deleteattr(box, psym__parameter_initial);
    return ERR_NONE;
}

// ---- the table ----

struct Property {
    const char *key;
    // The address of the symbol's variable, not the symbol. The table is built before
    // param_box_add_attributes reads it, and the variable is followed only then.
    t_symbol **type;
    // Parsed as text when the property is added, so "\"Long Name\"" becomes one symbol and an
    // unquoted list becomes several atoms.
    const char *value;
};

// One setting to hang on the "valueof" attribute: its name, value type and accessors, and the
// properties added right after it.
struct BoxAttr {
    const char *name;
    t_symbol **type;
    method get;
    method set;
    // An initializer_list does not own its elements. They live as long as this static table; a
    // BoxAttr copied out of a temporary would be left pointing at dead ones.
    std::initializer_list<Property> properties;
};

#define LONGP(key, value) {key, &psym_long, value}
#define SYMP(key, value) {key, &psym_symbol, value}
#define ATOMP(key, value) {key, &psym_atom, value}
// Expands to two initializers, filling both the get and the set field of a row.
#define FWD (method) forward_get, (method)forward_set

// Row order matters in one place: param_box_add_attributes makes everything from "parameter_index"
// on read-only for a read-only parameter, so moving a row across it changes who may write it.
// "parameter_range" and "parameter_modrange" have "save" 0 but "inspector" 1: the inspector shows
// them in place of the separate minimum and maximum, which are saved but invisible.
const BoxAttr k_box_attrs[] = {
    {"parameter_order", &psym_long, FWD,
     {LONGP("save", "1"), SYMP("label", "Order"), LONGP("order", "1"), LONGP("showforblob", "1"),
      LONGP("showforfile", "1")}},
    {"parameter_linknames", &psym_char, (method)forward_get, (method)linknames_set,
     {LONGP("save", "1"), SYMP("label", "\"Link to Scripting Name\""), LONGP("order", "2"), SYMP("style", "onoff")}},
    {"parameter_longname", &psym_symbol, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Long Name\""), LONGP("order", "3"), LONGP("showforblob", "1"),
      LONGP("showforfile", "1")}},
    {"parameter_shortname", &psym_symbol, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Short Name\""), LONGP("order", "4"), LONGP("showforblob", "1")}},
    {"parameter_index", &psym_long, (method)index_get, (method)ignore, {}},
    {"parameter_path", &psym_symbol, (method)path_get, (method)ignore, {}},
    {"parameter_type", &psym_long, (method)forward_get, (method)type_set,
     {LONGP("save", "1"), SYMP("label", "Type"), LONGP("order", "5"), LONGP("invisible", "1"),
      LONGP("inspector", "0"), SYMP("style", "enumindex"), ATOMP("enumvals", "Float \"Int (0-255)\" Enum"),
      LONGP("blobenable", "0")}},
    {"parameter_type_enable", &psym_char, (method)type_enable_get, (method)type_enable_set,
     {LONGP("invisible", "1")}},
    {"parameter_mmin", &psym_float64, FWD,
     {LONGP("save", "1"), SYMP("label", "Min"), LONGP("order", "6"), LONGP("invisible", "1")}},
    {"parameter_mmax", &psym_float64, FWD,
     {LONGP("save", "1"), SYMP("label", "Max"), LONGP("order", "7"), LONGP("invisible", "1")}},
    {"parameter_mval", &psym_atom, FWD, {}},
    {"parameter_enum", &psym_atom, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Enumeration Values\""), LONGP("invisible", "1")}},
    {"parameter_range", &psym_atom, FWD,
     {LONGP("save", "0"), LONGP("order", "8"), SYMP("label", "Range/Enum"), LONGP("inspector", "1")}},
    {"parameter_lmin", &psym_float64, FWD, {}},
    {"parameter_lmax", &psym_float64, FWD, {}},
    {"parameter_lval", &psym_float64, (method)lval_get, (method)lval_set, {}},
    {"parameter_modmode", &psym_long, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Modulation Mode\""), LONGP("order", "9"), SYMP("style", "enumindex"),
      ATOMP("enumvals", "None Unipolar Bipolar Additive Absolute"), ATOMP("enumenabled", "1 1 1 1 1")}},
    {"parameter_modmin", &psym_float64, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Modulation Min\""), LONGP("order", "10"), LONGP("invisible", "1")}},
    {"parameter_modmax", &psym_float64, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Modulation Max\""), LONGP("order", "11"), LONGP("invisible", "1")}},
    {"parameter_modrange", &psym_atom, FWD,
     {LONGP("save", "0"), LONGP("order", "12"), SYMP("label", "\"Modulation Range\""), LONGP("inspector", "1"),
      LONGP("disabled", "1")}},
    {"parameter_initial_enable", &psym_char, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Initial Enable\""), LONGP("order", "13"), SYMP("style", "onoff"),
      LONGP("showforblob", "1"), LONGP("showforfile", "1")}},
    {"parameter_initial", &psym_atom, FWD,
     {LONGP("save", "1"), LONGP("order", "14"), SYMP("label", "\"Initial Value\""), LONGP("showforblob", "1"),
      LONGP("showforfile", "1"), LONGP("inspector", "1")}},
    {"parameter_initial_editable", &psym_char, (method)initial_editable_get, (method)initial_editable_set,
     {LONGP("invisible", "1"), LONGP("inspector", "0")}},
    {"parameter_unitstyle", &psym_long, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Unit Style\""), LONGP("order", "15"), SYMP("style", "enumindex"),
      ATOMP("enumvals", "Int Float Time Hertz deciBel % Pan Semitones MIDI Custom Native"),
      ATOMP("enumenabled", "1 1 1 1 1 1 1 1 1 1 1")}},
    {"parameter_units", &psym_symbol, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Custom Units\""), LONGP("order", "16")}},
    {"parameter_exponent", &psym_float64, FWD,
     {LONGP("save", "1"), SYMP("label", "Exponent"), LONGP("order", "17")}},
    {"parameter_steps", &psym_long, FWD, {LONGP("save", "1"), SYMP("label", "Steps"), LONGP("order", "18")}},
    {"parameter_speedlim", &psym_float64, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Update Limit (ms)\""), LONGP("order", "19")}},
    {"parameter_defer", &psym_char, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Defer Automation Output\""), LONGP("order", "20"),
      SYMP("style", "onoff")}},
    {"parameter_info", &psym_symbol, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Info View Text\""), LONGP("order", "21"), LONGP("invisible", "1")}},
    {"parameter_invisible", &psym_char, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Parameter Visibility\""), LONGP("order", "22"), LONGP("showforblob", "1"),
      SYMP("style", "enumindex"), ATOMP("enumvals", "\"Automated and Stored\" \"Stored Only\" Hidden"),
      ATOMP("enumenabled", "1 1 1")}},
    {"parameter_annotation_name", &psym_symbol, FWD,
     {LONGP("save", "1"), SYMP("label", "\"Annotation Name\""), LONGP("order", "0"), LONGP("invisible", "1")}},
    {"parameter_scriptname", &psym_symbol, (method)scriptname_get, (method)scriptname_set,
     {LONGP("invisible", "1")}},
};

#undef LONGP
#undef SYMP
#undef ATOMP
#undef FWD

// ---- mirrors ----

t_err mirror_get(t_object *box, t_attr *attr, long *ac, t_atom **av)
{
    // A mirror holds no value. Dropping the leading underscore turns "_parameter_type" into
    // "parameter_type", and the call goes to that setting on the "valueof" attribute.
    t_param_object *x = object_parameter_of(box);
    if (!x || !x->p_valueof_attr)
        return nothing(ac);
    return object_attr_getvalueof(x->p_valueof_attr, gensym(attr->name->s_name + 1), ac, av);
}

t_err mirror_set(t_object *box, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *x = object_parameter_of(box);
    if (!x || !x->p_valueof_attr)
        return ERR_NONE;
    // A change made through a mirror marks the parameter as dirty before the setting is written;
    // writes made directly on the "valueof" attribute skip this mark.
    param_object_setlong(x, psym_parameter_dirty, 1);
    return object_attr_setvalueof(x->p_valueof_attr, gensym(attr->name->s_name + 1), ac, av);
}

void copy_property(t_object *box, t_object *attrs, t_symbol *name, t_symbol *mirror, t_symbol *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    // A property that is missing, unreadable or empty is simply not copied, so the mirror has only
    // what its setting has.
    if (!object_attr_attr_get(attrs, name, key) ||
        object_attr_attr_getvalueof(attrs, name, key, &ac, &av) != ERR_NONE || ac <= 0) {
        sysmem_freeptr(av);
        return;
    }
    // Added with the atom type because the same code copies single symbols such as the label and
    // whole lists such as the enumeration values.
    object_attr_addattr_atoms(box, mirror->s_name, key->s_name, psym_atom, 0, ac, av);
    sysmem_freeptr(av);
}

void add_property_long(t_object *box, t_symbol *mirror, const char *key, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    object_attr_addattr_atoms(box, mirror->s_name, key, psym_long, 0, 1, &a);
}

// Builds the box attribute that stands for one setting in the inspector. Its properties are copies
// made now; only the value is looked up on each access.
void add_mirror(t_object *box, t_object *attrs, t_symbol *name)
{
    char text[256];
    snprintf_zero(text, sizeof text, "_%s", name->s_name);
    t_symbol *mirror = gensym(text);
    // An existing mirror is kept as it is. object_parameter_add_dummy_attrs can therefore run
    // again, or after initial_editable_set has added its own mirror, without making doubles.
    if (object_attr_get(box, mirror))
        return;
    t_object *m = (t_object *)attribute_new(text, psym_atom, 0, (method)mirror_get, (method)mirror_set);
    // When adding fails the new attribute still belongs to this function and is freed.
    if (!m || object_addattr(box, m) != ERR_NONE) {
        if (m)
            object_free(m);
        return;
    }
    char order[32];
    // The order is a long on the setting but goes to the mirror as a symbol: 5 becomes the symbol
    // "5".
    snprintf_zero(order, sizeof order, "%ld", (long)object_attr_attr_getlong(attrs, name, psym_order));
    t_atom o;
    atom_setsym(&o, gensym(order));
    object_attr_addattr_atoms(box, text, "order", psym_symbol, 0, 1, &o);
    if (object_attr_attr_getlong(attrs, name, psym_disabled))
        add_property_long(box, mirror, "disabled", 1);
    for (t_symbol *key : {psym_label, psym_style, psym_enumvals, psym_enumenabled})
        copy_property(box, attrs, name, mirror, key);
    t_atom category;
    atom_setsym(&category, psym_Parameter);
    object_attr_addattr_atoms(box, text, "category", psym_symbol, 0, 1, &category);
    add_property_long(box, mirror, "hidefromquickref", 1);
    add_property_long(box, mirror, "nofreeze", 1);
    add_property_long(box, mirror, "dragdisabled", 1);
}

// Whether the inspector shows the setting: saved and visible, or asked for.
bool shown(t_object *attrs, t_symbol *name, t_atom_long type)
{
    // The type is tested first, and a setting not marked for Blob or File stays hidden even if the
    // inspector asks for it. "parameter_range" is thus shown for Float but not for Blob, while
    // "parameter_initial" is shown for both.
    if (type == PARAM_TYPE_BLOB && !object_attr_attr_getlong(attrs, name, psym_showforblob))
        return false;
    if (type == PARAM_TYPE_FILE && !object_attr_attr_getlong(attrs, name, psym_showforfile))
        return false;
    bool saved = object_attr_attr_getlong(attrs, name, psym_save) != 0;
    bool invisible = object_attr_attr_getlong(attrs, name, psym_invisible) != 0;
    // "parameter_mmin" is saved but invisible, so it is not shown; "parameter_range" is not saved
    // but has "inspector" set, so it is.
    return (saved && !invisible) || object_attr_attr_getlong(attrs, name, psym_inspector);
}

} // namespace

void param_box_add_attributes(t_object *valueof_attr, t_param_object *x)
{
    // Kept outside the loop on purpose: once raised at "parameter_index", the flag holds for every
    // later row. The names, the order and the link before it stay writable.
    long flags = 0;
    for (const BoxAttr &spec : k_box_attrs) {
        // The settings from the index on stay as a read-only parameter has them.
        if (std::strcmp(spec.name, "parameter_index") == 0 && x->p_readonly)
            flags = ATTRFLAG_USER_NOSET;
        t_object *a = (t_object *)attribute_new(spec.name, *spec.type, flags, spec.get, spec.set);
        // A setting that cannot be added is freed and skipped; the rest are still added.
        if (!a || object_addattr(valueof_attr, a) != ERR_NONE) {
            if (a)
                object_free(a);
            continue;
        }
        for (const Property &p : spec.properties)
            object_attr_addattr_parse(valueof_attr, spec.name, p.key, *p.type, 0, p.value);
    }
    // These run the setters, so they come after the loop has added parameter_type and
    // parameter_initial with their properties. The second also puts the "_parameter_initial"
    // mirror on the box.
    object_attr_setlong(valueof_attr, psym_parameter_type_enable, 0);
    object_attr_setlong(valueof_attr, psym_parameter_initial_editable, 1);
}

void object_parameter_add_dummy_attrs(t_object *box)
{
    t_param_object *x = object_parameter_of(box);
    if (!x || !x->p_valueof_attr)
        return;
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(x->p_valueof_attr, &n, &names);
    // The "valueof" attribute also carries properties of its own, such as "label" and "category";
    // the prefix keeps them out. The current type decides which settings remain.
    for (long i = 0; i < n; i++)
        if (std::strncmp(names[i]->s_name, "parameter_", 10) == 0 && shown(x->p_valueof_attr, names[i], x->p_type))
            add_mirror(box, x->p_valueof_attr, names[i]);
    sysmem_freeptr(names);
}

void object_parameter_remove_dummy_attrs(t_object *box)
{
    long n = 0;
    t_symbol **names = nullptr;
    // The names are collected before the loop, so deleting attributes does not disturb the walk.
    // The prefix alone decides: any attribute of the box that begins with "_parameter_" is
    // deleted.
    object_attr_getnames(box, &n, &names);
    for (long i = 0; i < n; i++)
        if (std::strncmp(names[i]->s_name, "_parameter_", 11) == 0)
            object_deleteattr(box, names[i]);
    sysmem_freeptr(names);
}

void param_box_ensure_scriptname(t_object *box)
{
    t_param_object *x = object_parameter_of(box);
    // An empty list reaches scriptname_set, which names the box only if it has no name, so calling
    // this again keeps an existing one.
    if (x && x->p_valueof_attr)
        object_attr_setvalueof(x->p_valueof_attr, psym_parameter_scriptname, 0, nullptr);
}

void param_box_link_names(t_object *owner, t_param_object *x)
{
    t_object *box = box_of(owner);
    if (!box || !x->p_valueof_attr)
        return;
    // The scripting name wins when there is one and becomes the long name. Only a box without a
    // name takes the long name as its scripting name. One call copies in one direction only.
    t_symbol *varname = jbox_get_varname((t_jbox *)box);
    if (!varname || varname == psym_empty) {
        // Raised only around the call, marking the rename as one that comes from the parameter
        // itself; it must be lowered again right after.
        x->p_setting_varname = 1;
        jbox_set_varname((t_jbox *)box, x->p_longname);
        x->p_setting_varname = 0;
    } else {
        object_attr_setsym(x->p_valueof_attr, psym_parameter_longname, varname);
    }
}
