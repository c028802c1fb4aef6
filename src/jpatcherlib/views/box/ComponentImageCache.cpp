// Buffering a component's painting in an image that survives moves: the
// box components of an editing view use it when their box asks for an
// image buffer.
#include "jpatcherlib/views/box/ComponentImageCache.h"

#include <algorithm>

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
    float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    juce::Rectangle<int> bounds = owner.getLocalBounds();
    juce::Rectangle<int> pixels = bounds * scale;
    if (image.isNull() || image.getBounds() != pixels) {
        image = juce::Image(owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, std::max(1, pixels.getWidth()),
                            std::max(1, pixels.getHeight()), !owner.isOpaque());
        validArea.clear();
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
    }
    validArea = bounds;
    g.setColour(juce::Colours::black.withAlpha(owner.getAlpha()));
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
    if (!keepOnMove)
        image = juce::Image();
}
