// The program's one tooltip window (C++ only, for the program's own views;
// not in the plug-in table): a temporary desktop window (or a child of the
// parent it is given) that shows the tip of the component the pointer rests
// on once it has rested for the delay, drawn by the application's look and
// feel. In tracking mode the views show a box's tip at once (trackMouse) and
// keep it up while the pointer moves and clicks; otherwise a move or a click
// hides it. The toolkit's own tooltip window lets no one choose its
// component or its dismissal, so this one is the program's. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TrackingTooltipWindow : public juce::Component, private juce::Timer {
public:
    // Milliseconds the delays are measured on.
    using Clock = std::function<juce::uint32()>;

    // A window that shows tips after delay milliseconds, drawn by the
    // application's look and feel. With no clock it
    // looks at the pointer every 100 ms of the toolkit's millisecond counter;
    // with one (tests), only when pointerStep is called.
    TrackingTooltipWindow(juce::Component *parent, int delay, Clock clock = {});
    ~TrackingTooltipWindow() override;

    // Tracking: start and stop hide a tip showing first; set does not.
    void startTracking();
    void stopTracking();
    void setTracking(bool on) { tracking = on; }
    bool isTracking() const { return tracking; }
    // Shows the tip of the component now, at the pointer.
    void trackMouse(juce::Component *c);

    // The component whose tip the screen point shows: the deepest under it
    // that has a tip, else its nearest parent with one (boxes hit-tested
    // whether or not they take clicks); null for none.
    virtual juce::Component *getTooltipComponent(juce::Point<int> screen);
    // True exactly when not tracking.
    virtual bool hideWhenMouseMoves();
    virtual bool hideWhenMouseIsClicked();
    // Whether the component is a tooltip client with a tip that is not empty.
    static bool HasTooltip(juce::Component &c);

    // Shows the tip with its corner near the screen point, sized by the look
    // and feel; an empty tip hides the window.
    void showFor(const juce::String &tip, juce::Point<int> screen);
    void hideTip();
    // The tip shown, empty while hidden.
    const juce::String &getTipShowing() const { return tipShowing; }

    // One look at the pointer at that screen point (clicked: a button went
    // down since the last look): hides a tip the pointer left or dismissed,
    // and shows the tip under a pointer that has rested for the delay.
    void pointerStep(juce::Point<int> screen, bool clicked);

    void paint(juce::Graphics &g) override;

private:
    void timerCallback() override;
    juce::Rectangle<int> areaFor(juce::Point<int> screen) const;

    juce::Component *parent;
    int delay;
    Clock clock;
    bool tracking = false;
    juce::String tipShowing;
    // What the pointer was on at the last look, and since when.
    juce::Point<int> lastPoint;
    juce::Component::SafePointer<juce::Component> lastComponent;
    juce::String lastTip;
    juce::uint32 restingSince = 0;
    bool dismissed = false;   // hidden by a click: not again until the pointer moves
    juce::Time lastMouseDown;
};
