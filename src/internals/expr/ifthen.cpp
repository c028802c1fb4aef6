// The if box (class "if"): a condition in the expression language, a
// then-message and an optional else-message; each evaluation sends one of
// the two, with the inlets' values as its arguments, to an outlet or to a
// receiver by name.
#include "internals/expr/expr_internal.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

// Inlet kinds, as expr_new reports them.
enum : char { KIND_NONE = 0, KIND_INT = 1, KIND_FLOAT = 2, KIND_SYMBOL = 3, KIND_SIGNAL = 4 };

// One array of inlet values serves both halves of the box: a trigger evaluates i_cond over
// i_values, then hands a copy of the same values to the chosen message. The kinds are settled in
// ifthen_new and decide how later input is converted.
struct t_ifthen {
    t_object i_ob;
    t_expr *i_cond;                      // owned
    t_binbuf *i_then;                    // owned, or null
    t_outlet *i_thenout;                 // null: the message names its receiver
    // Owned, or null; when null, a false condition sends nothing.
    t_binbuf *i_else;
    t_outlet *i_elseout;
    t_atom i_result;
    // The highest inlet number that the condition or a message refers to, at least 1.
    short i_ninlets;
    char i_kinds[EXPR_MAX_INLETS];
    t_atom i_values[EXPR_MAX_INLETS];   // a symbol inlet without a symbol holds a null one
};

t_messlist *s_ifthen_class = nullptr;

// A branch as written after "then" or "else", before it is stored.
struct t_branch {
    std::vector<t_atom> atoms;
    bool present = false;
    bool out2 = false;
    bool named = false;                  // begins with "send": no outlet
};

// Stores atoms into successive inlets from pos (counted from 0) without evaluating, stopping when
// the atoms or the inlets run out. With kinds int and float, the list 2.7 3 is stored as 2 and
// 3.0. A conflicting atom is posted and leaves its inlet's value as it was; the atoms after it are
// still stored.
void ifthen_lst(t_ifthen *x, long pos, long argc, const t_atom *argv)
{
    for (long i = 0; i < argc && pos < EXPR_MAX_INLETS; i++, pos++) {
        const t_atom &a = argv[i];
        const char kind = x->i_kinds[pos];
        // Kinds and atom types are compared directly, so their numbers must agree. An inlet
        // without a kind takes any atom.
        if (kind == KIND_NONE || kind == a.a_type)
            x->i_values[pos] = a;
        else if (kind == KIND_INT && a.a_type == ATOMTYPE_FLOAT)
            atom_setlong(x->i_values + pos, float_to_long(a.a_w.w_float));
        else if (kind == KIND_FLOAT && a.a_type == ATOMTYPE_LONG)
            atom_setfloat(x->i_values + pos, (float)a.a_w.w_long);
        else
            object_error(&x->i_ob, "type conflict, %ld, if %d, in %d", pos, kind, a.a_type);
    }
}

// True when the result's value word is not zero: any long but 0, any float
// but +0.0, any symbol.
bool ifthen_true(const t_atom &r)
{
    if (r.a_type == ATOMTYPE_FLOAT) {
        // The bits are tested because -0.0 == 0.0 holds: -0.0 has its sign bit set and so counts
        // as true, as does a NaN.
        uint32_t bits;
        memcpy(&bits, &r.a_w.w_float, sizeof bits);
        return bits != 0;
    }
    if (r.a_type == ATOMTYPE_SYMBOL)
        return r.a_w.w_sym != nullptr;
    return r.a_w.w_long != 0;
}

// Evaluates and sends; the int, float and symbol handlers end here after storing. When expr_eval
// gives zero, neither message is sent.
void ifthen_bang(t_ifthen *x)
{
    if (!expr_eval(x->i_cond, x->i_ninlets, x->i_values, &x->i_result))
        return;
    const bool yes = ifthen_true(x->i_result);
    t_binbuf *msg = yes ? x->i_then : x->i_else;
    if (!msg)
        return;
    // The message's arguments: symbol inlets without a symbol read as the empty one.
    t_atom args[EXPR_MAX_INLETS];
    // The empty symbol is put into the copy only, so i_values keeps the null that the condition is
    // evaluated with.
    for (int i = 0; i < EXPR_MAX_INLETS; i++) {
        args[i] = x->i_values[i];
        if (args[i].a_type == ATOMTYPE_SYMBOL && !args[i].a_w.w_sym)
            args[i].a_w.w_sym = ps_nothing;
    }
    // The whole array is passed, not just i_ninlets values. The outlet is null for a message that
    // names its receiver.
    binbuf_eval(msg, EXPR_MAX_INLETS, args, (t_object *)(yes ? x->i_thenout : x->i_elseout));
}

// Stores n in the first inlet's own kind, then evaluates. A symbol or signal inlet keeps its value
// and nothing is posted, but the evaluation still takes place.
void ifthen_int(t_ifthen *x, t_atom_long n)
{
    t_atom a;
    if (x->i_kinds[0] == KIND_FLOAT)
        atom_setfloat(&a, (float)n), x->i_values[0] = a;
    else if (x->i_kinds[0] != KIND_SYMBOL && x->i_kinds[0] != KIND_SIGNAL)
        atom_setlong(&a, n), x->i_values[0] = a;
    ifthen_bang(x);
}

// The counterpart of ifthen_int: 3.9 into an int inlet is stored as 3, while an inlet without a
// kind keeps the float.
void ifthen_float(t_ifthen *x, double f)
{
    t_atom a;
    if (x->i_kinds[0] == KIND_INT)
        atom_setlong(&a, float_to_long(f)), x->i_values[0] = a;
    else if (x->i_kinds[0] != KIND_SYMBOL && x->i_kinds[0] != KIND_SIGNAL)
        atom_setfloat(&a, f), x->i_values[0] = a;
    ifthen_bang(x);
}

// Stores from the first inlet on without evaluating, so nothing is sent until the next trigger.
void ifthen_set(t_ifthen *x, t_symbol *, long argc, t_atom *argv)
{
    ifthen_lst(x, 0, argc, argv);
}

// Evaluates even when ifthen_lst posted a type conflict; the old value is then used.
void ifthen_symbol(t_ifthen *x, t_symbol *s, long argc, t_atom *argv)
{
    ifthen_lst(x, 0, argc, argv);
    ifthen_bang(x);
}

// The inlet is a template argument because the handler receives only the box and the number. K
// counts from 0, so "in1" serves the second inlet. It stores without evaluating.
template <int K> void ifthen_in(t_ifthen *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    ifthen_lst(x, K, 1, &a);
}

template <int K> void ifthen_ft(t_ifthen *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    ifthen_lst(x, K, 1, &a);
}

template <size_t... K> void ifthen_addinlets(std::index_sequence<K...>)
{
    // One buffer serves all the names: the comma fold runs left to right, so each name is written
    // just before gensym reads it. The last pair has K equal to EXPR_MAX_INLETS, and the bound in
    // ifthen_lst keeps it from storing.
    char name[8];
    ((snprintf(name, sizeof name, "in%d", (int)K + 1), c_addmess((method)ifthen_in<K + 1>, gensym(name), ATOMTYPE_LONG, 0),
      snprintf(name, sizeof name, "ft%d", (int)K + 1), c_addmess((method)ifthen_ft<K + 1>, gensym(name), ATOMTYPE_FLOAT, 0)),
     ...);
}

void ifthen_assist(t_ifthen *, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, "int = $i%ld, float = $f%ld", index + 1, index + 1);
    else if (index == 0)
        builtin_assist(s, " Message Following \"then\" or \"else\"");
    else
        builtin_assist(s, " Message if \"out2\" Follows then or else");
}

void ifthen_free(t_ifthen *x)
{
    if (x->i_cond)
        object_free(x->i_cond);
    if (x->i_then)
        object_free(x->i_then);
    if (x->i_else)
        object_free(x->i_else);
}

// Prepares a branch: "send" first becomes a separator (the next atom names
// the receiver), "out2" first is dropped and picks the second outlet, and
// "$i", "$f" and "$s" followed by a digit become argument references that
// give their inlet a kind and make sure it exists.
void ifthen_initmsg(t_ifthen *x, t_branch &b)
{
    static t_symbol *const s_send = gensym("send"), *const s_out2 = gensym("out2");
    if (!b.atoms.empty() && b.atoms[0].a_type == ATOMTYPE_SYMBOL) {
        if (b.atoms[0].a_w.w_sym == s_send) {
            // The separator takes the place of "send", so "send foo 1" becomes a separator, foo
            // and 1.
            b.atoms[0].a_type = ATOMTYPE_SEMI;
            b.atoms[0].a_w.w_long = 0;
            b.named = true;
        } else if (b.atoms[0].a_w.w_sym == s_out2) {
            b.atoms.erase(b.atoms.begin());
            b.out2 = true;
        }
    }
    for (t_atom &a : b.atoms) {
        if (a.a_type != ATOMTYPE_SYMBOL)
            continue;
        const char *t = a.a_w.w_sym->s_name;
        // The tests stop at the first mismatch, so a name shorter than three characters is not
        // read past its terminator.
        if (t[0] != '$' || (t[1] != 'i' && t[1] != 'f' && t[1] != 's') || t[2] < '1' || t[2] > '9')
            continue;
        const int d = t[2] - '0';
        char &kind = x->i_kinds[d - 1];
        // The first reference decides: kinds from the condition are already set, then come the
        // then-message and the else-message. With $i1 in the condition, a later $f1 leaves inlet 1
        // an int.
        if (kind == KIND_NONE)
            kind = t[1] == 'i' ? KIND_INT : t[1] == 'f' ? KIND_FLOAT : KIND_SYMBOL;
        if (x->i_ninlets < d)
            x->i_ninlets = (short)d;
        // Only the number is kept; the letter has done its work in choosing the kind.
        a.a_type = ATOMTYPE_DOLLAR;
        a.a_w.w_long = d;
    }
}

// An empty branch gives an empty binbuf, not null. The caller owns the result, which is null if
// binbuf_new fails.
t_binbuf *ifthen_store(const t_branch &b)
{
    t_binbuf *msg = binbuf_new();
    if (msg && !b.atoms.empty())
        binbuf_insert(msg, nullptr, (long)b.atoms.size(), const_cast<t_atom *>(b.atoms.data()));
    return msg;
}

// The starting values of the inlets by their kinds.
void ifthen_initvalues(t_ifthen *x)
{
    for (int i = 0; i < EXPR_MAX_INLETS; i++) {
        t_atom &v = x->i_values[i];
        if (x->i_kinds[i] == KIND_FLOAT) {
            atom_setfloat(&v, 0.0);
        } else if (x->i_kinds[i] == KIND_SYMBOL) {
            v.a_type = ATOMTYPE_SYMBOL;
            v.a_w.w_sym = nullptr;
        } else {
            atom_setlong(&v, 0);
        }
    }
}

// Inlets are added from the right, as each new one goes to the left of those before. The first
// belongs to the box itself, hence the stop at 1. A gap is filled: with only $i1 and $i3 in use,
// the second inlet is made as an int one. Signal inlets are skipped.
void ifthen_makeinlets(t_ifthen *x)
{
    char name[16];
    for (int i = x->i_ninlets - 1; i >= 1; i--) {
        switch (x->i_kinds[i]) {
        case KIND_SIGNAL: continue;
        case KIND_FLOAT: snprintf(name, sizeof name, "ft%d", i), inlet4(x, x, "float", name); break;
        case KIND_SYMBOL: snprintf(name, sizeof name, "sm%d", i), inlet4(x, x, "symbol", name); break;
        default: snprintf(name, sizeof name, "in%d", i), inlet4(x, x, "int", name); break;
        }
    }
}

} // namespace

void c_ifthen(void *)
{
    c_new(gensym("if"), (method)ifthen_free, sizeof(t_ifthen), 0, 0);
    c_addmess((method)ifthen_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)ifthen_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)ifthen_bang, ps_bang, 0);
    c_addmess((method)ifthen_symbol, ps_symbol, ATOMTYPE_GIMME, 0);
    c_addmess((method)ifthen_set, ps_set, ATOMTYPE_GIMME, 0);
    ifthen_addinlets(std::make_index_sequence<EXPR_MAX_INLETS>());
    c_addmess((method)ifthen_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
}

// The atoms before the first "then" are the condition, those up to the next "else" the
// then-message, and the rest the else-message, where a further "else" is an ordinary word.
void *ifthen_new(t_symbol *, long argc, t_atom *argv)
{
    static t_symbol *const s_then = gensym("then"), *const s_else = gensym("else");
    // Does not check i, so callers must test it against argc first.
    auto is = [&](long i, t_symbol *s) { return argv[i].a_type == ATOMTYPE_SYMBOL && argv[i].a_w.w_sym == s; };
    long then_at = 0;
    while (then_at < argc && !is(then_at, s_then))
        then_at++;
    if (then_at == argc) {
        builtin_box_error("if: missing then");
        return nullptr;
    }
    t_atom types[EXPR_MAX_INLETS] = {};
    auto *cond = (t_expr *)expr_new(then_at, argv, types);
    if (!cond)
        return nullptr;
    auto *x = (t_ifthen *)box_obj_new(&s_ifthen_class, (method)c_ifthen);
    if (!x) {
        // The box does not own the condition yet, so it is freed here; once stored in i_cond,
        // ifthen_free does it.
        object_free(cond);
        return nullptr;
    }
    x->i_cond = cond;
    x->i_ninlets = 1;
    for (int i = 0; i < EXPR_MAX_INLETS; i++) {
        x->i_kinds[i] = (char)types[i].a_type;
        if (types[i].a_type != ATOMTYPE_NONE)
            x->i_ninlets = (short)(i + 1);
    }

    t_branch then_branch, else_branch;
    then_branch.present = true;
    long i = then_at + 1;
    for (; i < argc && !is(i, s_else); i++)
        then_branch.atoms.push_back(argv[i]);
    if (i < argc) {
        else_branch.present = true;
        else_branch.atoms.assign(argv + i + 1, argv + argc);
    }
    ifthen_initmsg(x, then_branch);
    if (else_branch.present)
        ifthen_initmsg(x, else_branch);
    // Must follow both ifthen_initmsg calls, which can still give inlets a kind: a $f2 found only
    // in a message makes that inlet start at 0.0, not the long 0.
    ifthen_initvalues(x);
    x->i_then = ifthen_store(then_branch);
    if (else_branch.present)
        x->i_else = ifthen_store(else_branch);

    // The second outlet is made first because outlets, too, are added from the right.
    t_outlet *out2 = nullptr, *out1 = nullptr;
    if (then_branch.out2 || else_branch.out2)
        out2 = c_outlet_new(&x->i_ob, nullptr);
    // The first outlet exists as soon as one branch does not name a receiver, even if that branch
    // uses "out2"; with two "send" branches there is no outlet at all.
    const bool to_outlet = !then_branch.named || (else_branch.present && !else_branch.named);
    if (to_outlet)
        out1 = c_outlet_new(&x->i_ob, nullptr);
    x->i_thenout = then_branch.named ? nullptr : then_branch.out2 ? out2 : out1;
    x->i_elseout = else_branch.named ? nullptr : else_branch.out2 ? out2 : out1;
    ifthen_makeinlets(x);
    return x;
}
