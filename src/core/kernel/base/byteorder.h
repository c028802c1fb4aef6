// Byte-order swaps of 16-, 32- and 64-bit values, for readers and writers of
// file formats whose byte order differs from the machine's (sound headers,
// collectives, binary patchers). Pure functions: any thread; addresses need
// no alignment, and a null address does nothing (the readers give 0).
#pragma once

#include "core/kernel/base/types.h"

// The value with its 4 (or 8) bytes in reverse order.
ZUN_EXTERN float swapf32(float f);
ZUN_EXTERN double swapf64(double f);
// Reverse 2, 4 or 8 bytes in place; return the pointer.
ZUN_EXTERN void *swap_pointer_16(void *p);
ZUN_EXTERN void *swap_pointer_32(void *p);
ZUN_EXTERN void *swap_pointer_64(void *p);
// Write the reversed bytes of src to dst (the two may be the same place).
ZUN_EXTERN void swap_pointer_16_copy(const void *src, void *dst);
ZUN_EXTERN void swap_pointer_32_copy(const void *src, void *dst);
ZUN_EXTERN void swap_pointer_64_copy(const void *src, void *dst);
// Read a big-endian float or double from memory.
ZUN_EXTERN float swap_pointer_32_to_float32(const void *p);
ZUN_EXTERN double swap_pointer_64_to_float64(const void *p);
