// The base of everything an editing view draws at a place of the patcher
// (C++ only, for the program's own views; not in the plug-in table): a
// toolkit component that knows its rectangle in canvas coordinates and
// places itself in pixels through its view's zoom controller. It paints in
// canvas units through the controller's paint transform, and owns its
// children. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "jpatcherlib/views/view/ZoomController.h"

class ZoomableComponent : public juce::Component {
public:
    // The component property, set to true, that marks a zoomable component.
    static constexpr const char *PROP_ZOOMABLECOMPONENT = "ZoomableComponent";

    // A component placed through zc (not owned).
    explicit ZoomableComponent(ZoomController *zc);
    // Deletes every child component.
    ~ZoomableComponent() override;

    ZoomController *getZoomController() const { return zoomController; }
    // Places the component in its parent from its canvas rectangle, each
    // corner rounded by itself; animated when the controller has a duration.
    // Without a parent it stays where it is.
    void updateComponentBounds();
    // Places the component at bounds in its parent without the toolkit's
    // question to the window system: a shown component that moves asks
    // whether its window is minimised, a round trip to the X server for each
    // component. Hidden for the move, the component is placed without it,
    // its old area repainted as it hides and its new one as it shows again,
    // as the move would have repainted them; one that holds the keyboard
    // focus, or that canPlaceQuietly refuses, is placed as the toolkit does.
    void place(juce::Rectangle<int> bounds);
    // Whether the component is being hidden for a move: its own visibility
    // reports ignore that.
    bool isPlacingQuietly() const { return placingQuietly; }

    using juce::Component::paint;
    using juce::Component::paintOverChildren;
    // Draws the component in canvas units from its own top-left corner;
    // transform scales them to pixels. The default draws nothing.
    virtual void paint(juce::Graphics &g, const juce::AffineTransform &transform);
    // Draws over the children, as paint does. The default draws nothing.
    virtual void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &transform);
    // The component's rectangle in canvas coordinates.
    virtual void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) = 0;

    void paint(juce::Graphics &g) override;
    void paintOverChildren(juce::Graphics &g) override;

protected:
    // Whether hiding the component for a move is invisible to everyone who
    // listens to it; the default says yes.
    virtual bool canPlaceQuietly() { return true; }

private:
    ZoomController *zoomController;
    bool placingQuietly = false;
};
