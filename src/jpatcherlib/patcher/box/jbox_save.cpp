// A box writing itself into its box dictionary when its patcher is saved or
// copied: class, texts, the attributes marked "save" (their defaults left
// out), frozen and instance attributes, a placeholder's kept values and the
// saved attribute-attributes. The patcher's save calls jbox_appendtodictionary
// through the box message "appendtodictionary"; jbox_new reads it all back.
#include "jpatcherlib/patcher/box/jbox_save.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/class_attr_runtime.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/object_attr_runtime.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jnewobj.h"
#include "jpatcherlib/patcher/file/save_sink_internal.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

// The box attributes in the order the box declares them: saved boxes list
// them in this order, ahead of the class's own attributes (by name), so that
// a file's keys do not move from one save to the next.
const char *const k_box_order[] = {
    "rect", "presentation_rect", "patching_rect", "position", "presentation_position", "patching_position",
    "size", "presentation_size", "patching_size", "zunclass", "object", "patcher", "hidden", "fontname",
    "fontface", "fontsize", "textcolor", "hint", "hinttrack", "color", "nextobject", "prevobject", "varname",
    "id", "canhilite", "background", "ignoreclick", "zunfilename", "description", "drawfirstin", "growy",
    "growboth", "nogrow", "drawinlast", "mousedragdelta", "textfield", "opaque", "editactive", "useimagebuffer",
    "paintoverchildren", "prototypename", "presentation", "droprole", "annotation", "numinlets", "numoutlets",
    "outlettype"};

long box_rank(t_symbol *name)
{
    static std::vector<t_symbol *> order = [] {
        std::vector<t_symbol *> out;
        for (const char *n : k_box_order)
            out.push_back(gensym(n));
        return out;
    }();
    auto it = std::find(order.begin(), order.end(), name);
    return it == order.end() ? (long)order.size() : (long)(it - order.begin());
}

// Names in saving order: box attributes by declaration, the others by name.
void sort_names(std::vector<t_symbol *> &names)
{
    std::sort(names.begin(), names.end(), [](t_symbol *a, t_symbol *b) {
        long ra = box_rank(a), rb = box_rank(b);
        if (ra != rb)
            return ra < rb;
        return std::strcmp(a->s_name, b->s_name) < 0;
    });
}

std::vector<t_symbol *> table_names(t_hashtab *table)
{
    std::vector<t_symbol *> out;
    long n = 0;
    t_symbol **keys = nullptr;
    if (!table || hashtab_getkeys(table, &n, &keys) != ERR_NONE)
        return out;
    out.assign(keys, keys + n);
    sysmem_freeptr(keys);
    return out;
}

// The object's own attribute table (instance attributes and own copies of
// class attributes), or null.
t_hashtab *own_attributes(t_object *o)
{
    t_object *table = nullptr;
    if (object_obex_lookup(o, JSYM("attributes"), &table) != ERR_NONE)
        return nullptr;
    return (t_hashtab *)table;
}

// An array attribute is saved as a list even when it holds one value; so is
// "outlettype", a list of one symbol per outlet.
bool is_array_attribute(t_object *attr, t_symbol *name)
{
    static t_symbol *const array = gensym("attr_offset_array");
    static t_symbol *const outlettype = gensym("outlettype");
    return name == outlettype || (attr && object_classname(attr) == array);
}

// What saving needs to know of one class attribute, read once per class:
// whether it is saved or frozen at all, and its default value.
struct AttrPlan {
    t_symbol *name;
    bool save = false;
    bool frozen = false;
    bool defaultname = false;      // the object defaults decide
    bool has_default = false;      // a "default" attribute-attribute
    bool array = false;            // saved as a list even with one value
    t_object *attr = nullptr;      // the class's attribute and its getter
    method getter = nullptr;
    std::vector<t_atom> value;     // the default (or the default name's) atoms
};

long class_attr_long(t_class *c, t_symbol *name, t_symbol *aa)
{
    long ac = 0;
    t_atom *av = nullptr;
    long v = 0;
    if (class_attr_attr_getvalueof(c, name, aa, &ac, &av) == ERR_NONE && ac > 0 && av)
        v = (long)atom_getlong(av);
    sysmem_freeptr(av);
    return v;
}

AttrPlan plan_of(t_class *c, t_symbol *name)
{
    AttrPlan plan;
    plan.name = name;
    plan.save = class_attr_long(c, name, JSYM("save")) != 0;
    plan.frozen = class_attr_long(c, name, JSYM("frozen")) != 0;
    plan.defaultname = class_attr_attr_get(c, name, JSYM("defaultname")) != nullptr;
    plan.attr = class_attr_get(c, name);
    plan.array = is_array_attribute(plan.attr, name);
    // Asked by its message name ("getrect"): the bare name would answer
    // the setter.
    void *attr = nullptr;
    long get = 0;
    plan.getter = class_attr_method(c, gensym((std::string("get") + name->s_name).c_str()), &attr, &get);
    if (attr != plan.attr || !get)
        plan.getter = nullptr;
    t_symbol *source = plan.defaultname ? JSYM("defaultname") : JSYM("default");
    long ac = 0;
    t_atom *av = nullptr;
    if (class_attr_attr_get(c, name, source) && class_attr_attr_getvalueof(c, name, source, &ac, &av) == ERR_NONE) {
        plan.has_default = true;
        plan.value.assign(av, av + ac);
    }
    sysmem_freeptr(av);
    return plan;
}

// The class's attributes in saving order with their plans, and of those the
// ones saved or frozen (all that a box without attributes of its own
// writes), kept per class until an attribute is stored in a class again
// (aliases share their class's table, so any class's counts).
struct ClassPlan {
    std::vector<AttrPlan> all;
    std::vector<const AttrPlan *> written;
};

const ClassPlan &class_plan(t_class *c)
{
    struct Entry {
        t_class *c;
        long changes;
        std::unique_ptr<ClassPlan> plan;
    };
    static std::vector<Entry> cache;
    const long changes = class_attr_changes();
    auto make = [c] {
        std::vector<t_symbol *> names = table_names(c->c_attributes);
        sort_names(names);
        auto plan = std::make_unique<ClassPlan>();
        for (t_symbol *name : names)
            plan->all.push_back(plan_of(c, name));
        for (const AttrPlan &p : plan->all)
            if (p.save || p.frozen)
                plan->written.push_back(&p);
        return plan;
    };
    for (Entry &e : cache) {
        if (e.c != c)
            continue;
        if (e.changes != changes) {
            e.plan = make();
            e.changes = changes;
        }
        return *e.plan;
    }
    cache.push_back({c, changes, make()});
    return *cache.back().plan;
}

long attr_attr(t_object *o, t_symbol *name, t_symbol *aa)
{
    return (long)object_attr_attr_getlong(o, name, aa);
}

// Writes the attribute (frozen-aware) unless it has no value at all.
void append_value(SaveSink &d, t_object *o, t_symbol *name, long frozen)
{
    AttrValue v([&](long *ac, t_atom **av) {
        return frozen ? object_attr_getvalueof_frozen(o, name, 0, ac, av) : object_attr_getvalueof(o, name, ac, av);
    });
    if (v.err == ERR_NONE && v.ac > 0 && v.av) {
        if (v.ac == 1 && !is_array_attribute(object_attr_get(o, name), name))
            d.atom(name, v.av, DICTIONARY_ENTRY_REFERENCE);
        else
            d.atoms(name, v.ac, v.av, DICTIONARY_ENTRY_REFERENCE);
    }
}

// One attribute under the saving rules; a frozen one asked for by the user
// joins the list of frozen names.
void append_attribute(SaveSink &d, t_jbox *b, t_symbol *name, bool forcesave, bool imprint,
                      std::vector<t_symbol *> *frozen_names)
{
    auto *o = (t_object *)b;
    long frozen = attr_attr(o, name, JSYM("frozen"));
    bool save = forcesave || attr_attr(o, name, JSYM("save"));
    if (!frozen && !save)
        return;
    if (!frozen && !imprint && jbox_isdefaultattribute(b, name))
        return;
    append_value(d, o, name, frozen);
    if (frozen && frozen_names && !attr_attr(o, name, JSYM("autofrozen")))
        frozen_names->push_back(name);
}

// The text a box saves: its frozen text (placeholders unreplaced) when the
// patcher saves frozen texts, else the box text as typed.
std::string box_text(t_jbox *b)
{
    t_jpatcher *p = b->b_patcher;
    if (!p || p->p_save_frozen_text) {
        if (object_attr_get((t_object *)b, JSYM("frozen_text"))) {
            auto *frozen = (t_string *)object_attr_getobj(b, JSYM("frozen_text"));
            if (frozen)
                return string_getptr(frozen);
        }
    }
    return jbox_atombuf_string(b->b_boxtext);
}

// The lines the text field's text takes at the width, or 0 when it cannot
// say.
long text_lines(t_jbox *b, const t_rect &r)
{
    double width = r.width, height = r.height, minwidth = 0, needheight = 0;
    long lines = 0;
    if (!jbox_textfield_layoutinfo(b, &width, &height, &lines, &minwidth, &needheight))
        return 0;
    return lines;
}

void append_texts(t_jbox *b, SaveSink &d)
{
    if (b->b_boxtext) {
        std::string text = box_text(b);
        if (!text.empty())
            d.text(JSYM("text"), text.c_str());
    }
    // A field still to make keeps its defaults: it is saved.
    if (!jbox_hastextfield(b) || (b->b_textfield && object_attr_getlong(b->b_textfield, JSYM("dontsave"))))
        return;
    if (!b->b_boxtext && b->b_textfield && zgetfn(b->b_textfield, JSYM("gettextptr"))) {
        char *text = nullptr;
        long size = 0;
        object_method(b->b_textfield, JSYM("gettextptr"), &text, &size);
        if (text && *text)
            d.text(JSYM("text"), text);
    }
    long lines = text_lines(b, b->b_patching_rect);
    if (lines > 1)
        d.along(JSYM("linecount"), lines);
    if (b->b_presentation_rect.width > 0) {
        lines = text_lines(b, b->b_presentation_rect);
        if (lines > 1)
            d.along(JSYM("presentation_linecount"), lines);
    }
}

void append_symbol(SaveSink &d, t_symbol *key, t_symbol *s)
{
    if (s && *s->s_name)
        d.sym(key, s);
}

// The instance attributes the box was given by its dictionary, in their own
// sub-dictionary.
void append_instance_attributes(t_jbox *b, SaveSink &d, const std::vector<t_symbol *> &own, bool imprint)
{
    auto *o = (t_object *)b;
    std::vector<t_symbol *> marked;
    for (t_symbol *name : own)
        if (attr_attr(o, name, JSYM("instanceattr")))
            marked.push_back(name);
    if (marked.empty())
        return;
    t_dictionary *sub = dictionary_new();
    if (!sub)
        return;
    dictionary_readonly(sub, 1);
    DictionarySink into(sub);
    for (t_symbol *name : marked)
        append_attribute(into, b, name, true, imprint, nullptr);
    d.dictionary(JSYM("instance_attributes"), sub);
}

// atom_equal, without a call for atoms of one kind.
bool same_value(const t_atom &a, const t_atom &b)
{
    if (a.a_type == b.a_type) {
        switch (a.a_type) {
        case ATOMTYPE_LONG: return a.a_w.w_long == b.a_w.w_long;
        case ATOMTYPE_FLOAT: return a.a_w.w_float == b.a_w.w_float;
        case ATOMTYPE_SYMBOL: return a.a_w.w_sym == b.a_w.w_sym;
        default: break;
        }
    }
    return atom_equal(&a, &b) != 0;
}

// A saved, unfrozen class attribute, left out at its default unless imprint.
void append_planned(SaveSink &d, t_jbox *b, const AttrPlan &plan, bool imprint)
{
    auto *o = (t_object *)b;
    // The class's getter at once: the box has no copy of its own.
    AttrValue v([&](long *vc, t_atom **vv) {
        return plan.getter ? ((t_err(*)(t_object *, t_object *, long *, t_atom **))plan.getter)(
                                 object_attr_gettarget(o, plan.name), plan.attr, vc, vv)
                           : object_attr_getvalueof(o, plan.name, vc, vv);
    });
    const long ac = v.ac;
    t_atom *const av = v.av;
    if (v.err != ERR_NONE || ac <= 0 || !av)
        return;
    bool at_default = false;
    if (!imprint) {
        auto compare = plan.defaultname ? shell_seam().defaults_comparevalue : nullptr;
        if (compare) {
            at_default = compare(o, plan.name, ac, av);
        } else if (plan.has_default && (long)plan.value.size() == ac) {
            at_default = true;
            for (long i = 0; at_default && i < ac; i++)
                at_default = same_value(av[i], plan.value[(size_t)i]);
        }
    }
    if (!at_default) {
        if (ac == 1 && !plan.array)
            d.atom(plan.name, av, DICTIONARY_ENTRY_REFERENCE);
        else
            d.atoms(plan.name, ac, av, DICTIONARY_ENTRY_REFERENCE);
    }
}

void append_object_attributes(t_object *o, SaveSink &d, t_symbol *flagname, long frozen, t_symbol *key)
{
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(o, &n, &names);
    std::vector<t_symbol *> marked;
    for (long i = 0; i < n; i++)
        if (attr_attr(o, names[i], flagname))
            marked.push_back(names[i]);
    sysmem_freeptr(names);
    if (marked.empty())
        return;
    sort_names(marked);
    t_dictionary *sub = dictionary_new();
    if (!sub)
        return;
    dictionary_readonly(sub, 1);
    DictionarySink into(sub);
    for (t_symbol *name : marked)
        append_value(into, o, name, frozen);
    d.dictionary(key, sub);
}

void append_attrattributes(t_jbox *b, SaveSink &d)
{
    t_object *o = jbox_getobject(b);
    if (!o)
        return;
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(o, &n, &names);
    std::vector<t_symbol *> sorted(names, names + n);
    sysmem_freeptr(names);
    sort_names(sorted);
    t_dictionary *all = nullptr;
    for (t_symbol *name : sorted) {
        if (!attr_attr(o, name, JSYM("attr_attr_save")))
            continue;
        t_object *attr = object_attr_get(o, name);
        if (!attr || (!all && !(all = dictionary_new())))
            continue;
        DictionarySink into(all);
        append_object_attributes(attr, into, JSYM("save"), 0, name);
    }
    if (all && dictionary_getentrycount(all) > 0)
        d.dictionary(JSYM("saved_attribute_attributes"), all);
    else if (all)
        object_free(all);
}

void append_parameters(t_jbox *b, SaveSink &d)
{
    t_object *o = jbox_getobject(b);
    if (!o || !object_attr_get(o, JSYM("valueof")))
        return;
    if (attr_attr(o, JSYM("valueof"), JSYM("save")))
        append_value(d, o, JSYM("valueof"), attr_attr(o, JSYM("valueof"), JSYM("frozen")));
    append_attrattributes(b, d);
}

void append_attributes(t_jbox *b, SaveSink &d)
{
    auto *o = (t_object *)b;
    bool imprint = jpatcher_get_imprint(b->b_patcher) != 0;
    std::vector<t_symbol *> frozen_names;
    t_hashtab *owntable = own_attributes(o);
    const ClassPlan &plans = class_plan(object_class(o));
    if (owntable) {
        for (const AttrPlan &plan : plans.all) {
            // A box's own copy of an attribute may be frozen: ask it. The
            // others are decided by the class's plan, without asking the box
            // more than its value.
            t_object *owncopy = nullptr;
            if ((hashtab_lookup(owntable, plan.name, &owncopy) == ERR_NONE && owncopy) || plan.frozen)
                append_attribute(d, b, plan.name, false, imprint, &frozen_names);
            else if (plan.save)
                append_planned(d, b, plan, imprint);
        }
    } else {
        for (const AttrPlan *plan : plans.written) {
            if (plan->frozen)
                append_attribute(d, b, plan->name, false, imprint, &frozen_names);
            else
                append_planned(d, b, *plan, imprint);
        }
    }

    std::vector<t_symbol *> own;
    t_class *c = object_class(o);
    for (t_symbol *name : table_names(owntable))
        if (!c->c_attributes || !class_attr_get(c, name))
            own.push_back(name);
    sort_names(own);
    append_instance_attributes(b, d, own, imprint);
    if (b->b_bogus) {
        for (t_symbol *name : own)
            if (attr_attr(o, name, JSYM("bogus")) && !attr_attr(o, name, JSYM("instanceattr")))
                append_attribute(d, b, name, true, imprint, nullptr);
    }
    if (!frozen_names.empty()) {
        std::vector<t_atom> atoms(frozen_names.size());
        for (size_t i = 0; i < frozen_names.size(); i++)
            atom_setsym(&atoms[i], frozen_names[i]);
        d.atoms(JSYM("frozen_box_attributes"), (long)atoms.size(), atoms.data(), 0);
    }
    append_parameters(b, d);
}

// Everything but the class's "jsave".
void append_box(t_jbox *b, SaveSink &d)
{
    auto *o = (t_object *)b;
    t_symbol *cls = nullptr;
    if (object_attr_get(o, JSYM("realclass")))
        cls = object_attr_getsym(o, JSYM("realclass"));
    d.sym(ps_zunclass, cls && *cls->s_name ? cls : object_classname(o));
    if (b->b_hint && *b->b_hint)
        d.text(ps_hint, b->b_hint);
    if (b->b_annotation && *b->b_annotation)
        d.text(JSYM("annotation"), b->b_annotation);
    append_symbol(d, JSYM("varname"), b->b_varname);
    append_symbol(d, JSYM("prototypename"), b->b_prototypename);
    append_texts(b, d);
    append_attributes(b, d);
}

} // namespace

std::string jbox_atombuf_string(t_atombuf *text)
{
    std::string out;
    if (text)
        atombuf_appendtext(text, out);
    return out;
}

long jbox_isdefaultattribute(t_jbox *b, t_symbol *name)
{
    auto *o = (t_object *)b;
    if (!b || !name || !object_attr_get(o, name))
        return 0;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(o, name, &ac, &av) != ERR_NONE) {
        sysmem_freeptr(av);
        return 0;
    }
    long result = 0;
    long dc = 0;
    t_atom *dv = nullptr;
    if (object_attr_attr_get(o, name, JSYM("defaultname"))) {
        if (auto compare = shell_seam().defaults_comparevalue)
            result = compare(o, name, ac, av) ? 1 : 0;
        else
            object_attr_attr_getvalueof(o, name, JSYM("defaultname"), &dc, &dv);
    } else if (object_attr_attr_get(o, name, JSYM("default"))) {
        object_attr_attr_getvalueof(o, name, JSYM("default"), &dc, &dv);
    }
    if (dv) {
        result = dc == ac ? 1 : 0;
        for (long i = 0; result && i < ac; i++)
            result = atom_equal(av + i, dv + i);
    }
    sysmem_freeptr(dv);
    sysmem_freeptr(av);
    return result;
}

void jbox_appendobjectattributes(t_object *o, t_dictionary *d, t_symbol *flagname, long frozen, t_symbol *key)
{
    if (!o || !d || !flagname || !key)
        return;
    DictionarySink into(d);
    append_object_attributes(o, into, flagname, frozen, key);
}

void jbox_appendattrattributes(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    DictionarySink into(d);
    append_attrattributes(b, into);
}

void jbox_appendparameters(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    DictionarySink into(d);
    append_parameters(b, into);
}

void jbox_appendattributes(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    DictionarySink into(d);
    append_attributes(b, into);
}

void jbox_appendtodictionary(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    DictionarySink into(d);
    append_box(b, into);
    static t_symbol *const jsave = gensym("jsave");
    if (method fn = zgetfn((t_object *)b, jsave))
        ((void (*)(t_object *, t_dictionary *))fn)((t_object *)b, d);
}

bool jbox_savestraight(t_jbox *b, SaveSink &sink)
{
    static t_symbol *const append = gensym("appendtodictionary");
    static t_symbol *const jsave = gensym("jsave");
    auto *o = (t_object *)b;
    if (!b || zgetfn(o, append) != (method)jbox_appendtodictionary)
        return false;
    method save = zgetfn(o, jsave);
    if (save && (save != (method)jnewobj_jsave || !jnewobj_savesstraight((t_jnewobj *)b)))
        return false;
    append_box(b, sink);
    if (save)
        jnewobj_saveattributes((t_jnewobj *)b, sink);
    return true;
}
