// The sketch's text: the font settings, the pen after each alignment, the
// width measured, a name the font configuration does not have, and the
// pixels a text leaves in the image against a reviewed picture.
#include <gtest/gtest.h>

#include <cmath>

#include "console_capture.h"
#include "core/files/paths/path.h"
#include "gui_session.h"
#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "sketch_fixture.h"

namespace {

// A 2-D sketch of logical pixels whose world x is (pixel - 64) / 64.
class TextSketch : public Sketch {
public:
    // The sketch is built supersampled and then switched by a message, which rebuilds the image at
    // 128 x 64. One image pixel is then one logical pixel, so text widths and pen positions can be
    // compared without a factor of two.
    explicit TextSketch(bool supersampled = false) : Sketch({L(128), L(64)})
    {
        if (!supersampled)
            send("fsaa", {L(0)});
    }
    // The pen is kept in world coordinates, while text widths are in pixels. Sending it through
    // worldtoscreen puts both in the same unit; the first value of the answer is x.
    double pen_pixel_x() const { return query("worldtoscreen", {F(get()->pen[0]), F(get()->pen[1])})[0]; }
    long measured(const char *text) const { return (long)query("gettextinfo", {S(text)})[0]; }
    // Red stands in for darkness: the background has red 255, and the colours used for text here
    // have red 0. An edge pixel that the text covers by less than about half stays above 128 and
    // is not counted.
    long dark_pixels() const
    {
        long n = 0;
        t_sketch_native_image *im = image();
        for (long y = 0; y < sketch_native_image_getheight(im); y++)
            for (long x = 0; x < sketch_native_image_getwidth(im); x++)
                n += rgba(x, y)[0] < 128;
        return n;
    }
};

} // namespace

TEST(SketchText, FontSettings)
{
    Sketch s;
    EXPECT_EQ(s->font, gensym("Geneva"));
    s.send("font", {S("Liberation Serif")});
    EXPECT_EQ(s->font, gensym("Liberation Serif"));
    s.send("font", {S("Sans Serif")});
    EXPECT_EQ(s->font, gensym("Geneva")) << "stored by the old name the font aliases map";
    // Each setting sent without an argument returns to its default: Geneva for the font and,
    // below, 9 for the size.
    s.send("font");
    EXPECT_EQ(s->font, gensym("Geneva"));
    s.send("fontsize", {F(14.5f)});
    EXPECT_FLOAT_EQ(s->fontsize, 14.5f);
    s.send("fontsize");
    EXPECT_FLOAT_EQ(s->fontsize, 9);
    // The first word sets the horizontal alignment and the second the vertical one, so one word
    // alone changes only the first.
    s.send("textalign", {S("center")});
    EXPECT_EQ(s->textalign_h, gensym("center"));
    EXPECT_EQ(s->textalign_v, gensym("bottom")) << "a missing word keeps its value";
    s.send("textalign", {S("right"), S("top")});
    EXPECT_EQ(s->textalign_v, gensym("top"));
}

TEST(SketchText, ThePenAdvancesByTheWidthOnlyWhenLeftAligned)
{
    TextSketch s;
    s.send("fontsize", {L(16)});
    long w = s.measured("Hello");
    EXPECT_GT(w, 20);
    std::vector<double> info = s.query("gettextinfo", {S("Hello")});
    EXPECT_EQ(info, (std::vector<double>{(double)w, 16})) << "the width and the size";
    // A word that is no alignment behaves like "left", so the pen moves by the full width for
    // "anything" as well.
    struct Case {
        const char *align;
        long advance;
    } cases[] = {{"left", w}, {"center", 0}, {"right", 0}, {"anything", w}};
    for (const Case &c : cases) {
        // The pen is put back in every round because the round before may have moved it. The
        // position is read only after the alignment is set, so the difference is due to the text
        // alone.
        s.send("moveto", {F(-0.5f), L(0), L(0)});
        s.send("textalign", {S(c.align)});
        double before = s.pen_pixel_x();
        s.send("text", {S("Hello")});
        EXPECT_NEAR(s.pen_pixel_x() - before, c.advance, 0.01) << c.align;
    }
    // At size 16 the letters are measured at 32 and the result is halved. That need not equal the
    // width measured at 16 exactly, hence the allowance of two pixels.
    TextSketch big(true);
    big.send("fontsize", {L(16)});
    EXPECT_NEAR(big.measured("Hello"), w, 2) << "supersampled: measured at twice the size, halved";
}

TEST(SketchText, ANameTheConfigurationOnlySubstitutesIsNotFound)
{
    TextSketch s;
    s.send("font", {S("No Such Face Anywhere")});
    // The capture starts after the font message, so the line it holds was posted by the measuring:
    // that is when the name is looked up.
    ConsoleCapture cap;
    EXPECT_EQ(s.measured("Hello"), 2) << "no font: the margin alone";
    EXPECT_TRUE(cap.contains(1, "atsufont_new: ATSUFindFontFromName failed"));
    s.send("moveto", {F(-0.5f)});
    double before = s.pen_pixel_x();
    // Drawing uses the same width as measuring, so the pen moves by the margin of 2 pixels even
    // though no letter appears.
    s.send("text", {S("Hello")});
    EXPECT_EQ(s.dark_pixels(), 0) << "nothing drawn";
    EXPECT_NEAR(s.pen_pixel_x() - before, 2, 0.01) << "the pen still advances";
    TextSketch ss(true);
    ss.send("font", {S("No Such Face Anywhere")});
    EXPECT_EQ((long)ss.query("gettextinfo", {S("x")})[0], 2) << "4 supersampled, halved";

    // A fresh capture, so the failed lookups above are not counted against the empty name.
    ConsoleCapture quiet;
    s.send("font", {S("")});
    EXPECT_EQ(s.measured("Hello"), 2);
    EXPECT_EQ(quiet.count(1), 0u) << "an empty name posts nothing";
}

TEST(SketchText, TextIsDrawnIntoThePixelsAsReviewed)
{
    // Two texts cover both halves of the settings: the first with the default alignment and a font
    // asked for by its own name, the second centred below its point in a font reached through an
    // alias.
    TextSketch s;
    s.send("glcolor", {L(0), L(0), F(0.6f)});
    s.send("fontsize", {L(14)});
    s.send("font", {S("Liberation Sans")});
    s.send("moveto", {F(-0.9f), F(0.3f)});
    s.send("text", {S("Zun sketch")});
    s.send("textalign", {S("center"), S("top")});
    s.send("font", {S("Sans Serif")});
    s.send("moveto", {L(0), F(-0.2f)});
    s.send("text", {S("centred, top")});
    // A blank image fails here with a plain count, before any picture is written or compared.
    ASSERT_GT(s.dark_pixels(), 100);

    // Written as PNG for review, and compared with the reviewed picture.
    const std::string name = "sketch_text";
    // The surface is described by the sketch's own buffer and row stride. The stride has to be
    // passed on, since a row can be longer than its pixels.
    t_sketch_native_image *im = s.image();
    t_jsurface *surface = jgraphics_image_surface_create_for_data(
        (unsigned char *)sketch_native_image_getdata(im), JGRAPHICS_FORMAT_ARGB32, sketch_native_image_getwidth(im),
        sketch_native_image_getheight(im), sketch_native_image_getrowstride(im), nullptr, nullptr);
    ASSERT_NE(surface, nullptr);
    std::string dir = zun_test::gui_work_dir(name);
    char folder_name[MAX_FILENAME_CHARS];
    short folder = 0;
    // The PNG writer takes a path identifier and a file name and not a full path, so the work
    // folder is turned into an identifier first.
    ASSERT_EQ(path_frompathname(dir.c_str(), &folder, folder_name), 0);
    ASSERT_EQ(jgraphics_image_surface_writepng(surface, "actual.png", folder, 0), 0);
    jgraphics_surface_destroy(surface);
    zun_test::publish_picture(name, "actual.png");
    EXPECT_TRUE(zun_test::matches_reference(name, 0.005, "10%"));
}
