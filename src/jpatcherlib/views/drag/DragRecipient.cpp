// Receiving drags: the drag object behind the toolkit's description, the
// drag messages to the receiver, and the hint in the clue window.
#include "jpatcherlib/views/drag/DragRecipient.h"

#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/class.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/patcher/drag/jdrag_runtime.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"

namespace {

// Sends a drag step only when the receiver has a method for it, so a receiver may handle some
// steps and not others. A null receiver gets nothing. The coordinates are widened to pointer size
// because the message arguments travel as pointers.
void send(t_object *receiver, const char *message, t_jdrag *d, t_object *reference, void *source, long x, long y)
{
    t_symbol *s = gensym(message);
    if (receiver && object_getmethod(receiver, s))
        object_method(receiver, s, d, reference, source, (void *)(t_ptr_int)x, (void *)(t_ptr_int)y);
}

// The class name a hint shows for the receiver: "patcher" for a patcher,
// the object's class for an object box.
const char *receiver_name(t_object *receiver)
{
    if (object_classname(receiver) == gensym("jpatcher"))
        return "patcher";
    // A "newobj" box is named after the object it holds, which tells the user more than the box's
    // own class; when it holds none, the box's class is used.
    t_object *o = object_classname(receiver) == gensym("newobj") ? jbox_get_object((t_jbox *)receiver) : nullptr;
    return object_classname(o ? o : receiver)->s_name;
}

} // namespace

t_jdrag *DragRecipient::getDrag(const juce::var &description)
{
    // Checking the receiver first means that a drag answered here implies a receiver, which the
    // callers rely on when they look up its methods without a null check.
    if (!getDragReceiver())
        return nullptr;
    return jdrag_fromstring(description.toString().toRawUTF8());
}

bool DragRecipient::isInterestedInDragSource(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    t_object *receiver = getDragReceiver();
    static t_symbol *const acceptsdrag = gensym("acceptsdrag");
    if (!d || !object_getmethod(receiver, acceptsdrag))
        return false;
    // The actions are cleared before the receiver is asked, so those left from an earlier question
    // do not add to the count that dragHint reads to choose its text.
    jdrag_clearactions(d);
    return object_method(receiver, acceptsdrag, d, getDragReference()) != nullptr;
}

void DragRecipient::itemDragEnter(const SourceDetails &details)
{
    if (t_jdrag *d = getDrag(details.description))
        send(getDragReceiver(), "dragenter", d, getDragReference(), details.sourceComponent.get(),
             details.localPosition.x, details.localPosition.y);
}

void DragRecipient::itemDragMove(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    if (!d)
        return;
    send(getDragReceiver(), "dragmove", d, getDragReference(), details.sourceComponent.get(),
         details.localPosition.x, details.localPosition.y);
    // The hint is rebuilt on every move with the modifiers held at that moment, so pressing Option
    // during the drag shows at the next move.
    juce::String heading, text;
    dragHint(d, getDragReceiver(), jkeyboard_getcurrentmodifiers_realtime(), heading, text);
    if (auto show = cluewindow_seam().showtext)
        show(gensym(heading.toRawUTF8()), gensym(text.toRawUTF8()), 0);
}

void DragRecipient::itemDragExit(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    // The exit message carries no position, so it does not go through send(). The clue window is
    // cleared below even when the drag can no longer be found.
    if (d) {
        t_symbol *s = gensym("dragexit");
        if (object_getmethod(getDragReceiver(), s))
            object_method(getDragReceiver(), s, d, getDragReference(), details.sourceComponent.get());
    }
    if (auto show = cluewindow_seam().showtext)
        show(gensym(""), gensym(""), 0);
}

void DragRecipient::itemDropped(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    if (!d)
        return;
    // The screen point is stored in the drag before "dragdrop" is sent, so it is already there
    // while the receiver handles the drop. The local position is read as relative to the recipient
    // component.
    if (recipient) {
        juce::Point<int> screen = recipient->localPointToGlobal(details.localPosition);
        jdrag_setglobalcoords(d, screen.x, screen.y);
    }
    send(getDragReceiver(), "dragdrop", d, getDragReference(), details.sourceComponent.get(),
         details.localPosition.x, details.localPosition.y);
}

void DragRecipient::dragHint(t_jdrag *d, t_object *receiver, long modifiers, juce::String &heading,
                             juce::String &text)
{
    // Only the first object supplies the role. With no object, no role or an empty one, the
    // heading falls back to "item", as in "Drag item to patcher".
    t_object *first = jdrag_getobject(d, 0);
    t_symbol *role = first ? object_attr_getsym(first, gensym("dragrole")) : nullptr;
    heading = juce::String("Drag ") + ((role && *role->s_name) ? role->s_name : "item") + " to " +
              (receiver ? receiver_name(receiver) : "patcher");
    long n = jdrag_actioncount(d);
    bool option = (modifiers & JMOD_OPTION) != 0;
    const char *chosen = nullptr;
    // With Option and two actions the text is the second one's, and with three it announces the
    // menu. With Option and a single action the last branch still applies and gives the first.
    // With no actions the text stays empty.
    if (option && n == 2)
        chosen = jdrag_actiondescription(d, 1);
    else if (option && n > 2)
        chosen = "Multiple actions possible, menu will appear when item dropped";
    else if (n >= 1)
        chosen = jdrag_actiondescription(d, 0);
    text = juce::String::fromUTF8(chosen ? chosen : "");
}
