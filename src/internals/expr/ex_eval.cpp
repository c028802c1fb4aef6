// The expression evaluator: walks a prefix node list against the inlet
// records, with the operators' long and float arithmetic, the division
// checks, table reads and function calls. expr_eval and the boxes run it on
// every evaluation, so it allocates nothing and keeps its values on the stack.
#include "internals/expr/expr_internal.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "core/kernel/base/post.h"
#include "internals/table.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

bool is_value(const t_ex_ex &v)
{
    return v.ex_type == EX_LONG || v.ex_type == EX_FLOAT || v.ex_type == EX_SYMBOL;
}

t_atom_long wrap(uint32_t v)
{
    return (t_atom_long)v;
}

// Logical truth: a float counts by its truncated value, so 0.5 is false.
bool truth(const t_ex_ex &v)
{
    return ex_truncated(v) != 0;
}

// Operator numbers, for switches that compile to jump tables.
constexpr int k_n_lor = ex_opnumber(OP_LOR), k_n_land = ex_opnumber(OP_LAND), k_n_bor = ex_opnumber(OP_BOR),
              k_n_bxor = ex_opnumber(OP_BXOR), k_n_band = ex_opnumber(OP_BAND), k_n_ne = ex_opnumber(OP_NE),
              k_n_eq = ex_opnumber(OP_EQ), k_n_ge = ex_opnumber(OP_GE), k_n_gt = ex_opnumber(OP_GT),
              k_n_le = ex_opnumber(OP_LE), k_n_lt = ex_opnumber(OP_LT), k_n_sr = ex_opnumber(OP_SR),
              k_n_sl = ex_opnumber(OP_SL), k_n_sub = ex_opnumber(OP_SUB), k_n_add = ex_opnumber(OP_ADD),
              k_n_mod = ex_opnumber(OP_MOD), k_n_div = ex_opnumber(OP_DIV), k_n_mul = ex_opnumber(OP_MUL),
              k_n_uminus = ex_opnumber(OP_UMINUS), k_n_bnot = ex_opnumber(OP_BNOT), k_n_lnot = ex_opnumber(OP_LNOT);

void unary(int number, const t_ex_ex &a, t_ex_ex *r)
{
    bool is_float = a.ex_type == EX_FLOAT;
    switch (number) {
    case k_n_uminus:
        if (is_float)
            ex_setfloat(r, -a.ex_cont.v_float);
        else
            ex_setlong(r, wrap(0u - (uint32_t)ex_long(a)));
        return;
    case k_n_bnot:
        ex_setlong(r, ~ex_truncated(a));
        return;
    default:   // k_n_lnot
        ex_setlong(r, is_float ? a.ex_cont.v_float == 0.0f : ex_long(a) == 0);
        return;
    }
}

// Division and remainder by zero divide by one instead; a float dividend
// divided by zero passes without a message.
void divide(t_expr *x, const t_ex_ex &a, const t_ex_ex &b, bool is_float, t_ex_ex *r)
{
    if (is_float) {
        float d = ex_float(b);
        if (d == 0.0f) {
            if (a.ex_type != EX_FLOAT)
                run_err(x, "divide by zero detected");
            d = 1.0f;
        }
        ex_setfloat(r, ex_float(a) / d);
        return;
    }
    t_atom_long n = ex_long(a), d = ex_long(b);
    if (d == 0) {
        run_err(x, "divide by zero detected");
        d = 1;
    }
    ex_setlong(r, d == -1 ? wrap(0u - (uint32_t)n) : n / d);
}

void remainder(t_expr *x, const t_ex_ex &a, const t_ex_ex &b, t_ex_ex *r)
{
    t_atom_long n = ex_truncated(a), d = ex_truncated(b);
    if (d == 0) {
        run_err(x, "divide by zero detected");
        d = 1;
    }
    ex_setlong(r, d == -1 ? 0 : n % d);
}

// A comparison: long 1 or 0, or float 1.0 or 0.0 when a float takes part.
template <typename Compare> void compare(const t_ex_ex &a, const t_ex_ex &b, bool is_float, t_ex_ex *r, Compare c)
{
    if (is_float)
        ex_setfloat(r, c(ex_float(a), ex_float(b)) ? 1.0f : 0.0f);
    else
        ex_setlong(r, c(ex_long(a), ex_long(b)) ? 1 : 0);
}

// Bitwise operators and shifts work on the truncated operands.
template <typename Op> void bitwise(const t_ex_ex &a, const t_ex_ex &b, t_ex_ex *r, Op op)
{
    ex_setlong(r, wrap(op((uint32_t)ex_truncated(a), (uint32_t)ex_truncated(b))));
}

void binary(t_expr *x, int number, const t_ex_ex &a, const t_ex_ex &b, t_ex_ex *r)
{
    bool is_float = a.ex_type == EX_FLOAT || b.ex_type == EX_FLOAT;
    switch (number) {
    case k_n_add:
        return is_float ? ex_setfloat(r, ex_float(a) + ex_float(b))
                        : ex_setlong(r, wrap((uint32_t)ex_long(a) + (uint32_t)ex_long(b)));
    case k_n_sub:
        return is_float ? ex_setfloat(r, ex_float(a) - ex_float(b))
                        : ex_setlong(r, wrap((uint32_t)ex_long(a) - (uint32_t)ex_long(b)));
    case k_n_mul:
        return is_float ? ex_setfloat(r, ex_float(a) * ex_float(b))
                        : ex_setlong(r, wrap((uint32_t)ex_long(a) * (uint32_t)ex_long(b)));
    case k_n_div: return divide(x, a, b, is_float, r);
    case k_n_mod: return remainder(x, a, b, r);
    case k_n_eq: return compare(a, b, is_float, r, [](auto p, auto q) { return p == q; });
    case k_n_ne: return compare(a, b, is_float, r, [](auto p, auto q) { return p != q; });
    case k_n_lt: return compare(a, b, is_float, r, [](auto p, auto q) { return p < q; });
    case k_n_le: return compare(a, b, is_float, r, [](auto p, auto q) { return p <= q; });
    case k_n_gt: return compare(a, b, is_float, r, [](auto p, auto q) { return p > q; });
    case k_n_ge: return compare(a, b, is_float, r, [](auto p, auto q) { return p >= q; });
    case k_n_land: return ex_setlong(r, truth(a) && truth(b));
    case k_n_lor: return ex_setlong(r, truth(a) || truth(b));
    case k_n_band: return bitwise(a, b, r, [](uint32_t p, uint32_t q) { return p & q; });
    case k_n_bor: return bitwise(a, b, r, [](uint32_t p, uint32_t q) { return p | q; });
    case k_n_bxor: return bitwise(a, b, r, [](uint32_t p, uint32_t q) { return p ^ q; });
    case k_n_sl: return bitwise(a, b, r, [](uint32_t p, uint32_t q) { return p << (q & 31); });
    case k_n_sr:   // keeps the sign
    default:
        return ex_setlong(r, ex_truncated(a) >> (ex_truncated(b) & 31));
    }
}

// A constant or a number inlet, read without a call; false for every other
// node (and for an inlet index out of range, which the full path reports).
inline bool read_leaf(const t_expr *x, const t_ex_ex *n, t_ex_ex *v)
{
    switch (n->ex_type) {
    case EX_LONG:
    case EX_FLOAT:
        *v = *n;
        return true;
    case EX_INLET_INT:
        if ((uint32_t)n->ex_cont.v_long >= (uint32_t)EXPR_MAX_INLETS)
            return false;
        ex_setlong(v, x->exp_var[n->ex_cont.v_long].ex_cont.v_long);
        return true;
    case EX_INLET_FLOAT:
        if ((uint32_t)n->ex_cont.v_long >= (uint32_t)EXPR_MAX_INLETS)
            return false;
        ex_setfloat(v, x->exp_var[n->ex_cont.v_long].ex_cont.v_float);
        return true;
    default:
        return false;
    }
}

const t_ex_ex *eval_operator(t_expr *x, const t_ex_ex *n, t_ex_ex *r);

// The operand's other forms (tables, functions, symbols, nothing): checks
// there is one and that it gives a value.
__attribute__((noinline)) const t_ex_ex *operand_other(t_expr *x, int number, const t_ex_ex *n, t_ex_ex *v,
                                                       const char *side, int needed)
{
    if (n->ex_type == EX_END) {
        run_err(x, "ex_eval: not enough nodes %d\n", needed);
        return nullptr;
    }
    const t_ex_ex *next = ex_eval(x, n, v);
    if (next && !is_value(*v)) {
        run_err(x, "ex_eval(%d): bad %s type %ld", number, side, (long)v->ex_type);
        return nullptr;
    }
    return next;
}

// Evaluates the operand at n into *v; the node after it, or null. Constants,
// number inlets and operators, which always give values, take the short way.
inline const t_ex_ex *operand(t_expr *x, int number, const t_ex_ex *n, t_ex_ex *v, const char *side, int needed)
{
    if (read_leaf(x, n, v))
        return n + 1;
    if (n->ex_type == EX_OPERATOR)
        return eval_operator(x, n, v);
    return operand_other(x, number, n, v, side, needed);
}

// Both operands are always evaluated, left before right: "&&" and "||" do
// not short-circuit. The parser writes only known codes; of those, "||" (3)
// to "*" (20) take two operands, and a stray ")" or "]" none.
const t_ex_ex *eval_operator(t_expr *x, const t_ex_ex *n, t_ex_ex *r)
{
    int number = ex_opnumber(n->ex_cont.v_long);
    t_ex_ex a, b;
    if (number >= k_n_uminus && number <= k_n_lnot) {
        const t_ex_ex *next = operand(x, number, n + 1, &a, "left", 1);
        if (next)
            unary(number, a, r);
        return next;
    }
    if (number < k_n_lor || number > k_n_mul) {
        run_err(x, "ex_print: bad op 0x%lx", (long)n->ex_cont.v_long);
        return nullptr;
    }
    const t_ex_ex *next = operand(x, number, n + 1, &a, "left", 2);
    if (next)
        next = operand(x, number, next, &b, "right", 2);
    if (next)
        binary(x, number, a, b, r);
    return next;
}

// A table read: the name from the node or from a symbol inlet, then the index.
// Tables and functions stay out of line, so that the operators' path keeps
// a small frame.
__attribute__((noinline)) const t_ex_ex *eval_tab(t_expr *x, const t_ex_ex *n, t_ex_ex *r)
{
    t_symbol *name;
    if (n->ex_type == EX_TABLE) {
        name = n->ex_cont.v_sym;
    } else if (n->ex_type == EX_INLET_SYMBOL) {
        t_atom_long inlet = n->ex_cont.v_long;
        name = x->exp_var[inlet].ex_cont.v_sym;
        if (!name) {
            run_err(x, "no string for inlet %ld", (long)inlet);
            return nullptr;
        }
    } else {
        run_err(x, "eval_tbl: bad type %ld", (long)n->ex_type);
        return nullptr;
    }
    t_ex_ex index;
    const t_ex_ex *next = ex_eval(x, n + 1, &index);
    if (!next || zun_ex_tab(x, name, &index, r))
        return nullptr;
    return next;
}

__attribute__((noinline)) const t_ex_ex *eval_func(t_expr *x, const t_ex_ex *n, t_ex_ex *r)
{
    const ex_funcs *f = n->ex_cont.v_func;
    if (f->f_argc > EX_MAX_ARGS) {
        run_err(x, "eval_func: asking too many arguments");
        return nullptr;
    }
    t_ex_ex args[EX_MAX_ARGS];
    const t_ex_ex *next = n + 1;
    for (long i = 0; i < f->f_argc && next; i++)
        next = ex_eval(x, next, args + i);
    if (next)
        f->f_func(x, f->f_argc, args, r);
    return next;
}

// The value of inlet reference n, or null for an index never set.
const t_ex_ex *inlet_record(t_expr *x, const t_ex_ex *n)
{
    t_atom_long inlet = n->ex_cont.v_long;
    if (inlet < 0 || inlet >= EXPR_MAX_INLETS) {
        run_err(x, "ex_eval: inlet number not set\n");
        return nullptr;
    }
    return x->exp_var + inlet;
}

long wrapped_index(t_atom_long i, long size)
{
    long m = (long)i % size;
    return m < 0 ? m + size : m;
}

} // namespace

t_atom_long ex_symword(const t_symbol *s)
{
    uint32_t h = 2166136261u;   // 32-bit FNV-1a
    for (const char *p = s ? s->s_name : ""; *p; p++)
        h = (h ^ (unsigned char)*p) * 16777619u;
    return (t_atom_long)h;
}

const t_ex_ex *ex_eval(t_expr *x, const t_ex_ex *n, t_ex_ex *r)
{
    if (!n)
        return nullptr;
    const t_ex_ex *in;
    switch (n->ex_type) {
    case EX_LONG:
    case EX_FLOAT:
    case EX_SYMBOL:
        *r = *n;
        return n + 1;
    case EX_INLET_INT:
        if (!(in = inlet_record(x, n)))
            return nullptr;
        ex_setlong(r, in->ex_cont.v_long);
        return n + 1;
    case EX_INLET_FLOAT:
        if (!(in = inlet_record(x, n)))
            return nullptr;
        ex_setfloat(r, in->ex_cont.v_float);
        return n + 1;
    case EX_SYMBOL_INLET:
        if (!(in = inlet_record(x, n)))
            return nullptr;
        // An inlet that never received a symbol has none to give.
        if (!in->ex_cont.v_sym) {
            run_err(x, "no string for inlet %ld", (long)n->ex_cont.v_long);
            return nullptr;
        }
        ex_setsym(r, in->ex_cont.v_sym);
        return n + 1;
    case EX_OPERATOR: return eval_operator(x, n, r);
    case EX_TABLE:
    case EX_INLET_SYMBOL: return eval_tab(x, n, r);
    case EX_FUNCTION: return eval_func(x, n, r);
    default:
        run_err(x, "ex_eval: unexpected type %d", (int)n->ex_type);
        return nullptr;
    }
}

long zun_ex_tab(t_expr *x, t_symbol *name, const t_ex_ex *index, t_ex_ex *r)
{
    t_atom_long **handle = nullptr;
    long size = 0;
    if (table_get(name, &handle, &size)) {
        run_err(x, "no such table \"%s\"", name->s_name);
        return 1;
    }
    const t_atom_long *data = handle && *handle && size > 0 ? *handle : nullptr;
    if (!data) {
        ex_setlong(r, 0);
        return 0;
    }
    if (index->ex_type == EX_LONG) {
        if (index->ex_cont.v_long == -1)
            ex_setsym(r, name);
        else
            ex_setlong(r, data[wrapped_index(index->ex_cont.v_long, size)]);
        return 0;
    }
    if (index->ex_type != EX_FLOAT) {
        run_err(x, "bad argument for table \"%s\"", name->s_name);
        return 1;
    }
    // Between two elements the value is interpolated, the step truncated.
    float at = index->ex_cont.v_float;
    long i = wrapped_index(float_to_long(at), size);
    t_atom_long v = data[i];
    if (i != size - 1) {
        double step = ((double)at - std::trunc((double)at)) * ((double)data[i + 1] - (double)data[i]);
        v = wrap((uint32_t)v + (uint32_t)float_to_long(step));
    }
    ex_setlong(r, v);
    return 0;
}

t_atom_long ex_tablesum(const t_atom_long *data, long size, t_atom_long from, t_atom_long to)
{
    long end = to == -1 || to > size ? size : (long)to;
    uint32_t sum = 0;
    for (long i = from < 0 ? 0 : from; i < end; i++)
        sum += (uint32_t)data[i];
    return wrap(sum);
}

void run_err(t_expr *x, const char *fmt, ...)
{
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    object_error((t_object *)x, "%s", text);
}
