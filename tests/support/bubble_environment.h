// The bubbles' world replaced for a test: one monitor whose work area the
// test chooses, a clock it moves by hand, and a desktop that only counts
// what is put on it, so that bubbles are placed, faded and painted without
// a display. The environment before comes back when the holder goes.
//
//     BubbleEnvironment world({0, 0, 1280, 1024});
//     world.advance(33);
#pragma once

#include <cstdint>

#include "jpatcherlib/views/tools/MyBubbleComponent.h"

class BubbleEnvironment {
public:
    explicit BubbleEnvironment(juce::Rectangle<int> workArea = {0, 0, 1280, 1024})
        : before(MyBubbleComponent::environment()), area(workArea)
    {
        MyBubbleComponent::Environment &e = MyBubbleComponent::environment();
        e.workArea = [this](juce::Point<int>) { return area; };
        e.now = [this] { return clock; };
        e.addToDesktop = [this](juce::Component &, int flags) {
            added++;
            lastFlags = flags;
        };
    }
    ~BubbleEnvironment() { MyBubbleComponent::environment() = before; }
    BubbleEnvironment(const BubbleEnvironment &) = delete;
    BubbleEnvironment &operator=(const BubbleEnvironment &) = delete;

    void advance(uint32_t ms) { clock += ms; }

    MyBubbleComponent::Environment before;
    juce::Rectangle<int> area;
    uint32_t clock = 100000;
    int added = 0;       // bubbles put on the desktop
    int lastFlags = 0;   // the window flags of the last one
};
