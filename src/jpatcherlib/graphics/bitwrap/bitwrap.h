// Image resampling: 8-bit, four-plane pixel images resized with a separable
// filter, each destination pixel a weighted sum of source pixels. Seven
// filter functions, a default, a descriptor of a pixel buffer and the
// resampler itself; plug-ins reach the resampler, the default, the native
// image wrapper and the seven filters through the API table.
#pragma once

#include "core/kernel/base/legacycolor.h"
#include "core/kernel/base/types.h"

// The descriptor of a pixel buffer. It never owns its pixels: pixel (x, y)
// starts at data + y * rowbytes + x * planecount.
typedef struct _bitwrap {
    unsigned char *data;    // the first pixel of the first row
    int32_t width;          // pixels per row
    int32_t height;         // rows
    int32_t rowbytes;       // bytes from one row to the next
    int32_t planecount;     // samples per pixel, next to one another
    int32_t bitdepth;       // bits per sample
    uint32_t reserved;      // cleared by bitwrap_set; never read
} t_bitwrap;

// A filter: its value at a distance between sample positions.
typedef double (*t_bitwrap_filter)(double x);

struct _sketch_native_image;

// The filters, with their supports (the distance beyond which they are 0):
// box 0.5 (1 on -0.5 < x <= 0.5), triangle 1, bell 1.5, B-spline 2,
// Mitchell and Netravali's cubic with B = C = 1/3 2, Lanczos3 3, and the
// smooth step 2|x|^3 - 3x^2 + 1 1. Pure; any thread.
ZUN_EXTERN double bitwrap_box_filter(double x);
ZUN_EXTERN double bitwrap_triangle_filter(double x);
ZUN_EXTERN double bitwrap_bell_filter(double x);
ZUN_EXTERN double bitwrap_bspline_filter(double x);
ZUN_EXTERN double bitwrap_mitchell_filter(double x);
ZUN_EXTERN double bitwrap_lanczos3_filter(double x);
ZUN_EXTERN double bitwrap_filter_filter(double x);
// sin(pi x) / (pi x), and 1 at 0.
ZUN_EXTERN double bitwrap_sinc(double x);
// The default filter: the Mitchell filter.
ZUN_EXTERN t_bitwrap_filter bitwrap_filter_default(void);

// A new table of the filter's values, one entry per 1/16384 of distance from
// 0 to the support inclusive (support * 16384 + 1 entries, truncated); the
// caller frees it with sysmem_freeptr. Null when memory runs out.
ZUN_EXTERN double *bitwrap_kernelgen(t_bitwrap_filter filter, double support);
// For a built-in filter sets *support to its own and *kernel to its start-up
// table (null before start-up). For any other filter keeps the caller's
// *support and sets *kernel to a new table over it, which the caller frees
// with sysmem_freeptr. Returns 0, or -1 for a null argument.
ZUN_EXTERN long bitwrap_filter_support(t_bitwrap_filter filter, double *support, double **kernel);

// Resamples the whole source into the whole destination, the first and last
// pixels of each row and column mapped onto each other. Both must have 4
// planes and one bit depth (samples are bytes whatever the depth says);
// support matters only for a filter that is not built in. Returns 0, or -1,
// with the destination untouched, for descriptors it refuses (planes, depths,
// no pixels, sizes below 1, rows shorter than their pixels), no filter, no
// table or no memory. Reentrant: any thread, several at once.
ZUN_EXTERN long bitwrap_interp(const t_bitwrap *src, t_bitwrap *dst, t_bitwrap_filter filter, double support);

// Describes the rectangle r of a native image; the pixels stay the image's.
// Returns 0, or 1 (the descriptor untouched) for a null argument, an image
// without pixels or a rectangle outside the image.
ZUN_EXTERN long bitwrap_wrap_gworld(t_bitwrap *x, struct _sketch_native_image *image, const Rect *r);

#ifndef ZUN_PLUGIN
// The descriptor's accessors are the runtime's own: the API table hands them
// to no plug-in, which sets and reads the fields directly.
// Sets every field and clears the reserved one; 1 for a null descriptor, else 0.
ZUN_EXTERN long bitwrap_set(t_bitwrap *x, unsigned char *data, long width, long height, long rowbytes,
                            long planecount, long bitdepth);
// Set one field; 1 for a null descriptor, else 0.
ZUN_EXTERN long bitwrap_data_set(t_bitwrap *x, unsigned char *data);
ZUN_EXTERN long bitwrap_width_set(t_bitwrap *x, long v);
ZUN_EXTERN long bitwrap_height_set(t_bitwrap *x, long v);
ZUN_EXTERN long bitwrap_rowbytes_set(t_bitwrap *x, long v);
ZUN_EXTERN long bitwrap_planecount_set(t_bitwrap *x, long v);
ZUN_EXTERN long bitwrap_bitdepth_set(t_bitwrap *x, long v);
// Return one field, or 0 for a null descriptor.
ZUN_EXTERN unsigned char *bitwrap_data_get(const t_bitwrap *x);
ZUN_EXTERN long bitwrap_width_get(const t_bitwrap *x);
ZUN_EXTERN long bitwrap_height_get(const t_bitwrap *x);
ZUN_EXTERN long bitwrap_rowbytes_get(const t_bitwrap *x);
ZUN_EXTERN long bitwrap_planecount_get(const t_bitwrap *x);
ZUN_EXTERN long bitwrap_bitdepth_get(const t_bitwrap *x);
#endif
