// The text area of a box component: the text field painted while idle,
// the in-box editor set up from the field's attributes and the box's font,
// every change passed to the box, and the commit when the edit ends.
#include "jpatcherlib/views/box/TextfieldComponent.h"
#include "jpatcherlib/views/box/AutoCompletionComponent.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/graphics/text/CharacterHeightFont.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller_newbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/box/BoxComponentOwner.h"
#include "jpatcherlib/views/box/TextfieldTextEditor.h"
#include "jpatcherlib/views/view/patcherview.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

namespace {

bool preference_on(const char *name)
{
    t_atom a;
    auto get = shell_seam().preference_get;
    return get && get(gensym(name), &a) && atom_getlong(&a) != 0;
}

// The toolkit's justification for the field's bits.
juce::Justification justification_of(long bits)
{
    // Right wins over centred when both bits are set, and bottom wins over vertically centred;
    // with no bits the text goes left and top. For example, 36 is 4 + 32 and centres both ways,
    // while 18 is 2 + 16 and gives bottom right.
    int flags = (bits & 2) ? juce::Justification::right
                : (bits & 4) ? juce::Justification::horizontallyCentred
                             : juce::Justification::left;
    flags |= (bits & 16) ? juce::Justification::bottom
             : (bits & 32) ? juce::Justification::verticallyCentred
                           : juce::Justification::top;
    return juce::Justification(flags);
}

} // namespace

// The editor is not made here but in beginEdit(), so an idle component only paints its field. The
// mouse setting depends on the lock and the field's attributes and is worked out from the start.
TextfieldComponent::TextfieldComponent(BoxComponent *o, t_object *field)
    : ZoomableComponent(o->getZoomController()), owner(o), textfield(field)
{
    setMouseCursor(juce::MouseCursor::IBeamCursor);
    updateMouseInterception();
}

// A component that goes while editing leaves its field no edit view (the
// text stays as typed: its box, or the view, is going).
TextfieldComponent::~TextfieldComponent()
{
    // The completion goes before the editor, the same order as in endEdit(). Nothing is committed
    // on this path.
    destroyAutoCompletion();
    if (editor)
        object_method(textfield, gensym("seteditview"), nullptr);
    destroyTextEditor();
}

t_object *TextfieldComponent::view() const
{
    return owner->getPatcherComponent()->getPatcherView();
}

bool TextfieldComponent::locked() const
{
    return patcherview_get_locked(view()) != 0;
}

long TextfieldComponent::fieldLong(const char *name) const
{
    return object_attr_getlong(textfield, gensym(name));
}

// Gives the text area in canvas units: both corners of the box component are converted, then the
// box's margin and the field's text margins are taken off. Without a parent there is nothing to
// convert from and all four results are 0.
void TextfieldComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    juce::Component *parent = getParentComponent();
    if (!parent) {
        x = y = width = height = 0;
        return;
    }
    juce::Rectangle<int> b = owner->getBounds();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    getZoomController()->componentPositionToCanvas(owner->getParentComponent(), b.getX(), b.getY(), x1, y1);
    getZoomController()->componentPositionToCanvas(owner->getParentComponent(), b.getRight(), b.getBottom(), x2,
                                                   y2);
    double m[4] = {4, 3, 4, 3};
    object_attr_getdouble_array(textfield, gensym("textmargins"), 4, m);
    double inset = BoxComponent::getMargin();
    // Margins are in the order left, top, right, bottom. Leaving the inset aside, a box from (10,
    // 20) to (110, 60) with margins 4, 3, 4, 3 gives x 14, y 23, width 92 and height 34.
    x = x1 + inset + m[0];
    y = y1 + inset + m[1];
    width = (x2 - x1) - 2 * inset - m[0] - m[2];
    height = (y2 - y1) - 2 * inset - m[1] - m[3];
}

void TextfieldComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    // During an edit the editor child draws the text, and painting the field too would show it
    // twice.
    if (editor || !fieldLong("visible"))
        return;
    // The field paints in units from before the transform, so the pixel size is taken back through
    // it: 200 by 100 pixels at scale 2 become 100 by 50.
    juce::Point<float> size = juce::Point<float>((float)getWidth(), (float)getHeight())
                                  .transformedBy(transform.inverted());
    t_jgraphics *context = jgraphics_create_internal(g, transform, size.x, size.y);
    if (!context)
        return;
    // The view holds the context only while the field's paint method runs. It is cleared before
    // the context is destroyed, so the view is not left with a dangling pointer.
    patcherview_set_jgraphics(view(), context);
    object_method(textfield, gensym("paint"), view());
    patcherview_set_jgraphics(view(), nullptr);
    jgraphics_destroy(context);
}

// ---- The editor's set-up.

void TextfieldComponent::createTextEditor()
{
    // The listener is added last, and the starting text is noted as already reported, so setting
    // up the editor does not count as typing. The editor must be assigned before initTextEditor(),
    // whose steps all use it.
    textChanged = false;
    editor = std::make_unique<TextfieldTextEditor>(owner, this);
    initTextEditor();
    reportedText = editor->getText();
    addAndMakeVisible(editor.get());
    editor->addListener(this);
}

void TextfieldComponent::destroyTextEditor()
{
    if (!editor)
        return;
    // The listener is removed while the editor still exists. Calling this with no editor does
    // nothing, so the destructor may call it after an edit has ended.
    editor->removeListener(this);
    editor.reset();
}

void TextfieldComponent::initTextEditor()
{
    // Font and colours are set before the text, so the text is inserted with them already in
    // force. The text is the one the field gives for this view.
    initTextEditorParams();
    initTextEditorBounds();
    initTextEditorFont();
    initTextEditorColors();
    updateTextEditorText(true);
}

void TextfieldComponent::initTextEditorParams()
{
    editor->setPopupMenuEnabled(false);
    editor->setReadOnly(fieldLong("readonly") != 0);
    editor->setMultiLine(true, fieldLong("wordwrap") != 0);
    editor->setReturnKeyStartsNewLine(true);
    // A tab typed during the edit becomes part of the text and does not move the focus to another
    // component.
    editor->setTabKeyUsedAsCharacter(true);
    editor->setScrollbarsShown(false);
    editor->setScrollToShowCursor(fieldLong("autoscroll") != 0);
    editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::white.withAlpha(0.0f));
    editor->setJustification(justification_of(fieldLong("justification")));
}

void TextfieldComponent::initTextEditorBounds()
{
    editor->setBounds(getLocalBounds());
    // The toolkit's own indents and border are removed because the margins are already part of
    // this component's placement; otherwise the text would shift when the edit starts.
    editor->setIndents(0, 0);
    editor->setBorder(juce::BorderSize<int>(0));
}

void TextfieldComponent::initTextEditorFont()
{
    t_jbox *box = owner->getBox();
    t_symbol *name = object_attr_getsym(box, gensym("fontname"));
    long face = object_attr_getlong(box, gensym("fontface"));
    double size = object_attr_getfloat(box, gensym("fontsize"));
    // Face 1 is bold, 2 is italic and 3 is both; other values give a plain font.
    int style = ((face == 1 || face == 3) ? juce::Font::bold : 0) | ((face == 2 || face == 3) ? juce::Font::italic : 0);
    double zoom = getZoomController()->getZoomFactor();
    // The zoom is part of the font size, as the editor is not drawn through a transform: size 12
    // at zoom 1.5 gives 18 before the font scale. A missing or empty name falls back to Courier.
    juce::Font font = CharacterHeightFont(name && *name->s_name ? name->s_name : "Courier",
                                          (float)(zoom * size * jgraphics_getfontscale()), style);
    // Caret and selection survive the new font.
    juce::Range<int> selection = editor->getHighlightedRegion();
    int caret = editor->getCaretPosition();
    editor->applyFontToAllText(font);
    editor->setCaretPosition(caret);
    if (!selection.isEmpty())
        editor->setHighlightedRegion(selection.getStart() == caret ? juce::Range<int>(selection.getEnd(), caret)
                                                                   : selection);
}

void TextfieldComponent::initTextEditorColors()
{
    // Opaque black until the attribute is read. Components run from 0 to 1 and are cut to whole
    // bytes, so 0.5 becomes 127.
    double c[4] = {0, 0, 0, 1};
    object_attr_getdouble_array(textfield, gensym("textcolor"), 4, c);
    juce::Colour text((juce::uint8)(c[0] * 255), (juce::uint8)(c[1] * 255), (juce::uint8)(c[2] * 255),
                      (juce::uint8)(c[3] * 255));
    editor->setColour(juce::TextEditor::textColourId, text);
    // The colour set above is used for text inserted later; text already in the editor has to be
    // recoloured separately.
    editor->applyColourToAllText(text);
    // Background, outline and shadow are fully transparent, so what the box paints beneath stays
    // visible around the text.
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha(0.0f));
    editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::black.withAlpha(0.0f));
    editor->setColour(juce::TextEditor::shadowColourId, juce::Colours::black.withAlpha(0.0f));
}

// With forThisView the field is asked for the text of this view, otherwise with a null view. A
// null answer leaves the editor's text alone.
void TextfieldComponent::updateTextEditorText(bool forThisView)
{
    auto *text = (const char *)object_method(textfield, gensym("getptr_forview"), forThisView ? view() : nullptr);
    if (!text)
        return;
    juce::String wanted = juce::String::fromUTF8(text);
    // An equal text is not set again, which leaves the editor undisturbed. The false keeps the
    // toolkit from sending a change message, so text coming from the field is not taken for
    // typing.
    if (wanted != editor->getText())
        editor->setText(wanted, false);
}

void TextfieldComponent::somethingChanged()
{
    // An idle field has nothing to set up, as the next beginEdit() reads all attributes afresh.
    if (!editor)
        return;
    // Setting the editor up anew drops its selection: a text that stays
    // keeps it (a completion's suffix stays selected while the box follows).
    const juce::String before = editor->getText();
    const juce::Range<int> selected = editor->getHighlightedRegion();
    const int caret = editor->getCaretPosition();
    initTextEditorParams();
    initTextEditorBounds();
    initTextEditorFont();
    updateTextEditorText(false);
    // Old positions make sense only in the same text, so a text changed by the field keeps the
    // caret wherever the update left it.
    if (editor->getText() == before) {
        // The caret goes first, because placing it clears the selection that the next step
        // restores.
        editor->setCaretPosition(caret);
        if (!selected.isEmpty())
            editor->setHighlightedRegion(selected);
    }
}

void TextfieldComponent::resized()
{
    if (!editor)
        return;
    initTextEditorBounds();
    // The font is rebuilt too because its size includes the zoom, which may be what changed the
    // bounds.
    initTextEditorFont();
}

void TextfieldComponent::updateMouseInterception()
{
    // Clicks are taken during an edit, or when a click may start one in a locked view. Otherwise
    // both this component and its children let them through to what lies beneath. It has to be
    // called again whenever the editor comes or goes.
    bool take = editor || (locked() && fieldLong("editonclick"));
    setInterceptsMouseClicks(take, take);
}

// ---- Beginning and ending.

void TextfieldComponent::beginEdit(const juce::KeyPress *key)
{
    // A second call during an edit only brings the focus back; the text, the selection and the
    // given key are left alone.
    if (editor) {
        editor->grabKeyboardFocus();
        return;
    }
    bool selectall = fieldLong("selectallonedit") != 0;
    createTextEditor();
    createAutoCompletion();
    if (selectall)
        editor->selectAll();
    editor->setCaretVisible(true);
    updateMouseInterception();
    editor->grabKeyboardFocus();
    // Cleared before the starting key is fed in, so that a character typed by that key already
    // counts as a change.
    textChanged = false;
    // Return is the key that opens the edit and is not typed into the text. Any other key is
    // passed on, so typing on a selected box does not lose its first character.
    if (key && key->getKeyCode() != juce::KeyPress::returnKey)
        editor->keyPressed(*key);
    object_method(textfield, gensym("seteditview"), view());
    BoxComponentOwner *editing = owner->getPatcherComponent();
    // The other box's edit is ended while it is still recorded as the current one. Recording this
    // box first would hide the other, and its edit would stay open.
    if (BoxComponent *other = editing->getCurrentEditBox(); other && other != owner)
        other->endEdit();
    editing->setCurrentEditBox(owner);
}

bool TextfieldComponent::refitOnCommit(bool locked, bool preference, bool fieldAutofixwidth, bool alt)
{
    if (locked || !preference)
        return false;
    // Alt inverts the field's setting: with it on, Alt prevents the refit, and with it off, Alt
    // asks for one. A locked view or a preference that is off has already ruled it out.
    return fieldAutofixwidth != alt;
}

// All edit state is taken down before the commit, because the commit may delete this component.
// BoxComponent::endEdit() calls this and looks after the focus around it.
void TextfieldComponent::endEdit()
{
    destroyAutoCompletion();
    destroyTextEditor();
    BoxComponentOwner *editing = owner->getPatcherComponent();
    // Only this box's own entry is cleared; another box may have become the current one.
    if (editing->getCurrentEditBox() == owner)
        editing->setCurrentEditBox(nullptr);
    object_method(textfield, gensym("seteditview"), nullptr);
    // Must follow the editor's destruction, since a live editor keeps the component taking clicks.
    updateMouseInterception();
    if (!textChanged) {
        // A new box left empty goes (and this component with it).
        auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(jbox_get_patcher(owner->getBox()));
        if (undoSupport && controller)
            jpatchercontroller_discardnewbox(controller, (t_object *)owner->getBox(), nullptr);
        // An unchanged text is not committed, so opening and closing an edit does not send the box
        // its text again.
        return;
    }
    // Cleared ahead of the commit, after which this member may no longer exist.
    textChanged = false;
    commit();
}

// The box may make itself anew here, and this component goes with it: the
// commit is the last thing that touches it.
void TextfieldComponent::commit()
{
    // View and box are copied to locals because they are needed after the box may have replaced
    // itself; no member may be read past that point.
    t_object *v = view();
    t_jbox *box = owner->getBox();
    // The key's state at this moment is asked for, not the one stored with the last event, since
    // the edit may end without a key event.
    bool alt = juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown();
    bool refit = refitOnCommit(locked(), preference_on("autofixwidth"), fieldLong("autofixwidth") != 0, alt);
    auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(jbox_get_patcher(box));
    if (undoSupport && controller) {
        t_atom a;
        atom_setobj(&a, box);
        // The controller works on the committing view for the length of the call and then gets its
        // former view back.
        t_object *was = controller->c_view;
        controller->c_view = v;
        jpatchercontroller_entertext(controller, &a, refit ? 1 : 0, nullptr);
        controller->c_view = was;
    } else if (zgetfn((t_object *)box, gensym("enter"))) {
        // Without undo support or a controller the box is told directly, provided it has an
        // "enter" method; the refit choice is not passed on this way.
        object_method(box, gensym("enter"));
    }
    if (v)
        object_method(v, gensym("updatefind"));
}

// ---- The editor's reports.

// The toolkit reports a change through the message queue; the editor
// reports its own changes at once, and each text is passed on only once.
void TextfieldComponent::textEditorTextChanged(juce::TextEditor &)
{
    if (!editor)
        return;
    // Text is compared with the last one reported: after "ab" has been passed on at once, the
    // queued message for "ab" ends here.
    juce::String now = editor->getText();
    if (now == reportedText)
        return;
    reportedText = now;
    // Only the first change of an edit opens the text entry with the controller, and it does so
    // before the box receives the new text below. The flag also tells endEdit() that there is
    // something to commit.
    if (!textChanged) {
        auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(jbox_get_patcher(owner->getBox()));
        if (undoSupport && controller) {
            t_atom a;
            atom_setobj(&a, owner->getBox());
            jpatchercontroller_beginentertext(controller, &a);
        }
        textChanged = true;
    }
    editor->noteEdit();
    // The pointer belongs to the local string and is valid only during this call.
    owner->textfieldComponentNotifyTextChanged(now.toRawUTF8());
}

void TextfieldComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    // Goes through the box rather than this class's own endEdit(), so that the focus returns to
    // the box. This component may be gone when the call returns.
    owner->endEdit();
}

// Cut, paste, undo and redo send the box an extra notice that the change came from a command; the
// text itself travels through textEditorTextChanged().
void TextfieldComponent::textEditorTextCut(juce::TextEditor &)
{
    owner->textfieldComponentNotifyTextChangedFromMenuCommand();
}

void TextfieldComponent::textEditorTextPasted(juce::TextEditor &)
{
    owner->textfieldComponentNotifyTextChangedFromMenuCommand();
}

void TextfieldComponent::textEditorTextUndone(juce::TextEditor &)
{
    owner->textfieldComponentNotifyTextChangedFromMenuCommand();
}

void TextfieldComponent::textEditorTextRedone(juce::TextEditor &)
{
    owner->textfieldComponentNotifyTextChangedFromMenuCommand();
}

// ---- The edit menu's questions.

bool TextfieldComponent::canUndoTextEditing() const
{
    // Each of these questions is false without an editor, so they can be asked at any time.
    return editor && editor->canUndo();
}

bool TextfieldComponent::canRedoTextEditing() const
{
    return editor && editor->canRedo();
}

bool TextfieldComponent::canCutOrCopy() const
{
    return editor && !editor->getHighlightedRegion().isEmpty();
}

bool TextfieldComponent::canSelectAll() const
{
    return editor && !editor->isEmpty();
}

int TextfieldComponent::getTextIndexAt(int x, int y) const
{
    // The point is relative to this component and is shifted to the editor's corner. Without an
    // editor the answer is 0, the same as for the start of the text.
    return editor ? editor->getTextIndexAt(x - editor->getX(), y - editor->getY()) : 0;
}

// ---- The mouse.

void TextfieldComponent::mouseDown(const juce::MouseEvent &e)
{
    if (!editor) {
        if (fieldLong("editonclick")) {
            // Set before the edit begins so that the release of this same click can tell it
            // started the edit.
            editStartedByClick = true;
            owner->beginEdit(nullptr);
        }
        return;
    }
    // Events arrive in this component's coordinates and must be converted, or the editor would
    // place the caret at the wrong spot.
    editor->mouseDown(e.getEventRelativeTo(editor.get()));
}

void TextfieldComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (editor)
        editor->mouseDrag(e.getEventRelativeTo(editor.get()));
}

void TextfieldComponent::mouseUp(const juce::MouseEvent &e)
{
    if (editor) {
        editor->mouseUp(e.getEventRelativeTo(editor.get()));
        // The release has just been handed to the editor, so the selection of the whole text is
        // made again after it. It applies only to the click that opened the edit; a drag keeps the
        // range it selected.
        if (fieldLong("selectallonedit") && editStartedByClick && !e.mouseWasDraggedSinceMouseDown()) {
            editor->selectAll();   // the caret at the end
        }
    }
    // Cleared on every release, so later clicks in the same edit place the caret as usual.
    editStartedByClick = false;
}
