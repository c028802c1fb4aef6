// The zoom controller of an editing view: its conversions between canvas,
// world and component pixels, and the re-placing of zoomable components
// after a zoom change.
#include "jpatcherlib/views/view/ZoomController.h"

#include <cmath>

#include "jpatcherlib/views/box/ZoomableComponent.h"

ZoomController::ZoomController(juce::Component *root_, juce::Component *world_, int originx_, int originy_)
    : root(root_), world(world_), originx(originx_), originy(originy_)
{
}

bool ZoomController::ZoomTo(double factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        return false;
    zoom = factor;
    transform = juce::AffineTransform::scale((float)factor);
    inverse = transform.inverted();
    notifyZoom(root);
    return true;
}

void ZoomController::notifyZoom(juce::Component *c)
{
    if (!c)
        return;
    if (auto *z = dynamic_cast<ZoomableComponent *>(c))
        z->updateComponentBounds();
    for (int i = c->getNumChildComponents() - 1; i >= 0; i--)
        notifyZoom(c->getChildComponent(i));
}

void ZoomController::canvasToWorld(double x, double y, int &wx, int &wy) const
{
    // Halves round upward (the toolkit's accurate rounding adds a hair before
    // rounding to nearest), so touching rectangles keep touching.
    wx = juce::roundToIntAccurate(x * zoom) + originx;
    wy = juce::roundToIntAccurate(y * zoom) + originy;
}

void ZoomController::worldToCanvas(int wx, int wy, double &x, double &y) const
{
    x = (wx - originx) / zoom;
    y = (wy - originy) / zoom;
}

void ZoomController::canvasToComponentPosition(const juce::Component *target, double x, double y, int &px,
                                               int &py) const
{
    int wx, wy;
    canvasToWorld(x, y, wx, wy);
    juce::Point<int> p = target && world ? target->getLocalPoint(world, juce::Point<int>(wx, wy))
                                         : juce::Point<int>(wx, wy);
    px = p.x;
    py = p.y;
}

void ZoomController::componentPositionToCanvas(const juce::Component *source, int px, int py, double &x,
                                               double &y) const
{
    juce::Point<int> p = source && world ? world->getLocalPoint(source, juce::Point<int>(px, py))
                                         : juce::Point<int>(px, py);
    worldToCanvas(p.x, p.y, x, y);
}

void ZoomController::getOffset(int *x, int *y) const
{
    if (x)
        *x = originx;
    if (y)
        *y = originy;
}
