// Mouse events made by hand for components without a window, as the
// toolkit would deliver them to the component they are relative to: a
// press, drag or release at a point of the component with modifier keys,
// a click count and times the test chooses.
//
//     Click click(component);
//     click.press({10, 5}, juce::ModifierKeys::commandModifier);
//     click.release();
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An event on c at the point, pressed at down (the same point by default).
inline juce::MouseEvent mouse_event(juce::Component &c, juce::Point<float> at, juce::ModifierKeys mods,
                                    int clicks = 1, juce::Time time = juce::Time(1000),
                                    juce::Point<float> down = {-1, -1}, juce::Time downTime = juce::Time(1000))
{
    if (down.x < 0 && down.y < 0)
        down = at;
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, time, down, downTime, clicks,
                            false);
}

// One click on a component: press, drags and release, each delivered to
// the component's own handlers with the button held as the toolkit holds it.
class Click {
public:
    explicit Click(juce::Component &c, bool right = false)
        : c_(c), button_(right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier)
    {
    }

    void press(juce::Point<float> at, int keys = 0, int clicks = 1)
    {
        keys_ = keys;
        down_ = at;
        clicks_ = clicks;
        c_.mouseDown(mouse_event(c_, at, juce::ModifierKeys(keys_ | button_), clicks_, t_, down_, t_));
    }
    void drag(juce::Point<float> at)
    {
        at_ = at;
        c_.mouseDrag(mouse_event(c_, at, juce::ModifierKeys(keys_ | button_), clicks_, t_, down_, t_));
    }
    // Releases where the last drag left the pointer (or where it was
    // pressed), held ms after the press; the toolkit's release still carries
    // the button that went up.
    void release(int ms = 50)
    {
        juce::Point<float> at = at_.x < 0 ? down_ : at_;
        c_.mouseUp(mouse_event(c_, at, juce::ModifierKeys(keys_ | button_), clicks_,
                               t_ + juce::RelativeTime::milliseconds(ms), down_, t_));
        at_ = {-1, -1};
    }
    void click(juce::Point<float> at, int keys = 0, int clicks = 1)
    {
        press(at, keys, clicks);
        release();
    }

private:
    juce::Component &c_;
    int button_;
    int keys_ = 0;
    int clicks_ = 1;
    juce::Point<float> down_, at_{-1, -1};
    juce::Time t_{1000};
};
