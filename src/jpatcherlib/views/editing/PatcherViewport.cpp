// The editing view's viewport: animated scrolling toward a target that
// position reads return while it runs, clamping to the content, and the
// visible-area notice to the view.
#include "jpatcherlib/views/editing/PatcherViewport.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

PatcherViewport::PatcherViewport(PatcherComponent *owner_) : owner(owner_)
{
    // A JUCE viewport takes keyboard focus by default; declining it leaves the focus to the
    // content inside.
    setWantsKeyboardFocus(false);
}

PatcherViewport::~PatcherViewport()
{
    stopTimer();
    // Passing false detaches the content without deleting it, so its lifetime stays with whoever
    // created it.
    juce::Viewport::setViewedComponent(nullptr, false);
}

// During an animation this is where the view will end up, not where it is; code here that needs
// the drawn position asks juce::Viewport directly.
int PatcherViewport::getViewPositionX() const
{
    return isAnimating() ? targetX : juce::Viewport::getViewPositionX();
}

int PatcherViewport::getViewPositionY() const
{
    return isAnimating() ? targetY : juce::Viewport::getViewPositionY();
}

// While an animation runs this only moves its target: the deadline stays, and the next ticks steer
// to the new place.
void PatcherViewport::setViewPosition(int x, int y)
{
    if (isAnimating()) {
        targetX = x;
        targetY = y;
        return;
    }
    juce::Viewport::setViewPosition(x, y);
}

void PatcherViewport::setViewPosition(int x, int y, int ms)
{
    // A new call replaces a running animation; with ms of zero or less it ends it and jumps at
    // once.
    stopTimer();
    deadline = 0;
    if (ms <= 0) {
        juce::Viewport::setViewPosition(x, y);
        return;
    }
    deadline = juce::Time::getMillisecondCounter() + (juce::uint32)ms;
    targetX = x;
    targetY = y;
    // Without the toolkit's message loop (offscreen tests) no tick would
    // come: the steps are then taken by calling timerCallback.
    if (juce::MessageManager::getInstanceWithoutCreating())
        startTimer(k_animationInterval);
}

// Each tick divides the distance left by the whole intervals left, so late ticks are made up by
// larger steps: 100 pixels with 5 intervals left moves 20.
void PatcherViewport::timerCallback()
{
    juce::uint32 now = juce::Time::getMillisecondCounter();
    int steps = deadline > now ? (int)((deadline - now) / k_animationInterval) : 0;
    int cx = juce::Viewport::getViewPositionX(), cy = juce::Viewport::getViewPositionY();
    if (steps >= 1) {
        int mx = juce::roundToInt((targetX - cx) / (double)steps);
        int my = juce::roundToInt((targetY - cy) / (double)steps);
        // When both moves round to zero, as 3 pixels over 10 steps do, the view goes straight to
        // the target and the animation ends early.
        if (mx != 0 || my != 0) {
            juce::Viewport::setViewPosition(cx + mx, cy + my);
            return;
        }
    }
    stopTimer();
    deadline = 0;
    juce::Viewport::setViewPosition(targetX, targetY);
}

void PatcherViewport::constrainVisibleArea()
{
    juce::Component *shown = getViewedComponent();
    if (!constrain || !shown)
        return;
    // During an animation these are the target, so the clamp corrects the destination and lets the
    // motion go on.
    int x = getViewPositionX(), y = getViewPositionY();
    // Content 1000 wide in a visible width of 300 allows 0 to 700; content smaller than the view
    // is held at 0.
    int maxX = std::max(0, shown->getWidth() - getMaximumVisibleWidth());
    int maxY = std::max(0, shown->getHeight() - getMaximumVisibleHeight());
    int cx = std::clamp(x, 0, maxX), cy = std::clamp(y, 0, maxY);
    if (cx != x || cy != y)
        setViewPosition(cx, cy);
}

void PatcherViewport::setViewedComponent(juce::Component *c)
{
    juce::Component *old = getViewedComponent();
    if (old == c)
        return;
    if (old)
        old->removeMouseListener(this);
    juce::Viewport::setViewedComponent(c, false);
    // Passing true also delivers events from nested children, so mouseDrag hears drags that start
    // in a box.
    if (c)
        c->addMouseListener(this, true);
}

void PatcherViewport::mouseDrag(const juce::MouseEvent &e)
{
    juce::Component *shown = getViewedComponent();
    if (!dragAutoScroll || !shown)
        return;
    // The event may come from any nested component, hence the conversion to viewport coordinates.
    juce::Point<int> p = e.getEventRelativeTo(this).getPosition();
    int w = getMaximumVisibleWidth(), h = getMaximumVisibleHeight();
    // Auto-scroll starts only once the pointer reaches or passes an edge of the visible area.
    if (p.x > 0 && p.x < w && p.y > 0 && p.y < h)
        return;
    // Without the toolkit's message loop (offscreen tests) no repeat would come.
    if (juce::MessageManager::getInstanceWithoutCreating())
        juce::Desktop::getInstance().beginDragAutoRepeat(50);
    auto step = [](int at, int size) {
        int over = at < 0 ? at : at > size ? at - size : 0;
        // A fifth of the overshoot, truncated: 40 pixels past the right edge scrolls 8, and fewer
        // than 5 scroll nothing.
        return std::min((int)(over * 0.2), 100);
    };
    int x = std::clamp(getViewPositionX() + step(p.x, w), 0, std::max(0, shown->getWidth() - w));
    int y = std::clamp(getViewPositionY() + step(p.y, h), 0, std::max(0, shown->getHeight() - h));
    setViewPosition(x, y);
}

void PatcherViewport::paint(juce::Graphics &g)
{
    if (!owner)
        return;
    juce::Colour bg = owner->getCurrentBackgroundColour();
    for (juce::ScrollBar *bar : {&getHorizontalScrollBar(), &getVerticalScrollBar()})
        if (bar->isVisible() && bar->findColour(juce::ScrollBar::backgroundColourId) != bg)
            bar->setColour(juce::ScrollBar::backgroundColourId, bg);
    int gapX = getWidth() - getMaximumVisibleWidth(), gapY = getHeight() - getMaximumVisibleHeight();
    // Both gaps are positive only when both scroll bars take up room, leaving a corner that
    // neither covers.
    if (gapX > 0 && gapY > 0) {
        g.setColour(bg);
        g.fillRect(getWidth() - gapX, getHeight() - gapY, gapX, gapY);
    }
}

void PatcherViewport::visibleAreaChanged(const juce::Rectangle<int> &)
{
    t_symbol *notice = gensym("visiblecanvasrectnotify");
    t_object *view = owner ? owner->getPatcherView() : nullptr;
    // The notice carries no rectangle, and is sent only if the view has a method for it.
    if (view && zgetfn(view, notice))
        object_method(view, notice);
}
