// The dialog service's display side: each question becomes a modal alert
// window of the toolkit. Return answers the default button, Escape the cancel
// button; the save question also answers Ctrl-S (Save), Ctrl-D (Don't Save)
// and Ctrl-C or Ctrl-period (Cancel). Installed by ZunApplication.
#include "core/shell/toolkit/dialog_toolkit_internal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/shell/tick.h"
#include "core/shell/tick_internal.h"
#include "jpatcherlib/views/windows/ModalEditorWindow.h"
#include "jpatcherlib/views/windows/modal_loop.h"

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

char *new_text(const juce::String &text)
{
    std::string utf8 = text.toStdString();
    auto *copy = (char *)sysmem_newptr((long)utf8.size() + 1);
    if (copy)
        memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

// The alert does not take the keyboard: its text field does once shown.
class TextAlert : public juce::AlertWindow {
public:
    explicit TextAlert(const juce::String &prompt) : juce::AlertWindow("", prompt, juce::MessageBoxIconType::NoIcon) {}

    void visibilityChanged() override
    {
        juce::AlertWindow::visibilityChanged();
        if (juce::TextEditor *field = isVisible() ? getTextEditor("dialtext") : nullptr)
            field->grabKeyboardFocus();
    }
};

// The prompt over one text field "dialtext", Cancel and OK.
long ask_text(const t_dialog_textrequest *r, char **answer)
{
    TextAlert alert(juce::String::fromUTF8(r->t_prompt));
    alert.setWantsKeyboardFocus(false);
    alert.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    alert.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    alert.addTextEditor("dialtext", juce::String::fromUTF8(r->t_text), "", false);
    TickLoopLevel level;
    if (modal_loop_runcomponent(alert) != 1)
        return 0;
    *answer = new_text(alert.getTextEditorContents("dialtext"));
    return *answer ? 1 : 0;
}

// The box's text in a modal editor window beside the box.
long edit_box(const t_dialog_textrequest *r, char **answer)
{
    auto *place = static_cast<juce::Component *>(r->t_place);
    if (!place)
        return -1;
    ModalEditorWindow window(place, juce::String::fromUTF8(r->t_text), juce::String::fromUTF8(r->t_prompt),
                             (r->t_flags & 1) != 0);
    TickLoopLevel level;
    if (modal_loop_runcomponent(window) == 0)
        return 0;
    std::string text;
    window.getEditorText(text);
    *answer = new_text(juce::String::fromUTF8(text.c_str()));
    return *answer ? 1 : 0;
}

} // namespace

long dialog_toolkit_edittext(const t_dialog_textrequest *r, char **answer)
{
    if (!r || !answer || !juce::MessageManager::getInstanceWithoutCreating())
        return -1;
    return r->t_kind == DIALOG_BOXEDITOR ? edit_box(r, answer) : ask_text(r, answer);
}

long dialog_toolkit_ask(const t_dialog_request *r)
{
    if (!r || !juce::MessageManager::getInstanceWithoutCreating())
        return 0;
    Alert alert(r);
    TickLoopLevel level;   // clocks, deferred calls and redraws go on meanwhile
    return modal_loop_runcomponent(alert);
}
