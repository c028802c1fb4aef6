// The box side of a parameter: what a parameter-capable box class calls from
// its constructor, its dictionary processing, its notify and free methods,
// the switch of parameter mode, the box's "valueof" attribute and its value,
// the numbered settings the host and plug-ins address, and the questions
// boxes ask. Main thread.
#include "parameter/param_object_internal.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "parameter/param_syms_internal.h"

namespace {

// The attribute of each numbered setting; the empty symbol for none.
t_symbol *const *const k_items[] = {
    &psym_parameter_mval,
    &psym_parameter_type,
    &psym_parameter_type_enable,
    &psym_parameter_order,
    &psym_parameter_longname,
    &psym_parameter_shortname,
    &psym_parameter_mmin,
    &psym_parameter_mmax,
    &psym_parameter_enum,
    &psym_parameter_modmode,
    &psym_parameter_modmin,
    &psym_parameter_modmax,
    &psym_parameter_initial_enable,
    &psym_parameter_initial,
    &psym_parameter_initial_editable,
    &psym_parameter_unitstyle,
    &psym_parameter_exponent,
    &psym_parameter_steps,
    &psym_parameter_speedlim,
    &psym_empty,
    &psym_parameter_units,
    &psym_parameter_info,
    &psym_parameter_focus,
    &psym_parameter_invisible,
    &psym_parameter_automation_value,
    &psym_parameter_automation_state,
    &psym_parameter_modulation_value,
    &psym_parameter_dirty,
    &psym_parameter_assignment_text_midi,
    &psym_parameter_assignment_text_key,
    &psym_parameter_assignment_text_macro,
    &psym_parameter_learning_mode,
    &psym_parameter_fileref_path,
    &psym_parameter_fileref_displaypath,
    &psym_parameter_fileref_displayname,
    &psym_devicestatechanged,
    &psym_parameter_defer,
};
// A setting's number is its position in k_items, and saved_item compares that position with the
// PARAM_DATA_TYPE_ constants. A new entry must sit where its constant says, and an unused number
// keeps its place with psym_empty.
constexpr long k_item_count = (long)(sizeof k_items / sizeof k_items[0]);

// The inverse of object_parameter_type2symbol: psym_parameter_mmin gives 6, and 6 gives it back.
// An attribute without a number gives -1, and so does the empty symbol, although it fills slot 19.
long item_of(t_symbol *attr)
{
    for (long i = 0; i < k_item_count; i++)
        if (*k_items[i] == attr && attr != psym_empty)
            return i;
    return -1;
}

// Changes of these settings are saved with the patcher: the box's patcher
// becomes dirty.
bool saved_item(t_param_object *x, long item)
{
    switch (item) {
    case PARAM_DATA_TYPE_TYPE:
    case PARAM_DATA_TYPE_ORDER:
    case PARAM_DATA_TYPE_LONGNAME:
    case PARAM_DATA_TYPE_SHORTNAME:
    case PARAM_DATA_TYPE_MIN:
    case PARAM_DATA_TYPE_MAX:
    case PARAM_DATA_TYPE_ENUM:
    case PARAM_DATA_TYPE_MODMODE:
    case PARAM_DATA_TYPE_MODMIN:
    case PARAM_DATA_TYPE_MODMAX:
    case PARAM_DATA_TYPE_INITIAL_ENABLE:
    case PARAM_DATA_TYPE_UNITSTYLE:
    case PARAM_DATA_TYPE_EXPONENT:
    case PARAM_DATA_TYPE_STEPS:
    case PARAM_DATA_TYPE_SPEEDLIM:
    case PARAM_DATA_TYPE_DEFER:
    case PARAM_DATA_TYPE_UNITS:
    case PARAM_DATA_TYPE_INFO:
    case PARAM_DATA_TYPE_INVISIBLE:
    case PARAM_DATA_TYPE_AUTOMATION_VALUE:
    case PARAM_DATA_TYPE_MODULATION_VALUE:
    case PARAM_DATA_TYPE_FILEREF_PATH: return true;
    // A new initial value dirties the patcher only while the initial value is enabled.
    case PARAM_DATA_TYPE_INITIAL: return x->p_initial_enable != 0;
    // The current value (parameter_mval), the focus, the dirty flag and the assignment texts end
    // here, so moving a control does not by itself mark the patcher as changed.
    default: return false;
    }
}

// Looks for a patcher stored on the object itself first, then asks the jbox stored under
// psym_pound_b. Null when the object has neither, so callers test the result.
t_object *box_patcher(t_object *box)
{
    t_object *p = nullptr;
    if (object_obex_lookup(box, psym_pound_p, &p) == ERR_NONE && p)
        return p;
    t_object *b = nullptr;
    if (object_obex_lookup(box, psym_pound_b, &b) == ERR_NONE && b)
        return (t_object *)jbox_get_patcher((t_jbox *)b);
    return nullptr;
}

// The attribute object itself, not its value. It exists between object_parameter_enable and
// object_parameter_free, so a null result also tells that the parameter's attributes are not in
// place.
t_object *valueof_of(t_object *box)
{
    return box ? object_attr_get(box, psym_valueof) : nullptr;
}

// A dictionary's entry that holds a dictionary, or null.
t_dictionary *subdictionary(t_dictionary *d, t_symbol *key)
{
    // A null dictionary is accepted so that lookups can be nested: when the outer entry is absent,
    // the inner call gets null and answers null as well.
    t_object *sub = nullptr;
    if (!d || dictionary_getdictionary(d, key, &sub) != ERR_NONE)
        return nullptr;
    return (t_dictionary *)sub;
}

// A speed limit saved as the long 0 (files that meant "no limit") loads as
// the default of 1 ms.
void fix_speedlim(t_dictionary *saved)
{
    t_dictionary *valueof = subdictionary(saved, psym_valueof);
    t_atom a;
    if (!valueof || dictionary_getatom(valueof, psym_parameter_speedlim, &a) != ERR_NONE)
        return;
    // The atom's type decides, not just its value: a long 0 becomes 1.0, while a float 0.0 stays
    // as it was saved.
    if (atom_gettype(&a) == ATOMTYPE_LONG && atom_getlong(&a) == 0) {
        dictionary_deleteentry(valueof, psym_parameter_speedlim);
        dictionary_appendfloat(valueof, psym_parameter_speedlim, 1.0);
    }
}

t_err annotation_get(t_object *box, t_attr *, long *ac, t_atom **av)
{
    t_param_object *x = object_parameter_of(box);
    t_atom a;
    atom_setsym(&a, x ? x->p_annotation_name : psym_empty);
    return copyatoms(1, &a, ac, av);
}

t_err annotation_set(t_object *box, t_attr *, long ac, t_atom *av)
{
    // Setting the attribute with no atoms clears the name to the empty symbol.
    if (t_param_object *x = object_parameter_of(box))
        x->p_annotation_name = ac > 0 && av ? atom_getsym(av) : psym_empty;
    return ERR_NONE;
}

// The value is text that gets parsed, so a label with a space needs its own inner quotes to stay
// one symbol. The attribute takes over the property only when adding succeeds; otherwise it is
// freed here.
void add_property(t_object *attr, const char *name, t_symbol *type, const char *value)
{
    t_object *p = attribute_new_parse(name, type, 0, value);
    if (p && object_addattr(attr, p) != ERR_NONE)
        object_free(p);
}

// "valueof_setting" of the box's "valueof" attribute, which the value path
// reads and writes in the parameter's record.
t_err setting_get(t_object *attrs, t_attr *, long *ac, t_atom **av)
{
    // The object passed in is the "valueof" attribute, not the box, so the parameter is reached
    // through the attribute's "parameter_owner".
    t_param_object *x = object_parameter_getparameter(attrs);
    t_atom a;
    atom_setlong(&a, x ? x->p_valueof_setting : 0);
    return copyatoms(1, &a, ac, av);
}

t_err setting_set(t_object *attrs, t_attr *, long ac, t_atom *av)
{
    if (t_param_object *x = object_parameter_getparameter(attrs))
        if (ac > 0 && av)
            x->p_valueof_setting = atom_getlong(av);
    return ERR_NONE;
}

// The box's "valueof" attribute with its own properties, the box-side
// parameter attributes hung on it, and the box's "annotation_name".
t_object *make_valueof(t_object *box, t_param_object *x)
{
    // Every read of "valueof" runs object_valueof_get; the attribute keeps no value of its own
    // here. That is also why its "save" property is 0 while "attr_attr_save" is 1: the settings
    // hung on it are saved, the value is not.
    auto *attr = (t_object *)attribute_new("valueof", psym_float64, 0, (method)object_valueof_get,
                                          (method)object_valueof_set);
    if (!attr)
        return nullptr;
    add_property(attr, "invisible", psym_long, "1");
    add_property(attr, "label", psym_symbol, "\"Parameter Value\"");
    add_property(attr, "save", psym_long, "0");
    add_property(attr, "default", psym_atom, "0");
    add_property(attr, "category", psym_symbol, "Parameter");
    add_property(attr, "attr_attr_save", psym_long, "1");
    if (t_object *setting = (t_object *)attribute_new("valueof_setting", psym_long, 0, (method)setting_get,
                                                     (method)setting_set))
        if (object_addattr(attr, setting) != ERR_NONE)
            object_free(setting);
    // The way back from the attribute to its box. object_parameter_getparameter and the accessors
    // in the attribute layer start from it, so it has to be in place before
    // param_box_add_attributes runs their setters.
    t_atom owner;
    atom_setobj(&owner, box);
    if (t_object *p = attribute_new_atoms("parameter_owner", psym_object, 0, 1, &owner))
        if (object_addattr(attr, p) != ERR_NONE)
            object_free(p);
    // On failure the attribute is freed before the parameter has been told of it, so
    // p_valueof_attr never points at a freed object.
    if (object_addattr(box, attr) != ERR_NONE) {
        object_free(attr);
        return nullptr;
    }
    // Stored before the settings are added: param_box_add_attributes ends by running setters that
    // can put mirrors on the box, and the mirrors reach the settings through this pointer.
    x->p_valueof_attr = attr;
    param_box_add_attributes(attr, x);
    // Makes the box a listener of its own "valueof" attribute; object_parameter_free undoes this
    // before it deletes the attribute.
    object_attach_byptr_register(box, attr, psym_nobox);
    // object_parameter_free leaves "annotation_name" on the box, so when parameter mode is
    // switched off and on again the attribute is already there and must not be added twice.
    if (!object_attr_get(box, psym_annotation_name)) {
        t_object *a = (t_object *)attribute_new("annotation_name", psym_symbol, 0, (method)annotation_get,
                                               (method)annotation_set);
        if (a && object_addattr(box, a) == ERR_NONE) {
            object_attr_addattr_parse(box, "annotation_name", "label", psym_symbol, 0, "\"Annotation Name\"");
            object_attr_addattr_parse(box, "annotation_name", "category", psym_symbol, 0, "Parameter");
        } else if (a) {
            object_free(a);
        }
    }
    return attr;
}

} // namespace

// ---- finding the parameter ----

t_param_object *object_parameter_of(t_object *box)
{
    // The entry's class is checked as well as its presence, so the cast below is made only on a
    // real parameter object. Null for a null box or a box without a parameter.
    t_object *x = nullptr;
    if (!box || object_obex_lookup(box, psym__parameter, &x) != ERR_NONE || !param_object_is(x))
        return nullptr;
    return (t_param_object *)x;
}

// Goes from the "valueof" attribute to its owner box, then to the parameter in the box's extension
// table. Each step may be missing and then gives null.
t_param_object *object_parameter_getparameter(t_object *valueof_attr)
{
    t_object *owner = valueof_attr ? object_attr_getobj(valueof_attr, psym_parameter_owner) : nullptr;
    return owner ? object_parameter_of(owner) : nullptr;
}

// ---- life ----

t_err object_parameter_init(t_object *box, long type)
{
    // Creates the parameter while parameter mode may still be off; param_enable_set adds the
    // "valueof" attribute later. Returns 0 on success and -1 when the box can hold no parameter or
    // none could be made.
    if (!box)
        return -1;
    // A class whose objects cannot hold an extension table has nowhere to
    // keep its parameter.
    if (!object_obex_enforce(box)) {
        object_error(box, "%s: missing obex! cannot install parameter", object_classname(box)->s_name);
        return -1;
    }
    auto *x = (t_param_object *)object_new(psym_nobox, psym_param_object, box);
    if (!x) {
        object_error(box, "%s: could not create parameter object", object_classname(box)->s_name);
        return -1;
    }
    // The dictionary the box is being loaded from, if there is one. The class's default type is
    // applied only when that dictionary gave no type; a null dictionary counts as giving none.
    auto *loading = (t_dictionary *)psym_pound_d->s_thing;
    if (!object_parameter_do_dictionary_process(box, loading, x))
        param_object_setlong(x, psym_parameter_type, type);
    object_attach_byptr_register(x, box, psym_box);
    // From here on object_parameter_of finds the parameter. The restore above ran before this
    // entry existed, which is why it is handed x directly.
    object_obex_storeflags(box, psym__parameter, (t_object *)x, ITEMFLAG_DATA);
    return 0;
}

t_err object_parameter_do_dictionary_process(t_object *box, t_dictionary *d, t_param_object *x)
{
    // The result is not an error code: 1 means that a type was restored, 0 that the caller must
    // supply one.
    if (!box || !d)
        return 0;
    t_dictionary *attrs = subdictionary(d, psym_saved_object_attributes);
    // The saved value is removed so that attr_dictionary_process, which
    // object_parameter_dictionary_process runs afterwards, does not set it on the box. Without a
    // separate attributes dictionary the entry is looked for at the top level.
    dictionary_deleteentry(attrs ? attrs : d, psym_valueof);
    fix_speedlim(subdictionary(d, psym_saved_attribute_attributes));
    // The box may also hold a dictionary of saved attribute attributes in its extension table, and
    // its speed limit is corrected the same way.
    t_object *cached = nullptr;
    if (object_obex_lookup(box, psym_saved_attribute_attributes, &cached) == ERR_NONE && cached)
        fix_speedlim((t_dictionary *)cached);
    t_dictionary *saved = subdictionary(subdictionary(d, psym_saved_attribute_attributes), psym_valueof);
    // The clean-up above is done even when there is no parameter to restore into.
    if (!x || !saved)
        return 0;
    // The type and range come first: every other setting is read against them.
    long restored = 0;
    t_atom a;
    for (t_symbol *key : {psym_parameter_linknames, psym_parameter_type, psym_parameter_mmin, psym_parameter_mmax}) {
        if (dictionary_getatom(saved, key, &a) != ERR_NONE)
            continue;
        // Each entry is converted to the kind its setting takes: a minimum saved as the long 0
        // arrives as 0.0, and a type saved as a float arrives as a long.
        t_atom v;
        if (key == psym_parameter_mmin || key == psym_parameter_mmax)
            atom_setfloat(&v, atom_getfloat(&a));
        else
            atom_setlong(&v, atom_getlong(&a));
        // Set on the parameter object itself. Through the "valueof" attribute, type_set would drop
        // the type whenever the inspector may not edit it.
        object_attr_setvalueof((t_object *)x, key, 1, &v);
        // Only the type counts as restored. A dictionary with just a range still returns 0, and
        // object_parameter_init then applies the class's type.
        if (key == psym_parameter_type)
            restored = 1;
    }
    return restored;
}

t_err object_parameter_dictionary_process(t_object *box, t_dictionary *d)
{
    if (!box || !d)
        return -1;
    // The box's own parameter also before parameter mode is on: the type and
    // range it was saved with come ahead of the settings read against them.
    t_param_object *x = object_parameter_getparameter(valueof_of(box));
    object_parameter_do_dictionary_process(box, d, x ? x : object_parameter_of(box));
    // Comes after the step above, which has already taken out the saved value and corrected the
    // speed limit in this same dictionary.
    attr_dictionary_process(box, d);
    return 0;
}

// Takes the "valueof" attribute off the box and stops the box listening to its parameter, but
// leaves the parameter in the extension table. Its settings are therefore still there when
// parameter mode comes back on. A second call finds no attribute and skips that part.
t_err object_parameter_free(t_object *box)
{
    if (t_param_object *x = object_parameter_of(box)) {
        object_detach_byptr(box, x);
        // Cleared before the attribute is deleted below, so that the mirrors and the name
        // functions see null instead of a dangling pointer.
        x->p_valueof_attr = nullptr;
    }
    if (t_object *attr = valueof_of(box)) {
        object_detach_byptr(box, attr);
        object_deleteattr(box, psym_valueof);
    }
    return 0;
}

// Does not look for an existing "valueof" attribute; param_enable_set checks that before calling.
t_err object_parameter_enable(t_object *box, t_param_object *x)
{
    if (!box || !x)
        return -1;
    return make_valueof(box, x) ? 0 : -1;
}

// ---- parameter mode ----

t_err param_enable_get(t_object *box, t_attr *, long *ac, t_atom **av)
{
    t_param_object *x = object_parameter_of(box);
    t_atom a;
    atom_setlong(&a, x ? x->p_enabled : 0);
    return copyatoms(1, &a, ac, av);
}

t_err param_enable_set(t_object *box, t_attr *, long ac, t_atom *av)
{
    t_param_object *x = object_parameter_of(box);
    // A box without a parameter ignores the switch and reports success.
    if (ac <= 0 || !av || !x)
        return ERR_NONE;
    if (!atom_getlong(av)) {
        x->p_enabled = 0;
        // The order matters: the mirrors go while the attribute they read from still exists, and
        // the DISABLED mark is set before object_parameter_free detaches the box. That mark is
        // what makes the next switch-on attach it again.
        object_parameter_remove_dummy_attrs(box);
        param_object_setlong(x, psym_parameter_bogus, PARAM_BOGUS_DISABLED);
        object_parameter_free(box);
        return ERR_NONE;
    }
    x->p_enabled = 1;
    if (!valueof_of(box) && object_parameter_enable(box, x) != 0)
        return -1;
    // Attaches only after a switch-off. Moving to LIVE right away keeps a repeated switch-on from
    // attaching the box a second time.
    if (x->p_bogus == PARAM_BOGUS_DISABLED) {
        object_attach_byptr(box, x);
        param_object_setlong(x, psym_parameter_bogus, PARAM_BOGUS_LIVE);
    }
    // Until the parameter is initialized, each switch-on makes sure the box has a scripting name,
    // then sends the long name and the type through their setters again.
    if (!x->p_initialized) {
        param_box_ensure_scriptname(box);
        object_attr_setsym(x->p_valueof_attr, psym_parameter_longname, x->p_longname);
        param_object_setlong(x, psym_parameter_type, x->p_type);
    }
    // Last, because which settings get a mirror depends on the type and on the properties
    // established above.
    object_parameter_add_dummy_attrs(box);
    return ERR_NONE;
}

// ---- the box's value ----

t_err object_valueof_get(t_object *box, t_object *attr, long *ac, t_atom **av)
{
    // The attribute's owner is asked first, and the box itself when that leads nowhere.
    t_param_object *x = object_parameter_getparameter(attr);
    if (!x)
        x = object_parameter_of(box);
    long n = 0;
    t_atom *own = nullptr;
    object_getvalueof_ext(box, &n, &own, x);
    t_err err = ERR_NONE;
    // Blob and File values, and those of a box without a parameter, pass through with all their
    // atoms; an empty value gives a count of 0 and no error.
    if (!x || x->p_type == PARAM_TYPE_BLOB || x->p_type == PARAM_TYPE_FILE) {
        err = n > 0 ? copyatoms(n, own, ac, av) : (*ac = 0, ERR_NONE);
    } else {
        // The other types give exactly one float. A directly set value wins over the box's own,
        // and an empty box value reads as 0. Int and Enum are rounded down but stay floats: 63.9
        // gives 63.0 and -0.5 gives -1.0.
        double v = x->p_direct_set ? x->p_direct_value : n > 0 ? atom_getfloat(own) : 0;
        if (x->p_type != PARAM_TYPE_FLOAT)
            v = std::floor(v);
        t_atom one;
        atom_setfloat(&one, v);
        err = copyatoms(1, &one, ac, av);
    }
    // The box's atoms belong to this function; the caller has its own copy by now.
    sysmem_freeptr(own);
    return err;
}

t_err object_parameter_value_getvalueof(t_object *box, long *ac, t_atom **av)
{
    if (!ac || !av)
        return -1;
    return object_attr_getvalueof(box, psym_valueof, ac, av);
}

// Reads the value through "valueof", so an Int parameter stores the rounded value as its initial
// one. An empty value leaves the initial value alone and still returns 0.
t_err object_parameter_current_to_initial(t_object *box)
{
    t_param_object *x = object_parameter_of(box);
    if (!box || !object_attr_getchar(box, psym_parameter_enable) || !x)
        return -1;
    long ac = 0;
    t_atom *av = nullptr;
    object_parameter_value_getvalueof(box, &ac, &av);
    if (ac > 0 && x->p_valueof_attr)
        object_attr_setvalueof(x->p_valueof_attr, psym_parameter_initial, ac, av);
    sysmem_freeptr(av);
    return 0;
}

// ---- numbered settings ----

t_symbol *object_parameter_type2symbol(long item)
{
    // A number outside the table gives the same empty symbol as the unused slot, so callers need a
    // single test for both.
    return item >= 0 && item < k_item_count ? *k_items[item] : psym_empty;
}

long object_parameter_notify(t_object *box, t_symbol *, t_symbol *msg, void *sender, void *data,
                             t_parameter_notify_data *record)
{
    // Emptied before anything else, so that a return of 0 does not leave the caller with stale
    // atoms. When 1 is returned the atoms in the record are the caller's to free.
    if (record) {
        record->type = -1;
        record->ac = 0;
        record->av = nullptr;
    }
    if (!record || !param_object_is(sender))
        return 0;
    auto *x = (t_param_object *)sender;
    // Handled before the attribute case because data here is a number carried in a pointer;
    // calling a method on it as below would treat that number as an object.
    if (msg == psym_devicestatechanged) {
        record->type = PARAM_DATA_TYPE_DEVICESTATE;
        record->av = (t_atom *)sysmem_newptr(sizeof(t_atom));
        if (!record->av)
            return 0;
        atom_setlong(record->av, (t_atom_long)(t_ptr_int)data);
        record->ac = 1;
        return 1;
    }
    if (msg != psym_attr_modified || !data)
        return 0;
    auto *name = (t_symbol *)object_method((t_object *)data, psym_getname);
    // Attributes without a number, such as parameter_range, are not reported.
    long item = item_of(name);
    if (item < 0)
        return 0;
    record->type = item;
    object_attr_getvalueof((t_object *)x, name, &record->ac, &record->av);
    // The patcher becomes dirty through the notification, whichever path changed the setting. A
    // box outside a patcher skips this.
    if (saved_item(x, item))
        if (t_object *p = box_patcher(box))
            jpatcher_set_dirty((t_jpatcher *)p, 1);
    return 1;
}

t_err object_parameter_getinfo(t_object *box, long item, long *ac, t_atom **av)
{
    if (!ac || !av)
        return -1;
    *ac = 0;
    *av = nullptr;
    // The device state belongs to the hub, so it can be asked for even when the box has no
    // parameter.
    if (item == PARAM_DATA_TYPE_DEVICESTATE) {
        t_object *hub = object_parameter_get_hub(box);
        if (!hub || !(*av = (t_atom *)sysmem_newptr(sizeof(t_atom))))
            return -1;
        atom_setlong(*av, (t_atom_long)(t_ptr_int)object_method(hub, psym_getdevicestate));
        *ac = 1;
        return 0;
    }
    t_param_object *x = object_parameter_of(box);
    t_symbol *attr = object_parameter_type2symbol(item);
    // The parameter exists before its mode is on, so the switch is tested too. An unused or
    // out-of-range number ends here as well.
    if (!x || !object_attr_getchar(box, psym_parameter_enable) || attr == psym_empty)
        return -1;
    if (object_attr_getvalueof((t_object *)x, attr, ac, av) != ERR_NONE) {
        *ac = 0;
        *av = nullptr;
        return -1;
    }
    return 0;
}

t_err object_parameter_setinfo(t_object *box, long item, long ac, t_atom *av)
{
    // The device state can be read but not set, and a setting cannot be cleared with an empty
    // list.
    if (item == PARAM_DATA_TYPE_DEVICESTATE || ac <= 0 || !av || !box)
        return -1;
    t_param_object *x = object_parameter_of(box);
    t_symbol *attr = object_parameter_type2symbol(item);
    if (!x || !object_attr_getchar(box, psym_parameter_enable) || attr == psym_empty ||
        !object_attr_get((t_object *)x, attr))
        return -1;
    // A read-only setting stays unchanged, yet the call reports success.
    if (object_attr_attr_getlong((t_object *)x, attr, psym_readonly))
        return 0;
    return object_attr_setvalueof((t_object *)x, attr, ac, av);
}

// ---- questions ----

long object_parameter_is_parameter(t_object *box)
{
    // Both tests are needed: object_parameter_init gives the box a parameter object whether or not
    // parameter mode is on.
    return box && object_attr_getchar(box, psym_parameter_enable) && object_parameter_of(box) ? 1 : 0;
}

long object_parameter_is_initialized(t_object *box)
{
    return object_parameter_is_parameter(box) && object_parameter_of(box)->p_initialized ? 1 : 0;
}

long object_parameter_is_automated(t_object *box)
{
    if (!object_parameter_is_parameter(box))
        return 0;
    t_param_object *x = object_parameter_of(box);
    // Blob and File have no single number to automate. The parameter must also hold an index and
    // be neither "Stored Only" nor "Hidden".
    bool numeric = x->p_type == PARAM_TYPE_FLOAT || x->p_type == PARAM_TYPE_INT || x->p_type == PARAM_TYPE_ENUM;
    return numeric && x->p_index >= 0 && x->p_invisible == PARAM_VISIBILITY_AUTOMATED ? 1 : 0;
}

long object_parameter_is_plugged(t_object *box)
{
    return object_parameter_getplugdevice(box) ? 1 : 0;
}

t_object *object_parameter_get_hub(t_object *box)
{
    t_object *p = box ? box_patcher(box) : nullptr;
    if (!p)
        return nullptr;
    // Looked up from the top patcher, so boxes in nested subpatchers reach the same hub.
    return parameter_get_hub_for_patcher((t_object *)jpatcher_get_toppatcher((t_jpatcher *)p), 0);
}

t_err object_parameter_wants_focus(t_object *box)
{
    t_param_object *x = object_parameter_of(box);
    t_object *hub = object_parameter_get_hub(box);
    if (!object_attr_getchar(box, psym_parameter_enable) || !hub || !x)
        return -1;
    object_method(hub, psym_wantsfocus, x);
    return 0;
}

// ---- a generic message handler ----

void object_parameter_anything(t_object *box, t_symbol *s, long ac, t_atom *av)
{
    t_object *attr = valueof_of(box);
    if (!attr || !s)
        return;
    // The length test leaves a bare "get" to the setter below; "getparameter_mmin" asks for
    // "parameter_mmin".
    if (std::strlen(s->s_name) > 3 && std::strncmp(s->s_name, "get", 3) == 0) {
        t_symbol *name = gensym(s->s_name + 3);
        long n = 0;
        t_atom *values = nullptr;
        char *text = nullptr;
        long size = 0;
        // If the attribute cannot be read, text stays null and the post shows the name with
        // nothing after it.
        if (object_attr_getvalueof(attr, name, &n, &values) == ERR_NONE)
            atom_gettext(n, values, &size, &text, ATOMTEXT_NOESCAPE);
        object_post(box, "%s: %s", name->s_name, text ? text : "");
        sysmem_freeptr(text);
        sysmem_freeptr(values);
        return;
    }
    // Any other message sets the setting of that name on the "valueof" attribute, so the
    // accessors' own limits apply, such as those in type_set.
    object_attr_setvalueof(attr, s, ac, av);
}
