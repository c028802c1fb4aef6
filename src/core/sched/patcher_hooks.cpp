// The patcher seam: the hooks the patcher layer fills, and the two look-ups
// the scheduler's services make through them.
#include "core/sched/patcher_hooks.h"

namespace {

t_patcher_seams s_seams = {};

} // namespace

t_patcher_seams patcher_seams_set(const t_patcher_seams &seams)
{
    t_patcher_seams old = s_seams;
    s_seams = seams;
    return old;
}

const t_patcher_seams &patcher_seams(void)
{
    return s_seams;
}

t_object *patcher_of(t_object *x)
{
    return x && s_seams.getpatcher ? s_seams.getpatcher(x) : nullptr;
}

t_object *patcher_parent(t_object *patcher)
{
    return patcher && s_seams.getparent ? s_seams.getparent(patcher) : nullptr;
}
