// The component of one patch cord in one editing view, and the round badge
// of the cord's watchpoint (C++ only, for the program's own views; not in
// the plug-in table). The editing component makes a cord component in its
// cords layer when the cord is made and deletes it when the cord goes. The
// cord itself answers the component's questions by message: its canvas
// rectangle ("getbounds"), its drawing ("paint" with the view and whether
// the component is selected) and what a rectangle touches ("hittest").
// The component takes no clicks: the editing component hit-tests cords
// through hitTest and intersects. While the cord pulses, a 250 ms timer
// steps its phase and repaints. Main thread.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/views/box/SelectableComponent.h"

class PatcherComponent;
class PatchlineBadgeComponent;

class PatchlineComponent : public SelectableComponent, private juce::Timer {
public:
    // The component property, set to true, that marks every cord component.
    static constexpr const char *PROP_PATCHLINECOMPONENT = "PatchlineComponent";
    // The pulse timer's interval, in milliseconds.
    static constexpr int k_pulseInterval = 250;

    // A component for the cord in owner's view (neither owned), with its
    // badge when the cord has a watchpoint already.
    PatchlineComponent(PatcherComponent *owner, t_jpatchline *cord);
    // Stops the timer and deletes the badge.
    ~PatchlineComponent() override;

    t_object *getObject() override { return (t_object *)cord; }
    t_jpatchline *getPatchline() const { return cord; }
    // The symbol "patchline".
    t_symbol *getType() override;
    bool canSelect() override { return true; }
    PatcherComponent *getPatcherComponent() const { return owner; }
    // The cord's "getbounds", in canvas units.
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;

    // Draws the cord through a context made on g, the view's current one
    // while the cord's "paint" runs.
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

    // Whether a pixel of this component hits the cord: a square of the zoom
    // times 3 pixels (at least 1) centred on it. segment (when not null)
    // receives the segment hit.
    bool hitTest(int x, int y, long *segment);
    using juce::Component::hitTest;
    // The same for a point of the world (the cords layer's pixels).
    bool hitTestWorld(juce::Point<int> world, long *segment);
    // Whether a rectangle of world pixels touches the cord; a rectangle
    // holding the whole component touches it without asking the cord (the
    // segment is then not written).
    bool intersects(juce::Rectangle<int> world, long *segment);

    // The cord changed: re-placed and repainted with its badge.
    void notify_linechanged();
    // Whether its owner is to re-place it when the batch of repaints under
    // way ends (it is told of the change once however many came).
    bool isChangePending() const { return changePending; }
    void setChangePending(bool on) { changePending = on; }
    // Starts the pulse timer while the cord pulses; else stops it, puts the
    // cord's phase back to 0 and repaints.
    void updatePulsation();
    // One pulse step: the cord's next phase, then a repaint. The timer's tick
    // (without a message loop a test takes the steps).
    void timerCallback() override;
    bool isPulsing() const { return isTimerRunning(); }

    // Adds the watchpoint's badge to the patching tools layer, or deletes it.
    void addWiretapBadge();
    void removeWiretapBadge();
    PatchlineBadgeComponent *getBadge() const { return badge.get(); }

private:
    PatcherComponent *owner;
    t_jpatchline *cord;
    std::unique_ptr<juce::GlowEffect> glow;              // made on demand
    std::unique_ptr<juce::ImageEffectFilter> savedEffect;
    std::unique_ptr<PatchlineBadgeComponent> badge;
    bool changePending = false;
};

// The numbered badge of a cord's watchpoint: a circle of 16 canvas units
// coloured by the watchpoint's flags, on the cord's first long enough
// segment, following the cord component as it moves. The cord component
// owns it; it lies in the view's patching tools layer and takes no clicks.
class PatchlineBadgeComponent : public ZoomableComponent, private juce::ComponentListener {
public:
    // The badge's size in canvas units.
    static constexpr double k_size = 16;
    // Monitor, break and disabled colours.
    static const juce::Colour s_monitor, s_break, s_disabled;

    // A badge for the cord component (not owned), listening to it.
    explicit PatchlineBadgeComponent(PatchlineComponent *line);
    // Stops listening.
    ~PatchlineBadgeComponent() override;

    // The badge's canvas rectangle: (centre - 8, centre - 8, 18, 18).
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    // Draws the circle and the watchpoint's number in canvas units.
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    // The number drawn (empty without one) and its font size.
    juce::String getText() const;
    float getFontSize() const { return getText().length() > 1 ? 12.0f : 14.0f; }

private:
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;

    PatchlineComponent *line;
    juce::DropShadowEffect shadow;
};
