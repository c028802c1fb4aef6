// Lock, presentation and layer visibility: which box and cord components a
// view shows in each of its four states, faded in and out, the tool layers
// of patching and presentation, the click rules, the cords layer painting
// through an image, and the switch of a live view between locked and
// unlocked.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

namespace {

// Fades a component in or out over ms; a component not on screen (the view
// is not, as its window last said, or the component's layer is hidden) or
// no time changes it at once, as nothing would show the fade.
void fade(juce::Component *c, bool in, int ms, bool viewShowing)
{
    if (in == c->isVisible())
        return;
    if (ms > 0 && viewShowing && c->getParentComponent() && c->getParentComponent()->isVisible()) {
        if (in)
            juce::Desktop::getInstance().getAnimator().fadeIn(c, ms);
        else
            juce::Desktop::getInstance().getAnimator().fadeOut(c, ms);
        return;
    }
    c->setVisible(in);
}

} // namespace

void PatcherComponent::updateVisibilityOfContent(bool animate, bool updateBounds_)
{
    int ms = s_boxfadetime;
    if (animate) {
        ms = (int)object_attr_getlong(patcher, gensym("boxanimatetime"));
        if (juce::ModifierKeys::currentModifiers.isShiftDown())
            ms *= 7;
    }
    lastFadeTime = ms;
    RepaintBatch batch(*this);
    viewport->repaint();
    bool locked = getLocked(), presentation = getPresentation();
    if (viewShowing)
        content->grabKeyboardFocus();

    notifyView("startdrag");
    updateSelectionForView();
    notifyView("enddrag");
    if (animate)
        zoom->setAnimationDuration(ms);
    for (BoxComponent *c : boxComponents) {
        t_jbox *b = c->getBox();
        bool shown = (!locked || !jbox_get_hidden(b)) && (!presentation || jbox_get_presentation(b));
        if (shown) {
            c->notify_locked(locked);
            fade(c, true, ms, viewShowing);
            c->repaint();
        } else {
            fade(c, false, ms, viewShowing);
            c->notify_locked(locked);
        }
        if (updateBounds_) {
            // The toolkit's animator shows what it moves: a box that is not
            // to show moves at once.
            if (!shown && animate)
                zoom->setAnimationDuration(0);
            c->updateComponentBounds();
            if (!shown && animate)
                zoom->setAnimationDuration(ms);
        }
        bool clicks = !(locked && jbox_get_ignoreclick(b));
        c->setInterceptsMouseClicks(clicks, clicks);
    }
    if (animate)
        zoom->setAnimationDuration(0);

    cords->setVisible(true);
    patchingTools->setVisible(!presentation);
    presentationTools->setVisible(presentation);
    for (PatchlineComponent *c : lineComponents)
        fade(c, !presentation && (!locked || !jpatchline_get_hidden(c->getPatchline())), ms, viewShowing);
    patchernotify_bglocked();
    if (locked || presentation) {
        removeInspectorButtonAndSizingTool();
        endSizeBoxes();
        endMoveBoxes();
        content->setMouseCursor(juce::MouseCursor::NormalCursor);
    }

    // The canvas point at the view's top-left corner stays there.
    double cx, cy;
    componentPositionToCanvas(content.get(), viewport->getViewPositionX(), viewport->getViewPositionY(), cx, cy);
    juce::Point<int> origin = contentPositionOfCanvas(0, 0);
    viewport->setViewPosition(origin.x, origin.y);
    doUpdateBounds();
    juce::Point<int> kept = contentPositionOfCanvas(cx, cy);
    viewport->setViewPosition(kept.x, kept.y);
    viewport->constrainVisibleArea();
    repaint();
}

void PatcherComponent::updateWhetherCordsLayerIsBufferedToImage()
{
    bool locked = getLocked(), some = false;
    if (!getPresentation())
        for (PatchlineComponent *c : lineComponents)
            if (!locked || !jpatchline_get_hidden(c->getPatchline())) {
                some = true;
                break;
            }
    if (cords->getBufferComponentAndChildrenToImage() != some)
        cords->setBufferComponentAndChildrenToImage(some);
}

void PatcherComponent::patcherviewnotify_presentation()
{
    updateVisibilityOfContent(true, true);
}

void PatcherComponent::patcherviewnotify_locked()
{
    // Whatever the pointer or a tool was doing ends with the old state.
    endEditBox();
    abandonPendingLine();
    endSizeBoxes();
    endMoveBoxes();
    mouseIsDown = false;
    rubberBandActive = false;
    setRubberBand(false, rubberBand);
    releaseReset();
    updateMouseNearParameters(HITTEST_NOTHING, nullptr, 0);
    viewport->notifyLocked();
    updateVisibilityOfContent(false, true);   // tells every box the new lock
    content->repaint();
}
