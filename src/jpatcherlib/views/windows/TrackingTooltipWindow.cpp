// The tracking tooltip window: following the pointer on a timer, the
// component it rests on, showing, placing and hiding the tip.
#include "jpatcherlib/views/windows/TrackingTooltipWindow.h"

#include "jpatcherlib/graphics/jgraphics_desktop.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/view/patcherview_internal.h"

namespace {

constexpr int k_look_interval = 100;

} // namespace

TrackingTooltipWindow::TrackingTooltipWindow(juce::Component *parent_, int delay_, Clock clock_)
    : parent(parent_), delay(delay_), clock(std::move(clock_))
{
    setLookAndFeel(&zun_lookandfeel());
    setAlwaysOnTop(true);
    setOpaque(true);
    setInterceptsMouseClicks(false, false);
    if (parent)
        parent->addChildComponent(this);
    if (!clock) {
        clock = [] { return juce::Time::getMillisecondCounter(); };
        startTimer(k_look_interval);
    }
}

TrackingTooltipWindow::~TrackingTooltipWindow()
{
    stopTimer();
    hideTip();
    if (parent)
        parent->removeChildComponent(this);
    setLookAndFeel(nullptr);
}

void TrackingTooltipWindow::startTracking()
{
    hideTip();
    tracking = true;
}

void TrackingTooltipWindow::stopTracking()
{
    hideTip();
    tracking = false;
}

void TrackingTooltipWindow::trackMouse(juce::Component *c)
{
    if (!c)
        return;
    juce::Point<int> at = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    auto *client = dynamic_cast<juce::TooltipClient *>(c);
    showFor(client ? client->getTooltip() : juce::String(), at);
    repaint();
}

juce::Component *TrackingTooltipWindow::getTooltipComponent(juce::Point<int> screen)
{
    BoxComponent::setSpecialHitTestMode(true);
    juce::Component *found = findAcceptableComponentAt(screen, [](juce::Component &c) { return HasTooltip(c); });
    BoxComponent::setSpecialHitTestMode(false);
    return found;
}

bool TrackingTooltipWindow::hideWhenMouseMoves()
{
    return !tracking;
}

bool TrackingTooltipWindow::hideWhenMouseIsClicked()
{
    return !tracking;
}

bool TrackingTooltipWindow::HasTooltip(juce::Component &c)
{
    auto *client = dynamic_cast<juce::TooltipClient *>(&c);
    return client && client->getTooltip().isNotEmpty();
}

juce::Rectangle<int> TrackingTooltipWindow::areaFor(juce::Point<int> screen) const
{
    if (parent)
        return parent->getLocalBounds();
    if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(screen))
        return d->userArea;
    return {screen.x - 400, screen.y - 400, 800, 800};
}

void TrackingTooltipWindow::showFor(const juce::String &tip, juce::Point<int> screen)
{
    if (tip.isEmpty()) {
        hideTip();
        return;
    }
    juce::Point<int> at = parent ? parent->getLocalPoint(nullptr, screen) : screen;
    tipShowing = tip;
    setBounds(getLookAndFeel().getTooltipBounds(tip, at, areaFor(screen)));
    if (!parent && !isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses |
                     juce::ComponentPeer::windowIgnoresMouseClicks);
    setVisible(true);
    toFront(false);
    repaint();
}

void TrackingTooltipWindow::hideTip()
{
    tipShowing.clear();
    setVisible(false);
    if (isOnDesktop())
        removeFromDesktop();
}

void TrackingTooltipWindow::pointerStep(juce::Point<int> screen, bool clicked)
{
    juce::uint32 now = clock();
    juce::Component *under = getTooltipComponent(screen);
    juce::String tip;
    if (auto *client = dynamic_cast<juce::TooltipClient *>(under))
        tip = client->getTooltip();
    bool moved = screen != lastPoint;
    bool changed = under != lastComponent.getComponent() || tip != lastTip;
    lastPoint = screen;
    lastComponent = under;
    lastTip = tip;
    if (moved || changed || clicked)
        restingSince = now;
    if (moved || changed)
        dismissed = false;
    if (tracking)
        return;   // the views place the tip themselves and it stays
    bool byClick = clicked && hideWhenMouseIsClicked();
    if (isVisible() && ((moved && hideWhenMouseMoves()) || byClick || tip.isEmpty())) {
        hideTip();
        dismissed = byClick;   // a click's tip comes back only after a move
        return;
    }
    if (!isVisible() && !dismissed && tip.isNotEmpty() && now - restingSince >= (juce::uint32)delay)
        showFor(tip, screen);
}

void TrackingTooltipWindow::timerCallback()
{
    juce::MouseInputSource pointer = juce::Desktop::getInstance().getMainMouseSource();
    juce::Time down = pointer.getLastMouseDownTime();
    bool clicked = down != lastMouseDown;
    lastMouseDown = down;
    pointerStep(pointer.getScreenPosition().roundToInt(), clicked);
}

void TrackingTooltipWindow::paint(juce::Graphics &g)
{
    getLookAndFeel().drawTooltip(g, tipShowing, getWidth(), getHeight());
}
