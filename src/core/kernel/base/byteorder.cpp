// Byte-order swaps. Everything goes through memcpy so that unaligned
// addresses (fields inside file headers) are safe on every machine.
#include "core/kernel/base/byteorder.h"

#include <bit>
#include <cstring>

namespace {

template <size_t N>
void reverse_copy(const void *src, void *dst)
{
    unsigned char tmp[N];
    std::memcpy(tmp, src, N);
    unsigned char *out = static_cast<unsigned char *>(dst);
    for (size_t i = 0; i < N; i++)
        out[i] = tmp[N - 1 - i];
}

template <typename T>
T from_big_endian(const void *p)
{
    T value;
    if constexpr (std::endian::native == std::endian::big)
        std::memcpy(&value, p, sizeof value);
    else
        reverse_copy<sizeof(T)>(p, &value);
    return value;
}

}  // namespace

ZUN_EXTERN float swapf32(float f)
{
    float out;
    reverse_copy<4>(&f, &out);
    return out;
}

ZUN_EXTERN double swapf64(double f)
{
    double out;
    reverse_copy<8>(&f, &out);
    return out;
}

ZUN_EXTERN void *swap_pointer_16(void *p)
{
    if (p)
        reverse_copy<2>(p, p);
    return p;
}

ZUN_EXTERN void *swap_pointer_32(void *p)
{
    if (p)
        reverse_copy<4>(p, p);
    return p;
}

ZUN_EXTERN void *swap_pointer_64(void *p)
{
    if (p)
        reverse_copy<8>(p, p);
    return p;
}

ZUN_EXTERN void swap_pointer_16_copy(const void *src, void *dst)
{
    if (src && dst)
        reverse_copy<2>(src, dst);
}

ZUN_EXTERN void swap_pointer_32_copy(const void *src, void *dst)
{
    if (src && dst)
        reverse_copy<4>(src, dst);
}

ZUN_EXTERN void swap_pointer_64_copy(const void *src, void *dst)
{
    if (src && dst)
        reverse_copy<8>(src, dst);
}

ZUN_EXTERN float swap_pointer_32_to_float32(const void *p)
{
    return p ? from_big_endian<float>(p) : 0.f;
}

ZUN_EXTERN double swap_pointer_64_to_float64(const void *p)
{
    return p ? from_big_endian<double>(p) : 0.;
}
