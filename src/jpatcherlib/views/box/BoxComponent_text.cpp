// Box components editing their box's text in place: beginning and ending
// an edit with the focus wishes it changes, the edit menu's operations and
// questions, and the box following its text while it is typed.
#include "jpatcherlib/views/box/BoxComponent.h"

#include <algorithm>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/views/box/BoxComponentOwner.h"
#include "jpatcherlib/views/box/TextfieldComponent.h"
#include "jpatcherlib/views/box/TextfieldTextEditor.h"
#include "jpatcherlib/views/view/patcherview.h"

namespace {

// The shell's preference hook may be unset, and the atom is filled only when the hook succeeds, so
// the tests must stay in this order. An unset hook, a failed lookup and a stored 0 all give false.
bool preference_nonzero(const char *name)
{
    t_atom a;
    auto get = shell_seam().preference_get;
    return get && get(gensym(name), &a) && atom_getlong(&a) != 0;
}

// Gives null both for a box without a text field and for one whose editor does not exist, so the
// callers below need one test before they touch the editor.
TextfieldTextEditor *editor_of(const TextfieldComponent *t)
{
    return t ? t->getTextEditor() : nullptr;
}

} // namespace

// The edit state lives in the text field component; a box without one is never editing.
bool BoxComponent::isEditing() const
{
    return textfieldComponent && textfieldComponent->isEditing();
}

// Returns false, with nothing changed, when the box has no text field or when the view is unlocked
// and the field lacks "editwhenunlocked". A key given here is the one that started the edit and is
// passed on to the text field component.
bool BoxComponent::beginEdit(const juce::KeyPress *key)
{
    if (!textfieldComponent)
        return false;
    t_object *field = textfieldComponent->getTextfield();
    if (!patcherview_get_locked(owner->getPatcherView()) && !object_attr_getlong(field, gensym("editwhenunlocked")))
        return false;
    // The editor takes the keyboard.
    setWantsKeyboardFocus(false);
    // Without this a click on the box would pull the focus back from the editor.
    setMouseClickGrabsKeyboardFocus(false);
    textfieldComponent->beginEdit(key);
    repaint();
    return true;
}

// Ends the edit through the text field component, which commits a changed text. That commit can
// replace the box and delete this component, so members may be used after it only once the safe
// pointer has been tested.
void BoxComponent::endEdit()
{
    if (!textfieldComponent)
        return;
    notify_canhilite(patcherview_get_locked(owner->getPatcherView()) != 0);
    // Read before the editor is destroyed, since the focus goes with it. The argument true counts
    // a focused child, which the editor is.
    bool hadFocus = hasKeyboardFocus(true);
    juce::Component::SafePointer<BoxComponent> alive(this);
    textfieldComponent->endEdit();
    if (alive && hadFocus)
        grabKeyboardFocus();
}

// Replaces the whole text and does not insert at the caret; null counts as empty text. It does
// nothing without an editor.
void BoxComponent::insertText(const char *utf8)
{
    if (TextfieldTextEditor *e = editor_of(textfieldComponent)) {
        e->setText(juce::String::fromUTF8(utf8 ? utf8 : ""), true);
        e->moveCaretToEnd();
        // Reports the new text at once. The toolkit's own message about the same change may still
        // arrive later, and is then dropped because the text was already reported.
        textfieldComponent->textEditorTextChanged(*e);
    }
}

// A negative length selects from start to the end of the text. For example, start 2 and length 3
// select the characters from 2 up to, but not including, 5.
void BoxComponent::setTextHighlightedRegion(long start, long length)
{
    if (TextfieldTextEditor *e = editor_of(textfieldComponent)) {
        int end = length < 0 ? e->getTotalNumChars() : (int)(start + length);
        e->setHighlightedRegion(juce::Range<int>((int)start, end));
    }
}

void BoxComponent::setTextCaretPosition(long index)
{
    if (TextfieldTextEditor *e = editor_of(textfieldComponent))
        e->setCaretPosition((int)index);
}

// Like the three questions after it, this answers false outside an edit, and isEditing() also
// guards the pointer that is followed next.
bool BoxComponent::canUndoTextEditing() const
{
    return isEditing() && textfieldComponent->canUndoTextEditing();
}

bool BoxComponent::canRedoTextEditing() const
{
    return isEditing() && textfieldComponent->canRedoTextEditing();
}

bool BoxComponent::canCutOrCopyTextEditing() const
{
    return isEditing() && textfieldComponent->canCutOrCopy();
}

bool BoxComponent::canSelectAllTextEditing() const
{
    return isEditing() && textfieldComponent->canSelectAll();
}

void BoxComponent::menu_cut()
{
    if (TextfieldTextEditor *e = editor_of(textfieldComponent))
        e->menuCut();
}

void BoxComponent::menu_copy()
{
    if (TextfieldTextEditor *e = editor_of(textfieldComponent))
        e->copy();
}

void BoxComponent::menu_paste()
{
    if (TextfieldTextEditor *e = editor_of(textfieldComponent))
        e->menuPaste();
}

// Sent as a press of the delete key, so clearing takes the same path as typing and no text is
// changed here directly.
void BoxComponent::menu_clear()
{
    if (TextfieldTextEditor *e = editor_of(textfieldComponent))
        e->feedKey(juce::KeyPress(juce::KeyPress::deleteKey));
}

void BoxComponent::menu_selectall()
{
    if (TextfieldTextEditor *e = editor_of(textfieldComponent))
        e->selectAll();
}

// Undo and redo are fed to the editor as shortcut keys, so its key handling does the work. The
// command modifier is Command on macOS and Ctrl elsewhere.
void BoxComponent::menu_undo()
{
    if (TextfieldTextEditor *e = editor_of(textfieldComponent))
        e->feedKey(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0));
}

void BoxComponent::menu_redo()
{
    if (TextfieldTextEditor *e = editor_of(textfieldComponent))
        e->feedKey(juce::KeyPress('y', juce::ModifierKeys::commandModifier, 0));
}

// Completions are offered only in an unlocked view, even when the field can be edited in a locked
// one.
void BoxComponent::showAutocompletion()
{
    if (textfieldComponent && !patcherview_get_locked(owner->getPatcherView()))
        textfieldComponent->showAutocompletion();
}

void BoxComponent::editorKeyPressed(const juce::KeyPress &key)
{
    if (textfieldComponent)
        textfieldComponent->editorKeyPressed(key);
}

// The box follows its text as it is typed: wider when the text asks for
// it (up to the visible area with "autofixwidth"), and as high as its lines.
void BoxComponent::textfieldComponentNotifyTextChanged(const char *utf8)
{
    t_object *view = owner->getPatcherView();
    // Not every box has a "settext" method, so it is looked up before the message is sent.
    if (zgetfn((t_object *)box, gensym("settext")))
        object_method(box, gensym("settext"), utf8);
    t_object *field = textfieldComponent->getTextfield();
    if (object_attr_getlong(field, gensym("editwhenunlocked"))) {
        // Both the user's preference and the field's own attribute must be on before the box may
        // widen up to the visible area.
        bool fit = preference_nonzero("autofixwidth") && object_attr_getlong(field, gensym("autofixwidth"));
        t_rect r{};
        jbox_get_rect_for_view(box, view, &r);
        double width = r.width, height = r.height;
        if (fit) {
            t_rect visible{};
            object_method(view, gensym("getvisiblecanvasrect"), &visible);
            // The width the text may take ends 5 units before the visible right edge and is at
            // most 600. With a visible area from 0 to 800, a box at x 300 gets 495, while one at x
            // 100 would get 695 and is held to 600.
            width = std::min(600.0, visible.x + visible.width - 5 - r.x);
        }
        long lines = 0;
        double minwidth = 0, minheight = 0;
        object_method(field, gensym("getlayoutinfo"), (void *)1, &width, &height, &lines, &minwidth, &minheight);
        // A box narrower than the minimum is widened to it and measured again, because the first
        // height belonged to another width.
        if (minwidth > r.width) {
            width = r.width = minwidth;
            object_method(field, gensym("getlayoutinfo"), (void *)1, &width, &height, &lines, &minwidth, &minheight);
        }
        // The box grows here but is never narrowed: at width 100, a measured 140 gives 143, while
        // a measured 80 leaves 100. The height below follows the text both ways, down to the
        // minimum.
        if (width > r.width)
            r.width = width + 3;
        r.height = std::max(height, minheight);
        jbox_set_rect_for_view(box, view, &r);
    }
    updateComponentBounds();
    if (annotationShown)
        showAnnotation();
}

void BoxComponent::textfieldComponentNotifyTextChangedFromMenuCommand()
{
    if (zgetfn((t_object *)box, gensym("textchangedfrommenu")))
        object_method(box, gensym("textchangedfrommenu"));
}

// The two numbers are widened to pointer size before the cast, as the message passes its arguments
// as pointers.
void BoxComponent::textfieldComponentMouseDownOnCharacter(long index, long character, t_symbol *word)
{
    if (zgetfn((t_object *)box, gensym("mousedownonchar")))
        object_method(box, gensym("mousedownonchar"), (void *)(t_ptr_int)index, (void *)(t_ptr_int)character, word);
}

// Does only what the changed attribute needs: margins move the text area, "editonclick" changes
// who gets the mouse, and anything else sets up a running editor again. The repaint follows in
// every case.
void BoxComponent::notify_textfield(t_symbol *key)
{
    if (!textfieldComponent)
        return;
    if (key == gensym("textmargins"))
        textfieldComponent->updateComponentBounds();
    else if (key == gensym("editonclick"))
        textfieldComponent->updateMouseInterception();
    else
        textfieldComponent->somethingChanged();
    textfieldComponent->repaint();
}
