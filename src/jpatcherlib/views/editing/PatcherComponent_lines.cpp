// The patcher's cord notifications to an editing component: a cord
// component made in the cords layer for each new cord, shown or hidden by
// the view's state, repainted, re-placed, badged, pulsed and deleted as the
// cord changes and goes.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <algorithm>

#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/views/tools/PatcherComponentListener.h"

namespace {

bool is(t_symbol *key, const char *name)
{
    return key == gensym(name);
}

} // namespace

PatchlineComponent *PatcherComponent::PatchlineComponentFromPatchline(t_jpatchline *cord) const
{
    // The table owns the cord components, so the pointer handed out is only borrowed and stops
    // being valid once linenotify_free has run for the cord.
    auto found = lineTable.find(cord);
    return found == lineTable.end() ? nullptr : found->second.get();
}

void PatcherComponent::linenotify(t_symbol *key, t_object *object)
{
    auto *cord = (t_jpatchline *)object;
    if (!key || !cord)
        return;
    // The symbol is looked up once and kept, so this key is settled by one pointer comparison
    // before the gensym calls further down.
    static t_symbol *const linechanged = gensym("linechanged");
    if (key == linechanged) {
        if (PatchlineComponent *c = PatchlineComponentFromPatchline(cord))
            linenotify_linechanged(cord, c);
        return;
    }
    if (is(key, "newobject"))
        return linenotify_newobject(cord);
    PatchlineComponent *c = PatchlineComponentFromPatchline(cord);
    // The component may be null here; linenotify_free still clears a pending cord and updates the
    // bounds in that case.
    if (is(key, "free"))
        return linenotify_free(cord, c);
    if (c) {
        if (is(key, "linechanged"))
            linenotify_linechanged(cord, c);
        else if (is(key, "color"))
            c->repaint();
        else if (is(key, "hidden"))
            linenotify_hidden(cord, c);
        else if (is(key, "addwiretap"))
            c->addWiretapBadge();
        else if (is(key, "removewiretap"))
            c->removeWiretapBadge();
        else if (is(key, "pulsate"))
            c->updatePulsation();
    }
    if (is(key, "hidden"))
        updateBounds(true);
}

void PatcherComponent::linenotify_newobject(t_jpatchline *cord)
{
    // A second notice for the same cord is ignored. Without this the assignment below would
    // destroy the first component while lineComponents still pointed to it.
    if (PatchlineComponentFromPatchline(cord))
        return;
    PatchlineComponent *c = (lineTable[cord] = std::make_unique<PatchlineComponent>(this, cord)).get();
    lineComponents.push_back(c);
    cords->addAndMakeVisible(c);
    c->updateComponentBounds();
    linenotify_hidden(cord, c);
    updateBounds(true);
}

void PatcherComponent::linenotify_free(t_jpatchline *cord, PatchlineComponent *c)
{
    // Compared before the component test, because a cord being drawn must be let go even if it has
    // no component.
    if (cord == pendingCord)
        pendingCord = nullptr;
    if (c) {
        releasePatchlineHandleComponentLine(c);
        if (hoverComponent == c)
            updateMouseNearParameters(0, nullptr, 0);
        // Walking from the end lets a listener take itself out of the list during the call without
        // another one being skipped.
        for (size_t i = listeners.size(); i-- > 0;)
            listeners[i]->freeingLine(this, c);
        forgetComponent(c);
        // The erase relies on the pending flag and membership of changedCords agreeing: a flagged
        // cord that was not in the list would make this erase the end iterator.
        if (c->isChangePending())
            changedCords.erase(std::find(changedCords.begin(), changedCords.end(), c));
        if (s_boxfadetime > 0 && viewShowing && c->isVisible())
            juce::Desktop::getInstance().getAnimator().fadeOut(c, s_boxfadetime);
        cords->removeChildComponent(c);
        lineComponents.erase(std::find(lineComponents.begin(), lineComponents.end(), c));
        // Moving the component out first means its destructor runs at the end of this block, when
        // the table no longer has an entry for the cord and before the bounds are updated.
        auto doomed = std::move(lineTable[cord]);
        lineTable.erase(cord);
    }
    updateBounds(true);
}

void PatcherComponent::linenotify_linechanged(t_jpatchline *, PatchlineComponent *c)
{
    cordChanged(c);
    if (selectedLines.isSelected(c))
        updatePatchlineHandleComponents();
    updateBounds(true);
}

void PatcherComponent::linenotify_hidden(t_jpatchline *cord, PatchlineComponent *c)
{
    // A cord with its hidden attribute set shows while the view is unlocked and vanishes when it
    // is locked; in presentation no cord shows, whatever its attribute.
    bool shown = !getPresentation() && (!getLocked() || !jpatchline_get_hidden(cord));
    c->setVisible(shown);
}
