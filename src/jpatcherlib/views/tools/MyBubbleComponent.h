// The speech bubbles of the editing views (C++ only, for the program's own
// views; not in the plug-in table): MyBubbleComponent draws a rounded
// bubble whose arrow points at a rectangle or a point, optionally with a
// circle round the point, and places itself where the monitor's work area
// has room; MyBubbleMessageComponent fills it with a text and fades it in
// and out. Bubbles are desktop windows of their own (their users put them
// on the desktop as temporary windows that take no clicks), so every
// position here is in screen pixels. The work area, the clock and the
// desktop are the environment's, which tests replace so that bubbles are
// placed, faded and painted without a display. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class MyBubbleComponent : public juce::Component {
public:
    // Whether the circle marks an inlet or an outlet.
    enum CircleConnectionPlace { Inlet = 0, Outlet = 1 };
    // The side of the body the arrow leaves from.
    enum Side { Top = 0, Left = 1, Bottom = 2, Right = 3 };

    // What a bubble asks of the world around it.
    struct Environment {
        // The work area of the monitor that holds the point.
        std::function<juce::Rectangle<int>(juce::Point<int>)> workArea;
        // Milliseconds of the system counter.
        std::function<uint32_t()> now;
        // Puts the component on the desktop with the toolkit's window flags.
        std::function<void(juce::Component &, int)> addToDesktop;
    };
    // The environment in force (the monitors, the toolkit's counter and
    // desktop by default); a test replaces it for its length.
    static Environment &environment();
    // Puts the bubble on the desktop as a temporary window that takes no
    // clicks, through the environment.
    void putOnDesktop();

    // A bubble whose circle follows editor's zoom (null: zoom 1); not owned.
    explicit MyBubbleComponent(PatcherComponent *editor);
    ~MyBubbleComponent() override;

    void setMargins(double horizontal, double vertical, double extraHeight);
    void setMinimumWidth(double width) { minimumWidth = width; }
    void setRound(double cornerSize_) { cornerSize = cornerSize_; }
    // False draws only the circle.
    void setShowBubble(bool show);
    bool getShowBubble() const { return showBubble; }
    // The circle round the point: its radius and line width, what it marks,
    // and its colour (blue when blue is set, else red; both at 0.3).
    void setUseCircle(bool on, double radius, double lineWidth, CircleConnectionPlace place, bool blue);
    bool getUseCircle() const { return useCircle; }
    double getCircleRadius() const { return circleRadius; }
    double getCircleLineWidth() const { return circleLineWidth; }
    juce::Colour getCircleColour() const { return circleColour; }
    CircleConnectionPlace getCircleConnectionPlace() const { return circlePlace; }

    // The distances from the rectangle to the left, right, top and bottom
    // edges of the work area of the monitor that holds its centre.
    void getAvailableSpace(int &left, int &right, int &above, int &below, const juce::Rectangle<int> &r) const;
    // Points the bubble at the rectangle, on the side with the most room
    // (the circle is turned off).
    void setPosition(const juce::Rectangle<int> &r);
    // Points the bubble at the point, keeping it clear of the rectangle.
    void setPosition(int x, int y, const juce::Rectangle<int> &r);
    // Builds the outline with the arrow tip on the side, sets the bounds
    // round it (and the circle) and repaints.
    void updatePathAndBounds(juce::Point<int> tip, juce::Rectangle<int> content, Side side);

    // The content's size (abstract) and its painting at the content
    // rectangle's corner.
    virtual void getContentSize(int &width, int &height) = 0;
    virtual void paintContent(juce::Graphics &g, int width, int height) = 0;
    // The content's size with the margins and the minimum width.
    void getBubbleSize(int &width, int &height);

    // Relative to the component, after updatePathAndBounds.
    juce::Rectangle<int> getContentRectangle() const { return contentRect; }
    const juce::Path &getBubblePath() const { return bubblePath; }
    const juce::Path &getCirclePath() const { return circlePath; }
    Side getArrowSide() const { return arrowSide; }

    void paint(juce::Graphics &g) override;
    // The rows of pixels the bubble draws (its body and outline when shown,
    // its circle's line), as spans: what its native window is cut to.
    std::vector<juce::Rectangle<int>> getDrawnSpans() const;

protected:
    // Cuts the native window (when there is one) to the drawn spans.
    void applyWindowShape();

    juce::Colour fillColour;
    juce::Colour outlineColour;
    juce::Path bubblePath;
    juce::Rectangle<int> contentRect;
    double cornerSize = 3.0;
    double horizontalMargin = 16.0, verticalMargin = 16.0;
    bool useCircle = false;
    double circleRadius = 0.0;
    double circleLineWidth = 3.0;
    CircleConnectionPlace circlePlace = Inlet;
    double extraHeight = 0.0;
    double minimumWidth = 0.0;
    juce::Path circlePath;
    juce::Colour circleColour = juce::Colours::red.withAlpha(0.3f);
    // A bubble given up may outlive its editing component.
    juce::Component::SafePointer<PatcherComponent> editor;
    bool showBubble = true;
    Side arrowSide = Top;
};

class MyBubbleMessageComponent : public MyBubbleComponent, private juce::Timer {
public:
    explicit MyBubbleMessageComponent(PatcherComponent *editor);
    ~MyBubbleMessageComponent() override;

    // Fade-in and fade-out times in milliseconds (below 1: none).
    void setFadeTimes(int fadeIn, int fadeOut);
    // Lays the text out (at most 250 pixels wide, lines balanced) and
    // repaints.
    void setText(const juce::String &text);
    const juce::String &getText() const { return text; }
    const juce::TextLayout &getLayout() const { return layout; }
    // Lays the text out, points the bubble at the rectangle (or the point,
    // clear of the rectangle) and fades it in.
    void showAt(const juce::Rectangle<int> &r, const juce::String &text);
    void showAt(int x, int y, const juce::Rectangle<int> &r, const juce::String &text);
    void fadeIn();
    // The only way to give a bubble up: it is deleted at once, or at the end
    // of its fade-out. The caller forgets it.
    void deleteMe();

    double getOpacity() const { return opacity; }
    bool isFading() const { return isTimerRunning(); }
    bool isDeleting() const { return deleting; }
    bool hasSnapshot() const { return snapshot.isValid(); }
    // One step of the fade (the timer's), for the fade's tests.
    void fadeStep() { timerCallback(); }
    // How many bubbles live now, for the tests of who gives them up.
    static int liveCount();

    void getContentSize(int &width, int &height) override;
    void paintContent(juce::Graphics &g, int width, int height) override;
    // Drawn below the text (the origin at the content's corner); nothing.
    virtual void paintExtraContent(juce::Graphics &) {}
    void paint(juce::Graphics &g) override;

private:
    void timerCallback() override;
    void layOut(const juce::String &text);

    juce::Colour textColour;
    juce::Font font;
    juce::TextLayout layout;
    juce::String text;
    int fadeInTime = 0, fadeOutTime = 0;
    double opacity = 0.0;
    double targetOpacity = 0.0;
    int fadeInterval = 33;
    uint32_t fadeEndTime = 0;
    bool deleting = false;
    juce::Image snapshot;
};
