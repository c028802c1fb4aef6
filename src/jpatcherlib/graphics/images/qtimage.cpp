// The picture importer: import options, the natural size of a file and its
// picture decoded into a native image, scaled or transformed. Stills go
// through the platform's image importer (gdk-pixbuf), movies through the
// movie reader; files of collectives are read from a temporary copy.
#include "jpatcherlib/graphics/images/qtimage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/files/paths/fileref.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/io/sysfile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/graphics/images/qtimage_internal.h"
#include "jpatcherlib/graphics/native_libs_internal.h"

// Decodes a picture file into a 32-bit native image, called a world here, following the options
// held in a t_qti_extra. qtimage_open checks the pixel format, finds a real file name and passes
// both to open_named, which turns the scale mode into a target box. decode tries the still reader
// first and the movie reader second; the result is then copied or transformed into the world, and
// alpha_rule settles the alpha bytes last. An unscaled still with no world given skips the
// intermediate picture. Functions returning long mostly report 0 for success and another value for
// failure, while qtimage_init passes on the movie reader's state, where 1 means ready.
struct _qti_extra {
    long scalemode;
    int32_t matrix[9];
    Rect rect;
    double time;   // milliseconds
    long flags;
    long pixelformat;
};

namespace {

// A matrix mixes both forms: its third column is 2.30, the other two are 16.16. In 16.16, 0x8000
// stands for 0.5.
constexpr int32_t k_fixed_one = 0x10000;      // 16.16
constexpr int32_t k_fract_one = 0x40000000;   // 2.30

// ---- Stills.

// The pixbuf's size and whether it carries alpha: 0, -1 for a layout not
// read here, or QTI_ERR_MEMORY for a size refused.
long pixbuf_layout(GdkPixbuf *pb, long *width, long *height, bool *has_alpha)
{
    const NativePixbuf &pixbuf = native_pixbuf();
    int channels = pixbuf.gdk_pixbuf_get_n_channels(pb);
    *width = pixbuf.gdk_pixbuf_get_width(pb);
    *height = pixbuf.gdk_pixbuf_get_height(pb);
    *has_alpha = pixbuf.gdk_pixbuf_get_has_alpha(pb) && channels == 4;
    // pixbuf_convert relies on this test: it reads one byte a sample and knows only 3 or 4
    // channels.
    if (pixbuf.gdk_pixbuf_get_bits_per_sample(pb) != 8 || (channels != 3 && channels != 4))
        return -1;
    // Checked before a caller allocates, so an excessive size never reaches the allocation.
    return qti_size_allowed(*width, *height) ? 0 : QTI_ERR_MEMORY;
}

// The pixbuf's pixels in the asked order into rows of `stride` bytes.
void pixbuf_convert(GdkPixbuf *pb, bool alpha_first, uint8_t *dst, size_t stride)
{
    // The caller provides height rows of stride bytes, with stride at least 4 * width; nothing is
    // checked here.
    const NativePixbuf &pixbuf = native_pixbuf();
    long width = pixbuf.gdk_pixbuf_get_width(pb), height = pixbuf.gdk_pixbuf_get_height(pb);
    int channels = pixbuf.gdk_pixbuf_get_n_channels(pb), rowstride = pixbuf.gdk_pixbuf_get_rowstride(pb);
    const guchar *src = pixbuf.gdk_pixbuf_get_pixels(pb);
    // One loop for each layout, so that none tests the layout per pixel.
    auto convert = [&](auto channels_c, auto alpha_first_c) {
        // Both pointers restart from the row number, because source and destination rows may end
        // in padding of different lengths.
        for (long y = 0; y < height; y++) {
            const guchar *s = src + (size_t)y * rowstride;
            uint8_t *d = dst + (size_t)y * stride;
            for (long x = 0; x < width; x++, s += channels_c(), d += 4) {
                // Without a fourth channel the pixel counts as opaque, and s[3], which would
                // belong to the next pixel, is not read. Opaque red becomes 255, 255, 0, 0 with
                // alpha first and 0, 0, 255, 255 otherwise.
                uint8_t a = channels_c() == 4 ? s[3] : 255;
                if (alpha_first_c())
                    d[0] = a, d[1] = s[0], d[2] = s[1], d[3] = s[2];
                else
                    d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = a;
            }
        }
    };
    using three = std::integral_constant<int, 3>;
    using four = std::integral_constant<int, 4>;
    if (channels == 4)
        alpha_first ? convert(four{}, std::true_type{}) : convert(four{}, std::false_type{});
    else
        alpha_first ? convert(three{}, std::true_type{}) : convert(three{}, std::false_type{});
}

// The pixbuf's pixels in the asked order; takes over the reference.
long picture_of_pixbuf(GdkPixbuf *pb, bool alpha_first, QtiPicture &out)
{
    if (!pb)
        return -1;
    // Width, height and alpha are filled in even when the layout is refused; the pixels are only
    // written on success.
    long err = pixbuf_layout(pb, &out.width, &out.height, &out.has_alpha);
    if (!err) {
        out.pixels.resize((size_t)out.width * out.height * 4);
        pixbuf_convert(pb, alpha_first, out.pixels.data(), (size_t)out.width * 4);
    }
    // Reached after a refusal too, so the reference taken over is dropped either way.
    native_glib().g_object_unref(pb);
    return err;
}

// ---- Placing a picture into a world.

// The world's bytes at (x, y).
uint8_t *world_pixel(t_sketch_native_image *w, long x, long y)
{
    // No bounds are checked: callers clip x and y to the world first. The row stride is used
    // because rows can be longer than 4 * width.
    return (uint8_t *)sketch_native_image_getdata(w) + y * sketch_native_image_getrowstride(w) + 4 * x;
}

// QuickDraw's erase: white, the alpha byte 0.
void erase(t_sketch_native_image *w, bool alpha_first)
{
    // White is 0, 255, 255, 255 with alpha first and 255, 255, 255, 0 otherwise. The zero alpha
    // lets alpha_rule tell erased pixels from ones the picture covered.
    const uint8_t white[4] = {(uint8_t)(alpha_first ? 0 : 255), 255, 255, (uint8_t)(alpha_first ? 255 : 0)};
    long ww = sketch_native_image_getwidth(w), wh = sketch_native_image_getheight(w);
    for (long y = 0; y < wh; y++) {
        uint8_t *d = world_pixel(w, 0, y);
        for (long x = 0; x < ww; x++)
            std::memcpy(d + 4 * x, white, 4);
    }
}

// Copies the picture with its top-left at (left, top), clipped to the world.
void place(t_sketch_native_image *w, const QtiPicture &p, long left, long top)
{
    long ww = sketch_native_image_getwidth(w), wh = sketch_native_image_getheight(w);
    // A picture 50 wide at left -10 in a world 100 wide gives x0 = 0 and x1 = 40: 40 pixels are
    // copied, starting at the picture's column 10.
    long x0 = std::max(0L, left), x1 = std::min(ww, left + p.width);
    // The test x0 < x1 matters when the picture lies wholly beside the world: a negative width
    // would become a huge byte count.
    for (long y = std::max(0L, top); y < std::min(wh, top + p.height) && x0 < x1; y++)
        std::memcpy(world_pixel(w, x0, y), p.pixels.data() + ((size_t)(y - top) * p.width + (x0 - left)) * 4,
                    (size_t)(x1 - x0) * 4);
}

// With row vectors the translation sits in m[6] and m[7], and the perspective terms in m[2], m[5]
// and m[8].
struct Matrix {
    double m[9];   // row by row, for the row vector (x, y, 1)

    static Matrix of(const int32_t *v)
    {
        // Indices 2, 5 and 8 are divided by the 2.30 one, the rest by the 16.16 one: 0xA0000 at
        // index 6 is a shift of 10 pixels.
        Matrix r;
        for (int i = 0; i < 9; i++)
            r.m[i] = v[i] / (double)(i % 3 == 2 ? k_fract_one : k_fixed_one);
        return r;
    }
    bool apply(double x, double y, double *ox, double *oy) const
    {
        // The homogeneous divisor, 1 for a plain affine matrix. Near zero the point has no finite
        // image, and the outputs stay untouched.
        double w = m[2] * x + m[5] * y + m[8];
        if (std::fabs(w) < 1e-12)
            return false;
        *ox = (m[0] * x + m[3] * y + m[6]) / w;
        *oy = (m[1] * x + m[4] * y + m[7]) / w;
        return true;
    }
    bool inverse(Matrix &out) const
    {
        const double *a = m;
        // Cofactors of the first row: they give the determinant and are used again as the first
        // column of the inverse.
        double c0 = a[4] * a[8] - a[5] * a[7], c1 = a[5] * a[6] - a[3] * a[8], c2 = a[3] * a[7] - a[4] * a[6];
        double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
        if (std::fabs(det) < 1e-12)
            return false;
        // The transposed cofactors, collected in full before out is written, so out may be the
        // matrix being inverted.
        double r[9] = {c0,
                       a[2] * a[7] - a[1] * a[8],
                       a[1] * a[5] - a[2] * a[4],
                       c1,
                       a[0] * a[8] - a[2] * a[6],
                       a[2] * a[3] - a[0] * a[5],
                       c2,
                       a[1] * a[6] - a[0] * a[7],
                       a[0] * a[4] - a[1] * a[3]};
        for (int i = 0; i < 9; i++)
            out.m[i] = r[i] / det;
        return true;
    }
};

// The natural box (0, 0, width, height) through the matrix; false when a
// corner goes to infinity.
bool matrix_box(const Matrix &mx, long width, long height, Rect *box)
{
    // The limits start beyond any usable coordinate, so the first corner replaces all four.
    double lo_x = 1e300, lo_y = 1e300, hi_x = -1e300, hi_y = -1e300;
    const double corners[4][2] = {{0, 0}, {(double)width, 0}, {0, (double)height}, {(double)width, (double)height}};
    for (const auto &c : corners) {
        double x, y;
        if (!mx.apply(c[0], c[1], &x, &y))
            return false;
        lo_x = std::min(lo_x, x), lo_y = std::min(lo_y, y), hi_x = std::max(hi_x, x), hi_y = std::max(hi_y, y);
    }
    // A Rect holds shorts, so the limits are tested before the casts. Rounding goes outwards to
    // keep partly covered pixels: -2.3 to 7.1 becomes -3 to 8.
    if (lo_x < -32768 || lo_y < -32768 || hi_x > 32767 || hi_y > 32767)
        return false;
    *box = {(short)std::floor(lo_y), (short)std::floor(lo_x), (short)std::ceil(hi_y), (short)std::ceil(hi_x)};
    return true;
}

// Each world pixel inside the box takes the picture's pixel that the
// matrix brings there, sampled bilinearly; world pixel (x, y) stands at
// (x + dx, y + dy) of the matrix's plane.
void place_through(t_sketch_native_image *w, const QtiPicture &p, const Matrix &mx, const Rect &box, long dx, long dy)
{
    // Working back from each world pixel leaves no holes where the picture is enlarged. A matrix
    // without an inverse leaves the world as it was.
    Matrix inv;
    if (!mx.inverse(inv))
        return;
    long ww = sketch_native_image_getwidth(w), wh = sketch_native_image_getheight(w);
    // The box is shifted into world coordinates and clipped there, so the row and pixel addresses
    // stay inside the world.
    for (long y = std::max(0L, box.top - dy); y < std::min(wh, box.bottom - dy); y++) {
        uint8_t *row = world_pixel(w, 0, y);
        for (long x = std::max(0L, box.left - dx); x < std::min(ww, box.right - dx); x++) {
            double sx, sy;
            // The pixel's centre is what gets mapped, hence the 0.5. Pixels whose centre falls
            // outside the picture keep their earlier contents.
            if (!inv.apply(x + dx + 0.5, y + dy + 0.5, &sx, &sy) || sx < 0 || sy < 0 || sx >= p.width || sy >= p.height)
                continue;
            // Back from centres to sample positions: sx = 2.75 gives fx = 2.25, so column 2 weighs
            // 0.75 and column 3 weighs 0.25. The clamps repeat the edge pixel instead of reading
            // past it.
            double fx = std::max(0.0, sx - 0.5), fy = std::max(0.0, sy - 0.5);
            long x0 = std::min((long)fx, p.width - 1), y0 = std::min((long)fy, p.height - 1);
            long x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
            double ax = fx - x0, ay = fy - y0;
            auto at = [&p](long px, long py) { return p.pixels.data() + ((size_t)py * p.width + px) * 4; };
            uint8_t *d = row + 4 * x;
            // All four bytes are blended alike, alpha included, so the byte order does not matter
            // here. A weighted mean of bytes stays within 0 to 255.
            for (int c = 0; c < 4; c++) {
                double top = at(x0, y0)[c] * (1 - ax) + at(x1, y0)[c] * ax;
                double bottom = at(x0, y1)[c] * (1 - ax) + at(x1, y1)[c] * ax;
                d[c] = (uint8_t)std::lround(top * (1 - ay) + bottom * ay);
            }
        }
    }
}

// Every alpha byte 255 unless the source had alpha and left some nonzero.
void alpha_rule(t_sketch_native_image *w, bool source_alpha, bool alpha_first)
{
    long ww = sketch_native_image_getwidth(w), wh = sketch_native_image_getheight(w);
    int pos = alpha_first ? 0 : 3;
    // One nonzero alpha byte anywhere in the world, not just under the picture, is enough to leave
    // all of them alone.
    if (source_alpha)
        for (long y = 0; y < wh; y++) {
            const uint8_t *d = world_pixel(w, 0, y) + pos;
            for (long x = 0; x < ww; x++)
                if (d[4 * x] != 0)
                    return;
        }
    // Reached when the source had no alpha, or when every alpha byte is 0 and the image would
    // otherwise be fully transparent.
    for (long y = 0; y < wh; y++) {
        uint8_t *d = world_pixel(w, 0, y) + pos;
        for (long x = 0; x < ww; x++)
            d[4 * x] = 255;
    }
}

// ---- Naming a real file.

bool native_name(const char *name, short path, std::string &out)
{
    // Two steps: the name and path identifier become a full path name, which is then converted to
    // the slash style the readers open. out is only changed on success.
    char pathname[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (!name || !*name || path_topathname(path, name, pathname) != 0
        || path_nameconform(pathname, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return false;
    out = native;
    return true;
}

// A temporary file deleted when it goes.
struct TempCopy {
    char name[256] = "";
    short path = 0;
    ~TempCopy()
    {
        // The name is tested so that a return before a copy was made deletes nothing.
        if (*name)
            path_deletefile(name, path);
    }
};

// The decoded picture, at the size asked for (0: natural) when it is to be scaled.
long decode(const std::string &file, const QtiMovieRequest &request, QtiPicture &out)
{
    long w = 0, h = 0;
    // A file the still reader does not recognise is taken for a movie, which receives the whole
    // request, time and size included.
    if (!qti_still_info(file, &w, &h))
        return qti_movie_frame(file, request, out);
    // The size from the file's header is judged before any pixels are decoded.
    if (!qti_size_allowed(w, h))
        return QTI_ERR_MEMORY;
    if (long err = qti_still_read(file, request.alpha_first, out))
        return err;
    // No size asked for, or the natural one already: the decoded picture is used as it is.
    if (request.width <= 0 || (request.width == out.width && request.height == out.height))
        return 0;
    // Moving the pixels away frees out to receive the scaled picture without copying the natural
    // one.
    QtiPicture natural = std::move(out);
    return qti_picture_scale(natural, request.width, request.height, out);
}

// A still at its natural size decoded straight into a new world, without
// the picture in between: a large still costs one block fewer.
long still_into_new_world(const std::string &file, bool alpha_first, t_sketch_native_image **world)
{
    GError *error = nullptr;
    GdkPixbuf *pb = native_pixbuf().gdk_pixbuf_new_from_file(file.c_str(), &error);
    if (error)
        native_glib().g_error_free(error);
    // The null pixbuf marks the failure; the error object is only freed.
    if (!pb)
        return -1;
    long width = 0, height = 0;
    bool has_alpha = false;
    long err = pixbuf_layout(pb, &width, &height, &has_alpha);
    // Allocated only after the layout is accepted. The conversion below fills every pixel, so the
    // new block needs no erasing.
    if (!err && !(*world = sketch_native_image_new_block(width, height)))
        err = QTI_ERR_MEMORY;
    if (!err) {
        pixbuf_convert(pb, alpha_first, (uint8_t *)sketch_native_image_getdata(*world),
                       (size_t)sketch_native_image_getrowstride(*world));
        alpha_rule(*world, has_alpha, alpha_first);
    }
    native_glib().g_object_unref(pb);
    return err;
}

long open_named(const std::string &file, t_sketch_native_image **world, const t_qti_extra *extra, long format)
{
    bool alpha_first = format == QTI_PIXELFORMAT_ARGB;
    // Without options the picture is taken at its natural size, from time 0, with its top-left
    // corner at the origin.
    long mode = extra ? extra->scalemode : (long)QTI_SCALEMODE_NONE;
    QtiMovieRequest request{extra ? extra->time : 0.0, 0, 0, alpha_first};
    Rect box{0, 0, 0, 0};
    bool fitted = false;
    if (mode == QTI_SCALEMODE_RECT) {
        box = extra->rect;
        fitted = true;
    } else if (mode == QTI_SCALEMODE_WORLD && *world) {
        // Fitting to the world needs one to fit to; when none is given this mode falls through to
        // the natural size.
        box = {0, 0, (short)sketch_native_image_getheight(*world), (short)sketch_native_image_getwidth(*world)};
        fitted = true;
    }
    if (fitted) {
        request.width = box.right - box.left;
        request.height = box.bottom - box.top;
    }
    long still_w = 0, still_h = 0;
    // The short route applies only when nothing has to be scaled, transformed or drawn over
    // existing pixels.
    if (!*world && !fitted && mode != QTI_SCALEMODE_MATRIX && qti_still_info(file, &still_w, &still_h))
        return qti_size_allowed(still_w, still_h) ? still_into_new_world(file, alpha_first, world) : QTI_ERR_MEMORY;
    QtiPicture picture;
    // A fitted box that is empty or inverted has nothing to decode, so the file is not read for
    // it.
    if (!fitted || (request.width > 0 && request.height > 0))
        if (long err = decode(file, request, picture))
            return err;
    static const int32_t identity[9] = {k_fixed_one, 0, 0, 0, k_fixed_one, 0, 0, 0, k_fract_one};
    Matrix mx = Matrix::of(extra ? extra->matrix : identity);
    if (!fitted) {
        // Without fitting, the box is the picture itself, with each side held to 32767, the
        // largest a Rect can store. Matrix mode replaces it with the transformed bounds.
        box = {0, 0, (short)std::min(picture.height, 32767L), (short)std::min(picture.width, 32767L)};
        if (mode == QTI_SCALEMODE_MATRIX && !matrix_box(mx, picture.width, picture.height, &box))
            return -1;
    }
    bool made = false;
    if (!*world) {
        // A world has at least one pixel each way, even for an empty box.
        long w = std::max(1, box.right - box.left), h = std::max(1, box.bottom - box.top);
        if (!qti_size_allowed(w, h) || !(*world = sketch_native_image_new_block(w, h)))
            return QTI_ERR_MEMORY;
        // A picture placed over the whole of it leaves nothing to erase.
        bool covered = mode != QTI_SCALEMODE_MATRIX && picture.width == w && picture.height == h;
        // Pixels the picture will not reach must be set, as the new block's contents are not
        // relied on.
        if (!covered)
            erase(*world, alpha_first);
        made = true;
    }
    // A world made here starts at the box's corner.
    long dx = made ? box.left : 0, dy = made ? box.top : 0;
    // For a box at left 30, a new world has dx = 30 and the picture lands in column 0; in a given
    // world dx is 0 and it lands in column 30.
    if (mode == QTI_SCALEMODE_MATRIX && !fitted)
        place_through(*world, picture, mx, box, dx, dy);
    else
        place(*world, picture, box.left - dx, box.top - dy);
    // Must come last, since it judges the finished alpha bytes.
    alpha_rule(*world, picture.has_alpha, alpha_first);
    return 0;
}

} // namespace

// ---- Options.

t_qti_extra *qti_extra_new(void)
{
    // Cleared memory leaves the rectangle, time, flags and scale mode at 0; only the fields that
    // need another default are set below.
    auto *x = (t_qti_extra *)sysmem_newptrclear(sizeof(t_qti_extra));
    if (!x)
        return nullptr;
    // With the remaining entries 0 this is the identity: 1 in 16.16 twice on the diagonal and 1 in
    // 2.30 at the end.
    x->matrix[0] = x->matrix[4] = k_fixed_one;
    x->matrix[8] = k_fract_one;
    x->pixelformat = QTI_PIXELFORMAT_ARGB;
    return x;
}

void qti_extra_free(t_qti_extra *extra)
{
    // The options hold no pointers of their own, so releasing the block is enough.
    sysmem_freeptr(extra);
}

// Builds a getter from a field's name, which is pasted into the function's name. A null argument
// gives -1 and writes nothing.
#define QTI_GETTER(field, type)                                                                                    \
    long qti_extra_##field##_get(t_qti_extra *extra, type *out)                                                    \
    {                                                                                                              \
        if (!extra || !out)                                                                                        \
            return -1;                                                                                             \
        *out = extra->field;                                                                                       \
        return 0;                                                                                                  \
    }
QTI_GETTER(scalemode, long)
QTI_GETTER(rect, Rect)
QTI_GETTER(flags, long)
QTI_GETTER(pixelformat, long)
#undef QTI_GETTER

long qti_extra_time_get(t_qti_extra *extra, double *ms)
{
    if (!extra || !ms)
        return -1;
    *ms = extra->time;
    return 0;
}

long qti_extra_scalemode_set(t_qti_extra *extra, long mode)
{
    if (!extra)
        return -1;
    // Stored unchecked: open_named treats a value it does not know like the natural size.
    extra->scalemode = mode;
    return 0;
}

long qti_extra_matrix_get(t_qti_extra *extra, int32_t *matrix)
{
    if (!extra || !matrix)
        return -1;
    // Copies nine raw fixed-point values, so the caller's array must have room for all of them.
    std::memcpy(matrix, extra->matrix, sizeof extra->matrix);
    return 0;
}

long qti_extra_matrix_set(t_qti_extra *extra, const int32_t *matrix)
{
    if (!extra || !matrix)
        return -1;
    // Reads nine values in the same mixed fixed-point form; they affect the picture only in matrix
    // mode.
    std::memcpy(extra->matrix, matrix, sizeof extra->matrix);
    return 0;
}

long qti_extra_rect_set(t_qti_extra *extra, const Rect *rect)
{
    if (!extra || !rect)
        return -1;
    // Used only in rectangle mode, where its size scales the picture and its top-left corner
    // places it in a given world.
    extra->rect = *rect;
    return 0;
}

long qti_extra_time_set(t_qti_extra *extra, double ms)
{
    if (!extra)
        return -1;
    // Chooses the moment of a movie; the still reader is never passed it.
    extra->time = ms;
    return 0;
}

long qti_extra_flags_set(t_qti_extra *extra, long flags)
{
    if (!extra)
        return -1;
    extra->flags = flags;
    return 0;
}

long qti_extra_pixelformat_set(t_qti_extra *extra, long format)
{
    // 0 is refused and the earlier format kept. Other values are accepted here, but qtimage_open
    // takes only the two 32-bit layouts.
    if (!extra || format == 0)
        return -1;
    extra->pixelformat = format;
    return 0;
}

// ---- Decoding.

long qtimage_init(void)
{
    return qti_movie_state();
}

void qtimage_setdummyport(void)
{
}

long qtimage_open(const char *name, short path, t_sketch_native_image **world, t_qti_extra *extra)
{
    // A null *world asks for a new image, which the caller then owns; otherwise the picture is
    // drawn into the one given.
    if (!world)
        return -1;
    long format = extra ? extra->pixelformat : QTI_PIXELFORMAT_ARGB;
    if (qtimage_init() != 1) {
        zun::error("qtimage_open: quicktime is not installed");
        return -1;
    }
    // Pictures come in the two 32-bit layouts only.
    if (format != QTI_PIXELFORMAT_ARGB && format != QTI_PIXELFORMAT_BGRA)
        return -1;
    // Declared before the decoding so that its destructor deletes the temporary file after the
    // last read, on early returns too.
    TempCopy copy;
    std::string file;
    // A positive path identifier goes through a temporary copy; the others are opened in place.
    if (path > 0) {
        if (path_copytotempfile(path, name, &copy.path, copy.name) != 0)
            return -1;
        if (!native_name(copy.name, copy.path, file))
            return -1;
    } else if (!native_name(name, path, file)) {
        return -1;
    }
    // Remembered so that a failure frees only an image made during this call, never the caller's.
    t_sketch_native_image *given = *world;
    long err = open_named(file, world, extra, format);
    if (err && *world != given) {
        sketch_native_image_free(*world);
        *world = nullptr;
    }
    return err;
}

long qtimage_getrect(const char *name, short path, Rect *rect)
{
    if (!rect)
        return -1;
    if (qtimage_init() != 1) {
        zun::error("qtimage_open: quicktime is not installed");
        return -1;
    }
    TempCopy copy;
    std::string file;
    if (path > 0) {
        t_filehandle fh = nullptr;
        t_handle bytes = nullptr;
        if (path_opensysfile(name, path, &fh, READ_PERM) != 0 || !fh)
            return -1;
        // The error is held back until the file is closed and the handle freed, so a failed read
        // releases both as well.
        long err = sysfile_readtohandle(fh, &bytes);
        sysfile_close(fh);
        t_fourcc type = 0;
        getfiletype(name, path, &type);
        t_tempfile temp{};
        if (!err)
            err = handle2tempfile(&temp, type, bytes, name);
        sysmem_freehandle(bytes);
        if (err)
            return err;
        // Filled in only once the temporary file exists; from here the destructor will delete it.
        std::snprintf(copy.name, sizeof copy.name, "%s", temp.tf_name);
        copy.path = temp.tf_path;
        if (!native_name(copy.name, copy.path, file))
            return -1;
    } else if (!native_name(name, path, file)) {
        return -1;
    }
    long w = 0, h = 0;
    // Same order as decode: still first, then movie. Sides are capped to fit the Rect, so a width
    // of 40000 is reported as 32767.
    long err = qti_still_info(file, &w, &h) ? (qti_size_allowed(w, h) ? 0 : QTI_ERR_MEMORY)
                                            : qti_movie_size(file, &w, &h);
    if (err)
        return err;
    *rect = {0, 0, (short)std::min(h, 32767L), (short)std::min(w, 32767L)};
    return 0;
}

// ---- The still reader.

bool qti_still_info(const std::string &path, long *width, long *height)
{
    // The reader writes gint values, hence the locals. A false result is what sends a file to the
    // movie reader; the outputs are then untouched.
    gint w = 0, h = 0;
    if (!native_pixbuf().gdk_pixbuf_get_file_info(path.c_str(), &w, &h))
        return false;
    *width = w;
    *height = h;
    return true;
}

long qti_still_read(const std::string &path, bool alpha_first, QtiPicture &out)
{
    GError *err = nullptr;
    GdkPixbuf *pb = native_pixbuf().gdk_pixbuf_new_from_file(path.c_str(), &err);
    if (err)
        native_glib().g_error_free(err);
    // A failed load arrives here as null and comes back as -1; otherwise the pixbuf's reference is
    // handed over.
    return picture_of_pixbuf(pb, alpha_first, out);
}

long qti_still_read_memory(const uint8_t *data, size_t size, bool alpha_first, QtiPicture &out)
{
    const NativePixbuf &pixbuf = native_pixbuf();
    GdkPixbufLoader *loader = pixbuf.gdk_pixbuf_loader_new();
    if (!loader)
        return QTI_ERR_MEMORY;
    bool written = pixbuf.gdk_pixbuf_loader_write(loader, data, size, nullptr);
    // Closed even after a failed write, since a loader must be closed before its last reference
    // goes.
    bool closed = pixbuf.gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf *pb = written && closed ? pixbuf.gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The pixbuf belongs to the loader, so it needs a reference of its own before the loader is
    // released; picture_of_pixbuf drops it later. The brackets keep GLib's g_object_ref macro from
    // expanding here.
    if (pb)
        (native_glib().g_object_ref)(pb);
    native_glib().g_object_unref(loader);
    return picture_of_pixbuf(pb, alpha_first, out);
}
