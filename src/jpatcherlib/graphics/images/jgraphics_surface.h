// Image surfaces: pixels that contexts draw into and that image patterns and
// image drawing read. Made new or over the caller's pixels; reference-counted;
// their pixels can be read, written, locked, cleared and scrolled, and drawn
// into a context. Main thread only.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"

// Called with its argument when a surface made over the caller's pixels no
// longer needs them.
typedef void (*t_jgraphics_freefun)(void *arg);

// ---- Making.
// A new surface of the format, cleared to transparent black (one reference);
// a width or height of 0 counts as 1. Null for a negative size or when the
// pixels cannot be allocated (reported on the console).
ZUN_EXTERN t_jsurface *jgraphics_image_surface_create(t_jgraphics_format format, long width, long height);
// A surface over the caller's pixels, not copied (ARGB premultiplied); freefun
// (when given) is called with freearg once the pixels are no longer used.
// When null is returned the pixels stay the caller's and freefun is not called.
// Null (reported) for null data, a size of 0 or less, or rows shorter than
// the width.
ZUN_EXTERN t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, t_jgraphics_format format,
                                                               long width, long height, long rowbytes,
                                                               t_jgraphics_freefun freefun, void *freearg);

// ---- Reference counting.
// Adds a reference; null is returned as is.
ZUN_EXTERN t_jsurface *jgraphics_surface_reference(t_jsurface *s);
// Drops a reference, freeing the surface at the last; null does nothing.
ZUN_EXTERN void jgraphics_surface_destroy(t_jsurface *s);

// ---- Device offset: stored, and moves the origin of drawing into the
// surface by the change (whole pixels). Null does nothing.
ZUN_EXTERN void jgraphics_surface_set_device_offset(t_jsurface *s, double x_offset, double y_offset);
// The stored offset into the outputs that are given.
ZUN_EXTERN void jgraphics_surface_get_device_offset(t_jsurface *s, double *x_offset, double *y_offset);

// ---- Pixels.
// The width in pixels; 0 for null or a surface without pixels.
ZUN_EXTERN long jgraphics_image_surface_get_width(t_jsurface *s);
// The height in pixels; 0 for null or a surface without pixels.
ZUN_EXTERN long jgraphics_image_surface_get_height(t_jsurface *s);
// The pixel's colour, each 8-bit component divided by 255 (not
// premultiplied); transparent black outside the surface.
ZUN_EXTERN void jgraphics_image_surface_get_pixel(t_jsurface *s, long x, long y, t_jrgba *color);
// Sets the pixel to the colour clamped to 0-1; nothing outside the surface.
ZUN_EXTERN void jgraphics_image_surface_set_pixel(t_jsurface *s, long x, long y, t_jrgba color);
// Writable access to the rectangle's pixels until unlocked: the first
// pixel, with the bytes between rows and between pixels in the outputs that
// are given. Null for a surface without pixels or a rectangle not inside it.
ZUN_EXTERN unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, long x, long y, long width,
                                                             long height, long *linestride, long *pixelstride);
// Ends the access lockpixels gave (the other arguments are not needed).
ZUN_EXTERN void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *data);
// Read-only access, as lockpixels.
ZUN_EXTERN const unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, long x, long y,
                                                                            long width, long height,
                                                                            long *linestride,
                                                                            long *pixelstride);
// Ends the access lockpixels_readonly gave.
ZUN_EXTERN void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, const unsigned char *data);
// Clears the rectangle (within the surface) to transparent black; null does nothing.
ZUN_EXTERN void jgraphics_image_surface_clear(t_jsurface *s, long x, long y, long width, long height);
// Moves the rectangle's pixels by (dx, dy) within the surface. When
// exposed is given it receives a new path (jgraphics_path_destroy) of the
// part of the rectangle the moved pixels no longer cover.
ZUN_EXTERN void jgraphics_image_surface_scroll(t_jsurface *s, long x, long y, long width, long height, long dx,
                                               long dy, t_jpath **exposed);

// ---- Drawing a surface into a context, at the opacity of the last solid
// colour.
// The source rectangle of the image (whole pixels) scaled into the
// destination rectangle (user coordinates); whole target pixels unless the
// matrix rotates, shears or flips, when the image follows the matrix.
ZUN_EXTERN void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect srcrect, t_rect destrect);
// The whole image unscaled at the user origin (whole target pixels).
ZUN_EXTERN void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s);
