// The "inlet" and "outlet" box classes of subpatchers, and the pending
// comment that the old format's "comlet" message leaves for the next one.
// Made at patcher-library start-up; their boxes are built from box
// dictionaries like any other. Their drawing is in jinlet_paint.cpp.
#include "jpatcherlib/patcher/box/jinlet.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"

namespace {

// Both stay null until make_class has returned. The initclass functions test them to register
// once, and is_inlet_box compares against them to tell the two kinds of box apart.
t_class *s_inlet_class = nullptr;
t_class *s_outlet_class = nullptr;

// The box flags every inlet and outlet box starts with: no frame, ports
// drawn last, grows in height.
constexpr long k_boxflags = BOXFLAG_NOFRAME | BOXFLAG_DRAWINLAST | BOXFLAG_GROWY;

// The comment the old format's "comlet" left for the next inlet or outlet
// box, found through the symbol "g_inout_binlet"; null when none is pending.
t_binbuf *s_pending = nullptr;

// The symbol's s_thing mirrors s_pending: comlet_new sets both and box_stdargs clears both, so the
// two must change together.
t_symbol *pending_symbol()
{
    return JSYM("g_inout_binlet");
}

// Both classes share one struct and most methods, so the object's class, not a field, decides
// which way its port faces.
bool is_inlet_box(const t_jinlet *x)
{
    return object_class((t_object *)x) == s_inlet_class;
}

// The text of an atom: a symbol's name, a string object's text.
std::string atom_text(const t_atom *a)
{
    // The object pointer is tested before its class name is asked for. Objects other than strings
    // fall through to the general conversion below.
    if (a->a_type == ATOMTYPE_OBJECT && a->a_w.w_obj && object_classname(a->a_w.w_obj) == gensym("string"))
        return string_getptr((t_string *)a->a_w.w_obj);
    if (a->a_type == ATOMTYPE_SYMBOL && a->a_w.w_sym)
        return a->a_w.w_sym->s_name;
    char *text = nullptr;
    long size = 0;
    std::string out;
    // The null pointer and zero size leave the buffer to atom_gettext. Its text is copied into out
    // before the buffer is freed.
    if (atom_gettext(1, (t_atom *)a, &size, &text, 0) == ERR_NONE && text)
        out = text;
    sysmem_freeptr(text);
    return out;
}

t_err get_comment(t_jinlet *x, t_object *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_GENERIC;
    // Without a string the attribute has no value: the count is 0, the call succeeds and *av is
    // left as it was.
    if (!x->j_comment) {
        *ac = 0;
        return ERR_NONE;
    }
    // The caller's array is used when it has room for one atom; otherwise a new atom is allocated
    // and handed back through av.
    if (!*av || *ac < 1) {
        *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
        if (!*av)
            return ERR_GENERIC;
    }
    *ac = 1;
    // The whole comment becomes one symbol, spaces included, so a comment of several words still
    // comes back as a single atom.
    atom_setsym(*av, gensym(string_getptr(x->j_comment)));
    return ERR_NONE;
}

// Only the first atom counts: the atoms "left" and "gain" would store "left". An empty list is
// refused and leaves the old comment in place.
t_err set_comment(t_jinlet *x, t_object *, long ac, t_atom *av)
{
    if (!x->j_comment || ac < 1 || !av)
        return ERR_GENERIC;
    return string_setvaluetext(x->j_comment, atom_text(av).c_str());
}

// The port as an attribute ("inlet" or "outlet"), read-only.
t_err get_port(t_jinlet *x, t_object *, long *ac, t_atom **av)
{
    return jpatcher_give_object(x->j_port, ac, av);
}

// Null for a box without a patcher and for one whose patcher sits in no box, such as a top-level
// patcher. Callers have to test for it.
t_jbox *holding_box(const t_jinlet *x)
{
    return x->j_patcher ? x->j_patcher->p_box : nullptr;
}

// Also the "imbed" method, so a holding box can be given the port after creation. It does nothing
// when the box has no port, as when it was made without a patcher.
void box_imbed(t_jinlet *x, t_jbox *holder)
{
    if (!holder || !x->j_port)
        return;
    if (is_inlet_box(x))
        jbox_inlet(holder, x->j_port);
    else
        jbox_outlet(holder, x->j_port);
}

void *box_new(t_class *c, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_jinlet *)object_alloc(c);
    if (!x)
        return nullptr;
    // Has to come before b_patcher is read below, since the patcher pointer is taken from the box
    // part this call sets up.
    jbox_new(&x->j_box, k_boxflags, argc, argv);
    // The box is its own held object: no separate object stands behind it.
    x->j_box.b_heldobject = (t_object *)x;
    x->j_patcher = x->j_box.b_patcher;
    // Made before attr_dictionary_process runs, because set_comment refuses a value while there is
    // no string to put it in.
    x->j_comment = string_new("");
    x->j_shownindex = 0;
    t_object *patcher = (t_object *)x->j_patcher;
    if (c == s_inlet_class) {
        // The patcher's inlet delivers to the box's outlet, which sends on
        // to whatever the box is connected to inside.
        t_outlet *out = outlet_new(x, nullptr);
        // Without a patcher the box still has its outlet, but the port stays null.
        auto *in = patcher ? inlet4(patcher, out, nullptr, nullptr) : nullptr;
        if (in)
            inlet_chain(in);
        x->j_port = in;
    } else {
        // The mirror case: the patcher's outlet is made first because the box's inlet needs it as
        // its destination. With no outlet, the box gets no inlet either.
        t_outlet *out = patcher ? outlet_new(patcher, nullptr) : nullptr;
        if (out)
            inlet_chain(inlet4(x, out, nullptr, nullptr));
        x->j_port = out;
    }
    // Applies the dictionary's attributes, a saved comment among them, before the box is declared
    // ready and its port is placed.
    attr_dictionary_process(x, d);
    jbox_ready(&x->j_box);
    // Placed in its patcher, with its rectangle, the box can be sorted in
    // among the holding box's ports.
    box_imbed(x, holding_box(x));
    return x;
}

// The port goes first, while the box and its patcher pointers are still valid; then the peers are
// told, and the box part and the comment go last.
void box_free(t_jinlet *x)
{
    t_jbox *holder = holding_box(x);
    t_jpatcher *inner = x->j_patcher;
    // A box without a patcher counts as being torn down too, so nothing is then asked of a holding
    // box.
    bool tearing_down = !inner || inner->p_freeing || inner->p_freed;
    if (x->j_port) {
        t_jpatcher *outer = holder ? holder->b_patcher : nullptr;
        if (!tearing_down && outer && !outer->p_freeing && !outer->p_freed) {
            // The holding box loses the port and every cord at it.
            object_method(outer, JSYM("freelinesconnectedto"), holder, (void *)1, x->j_port);
        } else {
            object_free(x->j_port);
            // The port was freed directly, so the holding box's ports are refreshed here, unless
            // its inner patcher is itself going away.
            if (holder && !tearing_down)
                jbox_io(holder);
        }
        x->j_port = nullptr;
    }
    // Runs after the port is gone and before jbox_free, while the box can still find its peers.
    // Their numbers may shift: removing inlet 1 of 3 turns 2 and 3 into 1 and 2.
    jbox_redrawpeers(&x->j_box);
    jbox_free(&x->j_box);
    if (x->j_comment)
        object_free(x->j_comment);
    x->j_comment = nullptr;
}

// Looked up in the holding box on each call, so it follows reordering; j_shownindex only remembers
// what was last painted.
long box_getindex(t_jinlet *x)
{
    t_jbox *holder = holding_box(x);
    if (!holder)
        return 0;
    return is_inlet_box(x) ? jbox_getinletindex(holder, x->j_port) : jbox_getoutletindex(holder, x->j_port);
}

// The text buffer must hold 512 bytes, the limit passed to both copies. The class texts describe
// the box's own port, so an inlet box speaks of what it outputs.
void box_assist(t_jinlet *x, void *, long, long, char *text)
{
    if (!text)
        return;
    const char *comment = x->j_comment ? string_getptr(x->j_comment) : "";
    if (comment && *comment)
        snprintf_zero(text, 512, "\"%s\"", comment);
    else
        strncpy_zero(text, is_inlet_box(x) ? "Outputs Incoming Messages to Patcher" : "Sends Messages Out Patcher's Outlet",
                     512);
}

// Writes the comment even when it is empty.
void box_jsave(t_jinlet *x, t_dictionary *d)
{
    if (d && x->j_comment)
        dictionary_appendstring(d, JSYM("comment"), string_getptr(x->j_comment));
}

// Old-format creation: "inlet x y size" (or "outlet ..."): the patching
// rectangle, and the comment a "comlet" left.
void *box_stdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv)
{
    if (d && argc >= 3 && argv) {
        // The third number serves as both width and height: "inlet 30 40 15" gives the rectangle
        // 30, 40, 15, 15.
        double v[4] = {(double)atom_getlong(argv), (double)atom_getlong(argv + 1), (double)atom_getlong(argv + 2),
                       (double)atom_getlong(argv + 2)};
        t_atom rect[4];
        for (int i = 0; i < 4; i++)
            atom_setfloat(rect + i, v[i]);
        dictionary_deleteentry(d, JSYM("patching_rect"));
        dictionary_appendatoms(d, JSYM("patching_rect"), 4, rect);
    }
    // Whichever inlet or outlet box comes first takes the comment. It is used up even when there
    // is no dictionary or the conversion to text fails, so it can't reach a later box.
    if (s_pending) {
        t_handle text = sysmem_newhandle(0);
        long length = 0;
        if (d && text && binbuf_totext(s_pending, text, &length) == 0) {
            // The message's words, without the message end the text shows.
            std::string comment(*text, (size_t)length);
            // For example, "left input;" followed by a newline becomes "left input". Semicolons
            // and spaces that ended the comment itself are stripped as well.
            while (!comment.empty() && (comment.back() == ';' || isspace((unsigned char)comment.back())))
                comment.pop_back();
            dictionary_deleteentry(d, JSYM("comment"));
            dictionary_appendstring(d, JSYM("comment"), comment.c_str());
        }
        if (text)
            sysmem_freehandle(text);
        object_free(s_pending);
        s_pending = nullptr;
        // Cleared along with s_pending, so that the symbol doesn't keep pointing at the freed
        // buffer.
        pending_symbol()->s_thing = nullptr;
    }
    // Nothing is made here: the result is the changed dictionary, from which the box is then
    // built.
    return nullptr;
}

void box_getdrawparams(t_jinlet *, t_object *, t_jboxdrawparams *params)
{
    if (!params)
        return;
    params->d_cornersize = 16;
    params->d_borderthickness = 0;
}

// Shows the patcher that holds the subpatcher's box.
void box_mousedoubleclick(t_jinlet *x)
{
    t_jbox *holder = holding_box(x);
    if (holder && holder->b_patcher)
        object_method(holder->b_patcher, JSYM("vis"));
}

// The class pointer is read when a box is made, not when the class is set up, since make_class
// takes this constructor before the pointer is assigned.
void *jinlet_new(t_symbol *, long argc, t_atom *argv)
{
    return box_new(s_inlet_class, argc, argv);
}

void *joutlet_new(t_symbol *, long argc, t_atom *argv)
{
    return box_new(s_outlet_class, argc, argv);
}

t_class *make_class(const char *name, method constructor, method paint, const char *portname)
{
    t_class *c = class_new(name, constructor, (method)box_free, sizeof(t_jinlet), nullptr, ATOMTYPE_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    // Ports are made per box in box_new: an inlet box has just an outlet, an outlet box just an
    // inlet.
    c->c_noinlet = 1;
    jbox_initclass(c, BOXFLAG_FIXWIDTH);
    class_addmethod(c, (method)box_imbed, "imbed", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)box_getindex, "getindex", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)box_getdrawparams, "getdrawparams", ATOMTYPE_CANT, 0);
    class_addmethod(c, paint, "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)box_mousedoubleclick, "mousedoubleclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)box_assist, "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)box_jsave, "jsave", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)box_stdargs, "stdargs", ATOMTYPE_CANT, 0);
    // Named after the class and given no setter: the port is fixed when the box is made.
    jpatcher_class_addattr(c, portname, "object", 1, ATTRFLAG_NOSET | ATTRFLAG_USER_NOSET, (method)get_port,
                           nullptr, 0);
    jpatcher_class_addattr(c, "comment", "symbol", 1, 0, (method)get_comment, (method)set_comment, 0);
    class_attr_addattr_parse(c, "comment", "style", JSYM("symbol"), 0, "text_onesymbol");
    class_attr_addattr_parse(c, "comment", "label", JSYM("symbol"), 0, "Comment");
    class_attr_addattr_parse(c, "comment", "category", JSYM("symbol"), 0, "Behavior");
    // box_jsave writes the comment itself.
    class_attr_addattr_parse(c, "comment", "selfsave", JSYM("long"), 0, "1");
    // At 25 units wide, a new box is above the 14 units from which its number is painted.
    class_attr_addattr_parse(c, "patching_rect", "default", JSYM("float64"), 0, "0. 0. 25. 25.");
    class_register(JSYM("box"), c);
    return c;
}

} // namespace

void jinlet_initclass(void)
{
    if (!s_inlet_class)
        s_inlet_class = make_class("inlet", (method)jinlet_new, (method)jinlet_paint, "inlet");
}

void joutlet_initclass(void)
{
    if (!s_outlet_class)
        s_outlet_class = make_class("outlet", (method)joutlet_new, (method)joutlet_paint, "outlet");
}

// The box's class picks inlets or outlets, not the function called, so this and joutlet_getindex
// give the same answer for the same box.
long jinlet_getindex(t_jinlet *x)
{
    return x ? box_getindex(x) : 0;
}

long joutlet_getindex(t_jinlet *x)
{
    return x ? box_getindex(x) : 0;
}

void jinlet_assist(t_jinlet *x, void *b, long io, long index, char *text)
{
    if (x)
        box_assist(x, b, io, index, text);
}

void joutlet_assist(t_jinlet *x, void *b, long io, long index, char *text)
{
    if (x)
        box_assist(x, b, io, index, text);
}

// A second "comlet" before any box is made replaces the first: the buffer is reused and cleared.
// Without arguments, an empty comment is left pending.
t_err comlet_new(t_symbol *, long argc, t_atom *argv)
{
    if (!s_pending && !(s_pending = binbuf_new()))
        return ERR_GENERIC;
    pending_symbol()->s_thing = (t_object *)s_pending;
    binbuf_clear(s_pending);
    if (argc > 0 && argv)
        binbuf_insert(s_pending, nullptr, argc, argv);
    return ERR_NONE;
}
