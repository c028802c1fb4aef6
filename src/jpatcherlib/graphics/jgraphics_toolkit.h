// The drawing library's meeting points with the toolkit (C++ only, for the
// program's own code: boxes, views and windows; not in the plug-in table):
// contexts over a component's Graphics, conversions of colours, matrices,
// rectangles and images, and the internal steps other parts reuse.
// Main thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "jpatcherlib/graphics/jgraphics_types.h"
#include "core/files/paths/path.h"

// ---- Contexts.
// A context (one reference) drawing into a component's Graphics, which stays
// the caller's and must outlive the context: device is the transform from
// device space to that Graphics (zoom and position), width and height the
// component's size in device units.
t_jgraphics *jgraphics_create_internal(juce::Graphics &g, const juce::AffineTransform &device, double width,
                                       double height);
// The surface the context was made for.
t_jsurface *jgraphics_get_target(t_jgraphics *g);
// Where drawing goes now: the group surface while a group is pushed.
t_jsurface *jgraphics_get_group_target(t_jgraphics *g);
// Ends a group, returning its surface (one reference, the caller's).
t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g);
// Builds the shared patterns once (later calls do nothing); start-up of the
// patcher library.
void jgraphics_init(void);
// Applies the colour transform to the four components in place, unclamped.
void jgraphics_apply_color_transform(t_jgraphics *g, double *red, double *green, double *blue, double *alpha);
// The user matrix followed by the device transform.
juce::AffineTransform jgraphics_get_user_to_screen_transform(t_jgraphics *g);
// Converts a point in place from user space to the Graphics' space, and back.
void jgraphics_user_to_screen(t_jgraphics *g, double *x, double *y);
void jgraphics_screen_to_user(t_jgraphics *g, double *x, double *y);
// 1 for the identity; else the length of the image of the unit diagonal
// (the scale of a uniform scaling).
double jgraphics_scale_factor_from_transform(const juce::AffineTransform &t);

// ---- Conversions.
juce::AffineTransform juce_matrix_from_matrix(const t_jmatrix *m);
void matrix_from_juce_matrix(const juce::AffineTransform &t, t_jmatrix *m);
// Each component clamped to 0-1, times 255, rounded.
juce::Colour juce_color_from_doubles(double red, double green, double blue, double alpha);
juce::Colour juce_color_from_jrgba(const t_jrgba *c);
// Each 8-bit component divided by 255.
t_jrgba jrgba_from_juce_color(juce::Colour c);
// Copies the rectangle; nothing when either is null.
void rect_from_juce_rectangle(const juce::Rectangle<int> *r, t_rect *out);
// Sets the toolkit rectangle from the record (whole numbers); nothing when either is null.
void juce_rectangle_from_rect(const t_rect *r, juce::Rectangle<int> *out);
// Places placed (only its size is read) next to anchor, below, above, right
// or left in that order of preference, then moves it inside bounds.
void jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(t_rect *placed,
                                                                                const t_rect *anchor,
                                                                                const t_rect *bounds);

// ---- Images.
juce::Image::PixelFormat jgraphics_format_to_juce_pixelformat(t_jgraphics_format format);
// A surface (one reference) over the image; null for a null image.
t_jsurface *jgraphics_image_surface_create_from_juce_image(const juce::Image &image);
// The image a surface holds (shared, not copied); a null image for a null
// surface or a component's target.
juce::Image jgraphics_image_surface_get_juce_image(t_jsurface *s);
// The image unscaled, its top-left (dx, dy) target pixels from the whole
// pixel where jgraphics_image_surface_draw_fast puts a surface's.
void jgraphics_image_draw_fast_at(t_jgraphics *g, const juce::Image &image, int dx, int dy);
// A part of an image copied by parts: the rectangle area of the image (in
// its pixels), filled with colour when image is null (every pixel of area
// is colour premultiplied, exactly), else the image, area's size, copied.
struct t_jgraphics_image_part {
    juce::Rectangle<int> area;
    juce::Colour colour;
    juce::Image image;
};
// Copies an image by its parts (disjoint, together every pixel that is not
// transparent) to the pixels jgraphics_image_surface_draw_fast would give
// the whole image, and returns true; false, drawing nothing, when a copy by
// parts could leave other pixels: when drawing translucent (the toolkit
// rounds a translucent copy differently at run ends) or onto a Graphics
// that scales (an image is resampled, a fill is not). The views never turn
// or shift components by part of a pixel, which would also tell the two apart.
bool jgraphics_image_draw_parts_fast(t_jgraphics *g, const std::vector<t_jgraphics_image_part> &parts);
// The same copy straight onto a Graphics, the image's top-left at origin,
// drawn as a context whose last solid colour is colour draws it.
bool jgraphics_image_draw_parts_at(juce::Graphics &g, juce::Point<int> origin, juce::Colour colour,
                                   const std::vector<t_jgraphics_image_part> &parts);
// The pixel where a new context with that device transform, its user origin
// moved to (x, y), puts an image's top-left when drawing it fast.
juce::Point<int> jgraphics_fast_origin(const juce::AffineTransform &device, double x, double y);
// jgraphics_image_surface_create_for_data after premultiplying ARGB pixels in place.
t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, t_jgraphics_format format,
                                                            long width, long height, long rowbytes,
                                                            void (*freefun)(void *), void *freearg);
// The platform's image importer (for the types the toolkit does not read):
// a premultiplied ARGB surface of the file, or null.
t_jsurface *jgraphics_image_surface_create_from_qtfile(const char *filename, short path);
// Write the image to the file at the native path; true when written whole.
// A PNG written with dots per inch above 0 records that resolution.
bool jgraphics_write_image_to_png(const juce::Image &image, const juce::File &file, long dpi = 0);
bool jgraphics_write_image_to_jpeg(const juce::Image &image, const juce::File &file);

// ---- Fonts and text.
// A new font (one reference) of the toolkit font's face, style, height and
// underline.
t_jfont *jfont_create_from_juce_font(const juce::Font &font);
// The toolkit font the font draws with (the font's own); null for null.
const juce::Font *jfont_get_juce_font(t_jfont *font);
// Copies the default sans-serif name (the last set, else the platform's) or
// the fallback name (the last set, else the platform's) into the buffer: at
// most maxlen bytes, always zero-terminated.
void jfont_copy_juce_default_fontname(char *buffer, long maxlen);
void jfont_copy_juce_fallback_fontname(char *buffer, long maxlen);
// Sets the font scale every font size is multiplied by; any thread.
void jgraphics_setfontscale(double scale);
