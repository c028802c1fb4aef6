// Box components: life cycle, the owner's notifications, the layer table
// and the paint road (the margin on whole pixels, a drawing context per
// paint registered with the view, cached background and frame, the class's
// drawing clipped to the box, rings and marks).
#include "jpatcherlib/views/box/BoxComponent.h"

#include <cmath>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/box/jbox_hittest.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/box/BoxComponentOwner.h"
#include "jpatcherlib/views/box/ComponentImageCache.h"
#include "jpatcherlib/views/box/TextfieldComponent.h"
#include "jpatcherlib/views/view/ZoomController.h"
#include "jpatcherlib/views/box/jbox_layer.h"
#include "jpatcherlib/views/box/jbox_layer_internal.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

namespace {

bool s_specialHitTestMode = false;

t_symbol *sym_bglayer()
{
    static t_symbol *s = gensym("#bglayer");
    return s;
}

t_symbol *sym_framelayer()
{
    static t_symbol *s = gensym("#framelayer");
    return s;
}

// Calls the box class's method of that name with (box, view), when it has one.
bool call_box_method(t_jbox *box, const char *name, t_object *view)
{
    method m = object_getmethod(box, gensym(name));
    if (!m)
        return false;
    ((void (*)(t_jbox *, t_object *))m)(box, view);
    return true;
}

t_jrgba toolkit_colour(juce::Colour c, double alpha)
{
    t_jrgba rgba = jrgba_from_juce_color(c);
    rgba.alpha = alpha;
    return rgba;
}

void rounded(t_jgraphics *g, double x, double y, double w, double h, double corner)
{
    jgraphics_rectangle_rounded(g, x, y, w, h, corner, corner);
}

void stroke_rounded(t_jgraphics *g, const t_rect &r, double corner, const t_jrgba &colour, double width)
{
    jgraphics_set_source_jrgba(g, &colour);
    jgraphics_set_line_width(g, width);
    rounded(g, r.x, r.y, r.width, r.height, corner);
    jgraphics_stroke(g);
}

t_jrgba patcher_colour(t_jbox *box, const char *name)
{
    t_jrgba c = {0, 0, 0, 1};
    object_attr_getjrgba(jbox_get_patcher(box), gensym(name), &c);
    return c;
}

} // namespace

// What both paints work with: the margin on whole pixels, the box rectangle
// and draw parameters, the view's modes, and the context registered with
// the view once something draws with it (most paints of a frame need none).
struct BoxComponent::PaintSetup {
    juce::Graphics &graphics;
    t_object *view;
    int a;                          // the margin in pixels
    double m;                       // the margin in canvas units that gives a whole pixels
    juce::AffineTransform device;   // the context's: the box's top-left at (0, 0)
    t_rect r;                       // the box rectangle for the view
    t_jboxdrawparams p;
    bool locked;
    bool presentation;
    bool inside;                    // what is drawn stays inside the bounds (clipped)
    t_jgraphics *g = nullptr;       // made by context()
};

BoxComponent::BoxComponent(BoxComponentOwner *o, t_jbox *b)
    : SelectableComponent(o->getZoomController()), owner(o), box(b)
{
    sym_bglayer();
    sym_framelayer();
    setRecipientComponent(this);
    if (box->b_opaque)
        setOpaque(true);
    if (box->b_useimagebuffer)
        ComponentImageCache::setBuffered(*this, true);
    getProperties().set(PROP_SELECTED, false);
    getProperties().set(PROP_BOXCOMPONENT, true);
    if (t_object *field = jbox_get_textfield(box)) {
        textfieldComponent = new TextfieldComponent(this, field);   // a child, deleted with the others
        textfieldComponent->setUndoSupport(object_attr_getlong(field, gensym("editwhenunlocked")) != 0);
        addAndMakeVisible(textfieldComponent);
        textfieldComponent->updateComponentBounds();
    }
    notify_locked(patcherview_get_locked(owner->getPatcherView()) != 0);
    startEvents();
}

BoxComponent::~BoxComponent()
{
    stopEvents();
    invalidateFrame();
    if (layers)
        object_free(layers);
    layers = nullptr;
    if (selectionPath)
        jgraphics_path_destroy(selectionPath);
    if (t_object *view = owner->getPatcherView())
        call_box_method(box, "freepatcherview", view);
    containedComponent = nullptr;   // a child: deleted with the others
}

void BoxComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    t_object *view = owner->getPatcherView();
    forgetRectForView();
    t_rect r = rectForView(view, patcherview_get_presentation(view) != 0);
    double m = getMargin();
    x = r.x - m;
    y = r.y - m;
    width = r.width + 2 * m;
    height = r.height + 2 * m;
}

t_symbol *BoxComponent::getType()
{
    return gensym("box");
}

bool BoxComponent::canSelect()
{
    return owner->getCurrentEditBox() != this;
}

t_rect BoxComponent::rectForView(t_object *view, bool presentation)
{
    if (!viewRectKnown || viewRectPresentation != presentation) {
        jbox_get_rect_for_view(box, view, &viewRect);
        viewRectKnown = true;
        viewRectPresentation = presentation;
    }
    return viewRect;
}

void BoxComponent::forgetRectForView()
{
    viewRectKnown = false;
}

// ---- Layers.

t_boxlayer *BoxComponent::getLayer(t_symbol *name, bool create)
{
    if (!name)
        return nullptr;
    if (!layers)
        layers = hashtab_new(0);
    t_object *layer = nullptr;
    if (hashtab_lookup(layers, name, &layer) == 0 && layer)
        return (t_boxlayer *)layer;
    if (!create)
        return nullptr;
    layer = (t_object *)object_new(gensym("nobox"), gensym("boxlayer"), name);
    if (layer)
        hashtab_store(layers, name, layer);
    return (t_boxlayer *)layer;
}

t_err BoxComponent::invalidateLayer(t_symbol *name)
{
    t_boxlayer *layer = getLayer(name, false);
    if (!layer)
        return -1;
    object_method(layer, gensym("invalidate"));
    return 0;
}

void BoxComponent::invalidateAllLayers()
{
    // One call a layer rather than the table's variadic forwarder, which
    // reads as many argument words as a method may take.
    if (layers)
        hashtab_objfunall(layers, [](t_object *layer, void *) { object_method(layer, gensym("invalidate")); },
                          nullptr);
}

t_err BoxComponent::removeLayer(t_symbol *name)
{
    if (!layers)
        return -1;
    return hashtab_delete(layers, name);
}

// ---- Repainting.

void BoxComponent::invalidateBG()
{
    jbox_invalidate_layer((t_object *)box, owner->getPatcherView(), sym_bglayer());
}

void BoxComponent::invalidateFrame()
{
    t_object *view = owner->getPatcherView();
    jbox_invalidate_layer((t_object *)box, view, sym_framelayer());
    jbox_invalidate_layer((t_object *)box, view, sym_bglayer());
}

void BoxComponent::invalidateBGIfChanged(const t_jboxdrawparams &p)
{
    if (jrgba_compare(&p.d_boxfillcolor, &bgParams.d_boxfillcolor) && p.d_cornersize == bgParams.d_cornersize)
        return;
    invalidateBG();
    bgParams.d_boxfillcolor = p.d_boxfillcolor;
    bgParams.d_cornersize = p.d_cornersize;
}

void BoxComponent::invalidateFrameIfChanged(const t_jboxdrawparams &p)
{
    if (jrgba_compare(&p.d_bordercolor, &frameParams.d_bordercolor) &&
        p.d_borderthickness == frameParams.d_borderthickness && p.d_cornersize == frameParams.d_cornersize)
        return;
    invalidateFrame();
    frameParams.d_bordercolor = p.d_bordercolor;
    frameParams.d_borderthickness = p.d_borderthickness;
    frameParams.d_cornersize = p.d_cornersize;
}

bool BoxComponent::shouldCacheFrameToLayer(const t_jboxdrawparams &p)
{
    return p.d_borderthickness > 0 && p.d_bordercolor.alpha > 0;
}

void BoxComponent::repaintCanvasInset(double inset)
{
    double zoom = getZoomController() ? getZoomController()->getZoomFactor() : 1.0;
    int i = (int)(getMargin() * zoom) + (int)(zoom * inset);
    repaint(i, i, getWidth() - 2 * i, getHeight() - 2 * i);
}

void BoxComponent::setFileDragHighlight(bool on)
{
    if (fileDragHighlight == on)
        return;
    fileDragHighlight = on;
    repaint();
}

// ---- Painting.

namespace {

// The margin on whole pixels: a = 3 z rounded with halves up, m = a / z.
int margin_pixels(double zoom)
{
    return (int)std::floor(BoxComponent::getMargin() * zoom + 0.5);
}

} // namespace

// Steps common to both paints: what the view and the box say now, and the
// device transform of a context whose canvas (0, 0) is the box's top-left
// corner.
BoxComponent::PaintSetup BoxComponent::beginPaint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    t_object *view = owner->getPatcherView();
    double zoom = getZoomController() ? getZoomController()->getZoomFactor() : 1.0;
    int a = margin_pixels(zoom);
    double m = a / zoom;
    bool presentation = patcherview_get_presentation(view) != 0;
    PaintSetup s{g,
                 view,
                 a,
                 m,
                 juce::AffineTransform::translation((float)m, (float)m).followedBy(transform),
                 rectForView(view, presentation),
                 {},
                 patcherview_get_locked(view) != 0,
                 presentation,
                 !isPaintingUnclipped()};
    jbox_getdrawparams(box, view, &s.p);
    return s;
}

// The context, made and registered as the view's current one on first use.
t_jgraphics *BoxComponent::context(PaintSetup &s)
{
    if (!s.g) {
        s.g = jgraphics_create_internal(s.graphics, s.device, s.r.width + 2 * s.m, s.r.height + 2 * s.m);
        patcherview_set_jgraphics(s.view, s.g);
    }
    return s.g;
}

void BoxComponent::endPaint(PaintSetup &s)
{
    if (!s.g)
        return;
    patcherview_set_jgraphics(s.view, nullptr);
    jgraphics_destroy(s.g);
}

// Whether the clip reaches the component: the toolkit paints a component it
// clips only then.
bool BoxComponent::paintsHere(juce::Graphics &g) const
{
    return !isPaintingUnclipped() || g.clipRegionIntersects(getLocalBounds());
}

// Clips to the bounds before drawing what may reach beyond them (strokes
// round the box, images a pixel wider than the component), once a paint;
// a clip left for paintOverChildren is the one the toolkit would set.
void BoxComponent::keepInside(PaintSetup &s)
{
    if (s.inside)
        return;
    s.graphics.reduceClipRegion(getLocalBounds());
    s.inside = true;
}

void BoxComponent::callClassDrawing(PaintSetup &s, t_symbol *selector)
{
    method m = object_getmethod(box, selector);
    if (!m)
        return;
    t_jgraphics *g = context(s);
    jgraphics_save(g);
    s.graphics.reduceClipRegion(s.a, s.a, getWidth() - 2 * s.a, getHeight() - 2 * s.a);
    jgraphics_new_path(g);
    ((void (*)(t_jbox *, t_object *))m)(box, s.view);
    jgraphics_new_path(g);
    jgraphics_restore(g);
}

// Draws body and/or frame through the component's named layer, redrawing
// the layer first when its image is invalid, then copies it over the
// component: straight onto the Graphics, as the context would, unless the
// image is scaled.
void BoxComponent::paintCachedFrame(PaintSetup &s, t_symbol *name, bool body, bool frame)
{
    t_boxlayer *layer = getLayer(name, true);
    if (!layer)
        return;
    double width = s.r.width + 2 * s.m, height = s.r.height + 2 * s.m;
    if (boxlayer_wants_drawing(layer, s.view, width, height)) {
        BoxPictureCache *shared = owner->getBoxPictureCache();
        BoxPictureCache::Key key;
        if (shared)
            key = pictureKey(s, name, body, frame);
        if (const BoxLayerPicture *drawn = shared ? shared->find(key) : nullptr) {
            boxlayer_take_picture(layer, s.view, width, height, *drawn);
        } else if (t_jgraphics *lg = boxlayer_start(layer, (t_object *)box, s.view, width, height)) {
            jgraphics_translate(lg, s.m, s.m);
            if (body) {
                double t = s.p.d_borderthickness, c = s.p.d_cornersize;
                jgraphics_set_source_jrgba(lg, &s.p.d_boxfillcolor);
                rounded(lg, t / 2, t / 2, s.r.width - t, s.r.height - t, c);
                jgraphics_fill(lg);
            }
            if (frame)
                paintFrame(lg, s.p, s.r, s.locked, s.presentation);
            boxlayer_end(layer);
            if (shared)
                shared->keep(key, boxlayer_picture(layer));
        }
    }
    if (!layer->surface)
        return;
    bool scaled = layer->imageZoom != layer->zoom;
    if (scaled || jgraphics_image_surface_get_width(layer->surface) > getWidth() ||
        jgraphics_image_surface_get_height(layer->surface) > getHeight())
        keepInside(s);
    if (scaled)
        boxlayer_paint(layer, context(s), -s.m, -s.m);
    else
        boxlayer_copy_image_into(layer, s.graphics, jgraphics_fast_origin(s.device, -s.m, -s.m));
}

// Everything paintCachedFrame's drawing reads: the layer, the view's zoom
// and modes, the box's size, body, border and halo, the port colour and
// every port's place.
BoxPictureCache::Key BoxComponent::pictureKey(PaintSetup &s, t_symbol *name, bool body, bool frame)
{
    const t_jboxdrawparams &p = s.p;
    BoxPictureCache::Key key{name == sym_framelayer() ? 1.0 : 0.0, body ? 1.0 : 0.0, frame ? 1.0 : 0.0,
                             patcherview_get_zoomfactor(s.view), s.m, s.r.width, s.r.height, p.d_cornersize};
    auto colour = [&](const t_jrgba &c) { key.insert(key.end(), {c.red, c.green, c.blue, c.alpha}); };
    if (body)
        colour(p.d_boxfillcolor);
    if (!frame)
        return key;
    key.insert(key.end(), {p.d_borderthickness, s.locked ? 1.0 : 0.0, s.presentation ? 1.0 : 0.0,
                           box->b_lockedports ? 1.0 : 0.0, box->b_presentation ? 1.0 : 0.0});
    colour(p.d_bordercolor);
    colour(patcher_colour(box, s.locked ? "locked_iocolor" : "unlocked_iocolor"));
    for (long outlet = 0; outlet <= 1; outlet++) {
        long count = outlet ? jbox_numoutlets(box) : jbox_numinlets(box);
        key.push_back((double)count);
        for (long i = 0; i < count; i++) {
            t_rect io = {};
            double corner = 0;
            jbox_ioplacement(box, s.view, i, &io, &corner, outlet);
            key.insert(key.end(), {io.x, io.y, io.width, io.height, corner});
        }
    }
    return key;
}

void BoxComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    if (!paintsHere(g))
        return;
    PaintSetup s = beginPaint(g, transform);

    bool frameFirst = s.locked && !box->b_drawinlast;
    bool body = box->b_drawbody && s.p.d_boxfillcolor.alpha > 0;
    if (frameFirst || body) {
        invalidateBGIfChanged(s.p);
        if (frameFirst)
            invalidateFrameIfChanged(s.p);
        if (shouldCacheFrameToLayer(s.p) || body) {
            paintCachedFrame(s, sym_bglayer(), body, frameFirst);
        } else {
            keepInside(s);
            paintFrame(context(s), s.p, s.r, s.locked, s.presentation);
        }
    }
    if (fileDragHighlight) {
        keepInside(s);
        stroke_rounded(context(s), {0, 0, s.r.width, s.r.height}, s.p.d_cornersize,
                       toolkit_colour(juce::Colours::lightblue, 0.65), 4);
    }
    static t_symbol *paint = gensym("paint");
    callClassDrawing(s, paint);

    endPaint(s);
}

void BoxComponent::paintSelection(PaintSetup &s)
{
    t_jgraphics *g = context(s);
    double t = s.p.d_borderthickness, c = s.p.d_cornersize;
    if (!selectionPath || selectionPathBorder != t || selectionPathWidth != s.r.width ||
        selectionPathHeight != s.r.height || selectionPathCorner != c) {
        if (selectionPath)
            jgraphics_path_destroy(selectionPath);
        jgraphics_new_path(g);
        rounded(g, t / 2, t / 2, s.r.width - t, s.r.height - t, c);
        selectionPath = jgraphics_copy_path(g);
        selectionPathBorder = t;
        selectionPathCorner = c;
        selectionPathWidth = s.r.width;
        selectionPathHeight = s.r.height;
    } else {
        jgraphics_new_path(g);
        jgraphics_append_path(g, selectionPath);
    }
    t_jrgba colour = jrgba_from_juce_color(owner->getBoxSelectionColour());
    jgraphics_set_line_width(g, t);
    jgraphics_set_source_jrgba(g, &colour);
    jgraphics_fill(g);
}

void BoxComponent::paintOverChildren(juce::Graphics &g, const juce::AffineTransform &transform)
{
    if (!paintsHere(g))
        return;
    PaintSetup s = beginPaint(g, transform);

    t_rect whole = {0, 0, s.r.width, s.r.height};
    double c = s.p.d_cornersize;
    if (box->b_paintoverchildren)
        callClassDrawing(s, gensym("paintoverchildren"));
    if (!s.locked || box->b_drawinlast) {
        invalidateFrameIfChanged(s.p);
        if (shouldCacheFrameToLayer(s.p)) {
            paintCachedFrame(s, sym_framelayer(), false, true);
        } else {
            keepInside(s);
            paintFrame(context(s), s.p, s.r, s.locked, s.presentation);
        }
    }
    if (!s.locked && owner->getCurrentEditBox() == this && hasKeyboardFocus(true)) {
        keepInside(s);
        stroke_rounded(context(s), whole, c, patcher_colour(box, "edit_framecolor"), 5);
    }
    if (box->b_draghover) {
        keepInside(s);
        stroke_rounded(context(s), {3, 3, s.r.width - 6, s.r.height - 6}, c,
                       toolkit_colour(juce::Colours::mediumblue, 0.25), 6);
    }
    if (!s.locked) {
        const char *annotation = jbox_get_annotation(box);
        if (annotation && *annotation) {
            keepInside(s);
            t_jgraphics *cg = context(s);
            t_jrgba mark = toolkit_colour(juce::Colours::palegoldenrod, 0.5);
            jgraphics_set_source_jrgba(cg, &mark);
            jgraphics_rectangle(cg, s.r.width - 9, 3, 6, 6);
            jgraphics_fill(cg);
        }
        if (!s.presentation && !box->b_editactive && isSelected()) {
            keepInside(s);
            paintSelection(s);
        }
    }

    endPaint(s);
}

void BoxComponent::paintFrame(t_jgraphics *g, const t_jboxdrawparams &p)
{
    t_object *view = owner->getPatcherView();
    bool presentation = patcherview_get_presentation(view) != 0;
    paintFrame(g, p, rectForView(view, presentation), patcherview_get_locked(view) != 0, presentation);
}

void BoxComponent::paintFrame(t_jgraphics *g, const t_jboxdrawparams &p, const t_rect &r, bool locked,
                              bool presentation)
{
    double t = p.d_borderthickness, c = p.d_cornersize;
    if (t > 0 && p.d_bordercolor.alpha > 0)
        stroke_rounded(g, {t / 2, t / 2, r.width - t, r.height - t}, c, p.d_bordercolor, t);
    t_jrgba port = patcher_colour(box, locked ? "locked_iocolor" : "unlocked_iocolor");
    if (presentation)
        return;
    if (locked && !box->b_lockedports)
        return;
    t_object *view = owner->getPatcherView();
    jgraphics_set_source_jrgba(g, &port);
    for (long outlet = 0; outlet <= 1; outlet++) {
        long count = outlet ? jbox_numoutlets(box) : jbox_numinlets(box);
        for (long i = 0; i < count; i++) {
            t_rect io = {};
            double corner = 0;
            jbox_ioplacement(box, view, i, &io, &corner, outlet);
            rounded(g, io.x, io.y, io.width, io.height, corner);
            jgraphics_fill(g);
        }
    }
    if (!locked && box->b_presentation)
        stroke_rounded(g, {0, 0, r.width, r.height}, c, toolkit_colour(juce::Colours::salmon, 0.25), 5);
}

// ---- The contained component.

void BoxComponent::placeContainedComponent()
{
    if (!containedComponent)
        return;
    double zoom = getZoomController() ? getZoomController()->getZoomFactor() : 1.0;
    int a = (int)(zoom * getMargin());
    containedComponent->setBounds(a, a, getWidth() - 2 * a, getHeight() - 2 * a);
}

void BoxComponent::setContainedComponent(juce::Component *c)
{
    if (containedComponent) {
        removeChildComponent(containedComponent);
        delete containedComponent;   // the component's own, handed over by the class
        containedComponent = nullptr;
    }
    if (!c)
        return;
    containedComponent = c;
    c->getInterceptsMouseClicks(containedInterceptsClicks, containedInterceptsChildClicks);
    addAndMakeVisible(c);
    if (!patcherview_get_locked(owner->getPatcherView()))
        c->setInterceptsMouseClicks(false, false);
    placeContainedComponent();
    // What the class hosts follows the box on screen from the start.
    reportScreenRectChanged();
    reportVisibility(true);
}

// A hosted component may listen to its parents, and a box being edited has
// the keyboard focus: neither is hidden for a move.
bool BoxComponent::canPlaceQuietly()
{
    return !containedComponent && !isEditing();
}

void BoxComponent::updateImageBuffer()
{
    double zoom = getZoomController() ? getZoomController()->getZoomFactor() : 1.0;
    bool buffered = box->b_useimagebuffer && zoom <= 4.0;
    if (buffered != (getCachedComponentImage() != nullptr)) {
        ComponentImageCache::setBuffered(*this, buffered);
        updatePaintClipping();
    }
}

void BoxComponent::resized()
{
    updateImageBuffer();
    invalidateFrame();
    placeContainedComponent();
    if (textfieldComponent)
        textfieldComponent->updateComponentBounds();
    reportScreenRectChanged();
}

void BoxComponent::moved()
{
    placeContainedComponent();
    reportScreenRectChanged();
}

bool BoxComponent::hitTest(int x, int y)
{
    if (!s_specialHitTestMode && !juce::Component::hitTest(x, y))
        return false;
    ZoomController *zoom = getZoomController();
    t_object *view = owner->getPatcherView();
    if (!zoom || !view)
        return true;
    double cx = 0, cy = 0;
    zoom->worldToCanvas(x + getX(), y + getY(), cx, cy);
    long code = 0, index = 0;
    jbox_hittest(box, view, cx, cy, &code, &index);
    return code != 0;
}

void BoxComponent::setSpecialHitTestMode(bool on)
{
    s_specialHitTestMode = on;
}

void BoxComponent::parentHierarchyChanged()
{
    updatePaintClipping();
    reportScreenRectChanged();
    reportVisibility();
}

void BoxComponent::childrenChanged()
{
    updatePaintClipping();
}

// Unclipped painting leaves out what the toolkit's clip does beyond keeping
// drawing inside: children drawn beyond the box, a buffer's paints when the
// clip misses it, and earlier children kept out of an opaque child.
void BoxComponent::updatePaintClipping()
{
    juce::Component *parent = getParentComponent();
    if (parent && isOpaque() && !parent->getProperties()[PROP_HOLDSOPAQUEBOX]) {
        parent->getProperties().set(PROP_HOLDSOPAQUEBOX, true);
        for (juce::Component *sibling : parent->getChildren())
            if (auto *other = dynamic_cast<BoxComponent *>(sibling); other && other != this)
                other->updatePaintClipping();
    }
    // A buffered box paints its children into its picture, which holds no
    // more than its bounds, and skips a paint its clip misses itself.
    bool inside = getNumChildComponents() == 0 || getCachedComponentImage() != nullptr;
    setPaintingIsUnclipped(parent && inside && !parent->getProperties()[PROP_HOLDSOPAQUEBOX]);
}

// ---- Box notifications.

void BoxComponent::notify_rect()
{
    forgetRectForView();
    updateComponentBounds();
}

void BoxComponent::notify_presentation_rect()
{
    forgetRectForView();
    invalidateFrame();
    updateComponentBounds();
}

void BoxComponent::notify_presentation()
{
    forgetRectForView();
    t_object *view = owner->getPatcherView();
    call_box_method(box, "patcherview_notify_presentation", view);
    setVisible(!jbox_hiddenforview(box, view));
    invalidateFrame();
    repaint();
}

void BoxComponent::notify_locked(bool locked)
{
    notify_canhilite(locked);
    invalidateFrame();
    call_box_method(box, "patcherview_notify_locked", owner->getPatcherView());
    if (containedComponent) {
        if (locked)
            containedComponent->setInterceptsMouseClicks(containedInterceptsClicks, containedInterceptsChildClicks);
        else
            containedComponent->setInterceptsMouseClicks(false, false);
    }
    if (!textfieldComponent)
        return;
    if (locked && isEditing()) {
        juce::Component::SafePointer<BoxComponent> alive(this);
        endEdit();   // the box may be made anew, and this component go
        if (!alive)
            return;
    }
    textfieldComponent->updateMouseInterception();
}

void BoxComponent::notify_canhilite(bool locked)
{
    bool wants = !locked || box->b_canhilite;
    setWantsKeyboardFocus(wants);
    setMouseClickGrabsKeyboardFocus(wants);
}
