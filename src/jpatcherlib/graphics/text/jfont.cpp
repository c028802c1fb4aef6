// Font handles: making them from names, old font numbers and box attributes,
// reference counting, size and look, measuring, and the list of installed
// fonts. Boxes, menus and plug-ins call them.
#include "jpatcherlib/graphics/text/jfont.h"

#include <cstring>
#include <memory>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr_runtime.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/text/jfont_internal.h"
#include "jpatcherlib/graphics/text/jfont_measure.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"
#include "jpatcherlib/graphics/text/jtextlayout_internal.h"

// ---- Making and sharing.

t_jfont *jfont_create(const char *family, t_jgraphics_font_slant slant, t_jgraphics_font_weight weight, double size)
{
    // Made from its font, not assigned over a default one: a default font
    // costs a third as much again (boxes make one each time they measure).
    auto f = std::make_unique<_jfont>(_jfont{1, TextFont(family ? family : "", weight != 0, slant != 0)});
    f->font.setCharacterHeight((float)(size * jgraphics_getfontscale()));
    return f.release();
}

// The name the kernel's font table registers for an old font number. The
// table is not part of the program yet: until it is, no number has a name
// and every old font is drawn in "Courier".
static t_symbol *registered_font_name(short number)
{
    (void)number;
    return gensym("");
}

t_jfont *jfont_create_from_zunfont(short number, short size)
{
    t_symbol *name = registered_font_name(number);
    const char *family = name && name->s_name[0] ? name->s_name : "Courier";
    return jfont_create(family, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, size);
}

t_jfont *jfont_create_from_juce_font(const juce::Font &font)
{
    auto f = std::make_unique<_jfont>(_jfont{1, TextFont(font)});
    return f.release();
}

const juce::Font *jfont_get_juce_font(t_jfont *font)
{
    jfont_toolkit_font_list();   // the caller may change its name or style
    return font ? &font->font.toolkit() : nullptr;
}

t_jfont *jfont_reference(t_jfont *font)
{
    if (font)
        font->reference_count++;
    return font;
}

long jfont_destroy(t_jfont *font)
{
    if (!font)
        return 0;
    if (--font->reference_count > 0)
        return font->reference_count;
    delete font;
    return 0;
}

// ---- Size and look.

void jfont_set_font_size(t_jfont *font, double size)
{
    if (font)
        font->font.setCharacterHeight((float)(size * jgraphics_getfontscale()));
}

void jfont_set_underline(t_jfont *font, long underline)
{
    if (font)
        font->font.setUnderline(underline != 0);
}

double jfont_get_heighttocharheightratio(t_jfont *font)
{
    if (!font || !(font->font.getRatio() > 0))
        return 1.0;
    return font->font.getRatio();
}

// ---- Measuring.

void jfont_font_extents(const TextFont &font, t_jgraphics_font_extents *extents)
{
    if (!extents)
        return;
    extents->ascent = font.getAscent();
    extents->descent = font.getDescent();
    extents->height = font.getHeight();
    extents->max_x_advance = 0;
    extents->max_y_advance = 0;
}

void jfont_extents(t_jfont *font, t_jgraphics_font_extents *extents)
{
    if (font)
        jfont_font_extents(font->font, extents);
}

void jfont_font_text_measure(const TextFont &font, const char *utf8, double *width, double *height)
{
    if (height)
        *height = font.getHeight();
    if (!utf8 || !width)
        return;
    std::string text = jgraphics_valid_utf8(utf8);
    *width = jgraphics_getnativetextrendering()
                 ? juce_getStringWidth(font, text)
                 : font.toolkit().getStringWidthFloat(juce::String::fromUTF8(text.data(), (int)text.size()));
}

void jfont_text_measure(t_jfont *font, const char *utf8, double *width, double *height)
{
    if (font)
        jfont_font_text_measure(font->font, utf8, width, height);
}

namespace {

struct LayoutDeleter {
    void operator()(t_jtextlayout *layout) const { jtextlayout_destroy(layout); }
};

// The layout each thread measures in, kept from one measure to the next;
// a layout is native or not from its making, so it is made again when
// native text is turned on or off.
struct MeasuringLayout {
    std::unique_ptr<t_jtextlayout, LayoutDeleter> layout;
    bool native = false;
};

thread_local MeasuringLayout t_measuring;

} // namespace

void jfont_text_measure_wrapped(t_jfont *font, const char *utf8, double wrapwidth, long maxlines, double *width,
                                double *height, long *numlines)
{
    if (!font)
        return;
    MeasuringLayout &kept = t_measuring;
    bool native = jgraphics_getnativetextrendering() != 0;
    if (!kept.layout || kept.native != native) {
        kept.layout.reset(jtextlayout_create());
        kept.native = native;
    }
    t_jtextlayout *layout = kept.layout.get();
    jtextlayout_set(layout, utf8, font, 0, 0, wrapwidth, 100, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    (t_jgraphics_textlayout_flags)0);
    jtextlayout_measure(layout, 0, -1, 1, width, height, numlines);
    // Emptied, so that it keeps no font alive.
    jtextlayout_set(layout, nullptr, nullptr, 0, 0, 0, 0, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    (t_jgraphics_textlayout_flags)0);
}

// ---- Installed fonts.

t_err jfont_getfontlist(long *count, t_symbol ***list)
{
    std::vector<std::string> names = jfont_platform_fullnames();
    jfont_filter_style_variants(names);
    if (count)
        *count = 0;
    if (!list)
        return ERR_NONE;
    *list = nullptr;
    if (names.empty())
        return ERR_NONE;
    auto **symbols = (t_symbol **)sysmem_newptr((long)(names.size() * sizeof(t_symbol *)));
    if (!symbols)
        return ERR_NONE;
    for (size_t i = 0; i < names.size(); i++)
        symbols[i] = gensym(names[i].c_str());
    *list = symbols;
    if (count)
        *count = (long)names.size();
    return ERR_NONE;
}

// ---- Fonts of boxes.

long jbox_fontface_to_weight_slant(t_object *box, long *weight, long *slant)
{
    long face = box ? (unsigned char)object_attr_getchar(box, gensym("fontface")) : 0;
    long w = face == 1 || face == 3, s = face == 2 || face == 3;
    if (weight)
        *weight = w;
    if (slant)
        *slant = s;
    return s;
}

long jbox_get_font_weight(t_object *box)
{
    long weight = 0;
    jbox_fontface_to_weight_slant(box, &weight, nullptr);
    return weight;
}

long jbox_get_font_slant(t_object *box)
{
    return jbox_fontface_to_weight_slant(box, nullptr, nullptr);
}

namespace {

// The kernel's offset attribute among attribute objects, or null.
const _attr_offset *offset_attribute(t_object *attr)
{
    static t_symbol *const s_attr_offset = gensym("attr_offset");
    if (!attr || !attr->o_messlist || ob_class(attr)->c_sym != s_attr_offset)
        return nullptr;
    return (const _attr_offset *)attr;
}

// The attribute a read of name reaches on the box when it is a plain field
// of the box: the kernel's offset attribute (a) of the type, with its own
// getter, no get filter, read from the box itself. False when the class or
// the box gave the attribute accessors of its own (or has none).
// A class without an "attr_gettarget" method reads every attribute from the
// box itself (own_target), which is then not asked.
bool plain_field(t_object *box, const _attr_offset *a, t_symbol *name, t_symbol *type, bool own_target)
{
    return a && a->attr.get == (method)attr_offset_get && !a->attr.filterget && !(a->attr.flags & ATTRFLAG_NOGET) &&
           a->attr.type == type && (own_target || object_attr_gettarget(box, name) == box);
}

// The font attributes of a class (or of a box with attributes of its own)
// as offset attributes, each null when it is not one.
struct FontAttrs {
    const _attr_offset *face = nullptr, *name = nullptr, *size = nullptr;
    bool own_target = false;   // the class has no "attr_gettarget" method
};

// The font attributes of a class, found once and kept on this thread
// until an attribute is stored in a class again: every box measured asks.
struct ClassFontAttrs {
    t_class *c = nullptr;
    const void *table = nullptr;   // the class's attribute table then
    long changes = -1;
    FontAttrs attrs;
};

thread_local ClassFontAttrs t_class_font;

struct FontSymbols {
    t_symbol *attributes = gensym("attributes"), *fontname = gensym("fontname"), *fontsize = gensym("fontsize"),
             *fontface = gensym("fontface"), *symbol = gensym("symbol"), *float64 = gensym("float64"),
             *chars = gensym("char"), *attr_gettarget = gensym("attr_gettarget");
};

const FontSymbols &font_symbols()
{
    static const FontSymbols symbols;
    return symbols;
}

const FontAttrs &class_font_attrs(t_class *c, const FontSymbols &s)
{
    ClassFontAttrs &kept = t_class_font;
    const long changes = class_attr_changes();
    if (kept.c != c || kept.table != c->c_attributes || kept.changes != changes)
        kept = {c,
                c->c_attributes,
                changes,
                {offset_attribute(class_attr_get(c, s.fontface)), offset_attribute(class_attr_get(c, s.fontname)),
                 offset_attribute(class_attr_get(c, s.fontsize)),
                 class_method(c, s.attr_gettarget) == (method)method_false}};
    return kept.attrs;
}

// The box's font read straight from its fields, as reading the three
// attributes gives it (a size is handed out as an atom's float); false
// when any of them is not a plain field.
bool font_from_fields(t_object *box, t_box_font *f)
{
    const FontSymbols &s = font_symbols();
    if (!box || !box->o_messlist)
        return false;
    // Without attributes of its own the box answers with its class's.
    t_object *own = nullptr;
    bool has_own = object_obex_lookup(box, s.attributes, &own) == ERR_NONE && own;
    FontAttrs own_attrs;
    if (has_own)
        own_attrs = {offset_attribute(object_attr_get(box, s.fontface)),
                     offset_attribute(object_attr_get(box, s.fontname)),
                     offset_attribute(object_attr_get(box, s.fontsize))};
    const FontAttrs &attrs = has_own ? own_attrs : class_font_attrs(ob_class(box), s);
    const bool own_target = attrs.own_target;
    if (!plain_field(box, attrs.face, s.fontface, s.chars, own_target) ||
        !plain_field(box, attrs.name, s.fontname, s.symbol, own_target) ||
        !plain_field(box, attrs.size, s.fontsize, s.float64, own_target))
        return false;
    const char *fields = (const char *)box;
    long v = (unsigned char)fields[attrs.face->offset];
    f->weight = v == 1 || v == 3;
    f->slant = v == 2 || v == 3;
    t_symbol *family = nullptr;
    std::memcpy(&family, fields + attrs.name->offset, sizeof family);
    f->family = family ? family->s_name : "";
    double points = 0;
    std::memcpy(&points, fields + attrs.size->offset, sizeof points);
    f->size = (t_atom_float)points;
    return true;
}

} // namespace

t_box_font jbox_font_of(t_object *box)
{
    t_box_font f;
    if (font_from_fields(box, &f))
        return f;
    jbox_fontface_to_weight_slant(box, &f.weight, &f.slant);
    t_symbol *name = object_attr_getsym(box, gensym("fontname"));
    f.family = name ? name->s_name : "";
    f.size = object_attr_getfloat(box, gensym("fontsize"));
    return f;
}

t_jfont *jbox_createfont(t_object *box)
{
    if (!box)
        return nullptr;
    t_box_font f = jbox_font_of(box);
    return jfont_create(f.family, (t_jgraphics_font_slant)f.slant, (t_jgraphics_font_weight)f.weight, f.size);
}
