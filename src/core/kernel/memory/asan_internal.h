// Not offered to plug-ins, and may change: whether the address checker is
// built in, as either compiler says it (GCC defines __SANITIZE_ADDRESS__,
// clang answers __has_feature), for the kernel's heaps, whose arenas the
// leak checker must scan and whose free blocks it keeps out of bounds.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZUN_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUN_ADDRESS_CHECKED 1
#endif
#endif
