// Rectangle and point utilities: rounding, hit tests of rectangles and
// rounded rectangles, overlap and containment, conversions to and from the
// toolkit's integer rectangles, and placing a rectangle beside another
// (the colour picker beside its swatch).
#include "jpatcherlib/graphics/jgraphics_matrix.h"

#include <algorithm>

#include "jpatcherlib/graphics/jgraphics_toolkit.h"

long jgraphics_round(double d)
{
    return juce::roundToIntAccurate(d);
}

long jgraphics_ptinrect(double px, double py, t_rect r)
{
    return r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height;
}

long jgraphics_ptinroundedrect(double px, double py, t_rect r, double ovalwidth, double ovalheight)
{
    if (!jgraphics_ptinrect(px, py, r))
        return 0;
    // The bands between the corners need no path.
    if (2 * ovalwidth <= r.width && jgraphics_ptinrect(px, py, {r.x + ovalwidth, r.y, r.width - 2 * ovalwidth, r.height}))
        return 1;
    if (2 * ovalheight <= r.height
        && jgraphics_ptinrect(px, py, {r.x, r.y + ovalheight, r.width, r.height - 2 * ovalheight}))
        return 1;
    juce::Path p;
    p.addRoundedRectangle((float)r.x, (float)r.y, (float)r.width, (float)r.height, (float)ovalwidth,
                          (float)ovalheight);
    return p.contains((float)px, (float)py);
}

long jgraphics_rectintersectsrect(const t_rect *r1, const t_rect *r2)
{
    bool overlap = r2->x < r1->x + r1->width && r2->y < r1->y + r1->height && r1->x < r2->x + r2->width
                   && r1->y < r2->y + r2->height && r1->width > 0 && r1->height > 0;
    return overlap ? -1 : 0;
}

long jgraphics_rectcontainsrect(const t_rect *outer, const t_rect *inner)
{
    bool inside = outer->x <= inner->x && outer->x + outer->width >= inner->x + inner->width
                  && inner->y >= outer->y && outer->y + outer->height >= inner->y + inner->height;
    return inside ? -1 : 0;
}

void rect_from_juce_rectangle(const juce::Rectangle<int> *r, t_rect *out)
{
    if (!r || !out)
        return;
    *out = {(double)r->getX(), (double)r->getY(), (double)r->getWidth(), (double)r->getHeight()};
}

void juce_rectangle_from_rect(const t_rect *r, juce::Rectangle<int> *out)
{
    if (!r || !out)
        return;
    out->setBounds((int)r->x, (int)r->y, (int)r->width, (int)r->height);
}

void jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(t_rect *placed,
                                                                                const t_rect *anchor,
                                                                                const t_rect *bounds)
{
    const t_rect &p = *placed, &a = *anchor, &b = *bounds;
    double x = a.x, y = a.y + a.height;   // below the anchor when it fits there
    if (p.height >= (b.y + b.height) - (a.y + a.height)) {
        if (p.height < a.y - b.y) {
            y = a.y - p.height;               // above
        } else if ((b.x + b.width) - (a.x + a.width) > p.width) {
            x = a.x + a.width;                // to the right
            y = a.y;
        } else if (a.x - b.x > p.width) {
            x = a.x - p.width;                // to the left
            y = a.y;
        }
        // Fitting on no side, it stays below and the clamp keeps it inside.
    }
    x = x < b.x ? b.x : std::min(x, b.x + b.width - p.width);
    y = y < b.y ? b.y : std::min(y, b.y + b.height - p.height);
    placed->x = x;
    placed->y = y;
}
