// A component that receives drags of the program's own objects: the
// toolkit's drag carries a drag object's text, which the recipient turns
// back into the live drag and hands, with its reference (the patcher view),
// to its receiver (a patcher or a box) as the messages "acceptsdrag",
// "dragenter", "dragmove", "dragexit" and "dragdrop". While a drag hovers,
// the clue window names it and the action a drop would perform. C++ only.
// Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/drag/jdrag.h"

class DragRecipient : public juce::DragAndDropTarget {
public:
    ~DragRecipient() override = default;

    // The object the drag's messages go to (a patcher or a box), or null;
    // and the reference they carry (the patcher view), or null.
    virtual t_object *getDragReceiver() = 0;
    virtual t_object *getDragReference() = 0;

    // The drag the description names when it lives and there is a
    // receiver; null otherwise.
    t_jdrag *getDrag(const juce::var &description);

    bool isInterestedInDragSource(const SourceDetails &details) override;
    void itemDragEnter(const SourceDetails &details) override;
    void itemDragMove(const SourceDetails &details) override;
    void itemDragExit(const SourceDetails &details) override;
    void itemDropped(const SourceDetails &details) override;

    // The component whose screen position converts a drop point to the
    // screen, for the menu of actions; null: the point is not converted.
    void setRecipientComponent(juce::Component *component) { recipient = component; }

    // The clue window's heading and text for the drag over the receiver:
    // "Drag ROLE to CLASS" and the action a drop would perform (the second of
    // two with Option, a menu of more).
    static void dragHint(t_jdrag *d, t_object *receiver, long modifiers, juce::String &heading, juce::String &text);

private:
    juce::Component *recipient = nullptr;
};
