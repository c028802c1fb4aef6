// The exception guard that plug-ins may still call. This platform has no
// exception frames, so it guards nothing and never calls a handler.
#include "core/kernel/threads/systhread.h"

void sysexception_set(void)
{
}

long sysexception_save(long flag, method handler)
{
    return 0;
}

void sysexception_restore(void)
{
}

void *sysexception_currentthreadbuf(void)
{
    return nullptr;
}
