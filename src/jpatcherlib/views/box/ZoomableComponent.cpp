// Zoomable components: placing one from its canvas rectangle without a
// question to the window system, and painting through its zoom
// controller's transform.
#include "jpatcherlib/views/box/ZoomableComponent.h"

#include "jpatcherlib/views/box/ComponentImageCache.h"

// Turns a canvas rectangle into pixel bounds and gives subclasses a paint call that carries the
// zoom transform. updateComponentBounds() asks the subclass for its rectangle, converts it through
// the controller, then animates or calls place(). Without a controller nothing is placed and
// painting uses the identity transform.
ZoomableComponent::ZoomableComponent(ZoomController *zc) : zoomController(zc)
{
    getProperties().set(PROP_ZOOMABLECOMPONENT, true);
}

ZoomableComponent::~ZoomableComponent()
{
    // Children are deleted here, after a subclass's own members; a child that such a member owns
    // has already left the list by then.
    deleteAllChildren();
}

void ZoomableComponent::updateComponentBounds()
{
    juce::Component *parent = getParentComponent();
    if (!zoomController || !parent)
        return;
    double x, y, w, h;
    getBoundsCanvasRelative(x, y, w, h);
    int left, top, right, bottom;
    // The size comes from two converted corners, not a scaled width, so components sharing a
    // canvas edge share its pixel.
    zoomController->canvasToComponentPosition(parent, x, y, left, top);
    zoomController->canvasToComponentPosition(parent, x + w, y + h, right, bottom);
    juce::Rectangle<int> bounds(left, top, right - left, bottom - top);
    int ms = zoomController->getAnimationDuration();
    if (ms != 0)
        zoomController->getComponentAnimator().animateComponent(this, bounds, 1.0f, ms, false, 1.0, 1.0);
    else
        place(bounds);
}

void ZoomableComponent::place(juce::Rectangle<int> bounds)
{
    if (bounds == getBounds())
        return;
    // A hidden component asks nothing; nor does one without a parent.
    if (!isVisible() || !getParentComponent() || hasKeyboardFocus(true) || !canPlaceQuietly()) {
        ComponentImageCache::placeKeepingImage(*this, bounds);
        return;
    }
    ComponentImageCache::KeepOnMove keep(*this, bounds);
    // Stays set until the function returns, so the hide and the show both see isPlacingQuietly()
    // true.
    juce::ScopedValueSetter<bool> quiet(placingQuietly, true);
    setVisible(false);
    setBounds(bounds);
    setVisible(true);
}

void ZoomableComponent::paint(juce::Graphics &, const juce::AffineTransform &)
{
}

void ZoomableComponent::paintOverChildren(juce::Graphics &, const juce::AffineTransform &)
{
}

void ZoomableComponent::paint(juce::Graphics &g)
{
    paint(g, zoomController ? zoomController->getTransformForPaint() : juce::AffineTransform());
}

void ZoomableComponent::paintOverChildren(juce::Graphics &g)
{
    paintOverChildren(g, zoomController ? zoomController->getTransformForPaint() : juce::AffineTransform());
}
