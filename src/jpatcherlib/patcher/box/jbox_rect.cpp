// Box rectangles, sizing and fonts: storing a rectangle after its
// constraints, fitting text boxes to their text through the text field, and
// font changes. The text field is asked by message, so a box without one
// (or a program without the text-field class) simply keeps its rectangle:
//   "getlayoutinfo" (1, double *width in/out, double *height in/out,
//                    long *lines out, double *minwidth out, double *needheight out)
//   "gettextptr" (char **text out, long *size out), "settext" (const char *text)
#include "jpatcherlib/patcher/box/jbox_rect.h"

#include "jpatcherlib/patcher/access/jpatcher_accessors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/threads/critical.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/textfield.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

t_rect *rect_named(t_jbox *b, t_symbol *which)
{
    if (which == ps_patching_rect)
        return &b->b_patching_rect;
    if (which == ps_presentation_rect)
        return &b->b_presentation_rect;
    return nullptr;
}

// What the text field answers for a proposed width.
struct Layout {
    double width = 0, height = 0, minwidth = 0, needheight = 0;
    long lines = 0;
    double width_in = 0;   // the width the text was laid out at
};

// Two atoms that are written out as one text: of one type with one value,
// for the types whose text depends on nothing else (an object's may).
bool same_text_atom(const t_atom &a, const t_atom &b)
{
    if (a.a_type != b.a_type)
        return false;
    switch (a.a_type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_DOLLAR: return a.a_w.w_long == b.a_w.w_long;
    case ATOMTYPE_FLOAT: return std::memcmp(&a.a_w.w_float, &b.a_w.w_float, sizeof(t_atom_float)) == 0;
    case ATOMTYPE_SYMBOL:
    case ATOMTYPE_DOLLSYM: return a.a_w.w_sym == b.a_w.w_sym;
    case ATOMTYPE_SEMI:
    case ATOMTYPE_COMMA: return true;
    default: return false;
    }
}

// The last box text written out on this thread: a box's text is written
// out for each measure while the box is made and fitted, mostly unchanged.
struct ShownText {
    std::vector<t_atom> atoms;
    std::string text;
    bool valid = false;

    bool holds(const t_atombuf *x) const
    {
        long n = x ? x->a_argc : 0;
        if (!valid || n != (long)atoms.size())
            return false;
        for (long i = 0; i < n; i++)
            if (!same_text_atom(atoms[(size_t)i], x->a_argv[i]))
                return false;
        return true;
    }
    void keep(const t_atombuf *x, const std::string &shown)
    {
        long n = x ? x->a_argc : 0;
        atoms.assign(x ? x->a_argv : nullptr, x ? x->a_argv + n : nullptr);
        text = shown;
        valid = true;
        for (const t_atom &a : atoms)
            if (!same_text_atom(a, a))
                valid = false;
    }
};

thread_local ShownText t_shown;

// The box text as its text field shows it.
void shown_boxtext(t_jbox *b, long lock, std::string *out)
{
    ShownText &last = t_shown;
    if (lock)
        critical_enter(0);
    if (last.holds(b->b_boxtext)) {
        *out = last.text;
    } else {
        out->clear();
        atombuf_appendtext(b->b_boxtext, *out);
        last.keep(b->b_boxtext, *out);
    }
    if (lock)
        critical_exit(0);
}

// A field still to make holds the box text.
bool field_pending(const t_jbox *b)
{
    return !b->b_textfield && (b->b_textfieldstate & JBOX_FIELD_PENDING);
}

// The text of a field still to make, written out once for the several
// widths that fitting a box tries.
struct PendingText {
    bool pending;
    std::string text;
    explicit PendingText(t_jbox *b) : pending(field_pending(b))
    {
        if (pending && b->b_boxtext)
            shown_boxtext(b, 0, &text);
    }
};

bool measure(t_jbox *b, const PendingText &shown, double *width, double *height, long *lines, double *minwidth,
             double *needheight)
{
    static t_symbol *const s_getlayoutinfo = gensym("getlayoutinfo");
    if (shown.pending && field_pending(b)) {
        textfield_getlayoutinfo_default((t_object *)b, shown.text.c_str(), 1, width, height, lines, minwidth,
                                        needheight);
        return true;
    }
    if (!b->b_textfield || !zgetfn(b->b_textfield, s_getlayoutinfo))
        return false;
    object_method(b->b_textfield, s_getlayoutinfo, 1L, width, height, lines, minwidth, needheight);
    // The minimum width bounds the narrowing walk of line fitting: one that
    // is no width (below zero, infinite or not a number) bounds it at zero,
    // not at no end.
    if (!(std::isfinite(*minwidth) && *minwidth >= 0))
        *minwidth = 0;
    return true;
}

bool layout(t_jbox *b, const PendingText &shown, double width, double height, Layout *out)
{
    *out = Layout{width, height, 0, 0, 0};
    return measure(b, shown, &out->width, &out->height, &out->lines, &out->minwidth, &out->needheight);
}

bool layout(t_jbox *b, double width, double height, Layout *out)
{
    return layout(b, PendingText(b), width, height, out);
}

// The widths a line fitting steps through, one unit at a time from start,
// as far as the bounds allow (each as adding the step to the last, as the
// walk does, gives it). From a whole start every width is whole, and so
// exactly the start plus a number of steps: such widths are not listed.
class SteppedWidths {
public:
    SteppedWidths(double start, double step, double minwidth) : start_(start), step_(step), minwidth_(minwidth)
    {
        if ((step == 1 || step == -1) && std::fabs(start) <= 1e9 && start == std::trunc(start)) {
            count_ = whole_count();
            return;
        }
        for (double width = start + step; within(width); width += step)
            listed_.push_back(width);
        count_ = listed_.size();
    }

    size_t size() const { return count_; }
    double operator[](size_t i) const { return listed_.empty() ? start_ + step_ * (double)(i + 1) : listed_[i]; }

private:
    bool within(double width) const { return width >= minwidth_ && width <= 1200; }

    // How many steps from a whole start stay within the bounds: once the
    // first is within, one bound holds for every step after it and the
    // other gives way at one step, found from an estimate.
    size_t whole_count() const
    {
        if (!within(start_ + step_))
            return 0;
        double estimate = step_ > 0 ? 1200 - start_ : std::floor(start_ - minwidth_);
        auto n = (long)std::clamp(estimate, 1.0, 1e9);
        while (n > 1 && !within(start_ + step_ * (double)n))
            n--;
        while (within(start_ + step_ * (double)(n + 1)))
            n++;
        return (size_t)n;
    }

    double start_, step_, minwidth_;
    size_t count_ = 0;
    std::vector<double> listed_;
};

enum class Reached { failed, lines, bound };

// The first of the widths at which the text's lines come down to the count
// (widening) or up to it (narrowing), laid out in *at; bound when none does,
// failed when a layout fails. A text never takes more lines for more width,
// so the search doubles its stride from the start and then halves the last
// one: it finds the width a walk of single steps would stop at, in a few
// layouts rather than one a unit.
Reached first_step_reaching(t_jbox *b, const PendingText &shown, const SteppedWidths &widths, double height,
                            bool widening, long linecount, Layout *at)
{
    size_t below = 0, found = widths.size();   // every index before below falls short
    // Lays the text out at the i-th width and narrows the range to search;
    // false when the layout fails.
    auto probe = [&](size_t i) {
        Layout out;
        if (!layout(b, shown, widths[i], height, &out))
            return false;
        out.width_in = widths[i];
        if (widening ? out.lines <= linecount : out.lines >= linecount) {
            found = i;
            *at = out;
        } else {
            below = i + 1;
        }
        return true;
    };
    for (size_t stride = 1; below < widths.size() && found == widths.size(); stride *= 2)
        if (!probe(std::min(below + stride, widths.size()) - 1))
            return Reached::failed;
    if (found == widths.size())
        return Reached::bound;
    while (below < found)
        if (!probe(below + (found - below) / 2))
            return Reached::failed;
    return Reached::lines;
}

// The text field's text; an empty text for none.
std::string field_text(t_jbox *b)
{
    std::string shown;
    if (field_pending(b) && b->b_boxtext) {
        shown_boxtext(b, 0, &shown);
        return shown;
    }
    char *text = nullptr;
    long size = 0;
    if (b->b_textfield && zgetfn(b->b_textfield, JSYM("gettextptr")))
        object_method(b->b_textfield, JSYM("gettextptr"), &text, &size);
    return text ? text : "";
}

// The values a bound of an attribute keeps in the kernel's own storage as
// float64, or null (read through its getter): every box fitted asks.
const _attr_attribute *plain_float64_bound(t_object *bound)
{
    static t_symbol *const s_attribute = gensym("attribute"), *const s_float64 = gensym("float64");
    if (!bound || !bound->o_messlist || ob_class(bound)->c_sym != s_attribute)
        return nullptr;
    const auto *a = (const _attr_attribute *)bound;
    if (a->attr.get != (method)attribute_method_get || a->attr.filterget || (a->attr.flags & ATTRFLAG_NOGET) ||
        a->attr.type != s_float64)
        return nullptr;
    return a;
}

// The "min" or "max" of the box's "patching_size" attribute (two values at least).
bool size_bound(t_object *size_attr, t_symbol *which, double *width, double *height)
{
    t_object *bound = object_attr_get(size_attr, which);
    if (!bound)
        return false;
    if (const _attr_attribute *plain = plain_float64_bound(bound)) {
        if (plain->size < 2 || !plain->data)
            return false;
        std::memcpy(width, plain->data, sizeof *width);
        std::memcpy(height, (const char *)plain->data + sizeof *width, sizeof *height);
        return true;
    }
    t_atom values[8];
    long ac = 8;
    t_atom *av = values;
    if (object_attr_getvalueof(size_attr, which, &ac, &av) != ERR_NONE)
        return false;
    bool found = ac >= 2;
    if (found) {
        *width = atom_getfloat(av);
        *height = atom_getfloat(av + 1);
    }
    if (av != values)
        sysmem_freeptr(av);
    return found;
}

void size_constraints(t_jbox *b, t_rect *r)
{
    static t_symbol *const min = gensym("min"), *const max = gensym("max");
    t_object *size_attr = object_attr_get((t_object *)b, ps_patching_size);
    if (!size_attr)
        return;
    double width = 0, height = 0;
    if (size_bound(size_attr, min, &width, &height)) {
        r->width = std::max(r->width, width);
        r->height = std::max(r->height, height);
    }
    if (size_bound(size_attr, max, &width, &height)) {
        r->width = std::min(r->width, width);
        r->height = std::min(r->height, height);
    }
}

void text_constraints(t_jbox *b, t_rect *r)
{
    Layout l;
    if (b->b_growboth)
        return;
    const PendingText shown(b);
    if (!layout(b, shown, r->width, r->height, &l))
        return;
    if (l.minwidth > r->width) {
        r->width = l.minwidth;
        layout(b, shown, r->width, r->height, &l);
    }
    r->height = std::max(l.height, l.needheight);
}

void set_fitted(t_jbox *b, t_symbol *which, double width, double height)
{
    t_rect r{};
    jbox_getrect(b, which, &r);
    jbox_setrect(b, which, r.x, r.y, width, height);
}

} // namespace

bool jbox_textfield_layoutinfo(t_jbox *b, double *width, double *height, long *lines, double *minwidth,
                               double *needheight)
{
    return measure(b, PendingText(b), width, height, lines, minwidth, needheight);
}

void jbox_getrect(t_jbox *b, t_symbol *which, t_rect *r)
{
    if (!b || !r)
        return;
    if (const t_rect *own = rect_named(b, which))
        *r = *own;
}

void jbox_setrect(t_jbox *b, t_symbol *which, double x, double y, double width, double height)
{
    t_rect *own = b ? rect_named(b, which) : nullptr;
    if (!own)
        return;
    t_rect r{x, y, width, height};
    jbox_checksize(b, which, &r);
    if (r.x == own->x && r.y == own->y && r.width == own->width && r.height == own->height)
        return;
    *own = r;
    bool patching = which == ps_patching_rect;
    if (patching)
        jbox_io(b);
    jbox_notifyviews(b, which);
    t_jpatcher *p = b->b_patcher;
    if (!patching || !p || !p->p_box)
        return;
    // An inlet or outlet box inside a subpatcher orders the holding box's ports.
    t_symbol *cls = object_classname(b);
    void *port = nullptr;
    if (cls == JSYM("inlet") && jinlet_get_inlet((t_object *)b, &port) == ERR_NONE)
        jbox_moveinlet(p->p_box, port);
    else if (cls == JSYM("outlet") && joutlet_get_outlet((t_object *)b, &port) == ERR_NONE)
        jbox_moveoutlet(p->p_box, port);
    else
        return;
    jbox_redraw(b);
    jbox_redrawpeers(b);
}

void jbox_setrect_fromatoms(t_jbox *b, t_symbol *which, long argc, t_atom *argv)
{
    t_rect r{};
    if (!b || !rect_named(b, which))
        return;
    jbox_getrect(b, which, &r);
    double *v[4] = {&r.x, &r.y, &r.width, &r.height};
    for (long i = 0; i < argc && i < 4 && argv; i++)
        *v[i] = atom_getfloat(argv + i);
    jbox_setrect(b, which, r.x, r.y, r.width, r.height);
}

void jbox_checksize(t_jbox *b, t_symbol *which, t_rect *r)
{
    if (!b || !r)
        return;
    // This is how the presentation rectangle is cleared.
    if (which == ps_presentation_rect && !b->b_presentation && r->width == 0 && r->height == 0)
        return;
    if (method oksize = zgetfn(jbox_getobject(b), JSYM("oksize"))) {
        if (((long (*)(t_object *, t_rect *, t_symbol *))oksize)(jbox_getobject(b), r, which) == 0)
            return;
    }
    size_constraints(b, r);
    if (jbox_hastextfield(b))
        text_constraints(b, r);
}

void jbox_validaterects(t_jbox *b)
{
    if (!b)
        return;
    t_rect r = b->b_patching_rect;
    jbox_setrect(b, ps_patching_rect, r.x, r.y, r.width, r.height);
    if (b->b_presentation) {
        r = b->b_presentation_rect;
        jbox_setrect(b, ps_presentation_rect, r.x, r.y, r.width, r.height);
    }
}

t_symbol *jbox_whichviewrect(t_jbox *, long argc, t_atom *argv, t_object **view)
{
    if (view)
        *view = nullptr;
    if (argc < 1 || !argv)
        return ps_patching_rect;
    if (argv->a_type == ATOMTYPE_SYMBOL)
        return argv->a_w.w_sym ? argv->a_w.w_sym : ps_patching_rect;
    if (argv->a_type == ATOMTYPE_OBJECT && argv->a_w.w_obj) {
        if (view)
            *view = argv->a_w.w_obj;
        return object_attr_getlong(argv->a_w.w_obj, ps_presentation) ? ps_presentation_rect : ps_patching_rect;
    }
    return ps_patching_rect;
}

long jbox_intersectsrect(t_jbox *b, t_symbol *which, const t_rect *r)
{
    const t_rect *own = b ? rect_named(b, which) : nullptr;
    if (!own || !r || own->width <= 0 || own->height <= 0)
        return 0;
    return own->x < r->x + r->width && r->x < own->x + own->width && own->y < r->y + r->height &&
           r->y < own->y + own->height;
}

long jbox_intersectspt(t_jbox *b, t_symbol *which, const t_pt *pt)
{
    const t_rect *own = b ? rect_named(b, which) : nullptr;
    if (!own || !pt)
        return 0;
    bool in = own->x <= pt->x && pt->x < own->x + own->width && own->y <= pt->y && pt->y < own->y + own->height;
    return in ? -1 : 0;
}

t_err jbox_get_patching_rect(t_jbox *b, t_rect *r)
{
    return object_attr_get_rect(b, ps_patching_rect, r);
}

t_err jbox_get_rect_for_view(t_jbox *b, t_object *view, t_rect *r)
{
    bool presentation = view && object_attr_getlong(view, ps_presentation);
    return object_attr_get_rect(b, presentation ? ps_presentation_rect : ps_patching_rect, r);
}

t_err jbox_get_rect_for_sym(t_jbox *b, t_symbol *which, t_rect *r)
{
    return object_attr_get_rect(b, which, r);
}

t_err jbox_set_rect_for_sym(t_jbox *b, t_symbol *which, const t_rect *r)
{
    return object_attr_set_rect(b, which, r);
}

t_err jbox_set_size(t_jbox *b, const t_size *size)
{
    if (t_err err = object_attr_setsize(b, JSYM("presentation_size"), size))
        return err;
    return object_attr_setsize(b, JSYM("patching_size"), size);
}

// ---- Texts.

void jbox_settext(t_jbox *b, const char *text)
{
    t_object *field = jbox_get_textfield(b);
    if (!field)
        return;
    object_method(field, JSYM("settext"), text ? text : "");
    if (b->b_useimagebuffer)
        jbox_redraw(b);
}

void jbox_updatetextfield_safe(t_jbox *b, long lock)
{
    // A field still to make takes the box text when it is made.
    if (!b || !b->b_boxtext || !b->b_textfield)
        return;
    std::string text;
    shown_boxtext(b, lock, &text);
    jbox_settext(b, text.c_str());
}

void jbox_updatetextfield(t_jbox *b)
{
    jbox_updatetextfield_safe(b, 0);
}

// ---- Fonts.

void jbox_fontchanged(t_jbox *b)
{
    if (!b)
        return;
    jbox_validaterects(b);
    jbox_notifyviews(b, ps_fontchanged);
    jbox_redraw(b);
}

void jbox_measuretext(t_jbox *b, t_symbol *which, long *lines, double *ratio)
{
    t_rect r{};
    Layout l;
    jbox_getrect(b, which, &r);
    if (!layout(b, r.width, r.height, &l) || r.width <= 0) {
        if (lines)
            *lines = 0;
        if (ratio)
            *ratio = 0;
        return;
    }
    if (lines)
        *lines = l.lines;
    if (ratio)
        *ratio = l.width / r.width;
}

void jbox_fontfixwidth(t_jbox *b, t_symbol *which, long lines, double ratio)
{
    jbox_reline(b, which, lines);
    t_rect r{};
    Layout l;
    jbox_getrect(b, which, &r);
    if (ratio == 0 || !layout(b, r.width, r.height, &l))
        return;
    set_fitted(b, which, std::ceil(l.width / ratio), r.height);
}

void jbox_updatefont(t_jbox *b, t_symbol *name, double size, long face)
{
    // Setting the font a box has changes nothing: every box is given its
    // font as it is read, mostly the one it already has.
    if (!b || (name == b->b_fontname && size == b->b_fontsize && (char)face == b->b_fontface))
        return;
    bool refit = jpatcher_preference_float("fixwidthonfontchange", 1) != 0 &&
                 zgetfn(jbox_getobject(b), JSYM("measuretext"));
    long lines[2] = {0, 0};
    double ratio[2] = {0, 0};
    if (refit) {
        jbox_measuretext(b, ps_patching_rect, lines, ratio);
        if (b->b_presentation)
            jbox_measuretext(b, ps_presentation_rect, lines + 1, ratio + 1);
    }
    b->b_fontname = name;
    b->b_fontsize = size;
    b->b_fontface = (char)face;
    if (refit) {
        jbox_fontfixwidth(b, ps_patching_rect, lines[0], ratio[0]);
        if (b->b_presentation)
            jbox_fontfixwidth(b, ps_presentation_rect, lines[1], ratio[1]);
    }
    jbox_fontchanged(b);
}

void jbox_setfontname(t_jbox *b, t_symbol *name)
{
    if (b && name)
        jbox_updatefont(b, name, b->b_fontsize, b->b_fontface);
}

void jbox_setfontsize(t_jbox *b, double size)
{
    if (!b)
        return;
    if (b->b_patcher && b->b_patcher->p_fileversion == 0)
        size = jpatcher_convertfontsize(b->b_fontname, size);
    jbox_updatefont(b, b->b_fontname, size, b->b_fontface);
}

void jbox_setfontface(t_jbox *b, long face)
{
    if (b)
        jbox_updatefont(b, b->b_fontname, b->b_fontsize, face);
}

t_symbol *jbox_get_fontname(t_jbox *b)
{
    return b ? b->b_fontname : nullptr;
}

double jbox_get_fontsize(t_jbox *b)
{
    return b ? b->b_fontsize : 0;
}

void jbox_bfont(t_jbox *b, long size, long number)
{
    if (!b)
        return;
    // Old font numbers name no font until the font registry exists: the name stays.
    (void)number;
    if (size > 0)
        b->b_fontsize = (double)size;
    object_method(b, ps_fontchanged);
}

t_err jbox_attr_set_fontname(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av || av->a_type != ATOMTYPE_SYMBOL)
        return ERR_GENERIC;
    jbox_setfontname((t_jbox *)x, av->a_w.w_sym);
    return ERR_NONE;
}

t_err jbox_attr_set_fontsize(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    jbox_setfontsize((t_jbox *)x, atom_getfloat(av));
    return ERR_NONE;
}

// A face is a number 0 to 3 or one of its names; other types are ignored.
t_err jbox_attr_set_fontface(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    long face;
    if (av->a_type == ATOMTYPE_LONG) {
        face = atom_getlong(av);
    } else if (av->a_type == ATOMTYPE_SYMBOL) {
        t_symbol *s = av->a_w.w_sym;
        face = s == JSYM("bold") ? 1 : s == JSYM("italic") ? 2 : s == JSYM("bold_italic") ? 3 : 0;
    } else {
        return ERR_NONE;
    }
    jbox_setfontface((t_jbox *)x, face);
    return ERR_NONE;
}

t_err jbox_attr_set_textcolor(t_object *x, t_attr *, long ac, t_atom *av)
{
    auto *b = (t_jbox *)x;
    if (ac != 4 || !av)
        return ERR_GENERIC;
    // A field still to make has the default colour.
    const t_jrgba &c = k_textfield_textcolor;
    if (field_pending(b) && atom_getfloat(av) == c.red && atom_getfloat(av + 1) == c.green &&
        atom_getfloat(av + 2) == c.blue && atom_getfloat(av + 3) == c.alpha)
        return ERR_NONE;
    t_object *field = jbox_get_textfield(b);
    if (!field)
        return ERR_GENERIC;
    return object_attr_setvalueof(field, ps_textcolor, ac, av);
}

t_err jbox_attr_get_textcolor(t_object *x, t_attr *, long *ac, t_atom **av)
{
    auto *b = (t_jbox *)x;
    if (field_pending(b))
        return jpatcher_give_color(k_textfield_textcolor, ac, av);
    if (!b->b_textfield) {
        *ac = 0;
        return ERR_NONE;
    }
    return object_attr_getvalueof(b->b_textfield, ps_textcolor, ac, av);
}

// ---- Fitting text.

void jbox_reline(t_jbox *b, t_symbol *which, long linecount)
{
    t_rect r{};
    Layout l;
    if (!b || !rect_named(b, which))
        return;
    jbox_getrect(b, which, &r);
    const PendingText shown(b);
    if (!layout(b, shown, r.width, r.height, &l))
        return;
    double height = std::max(r.height, l.needheight);
    if (l.lines == std::max(linecount, 1L) || l.lines == 0) {
        if (l.width > r.width)
            set_fitted(b, which, l.width, height);
        return;
    }
    if (linecount == 0) {
        if (l.lines != 2)
            return;
        Layout wide;
        if (layout(b, shown, r.width * 1.2, r.height, &wide) && wide.lines != 2)
            set_fitted(b, which, r.width * 1.2, std::max(height, wide.needheight));
        return;
    }
    // Step one unit at a time toward the requested number of lines, bounded
    // by the text's minimum width and by 1200 units: the first step at which
    // the text has that many lines sets the width.
    const double before = r.width;
    const double step = l.lines > linecount ? 1 : -1;
    const SteppedWidths widths(std::max(r.width, l.minwidth), step, l.minwidth);
    Layout trial;
    switch (first_step_reaching(b, shown, widths, r.height, step > 0, linecount, &trial)) {
    case Reached::failed:
        return;
    case Reached::lines:
        if (trial.lines == linecount) {
            set_fitted(b, which, trial.width_in, trial.height);
            break;
        }
        [[fallthrough]];   // the lines went past the count asked for
    case Reached::bound:
        set_fitted(b, which, std::max(l.minwidth, before), height);
        break;
    }
    jbox_notifyviews(b, ps_textchanged);
}

void jbox_setrect_scalefontsize(t_jbox *b, t_symbol *which, const t_rect *r)
{
    const t_rect *own = b && r ? rect_named(b, which) : nullptr;
    if (!own)
        return;
    if (!jbox_hastextfield(b) || b->b_growboth || own->height <= 0) {
        jbox_setrect(b, which, r->x, r->y, r->width, r->height);
        return;
    }
    Layout l;
    long lines = layout(b, own->width, own->height, &l) ? l.lines : 0;
    // The attribute's own lower bound.
    b->b_fontsize = std::max(4.0, b->b_fontsize * r->height / own->height);
    jbox_setrect(b, which, r->x, r->y, r->width, r->height);
    if (lines > 0)
        jbox_reline(b, which, lines);
    jbox_fontchanged(b);
}

void jbox_bfixwidth(t_jbox *b, t_symbol *, long argc, t_atom *argv)
{
    if (!jbox_hastextfield(b))
        return;
    t_object *view = nullptr;
    t_symbol *which = jbox_whichviewrect(b, argc, argv, &view);
    t_rect r{};
    jbox_getrect(b, which, &r);
    if (which == ps_presentation_rect && !b->b_presentation && (r.width <= 0 || r.height <= 0))
        return;
    if (field_text(b).empty())
        return;
    double widest = 600;
    if (view) {
        t_rect visible{};
        object_method(view, JSYM("getvisiblecanvasrect"), &visible);
        widest = std::min(widest, visible.x + visible.width - r.x - 5);
    }
    Layout l;
    if (!layout(b, widest, r.height, &l))
        return;
    double height = std::max(r.height, l.needheight);
    double width = std::max(l.width + 2, jbox_iowidth(b, view)) * jpatcher_preference_float("fixwidthratio", 1);
    t_rect fitted{r.x, r.y, width, height};
    jbox_set_rect_for_sym(b, which, &fitted);
    jbox_notifyviews(b, ps_textchanged);
}

void jbox_set_to_defaultsize(t_jbox *b, t_symbol *, long argc, t_atom *argv)
{
    if (!b)
        return;
    t_symbol *which = jbox_whichviewrect(b, argc, argv, nullptr);
    t_dictionary *prototype = dictionary_prototypefromclass(jbox_heldclass(b));
    long ac = 0;
    t_atom *av = nullptr;
    auto usable = [&](t_symbol *key) {
        return prototype && dictionary_getatoms(prototype, key, &ac, &av) == ERR_NONE && ac >= 4 &&
               atom_getfloat(av + 2) != 0 && atom_getfloat(av + 3) != 0;
    };
    bool found = usable(which);
    if (!found && which == ps_presentation_rect)
        found = usable(ps_patching_rect);
    if (!found)
        found = usable(ps_rect);
    if (!found)
        return;
    t_rect r{};
    jbox_getrect(b, which, &r);
    jbox_setrect(b, which, r.x, r.y, atom_getfloat(av + 2), atom_getfloat(av + 3));
}
