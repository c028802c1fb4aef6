// The in-box text editor: the key rules of box text (completion keys, the
// box's key filter, Return and Tab ending the edit) ahead of the toolkit,
// and the reports of cut, paste, undo and redo the toolkit does not give.
#include "jpatcherlib/views/box/TextfieldTextEditor.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/box/BoxComponentOwner.h"
#include "jpatcherlib/views/box/TextfieldComponent.h"
#include "jpatcherlib/views/view/patcherview.h"

// Takes each key typed into a box's text through a fixed chain, in which a step that consumes the
// key stops the rest: completion list, box filter, end-of-edit rules, toolkit, then the change and
// command reports. Menu cut and paste skip the chain and make the same reports themselves. Two
// counters follow edits, undos and redos, and a flag raised around the toolkit call keeps an undo
// or redo from counting as a new edit. Several steps can delete this editor, so members may be
// touched afterwards only where it is known to be alive.
TextfieldTextEditor::TextfieldTextEditor(BoxComponent *b, TextfieldComponent *t) : box(b), textfield(t) {}

void TextfieldTextEditor::mouseDown(const juce::MouseEvent &e)
{
    juce::TextEditor::mouseDown(e);
    juce::String text = getText();
    if (text.isEmpty())
        return;
    int caret = getCaretPosition();
    // A caret behind the last character has none under it, so the last one is used. In "cycle~
    // 440" with the caret at 10, at is 9 and the word is "440", while the box is still told 10.
    int at = caret < text.length() ? caret : text.length() - 1;
    int start = at, end = at;
    // On whitespace only the backward walk moves: at 6 in "cycle~ 440" the word is "cycle~".
    while (start > 0 && !juce::CharacterFunctions::isWhitespace(text[start - 1]))
        start--;
    while (end < text.length() && !juce::CharacterFunctions::isWhitespace(text[end]))
        end++;
    juce::String word = text.substring(start, end);
    box->textfieldComponentMouseDownOnCharacter(caret, (long)text[at], gensym(word.toRawUTF8()));
}

TextfieldTextEditor::Report TextfieldTextEditor::reportFor(const juce::KeyPress &key)
{
    if (!key.getModifiers().isCommandDown())
        return Report::none;
    int code = key.getKeyCode();
    bool shift = key.getModifiers().isShiftDown();
    if (code == 'X' || code == 'x')
        return Report::cut;
    if (code == 'V' || code == 'v')
        return Report::paste;
    if (code == 'Z' || code == 'z')
        return shift ? Report::redo : Report::undo;
    if (code == 'Y' || code == 'y')
        return Report::redo;
    return Report::none;
}

void TextfieldTextEditor::report(Report what)
{
    switch (what) {
    case Report::cut:
        textfield->textEditorTextCut(*this);
        break;
    case Report::paste:
        textfield->textEditorTextPasted(*this);
        break;
    case Report::undo:
        textfield->textEditorTextUndone(*this);
        break;
    case Report::redo:
        textfield->textEditorTextRedone(*this);
        break;
    case Report::none:
        break;
    }
}

void TextfieldTextEditor::noteEdit()
{
    if (undoingOrRedoing)
        return;
    // A fresh edit drops what could be redone: after three edits and one undo the counts are 2 and
    // 1, and typing makes them 3 and 0.
    undoable++;
    redoable = 0;
}

// Return or Tab that the field does not want ends the edit; unlocked, the
// box (which may be made anew) is found again and left selected alone.
bool TextfieldTextEditor::endsEdit(const juce::KeyPress &key, bool shifted)
{
    t_object *field = textfield->getTextfield();
    bool wantsreturn = object_attr_getlong(field, gensym("wantsreturn")) != 0;
    bool wantstab = object_attr_getlong(field, gensym("wantstab")) != 0;
    bool isreturn = key.getKeyCode() == juce::KeyPress::returnKey;
    // Shift turns the field's wish round: a field with "wantsreturn" 0 ends the edit on Return and
    // takes Shift-Return as a line, and one with 1 does the opposite.
    if (shifted)
        wantsreturn = !wantsreturn;
    bool istab = key.getKeyCode() == juce::KeyPress::tabKey;
    if (!(isreturn && !wantsreturn) && !(istab && !wantstab))
        return false;
    // Everything needed after the edit is fetched now, because box->endEdit() deletes this editor
    // and may replace the box. The moniker is what finds the box again.
    BoxComponentOwner *owner = box->getPatcherComponent();
    t_object *view = owner->getPatcherView();
    juce::Component *editing = owner->getEditingComponent();
    if (patcherview_get_locked(view)) {
        box->endEdit();
        return true;
    }
    t_jpatcher *patcher = jbox_get_patcher(box->getBox());
    t_dictionary *moniker = jpatcher_monikerforobject(patcher, (t_object *)box->getBox());
    box->endEdit();   // this editor is gone from here on
    // Only Return selects the box; Tab just ends the edit.
    if (isreturn && moniker)
        if (t_object *found = jpatcher_objectformoniker(patcher, (t_object *)moniker)) {
            t_atom a;
            atom_setobj(&a, found);
            object_attr_setvalueof(view, gensym("selectedboxes"), 1, &a);
        }
    if (moniker)
        object_free(moniker);
    // True when the focus sits in some child of the editing component; it is pulled up to the
    // component itself.
    if (editing && !editing->hasKeyboardFocus(false) && editing->hasKeyboardFocus(true))
        editing->grabKeyboardFocus();
    return true;
}

bool TextfieldTextEditor::keyPressed(const juce::KeyPress &arrived)
{
    // A working copy, since Shift-Return is rewritten below while the completion list gets the key
    // as it arrived.
    juce::KeyPress k = arrived;
    if (k.getKeyCode() == juce::KeyPress::spaceKey && k.getTextCharacter() == ' ' && textfield->handleSpaceBar())
        return true;
    if ((k.getKeyCode() == juce::KeyPress::upKey || k.getKeyCode() == juce::KeyPress::downKey) &&
        textfield->handleUpOrDownArrowKey(k))
        return true;
    // The filter runs box code that may end the edit, so the editor's survival is tested after it
    // and again after the toolkit call.
    juce::Component::SafePointer<TextfieldTextEditor> alive(this);
    if (!box->keyPressedFilter(k) || !alive)
        return true;
    // Shift-Return asks for what Return would not do, as a plain Return.
    bool shifted = k.getKeyCode() == juce::KeyPress::returnKey && k.getModifiers().isShiftDown();
    if (shifted)
        k = juce::KeyPress(juce::KeyPress::returnKey);
    if (endsEdit(k, shifted))
        return true;
    Report what = reportFor(k);
    // Must be set before the toolkit runs, as change reports made during the call lead to
    // noteEdit().
    undoingOrRedoing = what == Report::undo || what == Report::redo;
    bool used = juce::TextEditor::keyPressed(k);
    if (!alive)
        return true;
    if (used)
        textfield->textEditorTextChanged(*this);   // an undo or redo is no new edit
    undoingOrRedoing = false;
    // The counts move before report(), so whoever hears of the undo or redo already reads the new
    // canUndo() and canRedo().
    if (used && what == Report::undo && undoable > 0) {
        undoable--;
        redoable++;
    } else if (used && what == Report::redo && redoable > 0) {
        redoable--;
        undoable++;
    }
    if (used)
        report(what);
    if (alive && arrived.getKeyCode() != juce::KeyPress::tabKey)
        textfield->editorKeyPressed(arrived);
    return used;
}

void TextfieldTextEditor::menuCut()
{
    // The toolkit's cut() deletes the selection without filling the clipboard, so the copy has to
    // come first.
    copy();
    cut();
    textfield->textEditorTextChanged(*this);
    report(Report::cut);
}

void TextfieldTextEditor::menuPaste()
{
    paste();
    textfield->textEditorTextChanged(*this);
    report(Report::paste);
}

void TextfieldTextEditor::feedKey(const juce::KeyPress &key)
{
    // Going through keyPressed() keeps the undo counts and reports right for menu commands. The
    // editor may be gone when it returns.
    keyPressed(key);
}
