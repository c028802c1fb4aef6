// The content and layer components offscreen: the grid tile's size and what
// it holds at spacings far below a pixel, the device area, the empty-patcher
// hint, the locked background, snapshots, and a buffered layer that repaints
// only the strip a scroll uncovers or paints straight where its image
// would cost more.
#include "jpatcherlib/views/editing/PatcherLayers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/kernel/containers/attr_args.h"
#include "core/sched/qelem.h"
#include "offscreen_view.h"
#include "repaint_probe.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "paint_box.h"
#include "patcher_fixtures.h"

namespace {

// A real view made offscreen and unlocked, its boxes shown or hidden for
// an unlocked view, as its lock switch will make it; zoomed at the
// component's own precision (the view's attribute holds a float).
struct EditingView : OffscreenView {
    // Sending "hidden" to each box component by hand, with no attribute changed, is what brings
    // its visibility in line with the unlocked state. The patcher is only borrowed, so the tests
    // here declare it before the view and it outlives the view.
    EditingView(t_jpatcher *p, int width, int height) : OffscreenView(p, width, height)
    {
        set_locked(false);
        for (BoxComponent *c : component().getBoxComponents())
            component().boxnotify(gensym("hidden"), c->getBox());
    }
    void set_zoom(double zoom) { component().ZoomTo(zoom); }
};

// What a 400 x 300 view shows of its content beside any scroll bars.
// (less the grid dot at the origin).
const juce::Rectangle<int> k_clearOfScrollBars(1, 1, 359, 259);

// Sets the spacing through the patcher's attribute. The tests for a spacing of 0 and of 1 put
// "gridsize" in the patcher's JSON instead, the way a file would deliver it.
void set_gridsize(t_jpatcher *p, double x, double y)
{
    double size[2] = {x, y};
    object_attr_setdouble_array(p, gensym("gridsize"), 2, size);
}

void set_colour(t_object *o, const char *name, float r, float g, float b)
{
    t_jrgba c = {r, g, b, 1};
    object_attr_setjrgba(o, gensym(name), &c);
}

// Pixels of the image within r that differ from colour c.
int pixels_other_than(const juce::Image &image, juce::Rectangle<int> r, juce::Colour c)
{
    // The comparison takes in alpha, and a point outside the image reads as transparent black, so
    // a rectangle reaching past the image's edge adds to the count when c is opaque.
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); y++)
        for (int x = r.getX(); x < r.getRight(); x++)
            if (image.getPixelAt(x, y).getARGB() != c.getARGB())
                n++;
    return n;
}

// The same colour but for the rounding of blending in two steps.
bool close(juce::Colour a, juce::Colour b)
{
    // Each channel may be off by 2 of 255. Alpha is left out, which suits opaque renders but not a
    // grid tile, where the alpha tells a dot from a gap.
    auto near = [](int x, int y) { return std::abs(x - y) <= 2; };
    return near(a.getRed(), b.getRed()) && near(a.getGreen(), b.getGreen()) && near(a.getBlue(), b.getBlue());
}

} // namespace

TEST(PatcherContentComponent, GridTilesHoldWholeCellsOfAbout512Pixels)
{
    struct Case {
        double spacing, zoom;
        int tile;
        int cells;   // in a row of the tile
    } cases[] = {{10, 1, 510, 51}, {7, 1, 511, 73}, {600, 1, 600, 1}, {2, 0.15, 512, 1707}};
    for (const Case &c : cases) {
        Patcher p;
        set_gridsize(p, c.spacing, c.spacing);
        EditingView view(p, 400, 300);
        view.set_zoom(c.zoom);
        PatcherContentComponent *content = view.component().getPatcherContentComponent();
        // Nothing has been rendered in this test, so the tile is asked for directly; the zoom and
        // spacing must be set by then, since the tile's size depends on both.
        content->makeGridBrushImageCurrent();
        ASSERT_TRUE(content->getGridBrushImage().isValid()) << c.spacing;
        EXPECT_EQ(content->getGridBrushImage().getWidth(), c.tile) << c.spacing;
        EXPECT_EQ(content->getGridBrushImage().getHeight(), c.tile) << c.spacing;
        // The correction is signed: tile width less the true width of its cells. It is 0 for
        // spacing 10, where 51 cells fill 510 pixels, and -0.1 for cells of 0.3 pixels, where 512
        // stands in for 512.1. Tiling without it would drift by that much per tile.
        EXPECT_NEAR(content->getCorrectionX(), c.tile - c.cells * c.spacing * c.zoom, 1e-9) << c.spacing;
    }
}

TEST(PatcherContentComponent, NoGridForAZeroSpacing)
{
    // Only the horizontal spacing is zero, yet both cell sizes are expected to be 0: one unusable
    // spacing turns off the grid in both directions.
    Patcher p(patcher_json({}, {}, R"(, "gridsize": [0.0, 10.0])"));
    EditingView view(p, 400, 300);
    PatcherContentComponent *content = view.component().getPatcherContentComponent();
    content->makeGridBrushImageCurrent();
    EXPECT_EQ(content->getCellWidth(), 0);
    EXPECT_EQ(content->getCellHeight(), 0);
}

TEST(PatcherContentComponent, GridLinesAndDotsSwitchWithTheViewsGrid)
{
    Patcher p;
    set_gridsize(p, 10, 10);
    set_colour((t_object *)p.get(), "editing_bgcolor", 1, 1, 1);
    EditingView view(p, 400, 300);
    PatcherContentComponent *content = view.component().getPatcherContentComponent();
    content->makeGridBrushImageCurrent();
    const juce::Image &dots = content->getGridBrushImage();
    // With a spacing of 10, (10, 10) is a crossing, (10, 5) lies on a vertical line between two
    // crossings, and (5, 5) is on neither. The middle point is therefore the one that tells lines
    // from dots.
    EXPECT_NE(dots.getPixelAt(10, 10).getAlpha(), 0);
    EXPECT_EQ(dots.getPixelAt(10, 5).getAlpha(), 0) << "dots, not lines";
    view.set_grid(true);
    // Switching the grid style changes what the tile must hold, so it is brought up to date again
    // before its pixels are read.
    content->makeGridBrushImageCurrent();
    EXPECT_NE(content->getGridBrushImage().getPixelAt(10, 5).getAlpha(), 0);
    EXPECT_EQ(content->getGridBrushImage().getPixelAt(5, 5).getAlpha(), 0);
}

TEST(PatcherContentComponent, GridDotsAndLinesLieOnTheCanvasGridWhereverTheViewScrolls)
{
    // The box at 2000, 2000 makes the content far larger than the view, which leaves room for the
    // scroll to 517, 1033 used below.
    Patcher p(patcher_json({testbox_json("a", 2000, 2000)}));
    set_gridsize(p, 10, 10);
    set_colour((t_object *)p.get(), "editing_bgcolor", 1, 1, 1);
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    // Dots and lines are drawn in different shades of the same background, dots with the stronger
    // contrast, so the expected colour depends on the style as well as on the point.
    juce::Colour white = juce::Colours::white, dot = white.contrasting(0.2f), line = white.contrasting(0.1f);
    struct Case {
        juce::Point<int> scroll;
        bool lines;
    } cases[] = {{{0, 0}, false}, {{3, 7}, false}, {{517, 1033}, false}, {{3, 7}, true}};
    for (const Case &c : cases) {
        view.set_grid(c.lines);
        pc.getViewport()->setViewPosition(c.scroll.x, c.scroll.y);
        juce::Image image = view.render(400, 300, juce::Colours::black);
        // The canvas point (x, y) shows at (x, y) less the scroll.
        for (int y = c.scroll.y + 5; y < c.scroll.y + 250; y += 5)
            for (int x = c.scroll.x + 5; x < c.scroll.x + 350; x += 5) {
                // In image coordinates the samples run from 5 to 345 across and from 5 to 245
                // down, which keeps them short of the scroll bars.
                juce::Colour seen = image.getPixelAt(x - c.scroll.x, y - c.scroll.y);
                bool onX = x % 10 == 0, onY = y % 10 == 0;
                juce::Colour want = c.lines ? (onX || onY ? line : white) : (onX && onY ? dot : white);
                ASSERT_EQ(seen.getARGB(), want.getARGB()) << "canvas " << x << ", " << y << " lines " << c.lines;
            }
    }
}

TEST(PatcherContentComponent, ASpacingFarBelowAPixelPutsOneDotInEveryPixelOfTheTile)
{
    // Zoom 0.01 with a spacing of 1 (as a file may give it): 51,200 cells a
    // row would otherwise mean billions of writes for one tile.
    Patcher p(patcher_json({}, {}, R"(, "gridsize": [1.0, 1.0])"));
    EditingView view(p, 400, 300);
    view.set_zoom(0.01);
    // Rendering makes the tile as part of painting, so this test reads it afterwards without
    // asking for it to be made.
    juce::Image image = view.render(400, 300, juce::Colours::black);
    PatcherContentComponent *content = view.component().getPatcherContentComponent();
    // A spacing of 1 at zoom 0.01 gives cells a hundredth of a pixel wide, and 51,200 of them fill
    // the 512-pixel tile exactly.
    EXPECT_NEAR(content->getCellWidth(), 0.01, 1e-12);
    const juce::Image &tile = content->getGridBrushImage();
    ASSERT_EQ(tile.getWidth(), 512);
    ASSERT_EQ(tile.getHeight(), 512);
    // A hundred cells fall into every pixel: each pixel holds one dot.
    juce::Colour dot = tile.getPixelAt(0, 0);
    // This check has to stand beside the next one: a tile left wholly blank would also be the same
    // colour throughout.
    EXPECT_GT(dot.getAlpha(), 0);
    EXPECT_EQ(pixels_other_than(tile, tile.getBounds(), dot), 0);
}

TEST(PatcherContentComponent, TheDeviceAreaIsShadedAroundAndOutlined)
{
    // A device dimension of 0 falls back to the same dimension of openrect: 300 by 0 with an open
    // size of 500 by 200 gives 300 by 200, the 500 being ignored. With both sources 0 there is no
    // area. In the last row a full device size is given, but the view is switched to presentation
    // and no shading is expected.
    struct Case {
        const char *name;
        double devicewidth, deviceheight;
        double openwidth, openheight;
        bool viewPresentation;
        juce::Rectangle<int> area;   // the editing colour; empty: no device area
    } cases[] = {
        {"width given, height from openrect", 300, 0, 500, 200, false, {0, 0, 300, 200}},
        {"both from openrect", 0, 0, 250, 150, false, {0, 0, 250, 150}},
        {"no device size", 0, 0, 0, 0, false, {}},
        {"presentation differs", 300, 200, 0, 0, true, {}},
    };
    for (const Case &c : cases) {
        Patcher p;
        set_gridsize(p, 1000, 1000);   // one grid dot, at the canvas origin
        set_colour((t_object *)p.get(), "editing_bgcolor", 1, 1, 1);
        object_attr_setfloat(p, gensym("devicewidth"), (float)c.devicewidth);
        object_attr_setfloat(p, gensym("deviceheight"), (float)c.deviceheight);
        double open[4] = {20, 20, c.openwidth, c.openheight};
        object_attr_setdouble_array(p, gensym("openrect"), 4, open);
        // The box at 600, 600 lies outside the 400 x 300 render, so it suppresses the hint without
        // adding pixels of its own. The paste leaves the dictionary with the caller, which frees
        // it.
        t_dictionary *d = dictionary_from_json(patcher_json({testbox_json("a", 600, 600)}));
        jpatcher_pastefromdictionary(p, d);   // no hint over the area
        object_free(d);
        EditingView view(p, 400, 300);
        view.set_presentation(c.viewPresentation);
        juce::Image image = view.render(400, 300, juce::Colours::black);
        juce::Colour white = juce::Colours::white, shade = white.contrasting(0.05f);
        if (c.area.isEmpty()) {
            EXPECT_EQ(pixels_other_than(image, k_clearOfScrollBars, white), 0) << c.name;
            continue;
        }
        // Shrinking the area by one pixel skips the grid dot at the origin, which would otherwise
        // be counted as a differing pixel.
        EXPECT_EQ(pixels_other_than(image, c.area.reduced(1), white), 0) << c.name;
        EXPECT_EQ(image.getPixelAt(c.area.getRight() + 5, 5).getARGB(), shade.getARGB()) << c.name;
        EXPECT_EQ(image.getPixelAt(5, c.area.getBottom() + 5).getARGB(), shade.getARGB()) << c.name;
        // getRight() is one past the area's last column, so for a width of 300 the outline is
        // expected at x = 300, just outside the area, with the lighter shade beyond it at 305.
        EXPECT_EQ(image.getPixelAt(c.area.getRight(), 5).getARGB(), white.contrasting(0.7f).getARGB()) << c.name;
    }
}

TEST(PatcherContentComponent, AnEmptyUnlockedViewAsksForADoubleClick)
{
    Patcher p;
    set_gridsize(p, 1000, 1000);   // one grid dot, at the canvas origin
    set_colour((t_object *)p.get(), "editing_bgcolor", 1, 1, 1);
    EditingView view(p, 400, 300);
    // The band covers rows 100 to 199, where the hint's text falls, and stops short of the
    // vertical scroll bar. The grid dot at the origin is outside it.
    juce::Rectangle<int> middle(0, 100, k_clearOfScrollBars.getWidth(), 100);
    EXPECT_GT(pixels_other_than(view.render(400, 300, juce::Colours::black), middle, juce::Colours::white), 500);
    view.set_locked(true);
    // A locked view paints "bgcolor" rather than "editing_bgcolor". Without making it white as
    // well, the background itself could be counted as differing pixels.
    set_colour((t_object *)p.get(), "bgcolor", 1, 1, 1);
    EXPECT_EQ(pixels_other_than(view.render(400, 300, juce::Colours::black), middle, juce::Colours::white), 0) << "locked: no hint";
    view.set_locked(false);
    t_dictionary *d = dictionary_from_json(patcher_json({testbox_json("a", 600, 600)}));
    jpatcher_pastefromdictionary(p, d);
    object_free(d);
    EXPECT_EQ(pixels_other_than(view.render(400, 300, juce::Colours::black), middle, juce::Colours::white), 0) << "one box: no hint";
}

TEST(PatcherContentComponent, TheRubberBandAndTheDropFrameLieOverTheBoxes)
{
    Patcher p(patcher_json({paintbox_json("obj-1", 10, 10, 60, 20, 0)}));
    set_gridsize(p, 1000, 1000);
    set_colour((t_object *)p.get(), "editing_bgcolor", 1, 1, 1);
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    int x0, y0, x1, y1;
    // The band is given in world pixels, not canvas units, so both corners are converted first. It
    // covers the canvas from 0, 0 to 100, 50.
    pc.canvasToWorld(0, 0, x0, y0);
    pc.canvasToWorld(100, 50, x1, y1);
    pc.setRubberBand(true, juce::Rectangle<int>(juce::Point<int>(x0, y0), juce::Point<int>(x1, y1)));
    juce::Image image = view.render(400, 300, juce::Colours::black);
    // The point 90, 40 is inside the band but clear of the box, which ends at 70, 30, so it shows
    // the band's fill over plain background.
    juce::Colour inside = image.getPixelAt(90, 40);
    EXPECT_GT(inside.getBlue(), inside.getRed()) << "light blue over white";
    // The black outline, under the half-transparent fill.
    EXPECT_LT(image.getPixelAt(50, 0).getBrightness(), inside.getBrightness() - 0.3f);
    // The band's right edge is exclusive at 100, which puts its outline in column 99.
    EXPECT_LT(image.getPixelAt(99, 25).getBrightness(), inside.getBrightness() - 0.3f);
    EXPECT_NE(image.getPixelAt(150, 40).getARGB(), inside.getARGB()) << "outside the band";
    // The band is taken away before the frame is tested, and the white at 90, 40 below confirms
    // that it leaves nothing behind.
    pc.setRubberBand(false, {});
    pc.setDragAndDropActive(true);
    image = view.render(400, 300, juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(90, 40).getARGB(), juce::Colours::white.getARGB());
    EXPECT_GT(image.getPixelAt(200, 3).getBlue(), image.getPixelAt(200, 3).getRed()) << "the frame";
    EXPECT_EQ(image.getPixelAt(200, 8).getARGB(), juce::Colours::white.getARGB()) << "6 pixels wide";
}

TEST(PatcherContentComponent, ASnapshotPaintsTheLockedBackground)
{
    Patcher p(patcher_json({testbox_json("a", 600, 400)}));
    set_colour((t_object *)p.get(), "bgcolor", 0, 0, 1);
    EditingView view(p, 400, 300);
    view.set_locked(true);
    PatcherComponent &pc = view.component();
    juce::Image whole = pc.createPatcherSnapshot(nullptr);
    // The snapshot reaches to the far corner of the box at 600, 400, which is 100 by 22, with no
    // margin added. It is larger than the 400 x 300 view, so it isn't limited to what the view
    // shows.
    EXPECT_EQ(whole.getWidth(), 700);
    EXPECT_EQ(whole.getHeight(), 422);
    EXPECT_EQ(whole.getPixelAt(5, 5).getARGB(), juce::Colours::blue.getARGB());
    // A width of 0 is enough to make the rectangle empty, although its height is 50; it is then
    // treated like the null pointer above.
    t_rect zero = {10, 10, 0, 50};
    EXPECT_EQ(pc.createPatcherSnapshot(&zero).getWidth(), 700) << "an empty rectangle means the whole";
    t_rect part = {10, 20, 30, 40};
    juce::Image image = pc.createPatcherSnapshot(&part);
    EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 30, 40));
}

TEST(PatcherLayerComponent, AScrollOfFivePixelsRepaintsOneFivePixelStrip)
{
    Patcher p(patcher_json({testbox_json("a", 10, 10), testbox_json("b", 1500, 1500)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    PatcherLayerComponent *layer = pc.getForegroundLayer();
    layer->setBufferComponentAndChildrenToImage(true);
    // The first render after buffering is turned on fills the whole image. Later regions can be
    // read as the effect of a scroll only once this has been done.
    view.render(400, 300, juce::Colours::black);
    ASSERT_TRUE(layer->getBufferedImage().isValid());
    // The image covers the viewport's visible part, without scroll bars, so the strips are worked
    // out from these sizes and not from 400 x 300.
    int vw = pc.getViewport()->getViewWidth(), vh = pc.getViewport()->getViewHeight();
    EXPECT_EQ(layer->getLastRepaintedRegion().getBounds(), juce::Rectangle<int>(0, 0, vw, vh));

    pc.getViewport()->setViewPosition(5, 0);
    view.render(400, 300, juce::Colours::black);
    // Scrolling right by 5 moves the kept pixels left by 5 and uncovers the last 5 columns, which
    // are all that is painted again.
    ASSERT_EQ(layer->getLastRepaintedRegion().getNumRectangles(), 1);
    EXPECT_EQ(layer->getLastRepaintedRegion().getBounds(), juce::Rectangle<int>(vw - 5, 0, 5, vh));

    // The horizontal position stays at 5, so only the vertical move of 5 counts and the strip lies
    // along the bottom.
    pc.getViewport()->setViewPosition(5, 5);
    view.render(400, 300, juce::Colours::black);
    EXPECT_EQ(layer->getLastRepaintedRegion().getBounds(), juce::Rectangle<int>(0, vh - 5, vw, 5));
}

TEST(PatcherLayerComponent, ABufferedLayerShowsWhatAnUnbufferedOneShows)
{
    Patcher p(patcher_json({paintbox_json("obj-1", 10, 10, 60, 20, 0), testbox_json("b", 1500, 1500)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    juce::Image plain = view.render(400, 300, juce::Colours::black);
    pc.getForegroundLayer()->setBufferComponentAndChildrenToImage(true);
    juce::Image buffered = view.render(400, 300, juce::Colours::black);
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 100; x++)
            ASSERT_TRUE(close(buffered.getPixelAt(x, y), plain.getPixelAt(x, y))) << x << "," << y;
    // Scrolled, the moved image and the new strips match a fresh paint.
    pc.getViewport()->setViewPosition(3, 2);
    // This render has to come before buffering is turned off, since it is the one that reuses the
    // moved image. The fresh one is then taken at the same scroll position.
    juce::Image scrolled = view.render(400, 300, juce::Colours::black);
    pc.getForegroundLayer()->setBufferComponentAndChildrenToImage(false);
    juce::Image fresh = view.render(400, 300, juce::Colours::black);
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 7)
            ASSERT_TRUE(close(scrolled.getPixelAt(x, y), fresh.getPixelAt(x, y))) << x << "," << y;
}

TEST(PatcherLayerComponent, ManyChangesRepaintTheirBoundingBox)
{
    // Up to 19 separate rectangles are repainted one by one; the twentieth makes the layer repaint
    // their common bounding box instead.
    struct Case {
        int changes;
        int rectangles;
    } cases[] = {{3, 3}, {19, 19}, {20, 1}};
    for (const Case &c : cases) {
        Patcher p;
        EditingView view(p, 400, 300);
        PatcherComponent &pc = view.component();
        PatcherLayerComponent *layer = pc.getForegroundLayer();
        layer->setBufferComponentAndChildrenToImage(true);
        // This clears the first full repaint, so that the next render's region holds only the
        // squares marked below.
        view.render(400, 300, juce::Colours::black);
        // Squares of 5 pixels on a diagonal, none touching another.
        for (int i = 0; i < c.changes; i++) {
            int x, y;
            // The squares are placed in canvas units and converted, because the layer's own origin
            // need not be the canvas origin.
            pc.canvasToComponentPosition(layer, i * 11, i * 11, x, y);
            layer->repaint(x, y, 5, 5);
        }
        view.render(400, 300, juce::Colours::black);
        const juce::RectangleList<int> &region = layer->getLastRepaintedRegion();
        EXPECT_EQ(region.getNumRectangles(), c.rectangles) << c.changes;
        // The last square starts at (changes - 1) * 11 and is 5 wide, so 3 changes reach 27, 19
        // reach 203 and 20 reach 214, which still fits in the visible height. The bounds are the
        // same whether or not the rectangles were merged.
        int far = (c.changes - 1) * 11 + 5;
        EXPECT_EQ(region.getBounds(), juce::Rectangle<int>(0, 0, far, far)) << c.changes;
    }
}

TEST(PatcherLayerComponent, AChangeOverMostOfTheImageIsPaintedStraightAndTheImageMadeAnewAfter)
{
    // The big box has 66,000 pixels, against roughly 93,000 in the visible area, while the small
    // one has 400. They don't overlap, so repainting one doesn't involve the other.
    Patcher p(patcher_json({paintbox_json("big", 10, 10, 300, 220), paintbox_json("small", 330, 10, 20, 20)}));
    EditingView view(p, 400, 300);
    PatcherComponent &pc = view.component();
    PatcherLayerComponent *layer = pc.getForegroundLayer();
    juce::Image plain = view.render(400, 300, juce::Colours::black);
    layer->setBufferComponentAndChildrenToImage(true);
    view.render(400, 300, juce::Colours::black);
    // The bounds are copied while the image is known to exist, for comparison after it has been
    // made anew.
    juce::Rectangle<int> whole = layer->getBufferedImage().getBounds();
    auto shows_plain = [&](const juce::Image &image) {
        // Samples every third pixel in both directions and reports the first point that differs
        // from the unbuffered render.
        for (int y = 0; y < 300; y += 3)
            for (int x = 0; x < 400; x += 3)
                if (!close(image.getPixelAt(x, y), plain.getPixelAt(x, y)))
                    return ::testing::AssertionFailure() << x << "," << y;
        return ::testing::AssertionSuccess();
    };
    auto *big = (PaintBox *)box_with_id(p, "big");
    auto *small = (PaintBox *)box_with_id(p, "small");

    // The big box covers more than half the image: painted straight, the
    // image left for the next paint to make anew.
    pc.boxComponentFromBox(&big->box)->repaint();
    EXPECT_TRUE(shows_plain(view.render(400, 300, juce::Colours::black)));
    // An empty region means that nothing went through the image in that paint. The view must look
    // right all the same, both here and in the next render, which repaints the image in full.
    EXPECT_TRUE(layer->getLastRepaintedRegion().isEmpty());
    EXPECT_TRUE(shows_plain(view.render(400, 300, juce::Colours::black)));
    EXPECT_EQ(layer->getLastRepaintedRegion().getBounds(), whole);

    // The small one goes through the image, repainting its own area only.
    BoxComponent *c = pc.boxComponentFromBox(&small->box);
    // This relies on the render just before having left a complete image; otherwise the region
    // would be the whole image and not the small box's area.
    c->repaint();
    EXPECT_TRUE(shows_plain(view.render(400, 300, juce::Colours::black)));
    // (The image's top-left is the view's, at the component's.)
    EXPECT_EQ(layer->getLastRepaintedRegion().getBounds(), pc.getLocalArea(c, c->getLocalBounds()));
}


// A layer that weighs its image against its children: a few small children
// are painted straight and no image is kept; children enough to cost more
// than the image's copy go through it. Either way the view shows what an
// unbuffered layer shows.
TEST(PatcherLayerComponent, AWeighingLayerUsesItsImageOnlyWhereThatCostsLess)
{
    struct Case {
        int boxes;
        bool imageKept;
    } const cases[] = {{2, false}, {300, true}};
    for (const Case &c : cases) {
        std::vector<std::string> boxes;
        // The boxes are shifted by at most 6 pixels across and 4 down, so they lie almost on top
        // of each other. The painting cost grows with their number while the area covered stays
        // nearly the same.
        for (int i = 0; i < c.boxes; i++)
            boxes.push_back(paintbox_json("obj-" + std::to_string(i + 1), 10 + i % 7, 10 + i % 5, 300, 220));
        Patcher p(patcher_json(boxes));
        EditingView view(p, 400, 300);
        PatcherLayerComponent *layer = view.component().getForegroundLayer();
        juce::Image plain = view.render(400, 300, juce::Colours::black);
        layer->setBufferComponentAndChildrenToImage(true);
        // Weighing is a separate switch on top of buffering. The earlier tests leave it alone, and
        // there the layer keeps an image even with only one or two boxes.
        layer->setPaintsStraightWhenCheaper(true);
        juce::Image weighed = view.render(400, 300, juce::Colours::black);
        EXPECT_EQ(layer->getBufferedImage().isValid(), c.imageKept) << c.boxes;
        for (int y = 0; y < 300; y += 5)
            for (int x = 0; x < 400; x += 5)
                ASSERT_TRUE(close(weighed.getPixelAt(x, y), plain.getPixelAt(x, y))) << c.boxes << ": " << x << "," << y;
    }
}
