// The handles at the ends of a selected cord: where the diamond lies on
// the cord's first or last segment, its shape and colour, and the pointer
// events it hands to the editing component, which re-connects the end.
#include "jpatcherlib/views/editing/PatchlineHandleComponent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

// Places a diamond on a cord, draws it and passes its pointer events on. Computing the bounds also
// sets the handle's line, centre and colours and drops the old path; the next hit test or paint
// builds the path again from them. All this geometry is kept in canvas units, so pixels are
// converted on the way in for hits and on the way out for drawing. The handle follows its cord
// component as a listener, and must be moved off it before that component is deleted.
constexpr float k_length = 10;   // along the cord
constexpr float k_width = 10;    // across it

// The cord's points in canvas units.
std::vector<juce::Point<float>> all_points(t_jpatchline *cord)
{
    std::vector<juce::Point<float>> points;
    long ac = 0;
    t_atom *av = nullptr;
    // The zero count and null pointer ask the getter to allocate the atoms, which are then freed
    // here.
    if (!cord || object_attr_getvalueof((t_object *)cord, gensym("allpoints"), &ac, &av) != 0)
        return points;
    // Atoms are read in x, y pairs; an odd one at the end is ignored, so 5 atoms give 2 points.
    for (long i = 0; i + 1 < ac; i += 2)
        points.push_back({(float)atom_getfloat(av + i), (float)atom_getfloat(av + i + 1)});
    sysmem_freeptr(av);
    return points;
}

} // namespace

// The line starts as null so that the first move has no earlier component to stop listening to.
// Nothing is placed here; that is left to update().
PatchlineHandleComponent::PatchlineHandleComponent(PatcherComponent *editor_, PatchlineComponent *line_, long point)
    : ZoomableComponent(editor_ ? editor_->getZoomController() : nullptr), line(nullptr), editor(editor_),
      pointIndex(point)
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
    moveHandleToPatchline(line_);
}

PatchlineHandleComponent::~PatchlineHandleComponent()
{
    // Stops the listening; otherwise the cord component would go on calling a deleted handle.
    moveHandleToPatchline(nullptr);
}

// The component followed until now must still exist, since its listener is removed first. The
// handle is not re-placed here, so a caller wanting that calls update() afterwards.
void PatchlineHandleComponent::moveHandleToPatchline(PatchlineComponent *l)
{
    if (line)
        line->removeComponentListener(this);
    line = l;
    if (line)
        line->addComponentListener(this);
}

t_jbox *PatchlineHandleComponent::getBox() const
{
    t_jpatchline *l = getLine();
    return !l ? nullptr : getIsOnOutletSide() ? jpatchline_get_box1(l) : jpatchline_get_box2(l);
}

long PatchlineHandleComponent::getIndex() const
{
    t_jpatchline *l = getLine();
    return !l ? -1 : getIsOnOutletSide() ? jpatchline_get_outletnum(l) : jpatchline_get_inletnum(l);
}

void PatchlineHandleComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    // Zeroed first, so each early return gives an empty rectangle.
    x = y = width = height = 0;
    t_jpatchline *cord = getLine();
    std::vector<juce::Point<float>> points = all_points(cord);
    const long n = (long)points.size();
    // The cord may have lost points since the handle was made, so the index is checked against the
    // present count.
    if (!cord || n < 2 || pointIndex >= n || pointIndex < 0)
        return;
    const bool inletEnd = pointIndex == n - 1;
    juce::Point<float> from = points[(size_t)pointIndex];
    // The neighbour is the previous point at the inlet end and the next one elsewhere, so a
    // positive shift always moves the diamond along the cord, away from its own point.
    juce::Point<float> toward = inletEnd ? points[(size_t)n - 2] : points[(size_t)pointIndex + 1];
    if (inletEnd) {
        fillColour = juce::Colours::red.withAlpha(0.3f);
        outlineColour = juce::Colours::darkred;
    } else if (pointIndex == 0) {
        fillColour = juce::Colours::lightgreen.withAlpha(0.3f);
        outlineColour = juce::Colours::darkgreen;
    } else {
        fillColour = juce::Colours::orange.withAlpha(0.3f);
        outlineColour = juce::Colours::darkorange;
    }
    const float length = from.getDistanceFrom(toward);
    // Coinciding points have no direction; a fixed one avoids dividing by zero.
    const juce::Point<float> unit = length > 0 ? (toward - from) / length : juce::Point<float>(1, 0);
    float shift = 0;
    // The shift applies only with a box at both ends; otherwise an end handle starts exactly at
    // its point.
    if (jpatchline_get_box1(cord) && jpatchline_get_box2(cord)) {
        // A cord of two points has both handles on one segment, so each gets half of it. At length
        // 100, L is 50 and the shift 2, or 3 at the outlet, whose diamond then spans 3 to 13. At
        // length 20, L is 10 and the shifts are 0 and 1. Very short cords stop at -5, or -4 at the
        // outlet.
        const float L = n == 2 ? length / 2 : length;
        shift = L >= 12 ? 2 : std::max(-5.0f, L - 10);
        if (pointIndex == 0)
            shift += 1;
    }
    if (!inletEnd && pointIndex != 0)
        shift -= 5;   // back past the corner
    const juce::Point<float> start = from + unit * shift;
    handleLine = {start, start + unit * k_length};
    centre = start + unit * (k_length / 2);
    x = centre.x - 10;
    y = centre.y - 10;
    width = height = 20;
    // The old diamond no longer matches the line, so it is dropped and rebuilt when next needed.
    path.reset();
}

void PatchlineHandleComponent::updatePath()
{
    const juce::Point<float> along = handleLine.getEnd() - handleLine.getStart();
    const float length = handleLine.getLength();
    // The line turned by a right angle and scaled to half the width: a line along (10, 0) gives
    // (0, 5), so the diamond reaches 5 units to each side of the centre.
    const juce::Point<float> across =
        length > 0 ? juce::Point<float>(-along.y, along.x) * (k_width / 2 / length) : juce::Point<float>(0, k_width / 2);
    path = std::make_unique<juce::Path>();
    path->startNewSubPath(handleLine.getStart());
    path->lineTo(centre + across);
    path->lineTo(handleLine.getEnd());
    path->lineTo(centre - across);
    path->closeSubPath();
}

bool PatchlineHandleComponent::hitTest(int x, int y)
{
    // The pointer may arrive before the first paint, so the path is built here too.
    if (!path && getLine())
        updatePath();
    if (!path || !editor)
        return false;
    double cx, cy;
    // The path is in canvas units while JUCE passes component pixels, so the point is converted
    // before the test.
    editor->componentPositionToCanvas(this, x, y, cx, cy);
    return path->contains((float)cx, (float)cy);
}

void PatchlineHandleComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    if (!path)
        updatePath();
    if (!path || !editor)
        return;
    int ox, oy;
    editor->canvasToComponentPosition(this, 0, 0, ox, oy);
    // The translation follows the zoom because the offset is already in pixels. At zoom 2 with the
    // canvas origin at (-180, -80), canvas point (100, 50) becomes (200, 100) and then (20, 20).
    const juce::AffineTransform t = transform.followedBy(juce::AffineTransform::translation((float)ox, (float)oy));
    g.setColour(fillColour);
    g.fillPath(*path, t);
    g.setColour(outlineColour);
    g.strokePath(*path, juce::PathStrokeType(1.0f), t);
}

void PatchlineHandleComponent::mouseMove(const juce::MouseEvent &e)
{
    if (editor)
        editor->mouseMove(e.getEventRelativeTo(editor));
}

void PatchlineHandleComponent::mouseDown(const juce::MouseEvent &e)
{
    // JUCE sends the drags and the release to the component that was pressed, so the handle passes
    // on all three for the editor to see the whole gesture.
    if (editor)
        editor->mouseDown(e.getEventRelativeTo(editor));
}

void PatchlineHandleComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (editor)
        editor->mouseDrag(e.getEventRelativeTo(editor));
}

void PatchlineHandleComponent::mouseUp(const juce::MouseEvent &e)
{
    if (editor)
        editor->mouseUp(e.getEventRelativeTo(editor));
}

void PatchlineHandleComponent::mouseEnter(const juce::MouseEvent &)
{
    // Tells the editor which handle the pointer is over; leaving clears it again.
    if (editor)
        editor->setPatchlineHandleComponent(this);
}

void PatchlineHandleComponent::mouseExit(const juce::MouseEvent &)
{
    // May delete this handle: nothing follows.
    if (editor)
        editor->setPatchlineHandleComponent(nullptr);
}
