// The editing component of a patcher view: its construction with the world
// and layers, coordinates, the fitting of the scrollable area, scrolling,
// zoom and snapshots. The model's notifications are in
// PatcherComponent_notify.cpp.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/access/jpatcher_query.h"
#include "jpatcherlib/views/box/ComponentImageCache.h"
#include "jpatcherlib/views/box/jbox_layer_internal.h"
#include "jpatcherlib/views/tools/BoxSizingComponent.h"
#include "jpatcherlib/views/tools/PatcherComponentListener.h"

namespace {

// The origin is half the size, so at zoom 1 the canvas has 32768 pixels of room on each side of
// (0, 0), negative coordinates included.
constexpr int k_worldSize = 65536;
constexpr int k_worldOrigin = 32768;

juce::Colour colour_of(const t_jrgba &c)
{
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

// Sends a message the view may not answer (a stand-in view answers few).
void tell_view(t_object *view, const char *message)
{
    t_symbol *s = gensym(message);
    if (view && zgetfn(view, s))
        object_method(view, s);
}

} // namespace

// The order of steps matters: makeLayers() creates the world that the zoom controller takes and
// the content that the viewport shows, and resized() then uses all of them through
// doUpdateBounds(). The listeners are made last, when the component is laid out.
PatcherComponent::PatcherComponent(t_jpatcher *patcher_, t_object *view_)
    : patcher(patcher_), view(view_), boxPictures(std::make_unique<BoxPictureCache>())
{
    definePreferences();
    boundsQelem = qelem_new(this, (method)updateBoundsForPatcherComponent);
    selectedBoxes.init(this);
    selectedLines.init(this);
    makeLayers();
    zoom = std::make_unique<ZoomController>(this, world, k_worldOrigin, k_worldOrigin);
    viewport = std::make_unique<PatcherViewport>(this);
    addAndMakeVisible(viewport.get());
    viewport->setViewedComponent(content.get());
    // Until the bounds are first fitted, this puts world (32768, 32768), which is canvas (0, 0),
    // at the content's top-left corner.
    world->setBounds(-k_worldOrigin, -k_worldOrigin, k_worldSize, k_worldSize);
    // Each layer fills the world from its corner, so a layer pixel equals a world pixel;
    // screenToWorld() and worldToScreen() depend on this when they convert through the foreground
    // layer.
    for (int i = 0; i < world->getNumChildComponents(); i++)
        world->getChildComponent(i)->setBounds(0, 0, k_worldSize, k_worldSize);
    startWatchingView();
    resized();
    updateVisibilityOfContent(false, true);
    makeListeners();
}

PatcherComponent::~PatcherComponent()
{
    // Each listener once, the last first; the component's own delete
    // themselves.
    std::vector<PatcherComponentListener *> told = std::move(listeners);
    // The list is empty before anyone is told, so a listener that takes itself out during the call
    // finds nothing to remove and cannot disturb the loop over the local copy.
    listeners.clear();
    for (auto l = told.rbegin(); l != told.rend(); ++l)
        (*l)->freeingPatcherComponent(this);
    // The tools follow box components, which go below.
    deleteTools();
    // A cord still pending belongs to no one else; the handles follow cord
    // components, which go next.
    abandonPendingLine();
    // This points at one of the handles, so it is reset before they are destroyed.
    activeHandle = nullptr;
    lineHandles.clear();
    // Out of the table first: a box component's destructor asks the view
    // about its layers, which must then find no component.
    selectedBoxes.forget();
    selectedLines.forget();
    // The cord components own their badges, which lie in a tools layer.
    changedCords.clear();
    lineComponents.clear();
    lineTable.clear();
    stopWatchingView();
    // The table is moved to a local first, so a lookup through boxComponentFromBox() from within a
    // box component's destructor finds an empty table, not an entry that is being destroyed.
    auto doomed = std::move(boxTable);
    boxTable.clear();
    boxComponents.clear();
    doomed.clear();
    viewport->setViewedComponent(nullptr);
    viewport.reset();
    content.reset();
    // Frees the queue element so that an update still waiting in it does not run on a component
    // that is gone.
    if (boundsQelem)
        qelem_free(boundsQelem);
}

void PatcherComponent::makeLayers()
{
    content = std::make_unique<PatcherContentComponent>(this);
    world = new PatcherWorldComponent();
    // Every layer covers the whole world: none takes clicks itself, or no
    // press would reach the layers below and the canvas; their children
    // (boxes, handles, buttons) take them, except the cords, which the
    // pointer handling hit-tests itself.
    auto make = [this]() {
        auto *layer = new PatcherLayerComponent(this);
        layer->setInterceptsMouseClicks(false, true);
        world->addAndMakeVisible(layer);
        return layer;
    };
    // The order of these calls is the stacking order, because each new child is added in front of
    // the ones before it: boxes of the background at the bottom, presentation tools on top.
    background = make();
    foreground = make();
    cords = make();
    cords->setInterceptsMouseClicks(false, false);
    cords->setPaintsStraightWhenCheaper(true);
    tools = make();
    patchingTools = make();
    presentationTools = make();
    content->addAndMakeVisible(world);
}

BoxComponent *PatcherComponent::boxComponentFromBox(t_jbox *box) const
{
    auto found = boxTable.find(box);
    return found == boxTable.end() ? nullptr : found->second.get();
}

// A null component, or one of another type, fails the cast and gives null, so callers may pass
// whatever component they have.
t_jpatcher *PatcherComponent::patcherFromContentComponent(juce::Component *c)
{
    auto *pc = dynamic_cast<PatcherContentComponent *>(c);
    return pc && pc->getPatcherComponent() ? pc->getPatcherComponent()->getPatcher() : nullptr;
}

bool PatcherComponent::getLocked() const
{
    return view && object_attr_getlong(view, gensym("locked"));
}

bool PatcherComponent::getPresentation() const
{
    return view && object_attr_getlong(view, gensym("presentation"));
}

bool PatcherComponent::getUnlockedInteraction() const
{
    return view && object_attr_getlong(view, gensym("unlockedinteraction"));
}

juce::Colour PatcherComponent::getCurrentBackgroundColour() const
{
    t_jrgba c = {1, 1, 1, 1};
    if (object_attr_getjrgba(patcher, gensym(getLocked() ? "bgcolor" : "editing_bgcolor"), &c) != 0)
        return juce::Colours::white;
    return colour_of(c);
}

juce::Colour PatcherComponent::getBoxSelectionColour()
{
    return s_box_selectioncolor;
}

void PatcherComponent::setRubberBand(bool shown, juce::Rectangle<int> worldRect)
{
    juce::Point<int> world_at = world->getPosition();
    // The old band is repainted before its rectangle is replaced, or its outline would stay on
    // screen. The band is in world pixels and is shifted by the world's position: with the world
    // at -32768, a band at x 32800 repaints from content x 32, less the one pixel of margin.
    if (rubberBandShown)
        content->repaint(rubberBand.translated(world_at.x, world_at.y).expanded(1));
    rubberBandShown = shown;
    rubberBand = worldRect;
    if (shown)
        content->repaint(rubberBand.translated(world_at.x, world_at.y).expanded(1));
}

void PatcherComponent::setDragAndDropActive(bool on)
{
    if (on == dragAndDropActive)
        return;
    dragAndDropActive = on;
    content->repaint();
}

// ---- The selections.

t_err PatcherComponent::getSelectedBoxes(long *count, t_atom **atoms, long leading, long trailing)
{
    return selectedBoxes.getSelectedObjects(count, atoms, leading, trailing);
}

t_err PatcherComponent::getSelectedLines(long *count, t_atom **atoms)
{
    return selectedLines.getSelectedObjects(count, atoms, 0, 0);
}

t_err PatcherComponent::setSelectedBoxes(long count, const t_atom *atoms)
{
    return selectedBoxes.setSelectedObjects(count, atoms);
}

t_err PatcherComponent::setSelectedLines(long count, const t_atom *atoms)
{
    return selectedLines.setSelectedObjects(count, atoms);
}

void PatcherComponent::updateSelectionForView()
{
    selectedBoxes.updateSelectionForView();
    selectedLines.updateSelectionForView();
}

void PatcherComponent::clearSelection()
{
    // One batch spans both calls, so the repaints of boxes and cords are gathered and reach the
    // toolkit together.
    RepaintBatch batch(*this);
    selectedBoxes.deselectAll();
    selectedLines.deselectAll();
}

// ---- Coordinates.

void PatcherComponent::worldToCanvas(int x, int y, double &cx, double &cy) const
{
    zoom->worldToCanvas(x, y, cx, cy);
}

void PatcherComponent::canvasToWorld(double cx, double cy, int &x, int &y) const
{
    zoom->canvasToWorld(cx, cy, x, y);
}

void PatcherComponent::componentPositionToCanvas(const juce::Component *c, int x, int y, double &cx,
                                                 double &cy) const
{
    zoom->componentPositionToCanvas(c, x, y, cx, cy);
}

void PatcherComponent::canvasToComponentPosition(const juce::Component *c, double cx, double cy, int &x,
                                                 int &y) const
{
    zoom->canvasToComponentPosition(c, cx, cy, x, y);
}

void PatcherComponent::screenToWorld(int x, int y, int &wx, int &wy) const
{
    juce::Point<int> p = foreground->getLocalPoint(nullptr, juce::Point<int>(x, y));
    wx = p.x;
    wy = p.y;
}

void PatcherComponent::worldToScreen(int wx, int wy, int &x, int &y) const
{
    juce::Point<int> p = foreground->localPointToGlobal(juce::Point<int>(wx, wy));
    x = p.x;
    y = p.y;
}

void PatcherComponent::canvasToScreen(double cx, double cy, int &x, int &y) const
{
    int wx, wy;
    // The way to the screen passes through whole world pixels, so a canvas point taken to the
    // screen and back can differ by a fraction of a unit.
    canvasToWorld(cx, cy, wx, wy);
    worldToScreen(wx, wy, x, y);
}

void PatcherComponent::screenToCanvas(int x, int y, double &cx, double &cy) const
{
    int wx, wy;
    screenToWorld(x, y, wx, wy);
    worldToCanvas(wx, wy, cx, cy);
}

juce::Point<int> PatcherComponent::contentPositionOfCanvas(double cx, double cy) const
{
    int x, y;
    canvasToComponentPosition(content.get(), cx, cy, x, y);
    return {x, y};
}

t_rect PatcherComponent::getVisibleCanvasRect() const
{
    // Both corners are converted, not the size, so the zoom is accounted for: at zoom 2 a view 800
    // pixels wide gives a rectangle 400 units wide.
    int vx = viewport->getViewPositionX(), vy = viewport->getViewPositionY();
    int vw = viewport->getMaximumVisibleWidth(), vh = viewport->getMaximumVisibleHeight();
    double left, top, right, bottom;
    componentPositionToCanvas(content.get(), vx, vy, left, top);
    componentPositionToCanvas(content.get(), vx + vw, vy + vh, right, bottom);
    return {left, top, right - left, bottom - top};
}

// ---- Bounds.

void PatcherComponent::updateBoundsForPatcherComponent(PatcherComponent *x)
{
    x->doUpdateBounds();
}

void PatcherComponent::updateBounds(bool deferred)
{
    // Setting an element that is already queued adds no second call, so many deferred requests end
    // in one doUpdateBounds().
    if (deferred)
        qelem_set(boundsQelem);
    else
        doUpdateBounds();
}

// Gathers in canvas units the smallest area that holds the origin, the boxes, the component's
// size, the minimum span and the visible right and bottom. It then sizes the content to that area,
// shifts the world inside it, and scrolls back to the canvas point that was at the top left. The
// visible rectangle has to be read first, since the later steps change what it is computed from.
void PatcherComponent::doUpdateBounds()
{
    // The scaling tool is placed before the early return, so it keeps following the boxes while
    // they are being moved or sized.
    if (scalingTool)
        scalingTool->updateComponentBounds();
    // A refit can shift the world inside the content, which would move the boxes under the pointer
    // in the middle of a drag.
    if (movingOrSizing)
        return;
    boundsUpdates++;
    t_rect visible = getVisibleCanvasRect();
    double right = visible.x + visible.width, bottom = visible.y + visible.height;
    t_rect span = {0, 0, 0, 0};
    jpatcher_boxspan(patcher, view, 0, nullptr, &span);
    double L = std::min(0.0, span.x), T = std::min(0.0, span.y);
    double R = std::max((double)getWidth(), span.x + span.width);
    double B = std::max((double)getHeight(), span.y + span.height);
    double mv[4];
    // The four values are x, y, width and height: {-100, 0, 500, 300} pushes the left edge to at
    // least -100 and the right edge to at least 400.
    if (view && object_attr_getdouble_array(view, gensym("minimumviewspan"), 4, mv) == 4) {
        L = std::min(L, mv[0]);
        T = std::min(T, mv[1]);
        R = std::max(R, mv[0] + mv[2]);
        B = std::max(B, mv[1] + mv[3]);
    }
    // The area keeps reaching as far right and down as the view does now, so removing a far box
    // does not at once pull a scrolled view back.
    R = std::max(R, right);
    B = std::max(B, bottom);
    // When one scroll bar shows, it covers a strip along the other axis; without this correction
    // that strip alone could call up the second bar. If only the width overflows, the height gives
    // up the bar's thickness.
    if (getZoomFactor() <= 1) {
        int bar = viewport->getScrollBarThickness();
        bool wide = R - L > viewport->getWidth() && viewport->isHorizontalScrollBarShown();
        bool tall = B - T > viewport->getHeight() && viewport->isVerticalScrollBarShown();
        if (wide && !tall)
            B -= bar;
        else if (tall && !wide)
            R -= bar;
        // The correction for the bar must not cut into the boxes, so their span is applied again
        // as the lower limit.
        R = std::max(R, span.x + span.width);
        B = std::max(B, span.y + span.height);
    }
    int wx0, wy0, wx1, wy1;
    canvasToWorld(L, T, wx0, wy0);
    canvasToWorld(R, B, wx1, wy1);
    if (content->getWidth() != wx1 - wx0 || content->getHeight() != wy1 - wy0)
        content->setBounds(0, 0, wx1 - wx0, wy1 - wy0);
    // Puts canvas (L, T) at the content's corner. With L at -100 and zoom 1, wx0 is 32668, the
    // world moves to x -32668, and canvas 0 lies 100 pixels into the content.
    world->setTopLeftPosition(-wx0, -wy0);
    // Has to follow the move of the world, as the same canvas point now lies at another content
    // position.
    juce::Point<int> keep = contentPositionOfCanvas(visible.x, visible.y);
    viewport->setViewPosition(keep.x, keep.y);
    viewport->constrainVisibleArea();
    updateWhetherCordsLayerIsBufferedToImage();
    // Everything is up to date now, so a deferred update that is still queued, or that the steps
    // above asked for, would only repeat the work.
    qelem_unset(boundsQelem);
}

void PatcherComponent::resized()
{
    // The viewport gets its size first, because doUpdateBounds() reads its dimensions to find the
    // visible rectangle and the need for scroll bars.
    viewport->setBounds(getLocalBounds());
    tell_view(view, "resizenotify");
    doUpdateBounds();
}

void PatcherComponent::paint(juce::Graphics &g)
{
    // Only what the viewport leaves uncovered is filled. After resized() the viewport covers the
    // whole component, so this area is normally empty.
    juce::RectangleList<int> outside(getLocalBounds());
    outside.subtract(viewport->getBounds());
    g.setColour(juce::Colours::lightgrey);
    g.fillRectList(outside);
}

void PatcherComponent::lookAndFeelChanged()
{
    tell_view(view, "updatelookandfeel");
}

// ---- Scrolling and zoom.

void PatcherComponent::scrollViewportTo(const t_pt *point, bool animate)
{
    if (!point || !viewport)
        return;
    juce::Point<int> p = contentPositionOfCanvas(point->x, point->y);
    viewport->setViewPosition(p.x, p.y, animate ? s_scrollanimatetime : 0);
    viewport->constrainVisibleArea();
}

void PatcherComponent::scrollViewportToShow(const t_rect *rect, bool animate)
{
    if (!viewport || !rect)
        return;
    // Fits the content first, so that a rectangle around a box just added or moved lies inside the
    // scrollable area.
    doUpdateBounds();
    t_rect visible = getVisibleCanvasRect();
    // Gives the new start of the view along one axis. With 0 to 100 visible, a span from 150 to
    // 180 gives 80, which brings its end to the far edge; a span starting at -20 gives -20; one
    // from 10 to 40 leaves the view at 0.
    auto axis = [](double low, double high, double start, double length) {
        if (low > start)
            return start;
        if (high < start + length)
            return start + length - (high - low);
        return low;
    };
    double left = axis(visible.x, visible.x + visible.width, rect->x, rect->width);
    double top = axis(visible.y, visible.y + visible.height, rect->y, rect->height);
    juce::Point<int> p = contentPositionOfCanvas(left, top);
    if (p.x != viewport->getViewPositionX() || p.y != viewport->getViewPositionY())
        viewport->setViewPosition(p.x, p.y, animate ? s_scrollanimatetime : 0);
    viewport->constrainVisibleArea();
}

// The point to keep centred is taken in canvas units before the zoom changes, because its pixel
// position means something else afterwards. It is the centre of the selected boxes' span, or the
// middle of the view when no box is selected.
void PatcherComponent::ZoomTo(double factor)
{
    // A factor such as 0.995 lands on exactly 1. The test below then drops changes smaller than
    // 0.001, so no relayout or repaint happens for them.
    if (factor > 0.99 && factor < 1.01)
        factor = 1;
    if (std::abs(getZoomFactor() - factor) < 0.001)
        return;
    double cx, cy;
    if (selectedBoxes.getNumSelected() > 0) {
        std::vector<t_atom> boxes((size_t)selectedBoxes.getNumSelected());
        for (size_t i = 0; i < boxes.size(); i++)
            atom_setobj(&boxes[i], selectedBoxes.getSelectedItem((int)i)->getObject());
        t_rect span = {0, 0, 0, 0};
        jpatcher_boxspan(patcher, view, (long)boxes.size(), boxes.data(), &span);
        cx = span.x + span.width / 2;
        cy = span.y + span.height / 2;
    } else {
        int mx = viewport->getViewPositionX() + viewport->getMaximumVisibleWidth() / 2;
        int my = viewport->getViewPositionY() + viewport->getMaximumVisibleHeight() / 2;
        componentPositionToCanvas(content.get(), mx, my, cx, cy);
    }
    RepaintBatch batch(*this);
    // When the controller reports no change, this returns before the scroll position has been
    // touched.
    if (!zoom->ZoomTo(factor))
        return;
    // doUpdateBounds() extends the area to the visible right and bottom, so an old pixel offset
    // would inflate it: pixel 1000 is canvas 500 at zoom 2 but canvas 2000 at zoom 0.5, if the
    // area starts at 0.
    viewport->setViewPosition(0, 0);
    doUpdateBounds();
    // Computed after the refit, which moves the world, and then shifted by half the visible size
    // so that the point lands in the middle.
    juce::Point<int> centre = contentPositionOfCanvas(cx, cy);
    viewport->setViewPosition(centre.x - viewport->getMaximumVisibleWidth() / 2,
                              centre.y - viewport->getMaximumVisibleHeight() / 2);
    viewport->constrainVisibleArea();
    // What the boxes' layers hold was drawn at the old scale, so each box has to draw again.
    for (BoxComponent *c : boxComponents)
        c->invalidateAllLayers();
    repaint();
}

// ---- Images.

juce::Image PatcherComponent::createPatcherSnapshot(const t_rect *rect)
{
    juce::Rectangle<int> area = content->getLocalBounds();
    // A rectangle without a positive width and height is treated like null, and the whole content
    // is taken, including what is scrolled out of sight.
    if (rect && rect->width > 0 && rect->height > 0) {
        juce::Point<int> a = contentPositionOfCanvas(rect->x, rect->y);
        juce::Point<int> b = contentPositionOfCanvas(rect->x + rect->width, rect->y + rect->height);
        area = juce::Rectangle<int>(a, b);
    }
    // Painting code reads this flag through getForcePaintBackground(), so it has to be set just
    // around the snapshot and reset before returning.
    forcePaintBackground = true;
    // The cords are painted directly into the snapshot, not through their layer's image. The
    // setting is remembered and put back, since it may have been off already.
    bool buffered = cords->getBufferComponentAndChildrenToImage();
    cords->setBufferComponentAndChildrenToImage(false);
    juce::Image image = content->createComponentSnapshot(area, true, 1.0f);
    cords->setBufferComponentAndChildrenToImage(buffered);
    forcePaintBackground = false;
    return image;
}

void PatcherComponent::freeCachedImages()
{
    for (BoxComponent *c : boxComponents) {
        // Switching the buffering off and on again drops the old image and leaves the box
        // buffered. Boxes without the attribute are skipped, or they would end up buffered.
        if (object_attr_getlong(c->getBox(), gensym("useimagebuffer"))) {
            ComponentImageCache::setBuffered(*c, false);
            ComponentImageCache::setBuffered(*c, true);
        }
    }
    // The layer's setting stays as it is; only its picture is given up.
    cords->invalidateBufferedImage();
}
