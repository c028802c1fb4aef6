// The kernel's random generators: the minimal standard generator (16807 mod
// 2^31-1) behind a 32-slot shuffle table. Two global generators serve rerand
// (the second takes draws that arrive while the first is busy); random
// objects keep their own state and draw with ran1s.
#include "core/kernel/base/utils.h"

#include <mutex>

#include <time.h>

namespace {

constexpr int32_t k_modulus = 2147483647;
constexpr int32_t k_table_size = 32;
constexpr int32_t k_slot_divisor = 67108864;   // 2^31 / 32: a result picks a slot

// Schrage's method keeps 16807 * seed mod 2^31-1 within 32 bits.
int32_t rand_step(int32_t seed)
{
    int32_t k = seed / 127773;
    seed = 16807 * (seed - k * 127773) - 2836 * k;
    if (seed < 0)
        seed += k_modulus;
    return seed;
}

// Absolute value as 32-bit code computes it (the minimum stays itself).
int32_t abs32(int32_t v)
{
    return v < 0 ? (int32_t)(0u - (uint32_t)v) : v;
}

// 0 and the modulus itself are fixed points of the step (every later state
// would be 0, outside the generator's range): both start from 1.
void rand_fill(int32_t *seed, int32_t *table)
{
    *seed = abs32(*seed);
    if (*seed == 0 || *seed == k_modulus)
        *seed = 1;
    for (int j = 0; j < 40; j++) {
        *seed = rand_step(*seed);
        if (j >= 8)
            table[k_table_size - 1 - (j - 8)] = *seed;
    }
}

// The slot comes from slot 0's value, not from the previous result.
int32_t rand_draw(int32_t *seed, int32_t *table, int32_t *last)
{
    if (*seed <= 0 || *last == 0)
        rand_fill(seed, table);
    *last = table[0];
    *seed = rand_step(*seed);
    int32_t slot = *last / k_slot_divisor;
    *last = table[slot];
    table[slot] = *seed;
    return *last;
}

struct Generator {
    std::mutex lock;
    int32_t seed = 0;
    int32_t table[k_table_size] = {};
    int32_t last = 0;

    int32_t draw() { return rand_draw(&seed, table, &last); }
};

Generator s_rand_first;
Generator s_rand_second;

}  // namespace

long rerand(void)
{
    if (s_rand_first.lock.try_lock()) {
        std::lock_guard<std::mutex> guard(s_rand_first.lock, std::adopt_lock);
        return s_rand_first.draw();
    }
    std::lock_guard<std::mutex> guard(s_rand_second.lock);
    return s_rand_second.draw();
}

// Only the seeds change: a generator that has drawn keeps its table and last
// output, so a new seed shows in later results rather than restarting them.
// The seed that 0 stands for: the monotonic clock in sixtieths of a second.
static uint32_t tick_count(void)
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)((uint64_t)now.tv_sec * 60 + (uint64_t)now.tv_nsec / 16666667);
}

void rand_setseed(unsigned long seed)
{
    int32_t value = (int32_t)(uint32_t)(seed ? seed : tick_count());
    std::scoped_lock guard(s_rand_first.lock, s_rand_second.lock);
    s_rand_first.seed = value;
    s_rand_second.seed = value;
}

t_atom_long ran1s(t_atom_long *seed, t_atom_long *table, t_atom_long *last)
{
    if (!seed || !table || !last)
        return 0;
    return rand_draw(seed, table, last);
}
