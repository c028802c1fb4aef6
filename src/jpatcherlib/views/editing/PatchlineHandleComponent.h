// The handle at one end of the single selected patch cord of an unlocked
// editing view (C++ only, for the program's own views; not in the plug-in
// table): a small diamond lying on the cord a few units inside its end,
// green at the outlet end, red at the inlet end (orange at a corner point).
// The editing component keeps two in its tools layer, made through the
// cord-handle seam (`patchlinehandle_seam.h`); dragging one takes that end
// of the cord off its box (PatcherComponent_connect.cpp). A handle follows
// its cord component as it moves and changes. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/views/box/ZoomableComponent.h"
#include "jpatcherlib/views/editing/PatchlineComponent.h"

class PatcherComponent;

class PatchlineHandleComponent : public ZoomableComponent, private juce::ComponentListener {
public:
    // The handle of editor's view at the cord's point (0 the outlet end,
    // the last point the inlet end); listens to the cord component.
    PatchlineHandleComponent(PatcherComponent *editor, PatchlineComponent *line, long pointIndex);
    ~PatchlineHandleComponent() override;

    // Stops following the current cord component and follows line (null:
    // none, the cord went).
    void moveHandleToPatchline(PatchlineComponent *line);
    // The cord component followed, or null.
    PatchlineComponent *getLineComponent() const { return line; }
    // The cord followed, or null.
    t_jpatchline *getLine() const { return line ? line->getPatchline() : nullptr; }
    // Whether the handle lies at the outlet end (point 0).
    bool getIsOnOutletSide() const { return pointIndex == 0; }
    long getPointIndex() const { return pointIndex; }
    // The box at the handle's end: the source box on the outlet side, the
    // destination box otherwise; null without a cord.
    t_jbox *getBox() const;
    // The outlet number on the outlet side, else the inlet number; -1
    // without a cord.
    long getIndex() const;
    // Re-places the handle on its cord.
    void update() { updateComponentBounds(); }

    // The 20-unit square round the diamond's centre, in canvas units (empty
    // without a cord); places the handle's line and centre.
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    // The diamond: the handle's line as one diagonal, 10 units across.
    void updatePath();
    juce::Point<float> getCentre() const { return centre; }
    juce::Line<float> getHandleLine() const { return handleLine; }
    juce::Colour getFillColour() const { return fillColour; }
    // Only the diamond takes the pointer.
    bool hitTest(int x, int y) override;

    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;

private:
    void componentMovedOrResized(juce::Component &, bool, bool) override { updateComponentBounds(); }

    PatchlineComponent *line;
    PatcherComponent *editor;
    long pointIndex;
    juce::Point<float> centre;
    juce::Line<float> handleLine;
    std::unique_ptr<juce::Path> path;
    juce::Colour outlineColour, fillColour;
};
