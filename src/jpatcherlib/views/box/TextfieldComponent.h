// The child of a box component that covers the box's text area (C++ only,
// for the program's own views; not in the plug-in table). While the box is
// not edited it asks the box's text field to paint; editing the text in
// place makes a TextfieldTextEditor inside it, passes every change to the
// box at once and commits the text when the edit ends, as one undoable step
// through the patcher's edit controller when the box asks for undo support,
// else through the box's "enter". It also makes and keys the class-name
// completion list while a box that offers one is edited. Main thread.
#pragma once

#include "jpatcherlib/views/box/ZoomableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "core/kernel/base/types.h"

class AutoCompletionComponent;
class BoxComponent;
class TextfieldTextEditor;

class TextfieldComponent : public ZoomableComponent, public juce::TextEditor::Listener {
public:
    // The text area of the owner box component (not owned), for the box's
    // text field object.
    TextfieldComponent(BoxComponent *owner, t_object *textfield);
    // Deletes the editor, if any, and the completion list.
    ~TextfieldComponent() override;
    TextfieldComponent(const TextfieldComponent &) = delete;
    TextfieldComponent &operator=(const TextfieldComponent &) = delete;

    // ---- Painting and placing.
    // Asks the text field to paint while no editor shows the text.
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    // The owner's box rectangle inset by the margin and the "textmargins".
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;

    // ---- Editing.
    // Starts editing (or focuses the editor that exists), handing the key
    // that started it, unless it is Return, to the new editor.
    void beginEdit(const juce::KeyPress *key);
    // Ends editing and commits a changed text.
    void endEdit();
    bool isEditing() const { return editor != nullptr; }
    TextfieldTextEditor *getTextEditor() const { return editor.get(); }
    BoxComponent *getOwner() const { return owner; }
    t_object *getTextfield() const { return textfield; }
    // Commit through the patcher's edit controller (one undoable step).
    void setUndoSupport(bool on) { undoSupport = on; }
    // The text field's attributes or text changed: the editor follows.
    void somethingChanged();
    // Clicks reach this component while editing, or in a locked view with
    // "editonclick"; otherwise they fall through to the box.
    void updateMouseInterception();
    // Whether the text was changed since editing began.
    bool getTextChanged() const { return textChanged; }

    // ---- What the edit menu asks while editing.
    bool canUndoTextEditing() const;
    bool canRedoTextEditing() const;
    bool canCutOrCopy() const;
    bool canSelectAll() const;

    // ---- The class-name completion list (null when the box offers none).
    void showAutocompletion();
    AutoCompletionComponent *getAutoCompletion() const { return autoCompletion.get(); }
    // Space while the list shows: the space goes at the end and the list
    // closes; true when it did.
    bool handleSpaceBar();
    // Up and Down while the list is visible go to it; true when they did.
    bool handleUpOrDownArrowKey(const juce::KeyPress &key);
    // Every key the editor handled (but Tab) goes to the list.
    void editorKeyPressed(const juce::KeyPress &key);

    // The character index at a point of this component, 0 without an editor.
    int getTextIndexAt(int x, int y) const;

    // Whether committing refits the box's width: never in a locked view;
    // else the field's "autofixwidth" when the preference is on, inverted
    // with Alt held.
    static bool refitOnCommit(bool locked, bool preference, bool fieldAutofixwidth, bool alt);

    // ---- The editor's reports (the last four from TextfieldTextEditor).
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
    void textEditorFocusLost(juce::TextEditor &) override {}
    virtual void textEditorTextCut(juce::TextEditor &);
    virtual void textEditorTextPasted(juce::TextEditor &);
    virtual void textEditorTextUndone(juce::TextEditor &);
    virtual void textEditorTextRedone(juce::TextEditor &);

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void resized() override;

private:
    void createTextEditor();
    void destroyTextEditor();
    void initTextEditor();
    void initTextEditorParams();
    void initTextEditorBounds();
    void initTextEditorFont();
    void initTextEditorColors();
    void updateTextEditorText(bool forThisView);
    void createAutoCompletion();
    void destroyAutoCompletion();
    void commit();
    t_object *view() const;
    bool locked() const;
    long fieldLong(const char *name) const;

    BoxComponent *owner;
    std::unique_ptr<TextfieldTextEditor> editor;
    t_object *textfield;
    bool textChanged = false;
    juce::String reportedText;   // the text last passed to the box
    bool undoSupport = false;
    bool editStartedByClick = false;
    std::unique_ptr<AutoCompletionComponent> autoCompletion;
};
