// The mouse pointer, display rectangles and current modifiers over the
// toolkit's desktop. Every query first checks that the program has a
// display, so that a headless run never opens one.
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/input/jmouse_runtime.h"

#include <X11/keysym.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/base/console_runtime.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"

namespace {

bool has_display()
{
    return !console_headless() && juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

void write_rect(t_rect *rect, juce::Rectangle<int> r)
{
    if (!rect)
        return;
    rect->x = r.getX();
    rect->y = r.getY();
    rect->width = r.getWidth();
    rect->height = r.getHeight();
}

juce::Rectangle<int> area_of(const juce::Displays::Display &d, long workarea)
{
    return workarea ? d.userArea : d.totalArea;
}

} // namespace

void jmouse_getposition_global(int *x, int *y)
{
    juce::Point<int> p;
    if (has_display())
        p = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
}

void jmouse_setposition_global(int x, int y)
{
    if (has_display())
        juce::Desktop::setMousePosition(juce::Point<int>(x, y));
}

void jmouse_showcursor(long on)
{
    if (!has_display())
        return;
    juce::MouseInputSource mouse = juce::Desktop::getInstance().getMainMouseSource();
    if (on)
        mouse.revealCursor();
    else
        mouse.hideCursor();
}

long jmonitor_getnumdisplays(void)
{
    return has_display() ? juce::Desktop::getInstance().getDisplays().displays.size() : 0;
}

void jmonitor_getdisplayrect(long workarea, long displayindex, t_rect *rect)
{
    juce::Rectangle<int> r;
    if (has_display()) {
        const auto &list = juce::Desktop::getInstance().getDisplays().displays;
        if (displayindex >= 0 && displayindex < list.size())
            r = area_of(list.getReference((int)displayindex), workarea);
    }
    write_rect(rect, r);
}

void jmonitor_getdisplayrect_foralldisplays(long workarea, t_rect *rect)
{
    juce::Rectangle<int> r;
    if (has_display())
        for (const auto &d : juce::Desktop::getInstance().getDisplays().displays)
            r = r.isEmpty() ? area_of(d, workarea) : r.getUnion(area_of(d, workarea));
    write_rect(rect, r);
}

void jmonitor_getdisplayrect_forpoint(long workarea, t_pt pt, t_rect *rect)
{
    juce::Rectangle<int> r;
    if (has_display()) {
        // The desktop hands out its display list read-only, yet reading it
        // again is what its own change notices do.
        const_cast<juce::Displays &>(juce::Desktop::getInstance().getDisplays()).refresh();
        const juce::Point<int> p((int)pt.x, (int)pt.y);
        if (const auto *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(p))
            r = area_of(*d, workarea);
    }
    write_rect(rect, r);
}

long jkeyboard_getcurrentmodifiers(void)
{
    // The toolkit's state as of the last event holds Command, Shift, Option
    // and the buttons; Control (Super) and Caps Lock only the X server tells.
    unsigned int state = 0;
    if (has_display())
        x11_modifier_state(state);
    return zun_modifiers_from_juce_modifier_keys(
        toolkit_modifiers_with_x11_state(juce::ModifierKeys::currentModifiers, state), 0);
}

long jkeyboard_getcurrentmodifiers_realtime(void)
{
    unsigned int state = 0;
    if (!has_display() || !x11_modifier_state(state))
        return 0;
    return zun_modifiers_from_juce_modifier_keys(toolkit_modifiers_from_x11_state(state), 0);
}

long jkeyboard_cmdperioddown(void)
{
    return (jkeyboard_getcurrentmodifiers_realtime() & JMOD_COMMAND) && x11_key_down(XK_period);
}

long jkeyboard_commandshift_down(void)
{
    const long both = JMOD_COMMAND | JMOD_SHIFT;
    return (jkeyboard_getcurrentmodifiers_realtime() & both) == both;
}
