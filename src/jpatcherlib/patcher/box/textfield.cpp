// The text field of boxes that show editable text: its buffer, its
// attributes and messages, layout, painting and measuring. Boxes made with
// BOXFLAG_TEXTFIELD have one (made when first asked for where the box's
// text is its box text); the box component paints it and its in-box editor
// changes it.
#include "jpatcherlib/patcher/box/textfield.h"
#include "jpatcherlib/patcher/box/textfield_internal.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/class_attr_runtime.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/text/jfont_measure.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

t_class *s_textfield_class = nullptr;
t_textfield_allocator s_allocator = nullptr;

constexpr unsigned long k_initial_capacity = 31;
constexpr t_jrgba k_emptytext_color = {0.5, 0.5, 0.5, 1};

char *allocate(unsigned long size)
{
    return s_allocator ? s_allocator((long)size) : sysmem_newptr((long)size);
}

t_jbox *owner_box(t_textfield *x)
{
    return (t_jbox *)x->owner;
}

// Whether boxes of a class may have a frozen text without attributes of
// their own: the class has the attribute, or finds its attributes itself.
// Found once and kept on this thread until an attribute is stored in a
// class again: every box measured asks.
struct ClassFrozenText {
    t_class *c = nullptr;
    const void *table = nullptr;   // the class's attribute table then
    long changes = -1;
    bool possible = true;
};

thread_local ClassFrozenText t_class_frozen;

bool class_may_have_frozen_text(t_class *c, t_symbol *frozen_text)
{
    static t_symbol *const s_attr_get = gensym("attr_get");
    ClassFrozenText &kept = t_class_frozen;
    const long changes = class_attr_changes();
    if (kept.c != c || kept.table != c->c_attributes || kept.changes != changes)
        kept = {c, c->c_attributes, changes,
                class_attr_get(c, frozen_text) || class_method(c, s_attr_get) != (method)method_false};
    return kept.possible;
}

// The owner's frozen text, or null. A box is given one as an attribute of
// its own, so a box without attributes of its own has none, unless its
// class may give it one.
const char *frozen_text_of(t_object *owner)
{
    static t_symbol *const s_frozen_text = gensym("frozen_text"), *const s_attributes = gensym("attributes");
    if (!owner || !owner->o_messlist)
        return nullptr;
    t_object *own = nullptr;
    bool has_own = object_obex_lookup(owner, s_attributes, &own) == ERR_NONE && own;
    if (!has_own && !class_may_have_frozen_text(ob_class(owner), s_frozen_text))
        return nullptr;
    if (!object_attr_get(owner, s_frozen_text))
        return nullptr;
    t_object *frozen = object_attr_getobj(owner, s_frozen_text);
    return frozen ? (const char *)object_method(frozen, gensym("getptr")) : nullptr;
}

const char *frozen_text(t_textfield *x)
{
    return frozen_text_of(x->owner);
}

// Tells the box and the patcher's views that the text changed, once the
// owner has made the field ready.
void report_textchanged(t_textfield *x)
{
    if (!x->ready || !x->owner)
        return;
    t_jbox *b = owner_box(x);
    if (t_jpatcher *p = jbox_get_patcher(b)) {
        jbox_validaterects(b);
        jpatcher_boxnotify(p, b, ps_textchanged);
    }
    object_method(x->owner, ps_textchanged);
}

// Moves the text into a new buffer of size + 1 bytes, cut to size; false,
// with everything kept, without memory.
bool regrow(t_textfield *x, unsigned long size)
{
    char *grown = allocate(size + 1);
    if (!grown)
        return false;
    std::strncpy(grown, x->text, size);
    grown[size] = 0;
    sysmem_freeptr(x->text);
    x->text = grown;
    x->capacity = size;
    return true;
}

// Grows the buffer to hold the text beside the field's own: false for
// null arguments or without memory (nothing changed).
bool make_room(t_textfield *x, const char *text, unsigned long *have, unsigned long *added)
{
    if (!x || !text)
        return false;
    *have = std::strlen(x->text);
    *added = std::strlen(text);
    return *have + *added <= x->capacity || regrow(x, *have + *added);
}

// The attributes whose changes the views are told of (the others change
// nothing they show).
bool shown_attribute(t_symbol *name)
{
    static t_symbol *const shown[] = {gensym("textcolor"),   gensym("textmargins"), gensym("noactivate"),
                                      gensym("readonly"),    gensym("wordwrap"),    gensym("useellipsis"),
                                      gensym("autoscroll"),  gensym("wantsreturn"), gensym("wantstab"),
                                      gensym("underline"),   gensym("editonclick"), gensym("justification")};
    for (t_symbol *s : shown)
        if (s == name)
            return true;
    return false;
}

t_err textfield_notify(t_textfield *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    static t_symbol *const attr_modified = gensym("attr_modified");
    if (!x->ready || msg != attr_modified || sender != x)
        return 0;
    t_jpatcher *p = x->owner ? jbox_get_patcher(owner_box(x)) : nullptr;
    if (!p) {
        zun::error("textfield_notify: no patcher.");
        return 0;
    }
    auto *name = data ? (t_symbol *)object_method((t_object *)data, gensym("getname")) : nullptr;
    if (name && shown_attribute(name))
        jpatcher_boxnotify(p, owner_box(x), name);
    return 0;
}

void textfield_free(t_textfield *x)
{
    sysmem_freeptr(x->text);
    x->text = nullptr;
}

void set_defaults(t_textfield *x, t_object *owner, char *buffer)
{
    x->owner = owner;
    x->text = buffer;
    x->text[0] = 0;
    x->capacity = k_initial_capacity;
    x->textcolor = k_textfield_textcolor;
    const double margins[4] = {4, 3, 4, 3};
    std::memcpy(x->textmargins, margins, sizeof margins);
    x->linewidth = x->lineheight = 0;
    // Interned once: every box measured while it is made sets the defaults.
    static t_symbol *const s_empty = gensym("");
    x->emptytext = s_empty;
    x->editview = nullptr;
    x->editwhenunlocked = 0;
    x->editonclick = 1;
    x->selectallonedit = 1;
    x->noactivate = 0;
    x->readonly = 0;
    x->wordwrap = 1;
    x->useellipsis = 0;
    x->autoscroll = 0;
    x->wantsreturn = 1;
    x->wantstab = 0;
    x->autofixwidth = 0;
    x->isediting = 0;
    x->underline = 0;
    x->dontsave = 0;
    x->visible = 1;
    x->ready = 0;
    x->justification = 1;
}

// ---- The class's attributes, in their order.

struct Attr {
    const char *name;
    const char *type;
    long size;
    bool readonly;
    long offset;
};

#define FIELD(f) (long)offsetof(t_textfield, f)
const Attr k_attributes[] = {
    {"owner", "object", 1, true, FIELD(owner)},
    {"textcolor", "float64", 4, false, FIELD(textcolor)},
    {"textmargins", "float64", 4, false, FIELD(textmargins)},
    {"editwhenunlocked", "char", 1, false, FIELD(editwhenunlocked)},
    {"editonclick", "char", 1, false, FIELD(editonclick)},
    {"selectallonedit", "char", 1, false, FIELD(selectallonedit)},
    {"noactivate", "char", 1, false, FIELD(noactivate)},
    {"readonly", "char", 1, false, FIELD(readonly)},
    {"wordwrap", "char", 1, false, FIELD(wordwrap)},
    {"useellipsis", "char", 1, false, FIELD(useellipsis)},
    {"autoscroll", "char", 1, false, FIELD(autoscroll)},
    {"wantsreturn", "char", 1, false, FIELD(wantsreturn)},
    {"wantstab", "char", 1, false, FIELD(wantstab)},
    {"autofixwidth", "char", 1, false, FIELD(autofixwidth)},
    {"isediting", "char", 1, false, FIELD(isediting)},
    {"editview", "object", 1, true, FIELD(editview)},
    {"dontsave", "char", 1, false, FIELD(dontsave)},
    {"visible", "char", 1, false, FIELD(visible)},
    {"ready", "char", 1, true, FIELD(ready)},
    {"emptytext", "symbol", 1, false, FIELD(emptytext)},
    {"underline", "char", 1, false, FIELD(underline)},
    {"justification", "char", 1, false, FIELD(justification)},
};
#undef FIELD

void add_attributes(t_class *c)
{
    for (const Attr &a : k_attributes) {
        // Read-only for users: the box itself sets "ready", and the field
        // its owner and edit view.
        long flags = a.readonly ? (long)ATTRFLAG_USER_NOSET : 0;
        t_attr *attr = a.size > 1 ? attr_offset_array_new(a.name, gensym(a.type), a.size, flags, nullptr, nullptr, 0,
                                                           a.offset)
                                  : attr_offset_new(a.name, gensym(a.type), flags, nullptr, nullptr, a.offset);
        class_addattr(c, (t_object *)attr);
    }
}

} // namespace

t_textfield_allocator textfield_set_allocator(t_textfield_allocator allocator)
{
    t_textfield_allocator previous = s_allocator;
    s_allocator = allocator;
    return previous;
}

void textfield_initclass(void)
{
    if (s_textfield_class)
        return;
    t_class *c = class_new("textfield", (method)textfield_new, (method)textfield_free, sizeof(t_textfield), nullptr,
                           ATOMTYPE_GIMME, 0);
    add_attributes(c);
    const struct {
        method fn;
        const char *name;
    } messages[] = {
        {(method)textfield_settext, "settext"},
        {(method)textfield_appendtext, "appendtext"},
        {(method)textfield_prependtext, "prependtext"},
        {(method)textfield_gettextptr, "gettextptr"},
        {(method)textfield_getptr, "getptr"},
        {(method)textfield_getptr_forview, "getptr_forview"},
        {(method)textfield_resizetextbuffer, "resizetextbuffer"},
        {(method)textfield_seteditview, "seteditview"},
        {(method)textfield_createfont, "createfont"},
        {(method)textfield_newtextlayout, "newtextlayout"},
        {(method)textfield_paint, "paint"},
        {(method)textfield_getlayoutinfo, "getlayoutinfo"},
        {(method)textfield_notify, "notify"},
        {(method)textfield_appendtodictionary, "appendtodictionary"},
    };
    for (const auto &m : messages)
        class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_textfield_class = c;
}

t_textfield *textfield_new(t_symbol *, long argc, t_atom *argv)
{
    auto *owner = argc > 0 && argv && atom_gettype(argv) == ATOMTYPE_OBJECT ? (t_object *)atom_getobj(argv) : nullptr;
    if (!owner) {
        zun::error("textfield_new: first parameter needs to be the owner.");
        return nullptr;
    }
    char *buffer = allocate(k_initial_capacity + 1);
    if (!buffer) {
        zun::error("textfield_new: can't allocate text buffer.");
        return nullptr;
    }
    auto *x = (t_textfield *)object_alloc(s_textfield_class);
    if (!x) {
        sysmem_freeptr(buffer);
        return nullptr;
    }
    set_defaults(x, owner, buffer);
    object_obex_autostimulate_set(x, 1);
    const char *text = nullptr;
    if (argc > 1 && atom_gettype(argv + 1) == ATOMTYPE_OBJECT && atom_getobj(argv + 1) &&
        dictionary_getstring((t_dictionary *)atom_getobj(argv + 1), gensym("text"), &text) == ERR_NONE && text)
        textfield_settext(x, text);
    return x;
}

// ---- The text.

t_err textfield_settext(t_textfield *x, const char *text)
{
    if (!x || !text)
        return -1;
    if (std::strcmp(text, x->text) == 0)
        return 0;
    unsigned long length = std::strlen(text);
    if (length > x->capacity) {
        // The new buffer first: without memory the old text stays readable.
        char *grown = allocate(length + 1);
        if (!grown) {
            zun::error("textfield_settext: out of memory\n");
            return -4;
        }
        sysmem_freeptr(x->text);
        x->text = grown;
        x->capacity = length;
    }
    std::memcpy(x->text, text, length + 1);
    report_textchanged(x);
    return 0;
}

t_err textfield_appendtext(t_textfield *x, const char *text)
{
    unsigned long have = 0, added = 0;
    if (!make_room(x, text, &have, &added))
        return -1;
    std::memcpy(x->text + have, text, added + 1);
    report_textchanged(x);
    return 0;
}

t_err textfield_prependtext(t_textfield *x, const char *text)
{
    unsigned long have = 0, added = 0;
    if (!make_room(x, text, &have, &added))
        return -1;
    std::memmove(x->text + added, x->text, have + 1);
    std::memcpy(x->text, text, added);
    report_textchanged(x);
    return 0;
}

t_err textfield_gettextptr(t_textfield *x, char **text, long *size)
{
    if (!x || !text)
        return -1;
    *text = x->text;
    if (size)
        *size = (long)x->capacity;
    return 0;
}

char *textfield_getptr(t_textfield *x)
{
    return x ? x->text : nullptr;
}

const char *textfield_getptr_forview(t_textfield *x, t_object *view)
{
    if (!x)
        return nullptr;
    if (view && !object_attr_getlong(view, gensym("locked")))
        if (const char *frozen = frozen_text(x))
            return frozen;
    return x->text;
}

t_err textfield_resizetextbuffer(t_textfield *x, long size)
{
    if (!x || size < 0)
        return -1;
    return regrow(x, (unsigned long)size) ? 0 : -1;
}

// ---- Editing, layout and painting.

void textfield_seteditview(t_textfield *x, t_object *view)
{
    if (!x)
        return;
    x->editview = view;
    x->isediting = view ? 1 : 0;
}

t_jfont *textfield_createfont(t_textfield *x)
{
    t_jfont *font = x && x->owner ? jbox_createfont(x->owner) : nullptr;
    if (font && x->underline)
        jfont_set_underline(font, 1);
    return font;
}

t_err textfield_newtextlayout(t_textfield *x, t_object *view, t_jtextlayout **layout)
{
    if (!x || !layout)
        return -1;
    auto context = drawing_seam().view_jgraphics;
    t_jgraphics *g = context && view ? context(view) : nullptr;
    const char *text = nullptr;
    static t_symbol *const s_getptr_forview = gensym("getptr_forview");
    if (method own = x->owner ? zgetfn(x->owner, s_getptr_forview) : nullptr)
        text = (const char *)own(x->owner, view);
    else
        text = textfield_getptr_forview(x, view);
    if (!text || !*text)
        text = x->emptytext ? x->emptytext->s_name : "";
    t_jtextlayout *made = jtextlayout_withbgcolor(g, nullptr);
    t_jfont *font = textfield_createfont(x);
    if (!made || !font) {
        jtextlayout_destroy(made);
        if (font)
            jfont_destroy(font);
        return -1;
    }
    t_jbox *b = owner_box(x);
    t_rect r{};
    if (jbox_get_presentation(b))
        jbox_get_rect_for_view(b, view, &r);
    else
        jbox_get_patching_rect(b, &r);
    const double *m = x->textmargins;
    long flags = x->useellipsis ? JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS
                 : !x->wordwrap ? JGRAPHICS_TEXTLAYOUT_NOWRAP
                                : 0;
    jtextlayout_set(made, text, font, 0, 0, r.width - m[0] - m[2], r.height - m[1] - m[3],
                    (t_jgraphics_text_justification)x->justification, (t_jgraphics_textlayout_flags)flags);
    jfont_destroy(font);
    *layout = made;
    return 0;
}

void textfield_paint(t_textfield *x, t_object *view)
{
    if (!x || view == x->editview)
        return;
    auto context = drawing_seam().view_jgraphics;
    t_jgraphics *g = context && view ? context(view) : nullptr;
    if (!g)
        return;
    t_jtextlayout *layout = nullptr;
    if (textfield_newtextlayout(x, view, &layout) != 0)
        return;
    jtextlayout_settextcolor(layout, *x->text ? &x->textcolor : &k_emptytext_color);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
}

namespace {

// Rounds a measured extent up, forgiving what floating point adds.
double whole(double extent)
{
    return std::ceil(extent - 0.0001);
}

} // namespace

namespace {

// The layout of the field's text (or the owner's frozen text, when longer)
// in the owner's font.
void layout_info(t_textfield *x, const char *frozen, const t_box_font &box_font, long maxlines, double *width,
                 double *height, long *lines, double *linewidth, double *lineheight)
{
    const char *text = x->text;
    if (frozen && std::strlen(frozen) > std::strlen(text))
        text = frozen;
    // While editing, an empty last line after a line break counts.
    std::string withlast;
    size_t length = std::strlen(text);
    if (x->isediting && length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) {
        withlast = std::string(text) + "M";
        text = withlast.c_str();
    }
    double mw = 0, mh = 0;
    const t_field_font *font = jfont_field_font(box_font, x->underline != 0, &mw, &mh);
    mw = whole(mw);
    mh = whole(mh);
    x->linewidth = mw;
    x->lineheight = mh;
    if (width && *width < mw)
        *width = mw;
    if (height && *height < mh)
        *height = mh;
    const double *m = x->textmargins;
    double wrap = x->wordwrap && width ? *width - m[0] - m[2] : 1000000000.0;
    double w = 0, h = 0;
    long n = 0;
    jfont_field_measure(font, text, wrap, maxlines, &w, &h, &n);
    if (width)
        *width = whole(w) + m[0] + m[2];
    if (height)
        *height = whole(h) + m[1] + m[3];
    if (lines)
        *lines = n;
    if (linewidth)
        *linewidth = mw + m[0] + m[2];
    if (lineheight)
        *lineheight = mh + m[1] + m[3];
}

// What measuring a field with the default attributes gave the last time on
// this thread: a box whose field is still to make is measured when it is
// fitted and again when it is ready, mostly with what it had. It holds only
// with everything the measure depends on: the text, the owner's font, the
// font scale, native text, the names the toolkit falls back on and the
// proposed size (an owner with a frozen text is always measured).
struct DefaultMeasure {
    bool valid = false;
    std::string text, family;
    const char *family_name = nullptr;   // where the family was read (a name kept for good)
    long slant = 0, weight = 0, maxlines = 0;
    double size = 0, scale = 0;
    bool native = false;
    unsigned long names = 0;
    double width_in = 0, height_in = 0;
    double width = 0, height = 0, linewidth = 0, lineheight = 0;
    long lines = 0;

    bool holds(const char *t, const t_box_font &f, double sc, bool nat, unsigned long nm, long ml, double w,
               double h) const
    {
        return valid && width_in == w && height_in == h && maxlines == ml && size == f.size && slant == f.slant &&
               weight == f.weight && scale == sc && native == nat && names == nm && text == t &&
               (family_name == f.family || family == f.family);
    }
};

thread_local DefaultMeasure t_default_measure;

} // namespace

void textfield_getlayoutinfo(t_textfield *x, long maxlines, double *width, double *height, long *lines,
                             double *linewidth, double *lineheight)
{
    if (!x || !x->owner)
        return;
    layout_info(x, frozen_text(x), jbox_font_of(x->owner), maxlines, width, height, lines, linewidth, lineheight);
}

void textfield_getlayoutinfo_default(t_object *owner, const char *text, long maxlines, double *width, double *height,
                                     long *lines, double *linewidth, double *lineheight)
{
    if (!owner)
        return;
    if (!text)
        text = "";
    // Only the fields that measuring reads: the probe is never an object.
    // It is set up only to measure, not when the last measure holds.
    char empty[1];
    t_textfield probe;
    auto make_probe = [&]() {
        probe = t_textfield{};
        set_defaults(&probe, owner, empty);
        probe.text = const_cast<char *>(text);
    };
    const char *frozen = frozen_text_of(owner);
    const t_box_font font = jbox_font_of(owner);
    if (frozen || !width || !height || !lines || !linewidth || !lineheight) {
        make_probe();
        layout_info(&probe, frozen, font, maxlines, width, height, lines, linewidth, lineheight);
        return;
    }
    const double scale = jgraphics_getfontscale();
    const bool native = jgraphics_getnativetextrendering() != 0;
    const unsigned long names = jfont_fallback_names_generation();
    DefaultMeasure &last = t_default_measure;
    if (!last.holds(text, font, scale, native, names, maxlines, *width, *height)) {
        make_probe();
        last.valid = false;
        last.text = text;
        last.family = font.family;
        last.family_name = font.family;
        last.slant = font.slant;
        last.weight = font.weight;
        last.size = font.size;
        last.scale = scale;
        last.native = native;
        last.names = names;
        last.maxlines = maxlines;
        last.width_in = last.width = *width;
        last.height_in = last.height = *height;
        last.lines = *lines;
        last.linewidth = *linewidth;
        last.lineheight = *lineheight;
        layout_info(&probe, nullptr, font, maxlines, &last.width, &last.height, &last.lines, &last.linewidth,
                    &last.lineheight);
        last.valid = true;
    }
    *width = last.width;
    *height = last.height;
    *lines = last.lines;
    *linewidth = last.linewidth;
    *lineheight = last.lineheight;
}

void textfield_appendtodictionary(t_textfield *x, t_dictionary *d)
{
    if (x && d)
        dictionary_appendstring(d, gensym("text"), x->text);
}
