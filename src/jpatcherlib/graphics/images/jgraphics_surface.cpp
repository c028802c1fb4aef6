// Image surfaces: the record around a toolkit image and the Graphics that
// draws into it, reference counting, device offset, pixel access, clearing
// and scrolling, and drawing a surface into a context.
#include "jpatcherlib/graphics/images/jgraphics_surface.h"

#include <optional>

#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_matrix.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// The surface takes a handle on the image's pixels, not a copy of them, so drawing into either one
// shows in the other. The caller gets the raw pointer and gives it back with
// jgraphics_surface_destroy, not with delete.
t_jsurface *jgraphics_surface_new(const juce::Image &image)
{
    auto s = std::make_unique<_jsurface>();
    s->image = image;
    return s.release();
}

// The Graphics is made at the first request and kept, so later calls draw with the same state. A
// surface whose image is null gets none made. s must not be null.
juce::Graphics *jgraphics_surface_graphics(t_jsurface *s)
{
    if (!s->graphics && s->image.isValid()) {
        s->own_graphics = std::make_unique<juce::Graphics>(s->image);
        s->graphics = s->own_graphics.get();
    }
    return s->graphics;
}

juce::Image jgraphics_image_surface_get_juce_image(t_jsurface *s)
{
    return s ? s->image : juce::Image();
}

t_jsurface *jgraphics_image_surface_create_from_juce_image(const juce::Image &image)
{
    return image.isValid() ? jgraphics_surface_new(image) : nullptr;
}

t_jsurface *jgraphics_surface_reference(t_jsurface *s)
{
    if (s)
        s->reference_count++;
    return s;
}

// Gives up one reference; null is accepted. With two references the first call takes the count
// from 2 to 1 and returns, and the second reaches 0 and frees the surface.
void jgraphics_surface_destroy(t_jsurface *s)
{
    if (!s || --s->reference_count > 0)
        return;
    // The cache counts no reference of its own, so the entry must go before the record does; a
    // later look-up of the same file would otherwise find a freed surface.
    jgraphics_cache_forget(s);
    // The Graphics holds the image too: it goes first, so that the image's
    // pixels (and a caller's free function) go with the image.
    s->graphics = nullptr;
    s->own_graphics.reset();
    // A pixel lock still held ends here, while the image it was taken on exists.
    s->locked.reset();
    s->image = juce::Image();
    delete s;
}

void jgraphics_surface_set_device_offset(t_jsurface *s, double x_offset, double y_offset)
{
    if (!s)
        return;
    // setOrigin moves relative to the present origin, so it is given the difference: going from
    // offset 10 to 25 moves it by 15. The old offset must therefore still be in the record at this
    // point.
    if (s->graphics)
        s->graphics->setOrigin((int)(x_offset - s->device_offset_x), (int)(y_offset - s->device_offset_y));
    s->device_offset_x = x_offset;
    s->device_offset_y = y_offset;
}

void jgraphics_surface_get_device_offset(t_jsurface *s, double *x_offset, double *y_offset)
{
    if (!s)
        return;
    if (x_offset)
        *x_offset = s->device_offset_x;
    if (y_offset)
        *y_offset = s->device_offset_y;
}

// ---- Pixels.

long jgraphics_image_surface_get_width(t_jsurface *s)
{
    return s ? s->image.getWidth() : 0;
}

long jgraphics_image_surface_get_height(t_jsurface *s)
{
    return s ? s->image.getHeight() : 0;
}

// Whether the rectangle lies wholly in the image; with the default size, whether one pixel does.
// Subtracting the size from the image's keeps a huge x or y from overflowing a sum. In an image
// 100 wide, x 90 with width 10 passes (90 <= 90) and width 11 fails (90 <= 89). An empty rectangle
// passes, even at the far edge.
static bool inside(t_jsurface *s, long x, long y, long width = 1, long height = 1)
{
    return s && s->image.isValid() && x >= 0 && y >= 0 && width >= 0 && height >= 0
           && x <= s->image.getWidth() - width && y <= s->image.getHeight() - height;
}

void jgraphics_image_surface_get_pixel(t_jsurface *s, long x, long y, t_jrgba *color)
{
    if (!color)
        return;
    *color = inside(s, x, y) ? jrgba_from_juce_color(s->image.getPixelAt((int)x, (int)y)) : t_jrgba{0, 0, 0, 0};
}

void jgraphics_image_surface_set_pixel(t_jsurface *s, long x, long y, t_jrgba color)
{
    if (inside(s, x, y))
        s->image.setPixelAt((int)x, (int)y, juce_color_from_jrgba(&color));
}

// A surface holds one lock at a time: another lock, of either kind, replaces it. The pointer is to
// the pixel at (x, y), not to the image's corner, so with a lock at (10, 5) the pixel (12, 7) is
// at 2 * linestride + 2 * pixelstride. A rectangle not wholly inside gives null and leaves the
// strides and any earlier lock as they were.
static unsigned char *lock(t_jsurface *s, long x, long y, long width, long height, long *linestride,
                           long *pixelstride, juce::Image::BitmapData::ReadWriteMode mode)
{
    if (!inside(s, x, y, width, height))
        return nullptr;
    s->locked = std::make_unique<juce::Image::BitmapData>(s->image, (int)x, (int)y, (int)width, (int)height, mode);
    if (linestride)
        *linestride = s->locked->lineStride;
    if (pixelstride)
        *pixelstride = s->locked->pixelStride;
    return s->locked->data;
}

unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, long x, long y, long width, long height,
                                                  long *linestride, long *pixelstride)
{
    return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readWrite);
}

// The pointer is not looked at: whichever lock the surface holds ends, and without one nothing
// happens.
void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *)
{
    if (s)
        s->locked.reset();
}

const unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, long x, long y, long width,
                                                                 long height, long *linestride, long *pixelstride)
{
    return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readOnly);
}

void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, const unsigned char *)
{
    if (s)
        s->locked.reset();
}

void jgraphics_image_surface_clear(t_jsurface *s, long x, long y, long width, long height)
{
    if (s && s->image.isValid())
        s->image.clear({(int)x, (int)y, (int)width, (int)height});
}

// The strip left behind keeps its old pixels. *exposed, written only for a surface with pixels,
// becomes a new path that the caller owns.
void jgraphics_image_surface_scroll(t_jsurface *s, long x, long y, long width, long height, long dx, long dy,
                                    t_jpath **exposed)
{
    if (!s || !s->image.isValid())
        return;
    // The toolkit takes the destination first, then the source.
    s->image.moveImageSection((int)(x + dx), (int)(y + dy), (int)x, (int)y, (int)width, (int)height);
    if (!exposed)
        return;
    juce::Rectangle<int> source((int)x, (int)y, (int)width, (int)height);
    juce::RectangleList<int> uncovered(source);
    // What remains is the part of the source that the moved copy does not cover: 100 x 50 moved by
    // dx 10 leaves a strip 10 wide and 50 high at its left.
    uncovered.subtract(source.translated((int)dx, (int)dy));
    auto path = std::make_unique<_jpath>();
    path->path = uncovered.toPath();
    *exposed = path.release();
}

// ---- Drawing into a context.

void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect src, t_rect dst)
{
    juce::Graphics *target = jgraphics_graphics(g);
    if (!s || !s->image.isValid() || !target)
        return;
    auto t = jgraphics_get_user_to_screen_transform(g);
    juce::Rectangle<int> from(jgraphics_round(src.x), jgraphics_round(src.y), jgraphics_round(src.width),
                              jgraphics_round(src.height));
    // The rounded source is tested, since its width and height are divisors further down.
    if (from.isEmpty() || dst.width == 0 || dst.height == 0)
        return;
    // The image is drawn with the opacity of this colour.
    target->setColour(g->state->color);
    if (t.mat01 == 0 && t.mat10 == 0 && t.mat00 > 0 && t.mat11 > 0) {
        // Scaled and moved only: whole target pixels, as boxes expect.
        float x1 = (float)dst.x, y1 = (float)dst.y, x2 = (float)(dst.x + dst.width), y2 = (float)(dst.y + dst.height);
        // Both corners are mapped and the size taken from their distance: with scale 2 and a shift
        // of 5, 10 to 30 becomes 25 to 65, so x 25 and width 40.
        t.transformPoints(x1, y1, x2, y2);
        target->drawImage(s->image, jgraphics_round(x1), jgraphics_round(y1), jgraphics_round(x2 - x1),
                          jgraphics_round(y2 - y1), from.getX(), from.getY(), from.getWidth(), from.getHeight());
        return;
    }
    // Rotated, sheared or flipped: the image follows the matrix.
    auto place = juce::AffineTransform::scale((float)(dst.width / from.getWidth()), (float)(dst.height / from.getHeight()))
                     .translated((float)dst.x, (float)dst.y)
                     .followedBy(t);
    // The clipped image starts at its own (0, 0), so the matrix needs no shift for the source's
    // corner.
    target->drawImageTransformed(s->image.getClippedImage(from), place);
}

void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s)
{
    if (s)
        jgraphics_image_draw_fast_at(g, s->image, 0, 0);
}

// Only the user origin goes through the matrix; the image itself is neither scaled nor turned. dx
// and dy are target pixels added after the fraction is cut: an origin at 10.7 with dx 3 draws at
// 13.
void jgraphics_image_draw_fast_at(t_jgraphics *g, const juce::Image &image, int dx, int dy)
{
    juce::Graphics *target = jgraphics_graphics(g);
    if (!image.isValid() || !target)
        return;
    float x = 0, y = 0;
    jgraphics_get_user_to_screen_transform(g).transformPoint(x, y);
    target->setColour(g->state->color);
    target->drawImageAt(image, (int)x + dx, (int)y + dy);
}

// Cuts the origin to whole pixels as the single-image call does, so both land on the same pixel.
// On false nothing has been drawn, and the caller has to draw the parts another way.
bool jgraphics_image_draw_parts_fast(t_jgraphics *g, const std::vector<t_jgraphics_image_part> &parts)
{
    juce::Graphics *target = jgraphics_graphics(g);
    if (!target)
        return false;
    float x = 0, y = 0;
    jgraphics_get_user_to_screen_transform(g).transformPoint(x, y);
    return jgraphics_image_draw_parts_at(*target, {(int)x, (int)y}, g->state->color, parts);
}

bool jgraphics_image_draw_parts_at(juce::Graphics &target, juce::Point<int> origin, juce::Colour colour,
                                   const std::vector<t_jgraphics_image_part> &parts)
{
    // Tested before the first fill, so a refusal leaves the target untouched. An image fill
    // replaces the Graphics' colour, and with it a translucent colour's opacity would be lost.
    if (colour.getAlpha() != 255 || target.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return false;
    // The Graphics' colour changes only when a part needs another.
    std::optional<juce::Colour> now;
    // An empty value means the colour is not known, and so differs from every colour. For red,
    // red, image, red the colour is set for the first, kept for the second and set again for the
    // last.
    auto set_colour = [&](juce::Colour c) {
        if (now != c)
            target.setColour(c);
        now = c;
    };
    // Parts are painted in list order, later ones over earlier ones.
    for (const t_jgraphics_image_part &part : parts) {
        juce::Rectangle<int> at = part.area + origin;
        if (part.image.isValid()) {
            // Filled with the image as a pattern over its own area: the
            // same pixels as drawing it there, without the edge table the
            // toolkit builds for each image it draws.
            target.setFillType(juce::FillType(part.image, juce::AffineTransform::translation((float)at.getX(),
                                                                                             (float)at.getY())));
            target.fillRect(at);
            // The image fill has taken the colour's place, so the next plain part must set its
            // own, even if it is the same as before.
            now.reset();
        } else {
            set_colour(part.colour);
            target.fillRect(at);
        }
    }
    // Fills without a source take the Graphics' colour: the context's again.
    set_colour(colour);
    return true;
}

juce::Point<int> jgraphics_fast_origin(const juce::AffineTransform &device, double x, double y)
{
    // As a context computes it: its user matrix, the translation alone,
    // followed by the device transform.
    float px = 0, py = 0;
    // The fraction is cut after both moves, not between them: 0.6 followed by a device shift of
    // 0.6 gives 1.2 and so 1, where cutting first would give 0.
    juce::AffineTransform::translation((float)x, (float)y).followedBy(device).transformPoint(px, py);
    return {(int)px, (int)py};
}
