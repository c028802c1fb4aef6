// The patcher's notifications to an editing component: box components made,
// placed in their layer in the patcher's drawing order, shown or hidden,
// repainted and deleted as the boxes change, and the patcher's own redraw
// keys. Every change of geometry asks for the deferred bounds update, so a
// burst of notifications fits the scrollable area once.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <algorithm>
#include <memory>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/tools/BoxSizingComponent.h"

namespace {

bool is(t_symbol *key, const char *name)
{
    return key == gensym(name);
}

} // namespace

void PatcherComponent::boxnotify(t_symbol *key, t_jbox *box)
{
    if (!key || !box)
        return;
    // A move of many boxes brings one of these a box at every step: it is
    // told apart first, without looking the other names up.
    static t_symbol *const patching_rect = gensym("patching_rect");
    if (key == patching_rect) {
        if (BoxComponent *c = boxComponentFromBox(box))
            c->notify_rect();
        updateBounds(true);
        return;
    }
    if (is(key, "newobject"))
        return boxnotify_newobject(box);
    BoxComponent *c = boxComponentFromBox(box);
    if (is(key, "free"))
        return boxnotify_free(box, c);
    bool geometry = is(key, "patching_rect") || is(key, "hidden") || is(key, "background") ||
                    is(key, "presentation_rect");
    if (c) {
        if (is(key, "patching_rect"))
            c->notify_rect();
        else if (is(key, "presentation_rect"))
            c->notify_presentation_rect();
        else if (is(key, "presentation"))
            boxnotify_presentation(box, c);
        else if (is(key, "ignoreclick"))
            boxnotify_ignoreclick(box, c);
        else if (is(key, "canhilite"))
            c->notify_canhilite(getLocked());
        else if (is(key, "hidden"))
            boxnotify_hidden(box, c);
        else if (is(key, "background") || is(key, "zorder"))
            boxnotify_zorder(box, c);
        else if (is(key, "redraw"))
            c->repaintCanvasInset(0);
        else if (is(key, "redrawcontents"))
            boxnotify_redrawcontents(box, c);
        else if (is(key, "color"))
            c->repaint();
        else if (is(key, "outline"))
            jbox_redraw(box);
        else if (is(key, "inletoutlet"))
            c->invalidateFrame();
        else if (is(key, "opaque"))
            boxnotify_opaque(box, c);
        else if (is(key, "useimagebuffer"))
            boxnotify_useimagebuffer(box, c);
        else if (is(key, "grabfocus"))
            boxnotify_grabfocus(box);
        else if (is(key, "showcaption"))
            boxnotify_showcaption(box, c);
        else if (is(key, "hidecaption"))
            BoxComponent::hideCaption();
        else if (is(key, "annotation")) {
            c->invalidateFrame();
            c->repaint();
        }
        else if (is(key, "textchanged") || is(key, "textcolor") || is(key, "readonly") || is(key, "wordwrap") ||
                 is(key, "useellipsis") || is(key, "autoscroll") || is(key, "wantsreturn") ||
                 is(key, "wantstab") || is(key, "textmargins") || is(key, "editonclick"))
            c->notify_textfield(key);
        // "fontchanged" changes nothing here.
    }
    if (geometry)
        updateBounds(true);
}

void PatcherComponent::patchernotify(t_symbol *key)
{
    if (is(key, "redraw") || is(key, "bgcolor") || is(key, "snaptogrid"))
        repaint();
    else if (is(key, "bglocked"))
        patchernotify_bglocked();
}

// The layer itself never takes clicks; its boxes do in a locked view, and in
// an unlocked one unless the patcher locks its background.
void PatcherComponent::patchernotify_bglocked()
{
    bool take = getLocked() || !object_attr_getlong(patcher, gensym("bglocked"));
    background->setInterceptsMouseClicks(false, take);
}

void PatcherComponent::boxnotify_newobject(t_jbox *box)
{
    if (boxComponentFromBox(box))
        return;
    if (boxComponents.empty())
        repaint();
    clearSelection();
    BoxComponent *c = (boxTable[box] = std::make_unique<BoxComponent>(this, box)).get();
    boxComponents.push_back(c);
    c->notify_canhilite(getLocked());
    boxnotify_zorder(box, c);
    boxnotify_ignoreclick(box, c);
    boxnotify_hidden(box, c);
    boxnotify_presentation(box, c);
    c->updateComponentBounds();
    t_symbol *hook = gensym("newpatcherview");
    if (zgetfn((t_object *)box, hook))
        object_method(box, hook, view);
    updateBounds(true);
}

void PatcherComponent::boxnotify_free(t_jbox *box, BoxComponent *c)
{
    if (c) {
        if (editBox == c)
            editBox = nullptr;
        // Its button and handles follow it: they go first.
        if (inspectorButton && inspectorButton->getBoxComponent() == c)
            inspectorButton.reset();
        if (boxSizingTool && boxSizingTool->getBoxComponent() == c)
            boxSizingTool.reset();
        deletePresentationSizingHandles(c);
        if (pressedComponent == c) {
            // The click on it ends cleanly, as its release would end it.
            juce::Point<int> at = c->getLocalPoint(world, lastMousePoint);
            juce::MouseEvent up(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                                pressModifiers.keys, juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, c, c,
                                juce::Time::getCurrentTime(), at.toFloat(), juce::Time::getCurrentTime(), 1, false);
            mouseUp(up, c);
        }
        forgetComponent(c);
        if (s_boxfadetime > 0 && viewShowing && c->isVisible())
            juce::Desktop::getInstance().getAnimator().fadeOut(c, s_boxfadetime);
        boxComponents.erase(std::find(boxComponents.begin(), boxComponents.end(), c));
        // Out of the table before it goes: its destructor asks the view
        // about its layers, which must then find no component.
        auto doomed = std::move(boxTable[box]);
        boxTable.erase(box);
    }
    updateBounds(true);
    if (boxComponents.empty())
        repaint();
}

void PatcherComponent::boxnotify_zorder(t_jbox *box, BoxComponent *c)
{
    bool back = jbox_get_background(box) != 0;
    PatcherLayerComponent *layer = back ? background : foreground;
    BoxComponent *reference = nullptr;
    for (t_jbox *next = jbox_get_nextobject(box); next; next = jbox_get_nextobject(next)) {
        bool nextBack = jbox_get_background(next) != 0;
        if (nextBack != back) {
            if (back)
                break;   // a background box stands behind the first foreground one
            continue;    // foreground boxes skip the background ones
        }
        reference = boxComponentFromBox(next);
        break;
    }
    if (c->getParentComponent() != layer) {
        layer->addChildComponent(c);
        if (!layer->isVisible())
            selectedBoxes.deselect(c);
    }
    if (reference && reference->getParentComponent() == layer)
        c->toBehind(reference);
    else
        c->toFront(false);
    if (!jbox_hiddenforview(box, view))
        c->setVisible(true);
}

void PatcherComponent::boxnotify_hidden(t_jbox *box, BoxComponent *c)
{
    bool shown = !jbox_hiddenforview(box, view);
    c->setVisible(shown);
    if (shown)
        c->repaint();
}

void PatcherComponent::boxnotify_presentation(t_jbox *, BoxComponent *c)
{
    c->notify_presentation();
    if (!c->isVisible())
        selectedBoxes.deselect(c);
}

void PatcherComponent::boxnotify_ignoreclick(t_jbox *box, BoxComponent *c)
{
    if (!getLocked())
        return;
    bool clicks = !jbox_get_ignoreclick(box);
    c->setInterceptsMouseClicks(clicks, clicks);
}

void PatcherComponent::boxnotify_opaque(t_jbox *box, BoxComponent *c)
{
    c->setOpaque(object_attr_getlong(box, gensym("opaque")) != 0);
}

void PatcherComponent::boxnotify_useimagebuffer(t_jbox *box, BoxComponent *c)
{
    c->updateImageBuffer();
}

// The box's class gives the caption's text and where below the box it goes.
void PatcherComponent::boxnotify_showcaption(t_jbox *box, BoxComponent *c)
{
    char text[128] = "";
    long x = 0, y = 0, width = 0, height = 0;
    object_method(box, gensym("getcaptioninfo"), text, (void *)(t_ptr_int)sizeof text, &x, &y, &width, &height);
    text[sizeof text - 1] = 0;
    c->showCaption(text, x, y, width, height);
}

void PatcherComponent::boxnotify_redrawcontents(t_jbox *box, BoxComponent *c)
{
    t_jboxdrawparams params{};
    double inset = 0;
    jbox_getdrawparams(box, view, &params);
    if (BoxComponent::shouldCacheFrameToLayer(params))
        inset = params.d_borderthickness;
    c->repaintCanvasInset(inset);
}
