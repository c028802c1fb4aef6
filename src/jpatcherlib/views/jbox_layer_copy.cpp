// How a finished layer image is copied on later paints. Copying blends
// every pixel of the image over the view, which is most of a warm paint's
// cost; what the image holds decides a cheaper copy that leaves the same
// pixels: an image whose every pixel is opaque is kept in RGB (an opaque
// pixel blends to itself, and from RGB the toolkit copies it without the
// blend), and an image mostly transparent (a frame: a border and ports) is
// copied as the few rectangles that hold any paint.
#include "jpatcherlib/views/jbox_layer_internal.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// The rectangles of an image that hold paint, each sharing the image's
// pixels, with its place in the image.
struct BoxLayerPieces {
    struct Piece {
        juce::Image image;
        int x, y;
    };
    std::vector<Piece> pieces;
};

namespace {

// Beyond this many rectangles, copying the whole image costs less than
// the toolkit's set-up for each rectangle.
constexpr size_t k_most_pieces = 8;
// The set-up of one copy costs about as much as blending this many pixels;
// copying an opaque pixel from RGB about a third of blending it (as
// counted with callgrind).
constexpr int k_piece_cost = 55;
// Opaque columns worth a copy of their own.
constexpr int k_least_opaque_area = 64;

struct Run {
    int x0, x1;   // the columns [x0, x1) of a row that hold paint
};

// The runs of a row that hold paint, into runs (emptied first).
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
std::vector<juce::Rectangle<int>> painted_rectangles(const juce::Image::BitmapData &pixels)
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
        if (done.size() + open.size() > k_most_pieces)
            break;
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

int rectangle_cost(const juce::Rectangle<int> &r)
{
    return k_piece_cost + r.getWidth() * r.getHeight();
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
// it, apart from the columns left and right of it.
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
    if (best_width * r.getHeight() < k_least_opaque_area) {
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
std::optional<std::vector<Patch>> painted_patches(const juce::Image &image)
{
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    std::vector<juce::Rectangle<int>> painted = painted_rectangles(pixels);
    if (painted.size() > k_most_pieces)
        return std::nullopt;
    join_neighbours(painted);
    std::vector<Patch> patches;
    for (const auto &r : painted)
        split_opaque(pixels, r, patches);
    return patches;
}

// What copying the patches costs, in blended pixels.
int cost_of(const std::vector<Patch> &patches)
{
    int cost = 0;
    for (const Patch &p : patches)
        cost += k_piece_cost + p.area.getWidth() * p.area.getHeight() / (p.opaque ? 3 : 1);
    return cost;
}

} // namespace

void boxlayer_forget_pieces(t_boxlayer *layer)
{
    delete layer->pieces;
    layer->pieces = nullptr;
}

void boxlayer_choose_copy(t_boxlayer *layer)
{
    boxlayer_forget_pieces(layer);
    juce::Image image = jgraphics_image_surface_get_juce_image(layer->surface);
    if (!image.isValid() || image.getFormat() != juce::Image::ARGB)
        return;
    std::optional<std::vector<Patch>> patches = painted_patches(image);
    if (!patches || cost_of(*patches) >= image.getWidth() * image.getHeight())
        return;
    auto pieces = std::make_unique<BoxLayerPieces>();
    for (const Patch &p : *patches) {
        juce::Image part = image.getClippedImage(p.area);
        if (p.opaque)
            part = part.convertedToFormat(juce::Image::RGB);
        pieces->pieces.push_back({part, p.area.getX(), p.area.getY()});
    }
    layer->pieces = pieces.release();
}

void boxlayer_copy_image(t_boxlayer *layer, t_jgraphics *g)
{
    if (!layer->pieces || !jgraphics_draws_images_opaque(g)) {
        jgraphics_image_surface_draw_fast(g, layer->surface);
        return;
    }
    for (const BoxLayerPieces::Piece &p : layer->pieces->pieces)
        jgraphics_image_draw_fast_at(g, p.image, p.x, p.y);
}
