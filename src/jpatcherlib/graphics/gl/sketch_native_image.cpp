// Native images and their pixel operations: the buffers the sketch's
// contexts draw into, and the copies, blends and channel operations the
// sketch objects make on them.
#include "jpatcherlib/graphics/gl/sketch_native_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/symbol.h"

// Stores pixels as four bytes each in the order blue, green, red, alpha, in rows padded to a
// multiple of 16 bytes. A record comes from one of two constructors, and its one_block flag tells
// the free function which one, so the flag must match how data was obtained. Operations check the
// record, the data and, for single pixels, the position first, then compute addresses without
// further checks. Float variants convert to bytes and hand over to their byte versions. A copy
// first reduces its arguments to a clipped region in logical pixels, then reads, weighs and writes
// pixel by pixel.
struct _sketch_native_image {
    unsigned char *data;
    long width;
    long height;
    long rowbytes;
    long one_block;   // the pixels follow the record in its own block
};

namespace {

constexpr long k_max_side = 1 << 15;   // a side beyond this is refused

// Byte positions of the channels in a pixel.
constexpr int k_blue = 0, k_green = 1, k_red = 2, k_alpha = 3;

// Does no checking: callers pass a live image and a position within it. Rows are stepped by
// rowbytes, not 4 * width, because of the padding.
unsigned char *pixel_at(t_sketch_native_image *x, long px, long py)
{
    return x->data + py * x->rowbytes + 4 * px;
}

bool inside(t_sketch_native_image *x, long px, long py)
{
    return x && x->data && px >= 0 && py >= 0 && px < x->width && py < x->height;
}

// The fraction is cut, not rounded: 0.5 gives 127.5 and so 127, and only 1.0 or more is sure to
// give 255.
unsigned char unit_byte(float v)
{
    return (unsigned char)(std::clamp(v, 0.0f, 1.0f) * 255.0f);
}

unsigned char clamp_byte(long v)
{
    return (unsigned char)std::clamp(v, 0L, 255L);
}

// The copy's geometry after the defaults and clipping; empty when nothing
// is to be copied.
struct CopyRegion {
    // Logical pixels: where an image is flagged as double, one unit here covers two of its stored
    // pixels each way.
    long dx, dy, sx, sy, w, h;
};

// A coarse overlap test. A start equal to the image's size still passes, so copy_region also tests
// the clipped extent for zero.
bool copy_allowed(long dx, long dy, long dw, long dh, long sx, long sy, long sw, long sh, long dst_w, long dst_h,
                  long src_w, long src_h)
{
    return dx <= dst_w && dy <= dst_h && sx <= src_w && sy <= src_h && dx + dw > 0 && dy + dh > 0 && sx + sw > 0 &&
           sy + sh > 0;
}

// Works out the clipped rectangle, or returns false and leaves out unset. The extent copied comes
// from sw and sh, as nothing is stretched; dw and dh only take part in the overlap test.
bool copy_region(long flags, long dst_w, long dst_h, long src_w, long src_h, long dx, long dy, long dw, long dh,
                 long sx, long sy, long sw, long sh, CopyRegion &out)
{
    // Halving comes before the defaults so that they, too, are logical sizes. An odd size loses
    // its last column or row: 65 stored pixels make 32 logical ones, which keeps each 2 x 2 block
    // inside the image.
    if (flags & SKETCH_COPY_SRC_DOUBLE)
        src_w /= 2, src_h /= 2;
    if (flags & SKETCH_COPY_DST_DOUBLE)
        dst_w /= 2, dst_h /= 2;
    if (dw <= 0)
        dw = src_w;
    if (dh <= 0)
        dh = src_h;
    if (sw <= 0)
        sw = src_w;
    if (sh <= 0)
        sh = src_h;
    // A negative source start moves to 0 without shortening the extent, unlike a negative
    // destination start below.
    sx = std::max(sx, 0L);
    sy = std::max(sy, 0L);
    if (!copy_allowed(dx, dy, dw, dh, sx, sy, sw, sh, dst_w, dst_h, src_w, src_h))
        return false;
    // The part cut off at the destination's left must be skipped in the source as well. With dx =
    // -10, sx = 0 and sw = 50, this gives dx = 0, sx = 10 and sw = 40.
    if (dx < 0)
        sw += dx, sx -= dx, dx = 0;
    if (dy < 0)
        sh += dy, sy -= dy, dy = 0;
    // Runs after the shifts above, since the room left in each image depends on the final starts.
    sw = std::min(std::min(sw, dst_w - dx), src_w - sx);
    sh = std::min(std::min(sh, dst_h - dy), src_h - sy);
    if (!copy_allowed(dx, dy, dw, dh, sx, sy, sw, sh, dst_w, dst_h, src_w, src_h) || sw <= 0 || sh <= 0)
        return false;
    out = {dx, dy, sx, sy, sw, sh};
    return true;
}

// One logical source pixel: the pixel itself, or the mean of its 2 x 2 block.
void source_pixel(const unsigned char *s, long rowbytes, bool block, unsigned char out[4])
{
    if (!block) {
        std::memcpy(out, s, 4);
        return;
    }
    // Alpha is averaged like the colours, and the division drops the remainder: 10, 11, 11, 11
    // gives 43 / 4 = 10.
    for (int c = 0; c < 4; c++)
        out[c] = (unsigned char)((s[c] + s[4 + c] + s[rowbytes + c] + s[rowbytes + 4 + c]) / 4);
}

// A is the overall opacity, 0..255 with constalpha and 0..256 without, because put_pixel uses it
// as an alpha byte in the first case and as a factor over 256 in the second.
struct CopyMode {
    bool blend, constalpha;
    long A;
};

void put_pixel(unsigned char *d, const unsigned char s[4], const CopyMode &m)
{
    if (!m.blend) {
        std::memcpy(d, s, 4);
        if (m.constalpha)
            d[k_alpha] = (unsigned char)m.A;
        return;
    }
    // With constalpha the source's own alpha is ignored; otherwise it scales the weight. A = 256
    // and a source alpha of 128 give w = 128, so a source of 200 over 100 becomes (25600 + 12800)
    // / 256 = 150.
    long w = m.constalpha ? m.A : (m.A * s[k_alpha]) / 256;
    if (w == 255)
        w = 256;   // full weight must replace exactly
    // Only the three colours are mixed; the destination keeps its alpha when blending.
    for (int c = 0; c < 3; c++)
        d[c] = (unsigned char)((s[c] * w + d[c] * (256 - w)) / 256);
}

} // namespace

// Returns null for a side outside 1..k_max_side or when memory runs out. The pixels are not
// cleared here.
t_sketch_native_image *sketch_native_image_new(long width, long height)
{
    if (width < 1 || height < 1 || width > k_max_side || height > k_max_side)
        return nullptr;
    auto *x = (t_sketch_native_image *)sysmem_newptr(sizeof(t_sketch_native_image));
    if (!x)
        return nullptr;
    x->width = width;
    x->height = height;
    // Rounds up to the next multiple of 16: a width of 5 needs 20 bytes and gets 32.
    x->rowbytes = (4 * width + 15) & ~15L;
    x->one_block = 0;
    x->data = (unsigned char *)sysmem_newptr(x->rowbytes * height);
    if (!x->data) {
        sysmem_freeptr(x);
        return nullptr;
    }
    return x;
}

// Same limits and row layout as above, but a single allocation holds record and pixels, so there
// is no second failure to undo.
t_sketch_native_image *sketch_native_image_new_block(long width, long height)
{
    if (width < 1 || height < 1 || width > k_max_side || height > k_max_side)
        return nullptr;
    long rowbytes = (4 * width + 15) & ~15L;
    constexpr long head = (sizeof(t_sketch_native_image) + 15) & ~15L;   // the pixels start 16-aligned
    auto *x = (t_sketch_native_image *)sysmem_newptr(head + rowbytes * height);
    if (!x)
        return nullptr;
    x->width = width;
    x->height = height;
    x->rowbytes = rowbytes;
    x->one_block = 1;
    x->data = (unsigned char *)x + head;
    return x;
}

void sketch_native_image_free(t_sketch_native_image *x)
{
    if (!x)
        return;
    // In the one-block form data points into the record's own block and must not be freed by
    // itself. The record goes last because data is read from it.
    if (!x->one_block)
        sysmem_freeptr(x->data);
    sysmem_freeptr(x);
}

void *sketch_native_image_getdata(t_sketch_native_image *x)
{
    return x ? x->data : nullptr;
}

long sketch_native_image_getwidth(t_sketch_native_image *x)
{
    return x ? x->width : -1;
}

long sketch_native_image_getheight(t_sketch_native_image *x)
{
    return x ? x->height : -1;
}

long sketch_native_image_getrowstride(t_sketch_native_image *x)
{
    return x ? x->rowbytes : -1;
}

long sketch_native_image_getformat(t_sketch_native_image *x)
{
    return 0;
}

long sketch_native_image_getpixelfloat(t_sketch_native_image *x, long px, long py, float *rgba)
{
    if (!inside(x, px, py) || !rgba)
        return -1;
    const unsigned char *p = pixel_at(x, px, py);
    rgba[0] = p[k_red] / 255.0f;
    rgba[1] = p[k_green] / 255.0f;
    rgba[2] = p[k_blue] / 255.0f;
    rgba[3] = p[k_alpha] / 255.0f;
    return 0;
}

// The position is checked by the byte version, which returns -1 outside the image.
long sketch_native_image_setpixelfloat(t_sketch_native_image *x, long px, long py, float r, float g, float b, float a)
{
    return sketch_native_image_setpixelchar(x, px, py, unit_byte(r), unit_byte(g), unit_byte(b), unit_byte(a));
}

long sketch_native_image_getpixelchar(t_sketch_native_image *x, long px, long py, unsigned char *rgba)
{
    if (!inside(x, px, py) || !rgba)
        return -1;
    const unsigned char *p = pixel_at(x, px, py);
    rgba[0] = p[k_red];
    rgba[1] = p[k_green];
    rgba[2] = p[k_blue];
    rgba[3] = p[k_alpha];
    return 0;
}

long sketch_native_image_setpixelchar(t_sketch_native_image *x, long px, long py, unsigned char r, unsigned char g,
                                      unsigned char b, unsigned char a)
{
    if (!inside(x, px, py))
        return -1;
    unsigned char *p = pixel_at(x, px, py);
    p[k_red] = r;
    p[k_green] = g;
    p[k_blue] = b;
    p[k_alpha] = a;
    return 0;
}

void sketch_native_image_clearchar(t_sketch_native_image *x, unsigned char r, unsigned char g, unsigned char b,
                                   unsigned char a)
{
    if (!x || !x->data)
        return;
    // Built in memory order, so the arguments appear rearranged. Only visible pixels are written,
    // not the row padding.
    const unsigned char pixel[4] = {b, g, r, a};
    for (long y = 0; y < x->height; y++)
        for (long px = 0; px < x->width; px++)
            std::memcpy(pixel_at(x, px, y), pixel, 4);
}

void sketch_native_image_clearfloat(t_sketch_native_image *x, float r, float g, float b, float a)
{
    sketch_native_image_clearchar(x, unit_byte(r), unit_byte(g), unit_byte(b), unit_byte(a));
}

// pos is a byte position in memory, as sketch_native_image_channel_sym2int returns it: 0 is blue,
// not red. Its -1 for an unknown name is refused here.
long sketch_native_image_clearchannelchar(t_sketch_native_image *x, long pos, unsigned char v)
{
    if (!x || !x->data || pos < 0 || pos > 3)
        return -1;
    for (long y = 0; y < x->height; y++)
        for (long px = 0; px < x->width; px++)
            pixel_at(x, px, y)[pos] = v;
    return 0;
}

long sketch_native_image_clearchannelfloat(t_sketch_native_image *x, long pos, float v)
{
    return sketch_native_image_clearchannelchar(x, pos, unit_byte(v));
}

// Returns -1 only for a missing image or data; a region that clips to nothing counts as success
// and returns 0.
long sketch_native_image_copypixels(t_sketch_native_image *dst, t_sketch_native_image *src, long flags, long dx,
                                    long dy, long dw, long dh, long sx, long sy, long sw, long sh, float alpha)
{
    if (!dst || !src || !dst->data || !src->data)
        return -1;
    CopyRegion r;
    if (!copy_region(flags, dst->width, dst->height, src->width, src->height, dx, dy, dw, dh, sx, sy, sw, sh, r))
        return 0;
    bool src_double = flags & SKETCH_COPY_SRC_DOUBLE, dst_double = flags & SKETCH_COPY_DST_DOUBLE;
    float a = std::clamp(alpha, 0.0f, 1.0f);
    // An alpha of 0.5 becomes 127 with a constant alpha and 128 without, matching the two ranges
    // put_pixel expects.
    CopyMode mode{(flags & SKETCH_COPY_BLEND) != 0, (flags & SKETCH_COPY_CONSTALPHA) != 0,
                  (long)(a * ((flags & SKETCH_COPY_CONSTALPHA) ? 255.0f : 256.0f))};
    const long sstep = src_double ? 2 : 1, dstep = dst_double ? 2 : 1;
    for (long j = 0; j < r.h; j++) {
        const unsigned char *srow = pixel_at(src, r.sx * sstep, (r.sy + j) * sstep);
        unsigned char *drow = pixel_at(dst, r.dx * dstep, (r.dy + j) * dstep);
        for (long i = 0; i < r.w; i++) {
            unsigned char s[4];
            source_pixel(srow + 4 * sstep * i, src->rowbytes, src_double, s);
            unsigned char *d = drow + 4 * dstep * i;
            put_pixel(d, s, mode);
            // The same source pixel fills the 2 x 2 block, but when blending, each of the four
            // mixes with its own earlier content.
            if (dst_double) {
                put_pixel(d + 4, s, mode);
                put_pixel(d + dst->rowbytes, s, mode);
                put_pixel(d + dst->rowbytes + 4, s, mode);
            }
        }
    }
    return 0;
}

long sketch_native_image_copychannel(t_sketch_native_image *dst, t_sketch_native_image *src, long flags, long dpos,
                                     long spos, float amount)
{
    if (!dst || !src || !dst->data || !src->data || dpos < 0 || dpos > 3 || spos < 0 || spos > 3)
        return -1;
    // Covers the area common to both images from their first pixel; the rest of dst stays as it
    // was.
    long w = std::min(dst->width, src->width), h = std::min(dst->height, src->height);
    // Used only with the blend flag. At 0.5, W is 128 and a source of 200 over 100 gives 150; at
    // 2.0, W is 512 and the result of 300 is held to 255.
    auto W = (long)(amount * 256.0f);
    for (long y = 0; y < h; y++)
        for (long px = 0; px < w; px++) {
            long s = pixel_at(src, px, y)[spos];
            if (flags & SKETCH_CHANNEL_INVERT)
                s = 255 - s;
            unsigned char *d = pixel_at(dst, px, y) + dpos;
            // An amount beyond 0..1 would wrap the byte: the result is held to 0..255.
            *d = (flags & SKETCH_CHANNEL_BLEND) ? clamp_byte((W * s + *d * (256 - W)) / 256) : (unsigned char)s;
        }
    return 0;
}

long sketch_native_image_adjustchannel(t_sketch_native_image *x, long pos, float scale, float offset)
{
    if (!x || !x->data)
        return -1;
    // An unknown channel leaves the image alone and reports success, whereas the clear and copy
    // functions return -1 for it.
    if (pos < 0 || pos > 3)
        return 0;
    // Scaling comes first, then the offset, measured in full ranges. Scale 0.5 and offset 0.1 give
    // K = 128 and O = 25, so 200 becomes 25 + 100 = 125.
    auto O = (long)(offset * 255.0f), K = (long)(scale * 256.0f);
    for (long y = 0; y < x->height; y++)
        for (long px = 0; px < x->width; px++) {
            unsigned char *p = pixel_at(x, px, y) + pos;
            *p = clamp_byte(O + (K * *p) / 256);
        }
    return 0;
}

// Comparing pointers is enough, since gensym returns the same symbol for the same name.
long sketch_native_image_channel_sym2int(t_symbol *s)
{
    if (s == gensym("red"))
        return k_red;
    if (s == gensym("green"))
        return k_green;
    if (s == gensym("blue"))
        return k_blue;
    if (s == gensym("alpha"))
        return k_alpha;
    return -1;
}

long sketch_native_image_flip(t_sketch_native_image *x, long horizontal, long vertical)
{
    if (!x || !x->data)
        return -1;
    // Reversing whole 32-bit words keeps each pixel's channel order; reversing bytes would not.
    auto words = [x](long y) { return (uint32_t *)(x->data + y * x->rowbytes); };
    if (horizontal)
        for (long y = 0; y < x->height; y++)
            std::reverse(words(y), words(y) + x->width);
    // Stops at half the height, as going on would swap the rows back. With 5 rows, 0 and 4 then 1
    // and 3 change places, and row 2 stays.
    if (vertical)
        for (long y = 0; y < x->height / 2; y++)
            std::swap_ranges(x->data + y * x->rowbytes, x->data + y * x->rowbytes + 4 * x->width,
                             x->data + (x->height - 1 - y) * x->rowbytes);
    return 0;
}

// Column j of src becomes row j of dst, clipped to what both hold: from 100 x 20 into 50 x 50, 50
// rows of 20 pixels are written. The two must be different images, because pixels are written
// while others are still to be read.
long sketch_native_image_swapxy(t_sketch_native_image *dst, t_sketch_native_image *src)
{
    if (!dst || !src || !dst->data || !src->data)
        return -1;
    long jn = std::min(src->width, dst->height), ln = std::min(src->height, dst->width);
    for (long j = 0; j < jn; j++)
        for (long l = 0; l < ln; l++)
            std::memcpy(pixel_at(dst, l, j), pixel_at(src, j, l), 4);
    return 0;
}
