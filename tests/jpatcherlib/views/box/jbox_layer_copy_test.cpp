// Copying finished layer images by pieces: whatever a layer holds (opaque
// fills with soft edges, a sparse frame, soft shapes, nothing, scattered
// dots), the copy leaves exactly the pixels that copying the whole image
// leaves, over a half-transparent background, at a fractional origin and
// at less than full opacity; and the cheap copy is taken where it pays.
// Pieces filled by colour leave those pixels too where no colour gives a
// pixel's value, onto RGB and ARGB targets and through a Graphics that
// scales.
#include "jpatcherlib/views/box/jbox_layer_internal.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <functional>

#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

namespace {

constexpr int k_width = 46, k_height = 26;

void fill_rect(t_jgraphics *g, double r, double gr, double b, double a, double x, double y, double w, double h)
{
    jgraphics_set_source_rgba(g, r, gr, b, a);
    jgraphics_rectangle(g, x, y, w, h);
    jgraphics_fill(g);
}

// A layer record over a new image with the figure drawn in it.
struct Layer {
    t_boxlayer layer{};
    explicit Layer(const std::function<void(t_jgraphics *)> &figure)
    {
        layer.surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, k_width, k_height);
        t_jgraphics *g = jgraphics_create(layer.surface);
        figure(g);
        jgraphics_destroy(g);
    }
    ~Layer()
    {
        boxlayer_forget_pieces(&layer);
        jgraphics_surface_destroy(layer.surface);
    }
};

// The layer copied at a fractional origin over a half-transparent
// background at the opacity given, whole or as the layer chose.
juce::Image copied(t_boxlayer &layer, double opacity, bool as_chosen)
{
    t_jsurface *target = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 80, 60);
    t_jgraphics *g = jgraphics_create(target);
    fill_rect(g, 0.2, 0.4, 0.6, 0.5, 0, 0, 40, 60);
    fill_rect(g, 0.9, 0.8, 0.1, 1, 40, 0, 40, 60);
    jgraphics_set_source_rgba(g, 0, 0, 0, opacity);
    jgraphics_translate(g, 20.4, 17.6);
    if (as_chosen)
        boxlayer_copy_image(&layer, g);
    else
        jgraphics_image_surface_draw_fast(g, layer.surface);
    jgraphics_destroy(g);
    juce::Image image = jgraphics_image_surface_get_juce_image(target).createCopy();
    jgraphics_surface_destroy(target);
    return image;
}

struct Case {
    const char *name;
    std::function<void(t_jgraphics *)> figure;
    bool by_pieces;   // the cheap copy pays
};

TEST(BoxLayerPieces, CopiesLeaveThePixelsOfTheWholeImage)
{
    const Case cases[] = {
        {"halves with a soft edge",
         [](t_jgraphics *g) {
             fill_rect(g, 1, 0, 0, 1, 0, 0, 20, 26);
             fill_rect(g, 0, 1, 0, 1, 20, 0, 25.7, 26);
         },
         true},
        {"frame and ports",
         [](t_jgraphics *g) {
             jgraphics_set_source_rgba(g, 0.57, 0.57, 0.57, 1);
             jgraphics_set_line_width(g, 1);
             jgraphics_rectangle(g, 3.5, 3.5, 39, 19);
             jgraphics_stroke(g);
             fill_rect(g, 0, 0, 0, 0.6, 3, 3, 7, 2.5);
             fill_rect(g, 0, 0, 0, 1, 3, 21, 7, 2);
         },
         true},
        {"a soft disc",
         [](t_jgraphics *g) {
             jgraphics_set_source_rgba(g, 0.1, 0.3, 0.9, 0.8);
             jgraphics_ellipse(g, 2.3, 1.7, 40, 22);
             jgraphics_fill(g);
         },
         false},
        {"nothing", [](t_jgraphics *) {}, true},
        {"scattered dots",
         [](t_jgraphics *g) {
             for (int i = 0; i < 12; i++)
                 fill_rect(g, 0, 0, 1, 1, 3 * i + 1, 2 * i + 1, 1, 1);
         },
         false},
    };
    for (const Case &c : cases) {
        Layer l(c.figure);
        juce::Image whole[] = {copied(l.layer, 1, false), copied(l.layer, 0.4, false)};
        boxlayer_choose_copy(&l.layer);
        EXPECT_EQ(l.layer.pieces != nullptr, c.by_pieces) << c.name;
        if (!l.layer.pieces)
            continue;
        juce::Image pieces[] = {copied(l.layer, 1, true), copied(l.layer, 0.4, true)};
        for (int i = 0; i < 2; i++) {
            int differing = 0;
            for (int y = 0; y < whole[i].getHeight(); y++)
                for (int x = 0; x < whole[i].getWidth(); x++)
                    differing += whole[i].getPixelAt(x, y) != pieces[i].getPixelAt(x, y);
            EXPECT_EQ(differing, 0) << c.name << (i ? ", translucent" : "");
        }
    }
}

// The layer copied, whole or as it chose, at a whole-pixel origin into a
// target of the format painted half white, half grey, through a Graphics
// scaled by scale (the way a component's Graphics reaches a context).
juce::Image copied_into(t_boxlayer &layer, juce::Image::PixelFormat format, float scale, bool as_chosen)
{
    juce::Image target(format, 90, 70, true);
    juce::Graphics graphics(target);
    graphics.fillAll(juce::Colours::white);
    graphics.setColour(juce::Colour(0xff808080));
    graphics.fillRect(0, 0, 30, 70);
    graphics.addTransform(juce::AffineTransform::scale(scale));
    t_jgraphics *g = jgraphics_create_internal(graphics, juce::AffineTransform::translation(5, 4), 60, 40);
    if (as_chosen)
        boxlayer_copy_image(&layer, g);
    else
        jgraphics_image_surface_draw_fast(g, layer.surface);
    jgraphics_destroy(g);
    return target;
}

TEST(BoxLayerPieces, FilledPiecesLeaveTheWholeImagesPixelsOnEveryTarget)
{
    // An opaque band, a frame of soft edges, and a block of pixels that no
    // colour premultiplies to (alpha 253 with red 253, as the toolkit leaves
    // at the far edge of a fill: a colour's red at that alpha comes to 252
    // at most), which a fill would get wrong.
    Layer l([](t_jgraphics *g) {
        fill_rect(g, 0.9, 0.2, 0.1, 1, 2, 2, 30, 10);
        jgraphics_set_source_rgba(g, 0.1, 0.5, 0.3, 1);
        jgraphics_set_line_width(g, 1);
        jgraphics_rectangle(g, 3.5, 14.5, 38, 9);
        jgraphics_stroke(g);
    });
    {
        juce::Image image = jgraphics_image_surface_get_juce_image(l.layer.surface);
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        for (int y = 3; y < 9; y++)
            for (int x = 36; x < 44; x++)
                *(juce::PixelARGB *)pixels.getPixelPointer(x, y) = juce::PixelARGB(253, 253, 0, 0);
    }
    boxlayer_choose_copy(&l.layer);
    ASSERT_NE(l.layer.pieces, nullptr);
    struct Case {
        juce::Image::PixelFormat format;
        float scale;
    };
    for (Case c : {Case{juce::Image::ARGB, 1}, Case{juce::Image::RGB, 1}, Case{juce::Image::ARGB, 1.5f},
                   Case{juce::Image::RGB, 2.25f}}) {
        juce::Image whole = copied_into(l.layer, c.format, c.scale, false);
        juce::Image pieces = copied_into(l.layer, c.format, c.scale, true);
        int differing = 0;
        for (int y = 0; y < whole.getHeight(); y++)
            for (int x = 0; x < whole.getWidth(); x++)
                differing += whole.getPixelAt(x, y) != pieces.getPixelAt(x, y);
        EXPECT_EQ(differing, 0) << "format " << c.format << ", scale " << c.scale;
    }
}

} // namespace
