// The assistance listener and its component: the port under the pointer
// circled (blue for a cold inlet, red otherwise) and its assistance text in
// a fading bubble, or in the clue window with "assistance" off.
#include "jpatcherlib/views/tools/AssistancePatcherComponentListener.h"

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_assist.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "jpatcherlib/views/tools/MyBubbleComponent.h"

namespace {

// Read again at each call instead of being kept, so a changed preference counts from the next use.
bool assistance_on()
{
    return PatcherComponent::preferenceOn("assistance");
}

} // namespace

AssistanceComponent::AssistanceComponent(PatcherComponent *editor_) : editor(editor_) {}

AssistanceComponent::~AssistanceComponent()
{
    // A null bubble means show left early and wrote nothing, so the clue window is left as it is.
    if (!bubble)
        return;
    bubble->deleteMe();
    bubble = nullptr;
    if (!assistance_on())
        jclue_clear();
}

void AssistanceComponent::show()
{
    const long place = editor->getMouseNearPlace();
    const long n = editor->getMouseNearIndex();
    BoxComponent *c = editor->getMouseNearBox();
    if (!c || (place != HITTEST_INLET && place != HITTEST_OUTLET))
        return;
    t_jbox *box = c->getBox();
    const bool outlet = place == HITTEST_OUTLET;
    t_rect b{};
    jbox_get_patching_rect(box, &b);
    int left, top, right, bottom;
    editor->canvasToScreen(b.x, b.y, left, top);
    editor->canvasToScreen(b.x + b.width, b.y + b.height, right, bottom);
    t_rect port{};
    if (jbox_ioplacement(box, editor->getPatcherView(), n, &port, nullptr, outlet ? 1 : 0) != 0)
        return;
    // The placement is measured from the box's corner, so the box's own place is added to get
    // canvas units: a box at x 100 with a port at 20, 8 wide, has its port centre at 124.
    port.x += b.x;
    port.y += b.y;
    char text[ASSIST_BUFFER_SIZE] = "";
    char cold = 0;
    // The side is numbered 1 or 2 here, but 0 or 1 in jbox_ioplacement above.
    assist_getstring(box, outlet ? 2 : 1, n, text, &cold);
    int px, py;
    editor->canvasToScreen(port.x + port.width / 2, port.y + port.height / 2, px, py);
    const double zoom = editor->getZoomFactor();
    const int r = (int)(zoom * port.width);
    if (!bubble) {
        bubble = new MyBubbleMessageComponent(editor);
        bubble->putOnDesktop();
    }
    bubble->setFadeTimes(fadeInTime, fadeOutTime);
    bubble->setUseCircle(true, r, 3 * zoom, outlet ? MyBubbleComponent::Outlet : MyBubbleComponent::Inlet,
                         !outlet && cold);
    if (!assistance_on()) {
        bubble->setShowBubble(false);
        // The clue is titled with the class of the object in the box, or of the box itself when it
        // holds none.
        t_object *o = jbox_get_object(box);
        jclue_writetext(0, object_classname(o ? o : (t_object *)box)->s_name, text);
    }
    bubble->showAt(px, py, juce::Rectangle<int>(left, top, right - left, bottom - top), juce::String::fromUTF8(text));
}

AssistancePatcherComponentListener::~AssistancePatcherComponentListener() = default;

void AssistancePatcherComponentListener::makeAssistanceComponent(PatcherComponent *editor)
{
    // The old component goes first, even when no new one follows. With "assistance" off its
    // destructor clears the clue window, which would wipe the new text if it ran after show.
    current.reset();
    if (!editor || editor->getPresentation())
        return;
    current = std::make_unique<AssistanceComponent>(editor);
    current->setInterceptsMouseClicks(false, false);
    // Added without being made visible: what the user sees is the bubble on the desktop.
    editor->addChildComponent(current.get());
    current->show();
}

void AssistancePatcherComponentListener::freeingPatcherComponent(PatcherComponent *)
{
    // The listener must have been made with new, and nothing may touch it after this call. Its
    // assistance component goes with it.
    delete this;
}
