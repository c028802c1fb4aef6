// The box header's life: initialising a new box from its creation flags and
// box dictionary (jbox_new), finishing it (jbox_ready), tearing it down
// (jbox_free), and what a box stands for. Box classes call these from their
// constructors and free methods; the attributes are in jbox_attr.cpp.
#include "jpatcherlib/patcher/box/jbox.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/dictionary_runtime.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/object_attr_runtime.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

t_object *g_zun_newest_box = nullptr;

namespace {

std::atomic<long> s_jbox_instances{0};

// What jbox_new reads from the box dictionary besides the attributes.
struct BoxReading {
    t_symbol *id = nullptr;
    t_jbox *orderbefore = nullptr;
    t_atom_long orderfront = 0, fixwidth = 0, linecount = 1, presentation_linecount = 1;
};

// The patcher and the box dictionary among the constructor's arguments.
t_jpatcher *find_patcher(t_jbox *b, long argc, t_atom *argv, t_dictionary **d)
{
    t_class *c = object_class(b);
    if (c->c_flags & CLASS_FLAG_NEWDICTIONARY) {
        *d = object_dictionaryarg(argc, argv);
        t_object *p = nullptr;
        if (!*d || dictionary_getobject(*d, jpatcher_sym_poundp(), &p) != ERR_NONE || !jpatcher_ispatcher(p)) {
            object_error((t_object *)b, "no patcher in box dictionary constructor");
            return nullptr;
        }
        return (t_jpatcher *)p;
    }
    t_object *p = argc > 0 && argv ? (t_object *)atom_getobj(argv) : nullptr;
    *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr;
    return jpatcher_ispatcher(p) ? (t_jpatcher *)p : nullptr;
}

// The box text: "text", else the "text" of the "textfield" sub-dictionary.
const char *dictionary_text(t_dictionary *d)
{
    const char *text = nullptr;
    if (dictionary_getstring(d, JSYM("text"), &text) == ERR_NONE && text)
        return text;
    t_object *sub = nullptr;
    if (dictionary_getdictionary(d, ps_textfield, &sub) == ERR_NONE && sub &&
        dictionary_getstring((t_dictionary *)sub, JSYM("text"), &text) == ERR_NONE)
        return text;
    return nullptr;
}

// A document's arguments are its own placeholders "#0" to "#9": replacing
// them changes nothing, so it is not done.
bool only_placeholders(long argc, const t_atom *argv)
{
    // Interned once: every box of a document asks.
    static t_symbol *const placeholders[10] = {gensym("#0"), gensym("#1"), gensym("#2"), gensym("#3"),
                                               gensym("#4"), gensym("#5"), gensym("#6"), gensym("#7"),
                                               gensym("#8"), gensym("#9")};
    for (long i = 0; i < argc; i++) {
        if (i > 9 || !argv || argv[i].a_type != ATOMTYPE_SYMBOL || argv[i].a_w.w_sym != placeholders[i])
            return false;
    }
    return true;
}

// A box with a box text has one after this, empty when the dictionary
// gives none: the text read is the box's first, not a replacement.
void read_text(t_jbox *b, t_dictionary *d, long flags, long argc, t_atom *argv)
{
    if (!(flags & BOXFLAG_BOXTEXT))
        return;
    const char *text = dictionary_text(d);
    if (text) {
        // The lexer only reads the text: it is parsed where the dictionary holds it.
        char *where = const_cast<char *>(text);
        atombuf_text(&b->b_boxtext, &where, (long)std::strlen(text));
    }
    if (!b->b_boxtext)
        b->b_boxtext = atombuf_new(0, nullptr);
    if (text && b->b_boxtext && argc > 0)
        jbox_replacetextargs(b, argc, argv);
}

// The keys making a box asks of its dictionary, in the table's order: the
// attributes read (their entries are read with the keys), then the keys
// only asked whether they are there.
#define BOX_ATTRIBUTE_KEYS(X)                                                                                  \
    X(patching_rect) X(patching_position) X(presentation) X(presentation_rect) X(presentation_position)      \
    X(hint) X(hidden) X(fontname) X(fontface) X(fontsize) X(color) X(varname) X(background) X(ignoreclick)  \
    X(annotation) X(hinttrack) X(nextfocus) X(prevfocus) X(rect)
#define BOX_OTHER_KEYS(X)                                                                                      \
    X(id) X(prototypename) X(orderbefore) X(orderfront) X(fixwidth) X(linecount) X(presentation_linecount)  \
    X(instance_attributes) X(frozen_box_attributes) X(saved_attribute_attributes) X(textcolor) X(boxalpha)  \
    X(noeval) X(save) X(save2) X(saved_object_attributes) X(frozen_object_attributes) X(text) X(textfield)
#define BOX_KEY_ENUM(name) k_##name,
#define BOX_KEY_NAME(name) #name,
enum Key : int { BOX_ATTRIBUTE_KEYS(BOX_KEY_ENUM) BOX_OTHER_KEYS(BOX_KEY_ENUM) k_keys };
constexpr const char *k_key_names[] = {BOX_ATTRIBUTE_KEYS(BOX_KEY_NAME) BOX_OTHER_KEYS(BOX_KEY_NAME)};
#undef BOX_KEY_ENUM
#undef BOX_KEY_NAME
#undef BOX_ATTRIBUTE_KEYS
#undef BOX_OTHER_KEYS
static_assert(std::size(k_key_names) == BoxKeys::k_count && k_keys == BoxKeys::k_count);

// The table keeps the keys in the order given: key k is at place k.
struct KeyTable : t_dictionary_keytable {
    uint64_t values = (uint64_t(1) << k_id) - 1;   // bit i: keys[i] is an attribute read

    KeyTable()
    {
        t_symbol *all[BoxKeys::k_count];
        for (long i = 0; i < BoxKeys::k_count; i++)
            all[i] = gensym(k_key_names[i]);
        dictionary_keytable_init(this, all, BoxKeys::k_count);
    }
    t_symbol *symbol(Key k) const { return keys[k]; }
};

const KeyTable &key_table()
{
    static const KeyTable table;
    return table;
}

// The keys of the table a dictionary has, and the entries of the
// attributes read (those wanted).
struct Reading {
    uint64_t has = 0;    // bit i: the dictionary has key i of the table
    uint64_t read = 0;   // bit i: entries[i] holds key i's atoms
    t_dictionary_read entries[BoxKeys::k_count];

    void fill(t_dictionary *d, uint64_t wanted)
    {
        has = d ? dictionary_getatoms_table(d, &key_table(), wanted, entries) : 0;
        read = 0;
        for (uint64_t left = has & wanted; left; left &= left - 1) {
            const int i = __builtin_ctzll(left);
            if (entries[i].err == ERR_NONE)
                read |= uint64_t(1) << i;
        }
    }
    bool may_have(Key k) const { return has >> k & 1; }
    const t_dictionary_read *entry(Key k) const { return read >> k & 1 ? &entries[k] : nullptr; }
};

// The attributes a box reads, found once for its class: a document's
// boxes are of a few classes, each made many times.
const AttrPlan &class_plan(t_class *c)
{
    thread_local AttrPlan plans[4];
    thread_local unsigned next = 0;
    for (const AttrPlan &plan : plans)
        if (attrplan_holds(&plan, c))
            return plan;
    AttrPlan &plan = plans[next++ % std::size(plans)];
    attrplan_make(&plan, c, key_table().keys, BoxKeys::k_count);
    return plan;
}

void set_fields(t_jbox *b, t_jpatcher *p, long flags, const AttrPlan &plan)
{
    t_symbol *empty = JSYM("");
    b->b_patcher = p;
    b->b_hidden = p && p->p_hidenewobjects ? 1 : 0;
    b->b_varname = b->b_id = b->b_prototypename = empty;
    b->b_canhilite =
        (flags & BOXFLAG_CANHILITE) || object_attr_get_planned((t_object *)b, &plan, k_nextfocus) ? 1 : 0;
    b->b_background = (flags & BOXFLAG_BACKGROUND) ? 1 : 0;
    b->b_ignoreclick = (flags & BOXFLAG_IGNORECLICK) ? 1 : 0;
    b->b_drawfirstin = (flags & BOXFLAG_DRAWFIRSTIN) ? 1 : 0;
    b->b_drawframe = (flags & BOXFLAG_NOFRAME) ? 0 : 1;
    b->b_growy = (flags & BOXFLAG_GROWY) ? 1 : 0;
    b->b_growboth = (flags & BOXFLAG_GROWBOTH) ? 1 : 0;
    b->b_nogrow = (flags & BOXFLAG_NOGROW) ? 1 : 0;
    b->b_drawinlast = (flags & BOXFLAG_DRAWINLAST) ? 1 : 0;
    b->b_mousedragdelta = (flags & BOXFLAG_MOUSEDRAGDELTA) ? 1 : 0;
    b->b_lockedports = (flags & BOXFLAG_LOCKEDPORTS) ? 1 : 0;
    b->b_drawbody = (flags & BOXFLAG_DRAWBODY) ? 1 : 0;
    b->b_inspectbox = (flags & BOXFLAG_INSPECTBOX) ? 1 : 0;
    b->b_color = {1, 1, 1, 1};
    b->b_useimagebuffer = 1;
    b->b_fontname = jpatcher_get_default_fontname(p);
    b->b_fontsize = (double)jpatcher_get_default_fontsize(p);
    b->b_fontface = (char)jpatcher_get_default_fontface(p);
    // The box text is made as the box is read (or, without a dictionary, empty).
}

// A box dictionary and the class's prototype, with their keys and the
// entries of the attributes a box reads (those of the prototype where the
// box dictionary has none). The box dictionary is let go after the box is
// made: its single values are read into room, with no view of them made.
struct Sources {
    Sources(const AttrPlan &plan, t_dictionary *dictionary, t_dictionary *proto, BoxKeys &keys)
        : d(dictionary), prototype(proto), keys(keys), plan(plan)
    {
        read();
    }
    Sources(const Sources &) = delete;
    Sources &operator=(const Sources &) = delete;

    // Reads both again, as they are now.
    void read()
    {
        in_d.fill(d, key_table().values);
        in_prototype.fill(prototype, key_table().values & ~in_d.read);
        keys.take(in_d.has);
    }

    t_dictionary *d;
    t_dictionary *prototype;
    BoxKeys &keys;   // the caller's copy of the dictionary's keys
    const AttrPlan &plan;
    Reading in_d;
    Reading in_prototype;

    // True when the dictionary, else the prototype, may hold the key.
    bool either_may_have(Key k) const { return in_d.may_have(k) || (prototype && in_prototype.may_have(k)); }
    // The attribute's entry in the dictionary, else in the prototype.
    const t_dictionary_read *entry(Key k) const
    {
        const t_dictionary_read *e = in_d.entry(k);
        return e || !prototype ? e : in_prototype.entry(k);
    }
};

// Sets the attribute from the dictionary's entry, else from the class's
// prototype (as dictionary_getattribute does, with the prototype found once
// per box rather than once per key).
inline void apply(t_jbox *b, const Sources &from, Key k)
{
    if (const t_dictionary_read *e = from.entry(k))
        object_attr_setvalueof_planned((t_object *)b, &from.plan, k, e->argc, e->argv);
}

// The box attributes in the order the dictionary is read.
void read_attributes(t_jbox *b, Sources &from, BoxReading *r)
{
    t_dictionary *d = from.d;
    if (!from.in_d.may_have(k_patching_rect)) {
        if (const t_dictionary_read *rect = from.entry(k_rect)) {
            dictionary_appendatoms(d, ps_patching_rect, rect->argc, rect->argv);
            from.read();
        }
    }
    for (Key k : {k_patching_rect, k_patching_position, k_presentation})
        apply(b, from, k);
    if (const t_dictionary_read *e = from.in_d.entry(k_presentation_rect);
        e && e->argc >= 4 && atom_getfloat(e->argv + 2) > 0 && atom_getfloat(e->argv + 3) > 0)
        object_attr_setvalueof_planned((t_object *)b, &from.plan, k_presentation_rect, e->argc, e->argv);
    for (Key k : {k_presentation_position, k_hint, k_hidden, k_fontname, k_fontface, k_fontsize, k_color, k_varname})
        apply(b, from, k);
    if (from.in_d.may_have(k_id))
        dictionary_getsym(d, ps_id, &r->id);
    for (Key k : {k_background, k_ignoreclick})
        apply(b, from, k);
    if (object_attr_get_planned(jbox_getobject(b), &from.plan, k_boxalpha))
        dictionary_getattribute(d, JSYM("boxalpha"), JSYM("boxalpha"), jbox_getobject(b));
    for (Key k : {k_annotation, k_hinttrack})
        apply(b, from, k);
    t_symbol *s = nullptr;
    if (from.in_d.may_have(k_prototypename) && dictionary_getsym(d, JSYM("prototypename"), &s) == ERR_NONE && s)
        b->b_prototypename = s;
    if (from.in_d.may_have(k_orderbefore) && dictionary_getsym(d, JSYM("orderbefore"), &s) == ERR_NONE && s)
        r->orderbefore = jpatcher_getboxfromid(b->b_patcher, s);
    // The readings start at their defaults, which an absent key leaves.
    const std::pair<Key, t_atom_long *> counts[] = {{k_orderfront, &r->orderfront},
                                                    {k_fixwidth, &r->fixwidth},
                                                    {k_linecount, &r->linecount},
                                                    {k_presentation_linecount, &r->presentation_linecount}};
    for (auto [k, value] : counts)
        if (from.in_d.may_have(k))
            dictionary_getlong(d, key_table().symbol(k), value);
    for (Key k : {k_nextfocus, k_prevfocus})
        apply(b, from, k);
}

// Makes the field now: its text from the box text, else from the
// dictionary's; with the settings the box asked for while it had none.
void realise_textfield(t_jbox *b, t_dictionary *d)
{
    int32_t state = b->b_textfieldstate;
    b->b_textfieldstate = 0;
    t_atom owner;
    atom_setobj(&owner, b);
    b->b_textfield = (t_object *)object_new_typed(JSYM("nobox"), ps_textfield, 1, &owner);
    if (!b->b_textfield)
        return;
    if (b->b_boxtext)
        jbox_updatetextfield(b);
    else if (const char *text = d ? dictionary_text(d) : nullptr; text && *text)
        object_method(b->b_textfield, JSYM("settext"), text);
    if (state & JBOX_FIELD_NEWOBJ)
        jnewobj_setup_textfield(b->b_textfield, state & JBOX_FIELD_RETURN_ENTERS);
    if (state & JBOX_FIELD_READY)
        object_attr_setlong(b->b_textfield, JSYM("ready"), 1);
}

// With a dictionary, the text colour is read only when the dictionary or
// the class's prototype may hold it.
void make_textfield(t_jbox *b, t_dictionary *d, const Sources *from)
{
    // The text field class is built in or absent: no file is looked for
    // (that would search the disk once for every box).
    if (!class_getifloaded(JSYM("nobox"), ps_textfield))
        return;
    // A field showing the box text with the default attributes is made
    // when something asks for it: a patcher loaded without a view makes none.
    if (b->b_boxtext)
        b->b_textfieldstate = JBOX_FIELD_PENDING;
    else
        realise_textfield(b, d);
    if (!from || from->either_may_have(k_textcolor))
        dictionary_getattribute(d, ps_textcolor, ps_textcolor, (t_object *)b);
}

void fit_text(t_jbox *b, const BoxReading &r)
{
    if (r.fixwidth)
        jbox_bfixwidth(b, JSYM("fixwidth"), 0, nullptr);
    if (b->b_growboth)
        return;
    if (r.linecount > 0)
        jbox_reline(b, ps_patching_rect, r.linecount);
    if (b->b_presentation && r.presentation_linecount > 0)
        jbox_reline(b, ps_presentation_rect, r.presentation_linecount);
}

void give_id(t_jbox *b, t_symbol *given)
{
    t_jpatcher *p = b->b_patcher;
    if (given && given != JSYM("") && !jpatcher_getboxfromid(p, given)) {
        b->b_id = given;
        return;
    }
    if (!p)
        return;
    b->b_id = jpatcher_newobjid(p);
    if (given && given != JSYM(""))
        jpatcher_appendnamechange(p, given, b->b_id);
}

// What the box dictionary gives, in the order it is read: the text (its
// placeholders replaced by the patcher's arguments), the attributes, the
// id, the attributes' states, the field and the text's fit.
void read_dictionary(t_jbox *b, t_dictionary *d, t_dictionary *prototype, const AttrPlan &plan, long flags,
                     BoxKeys &keys, BoxReading *r)
{
    {
        PatcherArguments arguments(b);
        long nargs = arguments.count();
        t_atom *args = arguments.atoms();
        if (only_placeholders(nargs, args))
            nargs = 0;
        read_text(b, d, flags, nargs, args);
        if (nargs > 0)
            jbox_replacedictionaryargs(b, d, nargs, args);
    }
    // From here on only this file adds keys to the dictionary. The readings
    // (a few kilobytes) are made only here and never cleared first, as an
    // empty std::optional of them would be for every box.
    Sources from(plan, d, prototype, keys);
    read_attributes(b, from, r);
    give_id(b, r->id);
    if (from.in_d.may_have(k_instance_attributes))
        jbox_getinstanceattributes(b, d);
    if (from.in_d.may_have(k_frozen_box_attributes))
        jbox_markfrozenattributes(b, d);
    if (from.in_d.may_have(k_saved_attribute_attributes))
        jbox_cacheattrattributes(b, d);
    if (flags & BOXFLAG_TEXTFIELD)
        make_textfield(b, d, &from);
    fit_text(b, *r);
}

} // namespace

long jbox_instances(void)
{
    return s_jbox_instances.load();
}

void BoxKeys::read(t_dictionary *d)
{
    has_ = d ? dictionary_getatoms_table(d, &key_table(), 0, nullptr) : 0;
}

bool BoxKeys::may_have(t_symbol *key) const
{
    long i = key_table().find(key);
    return i < 0 || (has_ >> i & 1);
}

long jbox_new(t_jbox *b, long flags, long argc, t_atom *argv)
{
    BoxKeys keys;
    return jbox_new_withkeys(b, flags, argc, argv, &keys);
}

long jbox_new_withkeys(t_jbox *b, long flags, long argc, t_atom *argv, BoxKeys *keys)
{
    t_object *newest = g_zun_newest;
    std::memset(&b->b_patcher, 0, sizeof(t_jbox) - offsetof(t_jbox, b_patcher));
    t_dictionary *d = nullptr;
    t_jpatcher *p = find_patcher(b, argc, argv, &d);
    t_dictionary *prototype = dictionary_prototypefromclass(object_class(b));
    object_obex_store(b, jpatcher_sym_poundb(), (t_object *)b);
    const AttrPlan &plan = class_plan(object_class(b));
    set_fields(b, p, flags, plan);

    BoxReading r;
    keys->read(nullptr);
    if (d) {
        read_dictionary(b, d, prototype, plan, flags, *keys, &r);
    } else {
        if (flags & BOXFLAG_BOXTEXT)
            b->b_boxtext = atombuf_new(0, nullptr);
        give_id(b, nullptr);
        if (flags & BOXFLAG_TEXTFIELD)
            make_textfield(b, nullptr, nullptr);
    }
    jpatcher_linkbox(p, b);
    if (r.orderbefore)
        jbox_orderbefore(b, r.orderbefore);
    else if (r.orderfront)
        jbox_bringtofront(b);
    g_zun_newest = newest;

    t_symbol *name = object_classname(b);
    if (name != JSYM("newobj") && name != JSYM("message") && name != JSYM("comment"))
        object_register(JSYM("box"), symbol_unique(), b);
    // Object boxes, message boxes and comments are not registered, so they
    // cannot attach to themselves.
    if ((object_class(b)->c_flags & CLASS_FLAG_NEWDICTIONARY) && object_obex_registered_get(b))
        object_attach_byptr(b, b);
    s_jbox_instances++;
    return 0;
}

void jbox_ready(t_jbox *b)
{
    if (!b)
        return;
    jbox_process_frozen_pendingattrs(b);
    jbox_getattrattributes(b);
    // The ports are placed once, after the rectangles are checked: changing
    // the patching rectangle places them. A realised field tells its
    // clients it is ready, and a presentation rectangle its views: those
    // see the ports placed first.
    const bool place_first = b->b_textfield || b->b_presentation;
    if (place_first)
        jbox_io(b);
    else
        jbox_takeports(b);
    if (b->b_textfield)
        object_attr_setlong(b->b_textfield, JSYM("ready"), 1);
    else if (b->b_textfieldstate & JBOX_FIELD_PENDING)
        b->b_textfieldstate |= JBOX_FIELD_READY;
    object_obex_autostimulate_set(b, 1);
    const t_rect before = b->b_patching_rect;
    jbox_validaterects(b);
    const t_rect &after = b->b_patching_rect;
    const bool placed = before.x != after.x || before.y != after.y || before.width != after.width ||
                        before.height != after.height;
    if (!place_first && !placed)
        jbox_updateinletoutletxpos(b);
    jbox_notifyviews(b, ps_newobject);
    g_zun_newest_box = (t_object *)b;
}

void jbox_free(t_jbox *b)
{
    if (!b)
        return;
    jbox_notifyviews(b, ps_free);
    jpatcher_unlinkbox(b->b_patcher, b);
    jbox_clearfrozentext(b);
    if (b->b_textfield)
        object_free(b->b_textfield);
    b->b_textfield = nullptr;
    b->b_textfieldstate = 0;
    if (b->b_boxtext)
        atombuf_free(b->b_boxtext);
    b->b_boxtext = nullptr;
    sysmem_freeptr(b->b_annotation);
    b->b_annotation = nullptr;
    sysmem_freeptr(b->b_hint);
    b->b_hint = nullptr;
    // A container box shows its object's ports in its own header: they are
    // the object's, not the box's, to free.
    if (b->b_heldobject != (t_object *)b) {
        b->b_ob.o_inlet = nullptr;
        b->b_ob.o_outlet = nullptr;
    }
    if (g_zun_newest_box == (t_object *)b)
        g_zun_newest_box = nullptr;
    s_jbox_instances--;
}

// ---- What the box stands for.

t_object *jbox_getobject(t_jbox *b)
{
    if (!b)
        return nullptr;
    return b->b_heldobject ? b->b_heldobject : (t_object *)b;
}

t_object *jbox_get_object(t_jbox *b)
{
    return jbox_getobject(b);
}

t_class *jbox_heldclass(t_jbox *b)
{
    return object_class(jbox_getobject(b));
}

t_symbol *jbox_getclassname(t_jbox *b)
{
    return b ? object_classname(jbox_getobject(b)) : JSYM("");
}

t_symbol *jbox_getclassfilename(t_jbox *b)
{
    t_class *c = b ? jbox_heldclass(b) : nullptr;
    return c && c->c_filename ? c->c_filename : JSYM("");
}

long jbox_isjbox(t_object *)
{
    return 1;
}

long jbox_get_bogus(t_jbox *b)
{
    return b ? b->b_bogus : 0;
}

void jbox_get_boguscolor(t_jbox *, t_jrgba *rgba)
{
    if (rgba)
        *rgba = g_jpatcher_boguscolor;
}

void jbox_getdrawparams(t_jbox *b, t_object *view, t_jboxdrawparams *params)
{
    if (!b || !params)
        return;
    float reserved = params->d_reserved;
    static const t_jboxdrawparams k_defaults = {3, 0, 3, 0, 0, 0, 1, {146 / 255.0, 146 / 255.0, 146 / 255.0, 1},
                                                {1, 1, 1, 0}};
    *params = b->b_patcher ? b->b_patcher->p_boxdrawdefaults : k_defaults;
    params->d_reserved = reserved;
    if (!b->b_drawframe)
        params->d_borderthickness = 0;
    // The box's own class draws the box (an object box fills its body in
    // its "bgcolor"), not the object it holds.
    if (method fn = zgetfn((t_object *)b, JSYM("getdrawparams")))
        ((void (*)(t_object *, t_object *, t_jboxdrawparams *))fn)((t_object *)b, view, params);
}

void jbox_dump(t_jbox *b)
{
    if (b)
        post("jbox: varname=[%s] zunclass=[%s] background=[%d]", b->b_varname->s_name,
             jbox_getclassname(b)->s_name, (int)b->b_background);
}

void jbox_notifyviews(t_jbox *b, t_symbol *key)
{
    if (b && b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, key);
}

t_symbol *jbox_get_varname(t_jbox *b)
{
    return b && b->b_varname ? b->b_varname : JSYM("");
}

t_symbol *jbox_get_id(t_jbox *b)
{
    return b ? b->b_id : nullptr;
}

t_jpatcher *jbox_get_patcher(t_jbox *b)
{
    return b ? b->b_patcher : nullptr;
}

t_object *jbox_get_textfield(t_jbox *b)
{
    if (!b)
        return nullptr;
    if (!b->b_textfield && (b->b_textfieldstate & JBOX_FIELD_PENDING))
        realise_textfield(b, nullptr);
    return b->b_textfield;
}

bool jbox_hastextfield(const t_jbox *b)
{
    return b && (b->b_textfield || (b->b_textfieldstate & JBOX_FIELD_PENDING));
}

// ---- The palette.

const t_jrgba &jbox_palette(long index)
{
    static const t_jrgba k_palette[16] = {
        {255 / 255.0, 255 / 255.0, 255 / 255.0, 1}, {204 / 255.0, 156 / 255.0, 97 / 255.0, 1},
        {255 / 255.0, 189 / 255.0, 156 / 255.0, 1}, {204 / 255.0, 140 / 255.0, 140 / 255.0, 1},
        {255 / 255.0, 156 / 255.0, 156 / 255.0, 1}, {255 / 255.0, 227 / 255.0, 23 / 255.0, 1},
        {40 / 255.0, 204 / 255.0, 140 / 255.0, 1},  {74 / 255.0, 156 / 255.0, 97 / 255.0, 1},
        {97 / 255.0, 156 / 255.0, 156 / 255.0, 1},  {156 / 255.0, 179 / 255.0, 255 / 255.0, 1},
        {194 / 255.0, 181 / 255.0, 207 / 255.0, 1}, {153 / 255.0, 153 / 255.0, 255 / 255.0, 1},
        {102 / 255.0, 102 / 255.0, 204 / 255.0, 1}, {153 / 255.0, 102 / 255.0, 153 / 255.0, 1},
        {255 / 255.0, 92 / 255.0, 174 / 255.0, 1},  {255 / 255.0, 138 / 255.0, 215 / 255.0, 1},
    };
    return k_palette[index >= 0 && index < 16 ? index : 0];
}

void set_jrgba_from_boxcolor_index(long index, t_jrgba *color)
{
    if (color)
        *color = jbox_palette(index >= 1 && index <= 16 ? index - 1 : 0);
}
