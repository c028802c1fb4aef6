// Not offered to plug-ins and may change: the steps of the expression
// language that the expr and if boxes share with expr_new and expr_eval (the
// lexer, the parser, the evaluator, the function table and the inlet stores).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "internals/expr/expr.h"
#include "core/kernel/messages/atom_runtime.h"

// ---- Operators. A code is the precedence (higher binds tighter) shifted
// left by 16 bits, or-ed with the operator's number.
constexpr t_atom_long ex_opcode(int precedence, int number)
{
    return (t_atom_long)((precedence << 16) | number);
}
constexpr int ex_opnumber(t_atom_long code)
{
    return (int)(code & 0xffff);
}
constexpr int ex_opprecedence(t_atom_long code)
{
    return (int)(code >> 16);
}

enum : t_atom_long {
    OP_COMMA = ex_opcode(2, 2),   // separates function arguments only
    OP_LOR = ex_opcode(3, 3),
    OP_LAND = ex_opcode(4, 4),
    OP_BOR = ex_opcode(5, 5),
    OP_BXOR = ex_opcode(6, 6),
    OP_BAND = ex_opcode(7, 7),
    OP_NE = ex_opcode(8, 8),
    OP_EQ = ex_opcode(8, 9),
    OP_GE = ex_opcode(9, 10),
    OP_GT = ex_opcode(9, 11),
    OP_LE = ex_opcode(9, 12),
    OP_LT = ex_opcode(9, 13),
    OP_SR = ex_opcode(10, 14),
    OP_SL = ex_opcode(10, 15),
    OP_SUB = ex_opcode(11, 16),
    OP_ADD = ex_opcode(11, 17),
    OP_MOD = ex_opcode(12, 18),
    OP_DIV = ex_opcode(12, 19),
    OP_MUL = ex_opcode(12, 20),
    OP_UMINUS = ex_opcode(13, 21),   // made from "-" while matching
    OP_BNOT = ex_opcode(13, 22),
    OP_LNOT = ex_opcode(13, 23),
    OP_RBRACKET = ex_opcode(14, 24),
    OP_LBRACKET = ex_opcode(14, 25),
    OP_RPAREN = ex_opcode(14, 26),
    OP_LPAREN = ex_opcode(14, 27),
};

// ---- Values during evaluation: a long, a float, or a symbol, which takes
// part in arithmetic as its identity word.
inline void ex_setlong(t_ex_ex *r, t_atom_long v)
{
    r->ex_type = EX_LONG;
    r->ex_cont.v_long = v;
}
inline void ex_setfloat(t_ex_ex *r, float v)
{
    r->ex_type = EX_FLOAT;
    r->ex_cont.v_float = v;
}
inline void ex_setsym(t_ex_ex *r, t_symbol *s)
{
    r->ex_type = EX_SYMBOL;
    r->ex_cont.v_sym = s;
}
// A symbol's identity word: a 32-bit hash of its text, so that equal names
// give equal words and no address leaks into a result.
t_atom_long ex_symword(const t_symbol *s);
// A long or a symbol as a long.
inline t_atom_long ex_long(const t_ex_ex &v)
{
    return v.ex_type == EX_SYMBOL ? ex_symword(v.ex_cont.v_sym) : v.ex_cont.v_long;
}
// Any value as a float.
inline float ex_float(const t_ex_ex &v)
{
    return v.ex_type == EX_FLOAT ? v.ex_cont.v_float : (float)ex_long(v);
}
// Any value as a long, a float truncated toward zero (saturated; NaN is 0).
inline t_atom_long ex_truncated(const t_ex_ex &v)
{
    return v.ex_type == EX_FLOAT ? float_to_long(v.ex_cont.v_float) : ex_long(v);
}

// ---- The function library.
// A function gets its evaluated arguments (argc of them) and writes its
// result; it posts its own errors and never fails the evaluation.
typedef void (*t_ex_function)(t_expr *x, long argc, t_ex_ex *argv, t_ex_ex *result);

struct ex_funcs {
    const char *f_name;     // matched case-sensitively
    t_ex_function f_func;
    long f_argc;            // the arguments a call must give
};

// Most arguments a function can take.
constexpr long EX_MAX_ARGS = 10;

// The function of that exact name, or null.
const ex_funcs *find_func(const char *name);

// ---- Lexing (ex_lex.cpp).
// The tokens of an expression text: nodes ended by an EX_END token, with the
// texts of EX_NAME tokens, which the nodes point into.
struct t_ex_tokens {
    std::vector<t_ex_ex> nodes;
    std::deque<std::string> names;   // a deque keeps its elements in place as it grows
};

// Writes the atoms as expression text into buf (size bytes, zero-terminated):
// each atom and a blank; posts "expr: args truncated" when the text is cut.
void argstostr(long argc, const t_atom *argv, char *buf, long size);
// Splits the text into tokens, recording each inlet reference's kind in the
// expression's inlet records (and raising exp_ninlets to cover it). False
// after posting why.
bool ex_lex(t_expr *x, const char *text, t_ex_tokens &out);

// ---- Parsing (ex_parse.cpp).
// Parses the text (at most EXPR_MAX_TEXT - 1 characters, as argstostr
// writes it: the parser recurses once per group and operator) into
// x->exp_stack, freeing any list there before: 0, or 1 after posting why,
// with no node list left. The inlet records are not cleared. Main thread.
long ex_new(t_expr *x, const char *text);
// Posts the nodes from n to the end node one per line, then an empty line.
void ex_print(const t_ex_ex *n);
// The text of an operator code, or null for a code outside the table.
const char *ex_optext(t_atom_long code);

// ---- Evaluating (ex_eval.cpp).
// Evaluates the subtree at n into *result; the node after the subtree, or
// null after an error posted as the expression's.
const t_ex_ex *ex_eval(t_expr *x, const t_ex_ex *n, t_ex_ex *result);
// Reads element index of the named table into *result (its name as a
// symbol for index -1): 0, or 1 after an error.
long zun_ex_tab(t_expr *x, t_symbol *name, const t_ex_ex *index, t_ex_ex *result);
// The 32-bit wrapping sum of data[from..to), from raised to 0 and a to of -1
// or beyond the size taken as the size.
t_atom_long ex_tablesum(const t_atom_long *data, long size, t_atom_long from, t_atom_long to);
// Posts the formatted text (at most 255 characters) as the expression's error.
void run_err(t_expr *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// ---- The expression object (expr.cpp).
extern t_messlist *g_expr_class;
// Installs the class "expr" (its set-up function, run on first use).
void c_expr(void *);
// Frees the node list; the class's free method.
void expr_free(t_expr *x);
// An expression object with cleared inlet records and no node list, or null.
t_expr *expr_alloc(void);
// Stores into inlet (0 to 8) as the box's inlets do: a long, a float, or the
// first of the atoms into a symbol inlet; wrong kinds and inlets out of
// range are posted with the inlet counted from 1.
void expr_integer(t_expr *x, long inlet, t_atom_long n);
void expr_flt(t_expr *x, long inlet, double f);
void expr_lst(t_expr *x, long inlet, long argc, const t_atom *argv);
// Evaluates the node list into x->exp_res: true on success.
bool expr_evaluate(t_expr *x);
// The value as an atom: a long, float or symbol, or an empty atom for an
// end node (others post "extoa: unknown expr type %ld" and give the long 0).
void extoa(const t_ex_ex *e, t_atom *a);
