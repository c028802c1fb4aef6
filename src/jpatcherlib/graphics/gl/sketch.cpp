// The sketch object: an offscreen OpenGL drawing driven by messages. Each
// instance owns a native image and a context drawing into it; clients send
// messages that mirror OpenGL calls and fetch the image with "getoffscreen".
// This file holds the class, its attributes, rebuilding and freeing,
// context switching, the standard views and the GL error report.
#include "jpatcherlib/graphics/gl/sketch_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Messages and attribute setters act on a sketch whose image and GL context are built and freed
// together. Attributes that affect the buffers funnel into sketch_rebuild, which discards the old
// pair, makes a new one and applies the stored view, so changing one erases the drawing. The
// current context is shared by all sketches: code that only borrows it saves the previous one and
// puts it back, while the view messages leave their own sketch current. Before the image's memory
// is read, glFinish must run in that sketch's context.
t_class *s_sketch_class = nullptr;

// Limits for the sides given at creation, before supersampling: a side of 2048 becomes 4096 pixels
// in the image when supersampled.
constexpr long k_min_side = 8, k_max_side = 2048, k_default_side = 32;

void report_error_code(const char *label, GLenum e)
{
    char prefix[256];
    // A long label is cut to fit the buffer, never written past it.
    snprintf(prefix, sizeof prefix, "sketch - %s:", label);
    switch (e) {
    case GL_INVALID_ENUM:
        zun::error("%s: GL Error: Invalid enumeration", prefix);
        break;
    case GL_INVALID_VALUE:
        zun::error("%s: GL Error: Invalid value", prefix);
        break;
    case GL_INVALID_OPERATION:
        zun::error("%s: GL Error: Invalid operation", prefix);
        break;
    case GL_STACK_OVERFLOW:
        zun::error("%s: GL Error: Stack overflow", prefix);
        break;
    case GL_STACK_UNDERFLOW:
        zun::error("%s: GL Error: Stack underflow", prefix);
        break;
    case GL_OUT_OF_MEMORY:
        zun::error("%s: GL Error: Out of memory", prefix);
        break;
    // Codes without a case of their own are printed in decimal and hex so that they can still be
    // looked up.
    default:
        zun::error("%s: GL Error: %d, hex %x", prefix, (int)e, (unsigned)e);
        break;
    }
}

// The texture, its staging buffer, the context and the image, in that order.
void release_offscreen(t_sketch *x)
{
    sketch_stroke_drop(x);
    if (x->hastexture) {
        // A texture name means something only in its own context, so that context is made current
        // for the deletion. The previous one then returns, unless it is this sketch's own, which
        // is about to be destroyed; null is recorded instead.
        t_sketch_context *previous = sketch_getcontext_sys();
        sketch_setcontext(x);
        glDeleteTextures(1, &x->texture);
        sketch_gl_report_error("glDeleteTextures");
        sketch_setcontext_sys(previous == x->context ? nullptr : previous);
    }
    x->hastexture = 0;
    x->texture = 0;
    x->texwidth = x->texheight = 0;
    sysmem_freeptr((char *)x->texbuffer);
    x->texbuffer = nullptr;
    // The context goes before the image because it renders directly into the image's buffer.
    sketch_destroy_context(x->context);
    x->context = nullptr;
    sketch_native_image_free(x->offscreen);
    x->offscreen = nullptr;
}

// Sets the whole fixed-function state for a view and clears the image: mode 1 is perspective with
// depth test and lighting, mode 2 orthographic with both, any other value flat and orthographic
// without them. Anything drawn before is lost.
void apply_view(t_sketch *x, t_atom_long mode)
{
    sketch_setcontext(x);
    // Stored so that a later rebuild comes back in the view last chosen, even when a message
    // rather than the attribute chose it.
    x->defaultmode = mode;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    sketch_gl_report_error("sketch poly_mode");
    // A supersampled image has twice the pixels per side, so points and lines are doubled to keep
    // their apparent thickness.
    GLfloat unit = sketch_supersampled(x) ? 2.0f : 1.0f;
    glPointSize(unit);
    glLineWidth(unit);
    sketch_gl_report_error("pointsize/linewidth");
    if (mode == 1 || mode == 2)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    sketch_gl_report_error("depthtest");
    glDisable(GL_FOG);
    sketch_gl_report_error("fog");
    // The wrap and filter settings go to whichever texture is bound now, which is the default one
    // in a fresh context. Texturing itself ends up off.
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glDisable(GL_TEXTURE_2D);
    sketch_gl_report_error("texture");
    glColor4fv(x->color);
    glShadeModel(GL_SMOOTH);
    if (mode == 1 || mode == 2) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        // With lighting on, the colour set by glColor is ignored unless colour material is
        // enabled, so the colour is also given as the material.
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, x->color);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, x->color);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_NORMALIZE);
    }
    sketch_gl_report_error("lighting/shading");
    // The cast keeps the ratio from truncating. A 200 by 100 sketch gives 2, so the orthographic
    // view spans -2 to 2 across and -1 to 1 up.
    double a = (double)x->width / (double)x->height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // From the eye at z = 2, a 53 degree angle shows about 2 * tan(26.5 degrees) = 0.997 above and
    // below the centre at z = 0, so that plane nearly matches the orthographic scale. The
    // orthographic depth range, seen from the same eye, covers z from 3 down to -98.
    if (mode == 1)
        gluPerspective(53.0, a, 0.1, 100.0);
    else
        glOrtho(-a, a, -1.0, 1.0, -1.0, 100.0);
    // The modelview matrix stays selected on leaving, so later transforms apply to the model and
    // not to the projection.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 2, 0, 0, 0, 0, 1, 0);
    sketch_gl_report_error("camera/view/lookat");
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The image holds the cleared view at once, for readers of its memory.
    glFinish();
}

// Replaces image and context, then applies the stored view. The drawing, the texture and all GL
// state are lost; the sketch's own fields, such as size and colour, carry over. On failure the
// sketch lives on with a null context, and possibly a null image, which other methods must expect.
void sketch_rebuild(t_sketch *x)
{
    // This also nulls both pointers, so a step that fails below leaves null and not a stale
    // pointer.
    release_offscreen(x);
    long scale = sketch_supersampled(x) ? 2 : 1;
    // A supersampled 100 by 50 sketch gets a 200 by 100 image; width and height themselves stay
    // unscaled.
    x->offscreen = sketch_native_image_new(x->width * scale, x->height * scale);
    if (!x->offscreen) {
        zun::error("sketch: could not create offscreen");
    } else {
        t_sketch_context_request request{(x->depthbuffer == 1 ? SKETCH_CONTEXT_DEPTH : 0) |
                                             (x->quality > 0 ? SKETCH_CONTEXT_SOFTWARE : 0),
                                         0, 0};
        x->context = sketch_create_context(x->offscreen, &request);
    }
    if (!x->context) {
        zun::error("sketch: could not create context");
        return;
    }
    apply_view(x, x->defaultmode);
}

// No arguments count as 0, and any non-zero value becomes 1, so a stored flag can be compared
// directly.
t_atom_long as_flag(long ac, t_atom *av)
{
    return ac > 0 && atom_getlong(av) != 0 ? 1 : 0;
}

// ---- Attributes.

t_err sketch_size_set(t_sketch *x, void *attr, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_INVALID_PTR;
    x->width = atom_getlong(av);
    // A single value makes a square: 64 alone gives 64 by 64.
    x->height = ac > 1 ? atom_getlong(av + 1) : x->width;
    sketch_rebuild(x);
    return ERR_NONE;
}

t_err sketch_fsaa_set(t_sketch *x, void *attr, long ac, t_atom *av)
{
    x->fsaa = as_flag(ac, av);
    // While nofsaa is set the new value is only recorded, sparing the drawing; sketch_nofsaa
    // rebuilds when it is lifted and picks the value up.
    if (!x->nofsaa)
        sketch_rebuild(x);
    return ERR_NONE;
}

// Reports whether the sketch is supersampled in effect, which can differ from the fsaa value last
// set.
t_err sketch_fsaa_get(t_sketch *x, void *attr, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_OUT_OF_MEM;
    atom_setlong(*av, sketch_supersampled(x) ? 1 : 0);
    *ac = 1;
    return ERR_NONE;
}

t_err sketch_depthbuffer_set(t_sketch *x, void *attr, long ac, t_atom *av)
{
    x->depthbuffer = as_flag(ac, av);
    // Depth bits are fixed when a context is created, so the change needs a new one.
    sketch_rebuild(x);
    return ERR_NONE;
}

t_err sketch_quality_set(t_sketch *x, void *attr, long ac, t_atom *av)
{
    x->quality = as_flag(ac, av);
    sketch_rebuild(x);
    return ERR_NONE;
}

t_err sketch_defaultmode_set(t_sketch *x, void *attr, long ac, t_atom *av)
{
    if (ac > 0 && av)
        x->defaultmode = atom_getlong(av);
    // The view is applied as the last step of the rebuild, so the new mode shows at once on a
    // cleared image.
    sketch_rebuild(x);
    return ERR_NONE;
}

// ---- The object's own messages.

t_sketch_native_image *sketch_getoffscreen(t_sketch *x)
{
    t_sketch_context *previous = sketch_getcontext_sys();
    sketch_setcontext(x);
    glFinish();
    sketch_setcontext_sys(previous);
    return x->offscreen;
}

void sketch_nofsaa(t_sketch *x, long v)
{
    t_atom_long flag = v != 0 ? 1 : 0;
    // An unchanged flag must not rebuild, since that would erase the drawing. The value is reduced
    // to 0 or 1 first, so 5 after 1 counts as unchanged.
    if (flag == x->nofsaa)
        return;
    x->nofsaa = flag;
    sketch_rebuild(x);
}

void sketch_default2d(t_sketch *x, t_symbol *s, long ac, t_atom *av)
{
    apply_view(x, 0);
}

void sketch_default3d(t_sketch *x, t_symbol *s, long ac, t_atom *av)
{
    apply_view(x, 1);
}

void sketch_ortho3d(t_sketch *x, t_symbol *s, long ac, t_atom *av)
{
    apply_view(x, 2);
}

void sketch_setcontext_msg(t_sketch *x, t_symbol *s, long ac, t_atom *av)
{
    sketch_setcontext(x);
}

void sketch_restorecontext(t_sketch *x, t_symbol *s, long ac, t_atom *av)
{
}

// The messages of the sketch in binding order, up to the strokes; the
// names of families not built yet keep their places.
const t_sketch_message k_own_messages[] = {
    {"getoffscreen", (method)sketch_getoffscreen, ATOMTYPE_CANT},
    {"getnative", (method)sketch_getoffscreen, ATOMTYPE_CANT},
    {"nofsaa", (method)sketch_nofsaa, ATOMTYPE_CANT},
    {"default2d", (method)sketch_default2d, ATOMTYPE_GIMME},
    {"default3d", (method)sketch_default3d, ATOMTYPE_GIMME},
    {"ortho3d", (method)sketch_ortho3d, ATOMTYPE_GIMME},
    {"setcontext", (method)sketch_setcontext_msg, ATOMTYPE_GIMME},
    {"restorecontext", (method)sketch_restorecontext, ATOMTYPE_GIMME},
    // Projections, then pen, shapes and text, from their families.
    {"worldtoscreen", nullptr, ATOMTYPE_GIMMEBACK},
    {"screentoworld", nullptr, ATOMTYPE_GIMMEBACK},
    {"depthatpixel", nullptr, ATOMTYPE_GIMMEBACK},
    {"move", nullptr, ATOMTYPE_GIMME},
    {"moveto", nullptr, ATOMTYPE_GIMME},
    {"point", nullptr, ATOMTYPE_GIMME},
    {"line", nullptr, ATOMTYPE_GIMME},
    {"lineto", nullptr, ATOMTYPE_GIMME},
    {"linesegment", nullptr, ATOMTYPE_GIMME},
    {"quad", nullptr, ATOMTYPE_GIMME},
    {"framequad", nullptr, ATOMTYPE_GIMME},
    {"tri", nullptr, ATOMTYPE_GIMME},
    {"frametri", nullptr, ATOMTYPE_GIMME},
    {"shapeorient", nullptr, ATOMTYPE_GIMME},
    {"shapeslice", nullptr, ATOMTYPE_GIMME},
    {"shapeprim", nullptr, ATOMTYPE_GIMME},
    {"circle", nullptr, ATOMTYPE_GIMME},
    {"framecircle", nullptr, ATOMTYPE_GIMME},
    {"ellipse", nullptr, ATOMTYPE_GIMME},
    {"frameellipse", nullptr, ATOMTYPE_GIMME},
    {"sphere", nullptr, ATOMTYPE_GIMME},
    {"cylinder", nullptr, ATOMTYPE_GIMME},
    {"torus", nullptr, ATOMTYPE_GIMME},
    {"cube", nullptr, ATOMTYPE_GIMME},
    {"plane", nullptr, ATOMTYPE_GIMME},
    {"roundedplane", nullptr, ATOMTYPE_GIMME},
    {"text", nullptr, ATOMTYPE_GIMME},
    {"textalign", nullptr, ATOMTYPE_GIMME},
    {"gettextinfo", nullptr, ATOMTYPE_GIMMEBACK},
    {"font", nullptr, ATOMTYPE_GIMME},
    {"fontsize", nullptr, ATOMTYPE_GIMME},
};

// Pixels, after the strokes.
const t_sketch_message k_pixel_messages[] = {
    {"copypixels", nullptr, ATOMTYPE_GIMME},
    {"getpixel", nullptr, ATOMTYPE_GIMMEBACK},
    {"setpixel", nullptr, ATOMTYPE_GIMME},
};

// The function of a name the families bind.
method family_method(const char *name)
{
    // The lists are searched in the order pixels, shapes, text, and the first match wins.
    for (auto family : {sketch_pixel_messages(), sketch_shape_messages(), sketch_text_messages()})
        for (const t_sketch_message &m : family)
            if (!strcmp(m.name, name))
                return m.fn;
    return nullptr;
}

// An entry's own function comes first, then one found by name in the families. A name with neither
// is left unbound, so a placeholder row only fixes the position at which its message is added.
void bind_messages(t_class *c, std::span<const t_sketch_message> messages)
{
    for (const t_sketch_message &m : messages)
        if (method fn = m.fn ? m.fn : family_method(m.name))
            class_addmethod(c, fn, m.name, m.type, 0);
}

// The attribute reads and writes the field at the given byte offset as a long, so the field's type
// must agree. A size above 1 covers that many consecutive values.
void add_attribute(t_class *c, const char *name, method get, method set, long offset, long size = 1)
{
    t_attr *a = size > 1 ? attr_offset_array_new(name, gensym("long"), size, 0, get, set, 0, offset)
                         : attr_offset_new(name, gensym("long"), 0, get, set, offset);
    class_addattr(c, (t_object *)a);
}

} // namespace

void sketch_init(void)
{
    // Repeated calls return here, so the class is built and registered once.
    if (s_sketch_class)
        return;
    sketch_sym_init();
    sketch_sys_init();
    t_class *c = class_new("sketch", (method)sketch_new, (method)sketch_free, sizeof(t_sketch), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, offsetof(t_sketch, s_obex));
    // Two values starting at width: height must directly follow width in t_sketch.
    add_attribute(c, "size", nullptr, (method)sketch_size_set, offsetof(t_sketch, width), 2);
    add_attribute(c, "fsaa", (method)sketch_fsaa_get, (method)sketch_fsaa_set, offsetof(t_sketch, fsaa));
    add_attribute(c, "depthbuffer", nullptr, (method)sketch_depthbuffer_set, offsetof(t_sketch, depthbuffer));
    add_attribute(c, "quality", nullptr, (method)sketch_quality_set, offsetof(t_sketch, quality));
    add_attribute(c, "defaultmode", nullptr, (method)sketch_defaultmode_set, offsetof(t_sketch, defaultmode));
    bind_messages(c, k_own_messages);
    bind_messages(c, sketch_stroke_messages());
    bind_messages(c, k_pixel_messages);
    bind_messages(c, sketch_gl_messages());
    class_register(gensym("nobox"), c);
    s_sketch_class = c;
    sketch_image_init();
    sketch_stroke_init();
}

void *sketch_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = (t_sketch *)object_alloc(s_sketch_class);
    if (!x)
        return nullptr;
    t_atom_long w = k_default_side, h = k_default_side;
    atom_arg_getlong(&w, 0, ac, av);
    atom_arg_getlong(&h, 1, ac, av);
    // Arguments are clamped, not refused: 4000 and 4 give 2048 by 8.
    x->width = std::clamp<t_atom_long>(w, k_min_side, k_max_side);
    x->height = std::clamp<t_atom_long>(h, k_min_side, k_max_side);
    // The handles here, and the texture and stroke fields further down, must be empty before
    // sketch_rebuild, because it begins by releasing whatever they hold.
    x->offscreen = nullptr;
    x->context = nullptr;
    x->defaultmode = 0;
    x->depthbuffer = 1;
    x->fsaa = 1;
    x->nofsaa = 0;
    x->quality = 0;
    const float black[4] = {0, 0, 0, 1};
    std::copy(black, black + 4, x->color);
    std::fill(x->pen, x->pen + 3, 0.0f);
    std::fill(x->shapeorient, x->shapeorient + 3, 0.0f);
    std::fill(x->shapeslice, x->shapeslice + 4, 40);
    x->shapeprim = GL_QUAD_STRIP;
    x->inbegin = 0;
    x->font = gensym("Geneva");
    x->fontsize = 9.0f;
    x->textalign_h = gensym("left");
    x->textalign_v = gensym("bottom");
    x->hastexture = 0;
    x->texture = 0;
    x->texwidth = x->texheight = 0;
    x->texbuffer = nullptr;
    x->stroke = nullptr;
    // The object is returned even if this fails, so a new sketch may have no context.
    sketch_rebuild(x);
    return x;
}

void sketch_free(t_sketch *x)
{
    release_offscreen(x);
}

void sketch_setcontext(t_sketch *x)
{
    sketch_setcontext_sys(x->context);
}

// Compares the recorded context first, since switching binds the image's buffer again each time.
void sketch_enforcecontext(t_sketch *x)
{
    if (sketch_getcontext_sys() != x->context)
        sketch_setcontext(x);
}

// Closes an open primitive, if there is one, and completes the drawing. glEnd without a glBegin is
// a GL error, hence the test, and glFinish is not allowed between the two, hence the order.
void sketch_glend(t_sketch *x)
{
    sketch_enforcecontext(x);
    if (x->inbegin)
        glEnd();
    glFinish();
    x->inbegin = 0;
}

// Completes pending drawing so that the image's memory can be used directly. It does nothing
// inside an open primitive, where glFinish is not allowed, or without a context.
void sketch_memory_settle(t_sketch *x)
{
    if (x->inbegin || !x->context)
        return;
    t_sketch_context *previous = sketch_getcontext_sys();
    sketch_setcontext(x);
    glFinish();
    sketch_setcontext_sys(previous);
}

// Draws a rectangle of the image's own memory back through GL, for pixels written there directly.
// Coordinates are image pixels with y down from the top, and parts outside the image are clipped
// away.
void sketch_memory_to_gl(t_sketch *x, long px, long py, long width, long height)
{
    if (x->inbegin || !x->context || !x->offscreen)
        return;
    long iw = sketch_native_image_getwidth(x->offscreen), ih = sketch_native_image_getheight(x->offscreen);
    // With px = -10 and width = 50, x0 is 0 and x1 is 40: the hidden part shortens the rectangle
    // and does not shift it.
    long x0 = std::max(0L, px), y0 = std::max(0L, py);
    long x1 = std::min(iw, px + width), y1 = std::min(ih, py + height);
    if (x0 >= x1 || y0 >= y1)
        return;
    t_sketch_context *previous = sketch_getcontext_sys();
    sketch_setcontext(x);
    // The bytes as they are: no blending, test, texture or mask between.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP,
                       GL_DITHER, GL_FOG, GL_TEXTURE_2D, GL_LIGHTING})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelZoom(1.0f, -1.0f);   // the image's rows go down from the top
    // GL counts the row length in pixels, and a pixel here is 4 bytes: a stride of 256 bytes gives
    // 64. Without it, a clipped rectangle would be read as if its rows were packed together.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(sketch_native_image_getrowstride(x->offscreen) / 4));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Window positions count up from the bottom: in an image 100 high, y0 = 10 starts at 90, and
    // the negative zoom draws downward from there. glWindowPos also bypasses the matrices, so the
    // current view has no effect.
    glWindowPos2i((GLint)x0, (GLint)(ih - y0));
    auto *data = (const unsigned char *)sketch_native_image_getdata(x->offscreen) +
                 y0 * sketch_native_image_getrowstride(x->offscreen) + 4 * x0;
    // The format reads each pixel as a 32-bit word with alpha in the top byte and blue in the
    // lowest.
    glDrawPixels((GLsizei)(x1 - x0), (GLsizei)(y1 - y0), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, data);
    // Pixel store settings are client state, which glPopAttrib does not restore, so the row length
    // is reset by hand. The alignment of 4 is already GL's default.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Brings back the disabled tests, the colour mask, the pixel zoom and the raster position.
    glPopAttrib();
    sketch_gl_report_error("copy to the renderer");
    sketch_setcontext_sys(previous);
}

void sketch_gl_report_error(const char *label)
{
    // Reading the error also clears it. It may stem from any GL call since the last check, so the
    // label tells where it was noticed, not necessarily where it arose.
    GLenum e = glGetError();
    if (e != GL_NO_ERROR)
        report_error_code(label, e);
}
