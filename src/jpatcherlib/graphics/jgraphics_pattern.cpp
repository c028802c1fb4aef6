// Source patterns and the toolkit fills (brushes) they make for each drawing
// operation: solid colours, gradients, and images repeated over the area,
// whose transformed tile is kept until the transform changes.
#include "jpatcherlib/graphics/jgraphics_pattern.h"

#include <algorithm>

#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// Builds the juce::FillType a drawing operation uses and keeps it inside the pattern. The getBrush
// of solid, gradient and image patterns ends in keepBrush, so the returned reference holds only
// until the next getBrush on that pattern. Gradients and images place themselves by the inverted
// pattern matrix followed by the caller's transform. Patterns are shared by count: the create
// calls hand out an owned pointer, and jgraphics_pattern_destroy deletes the pattern when the
// count runs out.
const juce::FillType &_jpattern::keepBrush(juce::FillType fill, double opacity)
{
    // Multiplies with the fill's own opacity: a colour at 0.5 painted at 0.5 ends near 0.25.
    if (opacity < 1.0)
        fill.setOpacity(fill.getOpacity() * (float)opacity);
    brush = std::make_unique<juce::FillType>(std::move(fill));
    return *brush;
}

const juce::FillType &t_jpattern_solid::getBrush(const juce::AffineTransform &, double opacity)
{
    // The transform is ignored, since a single colour looks the same under any of them.
    return keepBrush(juce_color_from_doubles(red, green, blue, alpha), opacity);
}

// ---- Gradients.

t_jpattern_gradient::t_jpattern_gradient(bool radial, float x0, float y0, float x1, float y1)
{
    gradient.point1 = {x0, y0};
    gradient.point2 = {x1, y1};
    gradient.isRadial = radial;
    extend = JGRAPHICS_EXTEND_PAD;
}

void t_jpattern_gradient::addStop(double offset, juce::Colour colour)
{
    // The toolkit puts a stop at 0 or below in place of the first stop, so
    // one added after stops further along would replace the first of them:
    // it goes in front of them instead.
    if (offset <= 0 && gradient.getNumColours() > 0 && gradient.getColourPosition(0) > 0) {
        // A copy is needed because clearColours drops the stops. With stops at 0.5 and 1, adding
        // one at 0 gives 0, 0.5 and 1.
        juce::ColourGradient further = gradient;
        gradient.clearColours();
        // A negative offset also lands at 0. The stops added after it all lie above 0, so none
        // takes its place.
        gradient.addColour(0, colour);
        for (int i = 0; i < further.getNumColours(); i++)
            gradient.addColour(further.getColourPosition(i), further.getColour(i));
    } else {
        gradient.addColour(offset, colour);
    }
    // The kept brush has its own copy of the gradient, without the new stop.
    clearBrush();
}

const juce::FillType &t_jpattern_gradient::getBrush(const juce::AffineTransform &transform, double opacity)
{
    // Without a stop there is no colour to draw with.
    if (gradient.getNumColours() == 0)
        return keepBrush(juce::Colours::transparentBlack, 1.0);
    juce::FillType fill(gradient);
    // The matrix leads from drawing space to pattern space, so placing the gradient takes its
    // inverse: with a matrix scaling by 2, a gradient 100 long spans 50.
    fill.transform = matrix.inverted().followedBy(transform);
    return keepBrush(std::move(fill), opacity);
}

// ---- Images.

t_jpattern_image::t_jpattern_image(t_jsurface *s) : surface(jgraphics_surface_reference(s))
{
    // With a null surface the image stays invalid and getBrush answers with a transparent fill.
    if (s)
        image = s->image;
}

t_jpattern_image::~t_jpattern_image()
{
    // The brush may hold the image or the tile, so both are dropped before the surface reference
    // is given up.
    clearBrush();
    tile = juce::Image();
    jgraphics_surface_destroy(surface);
}

// Draws the image through m into a tile covering its transformed bounds,
// with the neighbouring repeats drawn in too so that the tiles join without
// seams; the tile's top left lands at tile_anchor.
void t_jpattern_image::makeTile(const juce::AffineTransform &m)
{
    juce::Image source = image.getFormat() == juce::Image::ARGB ? image : image.convertedToFormat(juce::Image::ARGB);
    int w = source.getWidth(), h = source.getHeight();
    auto bounds = juce::Rectangle<float>(0, 0, (float)w, (float)h).transformedBy(m);
    // Shifts the result to the tile's own origin. A 100 by 50 image scaled by 2 and moved by (30,
    // 10) gets a 200 by 100 tile with its anchor at (30, 10).
    auto placed = m.translated(-bounds.getX(), -bounds.getY());
    // At least one pixel each way, so a strongly reduced image still yields a valid tile. It
    // starts transparent because the image is drawn over it.
    tile = juce::Image(juce::Image::ARGB, std::max(1, (int)bounds.getWidth()), std::max(1, (int)bounds.getHeight()),
                       true);
    {
        juce::Graphics tg(tile);
        tg.drawImageTransformed(source, placed);
        // Shifts in image pixels, applied before the placement, so the neighbours follow any
        // rotation or scaling.
        const float shifts[4][2] = {{(float)w, 0}, {(float)-w, 0}, {0, (float)h}, {0, (float)-h}};
        for (auto &s : shifts)
            tg.drawImageTransformed(source, juce::AffineTransform::translation(s[0], s[1]).followedBy(placed));
    }
    tile_transform = m;
    // Truncated towards zero: -2.5 becomes -2.
    tile_anchor = {(int)bounds.getX(), (int)bounds.getY()};
    tiles_made++;
}

const juce::FillType &t_jpattern_image::getBrush(const juce::AffineTransform &transform, double opacity)
{
    if (!image.isValid())
        return keepBrush(juce::Colours::transparentBlack, 1.0);
    auto m = matrix.inverted().followedBy(transform);
    // Without a transform the image serves directly and no tile is made; the origin counts only
    // here, cut to whole pixels.
    if (m.isIdentity()) {
        auto at = juce::AffineTransform::translation((float)(int)origin_x, (float)(int)origin_y);
        return keepBrush(juce::FillType(image, at), opacity);
    }
    // Opacity is not part of the test, so a change of alpha alone reuses the tile.
    if (!tile.isValid() || m != tile_transform)
        makeTile(m);
    // The tile already contains m; the fill only moves it into place, or the transform would apply
    // twice.
    auto at = juce::AffineTransform::translation((float)tile_anchor.x, (float)tile_anchor.y);
    return keepBrush(juce::FillType(tile, at), opacity);
}

// ---- The calls.

t_jpattern *jgraphics_pattern_create_rgba(double red, double green, double blue, double alpha)
{
    return std::make_unique<t_jpattern_solid>(red, green, blue, alpha).release();
}

t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *s)
{
    return std::make_unique<t_jpattern_image>(s).release();
}

t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1)
{
    return std::make_unique<t_jpattern_gradient>(false, (float)x0, (float)y0, (float)x1, (float)y1).release();
}

t_jpattern *jgraphics_pattern_create_radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1)
{
    auto p = std::make_unique<t_jpattern_gradient>(true, (float)cx0, (float)cy0, (float)cx1, (float)cy1);
    p->radius0 = (float)r0;
    p->radius1 = (float)r1;
    return p.release();
}

void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double red, double green, double blue,
                                           double alpha)
{
    // The cast gives null for a null pointer and for solid and image patterns, which are left
    // unchanged.
    if (auto *gradient = dynamic_cast<t_jpattern_gradient *>(p))
        gradient->addStop(offset, juce_color_from_doubles(red, green, blue, alpha));
}

t_jpattern *jgraphics_pattern_reference(t_jpattern *p)
{
    if (p)
        p->reference_count++;
    return p;
}

long jgraphics_pattern_destroy(t_jpattern *p)
{
    if (!p)
        return 0;
    // Returns the references left: a count of 2 gives 1. After a 0 the pointer must not be used.
    if (--p->reference_count > 0)
        return p->reference_count;
    delete p;
    return 0;
}

t_jgraphics_pattern_type jgraphics_pattern_get_type(t_jpattern *p)
{
    return p->getType();
}

void jgraphics_pattern_set_extend(t_jpattern *p, t_jgraphics_extend extend)
{
    p->extend = extend;
}

t_jgraphics_extend jgraphics_pattern_get_extend(t_jpattern *p)
{
    return (t_jgraphics_extend)p->extend;
}

void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jmatrix *matrix)
{
    p->matrix = juce_matrix_from_matrix(matrix);
    // A brush built with the old matrix must not be used again.
    p->clearBrush();
}

void jgraphics_pattern_get_matrix(t_jpattern *p, t_jmatrix *matrix)
{
    // The values come back in 32-bit precision: 0.1 reads as about 0.1000000015.
    matrix_from_juce_matrix(p->matrix, matrix);
}
