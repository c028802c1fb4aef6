// Text to nodes: box atoms written out as text, and expressions parsed into
// prefix node lists (operators before their operands, groups and commas
// gone, functions and tables before their arguments) with each inlet's kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/base/post.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/expr/expr_internal.h"

namespace {

// A node list written one node a word: "+", "$i0", "2", "2.5", "sym",
// "t:name" for a table, "f:name" for a function.
std::string node_text(const t_ex_ex &n)
{
    switch (n.ex_type) {
    case EX_LONG: return std::to_string(n.ex_cont.v_long);
    case EX_FLOAT: return std::to_string(n.ex_cont.v_float).substr(0, 4);
    case EX_OPERATOR: return n.ex_cont.v_long == OP_UMINUS ? "neg" : ex_optext(n.ex_cont.v_long);
    case EX_TABLE: return std::string("t:") + n.ex_cont.v_sym->s_name;
    case EX_FUNCTION: return std::string("f:") + n.ex_cont.v_func->f_name;
    case EX_SYMBOL: return std::string("'") + n.ex_cont.v_sym->s_name;
    case EX_SYMBOL_INLET: return "'$s" + std::to_string(n.ex_cont.v_long);
    case EX_INLET_INT: return "$i" + std::to_string(n.ex_cont.v_long);
    case EX_INLET_FLOAT: return "$f" + std::to_string(n.ex_cont.v_long);
    case EX_INLET_SYMBOL: return "$s" + std::to_string(n.ex_cont.v_long);
    case EX_INLET_SIGNAL: return "$~" + std::to_string(n.ex_cont.v_long);
    default: return "?" + std::to_string(n.ex_type);
    }
}

struct Parsed {
    std::string nodes;       // the node list, words separated by blanks
    std::string kinds;       // the nine inlet records' kinds
};

Parsed parse(const char *text)
{
    t_expr *x = expr_alloc();
    Parsed p;
    if (ex_new(x, text) == 0) {
        for (const t_ex_ex *n = x->exp_stack; n->ex_type != EX_END; n++)
            p.nodes += (p.nodes.empty() ? "" : " ") + node_text(*n);
    } else {
        p.nodes = "refused";
        EXPECT_EQ(x->exp_stack, nullptr);
    }
    for (const t_ex_ex &record : x->exp_var)
        p.kinds += (p.kinds.empty() ? "" : " ") + std::to_string(record.ex_type);
    object_free(x);
    return p;
}

} // namespace

TEST(ExParse, WritesPrefixNodeLists)
{
    struct Case {
        const char *text;
        const char *nodes;
    };
    const Case cases[] = {
        {"$i1 + $f2 * 2", "+ $i0 * $f1 2"},
        {"1 - 2 - 3", "- - 1 2 3"},
        {"-$i1 * 2", "* neg $i0 2"},
        {"2 * -$i1", "* 2 neg $i0"},
        {"-(-1)", "neg neg 1"},
        {"(1 + 2) * [3]", "* + 1 2 3"},
        {"pow(2, $i1 + 1) - 1", "- f:pow 2 + $i0 1 1"},
        {"Sum(\"tab\", 1, min(2, 3))", "f:Sum 'tab 1 f:min 2 3"},
        {"size(\"$s2\")", "f:size '$s1"},
        {"tab[$i1] + $s2[0]", "+ t:tab $i0 $s1 0"},
        {"a#_1[2.5]", "t:a#_1 2.50"},
        {"1 ) 2", ") 1 2"},
        {"!$i1 && ~$i2 || 1", "|| && ! $i0 ~ $i1 1"},
        {"1 != 2 >= 3 >> 4 % 5", "!= 1 >= 2 >> 3 % 4 5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse(c.text).nodes, c.nodes) << c.text;
}

TEST(ExParse, RecordsEachInletsKind)
{
    Parsed p = parse("$i1 + $f2 * 2 + $s4[0] + $~6 + $I1 + $F2");
    EXPECT_EQ(p.kinds, "17 18 0 19 0 20 0 0 0");
    // A refused text keeps the kinds read before the refusal.
    EXPECT_EQ(parse("$f3 + $i3").kinds, "0 0 18 0 0 0 0 0 0");
}

TEST(ExParse, ParsesAgainWithoutLeaking)
{
    t_expr *x = expr_alloc();
    ASSERT_EQ(ex_new(x, "1 + 2"), 0);
    ConsoleCapture cap;
    EXPECT_EQ(ex_new(x, "1 +"), 1);
    EXPECT_EQ(x->exp_stack, nullptr);
    ASSERT_EQ(ex_new(x, "3"), 0);
    EXPECT_EQ(x->exp_stack[0].ex_cont.v_long, 3);
    object_free(x);
}

TEST(ExParse, AtomsBecomeTextAWordAtATime)
{
    t_atom atoms[8];
    atom_setlong(atoms, -3);
    atom_setfloat(atoms + 1, 0.5f);
    atom_setsym(atoms + 2, gensym("$i1"));
    atoms[3].a_type = ATOMTYPE_SEMI;
    atoms[4].a_type = ATOMTYPE_COMMA;
    atoms[5].a_type = ATOMTYPE_DOLLAR;
    atoms[5].a_w.w_long = 1;
    atoms[6].a_type = ATOMTYPE_NONE;
    atoms[7].a_type = ATOMTYPE_OBJECT;
    atoms[7].a_w.w_obj = nullptr;
    char text[EXPR_MAX_TEXT];
    ConsoleCapture cap;
    argstostr(8, atoms, text, sizeof text);
    EXPECT_STREQ(text, "-3 0.500000 $i1 ; , $ ");
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"argstostr: wrong type 4"});

    // A text that would reach the end of the buffer is cut there.
    char small[8] = "xxxxxxx";
    cap.clear();
    argstostr(3, atoms, small, sizeof small);
    EXPECT_STREQ(small, "-3 0.50");
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"expr: args truncated"});
    cap.clear();
    argstostr(1, atoms, small, 0);
    EXPECT_STREQ(small, "-3 0.50");
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"argstostr: bad size"});
}
