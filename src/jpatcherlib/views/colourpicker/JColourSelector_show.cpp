// Showing the colour picker: placed beside its anchor inside the anchor's
// display, a desktop window of its own with a drop shadow and no title
// bar, in the program's modal loop, which Return, a click outside it and
// the keyboard focus going elsewhere end. Its background drags the window.
// The swatch file buttons go through the dialog service.
#include "jpatcherlib/views/colourpicker/JColourSelector.h"

#include "core/files/io/filedialog.h"
#include "jpatcherlib/graphics/jgraphics_desktop.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/views/colourpicker/swatches.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/windows/modal_loop.h"

namespace {

constexpr t_fourcc k_json = 0x4a534f4e;   // 'JSON'

JColourSelector::ShowHook &show_hook()
{
    static JColourSelector::ShowHook hook;
    return hook;
}

// The picker's place: next to the anchor's screen rectangle, inside the
// work area of the display that holds the anchor's top-left corner.
juce::Rectangle<int> place_near(juce::Component &picker, juce::Component *anchor)
{
    juce::Rectangle<int> a = anchor ? anchor->getScreenBounds() : juce::Rectangle<int>();
    t_rect area = {};
    jmonitor_getdisplayrect_forpoint(1, t_pt{(double)a.getX(), (double)a.getY()}, &area);
    t_rect anchored, placed = {0, 0, (double)picker.getWidth(), (double)picker.getHeight()};
    rect_from_juce_rectangle(&a, &anchored);
    jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(&placed, &anchored, &area);
    juce::Rectangle<int> out;
    juce_rectangle_from_rect(&placed, &out);
    return out;
}

} // namespace

void JColourSelector::setShowHook(ShowHook hook)
{
    show_hook() = std::move(hook);
}

int JColourSelector::showAt(juce::Component *anchor)
{
    if (show_hook())
        return show_hook()(*this, anchor);
    setBounds(place_near(*this, anchor));
    addToDesktop(juce::ComponentPeer::windowHasDropShadow);
    setAlwaysOnTop(true);
    setVisible(true);
    toFront(true);
    grabKeyboardFocus();
    showing = true;
    int result = modal_loop_runcomponent(*this);
    showing = false;
    setVisible(false);
    removeFromDesktop();
    return result;
}

void JColourSelector::endModalLoop()
{
    if (showing && isCurrentlyModal())
        exitModalState(0);
}

// The focus went to a component outside the picker (not to one of its own
// parts, such as a slider's text box).
void JColourSelector::endModalLoopWhenFocusLeft()
{
    if (showing && !hasKeyboardFocus(true))
        endModalLoop();
}

bool JColourSelector::keyPressed(const juce::KeyPress &key)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey) {
        endModalLoop();
        return true;
    }
    return false;
}

void JColourSelector::focusLost(juce::Component::FocusChangeType)
{
    endModalLoopWhenFocusLeft();
}

void JColourSelector::focusOfChildComponentChanged(juce::Component::FocusChangeType)
{
    endModalLoopWhenFocusLeft();
}

void JColourSelector::inputAttemptWhenModal()
{
    // A click outside ends the picker and goes no further: the toolkit drops
    // it while the picker is still modal, so the loop ends after it.
    component_setignoremodalexitevent(*this, true);
    juce::MessageManager::callAsync([self = juce::Component::SafePointer<JColourSelector>(this)] {
        if (self)
            self->endModalLoop();
    });
}

void JColourSelector::mouseDown(const juce::MouseEvent &e)
{
    if (isOnDesktop())
        dragger.startDraggingComponent(this, e);
}

void JColourSelector::mouseDrag(const juce::MouseEvent &e)
{
    if (isOnDesktop())
        dragger.dragComponent(this, e, nullptr);
}

// ---- Swatch files

void JColourSelector::loadFile()
{
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    const t_fourcc types[] = {k_json};
    if (open_dialog(name, &path, &type, types, 1) != 0)
        return;
    // A file that cannot be read changes no swatch.
    if (swatches_read(name, path) != 0)
        return;
    swatches_setdirty();
    repaint();   // the swatches; the colour edited is the same
}

void JColourSelector::saveFile()
{
    char name[MAX_FILENAME_CHARS] = "untitled.zunswatches";
    short path = 0;
    t_fourcc type = k_json;
    const t_fourcc types[] = {k_json};
    if (saveasdialog_extended(name, &path, &type, types, 1) == 0)
        swatches_write(name, path);
}
