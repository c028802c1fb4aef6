// The clipboard object's text on the display's clipboard, through the
// toolkit's system clipboard; without a display the clipboard object keeps
// its own. Installed by ZunApplication.
#include "core/shell/clipboard_toolkit_internal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "jpatcherlib/patcher/data/clipboard_hooks.h"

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

void clipboard_toolkit_install(void)
{
    t_clipboard_hooks hooks = clipboard_hooks();
    hooks.gettext = get_text;
    hooks.settext = set_text;
    hooks.clear = clear_text;
    clipboard_hooks_set(hooks);
}
