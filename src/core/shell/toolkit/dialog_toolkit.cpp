// The dialog service's display side: each question becomes a modal alert
// window of the toolkit, a dialog of the window it is about (the front
// window otherwise) that stays above the program's windows. Return answers
// the focused button, which is the default one when the alert opens; Escape
// the cancel button; the save question also answers Ctrl-S (Save), Ctrl-D
// (Don't Save) and Ctrl-C or Ctrl-period (Cancel). The default button is
// outlined, the focused one ringed. Installed by ZunApplication.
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

// The look of the program's alerts: the toolkit's, with the default button
// outlined and the button that has the keyboard ringed, so that a person
// sees what Return answers.
class AlertLook : public juce::LookAndFeel_V1 {
public:
    static constexpr const char *k_default = "zun_default";

    void drawButtonBackground(juce::Graphics &g, juce::Button &b, const juce::Colour &colour, bool over,
                              bool down) override
    {
        juce::LookAndFeel_V1::drawButtonBackground(g, b, colour, over, down);
        auto area = b.getLocalBounds().toFloat();
        if (b.getProperties()[k_default]) {
            g.setColour(juce::Colour(0xff1f4e9c));
            g.drawRoundedRectangle(area.reduced(1.0f), area.getHeight() / 2 - 1.0f, 2.0f);
        }
        if (b.hasKeyboardFocus(false)) {
            g.setColour(juce::Colour(0xff4f8de8));
            g.drawRoundedRectangle(area.reduced(3.5f), area.getHeight() / 2 - 3.5f, 1.5f);
        }
    }
};

// The save question's answers by key with the Command key (Ctrl here): 0
// for any other key.
int savechanges_answer(const juce::KeyPress &key)
{
    if (!key.getModifiers().isCommandDown())
        return 0;
    // With Ctrl held the X server gives a control character as the text
    // and the letter, in either case, as the key.
    for (juce::juce_wchar c : {juce::CharacterFunctions::toLowerCase(key.getTextCharacter()),
                               juce::CharacterFunctions::toLowerCase((juce::juce_wchar)key.getKeyCode())}) {
        if (c == 's')
            return 1;
        if (c == 'd')
            return 2;
        if (c == 'c' || c == '.')
            return 3;
    }
    return 0;
}

class Alert : public juce::AlertWindow {
public:
    Alert(const t_dialog_request *r)
        : juce::AlertWindow(juce::String::fromUTF8(r->d_message),
                            juce::String::fromUTF8(r->d_explanation ? r->d_explanation : ""),
                            juce::MessageBoxIconType::WarningIcon),
          savechanges_(r->d_kind == DIALOG_SAVECHANGES)
    {
        setLookAndFeel(&look_);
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
        // The default button takes the keyboard when the alert opens.
        for (int i = 0; i < getNumChildComponents(); i++)
            if (auto *b = dynamic_cast<juce::Button *>(getChildComponent(i)))
                if (b->getCommandID() == (int)r->d_default) {
                    b->getProperties().set(AlertLook::k_default, true);
                    b->setExplicitFocusOrder(1);
                }
    }
    ~Alert() override { setLookAndFeel(nullptr); }

    bool keyPressed(const juce::KeyPress &key) override
    {
        if (int n = savechanges_ ? savechanges_answer(key) : 0) {
            exitModalState(n);
            return true;
        }
        return juce::AlertWindow::keyPressed(key);
    }

private:
    AlertLook look_;   // taken off the alert before it goes
    bool savechanges_;
};

// The component of the native window a question is about, or null.
juce::Component *window_of(void *native)
{
    for (int i = 0; native && i < juce::ComponentPeer::getNumPeers(); i++)
        if (juce::ComponentPeer *peer = juce::ComponentPeer::getPeer(i))
            if (peer->getNativeHandle() == native)
                return &peer->getComponent();
    return nullptr;
}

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
    if (modal_loop_rundialog(alert) != 1)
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
    if (modal_loop_rundialog(window, place->getTopLevelComponent()) == 0)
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
    return modal_loop_rundialog(alert, window_of(r->d_window));
}
