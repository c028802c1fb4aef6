// What a box component does with the toolkit's events: each is offered to
// the editing component first, and only what it passes on reaches the box's
// class as a box message, with the view, the point from the box's top-left
// corner in canvas units and the modifier bits. Also the drag deltas with
// the hidden pointer, keys and their filter, focus messages in pairs, file
// drags, hints with their tracking, the box listeners, help and the clue
// window's annotation.
#include "jpatcherlib/views/box/BoxComponent.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/views/box/BoxComponentOwner.h"
#include "jpatcherlib/views/box/TextfieldComponent.h"
#include "jpatcherlib/views/console/postrow.h"
#include "jpatcherlib/views/view/ZoomController.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/view/patcherview.h"

// Turns pointer, key, focus and file-drag callbacks into messages that the box's class may
// implement, looked up by name at the moment of sending. A press settles who gets the rest of the
// gesture: the owner, a component hosted inside the box, or the class. The drag and release
// handlers follow that choice through mouseForwardTarget and mouseDownSent. Owner and class calls
// can delete this component, so handlers that touch members afterwards hold a SafePointer and test
// it first. A separate listener, which does not wait for the owner's answer, drives hint tracking
// and the patcher's box listeners. The static point defined here is the origin of the next drag
// delta.
juce::Point<double> BoxComponent::s_lastorigin;

namespace {

// The prototype of the point-carrying mouse messages: the point passes by
// value, then the modifiers and two doubles (the wheel's increments).
using t_mousemessage = long (*)(t_object *box, t_object *view, t_pt pt, long modifiers, double dx, double dy);

// A null view counts as unlocked, so callers then take their editing branch.
bool view_locked(t_object *view)
{
    return view && patcherview_get_locked(view);
}

// Without a preference getter, or when the getter answers 0, the preference counts as off. The
// atom has no initial value, so the order of the && terms matters: it is read only after the
// getter has reported success.
bool preference_on(const char *name)
{
    t_atom a;
    auto get = shell_seam().preference_get;
    return get && get(gensym(name), &a) && atom_getlong(&a) != 0;
}

long modifiers_of(const juce::ModifierKeys &keys, long repeat = 0)
{
    return zun_modifiers_from_juce_modifier_keys(toolkit_modifiers_of_event(keys), repeat);
}

// Names are looked up on each use, so no symbol has to be set up before the first event arrives.
t_symbol *sym(const char *name)
{
    return gensym(name);
}

// The paths as one symbol atom each (UTF-8), in order.
std::vector<t_atom> path_atoms(const juce::StringArray &files)
{
    // Sized once up front, so each atom keeps the index of its path. Callers pass the vector's
    // data pointer to the class and must keep the vector alive through that call.
    std::vector<t_atom> atoms((size_t)files.size());
    for (int i = 0; i < files.size(); i++)
        atom_setsym(&atoms[(size_t)i], gensym(files[i].toRawUTF8()));
    return atoms;
}

// Cuts text to at most n characters.
// At most n bytes of the text, cut where a character begins.
std::string cut(std::string text, size_t n)
{
    text.resize(postrow_utf8_cut(text.c_str(), text.size(), n));
    return text;
}

} // namespace

// ---- Sending.

long BoxComponent::sendMouseMessage(const juce::MouseEvent &e, t_symbol *message, double x, double y)
{
    // Looks the method up first, so a class without it costs no coordinate work and yields 0, the
    // same answer as a method that returns 0. Callers such as the context menu step treat both as
    // "not handled".
    method m = object_getmethod(box, message);
    if (!m)
        return 0;
    t_object *view = owner->getPatcherView();
    // The event may be expressed in another component's coordinates, so it is made relative to
    // this one before the zoom controller converts it to canvas units.
    juce::Point<int> at = e.getEventRelativeTo(this).getPosition();
    t_pt pt = {0, 0};
    getZoomController()->componentPositionToCanvas(this, at.x, at.y, pt.x, pt.y);
    t_rect r = {};
    jbox_get_rect_for_view(box, view, &r);
    // Subtracting the box's origin makes the point box-relative. A canvas point of (130, 60) on a
    // box at (100, 40) is sent as (30, 20). The component reaches past the box, so a point in its
    // margin can be negative: canvas (98, 40) gives (-2, 0).
    pt.x -= r.x;
    pt.y -= r.y;
    // Called through the typed prototype because the point travels by value as a struct and the
    // last two arguments are doubles. A class method for these messages must match that signature
    // exactly.
    return ((t_mousemessage)m)((t_object *)box, view, pt, modifiers_of(e.mods), x, y);
}

bool BoxComponent::sendKeyPressMessage(const juce::KeyPress &key)
{
    if (!object_getmethod(box, sym("key")))
        return false;
    ToolkitModifiers mods = toolkit_modifiers_of_event(key.getModifiers());
    long code = zun_keycode_from_juce_keycode(key.getKeyCode());
    long bits = zun_modifiers_from_juce_modifier_keys(mods, 0);
    long ch = zun_character_from_juce_keypress(key, mods);
    // The key code, modifier bits and character go as integers widened to pointer size. Any
    // non-null result counts as consumed.
    return object_method(box, sym("key"), owner->getPatcherView(), (void *)(t_ptr_int)code, (void *)(t_ptr_int)bits,
                         (void *)(t_ptr_int)ch) != nullptr;
}

bool BoxComponent::keyPressedFilter(juce::KeyPress &key)
{
    // Only the class's own method: a box that declares none keeps every key.
    if (!zgetfn((t_object *)box, sym("keyfilter")))
        return true;
    ToolkitModifiers mods = toolkit_modifiers_of_event(key.getModifiers());
    long code = zun_keycode_from_juce_keycode(key.getKeyCode());
    long bits = zun_modifiers_from_juce_modifier_keys(mods, 0);
    long ch = zun_character_from_juce_keypress(key, mods);
    // The three values go by address, so the class can rewrite them in place. They must stay plain
    // long variables of the width the class writes.
    bool keep = object_method(box, sym("keyfilter"), owner->getPatcherView(), &code, &bits, &ch) != nullptr;
    // The key is rebuilt from the three values whatever the answer, so the caller's key has been
    // rewritten even when the result is false.
    key = juce::KeyPress(juce_keycode_from_zun_keycode(code), juce_modifiers_from_zun_modifiers(bits).keys,
                         (juce::juce_wchar)juce_textcharacter_from_zun_character(ch));
    return keep;
}

// ---- The mouse.

void BoxComponent::mouseDown(const juce::MouseEvent &e)
{
    // Cleared before anything can return, so a press that the owner keeps, that opens help or a
    // context menu, or that goes to a hosted component leaves no "mouseup" owed.
    mouseDownSent = false;
    juce::Component::SafePointer<BoxComponent> alive(this);
    // The liveness test comes after the owner's call, since editing may delete the box. On a false
    // answer the owner keeps the press and the class hears nothing.
    if (!owner->mouseDown(e, this, 0, 0, true) || !alive)
        return;
    t_object *view = owner->getPatcherView();
    ToolkitModifiers mods = toolkit_modifiers_of_event(e.mods);
    if (view_locked(view)) {
        // In a locked view the help click comes before the context menu, and both come before
        // "mousedown". If "boxcontextmenu" returns 0 or is absent, a popup click goes on to the
        // class as an ordinary "mousedown".
        if (preference_on("helpinlockedpatchers") && mods.keys.isAltDown()) {
            help();
            return;
        }
        if (toolkit_is_popup_click(mods) && sendMouseMessage(e, sym("boxcontextmenu")) != 0)
            return;
    } else if (containedComponent && (containedInterceptsClicks || containedInterceptsChildClicks) &&
               !(mods.keys.isCommandDown() && mods.keys.isShiftDown())) {
        // A Command-click in an unlocked view operates what the box hosts.
        containedComponent->setInterceptsMouseClicks(containedInterceptsClicks, containedInterceptsChildClicks);
        juce::Component *target = getComponentAt(e.getEventRelativeTo(this).getPosition());
        if (target && target != this) {
            // From here until the release, drags go straight to this target, and neither the
            // owner's mouseDrag nor the class is called.
            mouseForwardTarget = target;
            target->mouseDown(e.getEventRelativeTo(target));
            // The base class version is called on purpose: the override answers the normal arrow
            // in an unlocked view, which would lose the cursor really set on the component.
            savedCursor = juce::Component::getMouseCursor();
            setMouseCursor(target->getMouseCursor());
            return;
        }
    }
    // Set before the message goes out, because the component may no longer exist when the class
    // returns.
    mouseDownSent = true;
    mouseDownScreen = e.getMouseDownScreenPosition();
    savedCursor = juce::Component::getMouseCursor();
    sendMouseMessage(e, sym("mousedown"));
    // Delta dragging hides the pointer only after the class has handled the press. The cursor is
    // saved a second time because "mousedown" may have changed it, and the release must restore
    // the newer one.
    if (alive && box->b_mousedragdelta) {
        s_lastorigin = mouseDownScreen.toDouble();
        savedCursor = juce::Component::getMouseCursor();
        setMouseCursor(juce::MouseCursor::NoCursor);
    }
}

void BoxComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (mouseForwardTarget) {
        // The target sees positions in its own coordinates, and its cursor is copied on each drag,
        // so the box shows what the hosted component asks for.
        mouseForwardTarget->mouseDrag(e.getEventRelativeTo(mouseForwardTarget));
        setMouseCursor(mouseForwardTarget->getMouseCursor());
        return;
    }
    juce::Component::SafePointer<BoxComponent> alive(this);
    if (!owner->mouseDrag(e, this) || !alive)
        return;
    // Without b_mousedragdelta the class gets the position in the box. With it, the class gets the
    // movement since the last report, in screen units and not scaled by the zoom.
    if (!box->b_mousedragdelta) {
        sendMouseMessage(e, sym("mousedrag"));
        return;
    }
    juce::Point<double> now = e.getScreenPosition().toDouble();
    // Truncation is toward zero: from (100, 100) to (105.7, 98.2) the class hears (5, -1). A move
    // of less than one unit on both axes sends nothing.
    double dx = std::trunc(now.x - s_lastorigin.x), dy = std::trunc(now.y - s_lastorigin.y);
    s_lastorigin = now;
    if (dx == 0 && dy == 0)
        return;
    method m = object_getmethod(box, sym("mousedragdelta"));
    // The delta takes the place of the point argument, and the two wheel doubles are 0.
    if (m)
        ((t_mousemessage)m)((t_object *)box, owner->getPatcherView(), t_pt{dx, dy}, modifiers_of(e.mods), 0, 0);
    if (!alive)
        return;
    // The pointer never reaches an edge of its display: it goes back to the
    // middle of the area, so the box hears movement without bounds.
    t_rect area = {0, 0, 0, 0};
    jmonitor_getdisplayrect_forpoint(1, t_pt{(double)mouseDownScreen.x, (double)mouseDownScreen.y}, &area);
    // The area starts as zeros, so a display query that leaves it untouched ends here. The check
    // also keeps the inset rectangle below from having no width or height.
    if (area.width <= 20 || area.height <= 20)
        return;
    juce::Rectangle<double> inner(area.x + 10, area.y + 10, area.width - 20, area.height - 20);
    // The inset leaves 10 units on each side. On a display from (0, 0) of 1440 by 900, a pointer
    // at x = 1435 lies past the inner right edge of 1430 and is put back at (720, 450).
    if (!inner.contains(now)) {
        juce::Point<double> centre = inner.getCentre();
        jmouse_setposition_global((int)centre.x, (int)centre.y);
        // The origin moves along with the pointer, so the jump to the centre is not reported as
        // movement in the next delta.
        s_lastorigin = centre;
    }
}

void BoxComponent::mouseUp(const juce::MouseEvent &e)
{
    // Ends a press handed to a hosted component: the target gets its release, the hosted component
    // stops taking clicks in an unlocked view, and the saved cursor returns.
    if (mouseForwardTarget) {
        mouseForwardTarget->mouseUp(e.getEventRelativeTo(mouseForwardTarget));
        mouseForwardTarget = nullptr;
        if (containedComponent && !view_locked(owner->getPatcherView()))
            containedComponent->setInterceptsMouseClicks(false, false);
        setMouseCursor(savedCursor);
        // The owner was offered the press, so it is told of the release too. Its answer is ignored
        // because the class never heard "mousedown" for this gesture.
        owner->mouseUp(e, this);
        return;
    }
    juce::Component::SafePointer<BoxComponent> alive(this);
    // "mouseup" is sent only when the owner passes the release on, the component still exists and
    // "mousedown" was sent, which keeps the two messages paired.
    if (!owner->mouseUp(e, this) || !alive || !mouseDownSent)
        return;
    if (box->b_mousedragdelta) {
        // After a delta drag the pointer goes back to where it was pressed before the cursor is
        // shown again. The event is moved to the press position as well, so "mouseup" carries that
        // point and not wherever the hidden pointer ended.
        jmouse_setposition_global(mouseDownScreen.x, mouseDownScreen.y);
        setMouseCursor(savedCursor);
        sendMouseMessage(e.withNewPosition(e.mouseDownPosition), sym("mouseup"));
    } else {
        sendMouseMessage(e, sym("mouseup"));
    }
    if (alive)
        mouseDownSent = false;
}

void BoxComponent::mouseMove(const juce::MouseEvent &e)
{
    if (owner->mouseMove(e, this))
        sendMouseMessage(e, sym("mousemove"));
}

void BoxComponent::mouseEnter(const juce::MouseEvent &e)
{
    if (!owner->mouseEnter(e, this))
        return;
    // The annotation appears before the class hears "mouseenter", and only when the owner passes
    // the event on.
    showAnnotation();
    sendMouseMessage(e, sym("mouseenter"));
}

void BoxComponent::mouseExit(const juce::MouseEvent &e)
{
    if (!owner->mouseExit(e, this))
        return;
    clearAnnotation();
    sendMouseMessage(e, sym("mouseleave"));
}

void BoxComponent::mouseDoubleClick(const juce::MouseEvent &e)
{
    if (owner->mouseDoubleClick(e, this))
        sendMouseMessage(e, sym("mousedoubleclick"));
}

void BoxComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    if (owner->mouseWheelMove(e, wheel.deltaX, wheel.deltaY, this))
        sendMouseMessage(e, sym("mousewheel"), wheel.deltaX, wheel.deltaY);
}

juce::MouseCursor BoxComponent::getMouseCursor()
{
    t_object *view = owner->getPatcherView();
    if (view_locked(view) || (view && object_attr_getlong(view, sym("unlockedinteraction"))))
        return juce::Component::getMouseCursor();
    return juce::MouseCursor::NormalCursor;
}

// ---- Keys and focus.

bool BoxComponent::keyPressed(const juce::KeyPress &key)
{
    juce::Component::SafePointer<BoxComponent> alive(this);
    // False tells the toolkit that the key was not consumed here, so it can offer it to parent
    // components. That is also the answer when the owner has used the key.
    if (!owner->keyPressed(key, this) || !alive)
        return false;
    if (sendKeyPressMessage(key))
        return true;
    // The class gets Escape first. Only when it does not consume the key does the focus return to
    // the editing component, and the result is still false.
    if (alive && key.getKeyCode() == juce::KeyPress::escapeKey)
        if (juce::Component *editing = owner->getEditingComponent())
            editing->grabKeyboardFocus();
    return false;
}

void BoxComponent::focusOfChildComponentChanged(FocusChangeType cause)
{
    juce::Component::SafePointer<BoxComponent> alive(this);
    // The toolkit calls this when focus enters, leaves or moves within the component. Passing true
    // counts focus held by children, so a move from the box to its text editor is not a loss.
    if (hasKeyboardFocus(true)) {
        if (focusMessageSent)
            return;   // the focus moved between children
        // When the owner refuses the focus, focusMessageSent stays false, so the later loss sends
        // no "focuslost".
        if (!owner->focusGained(cause, this)) {
            if (alive)
                repaint();
            return;
        }
        object_method(box, sym("focusgained"), owner->getPatcherView());
        if (!alive)
            return;
        focusMessageSent = true;
        // Gaining the focus also opens the box's text for editing, unless editing already runs or
        // the text field is marked as not activating.
        if (textfieldComponent && !isEditing() && !textfield_get_noactivate(jbox_get_textfield(box)))
            beginEdit(nullptr);
        return;
    }
    if (!alive)
        return;
    repaint();
    if (focusMessageSent) {
        // Cleared before the message, so a further focus change caused by the class's own handler
        // cannot send "focuslost" twice.
        focusMessageSent = false;
        object_method(box, sym("focuslost"), owner->getPatcherView());
    }
}

// ---- Drags.

t_object *BoxComponent::getDragReference()
{
    return owner->getPatcherView();
}

// ---- File drags.

bool BoxComponent::isInterestedInFileDrag(const juce::StringArray &files)
{
    // A class without "candropfiles" refuses every file drag. Otherwise it sees the paths
    // themselves and decides by returning non-null.
    if (files.isEmpty() || !object_getmethod(box, sym("candropfiles")))
        return false;
    std::vector<t_atom> atoms = path_atoms(files);
    return object_method(box, sym("candropfiles"), owner->getPatcherView(), (void *)(t_ptr_int)atoms.size(),
                         atoms.data()) != nullptr;
}

void BoxComponent::fileDragEnter(const juce::StringArray &, int x, int y)
{
    setFileDragHighlight(true);
    // The point is passed as whole numbers just as the toolkit gives it, relative to the component
    // and without the conversion to canvas units that mouse messages get.
    object_method(box, sym("filedragenter"), (void *)(t_ptr_int)x, (void *)(t_ptr_int)y);
}

void BoxComponent::fileDragMove(const juce::StringArray &, int x, int y)
{
    object_method(box, sym("filedragmove"), (void *)(t_ptr_int)x, (void *)(t_ptr_int)y);
}

void BoxComponent::fileDragExit(const juce::StringArray &)
{
    setFileDragHighlight(false);
    object_method(box, sym("filedragexit"));
}

void BoxComponent::filesDropped(const juce::StringArray &files, int x, int y)
{
    std::vector<t_atom> atoms = path_atoms(files);
    // An empty list skips the message but still ends the drag below.
    method m = atoms.empty() ? nullptr : object_getmethod(box, sym("dropfiles"));
    juce::Component::SafePointer<BoxComponent> alive(this);
    if (m)
        ((long (*)(t_object *, t_object *, double, double, long, t_atom *))m)(
            (t_object *)box, owner->getPatcherView(), x, y, (long)atoms.size(), atoms.data());
    // A drop finishes like a drag that leaves: the ring goes off and the class hears
    // "filedragexit" after "dropfiles". The class may have deleted the box while handling the
    // files, hence the test.
    if (alive)
        fileDragExit(files);
}

// ---- Hints.

juce::String BoxComponent::getTooltip()
{
    if (!view_locked(owner->getPatcherView()) || object_attr_getlong(box, sym("hint_disabled")))
        return {};
    const char *hint = jbox_get_hintstring(box);
    return hint ? juce::String::fromUTF8(hint) : juce::String();
}

int BoxComponent::getDelayBeforeTipAppears()
{
    long delay = 0;
    if (object_getmethod(box, sym("gethintdelay")))
        object_method(box, sym("gethintdelay"), &delay);
    return (int)delay;
}

BoxComponent::MouseListener::MouseListener(BoxComponent &b) : box(b)
{
    // Passing true also registers for events in all nested children, so listeners hear of the
    // pointer wherever it is inside the box.
    box.addMouseListener(this, true);
}

BoxComponent::MouseListener::~MouseListener()
{
    // Uses the box reference, so the listener must be destroyed while the component still exists;
    // stopEvents does that by resetting its pointer.
    box.removeMouseListener(this);
}

namespace {

bool tracks_hints(BoxComponent &c)
{
    return view_locked(c.getPatcherComponent()->getPatcherView()) && jbox_get_hinttrack(c.getBox()) > 0;
}

void tell_box_listeners(BoxComponent &c, const char *message)
{
    jpatcher_notifyboxlisteners(jbox_get_patcher(c.getBox()), gensym(message), c.getBox());
}

} // namespace

void BoxComponent::MouseListener::mouseEnter(const juce::MouseEvent &)
{
    if (tracks_hints(box))
        patcherview_start_tooltip_tracking();
    tell_box_listeners(box, "boxmouseenter");
}

void BoxComponent::MouseListener::mouseMove(const juce::MouseEvent &)
{
    if (view_locked(box.owner->getPatcherView())) {
        if (jbox_get_hinttrack(box.getBox()) > 0) {
            patcherview_set_tooltip_tracking(1);
            patcherview_track_tooltip_for_component(&box);
        } else if (patcherview_get_tooltip_tracking()) {
            patcherview_stop_tooltip_tracking();
        }
    }
    tell_box_listeners(box, "boxmousemove");
}

void BoxComponent::MouseListener::mouseDrag(const juce::MouseEvent &)
{
    if (tracks_hints(box))
        patcherview_track_tooltip_for_component(&box);
}

void BoxComponent::MouseListener::mouseExit(const juce::MouseEvent &)
{
    if (tracks_hints(box))
        patcherview_stop_tooltip_tracking();
    tell_box_listeners(box, "boxmouseleave");
}

// ---- Movement.

void BoxComponent::startEvents()
{
    mouseListener = std::make_unique<MouseListener>(*this);
    // Decided once, when events start. The other report functions rely on this flag and return at
    // once for classes with neither message.
    watchingMovement = object_getmethod(box, sym("boxscreenrectchanged")) ||
                       object_getmethod(box, sym("boxvisibilitychanged"));
    if (!watchingMovement)
        return;
    // Taken as the starting state without telling the class, so the first unforced report goes out
    // only when visibility differs from this.
    reportedShowing = showsNow();
    owner->watchBoxMovement(this, true);
}

void BoxComponent::stopEvents()
{
    // The owner is told to stop only if it was told to watch, which keeps the two calls paired.
    if (watchingMovement)
        owner->watchBoxMovement(this, false);
    watchingMovement = false;
    mouseListener.reset();
}

bool BoxComponent::showsNow()
{
    // A hidden parent is enough to answer false, and the owner is asked about the window only when
    // the whole chain is visible.
    for (juce::Component *c = this; c; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return owner->isViewShowing();
}

void BoxComponent::reportScreenRectChanged()
{
    if (watchingMovement && object_getmethod(box, sym("boxscreenrectchanged")))
        object_method(box, sym("boxscreenrectchanged"), owner->getPatcherView());
}

void BoxComponent::reportVisibility(bool force)
{
    if (!watchingMovement)
        return;
    bool shows = showsNow();
    // Repeated notices collapse: if the box already counted as showing and still shows, nothing is
    // sent, while hiding any parent makes the next report send 0. The new state is stored before
    // the message, so a nested report from the class's handler compares against it.
    if (shows == reportedShowing && !force)
        return;
    reportedShowing = shows;
    if (object_getmethod(box, sym("boxvisibilitychanged")))
        object_method(box, sym("boxvisibilitychanged"), owner->getPatcherView(), (void *)(t_ptr_int)(shows ? 1 : 0));
}

void BoxComponent::visibilityChanged()
{
    // Visibility changes made during quiet placing are not reported from here.
    if (!isPlacingQuietly())
        reportVisibility();
}

// ---- Help, menus and the clue window.

void BoxComponent::help()
{
    t_object *view = owner->getPatcherView();
    if (!view)
        return;
    if (t_object *o = object_attr_getobj(view, sym("owner")); o && object_getmethod(o, sym("helpok"))) {
        // Starts at 0, so an owner whose "helpok" leaves the value untouched refuses the help. An
        // owner without that method does not block it.
        long ok = 0;
        object_method(o, sym("helpok"), &ok);
        if (ok == 0)
            return;
    }
    object_method_typed(box, sym("help"), 0, nullptr, nullptr);
}

void BoxComponent::showInletMenu(long, bool) {}

void BoxComponent::showAnnotation()
{
    // Set even when there is no text to show, so the flag means that the box was asked for its
    // annotation, not that the clue window changed.
    annotationShown = true;
    const char *annotation = jbox_get_annotation(box);
    if (!annotation || !*annotation)
        return;   // the class's reference comes with the reference pages
    t_object *object = jbox_get_object(box);
    long usertext = 1;
    std::string heading;
    t_symbol *name = object ? object_attr_getsym(object, sym("annotation_name")) : nullptr;
    // The heading has three sources in order: the object's annotation_name, then the box's
    // description when it has no varname, else class and varname. An object of class "button" with
    // varname "go" gives "button (go)".
    if (name && *name->s_name) {
        heading = name->s_name;
        // Only an explicit annotation_name can turn usertext off, and it does so when that
        // attribute is marked invisible. The other two headings keep it at 1.
        usertext = object_attr_attr_getlong(object, sym("annotation_name"), sym("invisible")) == 0 ? 1 : 0;
    } else if (t_symbol *varname = jbox_get_varname(box); !varname || !*varname->s_name) {
        t_symbol *description = object_attr_getsym(box, sym("description"));
        heading = description ? description->s_name : "";
    } else {
        heading = std::string(object_classname(object ? object : (t_object *)box)->s_name) + " (" +
                  varname->s_name + ")";
    }
    // Heading and annotation are limited separately, each to 1023. Without a clue window function
    // the text is simply not shown.
    if (auto show = cluewindow_seam().showtext)
        show(gensym(cut(heading, 1023).c_str()), gensym(cut(annotation, 1023).c_str()), usertext);
}

void BoxComponent::clearAnnotation()
{
    annotationShown = false;
    if (auto clear = cluewindow_seam().clear)
        clear();
}
