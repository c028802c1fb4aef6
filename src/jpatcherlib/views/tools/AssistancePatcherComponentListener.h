// The assistance of an editing view (C++ only, for the program's own
// views; not in the plug-in table): while the pointer rests on an inlet or
// an outlet of a box in an unlocked view, a circle marks the port and a
// bubble beside it shows the object's assistance text for it (with the
// "assistance" preference off, only the circle shows and the clue window
// takes the text). Never in a view that shows the presentation. Main thread.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jpatcherlib/views/tools/PatcherComponentListener.h"

class MyBubbleMessageComponent;

// The circle and bubble of the port under the pointer.
class AssistanceComponent : public juce::Component {
public:
    explicit AssistanceComponent(PatcherComponent *editor);
    // Gives the bubble up (it fades out) and, with "assistance" off, clears
    // the clue window.
    ~AssistanceComponent() override;
    // Shows the bubble of the port the editing component's pointer is over;
    // nothing unless it is over an inlet or an outlet of a box.
    void show();
    MyBubbleMessageComponent *getBubble() const { return bubble; }

private:
    PatcherComponent *editor;
    MyBubbleMessageComponent *bubble = nullptr;   // given up through deleteMe
    int fadeInTime = 200;
    int fadeOutTime = 250;
};

class AssistancePatcherComponentListener : public PatcherComponentListener {
public:
    ~AssistancePatcherComponentListener() override;
    // Replaces the assistance component by a new one for editor (none with
    // null, or in a presentation view).
    void makeAssistanceComponent(PatcherComponent *editor);
    AssistanceComponent *getAssistanceComponent() const { return current.get(); }

    void freeingPatcherComponent(PatcherComponent *) override;
    void mouseEnterInletArea(PatcherComponent *p) override { makeAssistanceComponent(p); }
    void mouseEnterOutletArea(PatcherComponent *p) override { makeAssistanceComponent(p); }
    void mouseExitInletArea(PatcherComponent *) override { makeAssistanceComponent(nullptr); }
    void mouseExitOutletArea(PatcherComponent *) override { makeAssistanceComponent(nullptr); }
    void mouseConnectBegin(PatcherComponent *) override { makeAssistanceComponent(nullptr); }
    void mouseConnectEnd(PatcherComponent *) override { makeAssistanceComponent(nullptr); }

private:
    std::unique_ptr<AssistanceComponent> current;
};
