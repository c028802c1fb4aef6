// The editing component's listeners and the tools it lays over boxes: the
// assistance, layout and probe listeners made with it and told of the
// pointer, last first; the inspector button and the sizing handle of the box
// under the pointer; the eight handles of each selected box in a
// presentation view; the scaling tool while it shows.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <algorithm>

#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/views/tools/AssistancePatcherComponentListener.h"
#include "jpatcherlib/views/tools/BoxSizingComponent.h"
#include "jpatcherlib/views/tools/SignalProbePatcherComponentListener.h"
#include "jpatcherlib/views/tools/SizingPatcherComponentListener.h"

namespace {

bool no_modifier_held()
{
    juce::ModifierKeys m = juce::ModifierKeys::getCurrentModifiers();
    return !m.isCommandDown() && !m.isShiftDown() && !m.isAltDown();
}

// Whether a presentation handle of the mode resizes a box of these flags:
// the sides when its height follows its width, the top and bottom when it
// grows both ways, the corners when it grows in height at all.
bool handle_active(t_jbox *b, long mode)
{
    const bool growy = jbox_get_growy(b) != 0, growboth = jbox_get_growboth(b) != 0, nogrow = jbox_get_nogrow(b) != 0;
    switch (mode) {
    case SIZING_RIGHT:
    case SIZING_LEFT:
        return !growy && !nogrow;
    case SIZING_TOP:
    case SIZING_BOTTOM:
        return growboth;
    default:
        return growy || growboth;
    }
}

} // namespace

// ---- Listeners.

void PatcherComponent::makeListeners()
{
    addPatcherComponentListener(new AssistancePatcherComponentListener());
    addPatcherComponentListener(new SizingPatcherComponentListener(this));
    addPatcherComponentListener(new SignalProbePatcherComponentListener(this));
}

void PatcherComponent::addPatcherComponentListener(PatcherComponentListener *listener)
{
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void PatcherComponent::removePatcherComponentListener(PatcherComponentListener *listener)
{
    std::erase(listeners, listener);
}

void PatcherComponent::notifyListeners(void (PatcherComponentListener::*operation)(PatcherComponent *))
{
    for (size_t i = listeners.size(); i-- > 0;)
        (listeners[i]->*operation)(this);
}

juce::Point<int> PatcherComponent::getLastMouseScreenPosition() const
{
    int x, y;
    worldToScreen(lastMousePoint.x, lastMousePoint.y, x, y);
    return {x, y};
}

// ---- The tools over boxes.

void PatcherComponent::deleteTools()
{
    inspectorButton.reset();
    boxSizingTool.reset();
    scalingTool.reset();
    deletePresentationSizingHandles(nullptr);
}

void PatcherComponent::removeBoxSizingTool(BoxSizingComponent *tool)
{
    if (tool && boxSizingTool.get() == tool)
        boxSizingTool.reset();
}

void PatcherComponent::removeInspectorButtonAndSizingTool()
{
    inspectorButton.reset();
    boxSizingTool.reset();
}

void PatcherComponent::updateInspectorButtonAndSizingTool(const juce::MouseEvent &e, BoxComponent *box, long hit)
{
    t_jbox *b = box->getBox();
    double cx, cy;
    canvasPointOf(e, cx, cy);
    const bool presentation = getPresentation();
    const bool plain = no_modifier_held() && hit == HITTEST_BOX;
    const bool editedObjectBox = object_classname(b) == gensym("newobj") && editBox == box;
    if ((!presentation || editedObjectBox) && plain && InspectorButtonComponent::isPointOverButton(box, cx, cy) &&
        boxselectcount() < 2) {
        if (!inspectorButton || inspectorButton->getBoxComponent() != box) {
            inspectorButton = std::make_unique<InspectorButtonComponent>(box);
            tools->addChildComponent(inspectorButton.get());
            inspectorButton->updateComponentBounds();
            inspectorButton->setVisible(true);
        }
    } else {
        inspectorButton.reset();
    }
    const long mode = jbox_get_growy(b) || jbox_get_growboth(b) ? SIZING_BOTTOMRIGHT : SIZING_RIGHT;
    if (!jbox_get_nogrow(b) && !presentation && plain && BoxSizingComponent::isPointOverBox(box, mode, cx, cy)) {
        if (!boxSizingTool || boxSizingTool->getBoxComponent() != box) {
            boxSizingTool = std::make_unique<BoxSizingComponent>(box, mode, true);
            // Directly above its box, in the box's layer.
            juce::Component *layer = box->getParentComponent() ? box->getParentComponent() : foreground;
            layer->addChildComponent(boxSizingTool.get(), layer->getIndexOfChildComponent(box) + 1);
            boxSizingTool->updateComponentBounds();
            boxSizingTool->setVisible(true);
        }
    } else {
        boxSizingTool.reset();
    }
}

void PatcherComponent::updatePresentationSizingHandles(BoxComponent *box, bool selected)
{
    if (!box)
        return;
    if (!selected || !getPresentation()) {
        deletePresentationSizingHandles(box);
        return;
    }
    for (int i = tools->getNumChildComponents(); --i >= 0;)
        if (auto *h = dynamic_cast<BoxSizingComponent *>(tools->getChildComponent(i)); h && h->getBoxComponent() == box)
            return;   // it has its handles
    static const long order[] = {SIZING_RIGHT, SIZING_LEFT,       SIZING_TOP,        SIZING_BOTTOM,
                                 SIZING_TOPLEFT, SIZING_TOPRIGHT, SIZING_BOTTOMRIGHT, SIZING_BOTTOMLEFT};
    for (long mode : order) {
        // The tools layer owns them.
        auto *handle = new BoxSizingComponent(box, mode, handle_active(box->getBox(), mode));
        tools->addAndMakeVisible(handle);
        handle->updateComponentBounds();
    }
}

void PatcherComponent::deletePresentationSizingHandles(BoxComponent *box)
{
    if (!tools)
        return;
    for (int i = tools->getNumChildComponents(); --i >= 0;)
        if (auto *h = dynamic_cast<BoxSizingComponent *>(tools->getChildComponent(i));
            h && h != boxSizingTool.get() && (!box || h->getBoxComponent() == box))
            delete h;
}

void PatcherComponent::setScalingTool(std::unique_ptr<ZoomableComponent> tool)
{
    scalingTool = std::move(tool);
    if (!scalingTool)
        return;
    tools->addAndMakeVisible(scalingTool.get());
    scalingTool->updateComponentBounds();
}
