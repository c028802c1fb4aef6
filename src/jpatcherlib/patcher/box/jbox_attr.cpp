// The box attributes and box messages that jbox_initclass gives every box
// class, with the setters and getters that are not about rectangles, fonts
// or text (those are in jbox_rect.cpp): hidden, background, presentation,
// colour, hint, annotation, scripting names, the computed read-only values.
#include "jpatcherlib/patcher/box/jbox.h"

#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/drag/jbox_drag.h"
#include "jpatcherlib/patcher/box/jbox_save.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

// Attribute access as the box attribute table states it.
constexpr long k_open = 0;
// Fills a class's attribute and message tables from the creation flags, and holds the functions
// that those tables point to. jbox_initclass runs once per class; from then on an attribute write
// arrives at a small static setter that checks its atoms and usually passes the value to a
// jbox_set call or a rectangle helper. Those calls store the value in the box header and, for most
// values, tell the views. Reads go the other way: a getter packs a field or a computed value into
// atoms, and attributes without a getter are read from their field's offset. The box header is the
// state they share, so offsets, types and field sizes must agree.
constexpr long k_writeonly = ATTRFLAG_NOGET | ATTRFLAG_USER_NOGET;
// Writes are refused for code as well as for the user, but code can still read the value, since
// the plain no-get flag isn't set.
constexpr long k_readonly = ATTRFLAG_NOSET | ATTRFLAG_USER_NOGET | ATTRFLAG_USER_NOSET;
// Just the user's access is closed; code can read and write these attributes.
constexpr long k_hidden = ATTRFLAG_USER_NOGET | ATTRFLAG_USER_NOSET;

// The cast is unchecked. It holds because b_ob is the first member of the box header, and it is
// valid only for objects of a box class.
t_jbox *B(t_object *o)
{
    return (t_jbox *)o;
}

// ---- Rectangles and their parts.

t_err set_patching_rect(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (!x)
        return ERR_GENERIC;
    // The number of atoms isn't checked here; jbox_setrect_fromatoms gets the count and decides
    // what a short list means.
    jbox_setrect_fromatoms(B(x), ps_patching_rect, ac, av);
    return ERR_NONE;
}

t_err set_presentation_rect(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (!x)
        return ERR_GENERIC;
    jbox_setrect_fromatoms(B(x), ps_presentation_rect, ac, av);
    return ERR_NONE;
}

t_err get_patching_rect(t_object *x, t_attr *, long *ac, t_atom **av)
{
    // The getters read the header without a null test, so they need a real box.
    const t_rect &r = B(x)->b_patching_rect;
    double v[4] = {r.x, r.y, r.width, r.height};
    return jpatcher_give_doubles(v, 4, ac, av);
}

t_err get_presentation_rect(t_object *x, t_attr *, long *ac, t_atom **av)
{
    const t_rect &r = B(x)->b_presentation_rect;
    double v[4] = {r.x, r.y, r.width, r.height};
    return jpatcher_give_doubles(v, 4, ac, av);
}

// "rect" sets the presentation rectangle, then the patching one.
t_err set_rect(t_object *x, t_attr *a, long ac, t_atom *av)
{
    // The first result can be dropped because a null box is the one error either setter returns,
    // and the second call reports that too.
    set_presentation_rect(x, a, ac, av);
    return set_patching_rect(x, a, ac, av);
}

t_err set_position_of(t_object *x, t_symbol *which, long ac, t_atom *av)
{
    if (!x)
        return ERR_GENERIC;
    // A position is the first two values of a rectangle. Cutting the count to 2 keeps extra atoms
    // from reaching width and height: "10 20 300 400" passes on just 10 and 20.
    jbox_setrect_fromatoms(B(x), which, ac < 2 ? ac : 2, av);
    return ERR_NONE;
}

t_err set_patching_position(t_object *x, t_attr *, long ac, t_atom *av)
{
    return set_position_of(x, ps_patching_rect, ac, av);
}

t_err set_presentation_position(t_object *x, t_attr *, long ac, t_atom *av)
{
    return set_position_of(x, ps_presentation_rect, ac, av);
}

t_err set_position(t_object *x, t_attr *, long ac, t_atom *av)
{
    set_position_of(x, ps_presentation_rect, ac, av);
    return set_position_of(x, ps_patching_rect, ac, av);
}

t_err set_size_of(t_object *x, t_symbol *which, long ac, t_atom *av)
{
    // Unlike a position, a size must have exactly two atoms; one or three values are refused and
    // the rectangle stays as it was.
    if (!x || ac != 2 || !av)
        return ERR_GENERIC;
    t_rect r{};
    // The current rectangle is read first so that the corner is handed back unchanged. A box at 5,
    // 5 given the size 60 22 asks for the rectangle 5 5 60 22.
    jbox_getrect(B(x), which, &r);
    jbox_setrect(B(x), which, r.x, r.y, atom_getfloat(av), atom_getfloat(av + 1));
    return ERR_NONE;
}

t_err set_patching_size(t_object *x, t_attr *, long ac, t_atom *av)
{
    return set_size_of(x, ps_patching_rect, ac, av);
}

t_err set_presentation_size(t_object *x, t_attr *, long ac, t_atom *av)
{
    return set_size_of(x, ps_presentation_rect, ac, av);
}

t_err set_size(t_object *x, t_attr *, long ac, t_atom *av)
{
    // Both calls make the same checks on the same atoms, so a refused size stops at the
    // presentation rectangle with neither layout changed.
    t_err err = set_size_of(x, ps_presentation_rect, ac, av);
    return err == ERR_NONE ? set_size_of(x, ps_patching_rect, ac, av) : err;
}

t_err get_patching_position(t_object *x, t_attr *, long *ac, t_atom **av)
{
    double v[2] = {B(x)->b_patching_rect.x, B(x)->b_patching_rect.y};
    return jpatcher_give_doubles(v, 2, ac, av);
}

t_err get_presentation_position(t_object *x, t_attr *, long *ac, t_atom **av)
{
    double v[2] = {B(x)->b_presentation_rect.x, B(x)->b_presentation_rect.y};
    return jpatcher_give_doubles(v, 2, ac, av);
}

t_err get_patching_size(t_object *x, t_attr *, long *ac, t_atom **av)
{
    double v[2] = {B(x)->b_patching_rect.width, B(x)->b_patching_rect.height};
    return jpatcher_give_doubles(v, 2, ac, av);
}

t_err get_presentation_size(t_object *x, t_attr *, long *ac, t_atom **av)
{
    double v[2] = {B(x)->b_presentation_rect.width, B(x)->b_presentation_rect.height};
    return jpatcher_give_doubles(v, 2, ac, av);
}

// ---- Flags and colours.

t_err set_hidden(t_object *x, t_attr *, long ac, t_atom *av)
{
    // An empty list is refused and not read as 0, so a message without a value can't switch the
    // flag off.
    if (ac < 1 || !av)
        return ERR_GENERIC;
    jbox_set_hidden(B(x), atom_getlong(av));
    return ERR_NONE;
}

t_err set_background(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    jbox_set_background(B(x), atom_getlong(av));
    return ERR_NONE;
}

t_err set_presentation(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    jbox_set_presentation(B(x), atom_getlong(av));
    return ERR_NONE;
}

t_err set_ignoreclick(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    t_jbox *b = B(x);
    char old = b->b_ignoreclick;
    // The byte keeps the low eight bits of the number and isn't reduced to 0 or 1, unlike the
    // attributes that use set_normalised.
    b->b_ignoreclick = (char)atom_getlong(av);
    jbox_notifyviews(b, ps_ignoreclick);
    // The annotation attribute is disabled while the box ignores clicks and enabled again when
    // that ends. Going from 0 to 0 leaves its disabled state alone, so a plain default write has
    // no effect on it.
    if (old || b->b_ignoreclick)
        object_attr_setdisabled(x, JSYM("annotation"), b->b_ignoreclick ? 1 : 0);
    return ERR_NONE;
}

// One atom is a palette index; three or four are the components.
t_err set_color(t_object *x, t_attr *, long ac, t_atom *av)
{
    // Two values fit neither form, index or components, and are refused. Three components get an
    // alpha of 1.0, so "0.2 0.4 0.6" is an opaque colour.
    if (!av || ac < 1 || ac == 2)
        return ERR_GENERIC;
    t_jrgba c;
    if (ac == 1)
        c = jbox_palette(atom_getlong(av));
    else
        c = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), ac > 3 ? atom_getfloat(av + 3) : 1.0};
    jbox_set_color(B(x), &c);
    return ERR_NONE;
}

t_err get_color(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_color(B(x)->b_color, ac, av);
}

// Normalises to 0 or 1 and tells the views under the attribute's own name.
t_err set_normalised(t_object *x, t_attr *attr, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    // The byte is found from the attribute's own offset, which lets one setter serve several
    // attributes. It may be used only for attributes declared with the offset of a one-byte field:
    // an offset of 0 would write into the object header.
    char *field = (char *)x + ((struct _attr_offset *)attr)->offset;
    *field = atom_getlong(av) ? 1 : 0;
    jbox_notifyviews(B(x), attr->name);
    return ERR_NONE;
}

// ---- Texts.

t_err set_hint(t_object *x, t_attr *, long ac, t_atom *av)
{
    // The empty symbol is refused as well as a missing value or a number. Clearing a hint is
    // therefore done with jbox_set_hintstring and not through the attribute.
    if (ac < 1 || !av || av->a_type != ATOMTYPE_SYMBOL || !*av->a_w.w_sym->s_name)
        return ERR_GENERIC;
    jbox_set_hintstring(B(x), av->a_w.w_sym->s_name);
    return ERR_NONE;
}

t_err get_hint(t_object *x, t_attr *, long *ac, t_atom **av)
{
    // Making a symbol gives the caller text that outlives the box's own copy, which the next hint
    // frees.
    return jpatcher_give_symbol(gensym(jbox_get_hintstring(B(x))), ac, av);
}

t_err set_annotation(t_object *x, t_attr *, long ac, t_atom *av)
{
    // The empty symbol is accepted here, unlike for the hint, and clears the annotation.
    if (ac < 1 || !av || av->a_type != ATOMTYPE_SYMBOL)
        return ERR_GENERIC;
    jbox_set_annotation(B(x), av->a_w.w_sym->s_name);
    return ERR_NONE;
}

t_err get_annotation(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_symbol(gensym(jbox_get_annotation(B(x))), ac, av);
}

t_err set_varname(t_object *x, t_attr *, long ac, t_atom *av)
{
    // No value means the empty name, which takes the scripting name away. The result is no error
    // even when jbox_setname stores another name than the one asked for.
    jbox_setname(B(x), ac > 0 && av ? atom_getsym(av) : JSYM(""));
    return ERR_NONE;
}

// ---- Computed values.

t_err get_zunclass(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_symbol(jbox_getclassname(B(x)), ac, av);
}

t_err get_object(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_object(jbox_getobject(B(x)), ac, av);
}

t_err get_nextobject(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_object((t_object *)jbox_get_nextobject(B(x)), ac, av);
}

t_err get_prevobject(t_object *x, t_attr *, long *ac, t_atom **av)
{
    // A box without a patcher, or whose patcher has no box list, answers null because prev starts
    // that way.
    void *prev = nullptr;
    t_jbox *b = B(x);
    if (b->b_patcher && b->b_patcher->p_boxes)
        linklist_prev(b->b_patcher->p_boxes, b, &prev);
    return jpatcher_give_object((t_object *)prev, ac, av);
}

t_err get_zunfilename(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_symbol(jbox_getclassfilename(B(x)), ac, av);
}

t_err get_description(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_symbol(jbox_getdescription(B(x)), ac, av);
}

// A field still to make is made for the caller that asks for it.
t_err get_textfield(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_object(jbox_get_textfield(B(x)), ac, av);
}

t_err get_numinlets(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_long(jbox_numinlets(B(x)), ac, av);
}

t_err get_numoutlets(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_long(jbox_numoutlets(B(x)), ac, av);
}

t_err get_outlettype(t_object *x, t_attr *, long *ac, t_atom **av)
{
    long n = jbox_numoutlets(B(x));
    std::string none;
    t_atom *types = n > 0 ? (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom)) : nullptr;
    for (long i = 0; i < n && types; i++) {
        auto *o = (t_outlet *)jbox_getoutlet(B(x), i);
        // An outlet without a type still gets an atom, the empty symbol, so that the atom at index
        // i describes outlet i.
        atom_setsym(types + i, o && o->o_type ? o->o_type : JSYM(""));
    }
    // The caller gets its atoms from copyatoms and the local array is freed right after. A failed
    // allocation is passed on as a count of 0.
    t_err err = copyatoms(types ? n : 0, types, ac, av);
    sysmem_freeptr(types);
    return err;
}

// The drop roles: "box" and the object's unlocked roles in an unlocked
// patcher, its locked roles in a locked one. A patcher is judged locked
// unless a drop happens in an unlocked view.
t_err get_droprole(t_object *x, t_attr *, long *ac, t_atom **av)
{
    t_jbox *b = B(x);
    // b_dropview is null unless a drop is in progress, so a read at another time gives the locked
    // roles even if the patcher is being edited.
    bool unlocked = b->b_dropview && !object_attr_getlong(b->b_dropview, ps_locked);
    t_object *o = jbox_getobject(b);
    long n = 0;
    t_atom *roles = nullptr;
    // The count and the pointer start as 0 and null, so an object that gives no roles adds nothing
    // to the list.
    object_attr_getvalueof(o, gensym(unlocked ? "droprole_unlocked" : "droprole_locked"), &n, &roles);
    std::string none;
    // One more place is needed for "box" in the unlocked case: an object with two unlocked roles
    // gives three atoms, "box" first.
    long count = n + (unlocked ? 1 : 0);
    t_atom *all = count > 0 ? (t_atom *)sysmem_newptr(count * (long)sizeof(t_atom)) : nullptr;
    long i = 0;
    if (all && unlocked)
        atom_setsym(all + i++, ps_box);
    for (long k = 0; all && k < n; k++)
        all[i++] = roles[k];
    // The role array was handed to this function by the attribute read and is freed here, once its
    // atoms are in the joined list.
    sysmem_freeptr(roles);
    t_err err = copyatoms(all ? count : 0, all, ac, av);
    sysmem_freeptr(all);
    return err;
}

// ---- Declaring.

struct AttrMaker {
    // The class being set up; properties are attached to its attributes by name, so add must come
    // before prop, shown or invisible for the same attribute.
    t_class *c;
    long boxflag;   // ATTRFLAG_JBOXATTR, or 0 for the attributes the dictionary pass sets

    void add(const char *name, const char *type, long size, long access, method get, method set, long offset)
    {
        // The maker's own flag is joined to the access bits here, so table rows state access alone
        // and can't forget it.
        jpatcher_class_addattr(c, name, type, size, access | boxflag, get, set, offset);
        prop(name, "jboxattr", "long", boxflag ? "1" : "268435456");
    }
    void prop(const char *name, const char *key, const char *type, const char *text)
    {
        // The text is parsed into values of the given type. This is why labels of two words carry
        // quotes of their own: without them "Font Name" would be read as two symbols.
        class_attr_addattr_parse(c, name, key, gensym(type), 0, text);
    }
    // The inspector's properties: label, category and style.
    void shown(const char *name, const char *label, const char *category, const char *style)
    {
        prop(name, "label", "symbol", label);
        // A null category or style leaves that property out.
        if (category)
            prop(name, "category", "symbol", category);
        if (style)
            prop(name, "style", "symbol", style);
    }
    void invisible(const char *name) { prop(name, "invisible", "long", "1"); }
};

// The byte offset of a header field. Rows that pass no getter or setter rely on it for plain
// access, so the row's type and size must match the field: "char" for a byte, "float64" with 4 for
// a rectangle.
#define OFF(field) ((long)offsetof(t_jbox, field))

void add_geometry(AttrMaker &m)
{
    // "rect" writes two rectangles at once, so there is no single value to read back; "position"
    // and "size" are write-only for the same reason.
    m.add("rect", "float64", 4, k_writeonly, nullptr, (method)set_rect, OFF(b_patching_rect));
    m.add("presentation_rect", "float64", 4, k_open, (method)get_presentation_rect, (method)set_presentation_rect,
          OFF(b_presentation_rect));
    // The two full rectangles are the geometry that carries "save". Their positions and sizes are
    // declared as aliases, so a layout isn't stored twice.
    m.prop("presentation_rect", "save", "long", "1");
    m.shown("presentation_rect", "\"Presentation Rectangle\"", "Appearance", "rect");
    m.prop("presentation_rect", "default", "float64", "0. 0. 0. 0.");
    m.add("patching_rect", "float64", 4, k_open, (method)get_patching_rect, (method)set_patching_rect,
          OFF(b_patching_rect));
    m.prop("patching_rect", "save", "long", "1");
    m.shown("patching_rect", "\"Patching Rectangle\"", "Appearance", "rect");
    m.add("position", "float64", 2, k_writeonly, nullptr, (method)set_position, OFF(b_patching_rect));
    m.add("presentation_position", "float64", 2, k_open, (method)get_presentation_position,
          (method)set_presentation_position, OFF(b_presentation_rect));
    m.prop("presentation_position", "alias", "symbol", "presentation_rect");
    m.add("patching_position", "float64", 2, k_open, (method)get_patching_position, (method)set_patching_position,
          OFF(b_patching_rect));
    m.prop("patching_position", "alias", "symbol", "patching_rect");
    m.add("size", "float64", 2, k_writeonly, nullptr, (method)set_size, OFF(b_patching_rect));
    m.add("presentation_size", "float64", 2, k_open, (method)get_presentation_size, (method)set_presentation_size,
          OFF(b_presentation_rect));
    m.prop("presentation_size", "alias", "symbol", "presentation_rect");
    m.add("patching_size", "float64", 2, k_open, (method)get_patching_size, (method)set_patching_size,
          OFF(b_patching_rect));
    m.prop("patching_size", "alias", "symbol", "patching_rect");
    // The smallest size is stated for the patching layout only. A box outside the presentation has
    // a rectangle of zeros there, which a minimum would contradict.
    m.prop("patching_size", "min", "float64", "10. 10.");
}

void add_fonts(AttrMaker &m)
{
    m.add("fontname", "symbol", 1, k_open, nullptr, (method)jbox_attr_set_fontname, OFF(b_fontname));
    m.prop("fontname", "save", "long", "1");
    m.prop("fontname", "paint", "long", "1");
    m.shown("fontname", "\"Font Name\"", "Font", "font");
    m.add("fontface", "char", 1, k_open, nullptr, (method)jbox_attr_set_fontface, OFF(b_fontface));
    m.prop("fontface", "save", "long", "1");
    m.prop("fontface", "paint", "long", "1");
    m.shown("fontface", "\"Font Style\"", "Font", "enumindex");
    // The order of the names is the meaning of the stored number: index 0 is regular and index 3
    // is bold italic, as b_fontface has it. Reordering them would change the face of saved boxes.
    m.prop("fontface", "enumvals", "atom", "regular bold italic \"bold italic\"");
    m.prop("fontface", "default", "char", "0");
    m.add("fontsize", "float64", 1, k_open, nullptr, (method)jbox_attr_set_fontsize, OFF(b_fontsize));
    m.prop("fontsize", "save", "long", "1");
    m.prop("fontsize", "paint", "long", "1");
    m.shown("fontsize", "\"Font Size\"", "Font", "enum");
    m.prop("fontsize", "enumvals", "atom", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
    // The clip has a lower bound only: 2 becomes 4, while 500 passes. It must follow the
    // declaration of "fontsize", because the attribute is looked up in the class here.
    attr_addfilterset_clip(class_attr_get(m.c, JSYM("fontsize")), 4.0, 0, 1, 0);
    // The header has no field for the text colour, so the offset is 0 and both functions are
    // required; plain access would touch the object header.
    m.add("textcolor", "float64", 4, k_open, (method)jbox_attr_get_textcolor, (method)jbox_attr_set_textcolor, 0);
    m.shown("textcolor", "\"Text Color\"", "Color", "rgba");
    m.prop("textcolor", "paint", "long", "1");
    m.prop("textcolor", "save", "long", "1");
}

void add_readonly_flag(AttrMaker &m, const char *name, long offset)
{
    // With no getter or setter the byte is read straight from the header, so the offset must be
    // that of a char field. Box code changes these bytes directly.
    m.add(name, "char", 1, k_readonly, nullptr, nullptr, offset);
    m.invisible(name);
}

void add_attributes(t_class *c, long flags)
{
    AttrMaker m{c, ATTRFLAG_JBOXATTR};
    add_geometry(m);
    m.add("zunclass", "symbol", 1, k_readonly, (method)get_zunclass, nullptr, 0);
    m.invisible("zunclass");
    m.add("object", "object", 1, k_readonly, (method)get_object, nullptr, 0);
    m.invisible("object");
    m.add("patcher", "object", 1, k_readonly, nullptr, nullptr, OFF(b_patcher));
    m.invisible("patcher");
    m.add("hidden", "char", 1, k_open, nullptr, (method)set_hidden, OFF(b_hidden));
    m.prop("hidden", "save", "long", "1");
    m.shown("hidden", "\"Hide on Lock\"", "Appearance", "onoff");
    m.prop("hidden", "default", "char", "0");
    // Either flag is enough for the font attributes, but just BOXFLAG_TEXTFIELD adds the text
    // messages in add_messages.
    if (flags & (BOXFLAG_TEXTFIELD | BOXFLAG_FONTATTRS))
        add_fonts(m);
    // The hint is owned text and not a symbol, so it has no usable offset; the getter and setter
    // convert between the two.
    m.add("hint", "symbol", 1, k_open, (method)get_hint, (method)set_hint, 0);
    m.shown("hint", "Hint", "Hint", "text_onesymbol");
    add_readonly_flag(m, "hinttrack", OFF(b_hinttrack));
    // Without the flag the class has no "color" attribute, though b_color is still there and
    // jbox_set_color still works on it.
    if (flags & BOXFLAG_COLOR) {
        m.add("color", "float64", 4, k_open, (method)get_color, (method)set_color, OFF(b_color));
        m.prop("color", "save", "long", "1");
        m.shown("color", "Color", "Color", "rgba");
    }
    m.add("nextobject", "object", 1, k_readonly, (method)get_nextobject, nullptr, 0);
    m.invisible("nextobject");
    m.add("prevobject", "object", 1, k_readonly, (method)get_prevobject, nullptr, 0);
    m.invisible("prevobject");
    m.add("varname", "symbol", 1, k_open, nullptr, (method)set_varname, OFF(b_varname));
    m.shown("varname", "\"Scripting Name\"", "Hint", "filtertext");
    m.prop("varname", "filterval", "symbol", ".:");
    m.prop("varname", "unique", "long", "1");
    m.add("id", "symbol", 1, k_readonly, nullptr, nullptr, OFF(b_id));
    m.invisible("id");
    // The id is saved although nobody may set it through the attribute; the field is filled by
    // other box code.
    m.prop("id", "save", "long", "1");
    m.prop("id", "style", "symbol", "text");
    m.prop("id", "label", "symbol", "\"Object ID\"");
    add_readonly_flag(m, "canhilite", OFF(b_canhilite));
    m.add("background", "char", 1, k_open, nullptr, (method)set_background, OFF(b_background));
    m.prop("background", "save", "long", "1");
    m.shown("background", "\"Include in Background\"", "Appearance", "onoff");
    m.prop("background", "default", "char", "0");
    bool ignoring = flags & BOXFLAG_IGNORECLICK;
    // For a class that ignores clicks by its flags, the access, the default, the visibility and
    // the disabled annotation further down belong together. Changing one of them alone would show
    // the user a setting that can't be changed or that doesn't match the box.
    m.add("ignoreclick", "char", 1, ignoring ? k_readonly : k_open, nullptr, (method)set_ignoreclick,
          OFF(b_ignoreclick));
    m.prop("ignoreclick", "save", "long", "1");
    m.shown("ignoreclick", "\"Ignore Click\"", "Behavior", "onoff");
    m.prop("ignoreclick", "default", "char", ignoring ? "1" : "0");
    if (ignoring)
        m.invisible("ignoreclick");
    m.add("zunfilename", "symbol", 1, k_readonly, (method)get_zunfilename, nullptr, 0);
    m.invisible("zunfilename");
    m.add("description", "symbol", 1, k_readonly, (method)get_description, nullptr, 0);
    m.invisible("description");
    add_readonly_flag(m, "drawfirstin", OFF(b_drawfirstin));
    add_readonly_flag(m, "growy", OFF(b_growy));
    add_readonly_flag(m, "growboth", OFF(b_growboth));
    add_readonly_flag(m, "nogrow", OFF(b_nogrow));
    add_readonly_flag(m, "drawinlast", OFF(b_drawinlast));
    m.add("mousedragdelta", "char", 1, k_hidden, nullptr, nullptr, OFF(b_mousedragdelta));
    m.invisible("mousedragdelta");
    m.add("textfield", "object", 1, k_readonly, (method)get_textfield, nullptr, OFF(b_textfield));
    m.invisible("textfield");

    AttrMaker dictionary_set{c, 0};   // the five that the dictionary pass sets
    // This attribute and "useimagebuffer" need set_normalised because they change how the box is
    // painted, and that setter notifies the views. The other three here are stored without a
    // setter.
    dictionary_set.add("opaque", "char", 1, k_hidden, nullptr, (method)set_normalised, OFF(b_opaque));
    dictionary_set.invisible("opaque");
    dictionary_set.add("editactive", "char", 1, k_hidden, nullptr, nullptr, OFF(b_editactive));
    dictionary_set.invisible("editactive");
    dictionary_set.prop("editactive", "paint", "long", "1");
    dictionary_set.add("useimagebuffer", "char", 1, k_hidden, nullptr, (method)set_normalised, OFF(b_useimagebuffer));
    dictionary_set.invisible("useimagebuffer");
    dictionary_set.add("paintoverchildren", "char", 1, k_hidden, nullptr, nullptr, OFF(b_paintoverchildren));
    dictionary_set.invisible("paintoverchildren");
    dictionary_set.add("prototypename", "symbol", 1, k_hidden, nullptr, nullptr, OFF(b_prototypename));
    dictionary_set.invisible("prototypename");

    m.add("presentation", "char", 1, k_open, nullptr, (method)set_presentation, OFF(b_presentation));
    m.prop("presentation", "save", "long", "1");
    m.shown("presentation", "\"Include in Presentation\"", "Appearance", "onoff");
    m.prop("presentation", "default", "char", "0");
    // Computed at each read from the drop in progress, so there is no field behind it and the
    // offset is unused.
    m.add("droprole", "atom", 1, k_readonly, (method)get_droprole, nullptr, 0);
    m.invisible("droprole");
    m.add("annotation", "symbol", 1, k_open, (method)get_annotation, (method)set_annotation, 0);
    m.shown("annotation", "Annotation", "Hint", "text_onesymbol");
    // This is the class-wide counterpart of what set_ignoreclick does for one instance.
    if (ignoring)
        m.prop("annotation", "disabled", "long", "1");
    m.add("numinlets", "long", 1, k_readonly, (method)get_numinlets, nullptr, 0);
    m.add("numoutlets", "long", 1, k_readonly, (method)get_numoutlets, nullptr, 0);
    m.add("outlettype", "symbol", 1, k_readonly, (method)get_outlettype, nullptr, 0);
    // The port values are written with the box but are read-only, so a saved count can't change a
    // box; its ports come from its class.
    for (const char *name : {"numinlets", "numoutlets", "outlettype"}) {
        m.prop(name, "save", "long", "1");
        m.invisible(name);
    }
}

#undef OFF

// ---- Box messages.

void box_message(t_jbox *b, t_symbol *, long ac, t_atom *av)
{
    // The first atom is the message name and the rest its arguments: "message set 5" sends "set"
    // with the one argument 5 to the held object. A list that starts with a number is ignored.
    if (ac > 0 && av && av->a_type == ATOMTYPE_SYMBOL)
        typedmess(jbox_getobject(b), av->a_w.w_sym, ac - 1, av + 1);
}

// Help, reference pages and object searches open nothing in this program.
void box_opennothing(t_jbox *, t_symbol *, long, t_atom *)
{
}

t_err box_subpatcher(t_jbox *b, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    t_object *found = nullptr;
    // A box may hold itself. Sending "subpatcher" on in that case would come straight back to this
    // method and never end.
    if (b && b->b_heldobject && b->b_heldobject != (t_object *)b) {
        long index = ac > 0 && av ? atom_getlong(av) : 0;
        // The lookup comes first so that an object without the method leaves found null and gets
        // no message.
        if (zgetfn(b->b_heldobject, ps_subpatcher))
            found = (t_object *)object_method(b->b_heldobject, ps_subpatcher, index, nullptr);
    }
    // The answer is written even when nothing was found, so a caller that passes an atom gets a
    // defined null.
    if (rv)
        atom_setobj(rv, found);
    return ERR_NONE;
}

t_err box_understands(t_jbox *b, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    long yes = 0;
    // The held object alone is asked, so the messages every box class gets don't count as
    // understood unless the box holds itself. A name that isn't a symbol gives 0.
    if (b && b->b_heldobject && ac > 0 && av && av->a_type == ATOMTYPE_SYMBOL)
        yes = zgetfn(b->b_heldobject, av->a_w.w_sym) ? 1 : 0;
    if (rv)
        atom_setlong(rv, (t_atom_long)yes);
    return ERR_NONE;
}

void add_messages(t_class *c, long flags)
{
    // The type given here must match the C function's signature, since the cast to method hides
    // any difference. ATOMTYPE_GIMME functions take a symbol, a count and atoms, and
    // ATOMTYPE_GIMMEBACK ones also a result atom.
    class_addmethod(c, (method)box_message, "message", ATOMTYPE_GIMME, 0);
    for (const char *name : {"help", "reference", "openquery"})
        class_addmethod(c, (method)box_opennothing, name, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)box_subpatcher, "subpatcher", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)box_understands, "understands", ATOMTYPE_GIMMEBACK, 0);
    // From here on the messages are ATOMTYPE_CANT: they take raw C arguments, so they can be
    // called from code but not from message text.
    class_addmethod(c, (method)jbox_bpupdate, "bpupdate", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_orderafter, "orderafter", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_orderbefore, "orderbefore", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_orderincrement, "orderincrement", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_orderdecrement, "orderdecrement", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_bringtofront, "bringtofront", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_bringforward, "bringforward", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_sendtoback, "sendtoback", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_sendbackward, "sendbackward", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_canmoveforward, "canmoveforward", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_canmovebackward, "canmovebackward", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_dump, "boxdump", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_iosetup, "iosetup", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_notify, "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_appendtodictionary, "appendtodictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_boxcontextmenu, "boxcontextmenu", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_dragenter, "dragenter", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_dragexit, "dragexit", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jbox_dragmove, "dragmove", ATOMTYPE_CANT, 0);
    jbox_adddragmethods(c);
    // With a text field the width follows the text through jbox_bfixwidth; without one the same
    // message brings the box to its default size.
    if (flags & BOXFLAG_FIXWIDTH)
        class_addmethod(c, (method)((flags & BOXFLAG_TEXTFIELD) ? jbox_bfixwidth : jbox_set_to_defaultsize),
                        "bfixwidth", ATOMTYPE_GIMME, 0);
    if (flags & BOXFLAG_TEXTFIELD) {
        class_addmethod(c, (method)jbox_reline, "reline", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)jbox_settext, "settext", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)jbox_bfont, "bfont", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)jbox_fontchanged, "fontchanged", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)jbox_measuretext, "measuretext", ATOMTYPE_CANT, 0);
        class_addmethod(c, (method)jbox_fontfixwidth, "fontfixwidth", ATOMTYPE_CANT, 0);
    }
}

} // namespace

long jbox_initclass(t_class *c, long flags)
{
    if (!c)
        return 0;
    class_set_ui(c);
    // Tells the kernel where in the box the pointer to the extension table lies. The offset is
    // fixed by the header, so a class must begin its own struct with t_jbox.
    class_obexoffset_set(c, (long)offsetof(t_jbox, b_obex));
    add_attributes(c, flags);
    add_messages(c, flags);
    return 0;
}

// ---- Setters with side effects.

void jbox_set_hidden(t_jbox *b, long way)
{
    if (!b)
        return;
    // The views are told even if the value is the same, unlike for background and presentation,
    // which return early.
    b->b_hidden = way ? 1 : 0;
    jbox_notifyviews(b, ps_hidden);
}

void jbox_set_background(t_jbox *b, long way)
{
    if (!b)
        return;
    char v = way ? 1 : 0;
    // Without this return, setting the same value again would still send the box to the back and
    // change the drawing order.
    if (v == b->b_background)
        return;
    // The byte is stored before the move, so the ordering code and the views find the box already
    // in its new layer.
    b->b_background = v;
    jbox_sendtoback(b);
    jbox_notifyviews(b, ps_background);
}

void jbox_set_presentation(t_jbox *b, long way)
{
    if (!b)
        return;
    char v = way ? 1 : 0;
    // This return protects the layout: a second "on" would otherwise copy the patching rectangle
    // over a presentation rectangle that has since been moved.
    if (v == b->b_presentation)
        return;
    b->b_presentation = v;
    // A box at 20 30 with size 100 22 starts at the same place in the presentation. Taking it out
    // asks for zeros, so its former presentation place is lost and a later return starts from the
    // patching rectangle.
    const t_rect r = v ? b->b_patching_rect : t_rect{0, 0, 0, 0};
    jbox_setrect(b, ps_presentation_rect, r.x, r.y, r.width, r.height);
    // Sent last, so a listener that reads the box finds both the flag and the rectangle up to
    // date.
    jbox_notifyviews(b, ps_presentation);
}

void jbox_set_color(t_jbox *b, const t_jrgba *color)
{
    if (!b || !color)
        return;
    // The components are stored as given, with no clipping to the range 0 to 1.
    b->b_color = *color;
    jbox_notifyviews(b, ps_color);
}

void jbox_get_color(t_jbox *b, t_jrgba *color)
{
    if (b && color)
        *color = b->b_color;
}

static char *copy_text(const char *s)
{
    // Empty text is kept as null, so the header has one form for "no text" and the getters turn it
    // back into "".
    if (!s || !*s)
        return nullptr;
    size_t n = std::strlen(s) + 1;
    char *copy = sysmem_newptr((long)n);
    // A failed allocation also gives null, and the box then reads as having no text.
    if (copy)
        std::memcpy(copy, s, n);
    return copy;
}

void jbox_set_hintstring(t_jbox *b, const char *s)
{
    if (!b)
        return;
    // The old text is freed before the new one is copied, so s must not be the pointer that
    // jbox_get_hintstring returned for this box. No view is notified of a new hint.
    sysmem_freeptr(b->b_hint);
    b->b_hint = copy_text(s);
}

const char *jbox_get_hintstring(t_jbox *b)
{
    // The pointer belongs to the box and is good until the hint is next set or the box is freed;
    // it must not be freed by the caller.
    return b && b->b_hint ? b->b_hint : "";
}

void jbox_set_annotation(t_jbox *b, const char *s)
{
    if (!b)
        return;
    // As with the hint, s must not point to the box's present annotation, which is gone before the
    // copy is made.
    sysmem_freeptr(b->b_annotation);
    b->b_annotation = copy_text(s);
    jbox_notifyviews(b, JSYM("annotation"));
}

const char *jbox_get_annotation(t_jbox *b)
{
    return b && b->b_annotation ? b->b_annotation : "";
}

// ---- Scripting names.

void jbox_setname(t_jbox *b, t_symbol *name)
{
    if (!b || !name)
        return;
    // Symbols are unique per text, so comparing pointers compares names. Setting the present name
    // again sends no notification.
    if (name == b->b_varname)
        return;
    t_jpatcher *p = b->b_patcher;
    t_symbol *given = name;
    // The empty name isn't looked up, since any number of boxes may be without a name. A box
    // outside a patcher has no names to clash with and keeps what it is given.
    t_jbox *holder = p && name != JSYM("") ? jpatcher_getnamedbox(p, name) : nullptr;
    if (holder && holder != b) {
        std::string base(name->s_name);
        // A taken osc becomes osc[1]; a taken osc[1] becomes osc[2] or later.
        size_t bracket = base.rfind('[');
        // The suffix is cut only when the name ends in "]", so "osc[1]" becomes "osc" while
        // "a[1]b" stays whole.
        if (!base.empty() && base.back() == ']' && bracket != std::string::npos)
            base.erase(bracket);
        bool own = false;
        given = jpatcher_name_firstfree(p, base, b, &own);
        // The search reports through own that it ended at the name this box already has. Nothing
        // changes then, so nothing is logged or notified: a box osc[1] asked to become a taken osc
        // can stay osc[1].
        if (own)
            return;
        jpatcher_appendnamechange(p, name, given);
    } else if (holder == b) {
        return;
    }
    // "varname_unset" goes out while b_varname still holds the old name, so listeners can read
    // which name is going. "varname_set" follows the store for the same reason, and is also sent
    // when the new name is empty.
    if (b->b_varname && b->b_varname != JSYM(""))
        jbox_notifyviews(b, ps_varname_unset);
    b->b_varname = given;
    jbox_notifyviews(b, ps_varname_set);
}

t_symbol *jbox_uniqueboxname(t_jbox *b)
{
    // This only proposes a name; the box has it after a call to jbox_setname. A null box gives
    // null here and not the empty symbol.
    return b ? jpatcher_uniqueboxname(b->b_patcher, jbox_getclassname(b)) : nullptr;
}

t_symbol *jbox_getdescription(t_jbox *b)
{
    if (!b)
        return JSYM("");
    t_object *o = jbox_getobject(b);
    t_symbol *name = object_classname(o);
    if (name == ps_jpatcher) {
        auto *held = (t_jpatcher *)o;
        // The file name is preferred, and the patcher's own name serves when there is none. With
        // the file name "voice", a bpatcher reads "bpatcher - voice" and another box "patcher -
        // voice".
        t_symbol *shown = held->p_filename && held->p_filename != JSYM("") ? held->p_filename : held->p_name;
        std::string text = object_classname(b) == JSYM("bpatcher") ? "bpatcher - " : "patcher - ";
        return gensym((text + (shown ? shown->s_name : "")).c_str());
    }
    if (name == JSYM("jbogus")) {
        if (method fn = zgetfn(o, JSYM("helpname"))) {
            // The method gets no size, so it must stay within 256 bytes with the terminator. The
            // zeroed buffer means that a method that writes nothing leads to the plain class name
            // below.
            char buffer[256] = {0};
            ((void (*)(t_object *, char *))fn)(o, buffer);
            if (*buffer)
                return gensym(buffer);
        }
    }
    return name;
}
