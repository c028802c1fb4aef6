// Buffering a component's painting in an image that survives moves: the
// box components of an editing view use it when their box asks for an
// image buffer.
#include "jpatcherlib/views/box/ComponentImageCache.h"

#include <algorithm>

#include "jpatcherlib/views/box/jbox_layer_internal.h"

namespace {

// A box's whole picture (its frame, ports and text, in margins that hold
// nothing) is looked through for more rectangles that hold paint than a
// layer: it is drawn at every repaint of the box, a frame's rectangles are
// mostly solid fills, and the copy of the whole picture blends every pixel
// of the margins and the empty body.
constexpr size_t k_most_parts = 32;

} // namespace

ComponentImageCache::ComponentImageCache(juce::Component &o) : owner(o) {}

void ComponentImageCache::setBuffered(juce::Component &c, bool on)
{
    juce::CachedComponentImage *now = c.getCachedComponentImage();
    if (on ? dynamic_cast<ComponentImageCache *>(now) != nullptr : now == nullptr)
        return;
    c.setCachedComponentImage(on ? new ComponentImageCache(c) : nullptr);
}

void ComponentImageCache::placeKeepingImage(juce::Component &c, juce::Rectangle<int> bounds)
{
    KeepOnMove keep(c, bounds);
    c.setBounds(bounds);
}

// What the toolkit invalidates in full while it places the component is the
// move; repaints of a part (a child placed again) still count.
ComponentImageCache::KeepOnMove::KeepOnMove(juce::Component &c, juce::Rectangle<int> bounds)
{
    cache = dynamic_cast<ComponentImageCache *>(c.getCachedComponentImage());
    if (cache && bounds.getWidth() == c.getWidth() && bounds.getHeight() == c.getHeight()) {
        was = cache->keepOnMove;
        cache->keepOnMove = true;
    } else {
        cache = nullptr;
    }
}

ComponentImageCache::KeepOnMove::~KeepOnMove()
{
    if (cache)
        cache->keepOnMove = was;
}

void ComponentImageCache::paint(juce::Graphics &g)
{
    // Painted without the toolkit's clip, a component whose bounds the clip
    // region only surrounds draws nothing and redraws nothing.
    if (!g.clipRegionIntersects(owner.getLocalBounds()))
        return;
    float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    juce::Rectangle<int> bounds = owner.getLocalBounds();
    juce::Rectangle<int> pixels = bounds * scale;
    if (image.isNull() || image.getBounds() != pixels) {
        image = juce::Image(owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, std::max(1, pixels.getWidth()),
                            std::max(1, pixels.getHeight()), !owner.isOpaque());
        validArea.clear();
        parts.reset();
    }
    if (!validArea.containsRectangle(bounds)) {
        juce::Graphics ig(image);
        juce::LowLevelGraphicsContext &lg = ig.getInternalContext();
        lg.addTransform(juce::AffineTransform::scale(scale));
        for (auto r : validArea)
            lg.excludeClipRectangle(r);
        if (!owner.isOpaque()) {
            lg.setFill(juce::Colours::transparentBlack);
            lg.fillRect(bounds, true);
            lg.setFill(juce::Colours::black);
        }
        owner.paintEntireComponent(ig, true);
        parts.reset();
        partsChosen = false;
    } else if (!partsChosen) {
        // Looking for the parts costs more than one copy of the whole: only
        // a picture drawn again unchanged (a box a drag or a scroll
        // repaints) is looked through.
        parts = scale == 1.0f ? boxlayer_image_parts(image, k_most_parts) : std::nullopt;
        partsChosen = true;
    }
    validArea = bounds;
    juce::Colour colour = juce::Colours::black.withAlpha(owner.getAlpha());
    if (parts && jgraphics_image_draw_parts_at(g, {0, 0}, colour, *parts))
        return;
    g.setColour(colour);
    g.drawImageTransformed(image,
                           juce::AffineTransform::scale((float)bounds.getWidth() / (float)pixels.getWidth(),
                                                        (float)bounds.getHeight() / (float)pixels.getHeight()),
                           false);
}

bool ComponentImageCache::invalidateAll()
{
    if (!keepOnMove)
        validArea.clear();
    return true;
}

bool ComponentImageCache::invalidate(const juce::Rectangle<int> &area)
{
    validArea.subtract(area);
    return true;
}

void ComponentImageCache::releaseResources()
{
    // A component hidden only for its move keeps its picture.
    if (!keepOnMove) {
        image = juce::Image();
        parts.reset();
    }
}
