// The preset box: storing the states of the objects of its patcher into
// numbered slots, recalling and clearing them, linking to a "pattrstorage"
// box that keeps the presets instead, and the preset API through which
// objects record themselves while a store pass binds its buffer to
// "_preset". Slots, records and files are in jpreset_data.cpp.
#include "jpatcherlib/patcher/box/jpreset.h"

#include <cstdarg>
#include <cstring>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jpreset_internal.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

// Null until jpreset_initclass has run. The constructor allocates from it and pattr_link looks up
// the "pattrstorage" attribute in it.
t_class *s_preset_class = nullptr;

// The preset box is a box with the font attributes; 0x1004f in its flags.
constexpr long k_boxflags = BOXFLAG_DRAWFIRSTIN | BOXFLAG_NOFRAME | BOXFLAG_DRAWINLAST | BOXFLAG_GROWBOTH | 0x8 |
                            BOXFLAG_DRAWBODY;

// The one symbol that the store passes and the preset API share: its s_thing is the only channel
// between the box that stores and the objects that record.
t_symbol *recording_symbol()
{
    static t_symbol *const s = gensym("_preset");
    return s;
}

// The buffer a store pass recorded into, or null outside a pass.
t_binbuf *recording_buffer()
{
    // The symbol is a global name that other code can bind, so the binding counts as a buffer only
    // when it is a live object of class "binbuf".
    t_object *b = recording_symbol()->s_thing;
    if (!b || !object_isalive(b) || object_classname(b) != gensym("binbuf"))
        return nullptr;
    return (t_binbuf *)b;
}

// Binds a fresh buffer to "_preset" for one store pass and gives the symbol
// back its previous binding when the pass ends.
class RecordingPass {
public:
    // m_previous is declared before m_buffer, so the old binding is read first. When no buffer can
    // be made the binding is left as it was, and callers test buffer() before they ask for any
    // recording.
    RecordingPass() : m_previous(recording_symbol()->s_thing), m_buffer(binbuf_new())
    {
        if (m_buffer)
            recording_symbol()->s_thing = (t_object *)m_buffer;
    }
    // After finish() this restores the same binding a second time, which changes nothing. It
    // matters on the paths that leave a pass without finish(). Passes must end in the reverse
    // order of their start, which scoped variables ensure.
    ~RecordingPass()
    {
        recording_symbol()->s_thing = m_previous;
        if (m_buffer)
            object_free(m_buffer);
    }
    // A copy would free the buffer twice and restore the binding twice.
    RecordingPass(const RecordingPass &) = delete;
    RecordingPass &operator=(const RecordingPass &) = delete;
    t_binbuf *buffer() const { return m_buffer; }
    // Ends the recording and appends its records to the slot's data.
    void finish(t_jpreset *x, t_atomarray *data)
    {
        // Unbound before the conversion, so that nothing can be recorded into the buffer while it
        // is being read.
        recording_symbol()->s_thing = m_previous;
        long ac = 0;
        t_atom *av = nullptr;
        if (m_buffer && data && jpreset_convertbinbuf(x, m_buffer, &ac, &av, 0) > 0)
            atomarray_appendatoms(data, ac, av);
        sysmem_freeptr(av);
    }

private:
    t_object *m_previous;
    t_binbuf *m_buffer;
};

t_outlet *include_outlet(t_jpreset *x)
{
    return (t_outlet *)x->j_includeout;
}

// Goes by the linked object, not by the name: pattr_attach can leave a name set while j_pattr is
// null, when the box it found holds no object. Such a preset box still works on its own slots.
bool linked(const t_jpreset *x)
{
    return x->j_pattr != nullptr;
}

// What store_box needs for each box. The flag is worked out once for the walk, so that the
// connection test is left out when nothing is connected to the exclude outlet.
struct StoreWalk {
    t_jpreset *preset;
    t_atomarray *data;
    bool excluding;
};

// One box of the patcher in a store pass without outlet 0 connected.
long store_box(void *arg, t_object *item)
{
    // The result is 0 for skipped boxes as well as stored ones, so no box ends the walk for those
    // after it.
    auto *walk = (StoreWalk *)arg;
    auto *box = (t_jbox *)item;
    static t_symbol *const newobj = gensym("newobj");
    static t_symbol *const preset = gensym("preset");
    // Object boxes are passed over by class. Only boxes of other classes can be stored by this
    // walk; an object in an object box has to be connected to the include outlet.
    if (!box || object_classname(box) == newobj)
        return 0;
    t_object *o = jbox_get_object(box);
    // Subpatchers are skipped, and so is an object without a "preset" method. Asking with zgetfn
    // first means that the message goes only to objects that have a method for it.
    if (!o || object_classname(o) == gensym("jpatcher") || !zgetfn(o, preset))
        return 0;
    if (walk->excluding && outlet_connected((t_outlet *)walk->preset->j_excludeout, o))
        return 0;
    // A pass of its own for each object: its records are converted and appended before the next
    // box is asked, and an object that records nothing adds nothing.
    RecordingPass pass;
    if (!pass.buffer())
        return 0;
    object_method(o, preset, o);
    pass.finish(walk->preset, walk->data);
    return 0;
}

// One pass covers all the connected objects. The message leaves through the include outlet while
// the buffer is bound, and the objects record during that call, so finish() must come after it.
void store_connected(t_jpreset *x, t_atomarray *data)
{
    RecordingPass pass;
    if (!pass.buffer())
        return;
    outlet_anything_exact(include_outlet(x), gensym("preset"), 0, nullptr);
    pass.finish(x, data);
}

// Used when nothing is connected to the include outlet: the boxes of the patcher are asked one by
// one. Without a patcher nothing is stored.
void store_patcher(t_jpreset *x, t_atomarray *data)
{
    t_jpatcher *p = x->j_box.b_patcher;
    if (!p)
        return;
    StoreWalk walk{x, data, outlet_get((t_outlet *)x->j_excludeout) != nullptr};
    long result = 0;
    jpatcher_iterate(p, store_box, &walk, 4, &result);
}

// Sends one record's message when its object still lives with the class
// that recorded it.
void recall_record(const t_atom *r, long length)
{
    // The atoms used are the object at 1, its class name at 2, the message at 3 and the arguments
    // from 4 on. A record of 5 atoms therefore sends one argument, a record of 4 sends none, and a
    // shorter one has no message to send.
    if (length < 4)
        return;
    t_object *o = r[1].a_w.w_obj;
    // The object may have been freed since the store. The class is compared too, because the same
    // address can by now belong to an object of another kind, which would not understand the
    // message.
    if (!o || !object_isalive(o) || object_classname(o) != r[2].a_w.w_sym)
        return;
    object_method_typed(o, r[3].a_w.w_sym, length - 4, (t_atom *)r + 4, nullptr);
}

// ---- Linking to a "pattrstorage" box.

void pattr_detach(t_jpreset *x)
{
    // The box is looked up while the name is still set, since the name is the only way back to the
    // box that was attached to.
    if (linked(x)) {
        t_jbox *box = x->j_box.b_patcher ? jpatcher_resolvebox(x->j_box.b_patcher, x->j_pattrname, nullptr) : nullptr;
        if (box)
            object_detach_byptr(x, box);
        x->j_pattrname = gensym("");
        x->j_pattr = nullptr;
    }
    // Runs after j_pattr is null, and must: on a linked box jpreset_clear would send "delete" to
    // the storage and wipe its presets instead of this box's slots. A box that was not linked
    // loses its own presets here too.
    jpreset_clear(x, -1);
}

// Copies only the list of used slot numbers, so that these slots count as stored in
// jpreset_getstate. For the answer 1 3, slots 1 and 3 are marked and 2 stays as it is. The slots'
// data is not filled; the presets themselves stay in the storage.
void pattr_markused(t_jpreset *x)
{
    long count = 0;
    t_atom *used = nullptr;
    if ((long)(t_ptr_int)object_method(x->j_pattr, gensym("usedslotlist"), &count, &used) == 0 && used) {
        for (long i = 0; i < count; i++) {
            long n = atom_getlong(used + i);
            // Numbers below 1 are not slots. The slot list is made long enough first, and a number
            // it cannot be expanded to is passed over.
            if (n >= 1 && jpreset_expandto(x, n) == 0)
                jpreset_nth(x, n)->p_stored = 1;
        }
    }
    sysmem_freeptr(used);
}

// Expects that pattr_detach has run, as both callers see to: it neither undoes an older link nor
// clears old marks. When no box has the name, the box stays unlinked with an empty name.
void pattr_attach(t_jpreset *x, t_symbol *name)
{
    t_jbox *box = x->j_box.b_patcher ? jpatcher_resolvebox(x->j_box.b_patcher, name, nullptr) : nullptr;
    if (!box)
        return;
    // Attaching is what brings the storage's "slot_modified" and "free" messages to preset_notify.
    object_attach_byptr_register(x, box, gensym("box"));
    x->j_pattrname = name;
    x->j_pattr = jbox_get_object(box);
    if (x->j_pattr)
        pattr_markused(x);
    jbox_redraw(&x->j_box);
}

// The deferred half of set_pattrstorage. A missing, non-symbol or empty name unlinks; another name
// replaces the link, provided the box is in a patcher.
void pattr_link(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    t_symbol *name = ac > 0 && av && av->a_type == ATOMTYPE_SYMBOL ? av->a_w.w_sym : nullptr;
    if (!name || name == gensym(""))
        pattr_detach(x);
    else if (x->j_box.b_patcher) {
        pattr_detach(x);
        pattr_attach(x, name);
    }
    // Sent from here because the setter returns before the link has changed; watchers told any
    // earlier would read the old name.
    object_notify(x, gensym("attr_modified"), class_attr_get(s_preset_class, gensym("pattrstorage")));
}

// Only queues the change, with at most the first atom as the name. Until pattr_link has run,
// get_pattrstorage still answers with the old name.
t_err set_pattrstorage(t_jpreset *x, void *, long ac, t_atom *av)
{
    defer_low(x, (method)pattr_link, nullptr, (short)(ac > 0 ? 1 : 0), av);
    return ERR_NONE;
}

t_err get_pattrstorage(t_jpreset *x, void *, long *ac, t_atom **av)
{
    return jpatcher_give_symbol(x->j_pattrname, ac, av);
}

// ---- Messages.

void preset_bang(t_jpreset *x)
{
    // A current slot of 0 means that none has been recalled or stored yet, or that it was cleared.
    // Unlike "int", a bang sends no number out.
    if (x->j_current > 0)
        jpreset_execute(x, x->j_current);
}

// A recall by number. An empty slot gives neither a recall nor any output. For a stored slot 3,
// the number 3 leaves the outlet first and the messages of the preset follow.
void preset_int(t_jpreset *x, t_atom_long n)
{
    if (jpreset_getstate(x, n) == JPRESET_STATE_EMPTY)
        return;
    outlet_int((t_outlet *)x->j_recalledout, n);
    jpreset_execute(x, n);
}

void preset_float(t_jpreset *x, double f)
{
    // The cast drops the fraction, so 3.9 recalls slot 3.
    preset_int(x, (t_atom_long)f);
}

void preset_list(t_jpreset *x, t_symbol *, long, t_atom *)
{
    // The contents of the list are ignored: it recalls the current slot, whatever numbers it
    // holds.
    preset_bang(x);
}

void preset_clearall(t_jpreset *x)
{
    jpreset_clear(x, -1);
}

void preset_name(t_jpreset *x, t_symbol *s)
{
    x->j_name = s ? s : gensym("");
}

// "read" and "write" [n] [file]: forwarded when linked, else deferred.
void preset_file(t_jpreset *x, t_symbol *msg, long ac, t_atom *av, method work)
{
    if (linked(x)) {
        object_method_typed(x->j_pattr, msg, ac, av, nullptr);
        return;
    }
    // "read 3 foo" gives slot 3 and the name foo, "read foo" gives slot 0 and foo, and a bare
    // "read" gives slot 0 and the empty symbol. The worker gets the name as its symbol and the
    // slot as its single atom.
    long n = 0;
    t_symbol *name = gensym("");
    if (ac > 0 && av[0].a_type == ATOMTYPE_SYMBOL)
        name = av[0].a_w.w_sym;
    else if (ac > 0 && (av[0].a_type == ATOMTYPE_LONG || av[0].a_type == ATOMTYPE_FLOAT)) {
        n = atom_getlong(av);
        if (ac > 1 && av[1].a_type == ATOMTYPE_SYMBOL)
            name = av[1].a_w.w_sym;
    }
    t_atom slot;
    atom_setlong(&slot, n);
    defer(x, work, name, 1, &slot);
}

void preset_read(t_jpreset *x, t_symbol *s, long ac, t_atom *av)
{
    preset_file(x, s, ac, av, (method)jpreset_doread);
}

void preset_write(t_jpreset *x, t_symbol *s, long ac, t_atom *av)
{
    preset_file(x, s, ac, av, (method)jpreset_dowrite);
}

t_err preset_notify(t_jpreset *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // The linked box is going (already out of the patcher): nothing may be
    // sent to its object any more.
    bool from_linked = linked(x) && sender && sender != x && jbox_get_object((t_jbox *)sender) == x->j_pattr;
    // The fields are reset by hand instead of through pattr_detach, which would look up the box
    // and detach from it. With j_pattr null, jpreset_clear empties only this box's slots.
    if (from_linked && msg == gensym("free")) {
        x->j_pattrname = gensym("");
        x->j_pattr = nullptr;
        jpreset_clear(x, -1);
        return ERR_NONE;
    }
    if (from_linked && msg == gensym("slot_modified")) {
        // Kept aside because pattr_detach empties j_pattrname. Linking anew clears all the marks
        // and reads the used slots again, so that slots deleted in the storage lose their mark as
        // well.
        t_symbol *name = x->j_pattrname;
        pattr_detach(x);
        pattr_attach(x, name);
        return ERR_NONE;
    }
    return jbox_notify(&x->j_box, s, msg, sender, data);
}

void preset_assist(t_jpreset *, void *, long kind, long index, char *text)
{
    // In the order of the outlets from left to right, which is the reverse of the order in which
    // jpreset_new makes them.
    static const char *const outlets[] = {"Connect to Objects to Include in a Preset", "Preset Number When Recalled",
                                          "Connect to Objects to Exclude From a Preset", "Preset Number When Stored"};
    if (!text)
        return;
    constexpr long k_inlet = 1;
    if (kind == k_inlet)
        strncpy_zero(text, "Store or Recall Presets", 512);
    else if (index >= 0 && index < 4)
        strncpy_zero(text, outlets[index], 512);
}

// Old-format box arguments: the rectangle, and the old format's sizes.
void *preset_stdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv)
{
    if (!d)
        return nullptr;
    if (argc >= 4 && argv) {
        t_atom rect[4];
        for (int i = 0; i < 4; i++)
            atom_setfloat(rect + i, atom_getfloat(argv + i));
        // The old entry is removed first, so that the rectangle from the arguments takes its
        // place. With fewer than four arguments the dictionary keeps the rectangle it has.
        dictionary_deleteentry(d, JSYM("patching_rect"));
        dictionary_appendatoms(d, JSYM("patching_rect"), 4, rect);
    }
    // These differ from the constructor's 9, 3 and 3. They win because jpreset_new sets its own
    // values first and reads the dictionary afterwards.
    dictionary_appendlong(d, JSYM("bubblesize"), 8);
    dictionary_appendlong(d, JSYM("margin"), 4);
    dictionary_appendlong(d, JSYM("spacing"), 2);
    return nullptr;
}

// The same numbers stand as text in the "default" entries of add_attributes; a change to one has
// to be made in the other.
void set_color_defaults(t_jpreset *x)
{
    x->j_bgcolor = {.94, .94, .94, 1.};
    x->j_bordercolor = {.5, .5, .5, 1.};
    x->j_textcolor = {.5, .5, .5, 1.};
    x->j_circlecolor = {.2, .2, .2, .8};
    x->j_emptycolor = {.83, .83, .83, 1.};
    x->j_stored1 = {.8, .8, .8, 1.};
    x->j_stored2 = {.41, .41, .41, 1.};
    x->j_active1 = {.79, .83, 1., 1.};
    x->j_active2 = {.55, .568, .82, 1.};
    x->j_clicked1 = {.68, .937, .658, 1.};
    x->j_clicked2 = {.576, .733, .514, 1.};
}

void *jpreset_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_jpreset *)object_alloc(s_preset_class);
    if (!x)
        return nullptr;
    jbox_new(&x->j_box, k_boxflags, argc, argv);
    // The box is its own held object, so jbox_get_object on a preset box gives the preset box
    // itself.
    x->j_box.b_heldobject = (t_object *)x;
    // Outlets are created from right to left: the stored number is the rightmost and the include
    // outlet, made last, the leftmost. Changing this order would move the connections of existing
    // patchers to other outlets.
    x->j_storedout = outlet_new(x, nullptr);
    x->j_excludeout = outlet_new(x, "preset");
    x->j_recalledout = outlet_new(x, nullptr);
    x->j_includeout = outlet_new(x, "preset");
    x->j_name = gensym("");
    x->j_pattrname = gensym("");
    x->j_embed = x->j_showtrack = 1;
    x->j_bubblesize = 9;
    x->j_margin = x->j_spacing = 3;
    set_color_defaults(x);
    // Slots handed over by vpreset_takeover are used when there are any, and j_converted remembers
    // that they came that way. Otherwise the box starts with an empty list.
    x->j_slots = vpreset_takeover();
    x->j_converted = x->j_slots != nullptr;
    if (!x->j_slots)
        x->j_slots = linklist_new();
    // Comes after the defaults, so that entries of the dictionary override them, and after the
    // slot list is in place, since the dictionary may carry "preset_data".
    attr_dictionary_process(x, d);
    jbox_ready(&x->j_box);
    return x;
}

void jpreset_free(t_jpreset *x)
{
    // Unlinking comes first because it needs both the slots, which it clears, and the patcher, in
    // which it finds the linked box.
    if (linked(x))
        pattr_detach(x);
    jpreset_freeslots(x->j_slots);
    // Leaves no pointer to the freed list in the record while jbox_free runs.
    x->j_slots = nullptr;
    jbox_free(&x->j_box);
}

// ---- Attributes.

struct Attr {
    t_class *c;
    // The entries shared by the attributes that are saved with the box and repaint it when
    // changed. The values are parsed as text, so a label of several words carries its own inner
    // quotes to stay one symbol.
    void saved(const char *name, const char *label, const char *category, const char *style)
    {
        class_attr_addattr_parse(c, name, "save", gensym("long"), 0, "1");
        class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
        class_attr_addattr_parse(c, name, "label", gensym("symbol"), 0, label);
        class_attr_addattr_parse(c, name, "category", gensym("symbol"), 0, category);
        if (style)
            class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, style);
    }
    void number(const char *name, const char *label, long offset, double min, const char *dflt)
    {
        jpatcher_class_addattr(c, name, "long", 1, 0, nullptr, nullptr, offset);
        saved(name, label, "Appearance", nullptr);
        class_attr_addattr_parse(c, name, "default", gensym("long"), 0, dflt);
        // Only the lower limit is in force, as the last two arguments say. With a minimum of 2, a
        // bubble size of 1 becomes 2 and a large one passes unchanged.
        attr_addfilterset_clip(class_attr_get(c, gensym(name)), min, 0, 1, 0);
    }
    // A color is stored as four doubles starting at the offset, so the field there has to be a
    // whole t_jrgba.
    void color(const char *name, const char *label, long offset, const char *dflt)
    {
        jpatcher_class_addattr(c, name, "float64", 4, 0, nullptr, (method)jgraphics_attr_setrgba, offset);
        saved(name, label, "Color", "rgba");
        class_attr_addattr_parse(c, name, "default", gensym("float64"), 0, dflt);
        class_attr_addattr_parse(c, name, "defaultname", gensym("symbol"), 0, name);
    }
};

#define OFF(field) ((long)offsetof(t_jpreset, field))

void add_attributes(t_class *c)
{
    // Each type name has to fit the field at its offset, because values are read and written there
    // directly when an attribute has no accessor of its own.
    Attr a{c};
    jpatcher_class_addattr(c, "embed", "char", 1, 0, nullptr, nullptr, OFF(j_embed));
    a.saved("embed", "\"Save Preset in Patcher\"", "Behavior", "onoff");
    class_attr_addattr_parse(c, "embed", "default", gensym("char"), 0, "1");
    jpatcher_class_addattr(c, "showtrack", "char", 1, 0, nullptr, nullptr, OFF(j_showtrack));
    a.saved("showtrack", "\"Show Preset Number\"", "Appearance", "onoff");
    class_attr_addattr_parse(c, "showtrack", "default", gensym("char"), 0, "1");
    a.number("bubblesize", "\"Bubble Size\"", OFF(j_bubblesize), 2, "9");
    a.number("margin", "Margin", OFF(j_margin), 0, "3");
    a.number("spacing", "\"Bubble Spacing\"", OFF(j_spacing), 0, "3");
    a.color("bgcolor", "\"Background Color\"", OFF(j_bgcolor), ".94 .94 .94 1.");
    a.color("bordercolor", "\"Border Color\"", OFF(j_bordercolor), "0.5 0.5 0.5 1.");
    a.color("textcolor", "\"Text Color\"", OFF(j_textcolor), "0.5 0.5 0.5 1.");
    a.color("circlecolor", "\"Circle Color\"", OFF(j_circlecolor), "0.2 0.2 0.2 0.8");
    a.color("emptycolor", "\"Empty Preset Location Color\"", OFF(j_emptycolor), ".83 .83 .83 1.");
    a.color("stored1", "\"Stored Preset Color 1\"", OFF(j_stored1), ".8 .8 .8 1.");
    a.color("stored2", "\"Stored Preset Color 2\"", OFF(j_stored2), ".41 .41 .41 1.");
    a.color("active1", "\"Active Preset Color 1\"", OFF(j_active1), ".79 .83 1. 1.");
    a.color("active2", "\"Active Preset Color 2\"", OFF(j_active2), ".55 .568 .82 1.");
    a.color("clicked1", "\"Clicked Preset Color 1\"", OFF(j_clicked1), ".68 .937 .658 1.");
    a.color("clicked2", "\"Clicked Preset Color 2\"", OFF(j_clicked2), ".576 .733 .514 1.");
    // No field stands behind this attribute: the offset is 0 and both accessors are given, since
    // setting it has to link and unlink.
    jpatcher_class_addattr(c, "pattrstorage", "symbol", 1, 0, (method)get_pattrstorage, (method)set_pattrstorage,
                           0);
    // Has a setter but no getter. It lets the box dictionary bring slots in while the constructor
    // processes it, and it is kept out of the inspector.
    class_addattr(c, (t_object *)attr_offset_new("preset_data", gensym("atom"), 0, nullptr,
                                                 (method)jpreset_attr_setpresetdata, 0));
    class_attr_addattr_parse(c, "preset_data", "invisible", gensym("long"), 0, "1");
    // These attributes belong to the box class itself, so jbox_initclass must have added them
    // before their defaults can be changed here.
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 100. 40.");
    class_attr_addattr_parse(c, "fontname", "default", gensym("symbol"), 0, "Arial");
    class_attr_addattr_parse(c, "fontsize", "default", gensym("float64"), 0, "11.");
    class_attr_addattr_parse(c, "fontface", "default", gensym("char"), 0, "1");
}

void add_messages(t_class *c)
{
    class_addmethod(c, (method)preset_bang, "bang", 0);
    class_addmethod(c, (method)preset_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)preset_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)preset_list, "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpreset_store, "store", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jpreset_clear, "clear", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)preset_clearall, "clearall", 0);
    class_addmethod(c, (method)preset_read, "read", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)preset_write, "write", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)preset_name, "name", ATOMTYPE_DEFSYM, 0);
    // From here on the messages are marked ATOMTYPE_CANT: the program calls them directly with C
    // arguments, and a patcher cannot send them.
    class_addmethod(c, (method)jpreset_loadbang, "loadbang", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpreset_jsave, "jsave", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)preset_stdargs, "stdargs", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)preset_notify, "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)preset_assist, "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpreset_getdrawparams, "getdrawparams", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpreset_paint, "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpreset_mousemove, "mousemove", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpreset_mouseleave, "mouseleave", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpreset_mousedown, "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpreset_mouseup, "mouseup", ATOMTYPE_CANT, 0);
}

} // namespace

void jpreset_register_hostcolors(t_class *c)
{
    jpatcher_register_hostcolors(c, {{"bgcolor", "surface_bg"},
                                     {"bordercolor", "control_bg"},
                                     {"textcolor", "control_text_bg"},
                                     {"circlecolor", "surface_bg"},
                                     {"emptycolor", "control_bg"},
                                     {"stored1", "contrast_frame"},
                                     {"stored2", "contrast_frame"},
                                     {"active1", "control_selection"},
                                     {"active2", "control_selection"},
                                     {"clicked1", "value_bar"},
                                     {"clicked2", "value_bar"}});
}

void jpreset_initclass(void)
{
    if (s_preset_class)
        return;
    t_class *c = class_new("preset", (method)jpreset_new, (method)jpreset_free, sizeof(t_jpreset), nullptr,
                           ATOMTYPE_GIMME, 0);
    // Makes the constructor receive a box dictionary, without which jpreset_new returns null.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, BOXFLAG_FONTATTRS);
    add_attributes(c);
    add_messages(c);
    jpreset_register_hostcolors(c);
    class_register(gensym("box"), c);
    s_preset_class = c;
    jpreset_data_initclasses();
    gensym(";");
    gensym("slot_modified");
    gensym("<invalid>");
}

void jpreset_store(t_jpreset *x, t_atom_long n)
{
    // As an unsigned number a negative n is huge, so one comparison refuses both ends: -1 becomes
    // 4294967295. j_busy refuses a store that a recalled message asks for while the recall is
    // still running.
    if (!x || (uint32_t)n > (uint32_t)JPRESET_MAXSLOTS || x->j_busy)
        return;
    // Slot 0 stands for the current slot. When there is none, slot 1 becomes the current one and
    // is stored.
    if (n == 0) {
        if (x->j_current <= 0)
            x->j_current = 1;
        n = x->j_current;
    }
    if (jpreset_expandto(x, n) != 0)
        return;
    t_preobj *slot = jpreset_nth(x, n);
    // A store replaces what the slot held; the passes below only append.
    atomarray_clear(slot->p_data);
    // A linked storage comes first, then the objects on the include outlet, and the whole patcher
    // only when neither is there. When linked, the slot's own data stays empty and only its mark
    // is set.
    if (linked(x))
        object_method(x->j_pattr, gensym("store"), (void *)(t_ptr_int)n);
    else if (outlet_get(include_outlet(x)))
        store_connected(x, slot->p_data);
    else
        store_patcher(x, slot->p_data);
    slot->p_stored = 1;
    jbox_redraw(&x->j_box);
}

void jpreset_execute(t_jpreset *x, t_atom_long n)
{
    if (!x)
        return;
    jpreset_settle(x);
    if (n <= 0 || x->j_busy || !jpreset_nth(x, n))
        return;
    // The storage does its own recall. This box then only remembers the number as current and
    // redraws.
    if (linked(x)) {
        object_method(x->j_pattr, gensym("int"), (void *)(t_ptr_int)n);
    } else {
        // A copy: the messages may store, clear or even free other slots.
        long ac = 0;
        t_atom *av = nullptr;
        if (atomarray_copyatoms(jpreset_nthbuf(x, n), &ac, &av) == ERR_NONE && ac >= 2) {
            // A message may free this very box (through scripting, say):
            // the walk ends with it.
            x->j_busy = 1;
            // Tested after each message, before the box is touched again. Once it is false the
            // remaining records are still walked, but nothing more is sent.
            bool alive = true;
            jpreset_walkrecords(ac, av, PresetForm::memory, [&](long at, long length) {
                if (alive)
                    recall_record(av + at, length);
                alive = alive && object_isalive(x);
            });
            // The box is gone, so not even j_busy may be reset. The copied atoms belong to this
            // call and are freed on both ways out.
            if (!alive) {
                sysmem_freeptr(av);
                return;
            }
            x->j_busy = 0;
        }
        sysmem_freeptr(av);
    }
    x->j_current = (int32_t)n;
    jbox_redraw(&x->j_box);
}

// Takes -1 for all slots, 0 for the current one (or slot 1 when there is none), or a slot number.
// It does nothing during a recall.
void jpreset_clear(t_jpreset *x, t_atom_long n)
{
    if (!x || n < -1 || n > JPRESET_MAXSLOTS || x->j_busy)
        return;
    if (n == 0)
        n = x->j_current > 0 ? x->j_current : 1;
    if (linked(x)) {
        t_atom a;
        atom_setlong(&a, n);
        // "delete" goes without an argument when all slots are meant, and with the slot number
        // otherwise.
        object_method_typed(x->j_pattr, gensym("delete"), n > 0 ? 1 : 0, &a, nullptr);
    } else {
        // Slots are emptied in place, not removed, so clearing slot 2 of 5 leaves 3 to 5 with
        // their numbers. A number beyond the end of the list finds no slot and changes nothing.
        long from = n < 0 ? 1 : n, to = n < 0 ? linklist_getsize(x->j_slots) : n;
        for (long i = from; i <= to; i++) {
            if (t_preobj *slot = jpreset_nth(x, i)) {
                atomarray_clear(slot->p_data);
                slot->p_stored = 0;
            }
        }
    }
    jbox_redraw(&x->j_box);
    // n has already been resolved from 0 at this point, so clearing "the current slot" also leaves
    // the box without one.
    if (n == x->j_current || n == -1)
        x->j_current = 0;
}

// The slot under the mouse wins over the current one, and that over merely stored ones. An empty
// slot shows as clicked only while a store is due on release. preset_int relies on this to refuse
// empty slots.
long jpreset_getstate(t_jpreset *x, long n)
{
    t_preobj *slot = x ? jpreset_nth(x, n) : nullptr;
    if (slot && slot->p_stored) {
        if (n == x->j_clicked)
            return JPRESET_STATE_CLICKED;
        return n == x->j_current ? JPRESET_STATE_CURRENT : JPRESET_STATE_STORED;
    }
    return x && x->j_storeonrelease && n == x->j_clicked ? JPRESET_STATE_CLICKED : JPRESET_STATE_EMPTY;
}

// ---- The preset API.

void preset_store(const char *fmt, ...)
{
    // Outside a store pass nothing is bound, so the call does nothing and objects may make it at
    // any time.
    t_binbuf *b = recording_buffer();
    if (!b || !fmt)
        return;
    va_list args;
    va_start(args, fmt);
    binbuf_valistinsert(b, fmt, args);
    va_end(args);
}

// Records one value for each letter of "ossl": object, class name, message and number. After
// preset_set(obj, 7), recalling the slot sends "set" with 7 to that object, provided it still
// lives.
void preset_set(t_object *obj, t_atom_long value)
{
    if (obj && recording_buffer())
        preset_store("ossl", obj, object_classname(obj), gensym("set"), (long)value);
}

// As preset_set, but the recall sends "int", so the object takes the value as if a number had
// arrived.
void preset_int(t_object *obj, t_atom_long value)
{
    if (obj && recording_buffer())
        preset_store("ossl", obj, object_classname(obj), gensym("int"), (long)value);
}
