// Stills and movie frames decoded into native images: plug-ins that draw
// pictures (image boxes, video objects) ask for a file's picture, at its
// natural size, scaled, transformed or taken at a time within a movie, or
// only for its natural size. Stills go through the platform's image
// importer, movies through FFmpeg (libavformat, libavcodec, libswscale,
// opened on first use); files inside collectives are copied to a temporary
// file first. The native image stands for the offscreen world the pictures
// are drawn into. Main thread only.
#pragma once

#include "core/kernel/base/legacycolor.h"
#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/gl/sketch_native_image.h"

// Import options (the fields are reached through the accessors only).
typedef struct _qti_extra t_qti_extra;

// Scale modes.
enum {
    QTI_SCALEMODE_NONE = 0,     // the natural size
    QTI_SCALEMODE_MATRIX = 1,   // the natural box through the matrix
    QTI_SCALEMODE_RECT = 2,     // fitted into the options' rectangle
    QTI_SCALEMODE_WORLD = 3,    // fitted into the bounds of the caller's world
};

// Pixel formats: 32 bytes alpha, red, green, blue; 'BGRA' bytes blue, green,
// red, alpha (the native image's own order).
ZUN_CONSTANT(long, QTI_PIXELFORMAT_ARGB, 32);
ZUN_CONSTANT(long, QTI_PIXELFORMAT_BGRA, 0x42475241);

// The memory error (no room for the picture).
ZUN_CONSTANT(long, QTI_ERR_MEMORY, -108);

// The matrix is nine 32-bit values, row by row, applied to the row vector
// (x, y, 1): x' = m[0] x + m[3] y + m[6], y' = m[1] x + m[4] y + m[7], both
// divided by w = m[2] x + m[5] y + m[8]. The values of the first two columns
// are 16.16 fixed point (0x10000 is 1), those of the last (the projective
// column) 2.30 (0x40000000 is 1).

// New options: scale mode 0, the identity matrix, an all-zero rectangle,
// time 0, flags 0, pixel format 32. Null when out of memory.
ZUN_EXTERN t_qti_extra *qti_extra_new(void);
// Frees the options; null is ignored.
ZUN_EXTERN void qti_extra_free(t_qti_extra *extra);
// The accessors: 0, or -1 for null options or a null argument.
ZUN_EXTERN long qti_extra_scalemode_get(t_qti_extra *extra, long *mode);
ZUN_EXTERN long qti_extra_scalemode_set(t_qti_extra *extra, long mode);
ZUN_EXTERN long qti_extra_matrix_get(t_qti_extra *extra, int32_t *matrix);         // nine values
ZUN_EXTERN long qti_extra_matrix_set(t_qti_extra *extra, const int32_t *matrix);   // nine values
ZUN_EXTERN long qti_extra_rect_get(t_qti_extra *extra, Rect *rect);
ZUN_EXTERN long qti_extra_rect_set(t_qti_extra *extra, const Rect *rect);
// The time within a movie in milliseconds.
ZUN_EXTERN long qti_extra_time_get(t_qti_extra *extra, double *ms);
ZUN_EXTERN long qti_extra_time_set(t_qti_extra *extra, double ms);
ZUN_EXTERN long qti_extra_flags_get(t_qti_extra *extra, long *flags);
ZUN_EXTERN long qti_extra_flags_set(t_qti_extra *extra, long flags);
ZUN_EXTERN long qti_extra_pixelformat_get(t_qti_extra *extra, long *format);
// -1 also for the format 0.
ZUN_EXTERN long qti_extra_pixelformat_set(t_qti_extra *extra, long format);

// 1: the decoders are available (0 not looked at yet, 2 unavailable).
ZUN_EXTERN long qtimage_init(void);
// Decodes the file into *world: into the caller's image when *world is one
// (drawn at the picture's box, clipped), else into a new image of the
// picture's box (at least 1 x 1) that the caller frees, with
// sketch_native_image_free or sysmem_freeptr (it is one memory block). 0, or an error code
// (-108 for memory, -1 for a file that cannot be named or read, else the
// decoder's own code) with *world cleared when it was made here.
ZUN_EXTERN long qtimage_open(const char *name, short path, t_sketch_native_image **world, t_qti_extra *extra);
// The file's natural box (top 0, left 0, bottom its height, right its
// width); 0 or an error code as above.
ZUN_EXTERN long qtimage_getrect(const char *name, short path, Rect *rect);
// Kept for callers of the platform's decoder: nothing is drawn into a window
// here, so there is no hidden world to make current.
ZUN_EXTERN void qtimage_setdummyport(void);
