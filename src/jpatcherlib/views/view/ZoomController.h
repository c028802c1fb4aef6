// The zoom state of one editing view (C++ only, for the program's own views;
// not in the plug-in table): the zoom factor with its paint transform, the
// world origin, and the conversions between canvas coordinates (the
// patcher's own units, doubles), world coordinates (integer pixels of the
// view's world component) and the pixels of any component. A zoom change
// re-places every zoomable component under the notification root. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZoomController {
public:
    // A controller at zoom 1 for the components under root, converting
    // through world, where canvas (0, 0) is world (originx, originy).
    // Neither component is owned.
    ZoomController(juce::Component *root, juce::Component *world, int originx, int originy);
    ZoomController(const ZoomController &) = delete;
    ZoomController &operator=(const ZoomController &) = delete;

    // The zoom factor; 1 is actual size.
    double getZoomFactor() const { return zoom; }
    // The scaling by the zoom factor that painting applies.
    const juce::AffineTransform &getTransformForPaint() const { return transform; }

    // Sets the zoom and re-places every zoomable component under the root;
    // false (nothing changes) for a factor of 0 or below or not finite.
    bool ZoomTo(double factor);
    // Re-places the zoomable components of c's subtree, each parent before
    // its children, the last child first.
    void notifyZoom(juce::Component *c);

    // Canvas to world: scaled, each coordinate rounded with halves upward,
    // then offset by the world origin.
    void canvasToWorld(double x, double y, int &wx, int &wy) const;
    // World to canvas, without rounding.
    void worldToCanvas(int wx, int wy, double &x, double &y) const;
    // A canvas point in target's pixels.
    void canvasToComponentPosition(const juce::Component *target, double x, double y, int &px, int &py) const;
    // A pixel point of source in canvas coordinates.
    void componentPositionToCanvas(const juce::Component *source, int px, int py, double &x, double &y) const;
    // Copies the world origin; a null pointer is skipped.
    void getOffset(int *x, int *y) const;

    // Placements take ms milliseconds through the animator; 0: at once.
    void setAnimationDuration(int ms) { duration = ms; }
    int getAnimationDuration() const { return duration; }
    juce::ComponentAnimator &getComponentAnimator() { return animator; }

private:
    juce::Component *root;
    juce::Component *world;
    double zoom = 1.0;
    juce::AffineTransform transform;
    juce::AffineTransform inverse;
    int originx;
    int originy;
    juce::ComponentAnimator animator;
    int duration = 0;
};
