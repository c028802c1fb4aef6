// Calls through computed argument lists. Methods of up to four arguments
// are called directly through a function made for their shape; longer
// argument lists go through libffi with a call description that is
// prepared on first use and kept.
#include "core/kernel/objects/method_call_internal.h"

#include <ffi.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Shapes are numbered by argument count and the kinds in base 3; at most
// 1 + 3 + ... + 3^7 = 3280 shapes, with and without a receiver.
constexpr int k_shapes = 3280;

// Numbers a shape so that shapes of different lengths never share an index: the offset skips all
// shorter lists, and the kinds are base-3 digits with the first argument lowest. For (INT, DBL)
// the offset is 1 + 3 = 4 and the digits are 2 * 3 + 1 = 7, which gives 11. Seven DBL arguments
// give 1093 + 2186 = 3279, the last index.
int shape_index(const t_method_args &a)
{
    int offset = 0, power = 1;
    for (int n = 0; n < a.count; n++) {
        offset += power;
        power *= 3;
    }
    int digits = 0;
    for (int i = a.count - 1; i >= 0; i--)
        digits = digits * 3 + a.kinds[i];
    return offset + digits;
}

// The prepared cif keeps a pointer to types, so a shape must stay at one address for as long as it
// is used. The extra element is for the receiver.
struct CallShape {
    ffi_cif cif;
    ffi_type *types[t_method_args::MAX + 1];
};

// The first half is for calls without a receiver, the second for calls with one. A slot is null
// until its shape is first prepared.
std::array<std::atomic<CallShape *>, 2 * k_shapes> s_shapes{};
std::mutex s_shapes_lock;
std::vector<std::unique_ptr<CallShape>> s_shapes_owned;   // kept for the life of the process

ffi_type *ffi_type_of(t_method_args::Kind k)
{
    switch (k) {
    case t_method_args::INT:
        return &ffi_type_sint32;
    case t_method_args::DBL:
        return &ffi_type_double;
    default:
        return &ffi_type_pointer;
    }
}

CallShape *shape_for(bool with_receiver, const t_method_args &a)
{
    auto &slot = s_shapes[(with_receiver ? k_shapes : 0) + shape_index(a)];
    // Acquire pairs with the release store below, so a thread that sees the pointer also sees the
    // finished description, without taking the lock.
    if (CallShape *shape = slot.load(std::memory_order_acquire))
        return shape;
    std::lock_guard<std::mutex> guard(s_shapes_lock);
    // Another thread may have prepared the shape while this one waited for the lock.
    if (CallShape *shape = slot.load(std::memory_order_acquire))
        return shape;
    auto shape = std::make_unique<CallShape>();
    unsigned n = 0;
    if (with_receiver)
        shape->types[n++] = &ffi_type_pointer;
    for (int i = 0; i < a.count; i++)
        shape->types[n++] = ffi_type_of(a.kinds[i]);
    // On failure the slot stays null, so the next call of this shape tries again.
    if (ffi_prep_cif(&shape->cif, FFI_DEFAULT_ABI, n, &ffi_type_pointer, shape->types) != FFI_OK)
        return nullptr;
    CallShape *raw = shape.get();
    // Ownership is settled before the pointer is published, so the slot never holds a shape that
    // is about to be freed.
    s_shapes_owned.push_back(std::move(shape));
    slot.store(raw, std::memory_order_release);
    return raw;
}

void *call_ffi(method fn, bool with_receiver, void *receiver, const t_method_args &a)
{
    CallShape *shape = shape_for(with_receiver, a);
    if (!shape)
        return nullptr;
    void *values[t_method_args::MAX + 1];
    unsigned n = 0;
    if (with_receiver)
        values[n++] = &receiver;
    // libffi takes the address of each value. The union's members share one address, so the same
    // expression serves every kind.
    for (int i = 0; i < a.count; i++)
        values[n++] = (void *)&a.values[i];
    // libffi may write a whole ffi_arg for the result, so the variable must be at least that wide.
    ffi_arg result = 0;
    ffi_call(&shape->cif, FFI_FN(fn), &result, values);
    return (void *)result;
}

// Direct calls for every shape of up to four arguments, made by the
// compiler: one function per shape that casts the method to its real type.
constexpr int k_direct_max = 4;

// Maps a kind to the C type it is passed as. The general template has no body, so a kind without a
// specialization does not compile.
template <int Kind> struct KindType;
template <> struct KindType<t_method_args::PTR> {
    using type = void *;
    static type get(const t_method_args::Value &v) { return v.p; }
};
template <> struct KindType<t_method_args::INT> {
    using type = int32_t;
    static type get(const t_method_args::Value &v) { return v.i; }
};
template <> struct KindType<t_method_args::DBL> {
    using type = double;
    static type get(const t_method_args::Value &v) { return v.d; }
};

// Reads argument i's kind back from the digits, lowest first: shape 7 gives 1 (INT) for i = 0 and
// 2 (DBL) for i = 1.
constexpr int digit(int shape, size_t i)
{
    for (; i > 0; i--)
        shape /= 3;
    return shape % 3;
}

typedef void *(*direct_fn)(method, void *, const t_method_args::Value *);

template <int Shape, size_t... I>
void *direct_with_receiver(method fn, void *x, const t_method_args::Value *v)
{
    using F = void *(*)(void *, typename KindType<digit(Shape, I)>::type...);
    return ((F)fn)(x, KindType<digit(Shape, I)>::get(v[I])...);
}

// The unused receiver parameter keeps the signature equal to direct_fn, so both variants fit the
// same tables.
template <int Shape, size_t... I>
void *direct_without_receiver(method fn, void *, const t_method_args::Value *v)
{
    using F = void *(*)(typename KindType<digit(Shape, I)>::type...);
    return ((F)fn)(KindType<digit(Shape, I)>::get(v[I])...);
}

template <bool Receiver, int Shape, size_t... I> constexpr direct_fn direct_entry(std::index_sequence<I...>)
{
    if constexpr (Receiver)
        return &direct_with_receiver<Shape, I...>;
    else
        return &direct_without_receiver<Shape, I...>;
}

constexpr int pow3(int n)
{
    return n == 0 ? 1 : 3 * pow3(n - 1);
}

// S counts up from 0, so the entry for a shape sits at the position of its own number and can be
// indexed directly.
template <bool Receiver, int N, int... S> constexpr auto direct_row(std::integer_sequence<int, S...>)
{
    return std::array<direct_fn, sizeof...(S)>{direct_entry<Receiver, S>(std::make_index_sequence<N>())...};
}

template <bool Receiver, int N> constexpr auto direct_table()
{
    return direct_row<Receiver, N>(std::make_integer_sequence<int, pow3(N)>());
}

template <bool Receiver> struct DirectCalls {
    static constexpr auto r0 = direct_table<Receiver, 0>();
    static constexpr auto r1 = direct_table<Receiver, 1>();
    static constexpr auto r2 = direct_table<Receiver, 2>();
    static constexpr auto r3 = direct_table<Receiver, 3>();
    static constexpr auto r4 = direct_table<Receiver, 4>();

    // Must build the number in the digit order that digit() reads, or the method would be cast to
    // the wrong type. No offset is needed, as each count has its own table.
    static direct_fn find(const t_method_args &a)
    {
        int shape = 0;
        for (int i = a.count - 1; i >= 0; i--)
            shape = shape * 3 + a.kinds[i];
        switch (a.count) {
        case 0: return r0[0];
        case 1: return r1[shape];
        case 2: return r2[shape];
        case 3: return r3[shape];
        case 4: return r4[shape];
        default: return nullptr;
        }
    }
};

} // namespace

void *method_call(method fn, bool with_receiver, void *receiver, const t_method_args &args)
{
    // The count is tested first because find returns null above four arguments. The receiver does
    // not count: four arguments and a receiver still go direct, five go through libffi.
    if (args.count <= k_direct_max) {
        direct_fn direct = with_receiver ? DirectCalls<true>::find(args) : DirectCalls<false>::find(args);
        return direct(fn, receiver, args.values);
    }
    return call_ffi(fn, with_receiver, receiver, args);
}
