// The table component's painting, checked pixel by pixel on snapshots of
// its row backgrounds, cells and empty area painted over a grey ground.
#include "jpatcherlib/views/dataview/DataViewComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "table_fixture.h"

namespace {

// Opaque mid-grey: a probe that reads it back exactly proves that nothing was painted there, and
// translucent colours blend over it to a known result.
const juce::Colour k_ground(0xff808080);
const juce::Colour k_red(0xffff0000);
const juce::Colour k_blue(0xff0000ff);
const juce::Colour k_green(0xff00ff00);

// Runs the paint callback at once, before returning, so the tests' lambdas may capture their
// locals by reference. The image starts at 0,0, so probe coordinates are relative to the row, cell
// or area painted.
juce::Image snapshot(int width, int height, const std::function<void(juce::Graphics &)> &paint)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(k_ground);
    paint(g);
    return image;
}

void set_colour(void (*set)(t_jdataview *, t_jrgba *), t_jdataview *dv, juce::Colour c)
{
    // Components go over as floats from 0 to 1 in the order red, green, blue, alpha: k_red becomes
    // 1, 0, 0, 1.
    t_jrgba rgba = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
    set(dv, &rgba);
}

// A blend as the toolkit rounds it: within one step of each component.
::testing::AssertionResult near(juce::Colour actual, juce::Colour expected)
{
    auto close = [](juce::uint8 a, juce::uint8 b) { return std::abs((int)a - (int)b) <= 1; };
    if (close(actual.getRed(), expected.getRed()) && close(actual.getGreen(), expected.getGreen()) &&
        close(actual.getBlue(), expected.getBlue()) && close(actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " is not " << expected.toDisplayString(true);
}

// Black at a fifth darkens what lies below to about 80%: the grey 128 becomes about 102, a full
// red about 204.
const juce::Colour k_grid = juce::Colours::black.withAlpha(0.2f);

// The leftmost column holding a dark pixel, or -1.
int first_ink(const juce::Image &image)
{
    // Columns are the outer loop, so the first hit is the leftmost whatever its height. The limit
    // of 0.3 lies below the ground (about 0.5) and a grid line over it (about 0.4), so neither
    // counts as ink and only the text can.
    for (int x = 0; x < image.getWidth(); x++)
        for (int y = 0; y < image.getHeight(); y++)
            if (image.getPixelAt(x, y).getBrightness() < 0.3f)
                return x;
    return -1;
}

TEST(DataViewPainting, RowBandsInsetsSelectionAndCellColours)
{
    struct Probe {
        int x, y;
        juce::Colour expected;
    };
    // One row painted in a table of its own: the setup changes the model before the view is made,
    // and the probes are then compared exactly, with no blending tolerance.
    struct Case {
        const char *what;
        const char *client;
        std::function<void(t_jdataview *)> setup;
        bool selected;
        std::vector<Probe> probes;
    };
    const juce::Colour white = juce::Colours::white;
    const Case cases[] = {
        {"insets 1 and 1: a 16-pixel band with white lines", "zuntableclient",
         [](t_jdataview *dv) {
             // The row is 18 high, so insets of 1 and 1 leave 18 - 2 = 16 pixels, y 1 to 16. The
             // probes sit on both sides of each edge: 0 and 17 white, 1 and 16 red.
             set_colour(jdataview_setrowcolor1, dv, k_red);
             jdataview_setrowinset(dv, 1, 1);
         },
         false, {{5, 0, white}, {5, 1, k_red}, {5, 16, k_red}, {5, 17, white}}},
        {"a selected row has no white lines", "zuntableclient",
         [](t_jdataview *dv) {
             // The same insets as above, but the lines at y 0 and 17 must show the ground, which
             // tells "not painted" from "painted white".
             set_colour(jdataview_setselectcolor, dv, k_blue);
             jdataview_setrowinset(dv, 1, 1);
         },
         true, {{5, 0, k_ground}, {5, 1, k_blue}, {5, 16, k_blue}, {5, 17, k_ground}}},
        {"the default selection colour is transparent", "zuntableclient", [](t_jdataview *) {}, true,
         {{5, 5, k_ground}, {150, 10, k_ground}}},
        {"per-cell colours win over gradients; the rest takes the row colour", "zuntablecolours",
         [](t_jdataview *dv) {
             // Column "a" covers x 0 to 99, so x 10 takes the client's green near the top and the
             // bottom alike, where a gradient would differ. x 250 is right of the column and shows
             // the row colour.
             set_colour(jdataview_setrowcolor1, dv, k_red);
             jdataview_setusegradient(dv, 1);
         },
         false, {{10, 2, k_green}, {10, 15, k_green}, {250, 9, k_red}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Table t(k.client);
        // Opaque green, set in every case. The cases with "zuntableclient" expect none of it, so a
        // green pixel there would mean the colour was used for the wrong client.
        t.client()->cellcolour = {0, 1, 0, 1};
        t.column("a", 100);
        TRow r{"x"};
        t.add(&r);
        k.setup(t);
        DataViewComponent &v = t.view();
        juce::Image image = snapshot(300, 18, [&](juce::Graphics &g) { v.paintRowBackground(g, 0, 300, 18, k.selected); });
        for (const Probe &p : k.probes)
            EXPECT_EQ(image.getPixelAt(p.x, p.y).getARGB(), p.expected.getARGB()) << "at " << p.x << "," << p.y;
    }
}

TEST(DataViewPainting, AGradientBlendsDownTheRowWhateverItsParity)
{
    Table t;
    t.column("a", 100);
    TRow r0{"x"}, r1{"y"};
    t.add(&r0);
    t.add(&r1);
    set_colour(jdataview_setrowcolor1, t, k_red);
    set_colour(jdataview_setrowcolor2, t, k_blue);
    jdataview_setusegradient(t, 1);
    DataViewComponent &v = t.view();
    // Plain stripes would make row 0 red and row 1 blue throughout. Both rows must instead run
    // from red at the top to blue at the bottom; the limit of 200 allows the end pixels to be
    // slightly mixed.
    for (int row : {0, 1}) {
        juce::Image image = snapshot(50, 18, [&](juce::Graphics &g) { v.paintRowBackground(g, row, 50, 18, false); });
        EXPECT_GT(image.getPixelAt(5, 0).getRed(), 200) << row;
        EXPECT_GT(image.getPixelAt(5, 17).getBlue(), 200) << row;
    }
}

TEST(DataViewPainting, CellsKeepTheirGridLineAndIndentedTextStartsFurtherIn)
{
    Table t;
    t_jcolumn *c = t.column("a", 100);
    jcolumn_setindentspacing(c, 10);
    // Both rows have the same text, so the distance between their first dark columns is the indent
    // alone: one level of 10 pixels.
    TRow plain{"HHH"}, indented{"HHH"};
    indented.indent = 1;
    t.add(&plain);
    t.add(&indented);
    DataViewComponent &v = t.view();
    int id = (int)c->id;
    // Row 5 has no row: the text query fails, the grid line stays.
    juce::Image failed = snapshot(100, 18, [&](juce::Graphics &g) { v.paintCell(g, 5, id, 100, 18, false); });
    // The grid line is the last column of the 100-pixel cell, x 99. It is a blend, hence the
    // tolerance, while the untouched middle is compared exactly.
    EXPECT_TRUE(near(failed.getPixelAt(99, 9), k_ground.overlaidWith(k_grid)));
    EXPECT_EQ(failed.getPixelAt(50, 9).getARGB(), k_ground.getARGB());
    EXPECT_EQ(first_ink(failed), -1);
    juce::Image at0 = snapshot(100, 18, [&](juce::Graphics &g) { v.paintCell(g, 0, id, 100, 18, false); });
    juce::Image at10 = snapshot(100, 18, [&](juce::Graphics &g) { v.paintCell(g, 1, id, 100, 18, false); });
    int x0 = first_ink(at0);
    // The range leaves room for the blank space a font puts before the "H". The second check is
    // relative to x0, so that space cancels out.
    EXPECT_GE(x0, 4) << "text starts 4 pixels in";
    EXPECT_LE(x0, 6);
    EXPECT_EQ(first_ink(at10), x0 + 10) << "an indent of 10 starts it at 14";
    jdataview_setdrawgrid(t, 0);
    juce::Image nogrid = snapshot(100, 18, [&](juce::Graphics &g) { v.paintCell(g, 5, id, 100, 18, false); });
    EXPECT_EQ(nogrid.getPixelAt(99, 9).getARGB(), k_ground.getARGB());
}

TEST(DataViewPainting, TheEmptyAreaHasStripesFromTheTopAndGridLinesOfColumnsInView)
{
    Table t;
    t.column("a", 60);
    t.column("b", 500);
    set_colour(jdataview_setrowcolor1, t, k_red);
    set_colour(jdataview_setrowcolor2, t, k_blue);
    DataViewComponent &v = t.view(nullptr, 300, 200);
    juce::Image image = snapshot(200, 60, [&](juce::Graphics &g) { v.paintBackground(g, 0, 0, 200, 60); });
    // No rows were added, so the stripes start at y 0. The probes at 5, 25 and 40 fit bands of 18:
    // 0 to 17 red, 18 to 35 blue, 36 to 53 red.
    EXPECT_EQ(image.getPixelAt(30, 5).getARGB(), k_red.getARGB());
    EXPECT_EQ(image.getPixelAt(30, 25).getARGB(), k_blue.getARGB());
    EXPECT_EQ(image.getPixelAt(30, 40).getARGB(), k_red.getARGB());
    // Column "a" ends at 60: a line at 59; "b" ends beyond the area: none.
    EXPECT_TRUE(near(image.getPixelAt(59, 5), k_red.overlaidWith(k_grid)));
    // Stops at the first wrong pixel, so a misplaced band gives one failure instead of up to 139.
    for (int x = 61; x < 200; x++)
        ASSERT_EQ(image.getPixelAt(x, 5).getARGB(), k_red.getARGB()) << x;
}

} // namespace
