// Native images: 32-bit pixel buffers that the sketch's offscreen OpenGL
// contexts draw into and that plug-ins read, with every pixel operation of
// the sketch objects (single pixels, clearing, copying and blending,
// channels, flips and transposition). The image stands for the platform's
// offscreen world wherever one is asked for. One thread at a time.
#pragma once

#include "core/kernel/base/types.h"

// A native image: bytes blue, green, red, alpha per pixel (read as a
// little-endian word: alpha << 24 | red << 16 | green << 8 | blue), rows from
// the top, each (4 * width + 15) rounded down to a multiple of 16 bytes.
// The image owns its buffer.
typedef struct _sketch_native_image t_sketch_native_image;

// Flags of sketch_native_image_copypixels.
enum {
    SKETCH_COPY_SRC_DOUBLE = 1,   // the source holds 2 x 2 pixels per logical pixel
    SKETCH_COPY_DST_DOUBLE = 2,   // the destination holds 2 x 2 pixels per logical pixel
    SKETCH_COPY_BLEND = 4,        // blend into the destination
    SKETCH_COPY_CONSTALPHA = 8,   // the alpha argument instead of the source's alpha
};
// Flags of sketch_native_image_copychannel.
enum {
    SKETCH_CHANNEL_BLEND = 4,     // blend by the amount
    SKETCH_CHANNEL_INVERT = 16,   // 255 minus the source byte
};

// A new image (its buffer not cleared), or null for a size below 1 or no memory.
ZUN_EXTERN t_sketch_native_image *sketch_native_image_new(long width, long height);
// The same in one memory block, the pixels after the record: such an image
// may also be freed with sysmem_freeptr (plug-ins do so, as the API hands
// them no call of their own for it).
ZUN_EXTERN t_sketch_native_image *sketch_native_image_new_block(long width, long height);
// Frees the image and its buffer; null is ignored.
ZUN_EXTERN void sketch_native_image_free(t_sketch_native_image *x);
// The first byte of the buffer, or null.
ZUN_EXTERN void *sketch_native_image_getdata(t_sketch_native_image *x);
// Width, height and row bytes; -1 for no image.
ZUN_EXTERN long sketch_native_image_getwidth(t_sketch_native_image *x);
ZUN_EXTERN long sketch_native_image_getheight(t_sketch_native_image *x);
ZUN_EXTERN long sketch_native_image_getrowstride(t_sketch_native_image *x);
// Always 0 (the one format).
ZUN_EXTERN long sketch_native_image_getformat(t_sketch_native_image *x);

// Pixel (x, y) as red, green, blue, alpha 0..1; 0, or -1 outside the image
// (out untouched).
ZUN_EXTERN long sketch_native_image_getpixelfloat(t_sketch_native_image *x, long px, long py, float *rgba);
// Stores each component clamped to 0..1, times 255, truncated; 0 or -1.
ZUN_EXTERN long sketch_native_image_setpixelfloat(t_sketch_native_image *x, long px, long py, float r, float g,
                                                  float b, float a);
// The same in bytes, unscaled; 0 or -1.
ZUN_EXTERN long sketch_native_image_getpixelchar(t_sketch_native_image *x, long px, long py, unsigned char *rgba);
ZUN_EXTERN long sketch_native_image_setpixelchar(t_sketch_native_image *x, long px, long py, unsigned char r,
                                                 unsigned char g, unsigned char b, unsigned char a);
// Fills every pixel; floats are clamped to 0..1, times 255, truncated.
ZUN_EXTERN void sketch_native_image_clearchar(t_sketch_native_image *x, unsigned char r, unsigned char g,
                                              unsigned char b, unsigned char a);
ZUN_EXTERN void sketch_native_image_clearfloat(t_sketch_native_image *x, float r, float g, float b, float a);
// Sets byte position pos (0 blue, 1 green, 2 red, 3 alpha) of every pixel;
// 0, or -1 for a position outside 0..3 or no image.
ZUN_EXTERN long sketch_native_image_clearchannelchar(t_sketch_native_image *x, long pos, unsigned char v);
ZUN_EXTERN long sketch_native_image_clearchannelfloat(t_sketch_native_image *x, long pos, float v);

// Copies (or blends, by the SKETCH_COPY_* flags) the source region (sx, sy,
// sw, sh) to (dx, dy) of the destination, clipped to both; a size of 0 or
// less means the whole source, dw and dh serve only the clipping checks.
// 0 (also when nothing is left after clipping), -1 for a missing image.
ZUN_EXTERN long sketch_native_image_copypixels(t_sketch_native_image *dst, t_sketch_native_image *src, long flags,
                                               long dx, long dy, long dw, long dh, long sx, long sy, long sw,
                                               long sh, float alpha);
// Copies byte position spos of each source pixel to dpos of the destination
// over the smaller of the two sizes, by the SKETCH_CHANNEL_* flags; 0, or -1
// for a missing image or a position outside 0..3.
ZUN_EXTERN long sketch_native_image_copychannel(t_sketch_native_image *dst, t_sketch_native_image *src, long flags,
                                                long dpos, long spos, float amount);
// Each byte at pos becomes offset * 255 + scale * byte, clamped to 0..255;
// 0, or -1 without an image (a position outside 0..3 changes nothing).
ZUN_EXTERN long sketch_native_image_adjustchannel(t_sketch_native_image *x, long pos, float scale, float offset);
// "red" 2, "green" 1, "blue" 0, "alpha" 3, anything else -1.
ZUN_EXTERN long sketch_native_image_channel_sym2int(t_symbol *s);
// Reverses each row's pixels (horizontal), then the rows (vertical); 0 or -1.
ZUN_EXTERN long sketch_native_image_flip(t_sketch_native_image *x, long horizontal, long vertical);
// Destination pixel (column l, row j) takes source pixel (column j, row l),
// over the sizes both allow; 0 or -1.
ZUN_EXTERN long sketch_native_image_swapxy(t_sketch_native_image *dst, t_sketch_native_image *src);
