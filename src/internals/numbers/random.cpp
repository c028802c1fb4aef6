// The random class: draws numbers from 0 to its range minus 1 with a
// minimal-standard generator and shuffle table of its own, so that two
// objects seeded alike draw alike.
#include "internals/numbers/numbers.h"

#include <atomic>
#include <chrono>

#include "core/kernel/base/utils.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "internals/builtin_internal.h"

namespace {

struct t_random {
    t_object r_ob;
    t_atom_long r_range;
    t_atom_long r_seed;
    t_atom_long r_table[32];
    t_atom_long r_last;
};

t_messlist *random_class = nullptr;

// A tick count that grows with every call, so that objects seeded from it
// in the same millisecond still differ.
t_atom_long random_tickcount()
{
    static std::atomic<uint32_t> s_last{0};
    auto now = (uint32_t)std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    uint32_t prev = s_last.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = now > prev ? now : prev + 1;
    } while (!s_last.compare_exchange_weak(prev, next, std::memory_order_relaxed));
    return (t_atom_long)(next & 0x7fffffff);
}

void random_seed(t_random *x, t_atom_long seed)
{
    if (seed == 0) {
        t_atom_long from = -random_tickcount();
        t_atom_long last = 0;
        seed = ran1s(&from, x->r_table, &last);
    }
    // A negative seed and no last number make the next draw fill the table afresh.
    x->r_seed = -seed;
    x->r_last = 0;
}

void random_bang(t_random *x)
{
    t_atom_long n = ran1s(&x->r_seed, x->r_table, &x->r_last);
    t_atom_long range = x->r_range;
    if (range > 32766)
        outlet_int(x->r_ob.o_outlet, n % range);
    else
        outlet_int(x->r_ob.o_outlet, (range * (n % 32767)) >> 15);
}

void random_in1(t_random *x, t_atom_long n)
{
    x->r_range = n < 2 ? 1 : n;
}

void random_assist(t_random *, void *, long kind, long index, char *s)
{
    if (kind != ASSIST_KIND_INLET)
        builtin_assist(s, " Random Number Output");
    else
        builtin_assist(s, index == 0 ? " Causes Random Number Output" : " Set the Random Number Range");
}

} // namespace

void c_random(void *)
{
    c_new(gensym("random"), nullptr, sizeof(t_random), 0, 0);
    c_addmess((method)random_bang, ps_bang, 0);
    c_addmess((method)random_in1, ps_in1, ATOMTYPE_LONG, 0);
    c_addmess((method)random_seed, gensym("seed"), ATOMTYPE_LONG, 0);
    c_addmess((method)random_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

void *random_new(t_atom_long range, t_atom_long seed)
{
    auto *x = (t_random *)box_obj_new(&random_class, (method)c_random);
    if (!x)
        return nullptr;
    x->r_range = range <= 0 ? 1 : range;
    random_seed(x, seed);
    intin(x, 1);
    intout(x);
    return x;
}
