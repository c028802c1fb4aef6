// Expressions: a small arithmetic language (integer and float constants,
// inlet references $i1..$i9, $f1..$f9 and $s1..$s9, tables, a library of
// functions and C-like operators) parsed once into a prefix node list and
// evaluated against nine inlet values. The expr and if boxes are built on it;
// plug-ins use it through expr_new and expr_eval.
//
// An expression is an object of the class "expr". Make it and free it on the
// main thread; evaluate it on one thread at a time (any thread): evaluation
// writes the object's inlet records and result and takes no lock.
#pragma once

#include "core/kernel/base/types.h"

// Inlets an expression can refer to.
ZUN_CONSTANT(long, EXPR_MAX_INLETS, 9);
// Characters (the terminating zero included) of an expression's text made
// from atoms; a longer text is cut.
ZUN_CONSTANT(long, EXPR_MAX_TEXT, 256);

// What a node holds; inlet records use 0 and the four inlet kinds.
enum ZUN_ENUM_TYPE(int32_t) {
    EX_END = 0,            // end of a node list
    EX_LONG = 1,           // a long constant or value
    EX_FLOAT = 2,          // a 32-bit float constant or value
    EX_OPERATOR = 3,       // an operator (its code)
    EX_NAME = 4,           // a name, while parsing only
    EX_TABLE = 5,          // a table named in the expression, then its index
    EX_FUNCTION = 6,       // a function call, then its arguments
    EX_SYMBOL = 7,         // a symbol: a quoted name, or a table's name as a value
    EX_SYMBOL_INLET = 8,   // a quoted $s reference: the symbol an inlet holds
    EX_PARENTHESIS = 9,    // an opening parenthesis, while parsing only
    EX_BRACKET = 16,       // an opening bracket, while parsing only
    EX_INLET_INT = 17,     // $iN: an integer inlet
    EX_INLET_FLOAT = 18,   // $fN: a float inlet
    EX_INLET_SYMBOL = 19,  // $sN: a symbol inlet naming a table
    EX_INLET_SIGNAL = 20,  // $~N: a signal inlet (not evaluated)
};

struct ex_funcs;

// A node: a value word and its kind. Inlet references hold the inlet's
// zero-based index; an inlet record holds the inlet's current value.
struct ex_ex {
    union {
        t_atom_long v_long;              // EX_LONG, EX_OPERATOR (code), inlet index
        t_atom_float v_float;            // EX_FLOAT
        t_symbol *v_sym;                 // EX_SYMBOL, EX_TABLE; null in a symbol inlet without one
        const struct ex_funcs *v_func;   // EX_FUNCTION
        struct ex_ex *v_match;           // EX_PARENTHESIS, EX_BRACKET: the closing token
        const char *v_name;              // EX_NAME
    } ex_cont;
    int32_t ex_type;                     // EX_*
};
typedef struct ex_ex t_ex_ex;

// An expression object.
struct expr {
    t_object exp_ob;
    void *exp_outlet;                    // the box's outlet; null for plug-ins' expressions
    t_ex_ex *exp_stack;                  // the node list in prefix order, ended by EX_END; owned
    t_ex_ex exp_var[EXPR_MAX_INLETS];    // inlet records: kind 0 (unused) or EX_INLET_*, and the value
    long exp_ninlets;                    // inlets up to the rightmost one the text refers to
    t_ex_ex exp_res;                     // the result of the last evaluation
};
typedef struct expr t_expr;

// Makes an expression from atoms (written out as text of at most 255
// characters) and writes each inlet's kind as an atom type code into the
// a_type of types[0..8] (0 unused, 1 long, 2 float, 3 symbol, 4 signal);
// the other fields are left alone. The caller owns the result (object_free);
// null, after "bad expression %s", when the text does not parse. Main thread.
ZUN_EXTERN void *expr_new(long argc, t_atom *argv, t_atom *types);
// Stores argv[i] into inlet i when its type is the inlet's (long, float or
// symbol; others are ignored), an inlet without an atom becomes 0 of its own
// kind, evaluates and writes the result into *result: 1, or 0 after an error
// posted by the expression. x is null, or a live object: of another class
// it gets "invalid object for expr_eval". Allocates nothing.
ZUN_EXTERN long expr_eval(t_expr *x, long argc, t_atom *argv, t_atom *result);
// The constructor of the expr box: an expression from the box's atoms with
// an inlet per inlet it refers to and one outlet; null after "missing an
// expression" (no atoms) or the parser's error. Main thread.
ZUN_EXTERN void *c_expr_new(t_symbol *s, long argc, t_atom *argv);
// The constructor of the if box: a condition, "then" and a message, and
// optionally "else" and a message; null after "if: missing then" or the
// condition's error. Main thread.
ZUN_EXTERN void *ifthen_new(t_symbol *s, long argc, t_atom *argv);
// The set-up function of the class "if", run by the first constructor call.
ZUN_EXTERN void c_ifthen(void *ignored);

// The class variable of "expr" (its method list, header entry first), null
// until the first expression is made.
ZUN_EXTERN t_messlist *expr_getclass(void);
