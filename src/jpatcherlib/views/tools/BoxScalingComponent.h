// The scaling tool of an editing view (C++ only, for the program's own
// views; not in the plug-in table): a frame round the boxes that were
// selected when the scale command made it, with eight square handles at its
// corners and edge middles and its whole inside as a ninth area. Dragging a
// handle stretches the group (every box's place and size in scale-objects
// mode, only the places in scale-spacing mode, Command swapping the two at
// each step); dragging the inside moves the boxes. The corner points of
// cords that run only between the boxes stretch with them. Each drag is one
// undoable "Scale" step, reported as a percentage or a distance in a bubble
// or in the clue window. Main thread.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/types.h"
#include "jpatcherlib/views/box/ZoomableComponent.h"

class PatcherComponent;
class MyBubbleMessageComponent;

class BoxScalingComponent : public ZoomableComponent {
public:
    // The tool over editor's selected boxes, scaling the boxes themselves
    // (scaleMode) or only their places.
    BoxScalingComponent(PatcherComponent *editor, bool scaleMode);
    ~BoxScalingComponent() override;

    bool getScaleMode() const { return scaleMode; }
    // The span of the boxes grown by the inset, in canvas units; while a
    // drag runs, the report of it too.
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    // The area (0 to 7 the handles from the top-left corner clockwise, 8 the
    // inside) under the component pixel, or -1.
    int whichSizingRect(int x, int y) const;
    // Only the areas take the pointer.
    bool hitTest(int x, int y) override;
    const t_rect &getSpan() const { return span; }
    long getBoxCount() const { return (long)boxes.size(); }

    void resized() override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

    // Shows the scaling tool over editor's selected boxes, or deletes the
    // one showing (the scale command).
    static void toggle(PatcherComponent *editor);

private:
    // Whether a box is scaled itself at this step (not with "nogrow").
    bool scalesBoxes() const;
    void report();
    void stretch(const juce::MouseEvent &e);
    void stretchCorners(const t_rect &to);
    void initMidpoints();
    void freeMidpoints();
    void makeScaleAssistanceComponent();
    void freeScaleAssistanceComponent();
    void showScaleAssistanceComponentAt(const t_rect &canvas, const char *text);

    PatcherComponent *editor;
    bool scaleMode;
    std::vector<t_atom> boxes;
    std::vector<t_atom> cords;
    std::vector<std::vector<t_atom>> corners;   // each cord's "midpoints" at the first stretch
    bool cornersRead = false;
    t_rect span = {0, 0, 0, 0};
    t_rect startSpan = {0, 0, 0, 0};
    double inset = 6.0;
    double handleSize = 8.0;
    int grabbed = -1;
    bool dragging = false;
    bool cornersSaved = false;
    juce::Rectangle<int> areas[9];
    MyBubbleMessageComponent *bubble = nullptr;   // given up through deleteMe
};
