// The expression object (class "expr"): made from atoms for plug-ins by
// expr_new and evaluated by expr_eval, with the inlet stores, the result
// conversion and the class set-up that the expr and if boxes share.
#include "internals/expr/expr_internal.h"

#include <cstdio>
#include <utility>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

t_messlist *g_expr_class = nullptr;

namespace {

// A record's value set to nothing: the widest member is cleared, so that a
// long reads 0, a float 0.0 and a symbol inlet holds no symbol.
void clear_value(t_ex_ex *e)
{
    e->ex_cont.v_sym = nullptr;
}

// The atom type code that expr_new reports for an inlet kind; -1 for none.
short inlet_atomtype(int32_t kind)
{
    switch (kind) {
    case EX_END: return ATOMTYPE_NONE;
    case EX_INLET_INT: return ATOMTYPE_LONG;
    case EX_INLET_FLOAT: return ATOMTYPE_FLOAT;
    case EX_INLET_SYMBOL: return ATOMTYPE_SYMBOL;
    case EX_INLET_SIGNAL: return ATOMTYPE_OBJECT;
    default: return -1;
    }
}

bool is_expr(const t_expr *x)
{
    return x && g_expr_class && ob_class(x) == (t_class *)g_expr_class->m_sym;
}

// Fills the used inlet records as expr_eval does: an atom of the record's
// own type is stored (its whole value word, read back by the record's kind),
// others are ignored; a record without an atom becomes 0 of its kind.
void eval_store(t_expr *x, long argc, const t_atom *argv)
{
    static constexpr short atomtype[] = {ATOMTYPE_LONG, ATOMTYPE_FLOAT, ATOMTYPE_SYMBOL};
    for (long i = 0; i < x->exp_ninlets; i++) {
        t_ex_ex &record = x->exp_var[i];
        int32_t kind = record.ex_type;
        if (kind < EX_INLET_INT || kind > EX_INLET_SYMBOL)
            continue;   // unused (or signal) inlets are never read
        if (i >= argc)
            clear_value(&record);
        else if (argv[i].a_type == atomtype[kind - EX_INLET_INT])
            record.ex_cont.v_sym = argv[i].a_w.w_sym;
    }
}

// The number inlet a long or float goes into, or null: inlet 0 and unused
// inlets ignore it, other inlets report their kind or range as who.
t_ex_ex *numeric_record(t_expr *x, long inlet, const char *who)
{
    if (inlet < 0 || inlet >= EXPR_MAX_INLETS) {
        run_err(x, "%s: inlet out of range %ld", who, inlet + 1);
        return nullptr;
    }
    t_ex_ex *record = x->exp_var + inlet;
    int32_t kind = record->ex_type;
    if (kind == EX_INLET_INT || kind == EX_INLET_FLOAT)
        return record;
    if (kind != EX_END && inlet != 0)
        run_err(x, "%s: bad type for inlet %ld", who, inlet + 1);
    return nullptr;
}

// An expression object parsed from the atoms, whose text it writes into
// text (EXPR_MAX_TEXT bytes); null after the parser's error, or when memory
// ran short.
t_expr *expr_parsed(long argc, t_atom *argv, char *text)
{
    text[0] = 0;
    t_expr *x = expr_alloc();
    if (!x)
        return nullptr;
    argstostr(argc, argv, text, EXPR_MAX_TEXT);
    if (ex_new(x, text)) {
        object_free(x);
        return nullptr;
    }
    return x;
}

// ---- The box's messages.

void expr_bang(t_expr *x)
{
    if (!expr_evaluate(x))
        return;
    const t_ex_ex &r = x->exp_res;
    switch (r.ex_type) {
    case EX_LONG:
    case EX_INLET_INT: outlet_int((t_outlet *)x->exp_outlet, r.ex_cont.v_long); return;
    case EX_FLOAT:
    case EX_INLET_FLOAT: outlet_float((t_outlet *)x->exp_outlet, r.ex_cont.v_float); return;
    default: run_err(x, "bang: unrecognized result %ld", (long)r.ex_type); return;
    }
}

void expr_int(t_expr *x, t_atom_long n)
{
    expr_integer(x, 0, n);
    expr_bang(x);
}

void expr_float(t_expr *x, double f)
{
    expr_flt(x, 0, f);
    expr_bang(x);
}

void expr_set(t_expr *x, t_symbol *, long argc, t_atom *argv)
{
    if (x->exp_var[0].ex_type == EX_INLET_SYMBOL)
        expr_lst(x, 0, argc, argv);
}

void expr_symbol(t_expr *x, t_symbol *s, long argc, t_atom *argv)
{
    expr_set(x, s, argc, argv);
    expr_bang(x);
}

// The stores of inlets 1 to 9 ("in1".."in9", "ft1".."ft9", "sm1".."sm9");
// a ninth inlet does not exist, so its names report the inlet out of range.
template <int K> void expr_in(t_expr *x, t_atom_long n)
{
    expr_integer(x, K, n);
}

template <int K> void expr_ft(t_expr *x, double f)
{
    expr_flt(x, K, f);
}

template <int K> void expr_sm(t_expr *x, t_symbol *, long argc, t_atom *argv)
{
    expr_lst(x, K, argc, argv);
}

template <size_t... K> void expr_addinlets(std::index_sequence<K...>)
{
    char name[8];
    ((snprintf(name, sizeof name, "in%d", (int)K + 1), c_addmess((method)expr_in<K + 1>, gensym(name), ATOMTYPE_LONG, 0),
      snprintf(name, sizeof name, "ft%d", (int)K + 1), c_addmess((method)expr_ft<K + 1>, gensym(name), ATOMTYPE_FLOAT, 0),
      snprintf(name, sizeof name, "sm%d", (int)K + 1), c_addmess((method)expr_sm<K + 1>, gensym(name), ATOMTYPE_GIMME, 0)),
     ...);
}

void expr_assist(t_expr *, void *, long kind, long index, char *s)
{
    if (kind != ASSIST_KIND_INLET)
        builtin_assist(s, " Expression Result");
    else if (index == 0)
        builtin_assist(s, " Evaluate Expression, int $i1, float $f1, table $s1");
    else
        builtin_assist(s, "int $i%ld, float $f%ld, table $s%ld", index + 1, index + 1, index + 1);
}

// The inlets of the box, rightmost first so that they stand in order: each
// used inlet delivers under its kind's name; an unused one left of a made
// inlet is an integer inlet, keeping every inlet at its place.
void expr_makeinlets(t_expr *x)
{
    bool made = false;
    char name[8];
    for (int i = EXPR_MAX_INLETS - 1; i >= 1; i--) {
        const int32_t kind = x->exp_var[i].ex_type;
        const char *accepts = nullptr, *prefix = nullptr;
        switch (kind) {
        case EX_INLET_INT: accepts = "int", prefix = "in"; break;
        case EX_INLET_FLOAT: accepts = "float", prefix = "ft"; break;
        case EX_INLET_SYMBOL: accepts = "symbol", prefix = "sm"; break;
        case EX_END:
            if (made)
                accepts = "int", prefix = "in";
            break;
        default: object_error(&x->exp_ob, "bad type (%lx) inlet = %d\n", (long)kind, i); break;
        }
        if (!accepts)
            continue;
        snprintf(name, sizeof name, "%s%d", prefix, i);
        inlet4(x, x, accepts, name);
        made = true;
    }
}

} // namespace

void c_expr(void *)
{
    c_new(gensym("expr"), (method)expr_free, sizeof(t_expr), 0, 0);
    c_addmess((method)expr_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)expr_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)expr_bang, ps_bang, 0);
    c_addmess((method)expr_symbol, ps_symbol, ATOMTYPE_GIMME, 0);
    c_addmess((method)expr_set, ps_set, ATOMTYPE_GIMME, 0);
    expr_addinlets(std::make_index_sequence<EXPR_MAX_INLETS>());
    c_addmess((method)expr_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

void *c_expr_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc <= 0) {
        builtin_box_error("missing an expression");
        return nullptr;
    }
    char text[EXPR_MAX_TEXT];
    t_expr *x = expr_parsed(argc, argv, text);
    if (!x)
        return nullptr;
    expr_makeinlets(x);
    x->exp_outlet = c_outlet_new(&x->exp_ob, nullptr);
    return x;
}

void expr_free(t_expr *x)
{
    sysmem_freeptr(x->exp_stack);
    x->exp_stack = nullptr;
}

t_expr *expr_alloc(void)
{
    auto *x = (t_expr *)obj_new(&g_expr_class, (method)c_expr);
    if (!x)
        return nullptr;
    x->exp_outlet = nullptr;
    x->exp_stack = nullptr;
    x->exp_ninlets = 0;
    for (t_ex_ex &record : x->exp_var) {
        record.ex_type = EX_END;
        clear_value(&record);
    }
    x->exp_res = t_ex_ex{};
    return x;
}

void expr_integer(t_expr *x, long inlet, t_atom_long n)
{
    t_ex_ex *record = numeric_record(x, inlet, "expr_integer");
    if (record && record->ex_type == EX_INLET_FLOAT)
        record->ex_cont.v_float = (float)n;
    else if (record)
        record->ex_cont.v_long = n;
}

void expr_flt(t_expr *x, long inlet, double f)
{
    t_ex_ex *record = numeric_record(x, inlet, "expr_flt");
    if (record && record->ex_type == EX_INLET_FLOAT)
        record->ex_cont.v_float = (float)f;
    else if (record)
        record->ex_cont.v_long = float_to_long(f);
}

void expr_lst(t_expr *x, long inlet, long argc, const t_atom *argv)
{
    if (inlet < 0 || inlet >= EXPR_MAX_INLETS) {
        run_err(x, "list: inlet out of range %ld", inlet + 1);
        return;
    }
    t_ex_ex &record = x->exp_var[inlet];
    if (record.ex_type != EX_INLET_SYMBOL) {
        if (record.ex_type != EX_END && inlet != 0)
            run_err(x, "expr: list: bad type for inlet %ld", inlet + 1);
        return;
    }
    if (argc < 1 || argv[0].a_type != ATOMTYPE_SYMBOL) {
        run_err(x, "list: inlet %ld expects a symbol", inlet + 1);
        return;
    }
    record.ex_cont.v_sym = argv[0].a_w.w_sym;
}

bool expr_evaluate(t_expr *x)
{
    return x->exp_stack && ex_eval(x, x->exp_stack, &x->exp_res) != nullptr;
}

void extoa(const t_ex_ex *e, t_atom *a)
{
    switch (e->ex_type) {
    case EX_LONG:
    case EX_INLET_INT: atom_setlong(a, e->ex_cont.v_long); return;
    case EX_FLOAT:
    case EX_INLET_FLOAT: atom_setfloat(a, e->ex_cont.v_float); return;
    case EX_SYMBOL:
    case EX_INLET_SYMBOL: atom_setsym(a, e->ex_cont.v_sym); return;
    case EX_END:
        a->a_type = ATOMTYPE_NONE;
        a->a_w.w_obj = nullptr;
        return;
    default:
        zun::error("extoa: unknown expr type %ld", (long)e->ex_type);
        atom_setlong(a, 0);
        return;
    }
}

void *expr_new(long argc, t_atom *argv, t_atom *types)
{
    char text[EXPR_MAX_TEXT];
    t_expr *x = expr_parsed(argc, argv, text);
    if (!x) {
        zun::error("bad expression %s", text);
        return nullptr;
    }
    for (int i = 0; i < EXPR_MAX_INLETS; i++) {
        short type = inlet_atomtype(x->exp_var[i].ex_type);
        if (type < 0) {
            zun::error("expr: bad type (%lx) inlet = %d", (long)x->exp_var[i].ex_type, i + 1);
            object_free(x);
            return nullptr;
        }
        if (types)
            types[i].a_type = type;
    }
    return x;
}

long expr_eval(t_expr *x, long argc, t_atom *argv, t_atom *result)
{
    if (!is_expr(x)) {
        zun::error("invalid object for expr_eval");
        return 0;
    }
    eval_store(x, argv ? argc : 0, argv);
    if (!expr_evaluate(x))
        return 0;
    if (result)
        extoa(&x->exp_res, result);
    return 1;
}

t_messlist *expr_getclass(void)
{
    return g_expr_class;
}
