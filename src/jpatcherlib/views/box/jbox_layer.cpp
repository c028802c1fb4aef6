// Cached paint layers of boxes: the class "boxlayer" and the jbox_*_layer
// calls. The calls reach the layer table of the right component by asking
// the patcher view ("getboxlayer", "invalidateboxlayer",
// "invalidateallboxlayers", "removeboxlayer"); the view finds the box's
// component and answers from its table.
#include "jpatcherlib/views/box/jbox_layer.h"
#include "jpatcherlib/views/box/jbox_layer_internal.h"

#include <algorithm>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

namespace {

// Keeps a box's drawing as an image so that it is redrawn only when invalidated or when its pixel
// size changes. A paint starts the layer, draws if a context comes back, ends the layer and then
// paints it; a null context usually means the stored image still serves. The jbox_ calls look the
// layer up through the view and hand over to the boxlayer_ functions, which work on the layer
// directly. Zoom, size and the invalid flag in the layer tie these steps together.
t_class *s_boxlayer_class = nullptr;

void *boxlayer_new(t_symbol *name)
{
    auto *x = (t_boxlayer *)object_alloc(s_boxlayer_class);
    if (!x)
        return nullptr;
    x->name = name;
    // A new layer has no image, so its first start must draw.
    x->invalid = 1;
    return x;
}

void boxlayer_free(t_boxlayer *x)
{
    boxlayer_forget_pieces(x);
    if (x->context)
        jgraphics_destroy(x->context);
    if (x->surface)
        jgraphics_surface_destroy(x->surface);
    x->context = nullptr;
    x->surface = nullptr;
}

void boxlayer_invalidate(t_boxlayer *x)
{
    // Only marks the layer: the old image stays and can still be painted until the next start
    // replaces it.
    x->invalid = 1;
}

t_err view_answer(void *answer)
{
    // The view's reply is an error number carried in a pointer, so it is narrowed through a
    // pointer-sized integer.
    return (t_err)(t_ptr_int)answer;
}

// Asks the view, or every view of the box's patcher when view is null; the
// last view's answer, 0 when there was none.
template <typename Ask> t_err ask_views(t_object *box, t_object *view, Ask ask)
{
    if (view)
        return ask(view);
    t_err answer = 0;
    for (t_object *v = jpatcher_get_firstview(jbox_get_patcher((t_jbox *)box)); v; v = patcherview_get_nextview(v))
        answer = ask(v);
    return answer;
}

} // namespace

void boxlayer_initclass(void)
{
    if (s_boxlayer_class)
        return;
    t_class *c = class_new("boxlayer", (method)boxlayer_new, (method)boxlayer_free, sizeof(t_boxlayer), nullptr,
                           ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)boxlayer_invalidate, "invalidate", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    for (const char *name : {"invalidateboxlayer", "invalidateallboxlayers", "removeboxlayer", "getboxlayer"})
        gensym(name);
    s_boxlayer_class = c;
}

t_boxlayer *jbox_get_layer(t_object *box, t_object *view, t_symbol *name)
{
    if (!box || !view || !name)
        return nullptr;
    static t_symbol *getboxlayer = gensym("getboxlayer");   // asked at every start and paint of a layer
    return (t_boxlayer *)object_method(view, getboxlayer, box, name);
}

t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width, double height)
{
    t_boxlayer *layer = jbox_get_layer(box, view, name);
    return layer ? boxlayer_start(layer, box, view, width, height) : nullptr;
}

t_jgraphics *boxlayer_start(t_boxlayer *layer, t_object *box, t_object *view, double width, double height)
{
    if (width == 0 || height == 0) {
        t_rect r = {};
        jbox_get_rect_for_view((t_jbox *)box, view, &r);
        if (width == 0)
            width = r.width;
        if (height == 0)
            height = r.height;
    }
    layer->zoom = patcherview_get_zoomfactor(view);
    // The image's zoom is capped to bound its memory, and the true zoom is kept beside it so that
    // boxlayer_paint() knows when to stretch.
    layer->imageZoom = std::min(layer->zoom, k_boxlayer_maxzoom);
    // Fractions of a pixel are cut off: below the cap, 100.5 by 20 at zoom 1.5 gives 150 by 30.
    long pw = (long)(width * layer->imageZoom), ph = (long)(layer->imageZoom * height);
    if (!layer->invalid) {
        if (layer->surface && jgraphics_image_surface_get_width(layer->surface) == pw &&
            jgraphics_image_surface_get_height(layer->surface) == ph)
            return nullptr;
        // Set before the old image goes, so that if no new one can be made the layer remains
        // invalid and the next start tries again.
        layer->invalid = 1;
    }
    // A context is still here if an earlier start was never ended; it draws into the surface, so
    // it goes first.
    if (layer->context)
        jgraphics_destroy(layer->context);
    boxlayer_forget_pieces(layer);
    if (layer->surface)
        jgraphics_surface_destroy(layer->surface);
    layer->context = nullptr;
    // An empty size gets no surface; start then returns null and boxlayer_paint() answers -1.
    layer->surface = pw > 0 && ph > 0 ? jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, pw, ph) : nullptr;
    if (!layer->surface)
        return nullptr;
    layer->width = width;
    layer->height = height;
    // Cleared at the start rather than the end, so an invalidation that arrives while the box is
    // drawing survives and causes another redraw.
    layer->invalid = 0;
    layer->context = jgraphics_create_zoomed(layer->surface, layer->imageZoom);
    return layer->context;
}

bool boxlayer_wants_drawing(t_boxlayer *layer, t_object *view, double width, double height)
{
    // Tests without changing the layer. Unlike boxlayer_start(), a width or height of 0 is not
    // replaced by the box's size and makes the answer true.
    double zoom = std::min(patcherview_get_zoomfactor(view), k_boxlayer_maxzoom);
    long pw = (long)(width * zoom), ph = (long)(zoom * height);
    // A changed zoom counts even when the capped pixel size is the same, because only a start
    // updates layer->zoom, which painting relies on.
    return layer->invalid || !layer->surface || layer->zoom != patcherview_get_zoomfactor(view) ||
           jgraphics_image_surface_get_width(layer->surface) != pw ||
           jgraphics_image_surface_get_height(layer->surface) != ph;
}

t_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name)
{
    t_boxlayer *layer = jbox_get_layer(box, view, name);
    return layer ? boxlayer_end(layer) : -1;
}

t_err boxlayer_end(t_boxlayer *layer)
{
    // No context means that start returned null or the layer was already ended.
    if (!layer->context)
        return -1;
    jgraphics_destroy(layer->context);
    layer->context = nullptr;
    // The copy method matters only for an image painted pixel for pixel, the same test that
    // boxlayer_paint() makes.
    if (layer->imageZoom == layer->zoom)
        boxlayer_choose_copy(layer);
    return 0;
}

t_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y)
{
    t_boxlayer *layer = jbox_get_layer(box, view, name);
    t_jgraphics *g = patcherview_get_jgraphics(view);
    return layer && g ? boxlayer_paint(layer, g, x, y) : -1;
}

t_err boxlayer_paint(t_boxlayer *layer, t_jgraphics *g, double x, double y)
{
    if (!layer->surface)
        return -1;
    if (layer->imageZoom == layer->zoom) {
        // A move by nothing leaves the matrix as it is: layers are mostly
        // painted at the box's own corner.
        bool moved = x != 0 || y != 0;
        if (moved)
            jgraphics_translate(g, x, y);
        boxlayer_copy_image(layer, g);
        // Moves back so the caller's matrix is as it was.
        if (moved)
            jgraphics_translate(g, -x, -y);
        return 0;
    }
    // Above the cap the image is stretched: the source is in image pixels, the destination in the
    // units the layer's width and height were given in.
    t_rect source = {0, 0, layer->imageZoom * layer->width, layer->imageZoom * layer->height};
    t_rect destination = {x, y, layer->width, layer->height};
    jgraphics_image_surface_draw(g, layer->surface, source, destination);
    return 0;
}

t_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name)
{
    if (!box)
        return -1;
    // A null view reaches every view of the patcher and a null name every layer of the box; with
    // no view at all the answer is 0.
    return ask_views(box, view, [&](t_object *v) {
        if (name)
            return view_answer(object_method(v, gensym("invalidateboxlayer"), box, name));
        return view_answer(object_method(v, gensym("invalidateallboxlayers"), box));
    });
}

t_err jbox_remove_layer(t_object *box, t_object *view, t_symbol *name)
{
    if (!box)
        return -1;
    return ask_views(box, view,
                     [&](t_object *v) { return view_answer(object_method(v, gensym("removeboxlayer"), box, name)); });
}
