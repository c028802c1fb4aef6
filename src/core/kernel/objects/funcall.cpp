// Calls a method whose arguments include floats with the atoms' values passed
// by their type pattern: longs as 32-bit integers, symbols as symbol pointers
// and floats widened to doubles. Typed dispatch uses it for short float
// argument lists; each pattern has its own correctly typed call.
#include "core/kernel/base/utils.h"

#include <utility>

#include "core/kernel/base/post.h"

namespace {

// Arguments of one atom as the method receives them.
template <short T> struct ArgOf;
template <> struct ArgOf<ATOMTYPE_LONG> {
    using type = t_atom_long;
    static type get(const t_atom &a) { return a.a_w.w_long; }
};
template <> struct ArgOf<ATOMTYPE_FLOAT> {
    using type = double;
    static type get(const t_atom &a) { return a.a_w.w_float; }
};
template <> struct ArgOf<ATOMTYPE_SYMBOL> {
    using type = t_symbol *;
    static type get(const t_atom &a) { return a.a_w.w_sym; }
};

// The signature of a type pattern: each type code in 4 bits, first atom lowest.
constexpr short signature_of(short t0, short t1 = 0, short t2 = 0)
{
    return (short)(t0 | (t1 << 4) | (t2 << 8));
}

// Methods are stored under one generic type; the call goes through the
// prototype the atoms describe (the generic-function cast says so on purpose).
template <class Fn>
Fn as_prototype(method fn)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(fn));
}

template <short... T, size_t... I>
void *call_typed(method fn, void *x, bool with_object, const t_atom *av, std::index_sequence<I...>)
{
    if (with_object) {
        auto typed = as_prototype<void *(*)(void *, typename ArgOf<T>::type...)>(fn);
        return typed(x, ArgOf<T>::get(av[I])...);
    }
    auto typed = as_prototype<void *(*)(typename ArgOf<T>::type...)>(fn);
    return typed(ArgOf<T>::get(av[I])...);
}

struct Pattern {
    short signature;
    void *(*call)(method, void *, bool, const t_atom *);
};

template <short... T>
constexpr Pattern pattern()
{
    return {signature_of(T...), [](method fn, void *x, bool with_object, const t_atom *av) {
                return call_typed<T...>(fn, x, with_object, av, std::make_index_sequence<sizeof...(T)>());
            }};
}

constexpr short L = ATOMTYPE_LONG, F = ATOMTYPE_FLOAT, S = ATOMTYPE_SYMBOL;

// Every pattern of one to three longs, floats and symbols holding a float.
constexpr Pattern k_patterns[] = {
    pattern<F>(),
    pattern<F, L>(), pattern<F, F>(), pattern<F, S>(), pattern<L, F>(), pattern<S, F>(),
    pattern<F, L, L>(), pattern<F, L, F>(), pattern<F, L, S>(),
    pattern<F, F, L>(), pattern<F, F, F>(), pattern<F, F, S>(),
    pattern<F, S, L>(), pattern<F, S, F>(), pattern<F, S, S>(),
    pattern<L, F, L>(), pattern<L, F, F>(), pattern<L, F, S>(),
    pattern<S, F, L>(), pattern<S, F, F>(), pattern<S, F, S>(),
    pattern<L, L, F>(), pattern<L, S, F>(), pattern<S, L, F>(), pattern<S, S, F>(),
};

// Positions past the fourth fall outside the 16 bits and count for nothing.
short signature_of_atoms(long ac, const t_atom *av)
{
    uint32_t sig = 0;
    for (long i = 0; i < ac && i < 4; i++)
        sig += (uint32_t)(uint16_t)av[i].a_type << (4 * i);
    return (short)(uint16_t)sig;
}

void *funcall_pattern(method fn, void *x, bool with_object, t_symbol *s, long ac, const t_atom *av)
{
    if (!fn)
        return nullptr;
    short sig = ac > 0 && av ? signature_of_atoms(ac, av) : 0;
    for (const Pattern &p : k_patterns) {
        if (p.signature == sig)
            return p.call(fn, x, with_object, av);
    }
    zun::error("%s: %d: unknown argument combination", s && s->s_name ? s->s_name : "", (int)sig);
    return nullptr;
}

}  // namespace

void *funcall(method fn, t_symbol *s, long ac, const t_atom *av)
{
    return funcall_pattern(fn, nullptr, false, s, ac, av);
}

void *ob_funcall(method fn, void *x, t_symbol *s, long ac, const t_atom *av)
{
    return funcall_pattern(fn, x, true, s, ac, av);
}
