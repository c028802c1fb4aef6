// Expressions through the plug-in entries: tables of expressions with their
// results (precedence, long and float arithmetic, division by zero, tables,
// every library function) and their errors, the inlet kinds expr_new
// reports, how expr_eval fills the inlets, and the inlet stores of the boxes.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/base/post.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/expr/expr.h"
#include "internals/expr/expr_internal.h"
#include "tabledata_stub.h"

namespace {

t_atom L(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

t_atom F(float v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

t_atom S(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// An expression made from one symbol atom holding its whole text.
struct Expr {
    explicit Expr(const char *text, t_atom *types = nullptr)
    {
        t_atom a = S(text);
        x = (t_expr *)expr_new(1, &a, types);
    }
    ~Expr()
    {
        if (x)
            object_free(x);
    }
    Expr(const Expr &) = delete;
    Expr &operator=(const Expr &) = delete;
    t_expr *x = nullptr;
};

// The outcome of making and evaluating an expression once.
struct Outcome {
    bool made = false;
    bool evaluated = false;
    t_atom result{};
    std::vector<std::string> errors;
};

Outcome run(const char *text, std::vector<t_atom> inlets = {})
{
    ConsoleCapture cap;
    Outcome out;
    Expr e(text);
    out.made = e.x != nullptr;
    if (out.made)
        out.evaluated = expr_eval(e.x, (long)inlets.size(), inlets.data(), &out.result) == 1;
    out.errors = cap.texts(POST_KIND_ERROR);
    return out;
}

// What a case expects: a long, a float (compared to within a relative 1e-6,
// NaN matching NaN) or a symbol, and the errors posted on the way.
enum Kind { LONG, FLOAT, SYM, FAILS };
struct Case {
    const char *text;
    std::vector<t_atom> inlets;
    Kind kind;
    double value;
    const char *sym;
    std::vector<std::string> errors;
};

Case I(const char *text, t_atom_long v, std::vector<std::string> errors = {}, std::vector<t_atom> in = {})
{
    return {text, in, LONG, (double)v, nullptr, errors};
}

Case Fl(const char *text, double v, std::vector<std::string> errors = {}, std::vector<t_atom> in = {})
{
    return {text, in, FLOAT, v, nullptr, errors};
}

Case Sym(const char *text, const char *s, std::vector<t_atom> in = {})
{
    return {text, in, SYM, 0, s, {}};
}

Case Fails(const char *text, std::vector<std::string> errors, std::vector<t_atom> in = {})
{
    return {text, in, FAILS, 0, nullptr, errors};
}

void expect_case(const Case &c)
{
    SCOPED_TRACE(c.text);
    Outcome out = run(c.text, c.inlets);
    ASSERT_TRUE(out.made);
    EXPECT_EQ(out.errors, c.errors);
    if (c.kind == FAILS) {
        EXPECT_FALSE(out.evaluated);
        return;
    }
    ASSERT_TRUE(out.evaluated);
    const t_atom &r = out.result;
    switch (c.kind) {
    case LONG:
        ASSERT_EQ(r.a_type, ATOMTYPE_LONG);
        EXPECT_EQ(r.a_w.w_long, (t_atom_long)c.value);
        break;
    case FLOAT:
        ASSERT_EQ(r.a_type, ATOMTYPE_FLOAT);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(r.a_w.w_float));
        else
            EXPECT_NEAR(r.a_w.w_float, c.value, std::fabs(c.value) * 1e-6 + 1e-7);
        break;
    default:
        ASSERT_EQ(r.a_type, ATOMTYPE_SYMBOL);
        EXPECT_STREQ(r.a_w.w_sym->s_name, c.sym);
        break;
    }
}

const char *const DIV0 = "divide by zero detected";

} // namespace

TEST(Expr, OperatorsBindByPrecedenceAndGroupFromTheLeft)
{
    const Case cases[] = {
        I("1 + 2 * 3", 7),
        I("(1 + 2) * 3", 9),
        I("[1+2]*3", 9),          // a bracket group without a table is a parenthesis
        I("10 - 4 - 3", 3),
        I("100 / 10 / 5", 2),
        I("2 * 3 % 4", 2),
        I("-$i1 * 2", -6, {}, {L(3)}),
        I("2 * -$i1", -6, {}, {L(3)}),
        I("2 - -3", 5),
        I("-(-1)", 1),
        I("1 + 2 << 1", 6),
        I("1 << 2 > 3", 1),
        I("1 < 2 == 1", 1),
        I("3 & 6 == 6", 1),       // == binds tighter than &
        I("1 | 2 ^ 3 & 1", 3),
        I("1 || 0 && 0", 1),
        I("!0 + ~0", 0),
        I("! 2 == 0", 1),
        I("0x1F", 31),
        I("4294967295", -1),      // digits wrap in 32 bits
    };
    for (const Case &c : cases)
        expect_case(c);
}

TEST(Expr, LongsStayLongAndFloatsPromote)
{
    const Case cases[] = {
        I("7 / 2", 3),
        Fl("7 / 2.", 3.5),
        Fl("7. / 2", 3.5),
        I("-7 / 2", -3),
        I("7 % -3", 1),
        I("-7 % 3", -1),
        I("7.9 % 2", 1),          // always long, on the truncated operands
        Fl("2.5 * 2", 5.0),
        Fl(".5", 0.5),
        Fl("2.", 2.0),
        Fl("1.25 + 1", 2.25),
        I("1 == 1", 1),
        Fl("1 == 1.", 1.0),
        Fl("2 < 1.5", 0.0),
        I("0.5 && 1", 0),         // a float is true by its truncated value
        I("1.5 && 1", 1),
        I("0.5 || 0", 0),
        I("!0.5", 0),
        I("!0.", 1),
        I("-8 >> 1", -4),
        I("1 << 33", 2),          // the count's low five bits
        I("5.7 | 2", 7),
        I("~1.9", -2),
        I("2147483647 + 1", INT_MIN),
        I("65536 * 65536", 0),
        I("$i1 / -1", INT_MIN, {}, {L(INT_MIN)}),
        I("$i1 % -1", 0, {}, {L(INT_MIN)}),
        I("-$i1", INT_MIN, {}, {L(INT_MIN)}),
        Fl("$f1 / 2", 1.5, {}, {F(3.0f)}),
        Fl("$i1 + $f2", 4.5, {}, {L(2), F(2.5f)}),
        // The fraction is added in single precision to the 32-bit integer part.
        Fl("10000000000.5", 1410065408.5),
    };
    for (const Case &c : cases)
        expect_case(c);
}

TEST(Expr, UnaryMinusOfZeroFloatIsNegativeZero)
{
    Outcome out = run("-0.");
    ASSERT_TRUE(out.evaluated);
    ASSERT_EQ(out.result.a_type, ATOMTYPE_FLOAT);
    EXPECT_TRUE(std::signbit(out.result.a_w.w_float));
}

TEST(Expr, DivisionByZeroDividesByOne)
{
    const Case cases[] = {
        I("7 / 0", 7, {DIV0}),
        I("7 % 0", 0, {DIV0}),
        Fl("7. / 0", 7.0),         // a float dividend passes silently
        Fl("7. / 0.", 7.0),
        Fl("7 / 0.", 7.0, {DIV0}),
        I("7 % 0.5", 0, {DIV0}),
        I("7.5 % 0", 0, {DIV0}),
        I("$i1 / $i2", 9, {DIV0}, {L(9), L(0)}),
    };
    for (const Case &c : cases)
        expect_case(c);
}

TEST(Expr, EveryLibraryFunction)
{
    const double pi = 3.14159265358979;
    const Case cases[] = {
        I("min(1, 2.5)", 1),       // the smaller argument with its own kind
        Fl("min(3, 2.5)", 2.5),
        I("min(2., 2)", 2),        // ties give the second
        Fl("max(2, 2.)", 2.0),
        I("max(-1, -5)", -1),
        I("int(3.7)", 3),
        I("int(-3.7)", -3),
        I("int(9)", 9),
        Fl("float(3)", 3.0),
        Fl("float(2.5)", 2.5),
        I("pow(2, 10)", 1024),
        I("pow(2, -1)", 0),
        Fl("pow(2., 0.5)", 1.41421356),
        Fl("pow(4, .5)", 2.0),
        Fl("sqrt(16)", 4.0),
        Fl("sqrt(2.25)", 1.5),
        Fl("sqrt(-1)", NAN),       // domain errors give what the library gives
        Fl("exp(0)", 1.0),
        Fl("exp(1.)", 2.7182818),
        Fl("log10(1000)", 3.0),
        Fl("ln(1)", 0.0),
        Fl("log(exp(2))", 2.0),
        Fl("sin(0)", 0.0),
        Fl("cos(0)", 1.0),
        Fl("tan(0.)", 0.0),
        Fl("asin(1)", pi / 2),
        Fl("acos(1.)", 0.0),
        Fl("atan(1)", pi / 4),
        Fl("atan2(1, 1)", pi / 4),
        Fl("atan2(1., -1)", 3 * pi / 4),
        Fl("sinh(0)", 0.0),
        Fl("cosh(0.)", 1.0),
        Fl("tanh(100)", 1.0),
        I("fact(0)", 1),
        I("fact(1)", 1),
        I("fact(5)", 120),
        I("fact(5.9)", 120),
        I("fact(12)", 479001600),
        I("fact(13)", 1932053504),  // 13! wraps in 32 bits
        I("fact(34)", 0),
        I("fact(2147483647)", 0),
        I("random(5, 5)", 5),
        I("abs(-3)", 3),
        Fl("abs(-2.5)", 2.5),
        I("abs($i1)", INT_MIN, {}, {L(INT_MIN)}),
        I("bitfill(3)", 127),
        I("bitfill(4)", 0),
        I("bitfill(-3.5)", 127),
        I("min(sqrt(16), 3) + max(1, pow(2, 2))", 7),
    };
    for (const Case &c : cases)
        expect_case(c);
}

TEST(Expr, FactorialOfZeroIsOne)
{
    expect_case(I("fact(0)", 1));
    expect_case(I("fact(0.5)", 1));
}

// The bounds keep their 32 bits, and their range and its scaling take 64, so
// that wide ranges neither wrap nor overflow.
TEST(Expr, RandomKeepsFull32BitBounds)
{
    Expr narrow("random(100000, 100001)");
    Expr wide("random(-2000000000, 2000000000)");
    ASSERT_TRUE(narrow.x && wide.x);
    t_atom_long lowest = INT_MAX, highest = INT_MIN;
    for (int i = 0; i < 400; i++) {
        t_atom r;
        ASSERT_EQ(expr_eval(narrow.x, 0, nullptr, &r), 1);
        ASSERT_EQ(r.a_type, ATOMTYPE_LONG);
        EXPECT_EQ(r.a_w.w_long, 100000);
        ASSERT_EQ(expr_eval(wide.x, 0, nullptr, &r), 1);
        lowest = std::min(lowest, r.a_w.w_long);
        highest = std::max(highest, r.a_w.w_long);
    }
    EXPECT_GE(lowest, -2000000000);
    EXPECT_LT(highest, 2000000000);
    EXPECT_LT(lowest, -1000000000);
    EXPECT_GT(highest, 1000000000);
}

TEST(Expr, RandomStaysInItsRange)
{
    Expr e("random(-10, 10)");
    ASSERT_TRUE(e.x);
    bool seen[20] = {};
    for (int i = 0; i < 2000; i++) {
        t_atom r;
        ASSERT_EQ(expr_eval(e.x, 0, nullptr, &r), 1);
        ASSERT_GE(r.a_w.w_long, -10);
        ASSERT_LT(r.a_w.w_long, 10);
        seen[r.a_w.w_long + 10] = true;
    }
    EXPECT_EQ(std::count(std::begin(seen), std::end(seen), true), 20);
}

TEST(Expr, TablesAreReadByIndexAndName)
{
    TableData t8("t8", {10, 20, 35, 40, 50, 60, 70, 80});
    TableData t4("t4", {1, 2, 3, 4});
    TableData t0("t0", {});
    const Case cases[] = {
        I("t8[2]", 35),
        I("t8[9]", 20),            // indexes wrap at the size
        I("t8[-2]", 70),
        Sym("t8[-1]", "t8"),       // -1 names the table
        I("t8[1.5]", 27),          // 20 + half of 15, truncated
        I("t8[1.99]", 34),
        I("t8[7.5]", 80),          // no step after the last element
        I("t8[$i1 + 1]", 40, {}, {L(2)}),
        I("t8[t4[0]]", 20),
        I("$s1[3]", 4, {}, {S("t4")}),
        I("$s1[1] + $s2[1]", 22, {}, {S("t4"), S("t8")}),
        I("t0[3]", 0),             // an empty table reads 0
        I("size(\"t8\")", 8),
        I("size(\"$s1\")", 4, {}, {S("t4")}),
        I("sum(\"t4\")", 10),
        I("avg(\"t8\")", 45),
        I("avg(\"t0\")", 0),
        I("Sum(\"t4\", 2, -1)", 7),
        I("Sum(\"t4\", -3, 2)", 3),
        I("Sum(\"t4\", 1, 100)", 9),
        I("Avg(\"t4\", 2, 6)", 1),   // 7 over the range as written
        I("Avg(\"t4\", 0, -1)", 0),
        I("Avg(\"t4\", 3, 3)", 0),
        // A table that no object bears has no elements, silently...
        I("size(\"nosuch\")", 0),
        I("sum(\"nosuch\")", 0),
        I("avg(\"nosuch\")", 0),
        I("store(\"nosuch\", 0, 5)", 5),
        // ... but reading one of its elements fails.
        Fails("nosuch[0]", {"no such table \"nosuch\""}),
        Fails("t8[t8[-1]]", {"bad argument for table \"t8\""}),
        Fails("$s1[0]", {"no string for inlet 0"}),
        Fails("size(\"$s1\") + 1", {"no string for inlet 0"}),
        I("size(3)", 0, {"size: need a table name"}),
        I("sum(1.5)", 0, {"sum: need a table name"}),
        I("avg(2)", 0, {"avg: need a table name"}),
        I("Sum(1, 2, 3)", 0, {"Sum: need a table name"}),
        I("Avg(1, 2, 3)", 0, {"Avg: need a table name"}),
        I("store(1, 2, 3)", 0, {"store: need a table name"}),
        I("Sum(\"t4\", 0.5, 2)", 0, {"Sum: boundries have to be int values"}),
        I("Avg(\"t4\", 0, 2.)", 0, {"Avg: boundries have to be int values"}),
        I("store(\"t4\", 1.5, 2)", 0, {"store: arguments have to be integer"}),
        I("store(\"t4\", 1, 2.5)", 0, {"store: arguments have to be integer"}),
    };
    for (const Case &c : cases)
        expect_case(c);
    EXPECT_EQ(t4.modified(), 0);
}

TEST(Expr, StoreWritesAndMarksTheTable)
{
    TableData t("ts", {0, 0, 0, 0});
    expect_case(I("store(\"ts\", 1, 99)", 99));
    expect_case(I("store(\"ts\", 6, 7)", 7));       // 6 wraps to 2
    expect_case(I("store(\"ts\", -5, 3)", 3));      // a negative index writes element 0
    expect_case(I("ts[1] + ts[2] + ts[0]", 109));
    EXPECT_EQ(t.modified(), 3);
    TableData empty("tsempty", {});
    expect_case(I("store(\"tsempty\", 0, 4)", 4));
    EXPECT_EQ(empty.modified(), 0);
}

namespace {

struct t_sxformat {
    t_object ob;
};

void *sx_checksum(t_sxformat *, long a, long b, long c, t_atom_long *result)
{
    *result = (t_atom_long)(a * 1000 + b * 10 + c);
    return nullptr;
}

} // namespace

TEST(Expr, ChecksumAsksTheFormatObject)
{
    expect_case(I("checksum(1, 2, 3)", 0, {"checksum: no current object"}));
    t_class *c = class_new("sxformat_stub", nullptr, nullptr, sizeof(t_sxformat), nullptr, 0);
    class_addmethod(c, (method)sx_checksum, "checksum", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    auto *o = (t_object *)object_alloc(c);
    gensym("__sxformat__")->s_thing = o;
    expect_case(I("checksum(1, 2.9, 3)", (1000 + 20 + 3) & 0xff));   // floats truncated, low 8 bits kept
    gensym("__sxformat__")->s_thing = nullptr;
    object_free(o);
}

TEST(Expr, EvaluationErrorsFailTheEvaluation)
{
    const Case cases[] = {
        Fails("1 ) 2", {"ex_print: bad op 0xe001a"}),   // an unpaired ")" fails only here
        Fails("$~1 + 1", {"ex_eval: unexpected type 20"}),
    };
    for (const Case &c : cases)
        expect_case(c);
}

// Each refusal names its reason first, then expr_new posts the text.
TEST(Expr, ParseErrorsNameTheirReason)
{
    struct Refusal {
        const char *text;
        const char *reason;
    };
    const Refusal cases[] = {
        {"$i1 + $f1", "inlets can only have one type: $f1 "},
        {"$i10", "inlet out of range: $i10 "},
        {"$i0", "inlet out of range: $i0 "},
        {"$i1.5", "syntax error $i1.5 "},
        {"$x1", "syntax error $x1 "},
        {"1e3", "expr: syntax error 1e3 "},
        {"1.5.2", "expr: syntax error 1.5.2 "},
        {"0x1.5", "expr: syntax error 0x1.5 "},
        {"12ab", "expr: syntax error 12ab "},
        {"1 @ 2", "syntax error @ 2 "},
        {"1 ; 2", "expr: ';' not implemented\n"},
        {"1 = 2", " ="},
        {"pow(2)", "function \"pow\" needs 2 arguments"},
        {"min(1, 2, 3)", "function \"min\" needs 2 arguments"},
        {"foo(1)", "function foo not found"},
        {"Min(1, 2)", "function Min not found"},
        {"foo + 1", "bad string \"foo\""},
        {"2 * foo", "bad string \"foo\""},
        {"(1 + 2", "open parenthesis not matched"},
        {"t[1", "open bracket not matched"},
        {"(1]", "parenthesis or brackets not matched"},
        {"- -1", "missing operand"},
        {"!!$i1", "missing operand"},
        {"1 +", "missing operand"},
        {"* 2 3", "missing operand"},
        {"1 2", "missing operation"},
        {"* 2", "not a uniary operator"},
        {"1 ! 2", "ex_parse: unary operator should be first"},
        {"()", "empty \"()\""},
        {"1 + []", "empty \"[]\""},
        {"t[]", "empty \"[]\""},
        {"sqrt()", "missing argument"},
        {"1, 2", "illegal comma"},
        {"(1, 2)", "illegal comma"},
        {"min(, 2)", "illegal comma"},
        {"min(1,)", "illegal comma"},
        {"\"foo\" + 1", "symbols allowed for functions only"},
        {"t[\"foo\"]", "symbols allowed for functions only"},
        {"$s1 + 1", "tables need left bracket"},
        {"size(\"\")", "empty symbol: \"\") "},
        {"size(\"1\")", "bad symbol name: \"1\") "},
        {"size(\"\"x\"\")", "empty symbol: \"\"x\"\") "},
        {"size(\"a b\")", "missing '\"'"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.text);
        Outcome out = run(c.text);
        EXPECT_FALSE(out.made);
        ASSERT_EQ(out.errors.size(), 2u);
        EXPECT_EQ(out.errors[0], c.reason);
        EXPECT_EQ(out.errors[1], "bad expression " + std::string(c.text) + " ");
    }
}

// After a refusal in the parser the tokens from the offending one on are
// posted a line each, then an empty line.
TEST(Expr, ParseRefusalsShowTheRestOfTheTokens)
{
    ConsoleCapture cap;
    Expr e("$i1 $f2 3.5 max(\"$s3\", \"x\")");
    EXPECT_EQ(e.x, nullptr);
    std::vector<std::string> posts = cap.texts(POST_KIND_POST);
    std::vector<std::string> want = {"$i0 ", "$f1 ", "3.500000 ", "max ", "( ", "\"$s2\" ", ", ", "\"x\" ", ") ", ""};
    EXPECT_EQ(posts, want);
    EXPECT_TRUE(cap.contains(POST_KIND_ERROR, "missing operation"));
}

TEST(Expr, AnEmptyExpressionIsRefused)
{
    Outcome out = run("  ");
    EXPECT_FALSE(out.made);
    EXPECT_EQ(out.errors, std::vector<std::string>{"bad expression    "});
}

TEST(Expr, ErrorsArePostedAsTheExpressionsOwn)
{
    Expr e("$i1 / 0");
    ASSERT_TRUE(e.x);
    ConsoleCapture cap;
    t_atom r;
    expr_eval(e.x, 0, nullptr, &r);
    std::vector<CapturedLine> errors = cap.lines(POST_KIND_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].object, (t_object *)e.x);
}

TEST(Expr, ReportsEachInletsKind)
{
    t_atom types[9];
    for (t_atom &a : types)
        atom_setlong(&a, 42);
    Expr e("$i1 + $f2 * 2 + $s4[0] + $~6", types);
    ASSERT_TRUE(e.x);
    const short want[9] = {ATOMTYPE_LONG, ATOMTYPE_FLOAT, ATOMTYPE_NONE, ATOMTYPE_SYMBOL, ATOMTYPE_NONE,
                           ATOMTYPE_OBJECT, ATOMTYPE_NONE, ATOMTYPE_NONE, ATOMTYPE_NONE};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(types[i].a_type, want[i]) << "inlet " << i + 1;
        EXPECT_EQ(types[i].a_w.w_long, 42);   // only the type is written
    }
}

// An atom is stored only into an inlet of its own type; the inlet keeps its
// value otherwise.
TEST(Expr, EvalStoresOnlyMatchingAtoms)
{
    Expr e("$i1 + $f2");
    ASSERT_TRUE(e.x);
    t_atom r;
    std::vector<t_atom> in = {L(3), F(0.5f)};
    ASSERT_EQ(expr_eval(e.x, 2, in.data(), &r), 1);
    EXPECT_FLOAT_EQ(r.a_w.w_float, 3.5f);
    in = {F(7.9f), L(8), S("x")};   // wrong types, and an atom for an unused inlet
    ASSERT_EQ(expr_eval(e.x, 3, in.data(), &r), 1);
    EXPECT_FLOAT_EQ(r.a_w.w_float, 3.5f);
}

// An inlet that once gets no atom is 0 of its own kind and takes floats
// again afterwards.
TEST(Expr, InletWithoutAnAtomKeepsItsKind)
{
    t_atom types[9];
    Expr e("$f1 * 2", types);
    ASSERT_TRUE(e.x);
    t_atom r;
    ASSERT_EQ(expr_eval(e.x, 0, nullptr, &r), 1);
    ASSERT_EQ(r.a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(r.a_w.w_float, 0.0f);
    t_atom in = F(1.5f);
    ASSERT_EQ(expr_eval(e.x, 1, &in, &r), 1);
    ASSERT_EQ(r.a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(r.a_w.w_float, 3.0f);
    EXPECT_EQ(types[0].a_type, ATOMTYPE_FLOAT);
}

TEST(Expr, EvalRefusesOtherObjects)
{
    t_class *c = class_new("notanexpr", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), c);
    auto *other = (t_expr *)object_alloc(c);
    ConsoleCapture cap;
    t_atom r;
    EXPECT_EQ(expr_eval(other, 0, nullptr, &r), 0);
    EXPECT_EQ(expr_eval(nullptr, 0, nullptr, &r), 0);
    EXPECT_EQ(cap.texts(POST_KIND_ERROR),
              (std::vector<std::string>{"invalid object for expr_eval", "invalid object for expr_eval"}));
    object_free(other);
}

TEST(Expr, ExpressionsAreObjectsOfTheClassExpr)
{
    Expr e("1");
    ASSERT_TRUE(e.x);
    ASSERT_NE(expr_getclass(), nullptr);
    EXPECT_EQ(object_class(e.x), (t_class *)expr_getclass()->m_sym);
    EXPECT_EQ(object_classname(e.x), gensym("expr"));
}

// Box atoms become text a word at a time: longs, floats with six decimals,
// symbols; a float box argument reads back as its 32-bit integer part.
TEST(Expr, AtomsBecomeExpressionText)
{
    t_atom atoms[] = {S("$i1"), S("*"), L(2), S("+"), F(0.25f)};
    auto *x = (t_expr *)expr_new(5, atoms, nullptr);
    ASSERT_TRUE(x);
    t_atom in = L(4), r;
    ASSERT_EQ(expr_eval(x, 1, &in, &r), 1);
    EXPECT_FLOAT_EQ(r.a_w.w_float, 8.25f);
    object_free(x);

    t_atom big = F(1e10f);
    x = (t_expr *)expr_new(1, &big, nullptr);
    ASSERT_TRUE(x);
    ASSERT_EQ(expr_eval(x, 0, nullptr, &r), 1);
    ASSERT_EQ(r.a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(r.a_w.w_float, 1410065408.0f);
    object_free(x);
}

TEST(Expr, LongTextIsCut)
{
    std::vector<t_atom> atoms;
    for (int i = 0; i < 100; i++) {
        atoms.push_back(L(1));
        atoms.push_back(S("+"));
    }
    atoms.push_back(L(1));
    ConsoleCapture cap;
    void *x = expr_new((long)atoms.size(), atoms.data(), nullptr);
    EXPECT_TRUE(cap.contains(POST_KIND_ERROR, "expr: args truncated"));
    // 255 characters hold 1 + 1 ... up to 64 ones and a cut-off "+".
    EXPECT_EQ(x, nullptr);
    EXPECT_TRUE(cap.contains(POST_KIND_ERROR, "missing operand"));
}

// The stores the boxes' inlets use: each kind takes what it can, inlet 0
// and unused inlets ignore the rest, and other inlets report it.
TEST(Expr, InletStoresConvertOrReport)
{
    Expr e("$i1 + $f2 + size(\"$s3\") + $i5");
    ASSERT_TRUE(e.x);
    t_expr *x = e.x;
    t_atom sym = S("none"), num = L(1);
    ConsoleCapture cap;
    expr_flt(x, 0, -3.7);          // an integer inlet truncates
    expr_integer(x, 1, 2);         // a float inlet converts
    expr_lst(x, 2, 1, &sym);
    expr_integer(x, 3, 9);         // unused: ignored
    expr_flt(x, 3, 9.5);
    expr_lst(x, 3, 1, &num);
    expr_lst(x, 0, 1, &num);       // inlet 0 of another kind: ignored
    EXPECT_EQ(cap.count(), 0u);
    ASSERT_TRUE(expr_evaluate(x));
    ASSERT_EQ(x->exp_res.ex_type, EX_FLOAT);
    EXPECT_FLOAT_EQ(x->exp_res.ex_cont.v_float, -1.0f);
    expr_flt(x, 1, 0.25);
    expr_integer(x, 4, 5);
    ASSERT_TRUE(expr_evaluate(x));
    EXPECT_FLOAT_EQ(x->exp_res.ex_cont.v_float, 2.25f);

    expr_integer(x, 2, 1);
    expr_flt(x, 2, 1.5);
    expr_lst(x, 1, 1, &sym);
    expr_lst(x, 2, 1, &num);
    expr_lst(x, 2, 0, nullptr);
    expr_integer(x, 9, 1);
    expr_flt(x, -1, 1);
    expr_lst(x, 9, 1, &sym);
    const std::vector<std::string> want = {
        "expr_integer: bad type for inlet 3", "expr_flt: bad type for inlet 3",
        "expr: list: bad type for inlet 2", "list: inlet 3 expects a symbol",
        "list: inlet 3 expects a symbol", "expr_integer: inlet out of range 10",
        "expr_flt: inlet out of range 0", "list: inlet out of range 10",
    };
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), want);
    EXPECT_EQ(x->exp_var[2].ex_cont.v_sym, gensym("none"));
}

namespace {

// A float argument of an expression box is written into the expression's
// text with a point whatever the process's locale: under one whose decimal
// mark is a comma, "1.5" must not become "1,5" (two tokens and a comma).
TEST(Expr, FloatArgumentsIgnoreADecimalCommaLocale)
{
    char *saved = strdup(setlocale(LC_ALL, nullptr));
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/install-deps.sh installs de_DE.UTF-8";
    t_atom args[] = {F(1.5f), S("+"), L(1)};
    void *x = expr_new(3, args, nullptr);
    t_atom result{};
    bool evaluated = x && expr_eval((t_expr *)x, 0, nullptr, &result) == 1;
    setlocale(LC_ALL, saved);
    free(saved);
    ASSERT_TRUE(evaluated);
    ASSERT_EQ(result.a_type, ATOMTYPE_FLOAT);
    EXPECT_FLOAT_EQ(atom_getfloat(&result), 2.5f);
    object_free(x);
}

} // namespace
