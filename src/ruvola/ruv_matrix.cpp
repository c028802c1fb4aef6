// Matrices of the stand-in: the description kept normalised (strides and
// size worked out from type, dimensions and planes), packed data in one
// allocation, and the copy that converts between element types and plane
// counts, with four char planes read as alpha, red, green, blue.
#include "ruvola/ruv_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "ruvola/ruv_object.h"
#include "ruvola/ruvola_internal.h"

namespace ruvola {

namespace {

// Stores pixel arrays whose layout is derived, not supplied: normalise works out strides and size
// from type, dimensions and planes, and take gives the matrix a buffer of that size. Setting a
// description and converting from another matrix both pass through this pair, so info.size matches
// the allocation behind data. Conversion goes element by element through a double in byte units,
// which spares a routine for each pair of types. The type symbols and the class must exist first,
// which ruv_init sees to.
constexpr uint64_t k_max_bytes = uint64_t(1) << 30;   // one matrix's data at most
t_class *s_matrix_class = nullptr;

// Bytes of one element of the type, 0 for a type the stand-in does not store.
long element_bytes(t_symbol *type)
{
    // Types are compared by symbol address, so these tests mean something only once ruv_init has
    // filled the symbols in.
    if (type == _ruv_sym_char)
        return 1;
    if (type == _ruv_sym_long || type == _ruv_sym_float32)
        return 4;
    if (type == _ruv_sym_float64)
        return 8;
    return 0;
}

// The description with its strides and size, or false when it cannot be had.
bool normalise(t_ruv_matrix_info &info)
{
    // The description is changed in place and may be left half worked out on a refusal, so
    // matrix_setinfo and matrix_copy_converted pass a local copy.
    const long elem = element_bytes(info.type);
    if (!elem || info.dimcount < 1 || info.dimcount > RUV_MATRIX_MAX_DIMCOUNT || info.planecount < 1 ||
        info.planecount > RUV_MATRIX_MAX_PLANECOUNT)
        return false;
    // The stride starts at one whole pixel and grows by each dimension. For 4 char planes of 3 x
    // 2, dimstride[0] is 4, dimstride[1] is 12 and size is 24.
    uint64_t stride = uint64_t(elem) * uint64_t(info.planecount);
    for (long d = 0; d < RUV_MATRIX_MAX_DIMCOUNT; ++d) {
        // Unused dimensions become 1, so they leave the running product alone and their strides
        // equal the full size.
        if (d >= info.dimcount)
            info.dim[d] = 1;
        else if (info.dim[d] < 1)
            return false;
        info.dimstride[d] = long(stride);
        stride *= uint64_t(info.dim[d]);
        if (stride > k_max_bytes)
            return false;
    }
    info.size = long(stride);
    return true;
}

// One element as a value in byte units: floats 0..1 are 0..255.
double read_element(const unsigned char *p, t_symbol *type)
{
    // Char and long values pass unscaled, so a long of 255 and a float of 1.0 both read as 255.
    if (type == _ruv_sym_char)
        return *p;
    if (type == _ruv_sym_long) {
        int32_t v;
        // The bytes are copied out rather than read through a cast pointer, which would break the
        // language's aliasing rules.
        memcpy(&v, p, sizeof v);
        return v;
    }
    if (type == _ruv_sym_float32) {
        float v;
        memcpy(&v, p, sizeof v);
        return double(v) * 255.0;
    }
    // What remains is float64, since normalise refuses types without an element size.
    double v;
    memcpy(&v, p, sizeof v);
    return v * 255.0;
}

void write_element(unsigned char *p, t_symbol *type, double v)
{
    // NaN passes through a clamp unchanged, and converting it to an integer is undefined, so it
    // becomes 0 first.
    if (std::isnan(v))
        v = 0;
    // The conversion drops the fraction: a float 0.5 arrives as 127.5 and is stored as 127. Floats
    // outside 0..1 end at 0 or 255.
    if (type == _ruv_sym_char) {
        *p = static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
    } else if (type == _ruv_sym_long) {
        const int32_t n = int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
        memcpy(p, &n, sizeof n);
    } else if (type == _ruv_sym_float32) {
        // Floating targets are not clamped, so a long of 510 becomes 2.0.
        const float f = float(v / 255.0);
        memcpy(p, &f, sizeof f);
    } else {
        const double d = v / 255.0;
        memcpy(p, &d, sizeof d);
    }
}

// The source plane that target plane c of `planes` takes, or -1 for opaque alpha, -2 for 0.
int plane_source(int c, long planes, long from)
{
    // Widening to four planes follows the alpha-first layout whatever the element type. Two planes
    // give sources 0, 1, 1, 1, and three give -1, 0, 1, 2.
    if (planes == 4 && from < 4) {
        if (from == 1)
            return c == 0 ? -1 : 0;
        if (from == 2)
            return c == 0 ? 0 : 1;
        return c == 0 ? -1 : c - 1;   // red, green, blue gain an opaque alpha
    }
    // Other pairs match planes by position: 2 planes into 3 gives 0, 1, -2.
    return c < from ? c : -2;
}

// New data for a description already normalised; false (the matrix unchanged) when none.
bool take(Matrix *m, const t_ruv_matrix_info &info, bool zeroed)
{
    // An equal byte count keeps the buffer even if the layout differs: 10 x 10 of 4 char planes
    // and of 1 float32 plane are both 400 bytes.
    if (m->data && m->info.size == info.size) {
        if (zeroed)
            memset(m->data, 0, size_t(info.size));
        m->info = info;
        return true;
    }
    auto *data = reinterpret_cast<unsigned char *>(sysmem_newptrclear(info.size));
    if (!data)
        return false;
    // The old data goes only after the new allocation has succeeded, so a failure leaves the
    // matrix usable.
    sysmem_freeptr(m->data);
    m->data = data;
    m->info = info;
    return true;
}

// ---- The class's methods.

void *matrix_construct(const t_ruv_matrix_info *info) { return matrix_new(info); }

void matrix_free(Matrix *m)
{
    sysmem_freeptr(m->data);
    m->data = nullptr;
}

t_ruv_err matrix_getinfo(Matrix *m, t_ruv_matrix_info *info)
{
    if (!info)
        return -1;
    *info = m->info;
    return 0;
}

t_ruv_err matrix_setinfo_method(Matrix *m, const t_ruv_matrix_info *info) { return info ? matrix_setinfo(m, info) : -1; }

// The pointer is the matrix's own buffer. It goes stale when the matrix is freed or a new
// description or copy changes its byte size.
t_ruv_err matrix_getdata(Matrix *m, unsigned char **data)
{
    if (!data)
        return -1;
    *data = m->data;
    return 0;
}

t_ruv_err matrix_clear(Matrix *m)
{
    memset(m->data, 0, size_t(m->info.size));
    return 0;
}

// Returning the old word lets a caller put it back afterwards, so nested users keep each other's
// mark.
long matrix_lock(Matrix *m, long lock)
{
    const long previous = m->lock;
    m->lock = lock;
    return previous;
}

t_ruv_err matrix_frommatrix(Matrix *m, void *src)
{
    if (!is_matrix(src))
        return -1;
    return matrix_copy_converted(m, static_cast<Matrix *>(src), m->info.type, m->info.planecount);
}

} // namespace

void matrix_initclass()
{
    t_class *c = class_new("ruv_matrix", reinterpret_cast<method>(matrix_construct), reinterpret_cast<method>(matrix_free),
                           sizeof(Matrix), nullptr, ATOMTYPE_CANT, 0);
    struct Binding {
        method fn;
        const char *name;
    };
    const Binding bindings[] = {
        {reinterpret_cast<method>(matrix_getinfo), "getinfo"},   {reinterpret_cast<method>(matrix_setinfo_method), "setinfo"},
        {reinterpret_cast<method>(matrix_getdata), "getdata"},   {reinterpret_cast<method>(matrix_clear), "clear"},
        {reinterpret_cast<method>(matrix_lock), "lock"},         {reinterpret_cast<method>(matrix_frommatrix), "frommatrix"},
    };
    for (const Binding &b : bindings)
        class_addmethod(c, b.fn, b.name, ATOMTYPE_CANT, 0);
    class_register(name_space(), c);
    s_matrix_class = c;
}

bool is_matrix(void *x) { return x && s_matrix_class && object_class(x) == s_matrix_class; }

Matrix *matrix_new(const t_ruv_matrix_info *info)
{
    // The fields are set by hand before matrix_setinfo, because take reads data to decide on reuse
    // and matrix_free releases it if the set-up fails.
    auto *m = static_cast<Matrix *>(object_alloc(s_matrix_class));
    if (!m)
        return nullptr;
    m->data = nullptr;
    m->lock = 0;
    t_ruv_matrix_info fallback;
    ruv_matrix_info_default(&fallback);
    if (matrix_setinfo(m, info ? info : &fallback) != 0) {
        object_free(m);
        return nullptr;
    }
    return m;
}

t_ruv_err matrix_setinfo(Matrix *m, const t_ruv_matrix_info *in)
{
    // Working on a copy leaves the caller's description untouched, and any size or strides it held
    // are replaced.
    t_ruv_matrix_info info = *in;
    if (!normalise(info))
        return -1;
    return take(m, info, true) ? 0 : -1;
}

t_ruv_err matrix_copy_converted(Matrix *to, const Matrix *src, t_symbol *type, long planecount)
{
    // Copying onto itself stops here, as take could free the very data about to be read.
    if (to == src)
        return 0;
    t_ruv_matrix_info info = src->info;
    info.type = type;
    info.planecount = planecount;
    // No zeroing is asked for, since the copy below writes the whole buffer.
    if (!normalise(info) || !take(to, info, false))
        return -1;
    const t_ruv_matrix_info &from = src->info;
    if (from.type == type && from.planecount == planecount) {
        memcpy(to->data, src->data, size_t(info.size));
        return 0;
    }
    // The first stride spans one pixel, so dividing it by the planes gives the element size, and
    // dividing the size by it gives the pixel count. Both matrices share dimensions and have no
    // padding, so one index p serves both.
    const long in_elem = from.dimstride[0] / from.planecount, out_elem = info.dimstride[0] / planecount;
    const size_t pixels = size_t(info.size / info.dimstride[0]);
    for (size_t p = 0; p < pixels; ++p) {
        const unsigned char *in = src->data + p * size_t(from.dimstride[0]);
        unsigned char *out = to->data + p * size_t(info.dimstride[0]);
        for (int c = 0; c < planecount; ++c) {
            const int source = plane_source(c, planecount, from.planecount);
            const double v = source >= 0 ? read_element(in + source * in_elem, from.type) : source == -1 ? 255.0 : 0.0;
            write_element(out + c * out_elem, type, v);
        }
    }
    return 0;
}

} // namespace ruvola

void ruv_matrix_info_default(t_ruv_matrix_info *info)
{
    ruv_init();
    if (!info)
        return;
    *info = t_ruv_matrix_info{};
    info->type = _ruv_sym_char;
    info->dimcount = 2;
    info->dim[0] = info->dim[1] = 1;
    info->planecount = 4;
    // This fills in the remaining dimensions, the strides and the size, which is 4 bytes here.
    ruvola::normalise(*info);
}
