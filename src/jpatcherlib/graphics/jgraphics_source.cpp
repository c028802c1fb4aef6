// The source of a drawing context: patterns, solid colours through the
// colour transform, surfaces, and the shared patterns that live for the
// whole run.
#include "jpatcherlib/graphics/jgraphics_context.h"

#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_pattern.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// The shared patterns: entry 0 repeats an 8 x 8 one-pixel checkerboard
// (white where x + y is odd). Built on the main thread on first use.
static t_jpattern *s_shared_patterns[1];

void jgraphics_init(void)
{
    // A filled entry means the pattern is already built, so every caller that may be the first can
    // call this freely.
    if (s_shared_patterns[0])
        return;
    t_jsurface *board = jgraphics_image_surface_create(JGRAPHICS_FORMAT_RGB24, 8, 8);
    // With no surface the entry stays null, and the next call tries again.
    if (!board)
        return;
    for (long y = 0; y < 8; y++)
        for (long x = 0; x < 8; x++) {
            double v = (x + y) % 2;
            jgraphics_image_surface_set_pixel(board, x, y, {v, v, v, 1});
        }
    s_shared_patterns[0] = jgraphics_pattern_create_for_surface(board);
    // The pattern holds its own reference to the board, so this drops just the creation reference
    // and the pixels live on with the pattern.
    jgraphics_surface_destroy(board);
}

// Fills without a source use the Graphics' own colour: the last solid one.
static void clear_brush(t_jgraphics *g)
{
    if (juce::Graphics *graphics = jgraphics_graphics(g))
        graphics->setColour(g->state->color);
}

void jgraphics_set_source(t_jgraphics *g, t_jpattern *source)
{
    // Setting the current source again returns before anything changes, pattern_space included.
    t_jgraphics_state &st = *g->state;
    if (source == st.source)
        return;
    clear_brush(g);
    // adoptSource takes over the reference it is given, so one is added here and the caller keeps
    // its own.
    st.adoptSource(jgraphics_pattern_reference(source));
    // A copy of the user matrix as it is now: later matrix calls on the context leave it as it
    // was.
    st.pattern_space = st.user_to_device;
}

void jgraphics_apply_color_transform(t_jgraphics *g, double *red, double *green, double *blue, double *alpha)
{
    // Scales first, then offsets: 0.5 with scale 2 and offset 0.1 gives 1.1.
    const t_jcolortransform &t = g->state->color_transform;
    *red = *red * t.red_scale + t.red_offset;
    *green = *green * t.green_scale + t.green_offset;
    *blue = *blue * t.blue_scale + t.blue_offset;
    *alpha = *alpha * t.alpha_scale + t.alpha_offset;
}

void jgraphics_set_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha)
{
    t_jgraphics_state &st = *g->state;
    // The transform acts when a colour is set, so changing it later does not touch the source
    // already in place.
    jgraphics_apply_color_transform(g, &red, &green, &blue, &alpha);
    st.color = juce_color_from_doubles(red, green, blue, alpha);
    // Must follow the assignment to st.color, which clear_brush reads.
    clear_brush(g);
    // The new pattern's single reference passes to the state, so there is no destroy here, unlike
    // in jgraphics_set_source_surface.
    st.adoptSource(jgraphics_pattern_create_rgba(red, green, blue, alpha));
}

void jgraphics_set_source_rgb(t_jgraphics *g, double red, double green, double blue)
{
    jgraphics_set_source_rgba(g, red, green, blue, 1.0);
}

void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *rgba)
{
    if (g && rgba)
        jgraphics_set_source_rgba(g, rgba->red, rgba->green, rgba->blue, rgba->alpha);
}

void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *s)
{
    // The creation reference is dropped once jgraphics_set_source has added the state's own, which
    // leaves the state as the pattern's holder.
    t_jpattern *p = jgraphics_pattern_create_for_surface(s);
    jgraphics_set_source(g, p);
    jgraphics_pattern_destroy(p);
}

void jgraphics_set_source_shared(t_jgraphics *g, long index)
{
    // Any other index leaves the current source in place.
    if (index != 0)
        return;
    jgraphics_init();
    jgraphics_set_source(g, s_shared_patterns[0]);
}

void jgraphics_scale_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha)
{
    // Factors accumulate, so scaling by 0.5 twice gives 0.25. The offsets are left alone.
    t_jcolortransform &t = g->state->color_transform;
    t.red_scale *= red;
    t.green_scale *= green;
    t.blue_scale *= blue;
    t.alpha_scale *= alpha;
}

void jgraphics_translate_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha)
{
    // Offsets add up and are not multiplied by the scales, so the order of scale and translate
    // calls makes no difference.
    t_jcolortransform &t = g->state->color_transform;
    t.red_offset += red;
    t.green_offset += green;
    t.blue_offset += blue;
    t.alpha_offset += alpha;
}
