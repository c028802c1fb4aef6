// The class-name completion list: queries the box's completion provider as
// the user types, shows the candidates in a temporary window under the box,
// fills the selected one into the editor and describes it in the clue window.
#include "jpatcherlib/views/box/AutoCompletionComponent.h"

#include <algorithm>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/views/view/refpage_seam.h"

namespace {

// Each key handed in by the editor's owner may start a query on the editor's whole text, and a hit
// fills a list box whose first name is written into the editor. Only the part beyond the typed
// text is added, and it stays highlighted so that the next key replaces it. The rows, their count
// and the typed prefix are shared by the painting, selection and mouse callbacks, so they are set
// before the list is refreshed. A closed list box is set aside rather than destroyed, since
// closing can happen inside one of its own callbacks.
constexpr int k_width = 200;
constexpr int k_visible_rows = 7;
constexpr int k_gap_below_editor = 4;
// A temporary window with a drop shadow.
constexpr int k_window_style = juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow;

// False when the shell offers no preference lookup or the lookup fails, so completion then resumes
// straight after a Backspace.
bool polite(void)
{
    t_atom a;
    auto get = shell_seam().preference_get;
    return get && get(gensym("politeautocompletion"), &a) && atom_getlong(&a) != 0;
}

// Counts characters, not UTF-8 bytes, because the result is compared with editor positions: "é" is
// two bytes but one position.
int length_of(t_symbol *name)
{
    return juce::String::fromUTF8(name->s_name).length();
}

} // namespace

// Frees the array only; the symbols it points to are left alone.
void AutoCompletionComponent::FreeNames::operator()(t_symbol **names) const
{
    sysmem_freeptr(names);
}

AutoCompletionComponent::AutoCompletionComponent(juce::TextEditor &e, t_object *p)
    : editor(&e), provider(p), font(zunLookAndFeelFont(nullptr, 12, false))
{
    // Focus has to stay in the editor: its loss closes the list through textEditorFocusLost.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    // Listening to nested children too lets moves over the list's rows reach mouseMove.
    addMouseListener(this, true);
    editor->addListener(this);
    updateComponentBounds();
}

AutoCompletionComponent::~AutoCompletionComponent()
{
    removeListBox();
    // The editor must still exist here, so it has to outlive this component.
    editor->removeListener(this);
}

void AutoCompletionComponent::updateComponentBounds()
{
    // Screen coordinates are used because the component becomes a desktop window of its own. The
    // left edge follows the editor's parent when there is one, the top follows the editor itself.
    juce::Component *field = editor->getParentComponent() ? editor->getParentComponent() : editor;
    juce::Rectangle<int> below = editor->getScreenBounds();
    setTopLeftPosition(field->getScreenX(), below.getBottom() + k_gap_below_editor);
}

int AutoCompletionComponent::getRowHeight() const
{
    return (int)(font.getHeight() + 3);
}

// On success the caller owns the returned array. In every other case n is 0 and names is null, so
// testing the count is enough.
void AutoCompletionComponent::doQuery(const juce::String &text, long &n, t_symbol **&names)
{
    n = 0;
    names = nullptr;
    if (!provider)
        return;
    object_method(provider, gensym("autocompletion_query"), text.toRawUTF8(), &n, &names);
    if (n <= 0 || !names) {
        sysmem_freeptr(names);
        n = 0;
        names = nullptr;
    }
}

void AutoCompletionComponent::tryToComplete()
{
    juce::String text = editor->getText();
    if (text.isEmpty()) {
        removeListBox();
        return;
    }
    // Destroying the set-aside list box is possible here because this method is reached from a key
    // press, not from a list callback.
    retired.reset();
    long found = 0;
    t_symbol **names = nullptr;
    doQuery(text, found, names);
    if (!found) {
        removeListBox();
        return;
    }
    if (!isOnDesktop()) {
        addToDesktop(k_window_style);
        setAlwaysOnTop(true);
        setVisible(true);
    }
    if (!listBox) {
        listBox = std::make_unique<juce::ListBox>("", this);
        addAndMakeVisible(*listBox);
        listBox->setWantsKeyboardFocus(false);
        listBox->setRowHeight(getRowHeight());
    }
    results.reset(names);
    count = found;
    prefix = text;
    // The 2 extra pixels hold the one-pixel border on both sides. With rows 15 high, 20 candidates
    // show 7 rows and give 7 * 15 + 2 = 107.
    setSize(k_width, (int)std::min<long>(count, k_visible_rows) * getRowHeight() + 2);
    // Called outright because setSize does nothing when the size is unchanged, which would leave a
    // newly made list box without bounds.
    resized();
    listBox->updateContent();
    listBox->selectRow(0, false, true);
    // Needed besides selectRow, which sends no selection change when row 0 was already selected by
    // the previous query.
    autocomplete(candidate(0));
}

void AutoCompletionComponent::autocomplete(t_symbol *name)
{
    if (!name)
        return;
    int typed = prefix.length(), length = length_of(name);
    // Selects everything after the typed text, so the insertion replaces the tail of an earlier
    // candidate. With "met" typed and "metro" chosen, "ro" is inserted and positions 3 to 5 are
    // then highlighted.
    editor->setHighlightedRegion({typed, editor->getTotalNumChars()});
    if (length >= typed)
        editor->insertTextAtCaret(juce::String::fromUTF8(name->s_name).substring(typed));
    // The name is already typed in full. A sole candidate closes the list; with several, it stays
    // open for the longer names.
    if (length == typed) {
        if (count == 1)
            removeListBox();
        return;
    }
    editor->setHighlightedRegion({typed, length});
    track(name);
}

void AutoCompletionComponent::track(t_symbol *name)
{
    auto info = refpage_seam().classinfo;
    t_dictionary *d = info && name ? info(name) : nullptr;
    const char *digest = nullptr;
    if (d && dictionary_getstring(d, gensym("digest"), &digest) == 0 && digest) {
        if (auto show = cluewindow_seam().showtext)
            show(name, gensym(digest), 0);
        return;
    }
    // Reached without class information or a digest; clearing keeps the previous candidate's
    // description from staying up.
    if (auto clear = cluewindow_seam().clear)
        clear();
}

void AutoCompletionComponent::removeListBox()
{
    // The list may be asking from one of its own callbacks: it is kept until
    // the next query or the end of the edit, and the window leaves the
    // desktop once the event is over.
    if (listBox) {
        removeChildComponent(listBox.get());
        retired = std::move(listBox);
    }
    setVisible(false);
    if (!isOnDesktop())
        return;
    if (inListCallback == 0) {
        removeFromDesktop();
        return;
    }
    // The window may be deleted or reopened by a new query before this runs, so both are checked
    // again.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<AutoCompletionComponent>(this)] {
        if (safe && !safe->listBox && safe->isOnDesktop())
            safe->removeFromDesktop();
    });
}

void AutoCompletionComponent::notifyKeyPressed(const juce::KeyPress &key)
{
    int code = key.getKeyCode();
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::escapeKey) {
        removeListBox();
        // Stays set for later keys, and returning before the query keeps the deleted tail from
        // being filled in again.
        backspaced = backspaced || code == juce::KeyPress::backspaceKey;
        return;
    }
    int row = selectedRow();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) {
        int next = code == juce::KeyPress::upKey ? row - 1 : row + 1;
        // Selection stops at both ends without wrapping: with 5 candidates, Down on row 4 gives 5
        // and is ignored.
        if (listBox && row >= 0 && next >= 0 && next < count) {
            listBox->selectRow(next, false, true);
            autocomplete(candidate(next));
        }
        return;
    }
    if (backspaced && polite())
        return;   // after a Backspace completion rests until the edit ends
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey || key.getModifiers().isCommandDown() ||
        key.getTextCharacter() == 0)
        return;
    tryToComplete();
}

void AutoCompletionComponent::textEditorFocusLost(juce::TextEditor &)
{
    removeListBox();
}

void AutoCompletionComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    removeListBox();
}

void AutoCompletionComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    removeListBox();
}

void AutoCompletionComponent::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected)
{
    t_symbol *name = candidate(row);
    if (!name)
        return;
    if (selected)
        g.fillAll(juce::Colours::lightblue);
    g.setColour(juce::Colours::black);
    g.setFont(font);
    g.drawText(juce::String::fromUTF8(name->s_name), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

void AutoCompletionComponent::selectedRowsChanged(int lastRowSelected)
{
    // While the guard lives, removeListBox puts off taking the window from the desktop; filling in
    // a sole, fully typed name can close the list from here.
    ListCallback during(inListCallback);
    if (lastRowSelected >= 0)
        autocomplete(candidate(lastRowSelected));
}

void AutoCompletionComponent::listBoxItemClicked(int row, const juce::MouseEvent &)
{
    ListCallback during(inListCallback);
    autocomplete(candidate(row));
}

void AutoCompletionComponent::listBoxItemDoubleClicked(int row, const juce::MouseEvent &)
{
    ListCallback during(inListCallback);
    autocomplete(candidate(row));
    removeListBox();
}

void AutoCompletionComponent::trackRowAt(const juce::MouseEvent &e)
{
    int row = -1;
    if (listBox) {
        // The event may come from a child component, so its position is converted to the list's
        // coordinates first.
        juce::Point<int> at = e.getEventRelativeTo(listBox.get()).getPosition();
        row = listBox->getRowContainingPosition(at.x, at.y);
        if (row >= count)
            row = -1;
    }
    if (row >= 0 && row != trackedRow)
        track(candidate(row));
    // Remembering the row avoids a new lookup on every move within it; leaving the rows stores -1,
    // so coming back describes the row again.
    trackedRow = row;
}

void AutoCompletionComponent::mouseMove(const juce::MouseEvent &e)
{
    trackRowAt(e);
}

void AutoCompletionComponent::mouseExit(const juce::MouseEvent &e)
{
    trackRowAt(e);
}

void AutoCompletionComponent::paint(juce::Graphics &g)
{
    g.setColour(juce::Colours::lightgrey);
    g.drawRect(getLocalBounds(), 1);
}

void AutoCompletionComponent::resized()
{
    if (listBox)
        listBox->setBounds(getLocalBounds().reduced(1));
}
