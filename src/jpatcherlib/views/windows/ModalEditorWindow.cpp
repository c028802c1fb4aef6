// The modal editor window: construction, placement on the display of its
// component, following that component. The dialog service's box editor and
// the data views make it.
#include "jpatcherlib/views/windows/ModalEditorWindow.h"

#include "jpatcherlib/views/windows/ModalEditorComponent.h"
#include "jpatcherlib/views/input/jmouse.h"

namespace {

constexpr int k_offset = 25;
int s_open = 0;

juce::Rectangle<int> work_area_at(juce::Point<int> p)
{
    t_rect r = {};
    jmonitor_getdisplayrect_forpoint(1, t_pt{(double)p.x, (double)p.y}, &r);
    return {(int)r.x, (int)r.y, (int)r.width, (int)r.height};
}

} // namespace

juce::Point<int> ModalEditorWindow::placeFor(juce::Point<int> p, juce::Rectangle<int> area)
{
    int left = p.x + k_offset, top = p.y + k_offset;
    if (left + k_width > area.getRight())
        left = area.getRight() - k_width;
    if (top + k_height > area.getBottom())
        top = area.getBottom() - k_height;
    return {left, top};
}

ModalEditorWindow::ModalEditorWindow(juce::Component *c, const juce::String &text, const juce::String &label,
                                     bool returnEnds)
    : juce::ResizableWindow("", juce::Colours::white, true), juce::ComponentMovementWatcher(c), watched_(c)
{
    setWantsKeyboardFocus(false);
    setResizable(true, true);
    content_ = new ModalEditorComponent(this, text, label, returnEnds);
    setContentOwned(content_, false);
    juce::Point<int> p = c ? c->getScreenPosition() : juce::Point<int>();
    juce::Point<int> at = placeFor(p, work_area_at(p));
    setBounds(at.x, at.y, k_width, k_height);
    setAlwaysOnTop(true);   // system-modal: above every window of the program
    setVisible(true);
    s_open++;
}

ModalEditorWindow::~ModalEditorWindow()
{
    s_open--;
}

int ModalEditorWindow::openCount()
{
    return s_open;
}

void ModalEditorWindow::componentMovedOrResized(bool, bool)
{
    if (!watched_)
        return;
    juce::Point<int> p = watched_->getScreenPosition();
    setTopLeftPosition(p.x + k_offset, p.y + k_offset);
    toFront(true);
}

void ModalEditorWindow::getEditorText(std::string &out) const
{
    out = content_ ? content_->getText().toStdString() : std::string();
}
