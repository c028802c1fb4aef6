// The resampler and the pixel-buffer descriptor: bitwrap_interp resizes a
// four-plane image in two separable passes, horizontal into a float image,
// then vertical into the destination. Plug-ins call it through the API
// table, the sketch_image object for its "scale".
#include "jpatcherlib/graphics/bitwrap/bitwrap.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/graphics/bitwrap/bitwrap_internal.h"
#include "jpatcherlib/graphics/gl/sketch_native_image.h"

namespace {

// Above this many weights for one destination row or column (a shrink of
// some hundred million to one) the resampler refuses rather than allocate.
constexpr double k_max_taps = 1 << 26;

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Buffer = std::unique_ptr<T[], FreeDeleter>;

template <typename T> Buffer<T> allocate(size_t count)
{
    size_t bytes = 0;
    if (count == 0 || __builtin_mul_overflow(count, sizeof(T), &bytes))
        return nullptr;
    return Buffer<T>((T *)std::malloc(bytes));
}

struct Tap {
    int32_t index;
    double weight;
};

// The weights of every destination position along one axis: position i
// takes the taps first[i] to first[i + 1] - 1.
struct Contributions {
    Buffer<Tap> taps;
    Buffer<int32_t> first;
};

// A source index the filter reaches past an edge, mirrored back in; a reach
// wider than the source itself (a tiny source, a strong shrink) could mirror
// past the far edge, so the mirrored index is held to the edge.
int32_t source_index(long j, long size)
{
    long k = j < 0 ? -j : (j < size ? j : 2 * size - j - 1);
    return (int32_t)(k < 0 ? 0 : (k >= size ? size - 1 : k));
}

// The weights of one axis from size src to size dst. The first and last
// positions map onto each other; a source of 1 is replicated, and a
// destination of 1 samples the source's centre with the filter spread over
// the whole source.
bool contributions(long src, long dst, t_bitwrap_filter filter, double support, Contributions &c)
{
    double scale = src == 1 ? 1.0 : dst == 1 ? 1.0 / (double)src : (double)(dst - 1) / (double)(src - 1);
    double reach = scale >= 1.0 ? support : support / scale;
    if (2.0 * reach + 1.0 > k_max_taps)
        return false;
    size_t room = src == 1 ? 1 : (size_t)(2.0 * reach + 1.0) + 1;
    size_t total = 0;
    if (__builtin_mul_overflow(room, (size_t)dst, &total))
        return false;
    c.taps = allocate<Tap>(total);
    c.first = allocate<int32_t>((size_t)dst + 1);
    if (!c.taps || !c.first)
        return false;
    size_t n = 0;
    for (long i = 0; i < dst; i++) {
        c.first[i] = (int32_t)n;
        if (src == 1) {
            c.taps[n++] = {0, 1.0};
            continue;
        }
        double centre = dst == 1 ? (double)(src - 1) * 0.5 : (double)i / scale;
        auto left = (long)std::ceil(centre - reach);
        auto right = (long)std::floor(centre + reach);
        for (long j = left; j <= right && n < total; j++) {
            double w = scale >= 1.0 ? filter(centre - (double)j) : filter((centre - (double)j) * scale) * scale;
            c.taps[n++] = {source_index(j, src), w};
        }
    }
    c.first[dst] = (int32_t)n;
    return true;
}

unsigned char to_byte(double sum)
{
    double v = sum + 0.5;
    if (v <= 0.0)
        return 0;
    if (v >= 255.0)
        return 255;
    return (unsigned char)v;
}

bool acceptable(const t_bitwrap *b)
{
    return b->data && b->width > 0 && b->height > 0 && b->rowbytes >= 0 &&
           (int64_t)b->rowbytes >= (int64_t)b->width * 4;
}

// Each source row into width dst->width of floats, four planes a pixel.
void horizontal_pass(const t_bitwrap *src, long dw, const Contributions &h, float *inter)
{
    for (long y = 0; y < src->height; y++) {
        const unsigned char *row = src->data + (ptrdiff_t)y * src->rowbytes;
        float *out = inter + (size_t)y * (size_t)dw * 4;
        for (long i = 0; i < dw; i++) {
            double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (int32_t t = h.first[i]; t < h.first[i + 1]; t++) {
                const unsigned char *p = row + (size_t)h.taps[t].index * 4;
                double w = h.taps[t].weight;
                s0 += p[0] * w;
                s1 += p[1] * w;
                s2 += p[2] * w;
                s3 += p[3] * w;
            }
            out[i * 4] = (float)s0;
            out[i * 4 + 1] = (float)s1;
            out[i * 4 + 2] = (float)s2;
            out[i * 4 + 3] = (float)s3;
        }
    }
}

// Each destination row as the weighted sum of whole float rows, in the taps'
// order, so that every sample sums as it would column by column.
void vertical_pass(const float *inter, t_bitwrap *dst, const Contributions &v, double *acc)
{
    size_t n = (size_t)dst->width * 4;
    for (long r = 0; r < dst->height; r++) {
        for (size_t k = 0; k < n; k++)
            acc[k] = 0.0;
        for (int32_t t = v.first[r]; t < v.first[r + 1]; t++) {
            const float *row = inter + (size_t)v.taps[t].index * n;
            double w = v.taps[t].weight;
            for (size_t k = 0; k < n; k++)
                acc[k] += (double)row[k] * w;
        }
        unsigned char *out = dst->data + (ptrdiff_t)r * dst->rowbytes;
        for (size_t k = 0; k < n; k++)
            out[k] = to_byte(acc[k]);
    }
}

} // namespace

long bitwrap_interp(const t_bitwrap *src, t_bitwrap *dst, t_bitwrap_filter filter, double support)
{
    if (!src || !dst || !filter || src->planecount != 4 || dst->planecount != 4 || src->bitdepth != dst->bitdepth)
        return -1;
    if (!acceptable(src) || !acceptable(dst))
        return -1;
    double *kernel = nullptr;
    if (bitwrap_filter_support(filter, &support, &kernel) != 0 || !kernel)
        return -1;
    // A caller's filter was tabulated for this call only.
    if (!bitwrap_is_builtin(filter))
        sysmem_freeptr((char *)kernel);
    if (!std::isfinite(support) || support <= 0.0)
        return -1;

    // Everything is allocated before the destination is touched, so that a
    // refusal for memory leaves it as it was.
    Contributions h, v;
    if (!contributions(src->width, dst->width, filter, support, h) ||
        !contributions(src->height, dst->height, filter, support, v))
        return -1;
    size_t row_floats = (size_t)dst->width * 4;
    size_t inter_floats = 0;
    if (__builtin_mul_overflow(row_floats, (size_t)src->height, &inter_floats))
        return -1;
    Buffer<float> inter = allocate<float>(inter_floats);
    Buffer<double> acc = allocate<double>(row_floats);
    if (!inter || !acc)
        return -1;
    horizontal_pass(src, dst->width, h, inter.get());
    vertical_pass(inter.get(), dst, v, acc.get());
    return 0;
}

long bitwrap_wrap_gworld(t_bitwrap *x, struct _sketch_native_image *image, const Rect *r)
{
    if (!x || !image || !r)
        return 1;
    unsigned char *base = (unsigned char *)sketch_native_image_getdata(image);
    if (!base)
        return 1;
    long w = sketch_native_image_getwidth(image), h = sketch_native_image_getheight(image);
    if (r->left < 0 || r->top < 0 || r->right > w || r->bottom > h || r->right < r->left || r->bottom < r->top)
        return 1;
    long rowbytes = sketch_native_image_getrowstride(image) & 0x3fff;
    const long planecount = 4, bitdepth = 8;   // 'BGRA', 8 bits a sample
    return bitwrap_set(x, base + planecount * r->left + rowbytes * r->top, r->right - r->left, r->bottom - r->top,
                       rowbytes, planecount, bitdepth);
}

long bitwrap_set(t_bitwrap *x, unsigned char *data, long width, long height, long rowbytes, long planecount,
                 long bitdepth)
{
    if (!x)
        return 1;
    x->data = data;
    x->width = (int32_t)width;
    x->height = (int32_t)height;
    x->rowbytes = (int32_t)rowbytes;
    x->planecount = (int32_t)planecount;
    x->bitdepth = (int32_t)bitdepth;
    x->reserved = 0;
    return 0;
}

#define BITWRAP_FIELD(name, type, field)                                                                            \
    long bitwrap_##name##_set(t_bitwrap *x, type v)                                                                 \
    {                                                                                                              \
        if (!x)                                                                                                    \
            return 1;                                                                                              \
        x->field = (decltype(x->field))v;                                                                          \
        return 0;                                                                                                  \
    }

BITWRAP_FIELD(data, unsigned char *, data)
BITWRAP_FIELD(width, long, width)
BITWRAP_FIELD(height, long, height)
BITWRAP_FIELD(rowbytes, long, rowbytes)
BITWRAP_FIELD(planecount, long, planecount)
BITWRAP_FIELD(bitdepth, long, bitdepth)

unsigned char *bitwrap_data_get(const t_bitwrap *x)
{
    return x ? x->data : nullptr;
}
long bitwrap_width_get(const t_bitwrap *x)
{
    return x ? x->width : 0;
}
long bitwrap_height_get(const t_bitwrap *x)
{
    return x ? x->height : 0;
}
long bitwrap_rowbytes_get(const t_bitwrap *x)
{
    return x ? x->rowbytes : 0;
}
long bitwrap_planecount_get(const t_bitwrap *x)
{
    return x ? x->planecount : 0;
}
long bitwrap_bitdepth_get(const t_bitwrap *x)
{
    return x ? x->bitdepth : 0;
}
