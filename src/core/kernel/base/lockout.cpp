// The lockout flag, read by the scheduler before it runs clocks.
#include "core/kernel/base/lockout.h"

#include <atomic>

static std::atomic<char> s_lockout{0};

long lockout_set(long value)
{
    return s_lockout.exchange(value ? 1 : 0);
}

long lockout_get(void)
{
    return s_lockout.load();
}
