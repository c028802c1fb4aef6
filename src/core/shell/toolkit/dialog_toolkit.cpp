// The dialog service's display side: each question becomes a modal alert
// window of the toolkit. Return answers the default button, Escape the cancel
// button; the save question also answers Ctrl-S (Save), Ctrl-D (Don't Save)
// and Ctrl-C or Ctrl-period (Cancel). Installed by ZunApplication.
#include "core/shell/toolkit/dialog_toolkit_internal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/shell/tick.h"
#include "core/shell/tick_internal.h"

namespace {

class Alert : public juce::AlertWindow {
public:
    Alert(const t_dialog_request *r)
        : juce::AlertWindow(juce::String::fromUTF8(r->d_message),
                            juce::String::fromUTF8(r->d_explanation ? r->d_explanation : ""),
                            juce::MessageBoxIconType::WarningIcon),
          savechanges_(r->d_kind == DIALOG_SAVECHANGES)
    {
        for (long n = 1; n <= DIALOG_MAXBUTTONS; n++) {
            const char *title = r->d_buttons[n - 1];
            if (!title)
                continue;
            juce::KeyPress key;
            if (n == r->d_default)
                key = juce::KeyPress(juce::KeyPress::returnKey);
            else if (n == r->d_cancel)
                key = juce::KeyPress(juce::KeyPress::escapeKey);
            addButton(juce::String::fromUTF8(title), (int)n, key);
        }
    }

    bool keyPressed(const juce::KeyPress &key) override
    {
        if (savechanges_ && key.getModifiers().isCommandDown()) {
            juce::juce_wchar c = juce::CharacterFunctions::toLowerCase(key.getTextCharacter());
            int code = key.getKeyCode();
            if (c == 's' || code == 'S')
                return answer(1);
            if (c == 'd' || code == 'D')
                return answer(2);
            if (c == 'c' || code == 'C' || c == '.' || code == '.')
                return answer(3);
        }
        return juce::AlertWindow::keyPressed(key);
    }

private:
    bool answer(int n)
    {
        exitModalState(n);
        return true;
    }

    bool savechanges_;
};

} // namespace

long dialog_toolkit_ask(const t_dialog_request *r)
{
    if (!r || !juce::MessageManager::getInstanceWithoutCreating())
        return 0;
    Alert alert(r);
    TickLoopLevel level;   // clocks, deferred calls and redraws go on meanwhile
    return alert.runModalLoop();
}
