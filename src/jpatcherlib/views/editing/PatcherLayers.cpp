// The content, world and layer components of an editing view: the content's
// background with its device area, grid tile and empty-patcher hint, the
// rubber band and drop frame over it, and the layers' painting through an
// image of the visible area that scrolling moves instead of repainting.
#include "jpatcherlib/views/editing/PatcherLayers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"

namespace {

// Beyond this many dirty rectangles a layer repaints their bounding box.
constexpr int k_maxRepaintRectangles = 19;
// What painting costs the toolkit, in instructions (as callgrind counts
// them): each pixel of an image copied with its blend, and a cord stroked
// (its path, the stroke's outline and its edge table), with each pixel
// along it.
constexpr long long k_blend_cost = 53, k_child_cost = 30000, k_child_line_cost = 60;
// A batch of repaints reaches the toolkit as at most this many rectangles
// a layer: the toolkit merges each rectangle it is given with every earlier
// one, so that a thousand of them cost it a million comparisons.
constexpr size_t k_gatheredRectangles = 8;
// The grid tile holds about this many pixels each way.
constexpr double k_tileSize = 512;

juce::Colour patcher_colour(t_jpatcher *p, const char *name)
{
    t_jrgba c = {1, 1, 1, 1};
    if (!p || object_attr_getjrgba(p, gensym(name), &c) != 0)
        return juce::Colours::white;
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

// The tile's size along one axis for a zoomed cell, and its correction.
void tile_axis(double cell, bool truncateLarge, int &size, double &correction)
{
    double n = 1;
    if (cell < k_tileSize) {
        n = std::round(k_tileSize / cell);
        size = (int)std::round(n * cell);
    } else {
        size = truncateLarge ? (int)cell : (int)std::round(cell);
    }
    correction = size - n * cell;
}

} // namespace

// ---- Content.

PatcherContentComponent::PatcherContentComponent(PatcherComponent *owner_) : owner(owner_)
{
    setWantsKeyboardFocus(true);
    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
}

PatcherContentComponent::~PatcherContentComponent()
{
    deleteAllChildren();
}

void PatcherContentComponent::paint(juce::Graphics &g)
{
    if (owner->getLocked())
        paintLocked(g);
    else
        paintUnlocked(g);
}

void PatcherContentComponent::paintLocked(juce::Graphics &g)
{
    t_object *view = owner->getPatcherView();
    t_object *holder = nullptr;
    t_symbol *getholder = gensym("getholder"), *paints = gensym("paintsbackground");
    if (view && zgetfn(view, getholder))
        holder = (t_object *)object_method(view, getholder);
    if (!owner->getForcePaintBackground() && holder && zgetfn(holder, paints) && object_method(holder, paints))
        return;
    g.fillAll(patcher_colour(owner->getPatcher(), "bgcolor"));
}

juce::Rectangle<int> PatcherContentComponent::deviceArea(bool &shown)
{
    t_jpatcher *p = owner->getPatcher();
    t_object *view = owner->getPatcherView();
    int ox, oy;
    owner->canvasToComponentPosition(this, 0, 0, ox, oy);
    shown = (view && object_attr_getlong(view, gensym("presentation")) != 0) ==
            (object_attr_getlong(p, gensym("openinpresentation")) != 0);
    int right = 0, bottom = 0;
    if (shown) {
        double dw = object_attr_getfloat(p, gensym("devicewidth"));
        double dh = object_attr_getfloat(p, gensym("deviceheight"));
        double open[4] = {0, 0, 0, 0};
        object_attr_getdouble_array(p, gensym("openrect"), 4, open);
        bool none = dw == 0 && dh == 0 && !(open[2] > 0) && !(open[3] > 0);
        if (dw == 0)
            dw = open[2];
        if (dh == 0)
            dh = open[3];
        if (!none)
            owner->canvasToComponentPosition(this, dw, dh, right, bottom);
    }
    if (right == 0)
        right = getWidth();
    if (bottom == 0)
        bottom = getHeight();
    return {ox, oy, right - ox, bottom - oy};
}

void PatcherContentComponent::paintUnlocked(juce::Graphics &g)
{
    juce::Colour editing = patcher_colour(owner->getPatcher(), "editing_bgcolor");
    bool shown = false;
    juce::Rectangle<int> area = deviceArea(shown);
    if (shown) {
        juce::RectangleList<int> outside(getLocalBounds());
        outside.subtract(area);
        g.setColour(editing.contrasting(0.05f));
        g.fillRectList(outside);
    }
    g.setColour(editing);
    g.fillRect(area);
    paintGrid(g, area.getPosition());
    if (shown) {
        g.setColour(editing.contrasting(0.7f));
        g.drawRect(area.expanded(1), 1);
    }
    if (jpatcher_get_count(owner->getPatcher()) == 0)
        paintEmptyHint(g, editing);
}

void PatcherContentComponent::paintGrid(juce::Graphics &g, juce::Point<int> origin)
{
    makeGridBrushImageCurrent();
    if (!(cellWidth > 0 && cellHeight > 0) || !gridImage.isValid())
        return;
    PatcherViewport *vp = owner->getViewport();
    int vx = vp->getViewPositionX(), vy = vp->getViewPositionY();
    auto anchor = [](int o, double cell, int v, int size, double correction) {
        double phase = std::fmod(o / cell, 1.0);   // keeps the sign of o
        return (int)(cell * phase) - (int)std::round((v / size) * correction);
    };
    int ax = anchor(origin.x, cellWidth, vx, gridImage.getWidth(), correctionX);
    int ay = anchor(origin.y, cellHeight, vy, gridImage.getHeight(), correctionY);
    g.setTiledImageFill(gridImage, ax, ay, 1.0f);
    juce::Rectangle<int> visible(vx, vy, vp->getMaximumVisibleWidth(), vp->getMaximumVisibleHeight());
    if (gridLines) {
        g.fillRect(visible);
        return;
    }
    // A dot grid leaves most rows of the tile empty: only the rows that hold
    // dots are filled, which costs a fraction of blending the whole area.
    int h = gridImage.getHeight();
    int top = ay + (int)std::floor((visible.getY() - ay) / (double)h) * h;
    std::vector<int> rows;
    for (; top < visible.getBottom(); top += h)
        for (int row : dotRows)
            if (top + row >= visible.getY() && top + row < visible.getBottom())
                rows.push_back(top + row);
    if (dotColour.isOpaque()) {
        paintDots(g, visible, ax, rows);
        return;
    }
    juce::RectangleList<int> strips;
    for (int y : rows)
        strips.addWithoutMerging({visible.getX(), y, visible.getWidth(), 1});
    g.fillRectList(strips);
}

// Opaque dots are the tile's pixels as they are: filled in one colour where
// the tiles would put them, they cost no blending of the empty pixels
// between them.
void PatcherContentComponent::paintDots(juce::Graphics &g, juce::Rectangle<int> visible, int ax,
                                        const std::vector<int> &rows)
{
    int w = gridImage.getWidth();
    juce::RectangleList<int> dots;
    for (int left = ax + (int)std::floor((visible.getX() - ax) / (double)w) * w; left < visible.getRight(); left += w)
        for (auto [start, length] : dotColumns) {
            juce::Range<int> span =
                juce::Range<int>(left + start, left + start + length).getIntersectionWith(visible.getHorizontalRange());
            if (span.isEmpty())
                continue;
            for (int y : rows)
                dots.addWithoutMerging({span.getStart(), y, span.getLength(), 1});
        }
    if (dots.isEmpty())
        return;
    g.setColour(dotColour);
    g.fillRectList(dots);
}

void PatcherContentComponent::makeGridBrushImageCurrent()
{
    juce::Colour editing = patcher_colour(owner->getPatcher(), "editing_bgcolor");
    double gx = 0, gy = 0;
    jpatcher_get_gridsize(owner->getPatcher(), &gx, &gy);
    double cw = owner->getZoomFactor() * gx, ch = owner->getZoomFactor() * gy;
    if (gx == 0 || gy == 0 || cw <= 0 || ch <= 0) {
        cellWidth = cellHeight = 0;
        return;
    }
    t_object *view = owner->getPatcherView();
    bool lines = view && object_attr_getlong(view, gensym("grid")) != 0;
    if (gridImage.isValid() && cw == cellWidth && ch == cellHeight && lines == gridLines && editing == imageColour)
        return;
    int width, height;
    tile_axis(cw, false, width, correctionX);
    tile_axis(ch, true, height, correctionY);
    gridImage = juce::Image(juce::Image::ARGB, std::max(width, 1), std::max(height, 1), true);
    cellWidth = cw;
    cellHeight = ch;
    gridLines = lines;
    imageColour = editing;
    // Below a pixel, cells collapse: each column or row of the tile is drawn
    // once, however many cells fall into it.
    dotRows.clear();
    dotColumns.clear();
    juce::Graphics tile(gridImage);
    if (lines) {
        tile.setColour(editing.contrasting(0.1f));
        int last = -1;
        for (int k = 0; (int)std::round(k * cw) < width; k++)
            if (int x = (int)std::round(k * cw); x != last)
                tile.fillRect(last = x, 0, 1, height);
        last = -1;
        for (int k = 0; (int)std::round(k * ch) < height; k++)
            if (int y = (int)std::round(k * ch); y != last)
                tile.fillRect(0, last = y, width, 1);
        return;
    }
    juce::Colour dot = editing.contrasting(0.2f);
    std::vector<int> xs, ys;
    for (int i = 0; (int)std::round(i * cw) < width; i++)
        if (int x = (int)std::round(i * cw); xs.empty() || xs.back() != x)
            xs.push_back(x);
    for (int k = 0; (int)std::round(k * ch) < height; k++)
        if (int y = (int)std::round(k * ch); ys.empty() || ys.back() != y)
            ys.push_back(y);
    for (int y : ys)
        for (int x : xs)
            gridImage.setPixelAt(x, y, dot);
    dotRows = std::move(ys);
    dotColour = dot;
    for (int x : xs)
        if (!dotColumns.empty() && dotColumns.back().first + dotColumns.back().second == x)
            dotColumns.back().second++;
        else
            dotColumns.emplace_back(x, 1);
}

void PatcherContentComponent::paintEmptyHint(juce::Graphics &g, juce::Colour editing)
{
    g.setColour(editing.contrasting(0.3f));
    g.setFont(juce::Font(30.0f, juce::Font::bold));
    g.drawFittedText("Double-click to make a new object", getLocalBounds().reduced(10), juce::Justification::centred,
                     3, 0.7f);
}

std::unique_ptr<juce::ComponentTraverser> PatcherContentComponent::createKeyboardFocusTraverser()
{
    return std::make_unique<PatcherKeyboardFocusTraverser>(owner);
}

void PatcherContentComponent::paintOverChildren(juce::Graphics &g)
{
    if (owner->getRubberBandShown()) {
        juce::Graphics::ScopedSaveState keep(g);
        g.setOrigin(owner->getWorldComponent()->getPosition());
        juce::Rectangle<int> band = owner->getRubberBand();
        g.setColour(juce::Colours::black);
        g.drawRect(band, 1);
        g.setColour(juce::Colours::lightblue.withAlpha(0.5f));
        g.fillRect(band);
    }
    if (owner->getDragAndDropActive()) {
        PatcherViewport *vp = owner->getViewport();
        g.setColour(juce::Colours::mediumblue.withAlpha(0.25f));
        g.drawRect(juce::Rectangle<int>(vp->getViewPositionX(), vp->getViewPositionY(), vp->getViewWidth(),
                                        vp->getViewHeight()),
                   6);
    }
}

void PatcherContentComponent::mouseMove(const juce::MouseEvent &e) { owner->mouseMove(e); }
void PatcherContentComponent::mouseEnter(const juce::MouseEvent &e) { owner->mouseEnter(e); }
void PatcherContentComponent::mouseExit(const juce::MouseEvent &e) { owner->mouseExit(e); }
void PatcherContentComponent::mouseDown(const juce::MouseEvent &e) { owner->mouseDown(e); }
void PatcherContentComponent::mouseDrag(const juce::MouseEvent &e) { owner->mouseDrag(e); }
void PatcherContentComponent::mouseUp(const juce::MouseEvent &e) { owner->mouseUp(e); }
void PatcherContentComponent::mouseDoubleClick(const juce::MouseEvent &e) { owner->mouseDoubleClick(e); }

// ---- World.

PatcherWorldComponent::PatcherWorldComponent()
{
    setInterceptsMouseClicks(false, true);
}

PatcherWorldComponent::~PatcherWorldComponent()
{
    deleteAllChildren();
}

// ---- Layers.

// Plays the layer's whole-subtree paint and its repaint entry: the toolkit
// paints a child through its cached image, and tells the image of every
// repaint request on its way up.
class PatcherLayerComponent::Buffer : public juce::CachedComponentImage {
public:
    explicit Buffer(PatcherLayerComponent &l) : layer(l) {}
    void paint(juce::Graphics &g) override
    {
        if (!layer.buffered) {
            layer.image = juce::Image();
            layer.paintEntireComponent(g, false);
            return;
        }
        layer.paintBuffered(g);
    }
    bool invalidateAll() override { return invalidate(layer.getLocalBounds()); }
    bool invalidate(const juce::Rectangle<int> &area) override
    {
        if (layer.owner && layer.owner->isBatchingRepaints()) {
            layer.gather(area);
            return false;   // the toolkit hears of it when the batch ends
        }
        if (layer.buffered) {
            layer.dirty = true;
            layer.invalidated.add(area);
            // Only whether the changes cover most of the image is asked of
            // these: beyond the rectangles a repaint keeps, their bounds do.
            layer.changed.add(area);
            if (layer.changed.getNumRectangles() > k_maxRepaintRectangles)
                layer.changed = juce::RectangleList<int>(layer.changed.getBounds());
        }
        return true;
    }
    void releaseResources() override { layer.image = juce::Image(); }

private:
    PatcherLayerComponent &layer;
};

PatcherLayerComponent::PatcherLayerComponent(PatcherComponent *owner_) : owner(owner_)
{
    setInterceptsMouseClicks(false, true);
    setCachedComponentImage(new Buffer(*this));
}

PatcherLayerComponent::~PatcherLayerComponent()
{
    deleteAllChildren();
    setBufferComponentAndChildrenToImage(false);
    setCachedComponentImage(nullptr);
}

void PatcherLayerComponent::setBufferComponentAndChildrenToImage(bool on)
{
    if (on == buffered)
        return;
    buffered = on;
    image = juce::Image();
}

void PatcherLayerComponent::invalidateBufferedImage()
{
    if (!image.isValid())
        return;
    image = juce::Image();
    lastViewX = lastViewY = lastOriginX = lastOriginY = 0;
}

void PatcherLayerComponent::gather(juce::Rectangle<int> area)
{
    area = area.getIntersection(getLocalBounds());
    if (area.isEmpty())
        return;
    for (const juce::Rectangle<int> &r : gathered)
        if (r.contains(area))
            return;
    if (gathered.size() < k_gatheredRectangles) {
        gathered.push_back(area);
        return;
    }
    auto size = [](const juce::Rectangle<int> &r) { return (long long)r.getWidth() * r.getHeight(); };
    size_t best = 0;
    long long least = -1;
    for (size_t i = 0; i < gathered.size(); i++) {
        long long growth = size(gathered[i].getUnion(area)) - size(gathered[i]);
        if (least < 0 || growth < least) {
            least = growth;
            best = i;
        }
    }
    gathered[best] = gathered[best].getUnion(area);
}

void PatcherLayerComponent::repaintGathered()
{
    std::vector<juce::Rectangle<int>> areas;
    areas.swap(gathered);
    for (const juce::Rectangle<int> &r : areas)
        repaint(r);
}

void PatcherLayerComponent::paintBuffered(juce::Graphics &g)
{
    PatcherViewport *vp = owner->getViewport();
    PatcherContentComponent *content = owner->getPatcherContentComponent();
    int vx = vp->getViewPositionX(), vy = vp->getViewPositionY();
    int vw = vp->getViewWidth(), vh = vp->getViewHeight();
    juce::Point<int> c = getLocalPoint(content, juce::Point<int>());
    int ox, oy;
    owner->canvasToComponentPosition(content, 0, 0, ox, oy);
    int dx = (vx - lastViewX) - (ox - lastOriginX), dy = (vy - lastViewY) - (oy - lastOriginY);
    lastViewX = vx, lastViewY = vy, lastOriginX = ox, lastOriginY = oy;
    if (owner->getZoomFactor() != lastZoom) {
        lastZoom = owner->getZoomFactor();
        fullClear = true;
    }
    if (image.isValid() && (image.getWidth() != vw || image.getHeight() != vh))
        image = juce::Image();
    if (weighsImage && straightCostsLess(g, juce::Rectangle<int>(c.x + vx, c.y + vy, vw, vh))) {
        paintStraight(g);
        return;
    }
    if (!image.isValid() && vw > 0 && vh > 0) {
        image = juce::Image(isOpaque() ? juce::Image::RGB : juce::Image::ARGB, vw, vh, true);
        dirty = fullClear = true;
    }
    if (!image.isValid())
        return;
    if (dx != 0 || dy != 0 || dirty) {
        juce::Point<int> imageOrigin(c.x + vx, c.y + vy);
        if (changedMostOfTheImage(g, imageOrigin)) {
            paintStraight(g);
            return;
        }
        juce::Graphics ig(image);
        if (fullClear) {
            image.clear(image.getBounds());
            lastRepainted = juce::RectangleList<int>(image.getBounds());
        } else {
            juce::RectangleList<int> region = regionToRepaint(g, dx, dy, imageOrigin);
            lastRepainted = region;
            ig.reduceClipRegion(region);
            for (auto r : region)
                image.clear(r);
        }
        ig.setOrigin(-imageOrigin);
        paintEntireComponent(ig, false);
        // Changes outside what the context let us paint wait for a later one.
        if (fullClear)
            invalidated.clear();
        else
            invalidated.subtract(g.getClipBounds());
        dirty = !invalidated.isEmpty();
        fullClear = false;
        changed.clear();
    }
    g.setOpacity(opacity);
    g.drawImageAt(image, vx + c.x, vy + c.y);
}

// Whether what the children changed since the last paint covers at least
// half of what is being painted of the image now.
bool PatcherLayerComponent::changedMostOfTheImage(juce::Graphics &g, juce::Point<int> imageOrigin) const
{
    if (changed.isEmpty())
        return false;
    juce::Rectangle<int> painted = g.getClipBounds().getIntersection(image.getBounds() + imageOrigin);
    juce::RectangleList<int> area = changed;
    area.clipTo(painted);
    long long covered = 0;
    for (auto r : area)
        covered += (long long)r.getWidth() * r.getHeight();
    return 2 * covered >= (long long)painted.getWidth() * painted.getHeight();
}

// What painting the children straight costs within area (the layer's
// pixels), counted up to enough.
long long PatcherLayerComponent::childrenCost(juce::Rectangle<int> area, long long enough) const
{
    long long cost = 0;
    for (juce::Component *child : getChildren()) {
        if (!child->isVisible())
            continue;
        juce::Rectangle<int> r = child->getBounds().getIntersection(area);
        if (r.isEmpty())
            continue;
        cost += k_child_cost + k_child_line_cost * std::max(r.getWidth(), r.getHeight());
        if (cost >= enough)
            break;
    }
    return cost;
}

// Whether painting the children straight where the context paints costs
// less than going through the image: its copy there, with the image made
// anew over the whole visible area when it has to be, or else with what
// changed in it painted again.
bool PatcherLayerComponent::straightCostsLess(juce::Graphics &g, juce::Rectangle<int> visible) const
{
    juce::Rectangle<int> painted = g.getClipBounds().getIntersection(visible);
    long long viaImage = k_blend_cost * painted.getWidth() * (long long)painted.getHeight();
    bool remade = !image.isValid() || fullClear || owner->getZoomFactor() != lastZoom;
    viaImage += remade ? childrenCost(visible, viaImage) : childrenCost(invalidated.getBounds().getIntersection(painted), viaImage);
    return childrenCost(painted, viaImage) < viaImage;
}

// A change over most of what is painted (a selection dragged across the
// view, at each step) is painted straight into the context, as an
// unbuffered layer paints: through the image it would cost clearing the
// changed pixels, drawing them into the image and blending them from it
// again at every step. The image is made anew by a later paint that is not
// of this kind.
void PatcherLayerComponent::paintStraight(juce::Graphics &g)
{
    paintEntireComponent(g, false);
    invalidated.clear();
    changed.clear();
    lastRepainted.clear();
    dirty = fullClear = true;
}

juce::RectangleList<int> PatcherLayerComponent::regionToRepaint(juce::Graphics &g, int dx, int dy,
                                                                juce::Point<int> imageOrigin)
{
    // The toolkit keeps the renderer's clip region to itself: its bounds and
    // the areas the children invalidated stand for it.
    juce::RectangleList<int> region;
    if (dirty) {
        for (auto r : invalidated)
            region.add(r - imageOrigin);
        region.clipTo(g.getClipBounds() - imageOrigin);
    }
    juce::Rectangle<int> whole = image.getBounds();
    if ((dx != 0 || dy != 0) && !region.containsRectangle(whole)) {
        image.moveImageSection(0, 0, dx, dy, whole.getWidth(), whole.getHeight());
        juce::RectangleList<int> uncovered(whole);
        uncovered.subtract(whole.translated(-dx, -dy));
        region.add(uncovered);
    }
    region.clipTo(whole);
    if (region.getNumRectangles() > k_maxRepaintRectangles)
        region = juce::RectangleList<int>(region.getBounds());
    else
        region.consolidate();
    return region;
}
