// Keys, focus and the edit box of the editing component. Keys reach it from
// the content component, which holds the view's focus: in an unlocked view,
// without the mouse down, the arrows nudge the selected boxes (each press one
// "Move" step), Delete removes the selection, Tab clears it, the Help key
// opens help, Return or typing starts editing the one selected box, and
// single keys run the key commands of the context "patcher". Every press and
// release is reported once to the key objects by the outermost view of a
// window. The edit box is the one box of the view whose text is edited.
#include "jpatcherlib/views/editing/PatcherComponent.h"

#include <string>
#include <vector>

#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/editing/PatcherLayers.h"

namespace {

// A key whose press the key objects heard and whose release they have not,
// with what they were told.
struct HeldKey {
    juce::KeyPress key;
    long character;
    long platform;
    long modifiers;
    long code;
};

// The keys held down, shared by every editing component of the process.
std::vector<HeldKey> &held_keys()
{
    static std::vector<HeldKey> keys;
    return keys;
}

HeldKey held_key_of(const juce::KeyPress &key)
{
    ToolkitModifiers mods = toolkit_modifiers_of_event(key.getModifiers());
    return {key, zun_character_from_juce_keypress(key, mods), (long)key.getKeyCode(),
            zun_modifiers_from_juce_modifier_keys(mods, 0), zun_keycode_from_juce_keycode(key.getKeyCode())};
}

// The last held key with the key code, or -1.
long held_index(long code)
{
    const std::vector<HeldKey> &keys = held_keys();
    for (long i = (long)keys.size() - 1; i >= 0; i--)
        if (keys[(size_t)i].code == code)
            return i;
    return -1;
}

// Whether the X server has the toolkit key down now (false without a
// display). The toolkit's key codes are X key symbols, its extended keys
// and a few control keys with their high byte dropped.
bool toolkit_key_down(const juce::KeyPress &key)
{
    const int extended = juce::KeyPress::upKey & ~0xff;
    int code = key.getKeyCode();
    unsigned long keysym = (unsigned long)code;
    if (code & extended)
        keysym = 0xff00 | (unsigned long)(code & 0xff);
    else if (code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey ||
             code == juce::KeyPress::escapeKey || code == juce::KeyPress::backspaceKey)
        keysym |= 0xff00;
    return x11_key_down(keysym);
}

void report_up(const HeldKey &k)
{
    if (auto up = shell_seam().unicodekeyup)
        up(k.character, k.platform, k.modifiers, k.code);
}

void report_down(const HeldKey &k)
{
    if (auto down = shell_seam().unicodekeydown)
        down(k.character, k.platform, k.modifiers, k.code);
}

bool preference_on(const char *name)
{
    t_atom a;
    auto get = shell_seam().preference_get;
    return get && get(gensym(name), &a) && atom_getlong(&a) != 0;
}

bool is_help_key(const juce::KeyPress &key)
{
    return key.getKeyCode() == juce::KeyPress::insertKey;
}

// A one-character symbol of the character (UTF-8).
t_symbol *character_symbol(juce::juce_wchar c)
{
    return gensym(juce::String::charToString(c).toRawUTF8());
}

// The key command stored for the character in the context "patcher": the
// atoms of its block (count, 0, message, arguments), or null.
t_atomarray *lookup_command(juce::juce_wchar c)
{
    t_object *zun = gensym("zun")->s_thing;
    if (!zun || c == 0)
        return nullptr;
    t_atom av[2], rv;
    atom_setsym(av, gensym("patcher"));
    atom_setsym(av + 1, character_symbol(c));
    atom_setsym(&rv, gensym(""));
    object_method_typed(zun, gensym("lookupcommand"), 2, av, &rv);
    return atom_gettype(&rv) == ATOMTYPE_OBJECT ? (t_atomarray *)atom_getobj(&rv) : nullptr;
}

} // namespace

// ---- Key presses.

bool PatcherComponent::keyPressedFromContentComponent(const juce::KeyPress &key)
{
    if (pendingCord) {
        if (key.isKeyCode(juce::KeyPress::escapeKey))
            abandonPendingLine();
        return true;
    }
    // The toolkit gives no repeat flag and drops the releases of automatic
    // repeats: a press of a key still held is its repeat.
    HeldKey pressed = held_key_of(key);
    bool repeat = held_index(pressed.code) >= 0;
    bool used = false;
    if (!getLocked() && !mouseIsDown) {
        if (key.getModifiers().isCommandDown())
            return false;   // the menus' shortcut; the key objects are not told
        juce::Component::SafePointer<PatcherComponent> alive(this);
        used = editingKeyPressed(key, repeat);
        if (!alive)
            return true;
    }
    if (!msg_debug_intraceloop() && !repeat && !findParentComponentOfClass<PatcherComponent>()) {
        report_down(pressed);
        held_keys().push_back(pressed);
    }
    if (used) {
        if (auto *peer = getPeer())
            peer->performAnyPendingRepaintsNow();
    } else if (key.isKeyCode(juce::KeyPress::escapeKey) && view && zgetfn(view, gensym("finddoneclicked"))) {
        object_method(view, gensym("finddoneclicked"));
    }
    return used;
}

// The editing steps of an unlocked view, in order; whether one used the key.
bool PatcherComponent::editingKeyPressed(const juce::KeyPress &key, bool repeat)
{
    if (key.isKeyCode(juce::KeyPress::tabKey)) {
        clearSelection();
        content->grabKeyboardFocus();
        return true;
    }
    if (boxselectcount() > 0 && !isMovingBoxes() && nudgeSelectedBoxes(key))
        return true;
    bool tracing = msg_debug_intraceloop() != 0;
    if ((boxselectcount() > 0 || lineselectcount() > 0) &&
        (key.isKeyCode(juce::KeyPress::deleteKey) || key.isKeyCode(juce::KeyPress::backspaceKey))) {
        if (!tracing)
            deleteSelection();
        return true;
    }
    if (is_help_key(key)) {
        if (boxselectcount() == 1) {
            if (zgetfn(view, gensym("help")))
                object_method(view, gensym("help"));
        } else if (t_object *zun = gensym("zun")->s_thing) {
            object_method(zun, gensym("docintro"));
        }
        return true;
    }
    if (boxselectcount() == 1 && !key.isKeyCode(juce::KeyPress::escapeKey)) {
        auto *first = dynamic_cast<BoxComponent *>(selectedBoxes.getSelectedItem(0));
        bool wanted = preference_on(getPresentation() ? "autoboxedit_presentation" : "autoboxedit_patching") ||
                      key.isKeyCode(juce::KeyPress::returnKey);
        juce::ModifierKeys mods = key.getModifiers();
        if (wanted && lineselectcount() == 0 && first && !mods.isCommandDown() && !mods.isAltDown() && !tracing &&
            first->beginEdit(&key)) {
            selectedBoxes.deselectAll();
            return true;
        }
    }
    return !repeat && runKeyCommand(key);
}

// The arrows move the selection by the step: the grid with "gridsnap" and
// no Shift, or Shift without "gridsnap"; else one unit.
bool PatcherComponent::nudgeSelectedBoxes(const juce::KeyPress &key)
{
    double sx = 1, sy = 1;
    bool gridsnap = view && object_attr_getlong(view, gensym("gridsnap")) != 0;
    if (gridsnap != key.getModifiers().isShiftDown())
        jpatcher_get_gridsize(patcher, &sx, &sy);
    double dx = 0, dy = 0;
    if (key.isKeyCode(juce::KeyPress::upKey))
        dy = -sy;
    else if (key.isKeyCode(juce::KeyPress::downKey))
        dy = sy;
    else if (key.isKeyCode(juce::KeyPress::leftKey))
        dx = -sx;
    else if (key.isKeyCode(juce::KeyPress::rightKey))
        dx = sx;
    else
        return false;
    beginMoveSelectedBoxes();
    moveBoxes(dx, dy);
    endMoveBoxes();
    return true;
}

// A key command for the key's character, else for its other case: the view
// receives its message with the argument count, the arguments and the
// pointer's canvas point (on the grid with "gridsnap").
bool PatcherComponent::runKeyCommand(const juce::KeyPress &key)
{
    ToolkitModifiers mods = toolkit_modifiers_of_event(key.getModifiers());
    auto c = (juce::juce_wchar)zun_character_from_juce_keypress(key, mods);
    t_atomarray *found = lookup_command(c);
    if (!found) {
        juce::juce_wchar lower = juce::CharacterFunctions::toLowerCase(c);
        juce::juce_wchar upper = juce::CharacterFunctions::toUpperCase(c);
        if (lower != c)
            found = lookup_command(lower);
        else if (upper != c)
            found = lookup_command(upper);
    }
    long n = 0;
    t_atom *block = nullptr;
    if (!found || atomarray_getatoms(found, &n, &block) != 0 || n < 3 || atom_gettype(block + 2) != ATOMTYPE_SYMBOL)
        return false;
    juce::Point<int> at = content->getMouseXYRelative();
    double cx, cy;
    componentPositionToCanvas(content.get(), at.x, at.y, cx, cy);
    if (view && object_attr_getlong(view, gensym("gridsnap")))
        jpatcher_snappointtogrid(patcher, &cx, &cy);
    std::vector<t_atom> av(1);
    atom_setlong(&av[0], n - 3);
    av.insert(av.end(), block + 3, block + n);
    av.resize(av.size() + 2);
    atom_setfloat(&av[av.size() - 2], cx);
    atom_setfloat(&av[av.size() - 1], cy);
    object_method_typed(view, atom_getsym(block + 2), (long)av.size(), av.data(), nullptr);
    return true;
}

bool PatcherComponent::keyStateChangedFromContentComponent()
{
    std::vector<HeldKey> &keys = held_keys();
    for (long i = (long)keys.size() - 1; i >= 0; i--) {
        HeldKey k = keys[(size_t)i];
        if (toolkit_key_down(k.key))
            continue;
        keys.erase(keys.begin() + i);
        report_up(k);
    }
    return false;
}

// ---- Focus.

void PatcherComponent::focusGained(juce::Component::FocusChangeType)
{
    if (content && content->isShowing())
        content->grabKeyboardFocus();
}

BoxComponent *PatcherComponent::getFocusedChildBoxComponent() const
{
    juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
    for (BoxComponent *c : boxComponents)
        if (focused && (c == focused || c->isParentOf(focused)))
            return c;
    return nullptr;
}

void PatcherComponent::boxnotify_grabfocus(t_jbox *box)
{
    BoxComponent *c = boxComponentFromBox(box);
    if (!c)
        return;
    juce::Component *target = c->getContainedComponent() ? c->getContainedComponent() : c;
    if (!target->hasKeyboardFocus(true))
        target->grabKeyboardFocus();
}

// ---- The edit box.

void PatcherComponent::setCurrentEditBox(BoxComponent *c)
{
    if (editBox && editBox != c) {
        editBox->invalidateFrame();
        editBox->repaint();
    }
    editBox = c;
    if (t_object *attr = view ? object_attr_get(view, gensym("editbox")) : nullptr)
        object_notify(view, gensym("attr_modified"), attr);
}

void PatcherComponent::beginEditBox(t_jbox *box, const char *text)
{
    BoxComponent *c = box ? boxComponentFromBox(box) : nullptr;
    if (msg_debug_intraceloop() || !c)
        return;
    c->beginEdit(nullptr);
    if (text)
        c->insertText(text);
}

BoxComponent *PatcherComponent::endEditBox()
{
    if (!editBox)
        return nullptr;
    struct dictionary *moniker = jpatcher_monikerforobject(patcher, (t_object *)editBox->getBox());
    juce::Component::SafePointer<PatcherComponent> alive(this);
    editBox->endEdit();
    t_object *found = moniker && alive ? jpatcher_objectformoniker(patcher, (t_object *)moniker) : nullptr;
    if (moniker)
        object_free(moniker);
    return found && alive ? boxComponentFromBox((t_jbox *)found) : nullptr;
}

void PatcherComponent::setEditBoxHighlightedRegion(long start, long length)
{
    if (editBox)
        editBox->setTextHighlightedRegion(start, length);
}

void PatcherComponent::setEditBoxCaretPosition(long index)
{
    if (editBox)
        editBox->setTextCaretPosition(index);
}

// ---- The content component's keys and the focus order.

bool PatcherContentComponent::keyPressed(const juce::KeyPress &key)
{
    return owner->keyPressedFromContentComponent(key);
}

bool PatcherContentComponent::keyStateChanged(bool)
{
    return owner->keyStateChangedFromContentComponent();
}

namespace {

// The component of the box that the current box names in its focus-order
// attribute, in a locked view, when it wants the focus; else null.
juce::Component *named_focus(PatcherComponent *owner, juce::Component *current, const char *attribute)
{
    auto *c = dynamic_cast<BoxComponent *>(current);
    if (!owner || !c || !owner->getLocked())
        return nullptr;
    t_symbol *name = object_attr_getsym(c->getBox(), gensym(attribute));
    if (!name || name == gensym(""))
        return nullptr;
    t_jpatcher *p = owner->getPatcher();
    t_jbox *next = jpatcher_getnamedbox(p, name);
    if (!next)
        next = jpatcher_getboxfromid(p, name);
    BoxComponent *target = next ? owner->boxComponentFromBox(next) : nullptr;
    return target && target->getWantsKeyboardFocus() ? target : nullptr;
}

} // namespace

juce::Component *PatcherKeyboardFocusTraverser::getNextComponent(juce::Component *current)
{
    if (juce::Component *next = named_focus(owner, current, "nextfocus"))
        return next;
    return owner ? owner->getPatcherContentComponent() : nullptr;
}

juce::Component *PatcherKeyboardFocusTraverser::getPreviousComponent(juce::Component *current)
{
    if (juce::Component *previous = named_focus(owner, current, "prevfocus"))
        return previous;
    return owner;
}
