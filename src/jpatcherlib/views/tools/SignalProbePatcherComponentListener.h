// The signal probe of an editing view (C++ only, for the program's own
// views; not in the plug-in table): with the "probeenable" preference on
// (Options > Probing), a pointer resting on a patch cord that carries an
// audio signal shows the value at the cord's source in a bubble with a
// small level meter, kept up to date ten times a second until the pointer
// leaves the cord. The value is what the cord's source answers to the
// cord's probe messages. Main thread.
#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jpatcherlib/views/tools/MyBubbleComponent.h"
#include "jpatcherlib/views/tools/PatcherComponentListener.h"

// A message bubble with a meter of 3-dB segments below its text.
class SignalBubbleMessageComponent : public MyBubbleMessageComponent {
public:
    explicit SignalBubbleMessageComponent(PatcherComponent *editor);
    // The level (linear amplitude, 1.0 full scale); repaints.
    void setMeterValue(double value);
    double getMeterValue() const { return meterValue; }
    int getMeterSegments() const { return meterSegments; }
    // The number of segments the level lights (0 to the segment count).
    static int litSegments(double value, int segments);
    // Segment index's x and width in a meter of that width.
    void calcMeterRect(int meterWidth, int index, int &x, int &width) const;
    void paintExtraContent(juce::Graphics &g) override;

private:
    double meterValue = 0.0;
    int meterSegments = 12;
};

class SignalProbePatcherComponentListener : public PatcherComponentListener, private juce::Timer {
public:
    explicit SignalProbePatcherComponentListener(PatcherComponent *editor);
    // Stops the timer and gives the bubble up.
    ~SignalProbePatcherComponentListener() override;

    void mouseEnterLine(PatcherComponent *) override;
    void mouseExitLine(PatcherComponent *) override;
    void freeingLine(PatcherComponent *, PatchlineComponent *line) override;
    void freeingPatcherComponent(PatcherComponent *) override;

    // The probed cord's value: its text and the meter's level.
    void getProbeValue(std::string &text, double &level);
    // One tick of the timer.
    void tick() { timerCallback(); }
    SignalBubbleMessageComponent *getBubble() const { return bubble; }
    PatchlineComponent *getProbedLine() const { return probedLine; }
    bool isProbing() const { return probing; }

    // The text is set again every third tick at most, by one count that all
    // views share.
    static int s_ticks;

private:
    void timerCallback() override;

    SignalBubbleMessageComponent *bubble = nullptr;   // given up through deleteMe
    PatchlineComponent *probedLine = nullptr;
    bool probing = false;
    PatcherComponent *editor;
};
