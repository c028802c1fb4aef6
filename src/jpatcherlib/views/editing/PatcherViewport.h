// The scrolling viewport of an editing view (C++ only, for the program's own
// views; not in the plug-in table): animated scrolling on a 33 ms timer,
// positions that read the animation's target while it runs, the clamping of
// the view position to the content, and the visible-area notice to the view.
// Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class PatcherViewport : public juce::Viewport, private juce::Timer {
public:
    // The interval of the scroll animation's steps, in milliseconds.
    static constexpr int k_animationInterval = 33;

    // A viewport of owner (not owned) that never takes the keyboard focus.
    explicit PatcherViewport(PatcherComponent *owner);
    // Stops the animation and lets go of the shown component.
    ~PatcherViewport() override;

    // The view position, or the animation's target while one runs.
    int getViewPositionX() const;
    int getViewPositionY() const;
    // Moves at once, or only replaces the target while an animation runs.
    void setViewPosition(int x, int y);
    // Scrolls to (x, y) over ms milliseconds; at once for 0.
    void setViewPosition(int x, int y, int ms);
    // True while an animated scroll runs.
    bool isAnimating() const { return deadline != 0; }
    // Clamps the view position (the target while animating) to the content.
    void constrainVisibleArea();
    void setConstrainViewPosition(bool on) { constrain = on; }
    void enableDragAutoScroll(bool on) { dragAutoScroll = on; }
    bool getDragAutoScroll() const { return dragAutoScroll; }
    // Auto-scroll: a drag of anything the viewport shows beyond its visible
    // area scrolls a fifth of the overshoot (at most 100 pixels forward) and
    // repeats every 50 ms while the button is held.
    void mouseDrag(const juce::MouseEvent &e) override;
    // Repaints the viewport after the lock changed.
    void notifyLocked() { repaint(); }
    // Shows c (not owned), moving the mouse listening from the old one.
    void setViewedComponent(juce::Component *c);

    void paint(juce::Graphics &g) override;
    void visibleAreaChanged(const juce::Rectangle<int> &area) override;

    // One step of the animation (the timer's tick; without a message loop
    // the caller takes the steps).
    void timerCallback() override;

private:
    PatcherComponent *owner;
    bool dragAutoScroll = false;
    juce::uint32 deadline = 0;
    int targetX = 0, targetY = 0;
    bool constrain = true;
};
