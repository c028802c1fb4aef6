// The clipboard object's text on the display's clipboard, through the
// toolkit's system clipboard; without a display the clipboard object keeps
// its own. The start-up installs it for the toolkit application with a
// display (zun_startup_display).
#include "core/shell/toolkit/clipboard_toolkit_internal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "jpatcherlib/patcher/data/clipboard_seam.h"

namespace {

bool get_text(std::string *text)
{
    juce::String s = juce::SystemClipboard::getTextFromClipboard();
    if (s.isEmpty())
        return false;
    *text = s.toStdString();
    return true;
}

void set_text(const std::string &text)
{
    juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8(text.data(), (int)text.size()));
}

void clear_text()
{
    juce::SystemClipboard::copyTextToClipboard({});
}

} // namespace

const t_clipboard_seam *clipboard_toolkit_answers(void)
{
    // The toolkit's clipboard holds no pictures here.
    static const t_clipboard_seam table = {get_text, set_text, clear_text, nullptr};
    return &table;
}
