// The sketch's text: set with the native text engine (Pango with cairo, over
// the program's font configuration) straight into the offscreen's pixels at
// the pen's projection, so that OpenGL's matrices, blending and depth do not
// touch it; measuring; and the font, size and alignment settings.
#include "jpatcherlib/graphics/gl/sketch_internal.h"

#include <cmath>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/native_libs_internal.h"
#include "jpatcherlib/graphics/text/jfont_internal.h"

namespace {

// The text engine's font for one message: a layout with the font at a
// pixel size and the text; not made when the name is empty or unknown.
class EngineFont {
public:
    EngineFont(t_symbol *name, long pixels, const char *text)
    {
        if (!name || !*name->s_name)
            return;   // no name: nothing to find, nothing posted
        const t_fontface &face = jfont_platform_match(name->s_name, false, false);
        if (!face.known) {
            // A name the configuration only substitutes is not this font.
            zun::error("atsufont_new: ATSUFindFontFromName failed");
            return;
        }
        const NativeText &pango = native_text();
        layout_ = pango.pango_layout_new(jfont_platform_context(false));
        if (!layout_) {
            zun::error("atsufont_new: ATSUCreateStyle failed");
            return;
        }
        PangoFontDescription *d = pango.pango_font_description_new();
        pango.pango_font_description_set_family_static(d, face.family.c_str());
        pango.pango_font_description_set_absolute_size(d, (double)std::max(1L, pixels) * PANGO_SCALE);
        pango.pango_layout_set_font_description(layout_, d);
        pango.pango_font_description_free(d);
        pango.pango_layout_set_text(layout_, text, -1);
    }
    ~EngineFont()
    {
        if (layout_)
            native_glib().g_object_unref(layout_);
    }
    EngineFont(const EngineFont &) = delete;
    EngineFont &operator=(const EngineFont &) = delete;

    PangoLayout *layout() const { return layout_; }

    // The ink's width plus the margin; 2 (4 supersampled) without a font.
    long width(bool supersampled) const
    {
        long w = 0;
        if (layout_) {
            PangoRectangle ink{}, logical{};
            native_text().pango_layout_get_extents(layout_, &ink, &logical);
            w = std::labs((long)std::lround((double)ink.width / PANGO_SCALE));
        }
        return w + 2 + (supersampled ? 2 : 0);
    }
    // The first line's ascent and descent in pixels.
    void line_metrics(double *ascent, double *descent) const
    {
        PangoRectangle ink{}, logical{};
        native_text().pango_layout_get_extents(layout_, &ink, &logical);
        *ascent = (double)native_text().pango_layout_get_baseline(layout_) / PANGO_SCALE;
        *descent = (double)logical.height / PANGO_SCALE - *ascent;
    }

private:
    PangoLayout *layout_ = nullptr;
};

const char *text_arg(long ac, const t_atom *av)
{
    return ac > 0 && av[0].a_type == ATOMTYPE_SYMBOL ? atom_getsym(av)->s_name : "";
}

long pixel_size(const t_sketch *x)
{
    return (long)x->fontsize * (sketch_supersampled(x) ? 2 : 1);
}

// Draws the layout with its baseline at (px, baseline) straight into the image.
void draw_into(t_sketch_native_image *image, const EngineFont &font, long px, long baseline, const float *rgb)
{
    const NativeText &pango = native_text();
    double ascent, descent;
    font.line_metrics(&ascent, &descent);
    cairo_surface_t *surface = pango.cairo_image_surface_create_for_data(
        (unsigned char *)sketch_native_image_getdata(image), CAIRO_FORMAT_ARGB32, (int)sketch_native_image_getwidth(image),
        (int)sketch_native_image_getheight(image), (int)sketch_native_image_getrowstride(image));
    cairo_t *cr = pango.cairo_create(surface);
    pango.cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], 1.0);
    pango.cairo_move_to(cr, (double)px, (double)baseline - ascent);
    pango.pango_cairo_show_layout(cr, font.layout());
    pango.cairo_destroy(cr);
    pango.cairo_surface_flush(surface);
    pango.cairo_surface_destroy(surface);
}

void sketch_text(t_sketch *x, t_symbol *, long ac, t_atom *av)
{
    sketch_glend(x);
    bool ss = sketch_supersampled(x);
    float screen[3];
    sketch_doworldtoscreen(x, x->pen, screen);
    double px = screen[0], py = screen[1];
    if (ss)
        px *= 2, py *= 2;
    GLfloat color[4] = {0, 0, 0, 1};
    glGetFloatv(GL_CURRENT_COLOR, color);
    EngineFont font(x->font, pixel_size(x), text_arg(ac, av));
    long w = font.width(ss);
    long drawx = (long)px;
    bool right = x->textalign_h == gensym("right"), center = x->textalign_h == gensym("center");
    if (right)
        drawx -= w;
    else if (center)
        drawx -= (long)((w + 0.5) * 0.5);
    else
        px += w;
    if (font.layout() && x->offscreen) {
        double ascent, descent, baseline = py;
        font.line_metrics(&ascent, &descent);
        if (x->textalign_v == gensym("top"))
            baseline += std::round(ascent);
        else if (x->textalign_v == gensym("center"))
            baseline += std::round((ascent + descent) / 2 - descent);
        draw_into(x->offscreen, font, drawx, (long)baseline, color);
        sketch_memory_to_gl(x, 0, 0, sketch_native_image_getwidth(x->offscreen),
                            sketch_native_image_getheight(x->offscreen));
    }
    if (ss)
        px *= 0.5, py *= 0.5;
    const float advanced[3] = {(float)px, (float)py, screen[2]};
    sketch_doscreentoworld(x, advanced, x->pen);
}

t_err sketch_gettextinfo(t_sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    bool ss = sketch_supersampled(x);
    EngineFont font(x->font, pixel_size(x), text_arg(ac, av));
    long w = font.width(ss);
    if (ss)
        w = (long)((w + 0.5) * 0.5);
    if (rv) {
        t_atom out[2];
        atom_setlong(out, w);
        atom_setlong(out + 1, (t_atom_long)x->fontsize);
        atom_setobj(rv, (t_object *)atomarray_new(2, out));
    }
    return ERR_NONE;
}

void sketch_textalign(t_sketch *x, t_symbol *, long ac, t_atom *av)
{
    if (ac > 0 && av[0].a_type == ATOMTYPE_SYMBOL)
        x->textalign_h = atom_getsym(av);
    if (ac > 1 && av[1].a_type == ATOMTYPE_SYMBOL)
        x->textalign_v = atom_getsym(av + 1);
}

void sketch_font(t_sketch *x, t_symbol *, long ac, t_atom *av)
{
    t_symbol *name = ac > 0 && av[0].a_type == ATOMTYPE_SYMBOL ? atom_getsym(av) : gensym("Sans Serif");
    // The old name of the default face, which the font aliases map.
    x->font = name == gensym("Sans Serif") ? gensym("Geneva") : name;
}

void sketch_fontsize(t_sketch *x, t_symbol *, long ac, t_atom *av)
{
    x->fontsize = ac > 0 ? (float)atom_getfloat(av) : 9.0f;
}

const t_sketch_message k_messages[] = {
    {"text", (method)sketch_text, ATOMTYPE_GIMME},
    {"textalign", (method)sketch_textalign, ATOMTYPE_GIMME},
    {"gettextinfo", (method)sketch_gettextinfo, ATOMTYPE_GIMMEBACK},
    {"font", (method)sketch_font, ATOMTYPE_GIMME},
    {"fontsize", (method)sketch_fontsize, ATOMTYPE_GIMME},
};

} // namespace

std::span<const t_sketch_message> sketch_text_messages(void)
{
    return k_messages;
}
