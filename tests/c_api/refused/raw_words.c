// Raw calls that must not compile: the test that builds this file passes
// only when the compiler refuses it with the expected reason (see
// tests/CMakeLists.txt).
#include "core/kernel/objects/mess.h"

void *refused(void *x)
{
#if defined(REFUSE_FLOAT)
    return object_method(x, gensym("set"), 1, 2.5);
#elif defined(REFUSE_COUNT)
    return object_method(x, gensym("set"), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17);
#else
    return object_method(x, gensym("set"), 1);
#endif
}
