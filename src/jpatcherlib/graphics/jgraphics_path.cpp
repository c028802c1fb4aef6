// The current path of a drawing context: building it from user coordinates
// (each point mapped into device space as it is added), copying and
// appending paths, and asking where it is and what it covers.
#include "jpatcherlib/graphics/jgraphics_path.h"

#include <algorithm>
#include <cmath>

#include "jpatcherlib/graphics/jgraphics_internal.h"

namespace {

constexpr float k_pi = juce::MathConstants<float>::pi;
constexpr double k_two_pi = juce::MathConstants<double>::twoPi;

juce::Point<float> to_device(t_jgraphics *g, double x, double y)
{
    return juce::Point<float>((float)x, (float)y).transformedBy(g->state->user_to_device);
}

juce::Point<double> current_user_point(t_jgraphics *g)
{
    double x = 0, y = 0;
    jgraphics_get_current_point(g, &x, &y);
    return {x, y};
}

// Appends a path built in user coordinates, mapped into device space.
void append_user_path(t_jgraphics *g, const juce::Path &p)
{
    g->path.addPath(p, g->state->user_to_device);
}

// Appends an arc (toolkit angles: clockwise from 12 o'clock) in the box
// (x, y, w, h) of user space: joined to the current point by a line, or
// starting the path when it is empty. Only the arc's own points are mapped.
void add_arc(t_jgraphics *g, double x, double y, double w, double h, double from, double to)
{
    juce::Path arc;
    arc.addArc((float)x, (float)y, (float)w, (float)h, (float)from, (float)to, true);
    const auto &u = g->state->user_to_device;
    // A path holding only a starting point counts: the arc joins that point.
    bool joined = juce::Path::Iterator(g->path).next();
    for (juce::Path::Iterator it(arc); it.next();) {
        auto p = juce::Point<float>(it.x1, it.y1).transformedBy(u);
        if (it.elementType == juce::Path::Iterator::startNewSubPath && !joined)
            g->path.startNewSubPath(p);
        else
            g->path.lineTo(p);
        joined = true;
    }
}

}  // namespace

// ---- Building.

void jgraphics_new_path(t_jgraphics *g)
{
    g->path.clear();
}

void jgraphics_close_path(t_jgraphics *g)
{
    g->path.closeSubPath();
}

void jgraphics_move_to(t_jgraphics *g, double x, double y)
{
    g->path.startNewSubPath(to_device(g, x, y));
}

void jgraphics_line_to(t_jgraphics *g, double x, double y)
{
    g->path.lineTo(to_device(g, x, y));
}

void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3)
{
    g->path.cubicTo(to_device(g, x1, y1), to_device(g, x2, y2), to_device(g, x3, y3));
}

void jgraphics_rel_move_to(t_jgraphics *g, double dx, double dy)
{
    auto p = current_user_point(g);
    jgraphics_move_to(g, p.x + dx, p.y + dy);
}

void jgraphics_rel_line_to(t_jgraphics *g, double dx, double dy)
{
    auto p = current_user_point(g);
    jgraphics_line_to(g, p.x + dx, p.y + dy);
}

void jgraphics_rel_curve_to(t_jgraphics *g, double dx1, double dy1, double dx2, double dy2, double dx3, double dy3)
{
    auto p = current_user_point(g);
    jgraphics_curve_to(g, p.x + dx1, p.y + dy1, p.x + dx2, p.y + dy2, p.x + dx3, p.y + dy3);
}

void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height)
{
    juce::Path p;
    p.addRectangle((float)x, (float)y, (float)width, (float)height);
    append_user_path(g, p);
}

void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height)
{
    juce::Path p;
    p.addEllipse((float)x, (float)y, (float)width, (float)height);
    append_user_path(g, p);
}

void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height)
{
    g->path.startNewSubPath((float)(x + width / 2), (float)y);
    g->path.addArc((float)x, (float)y, (float)width, (float)height, 0, 2 * k_pi, true);
    g->path.closeSubPath();
}

void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double w, double h, double ow, double oh)
{
    oh = std::max(std::min(oh, h), 0.0);
    ow = std::max(std::min(ow, w), 0.0);
    // A corner of no width or no height is a square corner: both sizes go.
    if (ow == 0 || oh == 0)
        ow = oh = 0;
    bool corners = ow > 0 && oh > 0;
    float fx = (float)x, fy = (float)y, fw = (float)w, fh = (float)h, fow = (float)ow, foh = (float)oh;
    juce::Path p;
    p.startNewSubPath(fx, fy + foh / 2);
    if (corners)
        p.addArc(fx, fy, fow, foh, 1.5f * k_pi, 2 * k_pi);
    if (w - ow > 0)
        p.lineTo(fx + fow / 2 + (fw - fow), fy);
    if (corners)
        p.addArc(fx + fw - fow, fy, fow, foh, 0, 0.5f * k_pi);
    if (h - oh > 0)
        p.lineTo(fx + fw, fy + foh / 2 + (fh - foh));
    if (corners)
        p.addArc(fx + fw - fow, fy + fh - foh, fow, foh, 0.5f * k_pi, k_pi);
    if (w - ow > 0)
        p.lineTo(fx + fow / 2, fy + fh);
    if (corners)
        p.addArc(fx, fy + fh - foh, fow, foh, k_pi, 1.5f * k_pi);
    p.closeSubPath();
    append_user_path(g, p);
}

void jgraphics_arc(t_jgraphics *g, double x, double y, double radius, double angle1, double angle2)
{
    jgraphics_ovalarc(g, x, y, radius, radius, angle1, angle2);
}

void jgraphics_arc_negative(t_jgraphics *g, double x, double y, double radius, double angle1, double angle2)
{
    if (!std::isfinite(angle1) || !std::isfinite(angle2))
        return;
    if (angle1 < angle2)
        angle2 -= std::ceil((angle2 - angle1) / k_two_pi) * k_two_pi;
    add_arc(g, x - radius, y - radius, 2 * radius, 2 * radius, angle1 + k_two_pi / 4, angle2 + k_two_pi / 4);
}

void jgraphics_ovalarc(t_jgraphics *g, double x, double y, double radiusx, double radiusy, double angle1,
                       double angle2)
{
    if (!std::isfinite(angle1) || !std::isfinite(angle2))
        return;
    if (angle1 > angle2)
        angle2 += std::ceil((angle1 - angle2) / k_two_pi) * k_two_pi;
    add_arc(g, x - radiusx, y - radiusy, 2 * radiusx, 2 * radiusy, angle1 + k_two_pi / 4, angle2 + k_two_pi / 4);
}

void jgraphics_append_path(t_jgraphics *g, const t_jpath *path)
{
    if (path)
        append_user_path(g, path->path);
}

t_jpath *jgraphics_copy_path(t_jgraphics *g)
{
    auto copy = std::make_unique<_jpath>();
    copy->path = g->path;
    return copy.release();
}

void jgraphics_path_destroy(t_jpath *path)
{
    delete path;
}

void jgraphics_path_roundcorners(t_jgraphics *g, double cornerradius)
{
    g->path = g->path.createPathWithRoundedCorners((float)cornerradius);
}

// ---- Questions.

void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y)
{
    auto p = g->path.getCurrentPosition().transformedBy(g->state->device_to_user);
    *x = p.x;
    *y = p.y;
}

long jgraphics_in_fill(t_jgraphics *g, double x, double y)
{
    return g->path.contains(to_device(g, x, y));
}

long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2)
{
    return g->path.intersectsLine(juce::Line<float>(to_device(g, x1, y1), to_device(g, x2, y2)));
}

void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2)
{
    // All four corners: under a rotation the box's image is no longer spanned by two.
    auto box = g->path.getBounds();
    juce::Point<float> corners[4] = {box.getTopLeft(), box.getTopRight(), box.getBottomLeft(), box.getBottomRight()};
    for (auto &c : corners)
        c = c.transformedBy(g->state->device_to_user);
    auto user = juce::Rectangle<float>::findAreaContainingPoints(corners, 4);
    *x1 = user.getX();
    *y1 = user.getY();
    *x2 = user.getRight();
    *y2 = user.getBottom();
}
