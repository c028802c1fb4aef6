// Whether a patcher's instance may be modified, which its views ask.
#include "jpatcherlib/patcher/jpatcher_closecheck.h"

#include "jpatcherlib/patcher/jpatcher_internal.h"

long jpatcher_get_allowmod(t_jpatcher *x)
{
    return x && x->p_allowmod ? 1 : 0;
}
