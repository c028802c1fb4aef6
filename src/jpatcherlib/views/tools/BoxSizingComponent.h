// The small components an unlocked editing view lays over a box (C++ only,
// for the program's own views; not in the plug-in table): the square
// sizing handle (one at the bottom-right corner of the box under the
// pointer in a patching view, eight round each selected box in a
// presentation view) and the round inspector button at the left edge of
// the box under the pointer. Both follow their box component and hand
// their presses to the editing component as presses on the box. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jpatcherlib/views/box/ZoomableComponent.h"

class BoxComponent;
class PatcherComponent;

class BoxSizingComponent : public ZoomableComponent, private juce::ComponentListener {
public:
    // A handle of the box at the edge or corner of the mode (SizingMode);
    // an inactive one stands for the box body. Listens to the box component.
    BoxSizingComponent(BoxComponent *box, long mode, bool active);
    ~BoxSizingComponent() override;

    BoxComponent *getBoxComponent() const { return box; }
    long getSizingMode() const { return mode; }
    bool isActive() const { return active; }

    // The side of a handle in canvas units: 8, or 2 pixels at small zooms.
    static double getSquareSizeForBox(BoxComponent *box);
    // The canvas rectangle of the box's handle of the mode (every handle
    // sits at the bottom-right corner in a patching view).
    static void getBoundsCanvasRelativeForBox(BoxComponent *box, long mode, double &x, double &y, double &width,
                                              double &height);
    // Whether the canvas point lies in that rectangle (its left and top
    // edges in, its right and bottom out).
    static bool isPointOverBox(BoxComponent *box, long mode, double x, double y);
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;

    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    void componentMovedOrResized(juce::Component &, bool, bool) override { updateComponentBounds(); }
    PatcherComponent *editor() const;

    BoxComponent *box;
    long mode;
    bool active;
};

class InspectorButtonComponent : public ZoomableComponent, private juce::ComponentListener {
public:
    // The button of the box (listened to, not owned).
    explicit InspectorButtonComponent(BoxComponent *box);
    ~InspectorButtonComponent() override;

    BoxComponent *getBoxComponent() const { return box; }
    // The button's canvas rectangle for the box: 14 units square, its circle
    // centred 3 units left of the box's left edge, on its vertical middle.
    static void getBoundsCanvasRelativeForBox(BoxComponent *box, double &x, double &y, double &width,
                                              double &height);
    static bool isPointOverButton(BoxComponent *box, double x, double y);
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    // Whether the event's position lies inside the button.
    bool isMouseOverButton(const juce::MouseEvent &e) const;
    // An object box whose text is being edited: the button opens the list
    // of objects rather than the inspector.
    bool actionIsObjectList() const;
    bool isHovered() const { return hovered; }
    bool isPressed() const { return pressed; }

    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    void componentMovedOrResized(juce::Component &, bool, bool) override { updateComponentBounds(); }
    PatcherComponent *editor() const;

    BoxComponent *box;
    juce::Colour colour{(juce::uint8)103, (juce::uint8)206, (juce::uint8)241};
    bool hovered = false;
    bool pressed = false;
    bool objectListAction = false;
    juce::DropShadowEffect shadow;
};
