// What the toolkit's menus, components and windows gain: the active-window
// lock, the search for an acceptable component under a point, the listeners
// of popup menus and the request to drop the click that ends a modal state.
// The program's menus and windows call them.
#include "jpatcherlib/graphics/jgraphics_desktop.h"

#include <atomic>

static std::atomic<bool> s_active_window_locked{false};

// The component property that holds a modal component's request.
static const juce::Identifier k_ignore_modal_exit("zun_ignoremodalexitevent");

bool desktop_getactivewindowlocked(void)
{
    return s_active_window_locked.load();
}

void desktop_setactivewindowlocked(bool locked)
{
    s_active_window_locked.store(locked);
}

bool desktop_ignoreclickoutsidemenu(void)
{
    return true;
}

// ---- Finding a component.

juce::Component *findAcceptableComponentAt(juce::Point<int> screen,
                                           const std::function<bool(juce::Component &)> &accept)
{
    juce::Desktop &desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;) {
        juce::Component *window = desktop.getComponent(i);
        juce::ComponentPeer *peer = window ? window->getPeer() : nullptr;
        if (!window || !window->isVisible() || !peer ||
            (peer->getStyleFlags() & juce::ComponentPeer::windowIgnoresMouseClicks) ||
            !window->getScreenBounds().contains(screen))
            continue;
        juce::Component *c = window->getComponentAt(window->getLocalPoint(nullptr, screen));
        for (c = c ? c : window; c; c = c->getParentComponent())
            if (accept(*c))
                return c;
        return nullptr;
    }
    return nullptr;
}

// ---- Listeners of popup menus.

bool PopupMenuListener::mouseOutsideMenu(const juce::PopupMenu &)
{
    return false;
}

void PopupMenuListeners::addPopupMenuListener(PopupMenuListener *listener)
{
    if (listener)
        listeners.insert(listener);
}

void PopupMenuListeners::removePopupMenuListener(PopupMenuListener *listener)
{
    listeners.erase(listener);
}

void PopupMenuListeners::highlightedItemChanged(const juce::PopupMenu &menu, int id, const juce::String &text,
                                                bool active, bool ticked, bool separator) const
{
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->mouseOverMenuItem(menu, text, id, active, ticked, separator);
}

bool PopupMenuListeners::clickOutsideMenu(const juce::PopupMenu &menu) const
{
    bool keep = false;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        keep = (*it)->mouseOutsideMenu(menu);
    return keep;
}

// ---- Leaving a modal state.

void component_setignoremodalexitevent(juce::Component &modal, bool ignore)
{
    if (ignore)
        modal.getProperties().set(k_ignore_modal_exit, true);
    else
        modal.getProperties().remove(k_ignore_modal_exit);
}

bool component_getignoremodalexitevent(const juce::Component &modal)
{
    return modal.getProperties().contains(k_ignore_modal_exit);
}

bool component_swallows_modal_exit_click(juce::Component &modal, juce::Component *blocked)
{
    juce::Component::SafePointer<juce::Component> still(blocked);
    juce::Component::SafePointer<juce::Component> self(&modal);
    component_setignoremodalexitevent(modal, false);
    modal.inputAttemptWhenModal();
    if (!still)
        return true;
    return self && component_getignoremodalexitevent(modal);
}
