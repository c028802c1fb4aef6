// The class-name completion list of a box being edited: a small list window
// below the box that offers the names beginning with the typed text, fills
// the best one into the editor as a selected suffix, and describes the
// candidate under the mouse or the selection in the clue window. The box's
// text editor makes one when editing begins (for boxes with a completion
// provider) and deletes it when editing ends. C++ only; main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "core/kernel/base/types.h"

class AutoCompletionComponent : public juce::Component,
                                public juce::ListBoxModel,
                                public juce::TextEditor::Listener {
public:
    // Listens to the editor (not owned) and asks the provider (not owned),
    // which answers "autocompletion_query" (text, long *count, t_symbol
    // ***names: an array the asker frees with sysmem_freeptr). Placed 4
    // pixels below the editor, at the left edge of its parent; off the
    // desktop until a query finds candidates.
    AutoCompletionComponent(juce::TextEditor &editor, t_object *provider);
    ~AutoCompletionComponent() override;

    // Queries with the editor's text and shows the candidates, completing
    // with the first; removes the list when there is none or no text.
    void tryToComplete();
    // A key the editor has just handled (and Up and Down before it, while
    // the list shows): Backspace and Escape remove the list, Up and Down
    // move the selection, other typing completes anew.
    void notifyKeyPressed(const juce::KeyPress &key);
    // Whether a list exists.
    bool listBoxVisible() const { return listBox != nullptr; }
    // Deletes the list and takes the window off the desktop.
    void removeListBox();
    // Fills the rest of the name after the typed prefix into the editor, selected.
    void autocomplete(t_symbol *name);
    // Describes the name in the clue window (empties it without a description).
    void track(t_symbol *name);
    // The provider's candidates for the text (count 0 and null without any).
    void doQuery(const juce::String &text, long &count, t_symbol **&names);
    int getRowHeight() const;
    // Puts the window below the editor.
    void updateComponentBounds();

    // The rows: their number and the selected one (-1 without a list).
    int getNumRows() override { return (int)count; }
    int selectedRow() const { return listBox ? listBox->getSelectedRow() : -1; }
    juce::ListBox *getListBox() const { return listBox.get(); }

    void textEditorTextChanged(juce::TextEditor &) override {}
    void textEditorFocusLost(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent &) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent &) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    struct FreeNames {
        void operator()(t_symbol **names) const;
    };
    // Marks a call from the list's own callbacks, during which the list is not deleted.
    struct ListCallback {
        explicit ListCallback(int &depth) : depth_(depth) { ++depth_; }
        ~ListCallback() { --depth_; }
        int &depth_;
    };
    void trackRowAt(const juce::MouseEvent &e);
    t_symbol *candidate(int row) const { return row >= 0 && row < count ? results.get()[row] : nullptr; }

    std::unique_ptr<juce::ListBox> listBox;
    std::unique_ptr<juce::ListBox> retired;   // a removed list, deleted at the next query
    int inListCallback = 0;
    juce::TextEditor *editor;
    t_object *provider;
    juce::String prefix;
    std::unique_ptr<t_symbol *[], FreeNames> results;
    long count = 0;
    int trackedRow = -1;
    juce::Font font;
    bool backspaced = false;
};
