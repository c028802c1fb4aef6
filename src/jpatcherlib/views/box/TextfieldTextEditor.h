// The toolkit text editor that edits a box's text in place (C++ only, for
// the program's own views; not in the plug-in table). The toolkit tells its
// listeners of changes, Return, Escape and focus loss only; this editor
// also reports cuts, pastes, undos and redos, from its own key handling and
// the edit menu, to its text field component. Its keys pass the completion
// list, the box's "keyfilter" and the Return and Tab rules of the text
// field before the toolkit sees them. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;
class TextfieldComponent;

class TextfieldTextEditor : public juce::TextEditor {
public:
    TextfieldTextEditor(BoxComponent *box, TextfieldComponent *textfield);

    // The toolkit's mouse-down, then the box hears which character was hit.
    void mouseDown(const juce::MouseEvent &e) override;
    // Space and arrows for the completion list, the box's key filter, Return
    // and Tab ending the edit, then the toolkit (below).
    bool keyPressed(const juce::KeyPress &key) override;
    void focusGained(FocusChangeType cause) override { juce::TextEditor::focusGained(cause); }
    void focusLost(FocusChangeType cause) override { juce::TextEditor::focusLost(cause); }

    // ---- The edit menu's operations, each reported like its key.
    // Copies the selection, then cuts it.
    void menuCut();
    void menuPaste();
    // Feeds the key as if typed (Delete, Command-Z, Command-Y).
    void feedKey(const juce::KeyPress &key);

    // Whether an undo (redo) would change the text: the edits made since
    // editing began less those undone (and the other way round).
    bool canUndo() const { return undoable > 0; }
    bool canRedo() const { return redoable > 0; }

    // Counts an edit (from the text field component's change report).
    void noteEdit();

private:
    enum class Report { none, cut, paste, undo, redo };
    // Which of the four a key asks the toolkit for.
    static Report reportFor(const juce::KeyPress &key);
    void report(Report what);
    bool endsEdit(const juce::KeyPress &key, bool shifted);

    BoxComponent *box;
    TextfieldComponent *textfield;
    int undoable = 0;
    int redoable = 0;
    bool undoingOrRedoing = false;
};
