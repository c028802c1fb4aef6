// The caption bubble of boxes: one for the whole program, shown below a
// place of a box when its class asks ("showcaption", with the text and
// place its "getcaptioninfo" gives) and deleted when it asks again
// ("hidecaption"), or when the program's temporary windows close.
#include "jpatcherlib/views/box/BoxComponent.h"

#include <memory>

#include "jpatcherlib/views/frame/PatcherToolbarComponent.h"

namespace {

std::unique_ptr<ToolbarCaptionComponent> &caption()
{
    static std::unique_ptr<ToolbarCaptionComponent> bubble;
    return bubble;
}

} // namespace

void BoxComponent::showCaption(const char *text, long x, long y, long width, long height)
{
    const juce::String shown = juce::String::fromUTF8(text ? text : "");
    const juce::Point<int> at = getScreenPosition();
    const int left = at.x + (int)x, top = at.y + (int)y;
    const int w = width ? (int)width : getWidth(), h = height ? (int)height : getHeight();
    if (auto &c = caption()) {
        int cx, cy, cw, ch;
        c->getShowBelowLocation(cx, cy, cw, ch);
        if (c->getText() == shown && cx == left && cy == top && cw == w && ch == h)
            return;
    }
    caption() = std::make_unique<ToolbarCaptionComponent>(shown, true);
    caption()->showBelowGlobalRect(left, top, w, h);
}

void BoxComponent::hideCaption()
{
    caption().reset();
}

juce::Component *BoxComponent::getCaption()
{
    return caption().get();
}
