// SVG drawings: fixtures without text, filters or CSS rendered into surfaces
// and compared with rsvg-convert's rendering of the same files; sizes, bad
// documents, resources, and documents whose entities name other files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/files/paths/path.h"
#include "../graphics_fixture.h"
#include "test_folder.h"

namespace {

// Turns the fixture folder into the short path id that the file calls take. It checks with EXPECT
// because the fatal ASSERT macros work only in functions that return void.
short fixture_path()
{
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    EXPECT_EQ(path_frompathname(fixture_folder().c_str(), &path, name), 0);
    return path;
}

// Premultiplied 8-bit components, which compare fairly at any alpha.
int premultiplied(int c, int a)
{
    // Adding 127 rounds to the nearest value: 255 at alpha 128 gives 32767 / 255 = 128. At alpha 0
    // every colour becomes 0, so colours hidden in clear pixels do not count as differences.
    return (c * a + 127) / 255;
}

struct Difference {
    double mean;      // mean absolute difference of all components
    double outliers;  // share of pixels with a component more than 48 apart
};

// Takes its size from the first surface, so the second must be at least as large. The caller
// ensures this by making the canvas the size of the reference.
Difference compare(t_jsurface *a, t_jsurface *b)
{
    long w = jgraphics_image_surface_get_width(a), h = jgraphics_image_surface_get_height(a);
    double sum = 0;
    long far = 0;
    for (long y = 0; y < h; y++)
        for (long x = 0; x < w; x++) {
            Rgba8 p = pixel_of(a, x, y), q = pixel_of(b, x, y);
            int d[4] = {premultiplied(p.r, p.a) - premultiplied(q.r, q.a), premultiplied(p.g, p.a) - premultiplied(q.g, q.a),
                        premultiplied(p.b, p.a) - premultiplied(q.b, q.a), p.a - q.a};
            int worst = 0;
            for (int v : d) {
                sum += std::abs(v);
                worst = std::max(worst, std::abs(v));
            }
            // Adds 1 for a pixel whose worst component is more than 48 off, however many of its
            // components are.
            far += worst > 48;
        }
    // The mean is over 4 components a pixel, the outliers over pixels. In a 10 by 10 image, one
    // component that is 100 off gives a mean of 0.25 and an outlier share of 0.01.
    return {sum / (4.0 * w * h), (double)far / (w * h)};
}

// Supplies the root and rootid used below, the test's own folder as a string and as a path id.
class Svg : public TestFolder {};

TEST_F(Svg, RendersLikeRsvg)
{
    // The shell's command -v fails when the program is not found, and the test is then skipped
    // rather than failed.
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "rsvg-convert is not installed (scripts/install-deps.sh installs librsvg2-bin)";
    short fixtures = fixture_path();
    for (const char *name : {"shapes", "paths", "gradients", "transforms"}) {
        std::string svgfile = std::string(name) + ".svg", pngfile = std::string(name) + ".png";
        // The reference goes into the test's folder, not beside the fixtures. The single quotes
        // keep paths with spaces in one piece.
        std::string convert = "rsvg-convert '" + fixture_folder() + "/" + svgfile + "' -o '" + root + "/" + pngfile + "'";
        ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
        t_jsurface *reference = jgraphics_image_surface_create_from_file(pngfile.c_str(), rootid);
        ASSERT_NE(reference, nullptr) << name;

        t_jsvg *svg = jsvg_create_from_file(svgfile.c_str(), fixtures);
        ASSERT_NE(svg, nullptr) << name;
        Canvas c(jgraphics_image_surface_get_width(reference), jgraphics_image_surface_get_height(reference));
        jsvg_render(svg, c.g);
        Difference d = compare(c.surface, reference);
        // The two renderers may smooth edges differently, so small differences pass: a mean under
        // 1.5 of 255, and fewer than 1 pixel in 100 far off.
        EXPECT_LT(d.mean, 1.5) << name;
        EXPECT_LT(d.outliers, 0.01) << name;
        jsvg_destroy(svg);
        jgraphics_surface_destroy(reference);
    }
}

TEST_F(Svg, RenderFollowsTheUserMatrix)
{
    t_jsvg *svg = jsvg_create_from_xmlstring(
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' fill='#00f'/></svg>");
    ASSERT_NE(svg, nullptr);
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    Canvas c(40, 40, 2.0);
    jgraphics_translate(c.g, 5, 1);
    // The drawing's origin follows the context: (5, 1) at scale 2 is (10, 2), and 10 units become
    // 20 pixels, which ends the box at (30, 22).
    jsvg_render(svg, c.g);
    EXPECT_EQ(c.painted_box(), (Box{10, 2, 30, 22}));
    EXPECT_EQ(c.at(15, 15), k_blue);
    jsvg_render(nullptr, c.g);
    jsvg_render(svg, nullptr);
    jsvg_destroy(svg);
}

TEST_F(Svg, WhatIsNoDrawing)
{
    EXPECT_EQ(jsvg_create_from_xmlstring("this is not XML"), nullptr);
    EXPECT_EQ(jsvg_create_from_xmlstring(nullptr), nullptr);
    EXPECT_EQ(jsvg_create_from_file("missing.svg", rootid), nullptr);
    t_jsvg *empty = jsvg_create_from_xmlstring("<notsvg/>");   // a document, nothing drawn
    // Preset to 5 so that the zeros below must have been written by the call.
    double w = 5, h = 5;
    jsvg_get_size(empty, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Covers a null drawing and a null height together. The call need only return.
    jsvg_get_size(nullptr, &w, nullptr);
    Canvas c;
    jsvg_render(empty, c.g);
    EXPECT_EQ(c.painted(), 0);
    jsvg_destroy(empty);
    jsvg_destroy(nullptr);
}

// An entity that a document declares in another file is not read: the file
// beside it would make the square red.
TEST_F(Svg, DocumentsDoNotReadOtherFiles)
{
    t_jsvg *svg = jsvg_create_from_file("entity.svg", fixture_path());
    Canvas c(10, 10);
    jsvg_render(svg, c.g);
    // Any result but red passes, a pixel left clear included, because only the other file could
    // supply the red.
    EXPECT_NE(c.at(5, 5), k_red);
    jsvg_destroy(svg);
}

TEST_F(Svg, ReadFromBundleResources)
{
    std::string resources = root + "/thing.zno/Contents/Resources";
    ASSERT_EQ(std::system(("mkdir -p '" + resources + "'").c_str()), 0);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(resources + "/badge.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='3'><rect width='4' height='3' fill='#0f0'/></svg>";
    t_pathobject bundle;
    ASSERT_EQ(pathobject_fromstring(&bundle, (root + "/thing.zno").c_str()), 0);
    // The name is given without its extension: badge finds badge.svg in the bundle's
    // Contents/Resources folder.
    t_jsvg *svg = jsvg_create_from_resource(&bundle, "badge");
    ASSERT_NE(svg, nullptr);
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    jsvg_destroy(svg);
    EXPECT_EQ(jsvg_create_from_resource(&bundle, "absent"), nullptr);
    EXPECT_EQ(jsvg_create_from_resource(nullptr, "badge"), nullptr);
}

}  // namespace
