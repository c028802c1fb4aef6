// The class "sketch_image": one native image for the clients of the sketch
// service, made by name and driven by messages: a picture file imported, a
// picture captured from a sketch, channels keyed, mixed and scaled, pixels
// exchanged with the video extension's named matrices. The sketch reads it
// through "getnative" to copy its pixels or bind it as a texture.
#include "jpatcherlib/graphics/gl/sketch_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/bitwrap/bitwrap.h"
#include "jpatcherlib/graphics/images/qtimage.h"

namespace {

// Null until sketch_image_init has registered the class; it serves both as the mark that this is
// done and as the class new objects are allocated from.
t_class *s_sketch_image_class = nullptr;

// gensym gives the same pointer for the same name, which is why the code below can compare symbols
// with ==.
t_symbol *sym(const char *name)
{
    return gensym(name);
}

// The video extension's matrix description, as its "getinfo" and "setinfo" take it.
struct MatrixInfo {
    // The struct is passed to the extension by address, so the order and width of these fields are
    // a shared layout and must not change.
    long size;
    t_symbol *type;
    long flags;
    long dimcount;
    // Only the first two entries are used here: dim[0] is the width and dim[1] the height.
    long dim[32];
    // Counted in bytes; dimstride[1] leads from one row to the next. The step between pixels is
    // taken as 4, which holds for the four char planes checked by char_planes.
    long dimstride[32];
    long planecount;
};

// The caller sets x->width and x->height first. The old pixels are lost even when the size stays
// the same, and the new image starts as opaque black.
void rebuild(t_sketch_image *x)
{
    sketch_native_image_free(x->image);
    x->image = sketch_native_image_new(x->width, x->height);
    // After a failure x->image is null while the width and height keep the requested size, so
    // pixel loops must test the image and not the size.
    if (!x->image) {
        zun::error("sketch_image: could not create image");
        return;
    }
    sketch_native_image_clearfloat(x->image, 0, 0, 0, 1);
}

long long_arg(long ac, const t_atom *av, long index, long fallback)
{
    return index < ac ? (long)atom_getlong(av + index) : fallback;
}

float float_arg(long ac, const t_atom *av, long index, float fallback)
{
    return index < ac ? (float)atom_getfloat(av + index) : fallback;
}

// A missing channel word means red.
long channel_arg(long ac, const t_atom *av, long index)
{
    return sketch_native_image_channel_sym2int(index < ac ? atom_getsym(av + index) : sym("red"));
}

// The atom's type is checked before its union is read as a pointer, so a number or symbol in this
// place gives null.
t_object *object_arg(long ac, const t_atom *av, long index)
{
    return index < ac && av[index].a_type == ATOMTYPE_OBJECT ? av[index].a_w.w_obj : nullptr;
}

// Bytes alpha, red, green, blue per pixel become blue, green, red, alpha;
// null when the new image cannot be made.
t_sketch_native_image *from_argb(t_sketch_native_image *world)
{
    // The source is only read; freeing it remains the caller's task.
    long w = sketch_native_image_getwidth(world), h = sketch_native_image_getheight(world);
    t_sketch_native_image *image = sketch_native_image_new(w, h);
    if (!image)
        return nullptr;
    auto *src = (const unsigned char *)sketch_native_image_getdata(world);
    auto *dst = (unsigned char *)sketch_native_image_getdata(image);
    // Each image has its own row stride, since rows may be padded differently; w * 4 must not be
    // used instead.
    long srow = sketch_native_image_getrowstride(world), drow = sketch_native_image_getrowstride(image);
    for (long y = 0; y < h; y++)
        for (long i = 0; i < w; i++) {
            const unsigned char *s = src + y * srow + 4 * i;
            unsigned char *d = dst + y * drow + 4 * i;
            // A pixel stored as 255, 10, 20, 30 (opaque, red 10, green 20, blue 30) becomes 30,
            // 20, 10, 255.
            d[0] = s[3], d[1] = s[2], d[2] = s[1], d[3] = s[0];
        }
    return image;
}

// Gives 0 on success and -1 when the file is not found or opening reports an error. The object's
// picture is replaced only if the import delivered an image.
long fromfile(t_sketch_image *x, t_symbol *name)
{
    // The name is copied into a local buffer, because the search is handed the buffer itself and
    // the symbol's own text is shared; a longer name is cut to fit.
    char filename[MAX_PATH_CHARS];
    snprintf(filename, sizeof filename, "%s", name->s_name);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(filename, &path, &type, nullptr, 0) != 0) {
        zun::error("sketch_image: can't find file %s", name->s_name);
        return -1;
    }
    t_qti_extra *extra = qti_extra_new();
    t_sketch_native_image *world = nullptr;
    long err = qtimage_open(filename, path, &world, extra);
    qti_extra_free(extra);
    long result = 0;
    if (err) {
        if (err == QTI_ERR_MEMORY)
            zun::error("sketch_image: not enough memory to open %s", name->s_name);
        else
            zun::error("sketch_image: %s error %ld opening file", name->s_name, err);
        result = -1;
    }
    // The image is tested, not the error code, so a picture delivered together with an error is
    // still taken while the result stays -1.
    if (world) {
        t_sketch_native_image *image = from_argb(world);
        if (image)
            sketch_native_image_free(world);
        else
            image = world;   // the imported bytes as they are, rather than nothing
        // The old picture is released only now that its replacement is in hand. Width and height
        // are then read from the new image, keeping the three fields in step.
        sketch_native_image_free(x->image);
        x->image = image;
        x->width = sketch_native_image_getwidth(image);
        x->height = sketch_native_image_getheight(image);
    } else if (!x->image) {
        // A failed open keeps the previous picture; only an object without one gets a black image
        // of its current size.
        rebuild(x);
    }
    return result;
}

// The source's native image, and whether it holds 2 x 2 pixels per logical pixel.
t_sketch_native_image *source_image(t_object *o, bool *supersampled, bool *is_sketch)
{
    *supersampled = false;
    *is_sketch = false;
    // No object, or one of a class other than the two below, gives null. The image returned still
    // belongs to the source object and must not be freed by the caller.
    if (!o)
        return nullptr;
    t_symbol *cls = object_classname(o);
    if (cls == sym("sketch_image"))
        return (t_sketch_native_image *)object_method(o, sym("getnative"));
    if (cls != sym("sketch"))
        return nullptr;
    *is_sketch = true;
    long ac = 0;
    t_atom *av = nullptr;
    // Both ac and av start empty, so the attribute call allocates the atoms and they are freed
    // below whatever the outcome. Only the value 1 counts as supersampled.
    if (object_attr_getvalueof(o, sym("fsaa"), &ac, &av) == ERR_NONE && ac > 0)
        *supersampled = atom_getlong(av) == 1;
    sysmem_freeptr(av);
    return (t_sketch_native_image *)object_method(o, sym("getnative"));
}

// Takes a source's size and pixels, reducing a supersampled sketch to logical size. Without a
// usable source the object becomes a black image of the size it already had.
void fromobject(t_sketch_image *x, t_object *o)
{
    bool ss = false, is_sketch = false;
    t_sketch_native_image *src = source_image(o, &ss, &is_sketch);
    if (!src) {
        rebuild(x);
        return;
    }
    // The size is set in logical pixels before rebuild, which allocates from it: a supersampled
    // 640 by 480 buffer gives a 320 by 240 image.
    long k = ss ? 2 : 1;
    x->width = sketch_native_image_getwidth(src) / k;
    x->height = sketch_native_image_getheight(src) / k;
    rebuild(x);
    if (!x->image)
        return;
    for (long y = 0; y < x->height; y++)
        for (long i = 0; i < x->width; i++) {
            unsigned char c[4] = {0, 0, 0, 0};
            if (ss) {
                // Each result is the mean of a 2 by 2 block. Values 10, 20, 30 and 41 sum to 101
                // and give 25; four times 255 is 1020, so the quotient always fits a byte. Alpha
                // is left out of the sum.
                int sum[4] = {0, 0, 0, 0};
                for (long dy = 0; dy < 2; dy++)
                    for (long dx = 0; dx < 2; dx++) {
                        unsigned char p[4];
                        sketch_native_image_getpixelchar(src, 2 * i + dx, 2 * y + dy, p);
                        for (int n = 0; n < 3; n++)
                            sum[n] += p[n];
                    }
                for (int n = 0; n < 3; n++)
                    c[n] = (unsigned char)(sum[n] / 4);
            } else {
                sketch_native_image_getpixelchar(src, i, y, c);
            }
            // A picture captured from a sketch is made opaque whatever alpha its buffer holds.
            // Pixels of another sketch_image keep theirs.
            if (is_sketch)
                c[3] = 255;
            sketch_native_image_setpixelchar(x->image, i, y, c[0], c[1], c[2], c[3]);
        }
}

// ---- Attribute and messages.

t_err size_set(t_sketch_image *x, void *, long ac, t_atom *av)
{
    // A single number makes a square image. Setting the size always clears the picture, since
    // rebuild makes a new one.
    if (ac < 1 || !av)
        return ERR_INVALID_PTR;
    x->width = atom_getlong(av);
    x->height = ac > 1 ? atom_getlong(av + 1) : x->width;
    rebuild(x);
    return ERR_NONE;
}

// The pointer is lent, not given. "size", "read", "swapxy", "scale" and "fromnamedmatrix" can free
// the image behind it, so clients should ask again before each use.
t_sketch_native_image *getnative(t_sketch_image *x)
{
    return x->image;
}

long read_msg(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || av[0].a_type != ATOMTYPE_SYMBOL)
        return -1;
    return fromfile(x, atom_getsym(av));
}

// The answer is a new array of four floats: red, green, blue, alpha. c starts as opaque black, and
// missing coordinates are 0.
t_err getpixel(t_sketch_image *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    float c[4] = {0, 0, 0, 1};
    sketch_native_image_getpixelfloat(x->image, long_arg(ac, av, 0, 0), long_arg(ac, av, 1, 0), c);
    if (rv) {
        t_atom out[4];
        for (int i = 0; i < 4; i++)
            atom_setfloat(out + i, c[i]);
        atom_setobj(rv, (t_object *)atomarray_new(4, out));
    }
    return ERR_NONE;
}

// The arguments are x, y, red, green, blue, alpha; leaving out alpha gives an opaque pixel.
void setpixel(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    sketch_native_image_setpixelfloat(x->image, long_arg(ac, av, 0, 0), long_arg(ac, av, 1, 0), float_arg(ac, av, 2, 0),
                                      float_arg(ac, av, 3, 0), float_arg(ac, av, 4, 0), float_arg(ac, av, 5, 1));
}

void clear(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    sketch_native_image_clearfloat(x->image, float_arg(ac, av, 0, 0), float_arg(ac, av, 1, 0), float_arg(ac, av, 2, 0),
                                   float_arg(ac, av, 3, 1));
}

// The default value is 1, so the message without arguments fills the red channel completely.
void clearchannel(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    sketch_native_image_clearchannelfloat(x->image, channel_arg(ac, av, 0), float_arg(ac, av, 1, 1));
}

// Sets each pixel's alpha from its distance to a key colour, leaving its colour alone. The
// arguments are the key's red, green and blue, the tolerance, the fade width, the alpha near the
// key and the alpha far from it. By default exact black becomes transparent and everything else
// opaque.
void alphachroma(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const long kr = (long)(unit(float_arg(ac, av, 0, 0)) * 255), kg = (long)(unit(float_arg(ac, av, 1, 0)) * 255),
               kb = (long)(unit(float_arg(ac, av, 2, 0)) * 255);
    // Tolerance and fade are on a scale of 256 per unit and are not capped at 1, because the
    // distance below adds three channels and can reach 765. Their sign is ignored.
    const long T = (long)(std::fabs(float_arg(ac, av, 3, 0)) * 256), F = (long)(std::fabs(float_arg(ac, av, 4, 0)) * 256);
    const long I = (long)(unit(float_arg(ac, av, 5, 0)) * 255), O = (long)(unit(float_arg(ac, av, 6, 1)) * 255);
    if (!x->image)
        return;
    for (long y = 0; y < x->height; y++)
        for (long i = 0; i < x->width; i++) {
            unsigned char c[4];
            if (sketch_native_image_getpixelchar(x->image, i, y, c) != 0)
                continue;
            long d = std::labs(c[0] - kr) + std::labs(c[1] - kg) + std::labs(c[2] - kb);
            // The order of the tests matters: with F at 0, every distance above T meets the second
            // one, so the division is never reached. With T = 25, F = 51, I = 0, O = 255 and d =
            // 50, the fraction is 25 * 256 / 51 = 125, and 125 * 255 >> 8 gives alpha 124.
            long a = d <= T ? I : d >= T + F ? O : I + ((((d - T) * 256) / F) * (O - I) >> 8);
            sketch_native_image_setpixelchar(x->image, i, y, c[0], c[1], c[2], (unsigned char)a);
        }
}

// Shared by "copypixels" and "blendpixels". A missing or unsuitable source object ends the call
// silently.
void copy_or_blend(t_sketch_image *x, long ac, t_atom *av, bool blend)
{
    bool ss = false, is_sketch = false;
    t_sketch_native_image *src = source_image(object_arg(ac, av, 0), &ss, &is_sketch);
    if (!src)
        return;
    // All later positions shift by this one: the width is argument 5 when copying and 6 when
    // blending.
    long k = blend ? 2 : 1;   // the alpha argument of "blendpixels" comes first
    float alpha = blend ? float_arg(ac, av, 1, 1) : 1.0f;
    // The doubling flag tells the copy that a supersampled sketch has two pixels per logical one,
    // so the message's numbers stay logical.
    long flags = (is_sketch ? SKETCH_COPY_CONSTALPHA | (ss ? SKETCH_COPY_SRC_DOUBLE : 0) : 0) | (blend ? SKETCH_COPY_BLEND : 0);
    long w = long_arg(ac, av, k + 4, 0), h = long_arg(ac, av, k + 5, 0);
    // Both rectangles get the same w and h, so the message moves pixels without stretching them; a
    // missing size is 0.
    sketch_native_image_copypixels(x->image, src, flags, long_arg(ac, av, k, 0), long_arg(ac, av, k + 1, 0), w, h,
                                   long_arg(ac, av, k + 2, 0), long_arg(ac, av, k + 3, 0), w, h, alpha);
}

void copypixels(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    copy_or_blend(x, ac, av, false);
}

void blendpixels(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    copy_or_blend(x, ac, av, true);
}

// Only another sketch_image is accepted as source, not a sketch; anything else answers -1.
long channel_copy(t_sketch_image *x, long ac, t_atom *av, bool blend)
{
    t_object *o = object_arg(ac, av, 0);
    if (!o || object_classname(o) != sym("sketch_image"))
        return -1;
    auto *src = (t_sketch_native_image *)object_method(o, sym("getnative"));
    if (!src)
        return -1;
    long k = blend ? 2 : 1;
    float amount = blend ? float_arg(ac, av, 1, 1) : 1.0f;
    long flags = (blend ? SKETCH_CHANNEL_BLEND : 0) | (long_arg(ac, av, k + 2, 0) ? SKETCH_CHANNEL_INVERT : 0);
    // The two channel words are passed in reverse: the message's second word goes first. For
    // "copychannel" with an image, alpha, red and 1, the call gets red, then alpha, with the
    // invert flag set from the last argument.
    sketch_native_image_copychannel(x->image, src, flags, channel_arg(ac, av, k + 1), channel_arg(ac, av, k), amount);
    return 0;
}

long copychannel(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    return channel_copy(x, ac, av, false);
}

long blendchannel(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    return channel_copy(x, ac, av, true);
}

void adjustchannel(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    sketch_native_image_adjustchannel(x->image, channel_arg(ac, av, 0), float_arg(ac, av, 1, 1), float_arg(ac, av, 2, 0));
}

// Both directions default to on, so the bare message flips the image both ways; a 0 switches one
// off.
void flip(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    sketch_native_image_flip(x->image, long_arg(ac, av, 0, 1), long_arg(ac, av, 1, 1));
}

// The exchange needs a second image, because the dimensions change places. It is made first, so a
// failed allocation leaves the object untouched.
void swapxy(t_sketch_image *x, t_symbol *, long, t_atom *)
{
    t_sketch_native_image *t = sketch_native_image_new(x->height, x->width);
    if (!t)
        return;
    sketch_native_image_swapxy(t, x->image);
    sketch_native_image_free(x->image);
    x->image = t;
    // Must accompany the new image, or loops over width and height would run over the wrong shape:
    // 32 by 16 is now 16 by 32.
    std::swap(x->width, x->height);
}

// Rect holds top, left, bottom, right, so the height comes before the width. Its fields are
// shorts, which limits each side to 32767.
Rect whole(t_sketch_native_image *image)
{
    return {0, 0, (short)sketch_native_image_getheight(image), (short)sketch_native_image_getwidth(image)};
}

// Resamples the picture to a new size. Each side is at least 4, and a missing height takes the
// width already raised: "scale 2" gives 4 by 4.
void scale(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1)
        return;
    x->width = std::max<long>(4, long_arg(ac, av, 0, 4));
    x->height = std::max<long>(4, long_arg(ac, av, 1, x->width));
    t_sketch_native_image *next = sketch_native_image_new(x->width, x->height);
    if (x->image && next) {
        t_bitwrap from{}, to{};
        const Rect all_from = whole(x->image), all_to = whole(next);
        // Interpolation runs only if both images could be wrapped.
        if (bitwrap_wrap_gworld(&from, x->image, &all_from) == 0 && bitwrap_wrap_gworld(&to, next, &all_to) == 0)
            bitwrap_interp(&from, &to, bitwrap_filter_default(), 0);
    }
    // The old image is the interpolation's input, so it can be freed only after that step.
    sketch_native_image_free(x->image);
    x->image = next;
}

// ---- Named matrices, through the video extension's bridge.

template <typename... A> void *matrix_call(void *m, const char *message, A... args)
{
    // Every argument is turned into one raw word and the unused places stay null. More than
    // RAW_ARGS_MAX arguments do not compile. The words carry no types, so callers cast numbers to
    // the width the receiver expects.
    void *words[RAW_ARGS_MAX] = {raw_word(args)...};
    return obex_ruv_object_method_imp(m, sym(message), words);
}

// The pixel loops assume four bytes per pixel, so any other element type or plane count must be
// turned away here.
bool char_planes(const MatrixInfo &info, unsigned char *data)
{
    return data && info.type == sym("char") && info.planecount == 4;
}

long fromnamedmatrix(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    void *m = ac > 0 ? obex_ruv_object_findregistered(atom_getsym(av)) : nullptr;
    if (!m)
        return -1;
    // The lock is held from before the description is read until the last pixel is copied, so that
    // size, stride and data belong together. The previous state is kept and put back at the end.
    void *saved = matrix_call(m, "lock", (long)1);
    MatrixInfo info{};
    unsigned char *data = nullptr;
    matrix_call(m, "getinfo", &info);
    matrix_call(m, "getdata", &data);
    long result = -1;
    if (char_planes(info, data)) {
        x->width = info.dim[0];
        x->height = info.dim[1];
        rebuild(x);
        for (long y = 0; x->image && y < x->height; y++)
            for (long i = 0; i < x->width; i++) {
                const unsigned char *c = data + y * info.dimstride[1] + 4 * i;
                // The matrix stores alpha first: bytes 255, 10, 20, 30 are written as red 10,
                // green 20, blue 30, alpha 255.
                sketch_native_image_setpixelchar(x->image, i, y, c[1], c[2], c[3], c[0]);
            }
        result = 0;
    }
    // Reached whether or not the format fitted, so a lock taken above is always restored; an early
    // return in between would break that.
    matrix_call(m, "lock", (long)(t_ptr_int)saved);
    return result;
}

long tonamedmatrix(t_sketch_image *x, t_symbol *, long ac, t_atom *av)
{
    void *m = ac > 0 ? obex_ruv_object_findregistered(atom_getsym(av)) : nullptr;
    if (!m)
        return -1;
    MatrixInfo info{};
    // The description is read first so that fields not set below, such as the plane count, go back
    // to the matrix unchanged.
    matrix_call(m, "getinfo", &info);
    info.dimcount = 2;
    info.dim[0] = x->width;
    info.dim[1] = x->height;
    info.type = sym("char");
    matrix_call(m, "setinfo", &info);
    void *saved = matrix_call(m, "lock", (long)1);
    // Read again because the matrix decides what it makes of the request, and the stride has to
    // match the data pointer fetched next.
    matrix_call(m, "getinfo", &info);
    unsigned char *data = nullptr;
    matrix_call(m, "getdata", &data);
    long result = -1;
    if (char_planes(info, data) && x->image) {
        // The smaller of both sizes is used, so a matrix that did not take the requested size is
        // never written past its edges.
        long w = std::min<long>(x->width, info.dim[0]), h = std::min<long>(x->height, info.dim[1]);
        for (long y = 0; y < h; y++)
            for (long i = 0; i < w; i++) {
                unsigned char c[4];
                sketch_native_image_getpixelchar(x->image, i, y, c);
                unsigned char *d = data + y * info.dimstride[1] + 4 * i;
                // The reverse of the order in fromnamedmatrix: alpha goes first, then red, green
                // and blue.
                d[0] = c[3], d[1] = c[0], d[2] = c[1], d[3] = c[2];
            }
        result = 0;
    }
    matrix_call(m, "lock", (long)(t_ptr_int)saved);
    return result;
}

// ---- Life cycle.

void *sketch_image_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = (t_sketch_image *)object_alloc(s_sketch_image_class);
    if (!x)
        return nullptr;
    x->width = x->height = 32;
    x->image = nullptr;
    // A leading symbol is a file name and a leading object a source to capture; the size numbers
    // then start one argument later.
    bool source = ac > 0 && (av[0].a_type == ATOMTYPE_SYMBOL || av[0].a_type == ATOMTYPE_OBJECT);
    long k = source ? 1 : 0;
    if (ac > k) {
        // Each side is at least 1, and one number makes a square. The size must be settled before
        // the picture is made, since rebuild reads it from the object.
        x->width = std::max<long>(1, long_arg(ac, av, k, 32));
        x->height = std::max<long>(1, long_arg(ac, av, k + 1, x->width));
    }
    if (!source)
        rebuild(x);
    else if (av[0].a_type == ATOMTYPE_OBJECT)
        fromobject(x, av[0].a_w.w_obj);
    else
        fromfile(x, atom_getsym(av));
    return x;
}

void sketch_image_free(t_sketch_image *x)
{
    sketch_native_image_free(x->image);
    x->image = nullptr;
}

} // namespace

void sketch_image_init(void)
{
    // A second call returns here, so the class is registered only once.
    if (s_sketch_image_class)
        return;
    t_class *c = class_new("sketch_image", (method)sketch_image_new, (method)sketch_image_free, sizeof(t_sketch_image),
                           nullptr, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, offsetof(t_sketch_image, obex));
    // The attribute covers two longs starting at width, so height must directly follow width in
    // t_sketch_image. Writes go through size_set, which also remakes the image.
    class_addattr(c, (t_object *)attr_offset_array_new("size", gensym("long"), 2, 0, nullptr, (method)size_set, 0,
                                                       offsetof(t_sketch_image, width)));
    struct Message {
        const char *name;
        method fn;
        short type;
    };
    // The type decides how a handler is called, and the casts hide any mismatch: "getnative" takes
    // the object alone and is closed to typed messages, while "getpixel" has an extra atom for its
    // answer.
    static const Message messages[] = {
        {"getnative", (method)getnative, ATOMTYPE_CANT},
        {"read", (method)read_msg, ATOMTYPE_GIMME},
        {"getpixel", (method)getpixel, ATOMTYPE_GIMMEBACK},
        {"setpixel", (method)setpixel, ATOMTYPE_GIMME},
        {"clear", (method)clear, ATOMTYPE_GIMME},
        {"clearchannel", (method)clearchannel, ATOMTYPE_GIMME},
        {"alphachroma", (method)alphachroma, ATOMTYPE_GIMME},
        {"copypixels", (method)copypixels, ATOMTYPE_GIMME},
        {"blendpixels", (method)blendpixels, ATOMTYPE_GIMME},
        {"copychannel", (method)copychannel, ATOMTYPE_GIMME},
        {"blendchannel", (method)blendchannel, ATOMTYPE_GIMME},
        {"adjustchannel", (method)adjustchannel, ATOMTYPE_GIMME},
        {"flip", (method)flip, ATOMTYPE_GIMME},
        {"swapxy", (method)swapxy, ATOMTYPE_GIMME},
        {"scale", (method)scale, ATOMTYPE_GIMME},
        {"fromnamedmatrix", (method)fromnamedmatrix, ATOMTYPE_GIMME},
        {"tonamedmatrix", (method)tonamedmatrix, ATOMTYPE_GIMME},
    };
    for (const Message &m : messages)
        class_addmethod(c, m.fn, m.name, m.type, 0);
    // The "nobox" name space holds classes made from code by name and not as boxes in a patcher.
    class_register(gensym("nobox"), c);
    s_sketch_image_class = c;
    // Enters these names in the symbol table at start, so later lookups find them already there.
    for (const char *name :
         {"sketch_image", "sketch", "fsaa", "getnative", "blendpixels", "blendchannel", "red", "green", "blue", "alpha"})
        gensym(name);
}
