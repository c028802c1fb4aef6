// The sizing handle and the inspector button of boxes in unlocked editing
// views: where each sits for its box and the zoom, how it looks, and the
// presses it hands to the editing component as the box's own.
#include "jpatcherlib/views/tools/BoxSizingComponent.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

// Gives null for a null box and also for a box whose view is not an editing one, since the
// dynamic_cast fails there. The presses of both components do nothing in such a view, so each use
// of the result must test it first.
PatcherComponent *editor_of(BoxComponent *box)
{
    return box ? dynamic_cast<PatcherComponent *>(box->getPatcherComponent()) : nullptr;
}

// Unlike editor_of this has no null test: the box must exist and lie in a patcher component. Both
// constructors call it in their initialiser lists, so this holds from the very start.
ZoomController *zoom_of(BoxComponent *box)
{
    return box->getPatcherComponent()->getZoomController();
}

// Asked of the view each time rather than kept, so the next placement follows a switch of the
// view. A component without a view counts as patching.
bool in_presentation(BoxComponent *box)
{
    t_object *view = box->getPatcherComponent()->getPatcherView();
    return view && object_attr_getlong(view, gensym("presentation")) != 0;
}

// The width of the box's frame for its view, 0 when it draws none.
double border_of(BoxComponent *box)
{
    t_jboxdrawparams params{};
    jbox_getdrawparams(box->getBox(), box->getPatcherComponent()->getPatcherView(), &params);
    return BoxComponent::shouldCacheFrameToLayer(params) ? params.d_borderthickness : 0;
}

// The modes run clockwise from the top-left corner: 0 top left, 1 top, 2 top right, 3 right, 4
// bottom right, 5 bottom, 6 bottom left, 7 left. Opposite handles differ by 4 and resize along the
// same line, so they share a cursor.
juce::MouseCursor::StandardCursorType cursor_for(long mode)
{
    switch (mode) {
    case 0:
    case 4:
        return juce::MouseCursor::BottomRightCornerResizeCursor;
    case 2:
    case 6:
        return juce::MouseCursor::BottomLeftCornerResizeCursor;
    case 3:
    case 7:
        return juce::MouseCursor::LeftEdgeResizeCursor;
    default:
        return juce::MouseCursor::TopEdgeResizeCursor;
    }
}

bool point_in(double x, double y, double w, double h, double px, double py)
{
    return px >= x && py >= y && px < x + w && py < y + h;
}

} // namespace

// ---- The sizing handle

BoxSizingComponent::BoxSizingComponent(BoxComponent *box_, long mode_, bool active_)
    : ZoomableComponent(zoom_of(box_)), box(box_), mode(mode_), active(active_)
{
    // A press on the handle must not take the keyboard from whatever holds it in the view.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setMouseCursor(active ? cursor_for(mode) : juce::MouseCursor::NormalCursor);
    box->addComponentListener(this);
}

BoxSizingComponent::~BoxSizingComponent()
{
    // The box is used here, so it has to outlive the handle. Without this call it would go on
    // reporting its moves to a deleted listener.
    box->removeComponentListener(this);
}

PatcherComponent *BoxSizingComponent::editor() const
{
    return editor_of(box);
}

// Divides by the zoom, which must be above 0. The switch comes at zoom 0.25: at 1 the side is 8
// units, at 0.2 it would be 1.6 pixels, so it becomes 2 / 0.2 = 10 units, which is 2 pixels again.
double BoxSizingComponent::getSquareSizeForBox(BoxComponent *box)
{
    const double zoom = zoom_of(box)->getZoomFactor();
    return zoom * 8 >= 2 ? 8 : 2 / zoom;
}

// In presentation the square is centred on the middle of the frame's line. For a visible box of
// 100 by 20 with a border of 2 and a side of 8, mode 4 gives rx = 100 - 1 - 4 = 95 and ry = 20 - 1
// - 4 = 15, so the handle hangs over the corner.
void BoxSizingComponent::getBoundsCanvasRelativeForBox(BoxComponent *box, long mode, double &x, double &y,
                                                       double &width, double &height)
{
    const double s = getSquareSizeForBox(box);
    const bool presentation = in_presentation(box);
    if (!presentation)
        mode = 4;
    double bx, by, bw, bh;
    box->getBoundsCanvasRelative(bx, by, bw, bh);
    // The component is larger than the box it draws by a margin on each side. The handles belong
    // to the visible box, so the margin comes off first.
    const double margin = BoxComponent::getMargin();
    bx += margin;
    by += margin;
    bw -= 2 * margin;
    bh -= 2 * margin;
    const double m = border_of(box);
    double rx, ry;
    switch (mode) {
    case 0:
    case 6:
    case 7:
        rx = m / 2 - s / 2;
        break;
    case 1:
    case 5:
        rx = bw / 2 - s / 2;
        break;
    default:
        rx = bw - m / 2 - s / 2;
        break;
    }
    switch (mode) {
    case 0:
    case 1:
    case 2:
        ry = m / 2 - s / 2;
        break;
    case 3:
    case 7:
        ry = bh / 2 - s / 2;
        break;
    default:
        // In a patching view the handle stays above the bottom frame line with one unit to spare:
        // with the numbers above, 20 - 8 - 2 - 1 = 9, so it ends at 17 of 20. Horizontally it
        // still straddles the right edge.
        ry = presentation ? bh - m / 2 - s / 2 : bh - s - m - 1;
        break;
    }
    x = bx + rx;
    y = by + ry;
    width = height = s;
}

// Needs only the box, so a position can be tested before a handle for it exists.
bool BoxSizingComponent::isPointOverBox(BoxComponent *box, long mode, double px, double py)
{
    double x, y, w, h;
    getBoundsCanvasRelativeForBox(box, mode, x, y, w, h);
    return point_in(x, y, w, h, px, py);
}

void BoxSizingComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    getBoundsCanvasRelativeForBox(box, mode, x, y, width, height);
}

void BoxSizingComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    const float s = (float)getSquareSizeForBox(box);
    juce::Path square;
    // Set in by half a unit so that at zoom 1 the one-pixel stroke fills whole pixels: with side 8
    // it runs from 0.5 to 7.5 and the line covers 0 to 8.
    square.addRectangle(0.5f, 0.5f, s - 1, s - 1);
    // The path itself is transformed and then stroked without a transform, which keeps the line
    // one pixel wide at every zoom.
    square.applyTransform(transform);
    g.setColour(juce::Colours::white.withAlpha(0.35f));
    g.fillPath(square);
    g.setColour(active ? juce::Colours::black : juce::Colours::lightgrey);
    g.strokePath(square, juce::PathStrokeType(1.0f));
}

void BoxSizingComponent::mouseEnter(const juce::MouseEvent &)
{
    if (PatcherComponent::preferenceOn("layoutbubbles"))
        jclue_writemessage(gensym("jpatcher"), gensym("growbox"));
}

void BoxSizingComponent::mouseExit(const juce::MouseEvent &)
{
    jclue_clear();
    // May delete this handle: nothing follows.
    if (PatcherComponent *p = editor())
        p->removeBoxSizingTool(this);
}

void BoxSizingComponent::mouseDown(const juce::MouseEvent &e)
{
    // Only the press carries the kind of hit and the mode; the drag and the release name just the
    // box. An inactive handle reports the box body with mode 0, so its own mode never reaches the
    // editor.
    if (PatcherComponent *p = editor())
        p->mouseDown(e, box, active ? HITTEST_SIZINGHANDLE : HITTEST_BOX, active ? mode : 0, false);
}

void BoxSizingComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (PatcherComponent *p = editor())
        p->mouseDrag(e, box);
}

void BoxSizingComponent::mouseUp(const juce::MouseEvent &e)
{
    if (PatcherComponent *p = editor())
        p->mouseUp(e, box);
}

// ---- The inspector button

InspectorButtonComponent::InspectorButtonComponent(BoxComponent *box_) : ZoomableComponent(zoom_of(box_)), box(box_)
{
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
    setComponentEffect(&shadow);
    setInterceptsMouseClicks(true, true);
    box->addComponentListener(this);
}

InspectorButtonComponent::~InspectorButtonComponent()
{
    // The effect is held by pointer and shadow is a member, destroyed before the Component base.
    // Clearing it keeps the base from holding a dead effect.
    setComponentEffect(nullptr);
    box->removeComponentListener(this);
}

PatcherComponent *InspectorButtonComponent::editor() const
{
    return editor_of(box);
}

// The circle is 12 units wide, so the 6 taken off centres the circle and not the 14-unit square;
// the 2 units over leave room for the pressed shift. With the visible left edge at 100, x is 91
// and the circle's centre 97. Vertically the margins cancel out, so they need no removing.
void InspectorButtonComponent::getBoundsCanvasRelativeForBox(BoxComponent *box, double &x, double &y, double &width,
                                                             double &height)
{
    double bx, by, bw, bh;
    box->getBoundsCanvasRelative(bx, by, bw, bh);
    x = bx + BoxComponent::getMargin() - 9;
    y = by + bh / 2 - 6;
    width = height = 14;
}

bool InspectorButtonComponent::isPointOverButton(BoxComponent *box, double px, double py)
{
    double x, y, w, h;
    getBoundsCanvasRelativeForBox(box, x, y, w, h);
    return point_in(x, y, w, h, px, py);
}

void InspectorButtonComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    getBoundsCanvasRelativeForBox(box, x, y, width, height);
}

// Tests the whole square, corners outside the circle included. It is needed because a drag goes on
// sending events to the pressed component after the pointer has left it. The const_cast is there
// only because getEventRelativeTo takes a non-const component.
bool InspectorButtonComponent::isMouseOverButton(const juce::MouseEvent &e) const
{
    return getLocalBounds().contains(e.getEventRelativeTo(const_cast<InspectorButtonComponent *>(this)).getPosition());
}

bool InspectorButtonComponent::actionIsObjectList() const
{
    PatcherComponent *p = editor();
    // Symbols are unique per name, so comparing the pointers compares the names.
    return p && object_classname(box->getBox()) == gensym("newobj") && p->getCurrentEditBox() == box;
}

void InspectorButtonComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    // The shift comes before the view's transform, so it is one canvas unit and grows with the
    // zoom.
    juce::AffineTransform t = pressed ? juce::AffineTransform::translation(1, 1).followedBy(transform) : transform;
    juce::Path circle;
    circle.addEllipse(0, 0, 12, 12);
    g.setColour(hovered ? colour.darker(0.4f) : colour);
    g.fillPath(circle, t);
    g.setColour(juce::Colours::white);
    if (objectListAction || actionIsObjectList()) {
        juce::Path lines;
        lines.startNewSubPath(3, 4.5f);
        lines.lineTo(9, 4.5f);
        lines.startNewSubPath(3, 7.5f);
        lines.lineTo(9, 7.5f);
        g.strokePath(lines, juce::PathStrokeType(1.0f), t);
        return;
    }
    // drawText takes no transform, unlike the path calls above, so the transform goes on the
    // context and the saved state takes it off again.
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(t);
    g.setFont(juce::Font("Arial", 14, juce::Font::bold));
    g.drawText("i", juce::Rectangle<float>(0, 0, 12, 12), juce::Justification::centred, false);
}

void InspectorButtonComponent::mouseEnter(const juce::MouseEvent &)
{
    hovered = true;
    repaint();
    jclue_writemessage(gensym("jpatcher"), gensym(actionIsObjectList() ? "objectlistbutton" : "inspectorbutton"));
}

void InspectorButtonComponent::mouseExit(const juce::MouseEvent &)
{
    hovered = false;
    repaint();
    jclue_clear();
}

void InspectorButtonComponent::mouseDown(const juce::MouseEvent &e)
{
    pressed = true;
    repaint();
    PatcherComponent *p = editor();
    if (!p)
        return;
    p->setSelectedBoxes(0, nullptr);
    // Settled at the press and read again at the release, so an edit that ends in between does not
    // change which message is sent.
    objectListAction = actionIsObjectList();
    if (!objectListAction)
        p->mouseDown(e, box, HITTEST_BOX, 0, false);
}

void InspectorButtonComponent::mouseDrag(const juce::MouseEvent &e)
{
    // The button looks pressed only while the pointer is over it, and is painted again only when
    // that changes.
    const bool inside = isMouseOverButton(e);
    if (inside != pressed) {
        pressed = inside;
        repaint();
    }
}

void InspectorButtonComponent::mouseUp(const juce::MouseEvent &e)
{
    pressed = false;
    repaint();
    PatcherComponent *p = editor();
    // Letting go outside the button cancels it: the view gets no message.
    if (!p || !isMouseOverButton(e))
        return;
    p->mouseUp(e, box);
    t_atom a;
    atom_setobj(&a, box->getBox());
    if (t_object *view = p->getPatcherView())
        object_method_typed(view, gensym(objectListAction ? "objectlist" : "inspector"), 1, &a, nullptr);
}
