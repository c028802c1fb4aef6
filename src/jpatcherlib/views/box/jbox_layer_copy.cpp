// How a finished layer image is copied on later paints. Copying an image
// costs the toolkit a set-up and then a blend of every pixel, most of a
// warm paint; what the image holds decides a cheaper copy that leaves the
// same pixels. An image mostly transparent (a frame: a border and ports) is
// copied as the few rectangles that hold paint; each of those is filled
// rectangle by rectangle of one colour when that costs less (a fill's
// set-up is a third of a copy's, and a solid fill writes pixels without a
// blend), else copied, in RGB where opaque (an opaque pixel blends to
// itself, and from RGB the toolkit copies it without the blend).
#include "jpatcherlib/views/box/jbox_layer_internal.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"

// The parts an image is copied by.
struct BoxLayerPieces {
    std::vector<t_jgraphics_image_part> parts;
};

namespace {

// What the toolkit's copies cost, in instructions (as counted with
// callgrind at 1,000 copies of each): the set-up of an image copy (a fill
// with the image as its pattern) and each pixel blended from ARGB or copied
// from RGB; the set-up of a fill, each pixel filled with an opaque or a
// translucent colour, and each row. Both set-ups include setting the fill.
constexpr int k_copy_cost = 1600, k_blend_cost = 53, k_rgb_cost = 22;
constexpr int k_fill_cost = 490, k_fill_opaque_cost = 4, k_fill_blend_cost = 33, k_fill_row_cost = 10;
// Beyond this many rectangles, copying the whole image costs less than
// the toolkit's set-up for each rectangle.
constexpr size_t k_most_pieces = 8;
// Beyond this many rectangles of one colour, their fills cost more than a
// copy of the rectangle that holds them.
constexpr size_t k_most_fills = 16;
// Opaque columns worth a copy of their own.
constexpr int k_least_opaque_area = 64;

struct Run {
    int x0, x1;   // the columns [x0, x1) of a row that hold paint
};

// The runs of row y that hold paint, into runs (reused from row to row:
// a layer is chosen for at each redraw).
void row_runs(const juce::Image::BitmapData &pixels, int y, std::vector<Run> &runs)
{
    runs.clear();
    const juce::uint8 *alpha = pixels.getLinePointer(y) + juce::PixelARGB::indexA;
    const int stride = pixels.pixelStride, width = pixels.width;
    for (int x = 0; x < width;) {
        const juce::uint8 *a = alpha + x * stride;
        while (x < width && *a == 0)
            x++, a += stride;
        int start = x;
        while (x < width && *a != 0)
            x++, a += stride;
        if (x > start)
            runs.push_back({start, x});
    }
}

// The rectangles holding paint, made by stacking equal runs of neighbouring
// rows; stops early, with more than the most worth having, when they are
// too many. The row buffers are reused: a layer is looked through each time
// it is drawn, after every zoom for every box.
std::vector<juce::Rectangle<int>> painted_rectangles(const juce::Image::BitmapData &pixels, size_t most)
{
    std::vector<juce::Rectangle<int>> done, open, next;
    std::vector<Run> runs;
    for (int y = 0; y <= pixels.height; y++) {
        if (y < pixels.height)
            row_runs(pixels, y, runs);
        else
            runs.clear();
        next.clear();
        for (const Run &run : runs) {
            auto grown = std::find_if(open.begin(), open.end(), [&](const juce::Rectangle<int> &r) {
                return r.getX() == run.x0 && r.getRight() == run.x1;
            });
            if (grown != open.end()) {
                next.push_back(grown->withHeight(grown->getHeight() + 1));
                open.erase(grown);
            } else {
                next.push_back({run.x0, y, run.x1 - run.x0, 1});
            }
        }
        done.insert(done.end(), open.begin(), open.end());
        std::swap(open, next);
        if (done.size() + open.size() > most)
            break;
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

int rectangle_cost(const juce::Rectangle<int> &r)
{
    return k_copy_cost + k_blend_cost * r.getWidth() * r.getHeight();
}

// Joins two rectangles into the one around both while that costs less to
// copy and meets no third (whose pixels would be copied twice).
void join_neighbours(std::vector<juce::Rectangle<int>> &rects)
{
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rects.size() && !joined; i++)
            for (size_t j = i + 1; j < rects.size() && !joined; j++) {
                juce::Rectangle<int> both = rects[i].getUnion(rects[j]);
                if (rectangle_cost(both) >= rectangle_cost(rects[i]) + rectangle_cost(rects[j]))
                    continue;
                bool meets_third = false;
                for (size_t k = 0; k < rects.size(); k++)
                    meets_third |= k != i && k != j && both.intersects(rects[k]);
                if (meets_third)
                    continue;
                rects[i] = both;
                rects.erase(rects.begin() + (long)j);
                joined = true;
            }
    }
}

bool column_opaque(const juce::Image::BitmapData &pixels, int x, const juce::Rectangle<int> &r)
{
    for (int y = r.getY(); y < r.getBottom(); y++)
        if (pixels.getLinePointer(y)[x * pixels.pixelStride + juce::PixelARGB::indexA] != 255)
            return false;
    return true;
}

struct Patch {
    juce::Rectangle<int> area;
    bool opaque;
};

// The rectangle as patches: its widest band of opaque columns, when worth
// it or the whole rectangle, apart from the columns left and right of it.
void split_opaque(const juce::Image::BitmapData &pixels, const juce::Rectangle<int> &r, std::vector<Patch> &out)
{
    int best = r.getX(), best_width = 0;
    for (int x = r.getX(); x < r.getRight();) {
        int start = x;
        while (x < r.getRight() && column_opaque(pixels, x, r))
            x++;
        if (x - start > best_width)
            best = start, best_width = x - start;
        x = std::max(x, start + 1);
    }
    if (best_width < r.getWidth() && best_width * r.getHeight() < k_least_opaque_area) {
        out.push_back({r, false});
        return;
    }
    auto [left, rest] = std::pair{r.withRight(best), r.withLeft(best)};
    auto [middle, right] = std::pair{rest.withWidth(best_width), rest.withTrimmedLeft(best_width)};
    for (const Patch &p : {Patch{left, false}, Patch{middle, true}, Patch{right, false}})
        if (!p.area.isEmpty())
            out.push_back(p);
}

// The patches to copy, or nothing when there would be too many.
std::optional<std::vector<Patch>> painted_patches(const juce::Image &image, size_t most)
{
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    std::vector<juce::Rectangle<int>> painted = painted_rectangles(pixels, most);
    if (painted.size() > most)
        return std::nullopt;
    join_neighbours(painted);
    std::vector<Patch> patches;
    for (const auto &r : painted)
        split_opaque(pixels, r, patches);
    return patches;
}

int copy_cost(const Patch &p)
{
    return k_copy_cost + p.area.getWidth() * p.area.getHeight() * (p.opaque ? k_rgb_cost : k_blend_cost);
}

// The patch copied, sharing the image's pixels (converted when opaque).
t_jgraphics_image_part copied_part(const juce::Image &image, const Patch &p)
{
    juce::Image part = image.getClippedImage(p.area);
    if (p.opaque)
        part = part.convertedToFormat(juce::Image::RGB);
    return {p.area, {}, part};
}

// A rectangle whose pixels all hold one premultiplied value.
struct Uniform {
    juce::Rectangle<int> area;
    juce::PixelARGB pixel;
};

// The area as rectangles of one value each, made by stacking equal runs of
// neighbouring rows, transparent pixels left out; nothing when there are
// more than most.
std::optional<std::vector<Uniform>> uniform_rectangles(const juce::Image::BitmapData &pixels,
                                                       const juce::Rectangle<int> &area, size_t most)
{
    jassert(pixels.pixelStride == sizeof(juce::PixelARGB));
    std::vector<Uniform> done, open, next;
    for (int y = area.getY(); y <= area.getBottom(); y++) {
        next.clear();
        const auto *row = y < area.getBottom() ? (const juce::PixelARGB *)pixels.getLinePointer(y) : nullptr;
        for (int x = area.getX(); row && x < area.getRight();) {
            juce::PixelARGB pixel = row[x];
            juce::uint32 value = pixel.getNativeARGB();
            int start = x;
            while (x < area.getRight() && row[x].getNativeARGB() == value)
                x++;
            if (pixel.getAlpha() == 0)
                continue;
            auto grown = std::find_if(open.begin(), open.end(), [&](const Uniform &u) {
                return u.pixel.getNativeARGB() == value && u.area.getX() == start && u.area.getRight() == x;
            });
            if (grown != open.end()) {
                next.push_back({grown->area.withHeight(grown->area.getHeight() + 1), pixel});
                open.erase(grown);
            } else {
                next.push_back({{start, y, x - start, 1}, pixel});
            }
        }
        done.insert(done.end(), open.begin(), open.end());
        std::swap(open, next);
        if (done.size() + open.size() > most)
            return std::nullopt;
    }
    return done;
}

// The colour whose premultiplied pixel is exactly this one, when there is
// one: the toolkit leaves translucent pixels (at the soft edges of shapes)
// that no colour premultiplies to.
std::optional<juce::Colour> colour_of(juce::PixelARGB pixel)
{
    juce::PixelARGB plain = pixel;
    plain.unpremultiply();
    juce::Colour colour(plain.getRed(), plain.getGreen(), plain.getBlue(), plain.getAlpha());
    if (colour.getPixelARGB().getNativeARGB() != pixel.getNativeARGB())
        return std::nullopt;
    return colour;
}

int fill_cost(const Uniform &u, const std::optional<juce::Colour> &colour)
{
    if (!colour)
        return rectangle_cost(u.area);   // copied
    return k_fill_cost + k_fill_row_cost * u.area.getHeight() +
           u.area.getWidth() * u.area.getHeight() * (colour->isOpaque() ? k_fill_opaque_cost : k_fill_blend_cost);
}

// The patch as fills of its rectangles of one colour (copies of those
// whose pixels no fill gives) when that costs less than copying the patch,
// added to parts with what it costs; nothing else. The scan stops once the
// fills' set-ups alone would cost more.
std::optional<int> fill_patch(const juce::Image &image, const juce::Image::BitmapData &pixels, const Patch &p,
                              std::vector<t_jgraphics_image_part> &parts)
{
    int limit = copy_cost(p);
    size_t most = std::min(k_most_fills, (size_t)(limit / k_fill_cost));
    std::optional<std::vector<Uniform>> uniform = uniform_rectangles(pixels, p.area, most);
    if (!uniform)
        return std::nullopt;
    std::vector<std::optional<juce::Colour>> colours;
    int cost = 0;
    for (const Uniform &u : *uniform) {
        colours.push_back(colour_of(u.pixel));
        cost += fill_cost(u, colours.back());
        if (cost >= limit)
            return std::nullopt;
    }
    for (size_t i = 0; i < uniform->size(); i++) {
        const Uniform &u = (*uniform)[i];
        if (colours[i])
            parts.push_back({u.area, *colours[i], {}});
        else
            parts.push_back(copied_part(image, {u.area, false}));
    }
    return cost;
}

// The parts the image is copied by, each patch filled or copied, whichever
// costs less, with what they cost.
std::pair<std::vector<t_jgraphics_image_part>, int> parts_of(const juce::Image &image,
                                                              const std::vector<Patch> &patches)
{
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    std::vector<t_jgraphics_image_part> parts;
    int cost = 0;
    for (const Patch &p : patches) {
        if (std::optional<int> filled = fill_patch(image, pixels, p, parts)) {
            cost += *filled;
        } else {
            parts.push_back(copied_part(image, p));
            cost += copy_cost(p);
        }
    }
    // Fills of one colour next to each other set it once.
    std::stable_sort(parts.begin(), parts.end(), [](const auto &a, const auto &b) {
        return std::pair{a.image.isValid(), a.colour.getARGB()} < std::pair{b.image.isValid(), b.colour.getARGB()};
    });
    return {std::move(parts), cost};
}

} // namespace

void boxlayer_forget_pieces(t_boxlayer *layer)
{
    delete layer->pieces;
    layer->pieces = nullptr;
}

std::optional<std::vector<t_jgraphics_image_part>> boxlayer_image_parts(const juce::Image &image, size_t most)
{
    if (!image.isValid() || image.getFormat() != juce::Image::ARGB)
        return std::nullopt;
    std::optional<std::vector<Patch>> patches = painted_patches(image, most);
    if (!patches)
        return std::nullopt;
    auto [parts, cost] = parts_of(image, *patches);
    if (cost >= rectangle_cost(image.getBounds()))
        return std::nullopt;
    return std::move(parts);
}

void boxlayer_choose_copy(t_boxlayer *layer)
{
    boxlayer_forget_pieces(layer);
    std::optional<std::vector<t_jgraphics_image_part>> parts =
        boxlayer_image_parts(jgraphics_image_surface_get_juce_image(layer->surface), k_most_pieces);
    if (parts)
        layer->pieces = std::make_unique<BoxLayerPieces>(BoxLayerPieces{std::move(*parts)}).release();
}

void boxlayer_copy_image(t_boxlayer *layer, t_jgraphics *g)
{
    if (!layer->pieces || !jgraphics_image_draw_parts_fast(g, layer->pieces->parts))
        jgraphics_image_surface_draw_fast(g, layer->surface);
}

void boxlayer_copy_image_into(t_boxlayer *layer, juce::Graphics &g, juce::Point<int> origin)
{
    // A new context's last solid colour: opaque black.
    const juce::Colour colour = juce::Colours::black;
    if (layer->pieces && jgraphics_image_draw_parts_at(g, origin, colour, layer->pieces->parts))
        return;
    juce::Image image = jgraphics_image_surface_get_juce_image(layer->surface);
    if (!image.isValid())
        return;
    g.setColour(colour);
    g.drawImageAt(image, origin.x, origin.y);
}

BoxLayerPicture boxlayer_picture(t_boxlayer *layer)
{
    BoxLayerPicture picture;
    picture.image = jgraphics_image_surface_get_juce_image(layer->surface);
    if (layer->pieces)
        picture.parts = layer->pieces->parts;
    return picture;
}

void boxlayer_take_picture(t_boxlayer *layer, t_object *view, double width, double height,
                           const BoxLayerPicture &picture)
{
    if (layer->context)
        jgraphics_destroy(layer->context);
    layer->context = nullptr;
    boxlayer_forget_pieces(layer);
    if (layer->surface)
        jgraphics_surface_destroy(layer->surface);
    layer->zoom = patcherview_get_zoomfactor(view);
    layer->imageZoom = std::min(layer->zoom, k_boxlayer_maxzoom);
    layer->width = width;
    layer->height = height;
    layer->surface = jgraphics_image_surface_create_from_juce_image(picture.image);
    layer->invalid = layer->surface ? 0 : 1;
    if (layer->surface && picture.parts)
        layer->pieces = new BoxLayerPieces{*picture.parts};
}

namespace {

// Boxes of a few kinds and sizes fill a patcher; beyond that many pictures
// the oldest goes.
constexpr size_t k_kept_pictures = 48;

} // namespace

const BoxLayerPicture *BoxPictureCache::find(const Key &key)
{
    auto found = pictures.find(key);
    return found == pictures.end() ? nullptr : &found->second;
}

void BoxPictureCache::keep(const Key &key, const BoxLayerPicture &picture)
{
    if (!picture.image.isValid() || !pictures.emplace(key, picture).second)
        return;
    order.push_back(key);
    if (order.size() > k_kept_pictures) {
        pictures.erase(order.front());
        order.pop_front();
    }
}
