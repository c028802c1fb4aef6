// The operator classes: an integer class for each of the seventeen
// operators and a float class for eleven of them, built once at start-up
// (obj2_init), with their common constructor and hint texts. The "int"
// methods are the hot path of every arithmetic chain: they store, compute
// and send, and nothing else.
#include "internals/operators/operators.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/kernel/base/strings.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "internals/builtin_internal.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

// Computes binary operators, with the operator as a template argument so that each class gets
// methods of its own. The first constructor call or a direct call of obj2_init fills s_ops with
// the class lists. After that a box goes through opnew to binop_new, where the type of the first
// argument chooses between the integer and the float record. A left number is stored, combined
// with b_right and sent; a right number is only stored. Integer division and remainder rely on
// b_right never being 0, which their constructors and div_in1 keep true.
struct t_ibinop {
    t_object b_ob;
    t_atom_long b_left;
    t_atom_long b_right;
};

// Begins with a t_object like the integer record, so a constructor can ask for the class before it
// picks the cast.
struct t_fbinop {
    t_object b_ob;
    double b_left;
    double b_right;     // for "/" the reciprocal of the right operand
};

// The order matters twice: s_ops is indexed by these values, and fsends_long expects the six
// comparisons to stand together from OP_GT to OP_NE. OP_COUNT must stay last, as it sizes the
// table.
enum e_op {
    OP_PLUS, OP_MINUS, OP_TIMES, OP_DIV, OP_GT, OP_GE, OP_LT, OP_LE, OP_EE, OP_NE,
    OP_BAND, OP_BOR, OP_LAND, OP_LOR, OP_MOD, OP_SHL, OP_SHR, OP_COUNT
};

// ---- results ----

inline t_atom_long wrap(uint32_t v)
{
    // Sums, differences and products are formed unsigned, because signed overflow is undefined.
    // They wrap instead: 2147483647 + 1 gives -2147483648.
    return (t_atom_long)v;
}

// Each instance keeps a single return, so no operator is looked up while messages run. Comparisons
// and logical operators give 1 or 0.
template <int OP>
inline t_atom_long icompute(t_atom_long l, t_atom_long r)
{
    if constexpr (OP == OP_PLUS) return wrap((uint32_t)l + (uint32_t)r);
    if constexpr (OP == OP_MINUS) return wrap((uint32_t)l - (uint32_t)r);
    if constexpr (OP == OP_TIMES) return wrap((uint32_t)l * (uint32_t)r);
    // A zero right operand is stored as 1; the most negative long divided
    // by -1 gives itself and leaves no remainder, as 32-bit code does.
    if constexpr (OP == OP_DIV) return r == -1 ? wrap(0u - (uint32_t)l) : l / r;
    // The remainder takes the sign of the left operand: -7 % 3 is -1. Testing for -1 first avoids
    // the overflow of the most negative long, which can trap.
    if constexpr (OP == OP_MOD) return r == -1 ? 0 : l % r;
    if constexpr (OP == OP_GT) return l > r;
    if constexpr (OP == OP_GE) return l >= r;
    if constexpr (OP == OP_LT) return l < r;
    if constexpr (OP == OP_LE) return l <= r;
    if constexpr (OP == OP_EE) return l == r;
    if constexpr (OP == OP_NE) return l != r;
    if constexpr (OP == OP_BAND) return l & r;
    if constexpr (OP == OP_BOR) return l | r;
    // Tests for non-zero rather than combining bits: 6 && 1 is 1, while 6 & 1 is 0.
    if constexpr (OP == OP_LAND) return l && r;
    if constexpr (OP == OP_LOR) return l || r;
    // Only the low five bits of the count are used, since a shift by 32 or more is undefined: a
    // count of 33 shifts by 1, and -1 shifts by 31.
    if constexpr (OP == OP_SHL) return wrap((uint32_t)l << (r & 31));
    if constexpr (OP == OP_SHR) return l >> (r & 31);
    return 0;
}

// Float classes of the comparisons send longs; the others send floats.
constexpr bool fsends_long(int op)
{
    // Used for both the sending code and the outlet type, so the two agree.
    return op >= OP_GT && op <= OP_NE;
}

// Only the eleven operators with a float class are instantiated. Comparisons come back as 1.0 or
// 0.0 and fbinop_bang turns them into longs.
template <int OP>
inline double fcompute(double l, double r)
{
    if constexpr (OP == OP_PLUS) return l + r;
    if constexpr (OP == OP_MINUS) return l - r;
    if constexpr (OP == OP_TIMES) return l * r;
    if constexpr (OP == OP_DIV) return l * r;   // r holds the reciprocal
    // Like the integer remainder it follows the sign of the left operand: -7.5 and 2 give -1.5. A
    // right operand of 0 is not replaced here and gives NaN.
    if constexpr (OP == OP_MOD) return std::fmod(l, r);
    if constexpr (OP == OP_GT) return l > r;
    if constexpr (OP == OP_GE) return l >= r;
    if constexpr (OP == OP_LT) return l < r;
    if constexpr (OP == OP_LE) return l <= r;
    if constexpr (OP == OP_EE) return l == r;
    if constexpr (OP == OP_NE) return l != r;
    return 0.0;
}

// ---- integer classes ----

template <int OP>
void ibinop_int(t_ibinop *x, t_atom_long n)
{
    // Stored before the send, so a bang that comes back while the result is travelling already
    // uses the new operand.
    x->b_left = n;
    outlet_int(x->b_ob.o_outlet, icompute<OP>(n, x->b_right));
}

template <int OP>
void ibinop_bang(t_ibinop *x)
{
    // Computes afresh instead of repeating the last result: after 5 + 3, a new right operand of 10
    // makes bang send 15.
    outlet_int(x->b_ob.o_outlet, icompute<OP>(x->b_left, x->b_right));
}

template <int OP>
void ibinop_float(t_ibinop *x, double f)
{
    // The fraction is dealt with before the operator runs, so an integer class never computes on
    // floats.
    ibinop_int<OP>(x, float_to_long(f));
}

void ibinop_set(t_ibinop *x, t_atom_long n)
{
    x->b_left = n;
}

void ibinop_in1(t_ibinop *x, t_atom_long n)
{
    x->b_right = n;
}

// The right operand of integer division and remainder is never 0.
void div_in1(t_ibinop *x, t_atom_long n)
{
    // icompute divides without a test of its own, so this replacement is what prevents a division
    // by zero.
    x->b_right = n ? n : 1;
}

// ---- float classes ----

template <int OP>
void fbinop_bang(t_fbinop *x)
{
    // Decided at compile time; the outlet made in binop_new has the matching type.
    if constexpr (fsends_long(OP))
        outlet_int(x->b_ob.o_outlet, (t_atom_long)fcompute<OP>(x->b_left, x->b_right));
    else
        outlet_float(x->b_ob.o_outlet, fcompute<OP>(x->b_left, x->b_right));
}

template <int OP>
void fbinop_float(t_fbinop *x, double f)
{
    x->b_left = f;
    fbinop_bang<OP>(x);
}

template <int OP>
void fbinop_int(t_fbinop *x, t_atom_long n)
{
    fbinop_float<OP>(x, (double)n);
}

void fbinop_set(t_fbinop *x, double f)
{
    x->b_left = f;
}

void fbinop_ft1(t_fbinop *x, double f)
{
    x->b_right = f;
}

// "/" keeps the reciprocal: a right operand of 0 gives an infinite one.
void fdiv_ft1(t_fbinop *x, double f)
{
    // The division is done once here, and each left number then costs one multiplication: 4 is
    // kept as 0.25, so 10 sends 2.5. With 0 on the right, 5 sends infinity and 0 sends NaN.
    x->b_right = 1.0 / f;
}

// ---- hint texts ----

void binop_assist(t_object *x, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET) {
        builtin_assist(s, index == 0 ? "Set Left Operand, Trigger the Calculation" : "Set Right Operand");
        return;
    }
    // binop_opname writes up to 256 bytes, so the buffer may not be smaller.
    char name[256];
    // The name is passed as an argument, not put into the format, because the operator may itself
    // be "%".
    if (binop_opname(x, name) == 0)
        builtin_assist(s, "Result = Left %s Right", name);
    else
        builtin_assist(s, "Result");
}

// ---- the family table ----

struct t_opclass {
    const char *name;        // the box name, also the class name
    const char *file;        // the file and help name
    t_messlist *imess;       // the integer class's method list
    t_messlist *fmess;       // the float class's, or null for integer-only operators
    // When false, opnew passes no float class and a float argument is refused.
    bool hasfloat;
};

// The rows follow e_op exactly, since the operator value is the index. The list pointers stay null
// until obj2_init runs.
t_opclass s_ops[OP_COUNT] = {
    {"+", "plus", nullptr, nullptr, true},
    {"-", "minus", nullptr, nullptr, true},
    {"*", "times", nullptr, nullptr, true},
    {"/", "div", nullptr, nullptr, true},
    {">", "greaterthan", nullptr, nullptr, true},
    {">=", "greaterthaneq", nullptr, nullptr, true},
    {"<", "lessthan", nullptr, nullptr, true},
    {"<=", "lessthaneq", nullptr, nullptr, true},
    {"==", "equals", nullptr, nullptr, true},
    {"!=", "notequals", nullptr, nullptr, true},
    {"&", "bitand", nullptr, nullptr, false},
    {"|", "bitor", nullptr, nullptr, false},
    {"&&", "logand", nullptr, nullptr, false},
    {"||", "logor", nullptr, nullptr, false},
    {"%", "modulo", nullptr, nullptr, true},
    {"<<", "shiftleft", nullptr, nullptr, false},
    {">>", "shiftright", nullptr, nullptr, false},
};

// Installs one class: its name and file, the constructor entry, then the
// messages every operator class answers, with the right inlet's method.
void putclass(int op, t_messlist **list, method ctor, long size, method fint, method fbang, method ffloat,
              method fset, short settype, method fright, t_symbol *right, short righttype)
{
    const t_opclass &d = s_ops[op];
    t_messlist newmess{};
    c_setup(&newmess, gensym(d.name), 0, gensym(d.file));
    setup(list, ctor, nullptr, (short)size, nullptr, ATOMTYPE_GIMME, 0);
    class_setname(d.name, d.file);
    c_addmess(fint, ps_int, ATOMTYPE_LONG, 0);
    c_addmess(fbang, ps_bang, 0);
    c_addmess(fset, ps_set, settype, 0);
    c_addmess(ffloat, ps_float, ATOMTYPE_FLOAT, 0);
    // The right inlet's selector differs by family: "in1" with a long for integer classes, "ft1"
    // with a float for float classes.
    c_addmess(fright, right, righttype, 0);
    c_addmess((method)binop_assist, ps_assist, ATOMTYPE_CANT, 0);
    c_addmess((method)stdinletinfo, gensym("inletinfo"), ATOMTYPE_CANT, 0);
    c_addmess((method)binop_opname, gensym("opname"), ATOMTYPE_CANT, 0);
    c_install(list);
}

template <int OP>
void mkfix(method ctor)
{
    // Division and remainder share the method that keeps 0 out; the other operators take any long.
    method right = (OP == OP_DIV || OP == OP_MOD) ? (method)div_in1 : (method)ibinop_in1;
    putclass(OP, &s_ops[OP].imess, ctor, sizeof(t_ibinop), (method)ibinop_int<OP>, (method)ibinop_bang<OP>,
             (method)ibinop_float<OP>, (method)ibinop_set, ATOMTYPE_LONG, right, ps_in1, ATOMTYPE_LONG);
}

template <int OP>
void mkflt(method ctor)
{
    // Only division needs its own method, to store the reciprocal; the remainder keeps the operand
    // as it comes.
    method right = OP == OP_DIV ? (method)fdiv_ft1 : (method)fbinop_ft1;
    putclass(OP, &s_ops[OP].fmess, ctor, sizeof(t_fbinop), (method)fbinop_int<OP>, (method)fbinop_bang<OP>,
             (method)fbinop_float<OP>, (method)fbinop_set, ATOMTYPE_FLOAT, right, ps_ft1, ATOMTYPE_FLOAT);
}

// The constructors' shared step: the operator's classes, and whether its
// float class sends floats.
void *opnew(int op, t_symbol *s, long argc, t_atom *argv)
{
    // Must come before the table is read, or the class lists would still be null.
    obj2_init();
    const t_opclass &d = s_ops[op];
    return binop_new(s, argc, argv, d.imess, d.hasfloat ? d.fmess : nullptr, !fsends_long(op));
}

} // namespace

void *binop_new(t_symbol *, long argc, t_atom *argv, t_messlist *imess, t_messlist *fmess, long floatout)
{
    // The type of the first argument alone decides: "+ 2." makes a float object, while "+ 2", "+"
    // and a symbol argument make an integer one. Further arguments are ignored.
    if (argc > 0 && argv[0].a_type == ATOMTYPE_FLOAT) {
        if (!fmess) {
            builtin_box_error("int only");
            return nullptr;
        }
        auto *x = (t_fbinop *)c_newobject(fmess);
        if (!x)
            return nullptr;
        x->b_left = 0.0;
        // Stored as given even for division; div_new replaces it with the reciprocal afterwards.
        x->b_right = argv[0].a_w.w_float;
        c_outlet_new((t_object *)x, floatout ? ps_float : ps_int);
        floatin(x, 1);
        return x;
    }
    auto *x = (t_ibinop *)c_newobject(imess);
    if (!x)
        return nullptr;
    x->b_left = 0;
    // No argument or a non-number gives 0, which div_new and pc_new then turn into 1.
    x->b_right = argc > 0 && argv[0].a_type == ATOMTYPE_LONG ? argv[0].a_w.w_long : 0;
    intout(x);
    intin(x, 1);
    return x;
}

// These constructors differ only in the operator they pass. obj2_init registers the same one for
// the integer and the float class, as binop_new makes the choice.
void *plus_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_PLUS, s, argc, argv); }
void *minus_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_MINUS, s, argc, argv); }
void *thymes_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_TIMES, s, argc, argv); }
void *gt_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_GT, s, argc, argv); }
void *ge_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_GE, s, argc, argv); }
void *lt_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_LT, s, argc, argv); }
void *le_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_LE, s, argc, argv); }
void *ee_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_EE, s, argc, argv); }
void *ne_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_NE, s, argc, argv); }
void *ba_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_BAND, s, argc, argv); }
void *bo_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_BOR, s, argc, argv); }
void *la_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_LAND, s, argc, argv); }
void *lo_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_LOR, s, argc, argv); }
void *ls_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_SHL, s, argc, argv); }
void *rs_new(t_symbol *s, long argc, t_atom *argv) { return opnew(OP_SHR, s, argc, argv); }

// Division keeps the reciprocal of a float right operand, and never an
// integer right operand of 0.
void *div_new(t_symbol *s, long argc, t_atom *argv)
{
    t_object *x = (t_object *)opnew(OP_DIV, s, argc, argv);
    // The first entry of a class list holds the class pointer in m_sym, so this tells which record
    // was made. The cast depends on it, as b_right is a double in one record and a long in the
    // other. "/ 4." ends up with 0.25, "/ 0" with 1.
    if (x && ob_class(x) == (t_class *)s_ops[OP_DIV].fmess[0].m_sym)
        ((t_fbinop *)x)->b_right = 1.0 / ((t_fbinop *)x)->b_right;
    else if (x && ((t_ibinop *)x)->b_right == 0)
        ((t_ibinop *)x)->b_right = 1;
    return x;
}

void *pc_new(t_symbol *s, long argc, t_atom *argv)
{
    t_object *x = (t_object *)opnew(OP_MOD, s, argc, argv);
    // Only the integer record needs the replacement, since fmod accepts 0 and answers NaN.
    if (x && ob_class(x) == (t_class *)s_ops[OP_MOD].imess[0].m_sym && ((t_ibinop *)x)->b_right == 0)
        ((t_ibinop *)x)->b_right = 1;
    return x;
}

void obj2_init(void)
{
    // The first entry stands for the whole table, so later calls return at once and no class is
    // installed twice.
    if (s_ops[OP_PLUS].imess)
        return;
    mkfix<OP_PLUS>((method)plus_new);
    mkfix<OP_MINUS>((method)minus_new);
    mkfix<OP_TIMES>((method)thymes_new);
    mkfix<OP_DIV>((method)div_new);
    mkfix<OP_GT>((method)gt_new);
    mkfix<OP_GE>((method)ge_new);
    mkfix<OP_LT>((method)lt_new);
    mkfix<OP_LE>((method)le_new);
    mkfix<OP_EE>((method)ee_new);
    mkfix<OP_NE>((method)ne_new);
    mkfix<OP_LAND>((method)la_new);
    mkfix<OP_BAND>((method)ba_new);
    mkfix<OP_LOR>((method)lo_new);
    mkfix<OP_BOR>((method)bo_new);
    mkfix<OP_MOD>((method)pc_new);
    mkfix<OP_SHR>((method)rs_new);
    mkfix<OP_SHL>((method)ls_new);
    // The operators listed here must be those marked hasfloat in s_ops, because opnew hands over
    // fmess on the strength of that flag.
    mkflt<OP_PLUS>((method)plus_new);
    mkflt<OP_MINUS>((method)minus_new);
    mkflt<OP_TIMES>((method)thymes_new);
    mkflt<OP_DIV>((method)div_new);
    mkflt<OP_GT>((method)gt_new);
    mkflt<OP_GE>((method)ge_new);
    mkflt<OP_LT>((method)lt_new);
    mkflt<OP_LE>((method)le_new);
    mkflt<OP_EE>((method)ee_new);
    mkflt<OP_NE>((method)ne_new);
    mkflt<OP_MOD>((method)pc_new);
}

long binop_opname(t_object *x, char *buf)
{
    if (!buf)
        return -1;
    // Emptied first, so a caller that ignores the -1 still finds a terminated string.
    buf[0] = 0;
    t_object *box = nullptr;
    // The object reaches its box through the "#B" entry; without one there is no text to read.
    if (!x || object_obex_lookup(x, gensym("#B"), &box) != ERR_NONE || !box)
        return -1;
    const t_atombuf *text = ((t_jbox *)box)->b_boxtext;
    t_atom first;
    if (!text || atombuf_firstatom(text, &first) != 0 || first.a_type == ATOMTYPE_NONE)
        return -1;
    char word[256];
    if (first.a_type == ATOMTYPE_SYMBOL)
        strncpy_zero(word, first.a_w.w_sym->s_name, sizeof word);
    else
        atomprint(&first, word);   // a number's text is short
    // Cuts at the first space, so only the operator itself is left.
    word[strcspn(word, " ")] = 0;
    // The caller's buffer must hold 256 bytes, as no size is passed in.
    strncpy_zero(buf, word, 256);
    return 0;
}

void getbin(t_symbol *s, long argc, t_atom *argv, t_atom_long *a, t_atom_long *b)
{
    // Either pointer may be null; that argument's type is still checked.
    t_atom_long *out[2] = {a, b};
    for (int i = 0; i < 2; i++) {
        // Set to 0 beforehand, so a missing argument silently gives 0 and a wrong type gives 0
        // with an error: 3 and 2.5 yield 3 and 0.
        if (out[i])
            *out[i] = 0;
        if (i >= argc)
            continue;
        if (argv[i].a_type != ATOMTYPE_LONG)
            zun::error("%s: bad arg types", s ? s->s_name : "");
        else if (out[i])
            *out[i] = argv[i].a_w.w_long;
    }
}
