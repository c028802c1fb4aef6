// The expression language's function library: numbers (min, max, int,
// float, pow, the mathematical functions, fact, random, abs, bitfill),
// tables (size, sum, Sum, avg, Avg, store) and checksum. The parser finds
// functions here by name; the evaluator calls them with evaluated arguments.
#include "internals/expr/expr_internal.h"

#include <cmath>
#include <math.h>
#include <cstdint>
#include <cstring>

#include "core/kernel/base/utils.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "internals/table.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

// Numeric arguments: a symbol reads as 0.
t_atom_long num_long(const t_ex_ex &v)
{
    return v.ex_type == EX_SYMBOL ? 0 : ex_truncated(v);
}

float num_float(const t_ex_ex &v)
{
    return v.ex_type == EX_SYMBOL ? 0.0f : ex_float(v);
}

bool either_float(const t_ex_ex *argv)
{
    return argv[0].ex_type == EX_FLOAT || argv[1].ex_type == EX_FLOAT;
}

// min and max return one of their arguments with its own kind; ties give
// the second.
void ex_min(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    bool first = either_float(argv) ? ex_float(argv[0]) < ex_float(argv[1]) : ex_long(argv[0]) < ex_long(argv[1]);
    *r = argv[first ? 0 : 1];
}

void ex_max(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    bool first = either_float(argv) ? ex_float(argv[0]) > ex_float(argv[1]) : ex_long(argv[0]) > ex_long(argv[1]);
    *r = argv[first ? 0 : 1];
}

void ex_toint(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    ex_setlong(r, num_long(argv[0]));
}

void ex_tofloat(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    ex_setfloat(r, num_float(argv[0]));
}

void ex_pow(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    if (either_float(argv))
        ex_setfloat(r, (float)std::pow((double)num_float(argv[0]), (double)num_float(argv[1])));
    else
        ex_setlong(r, float_to_long(std::pow((double)num_long(argv[0]), (double)num_long(argv[1]))));
}

// The functions of one argument with a float result: single precision for a
// float argument, double precision for a long one.
template <float (*Single)(float), double (*Double)(double)> void math1(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    const t_ex_ex &a = argv[0];
    ex_setfloat(r, a.ex_type == EX_FLOAT ? Single(a.ex_cont.v_float) : (float)Double((double)num_long(a)));
}

void ex_atan2(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    ex_setfloat(r, (float)std::atan2((double)num_float(argv[0]), (double)num_float(argv[1])));
}

// 1 x 2 x ... x n in 32-bit wrapping arithmetic; 0! is 1. From 34 on the
// product holds 2 to the 32nd power and wraps to 0, so it is not counted out.
void ex_fact(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    t_atom_long n = num_long(argv[0]);
    if (n < 0 || n >= 34) {
        ex_setlong(r, 0);
        return;
    }
    uint32_t product = 1;
    for (uint32_t i = 2; i <= (uint32_t)n; i++)
        product *= i;
    ex_setlong(r, (t_atom_long)product);
}

// A number from low up to, but not including, high (for low below high),
// scaled from 15 random bits; the range and its scaling take 64 bits, so
// any two 32-bit bounds work.
void ex_random(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    int64_t low = num_long(argv[0]), high = num_long(argv[1]);
    int64_t bits = rerand() & 0x7fff;
    ex_setlong(r, (t_atom_long)(low + (((high - low) * bits) >> 15)));
}

void ex_abs(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    const t_ex_ex &a = argv[0];
    if (a.ex_type == EX_FLOAT)
        ex_setfloat(r, std::fabs(a.ex_cont.v_float));
    else if (a.ex_type == EX_LONG)
        ex_setlong(r, a.ex_cont.v_long < 0 ? (t_atom_long)(0u - (uint32_t)a.ex_cont.v_long) : a.ex_cont.v_long);
    else
        *r = a;
}

void ex_bitfill(t_expr *, long, t_ex_ex *argv, t_ex_ex *r)
{
    ex_setlong(r, (num_long(argv[0]) & 1) ? 127 : 0);
}

// ---- Tables, named by a symbol argument. A missing table has no elements.
struct t_table_view {
    t_symbol *name;
    t_atom_long *data;   // null when empty or missing
    long size;
};

// The table named by the first argument; false, after "<function>: need a
// table name" and a result of 0, when that argument is not a symbol.
bool table_arg(t_expr *x, const char *function, const t_ex_ex &a, t_ex_ex *r, t_table_view *t)
{
    if (a.ex_type != EX_SYMBOL) {
        run_err(x, "%s: need a table name", function);
        ex_setlong(r, 0);
        return false;
    }
    t_atom_long **handle = nullptr;
    long size = 0;
    t->name = a.ex_cont.v_sym;
    bool found = table_get(t->name, &handle, &size) == 0 && handle && *handle && size > 0;
    t->data = found ? *handle : nullptr;
    t->size = found ? size : 0;
    return true;
}

// The from and to arguments of Sum and Avg; false, after the function's
// error and a result of 0, when either is not a long.
bool bounds_args(t_expr *x, const char *function, const t_ex_ex *argv, t_ex_ex *r)
{
    if (argv[1].ex_type == EX_LONG && argv[2].ex_type == EX_LONG)
        return true;
    run_err(x, "%s: boundries have to be int values", function);
    ex_setlong(r, 0);
    return false;
}

void ex_size(t_expr *x, long, t_ex_ex *argv, t_ex_ex *r)
{
    t_table_view t;
    if (table_arg(x, "size", argv[0], r, &t))
        ex_setlong(r, (t_atom_long)t.size);
}

void ex_sum(t_expr *x, long, t_ex_ex *argv, t_ex_ex *r)
{
    t_table_view t;
    if (table_arg(x, "sum", argv[0], r, &t))
        ex_setlong(r, ex_tablesum(t.data, t.size, 0, -1));
}

void ex_Sum(t_expr *x, long, t_ex_ex *argv, t_ex_ex *r)
{
    t_table_view t;
    if (table_arg(x, "Sum", argv[0], r, &t) && bounds_args(x, "Sum", argv, r))
        ex_setlong(r, ex_tablesum(t.data, t.size, argv[1].ex_cont.v_long, argv[2].ex_cont.v_long));
}

void ex_avg(t_expr *x, long, t_ex_ex *argv, t_ex_ex *r)
{
    t_table_view t;
    if (table_arg(x, "avg", argv[0], r, &t))
        ex_setlong(r, t.size ? (t_atom_long)(ex_tablesum(t.data, t.size, 0, -1) / t.size) : 0);
}

// The range is taken as written: a to of -1 is not the size here.
void ex_Avg(t_expr *x, long, t_ex_ex *argv, t_ex_ex *r)
{
    t_table_view t;
    if (!table_arg(x, "Avg", argv[0], r, &t) || !bounds_args(x, "Avg", argv, r))
        return;
    t_atom_long from = argv[1].ex_cont.v_long, to = argv[2].ex_cont.v_long;
    int64_t span = (int64_t)to - from;
    if (span <= 0) {
        ex_setlong(r, 0);
        return;
    }
    ex_setlong(r, (t_atom_long)(ex_tablesum(t.data, t.size, from, to) / span));
}

void ex_store(t_expr *x, long, t_ex_ex *argv, t_ex_ex *r)
{
    t_table_view t;
    if (!table_arg(x, "store", argv[0], r, &t))
        return;
    if (argv[1].ex_type != EX_LONG || argv[2].ex_type != EX_LONG) {
        run_err(x, "store: arguments have to be integer");
        ex_setlong(r, 0);
        return;
    }
    t_atom_long index = argv[1].ex_cont.v_long, value = argv[2].ex_cont.v_long;
    if (t.data) {
        t.data[index < 0 ? 0 : index % t.size] = value;
        table_dirty(t.name);
    }
    ex_setlong(r, value);
}

// Asks the object bound to "__sxformat__" (outside this program) for the
// checksum of three numbers; the result is its low 8 bits.
void ex_checksum(t_expr *x, long, t_ex_ex *argv, t_ex_ex *r)
{
    static t_symbol *const sxformat = gensym("__sxformat__");
    static t_symbol *const checksum = gensym("checksum");
    t_object *o = sxformat->s_thing;
    if (!o) {
        run_err(x, "checksum: no current object");
        ex_setlong(r, 0);
        return;
    }
    t_atom_long result = 0;
    object_method(o, checksum, num_long(argv[0]), num_long(argv[1]), num_long(argv[2]), &result);
    ex_setlong(r, result & 0xff);
}

const ex_funcs g_ex_funcs[] = {
    {"min", ex_min, 2},
    {"max", ex_max, 2},
    {"int", ex_toint, 1},
    {"float", ex_tofloat, 1},
    {"pow", ex_pow, 2},
    {"sqrt", math1<::sqrtf, ::sqrt>, 1},
    {"exp", math1<::expf, ::exp>, 1},
    {"log10", math1<::log10f, ::log10>, 1},
    {"ln", math1<::logf, ::log>, 1},
    {"log", math1<::logf, ::log>, 1},
    {"sin", math1<::sinf, ::sin>, 1},
    {"cos", math1<::cosf, ::cos>, 1},
    {"tan", math1<::tanf, ::tan>, 1},
    {"asin", math1<::asinf, ::asin>, 1},
    {"acos", math1<::acosf, ::acos>, 1},
    {"atan", math1<::atanf, ::atan>, 1},
    {"atan2", ex_atan2, 2},
    {"sinh", math1<::sinhf, ::sinh>, 1},
    {"cosh", math1<::coshf, ::cosh>, 1},
    {"tanh", math1<::tanhf, ::tanh>, 1},
    {"fact", ex_fact, 1},
    {"random", ex_random, 2},
    {"abs", ex_abs, 1},
    {"size", ex_size, 1},
    {"sum", ex_sum, 1},
    {"Sum", ex_Sum, 3},
    {"avg", ex_avg, 1},
    {"Avg", ex_Avg, 3},
    {"store", ex_store, 3},
    {"checksum", ex_checksum, 3},
    {"bitfill", ex_bitfill, 1},
    {nullptr, nullptr, 0},
};

} // namespace

const ex_funcs *find_func(const char *name)
{
    for (const ex_funcs *f = g_ex_funcs; f->f_name; f++)
        if (strcmp(f->f_name, name) == 0)
            return f;
    return nullptr;
}
