// Whether an editing view is on screen, kept from its window's notices by
// one watcher per view, so that no box or cord asks the window system, and
// the reports of the boxes whose classes hear of moves and visibility; and
// the batches of repaints through which a change of many components reaches
// the toolkit as a few rectangles, each cord placed once.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <algorithm>

// Watches the world and everything above it up to the window: moves and
// scrolls, a change of window, and showing, hiding and minimising, which
// the toolkit announces as a change of visibility of the window. The
// toolkit's watcher asks the window system once a notice; the view's state
// is asked once more here, never by a box.
class PatcherComponent::ViewWatcher : public juce::ComponentMovementWatcher, private juce::FocusChangeListener {
public:
    ViewWatcher(PatcherComponent &o, juce::Component &world) : juce::ComponentMovementWatcher(&world), owner(o)
    {
        owner.viewShowing = world.isShowing();
        juce::Desktop::getInstance().addFocusChangeListener(this);
    }
    ~ViewWatcher() override { juce::Desktop::getInstance().removeFocusChangeListener(this); }
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    void componentMovedOrResized(bool, bool) override { owner.tellWatchingBoxes(true, false); }
    void componentPeerChanged() override
    {
        owner.viewShowing = owner.world->isShowing();
        owner.tellWatchingBoxes(true, true);
    }
    void componentVisibilityChanged(juce::Component &) override { recheck(); }
    void componentVisibilityChanged() override {}
    // The toolkit announces minimising, but a window restored from it is
    // only mapped again, which brings it to the front.
    void componentBroughtToFront(juce::Component &) override { recheck(); }
    // Minimised by the window manager, the window is only unmapped, which
    // the toolkit does not announce; it loses the keyboard focus with that.
    void globalFocusChanged(juce::Component *) override { recheck(); }

private:
    void recheck()
    {
        bool now = owner.world->isShowing();
        if (now == owner.viewShowing)
            return;
        owner.viewShowing = now;
        owner.tellWatchingBoxes(false, true);
    }

    PatcherComponent &owner;
};

void PatcherComponent::watchBoxMovement(BoxComponent *box, bool on)
{
    auto at = std::find(watchingBoxes.begin(), watchingBoxes.end(), box);
    if (on && at == watchingBoxes.end())
        watchingBoxes.push_back(box);
    else if (!on && at != watchingBoxes.end())
        watchingBoxes.erase(at);
}

void PatcherComponent::ViewWatcherDeleter::operator()(ViewWatcher *w) const
{
    delete w;
}

void PatcherComponent::startWatchingView()
{
    viewWatcher.reset(new ViewWatcher(*this, *world));
}

void PatcherComponent::stopWatchingView()
{
    viewWatcher.reset();
    watchingBoxes.clear();
}

void PatcherComponent::tellWatchingBoxes(bool screenRect, bool visibility)
{
    // A report may add or remove boxes: the ones watching now are told.
    std::vector<juce::Component::SafePointer<BoxComponent>> boxes(watchingBoxes.begin(), watchingBoxes.end());
    for (auto &box : boxes) {
        if (box && screenRect)
            box->reportScreenRectChanged();
        if (box && visibility)
            box->reportVisibility();
    }
}

// ---- Batches of repaints.

PatcherComponent::RepaintBatch::RepaintBatch(PatcherComponent &o) : owner(o)
{
    owner.repaintBatchDepth++;
}

PatcherComponent::RepaintBatch::~RepaintBatch()
{
    if (--owner.repaintBatchDepth == 0)
        owner.endRepaintBatch();
}

void PatcherComponent::cordChanged(PatchlineComponent *c)
{
    if (!isBatchingRepaints()) {
        c->notify_linechanged();
        return;
    }
    if (c->isChangePending())
        return;
    c->setChangePending(true);
    changedCords.push_back(c);
}

void PatcherComponent::endRepaintBatch()
{
    // The cords' placing repaints through the layers, so it comes first,
    // still gathered.
    repaintBatchDepth++;
    std::vector<PatchlineComponent *> placed;
    placed.swap(changedCords);
    for (PatchlineComponent *c : placed) {
        c->setChangePending(false);
        c->notify_linechanged();
    }
    repaintBatchDepth--;
    for (PatcherLayerComponent *layer : {background, foreground, cords, tools, patchingTools, presentationTools})
        layer->repaintGathered();
}
