// The expression parser: pairs parentheses and brackets, tells unary minus
// from subtraction, resolves names to tables and functions, and writes the
// tokens as a prefix node list split at the operator of lowest precedence.
// ex_new runs the lexer, the matcher and the parser for expr_new and the boxes.
#include "internals/expr/expr_internal.h"

#include <new>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/symbol.h"

namespace {

bool is_closing(t_atom_long code)
{
    return code == OP_RPAREN || code == OP_RBRACKET;
}

bool is_unary(t_atom_long code)
{
    return code == OP_UMINUS || code == OP_BNOT || code == OP_LNOT;
}

// Reports a refusal and posts the tokens from the offending one on.
void refuse_at(t_expr *x, const t_ex_ex *at, const char *text)
{
    run_err(x, "%s", text);
    ex_print(at);
}

// Pairs the group that starts after tokens[from - 1] (the whole text when
// closing is 0) with its closing operator; marks each opening token with
// its partner. The closing token's index, the end token's at the top level,
// or -1 after posting why.
long ex_match(t_expr *x, std::vector<t_ex_ex> &t, size_t from, t_atom_long closing)
{
    for (size_t i = from;; i++) {
        t_ex_ex &n = t[i];
        switch (n.ex_type) {
        case EX_END:
            if (!closing)
                return (long)i;
            run_err(x, "open %s not matched", closing == OP_RPAREN ? "parenthesis" : "bracket");
            return -1;
        case EX_OPERATOR: {
            t_atom_long code = n.ex_cont.v_long;
            if (closing && code == closing)
                return (long)i;
            if (closing && is_closing(code)) {
                refuse_at(x, &n, "parenthesis or brackets not matched");
                return -1;
            }
            if (code == OP_SUB) {
                const t_ex_ex *before = i == from ? nullptr : &t[i - 1];
                if (!before || (before->ex_type == EX_OPERATOR && !is_closing(before->ex_cont.v_long)))
                    n.ex_cont.v_long = OP_UMINUS;
            } else if (code == OP_LPAREN || code == OP_LBRACKET) {
                long end = ex_match(x, t, i + 1, code == OP_LPAREN ? OP_RPAREN : OP_RBRACKET);
                if (end < 0)
                    return -1;
                n.ex_type = code == OP_LPAREN ? EX_PARENTHESIS : EX_BRACKET;
                n.ex_cont.v_match = &t[(size_t)end];
                i = (size_t)end;
            }
            break;
        }
        case EX_NAME: {
            const t_ex_ex &next = t[i + 1];
            t_atom_long code = next.ex_type == EX_OPERATOR ? next.ex_cont.v_long : 0;
            if (code == OP_LBRACKET) {
                n.ex_type = EX_TABLE;
                n.ex_cont.v_sym = gensym(n.ex_cont.v_name);
            } else if (code == OP_LPAREN) {
                const ex_funcs *f = find_func(n.ex_cont.v_name);
                if (!f) {
                    run_err(x, "function %s not found", n.ex_cont.v_name);
                    return -1;
                }
                n.ex_type = EX_FUNCTION;
                n.ex_cont.v_func = f;
            } else {
                run_err(x, "bad string \"%s\"", n.ex_cont.v_name);
                return -1;
            }
            break;
        }
        case EX_TABLE:
        case EX_FUNCTION:
        case EX_PARENTHESIS:
        case EX_BRACKET:
            run_err(x, "ex_match: unexpected type, %ld", (long)n.ex_type);
            return -1;
        default:
            if ((n.ex_type >= 10 && n.ex_type <= 15) || n.ex_type > EX_INLET_SIGNAL) {
                run_err(x, "ex_match: bad type\n");
                return -1;
            }
            break;
        }
    }
}

t_ex_ex *ex_parse(t_expr *x, const t_ex_ex *begin, const t_ex_ex *end, t_ex_ex *out, long *argc);

// The one unit of a span: a value, a table and its index, a call and its
// arguments, or a group.
t_ex_ex *parse_unit(t_expr *x, const t_ex_ex *t, t_ex_ex *out, long *argc)
{
    switch (t->ex_type) {
    case EX_TABLE:
    case EX_INLET_SYMBOL: {
        const t_ex_ex *bracket = t + 1;
        if (bracket + 1 == bracket->ex_cont.v_match) {
            refuse_at(x, t, "empty \"[]\"");
            return nullptr;
        }
        *out = *t;
        return ex_parse(x, bracket + 1, bracket->ex_cont.v_match, out + 1, nullptr);
    }
    case EX_FUNCTION: {
        const t_ex_ex *paren = t + 1;
        if (paren + 1 == paren->ex_cont.v_match) {
            refuse_at(x, t, "missing argument");
            return nullptr;
        }
        *out = *t;
        long commas = 0;
        t_ex_ex *next = ex_parse(x, paren + 1, paren->ex_cont.v_match, out + 1, &commas);
        if (!next)
            return nullptr;
        const ex_funcs *f = t->ex_cont.v_func;
        if (commas + 1 != f->f_argc) {
            run_err(x, "function \"%s\" needs %ld arguments", f->f_name, f->f_argc);
            ex_print(t);
            return nullptr;
        }
        return next;
    }
    case EX_PARENTHESIS:
    case EX_BRACKET:
        if (t + 1 == t->ex_cont.v_match) {
            refuse_at(x, t, t->ex_type == EX_PARENTHESIS ? "empty \"()\"" : "empty \"[]\"");
            return nullptr;
        }
        return ex_parse(x, t + 1, t->ex_cont.v_match, out, nullptr);
    default:
        *out = *t;
        return out + 1;
    }
}

// Counts the units of a span and finds its operator of lowest precedence
// (the later of equals, so that operators group from the left). False after
// posting why the span cannot be parsed.
bool scan_span(t_expr *x, const t_ex_ex *begin, const t_ex_ex *end, long *argc, long *units,
               const t_ex_ex **lowest)
{
    *units = 0;
    *lowest = nullptr;
    for (const t_ex_ex *t = begin; t < end; t++, ++*units) {
        switch (t->ex_type) {
        case EX_LONG:
        case EX_FLOAT:
        case EX_INLET_INT:
        case EX_INLET_FLOAT:
        case EX_INLET_SIGNAL:
            break;
        case EX_SYMBOL:
        case EX_SYMBOL_INLET:
            if (!argc) {
                refuse_at(x, t, "symbols allowed for functions only");
                return false;
            }
            break;
        case EX_TABLE:
        case EX_INLET_SYMBOL:
            if (t + 1 >= end || t[1].ex_type != EX_BRACKET) {
                refuse_at(x, t, "tables need left bracket");
                return false;
            }
            t = t[1].ex_cont.v_match;
            break;
        case EX_FUNCTION:
            if (t + 1 >= end || t[1].ex_type != EX_PARENTHESIS) {
                refuse_at(x, t, "ex_parse: no parenthesis\n");
                return false;
            }
            t = t[1].ex_cont.v_match;
            break;
        case EX_PARENTHESIS:
        case EX_BRACKET:
            t = t->ex_cont.v_match;
            break;
        case EX_OPERATOR: {
            t_atom_long code = t->ex_cont.v_long;
            if (code == OP_COMMA) {
                if (!argc || *units == 0 || t == end - 1) {
                    refuse_at(x, t, "illegal comma");
                    return false;
                }
            } else if (t == end - 1) {
                refuse_at(x, t, "missing operand");
                return false;
            }
            if (!*lowest || ex_opprecedence(code) <= ex_opprecedence((*lowest)->ex_cont.v_long))
                *lowest = t;
            break;
        }
        default:
            run_err(x, "ex_parse: type = 0x%lx\n", (long)t->ex_type);
            ex_print(t);
            return false;
        }
    }
    return true;
}

// Writes the span [begin, end) as prefix nodes from out on; the position
// after them, or null (after posting why, except for an empty span). argc
// counts the commas of a call's arguments and is null elsewhere.
t_ex_ex *ex_parse(t_expr *x, const t_ex_ex *begin, const t_ex_ex *end, t_ex_ex *out, long *argc)
{
    if (begin >= end)
        return nullptr;
    long units;
    const t_ex_ex *lowest;
    if (!scan_span(x, begin, end, argc, &units, &lowest))
        return nullptr;
    if (units == 1 && !lowest)
        return parse_unit(x, begin, out, argc);
    if (!lowest) {
        refuse_at(x, begin, "missing operation");
        return nullptr;
    }
    if (units < 2) {
        refuse_at(x, begin, "missing operand");
        return nullptr;
    }
    t_atom_long code = lowest->ex_cont.v_long;
    if (units == 2) {
        if (lowest != begin) {
            refuse_at(x, lowest, "ex_parse: unary operator should be first");
            return nullptr;
        }
        if (!is_unary(code)) {
            refuse_at(x, begin, "not a uniary operator");
            return nullptr;
        }
        *out = *begin;
        return ex_parse(x, begin + 1, end, out + 1, argc);
    }
    if (lowest == begin) {
        refuse_at(x, begin, "missing operand");
        return nullptr;
    }
    // A unary operator after an operand would take only its right side and
    // drop its left one: once the left side parses (so that "- -1" is still
    // refused for its missing operand), it is refused as out of place.
    if (is_unary(code)) {
        if (ex_parse(x, begin, lowest, out, argc))
            refuse_at(x, lowest, "ex_parse: unary operator should be first");
        return nullptr;
    }
    if (code == OP_COMMA)
        ++*argc;
    else
        *out++ = *lowest;
    out = ex_parse(x, begin, lowest, out, argc);
    return out ? ex_parse(x, lowest + 1, end, out, argc) : nullptr;
}

} // namespace

const char *ex_optext(t_atom_long code)
{
    switch (code) {
    case OP_COMMA: return ",";
    case OP_LOR: return "||";
    case OP_LAND: return "&&";
    case OP_BOR: return "|";
    case OP_BXOR: return "^";
    case OP_BAND: return "&";
    case OP_NE: return "!=";
    case OP_EQ: return "==";
    case OP_GE: return ">=";
    case OP_GT: return ">";
    case OP_LE: return "<=";
    case OP_LT: return "<";
    case OP_SR: return ">>";
    case OP_SL: return "<<";
    case OP_SUB: return "-";
    case OP_ADD: return "+";
    case OP_MOD: return "%";
    case OP_DIV: return "/";
    case OP_MUL: return "*";
    case OP_UMINUS: return "-";
    case OP_BNOT: return "~";
    case OP_LNOT: return "!";
    case OP_RBRACKET: return "]";
    case OP_LBRACKET: return "[";
    case OP_RPAREN: return ")";
    case OP_LPAREN: return "(";
    default: return nullptr;
    }
}

void ex_print(const t_ex_ex *n)
{
    for (; n && n->ex_type != EX_END; n++) {
        long v = (long)n->ex_cont.v_long;
        switch (n->ex_type) {
        case EX_LONG: post("%ld ", v); break;
        case EX_FLOAT: post("%f ", (double)n->ex_cont.v_float); break;
        case EX_NAME: post("%s ", n->ex_cont.v_name); break;
        case EX_TABLE:
        case EX_SYMBOL: post(n->ex_type == EX_SYMBOL ? "\"%s\" " : "%s ", n->ex_cont.v_sym->s_name); break;
        case EX_FUNCTION: post("%s ", n->ex_cont.v_func->f_name); break;
        case EX_SYMBOL_INLET: post("\"$s%ld\" ", v); break;
        case EX_INLET_INT: post("$i%ld ", v); break;
        case EX_INLET_FLOAT: post("$f%ld ", v); break;
        case EX_INLET_SYMBOL: post("$s%ld ", v); break;
        case EX_INLET_SIGNAL: post("$~%ld ", v); break;
        case EX_PARENTHESIS: post("( "); break;
        case EX_BRACKET: post("[ "); break;
        case EX_OPERATOR:
            if (const char *text = ex_optext(n->ex_cont.v_long))
                post("%s ", text);
            else
                post("ex_print: bad op 0x%lx", v);
            break;
        default: post("ex_print: bad type 0x%lx", (long)n->ex_type); break;
        }
    }
    post("%s", "");
}

long ex_new(t_expr *x, const char *text)
{
    sysmem_freeptr(x->exp_stack);
    x->exp_stack = nullptr;
    try {
        t_ex_tokens tokens;
        if (!ex_lex(x, text, tokens))
            return 1;
        long end = ex_match(x, tokens.nodes, 0, 0);
        if (end < 0)
            return 1;
        // Every output node stands for a token of its own, and the end
        // token's place takes the end node.
        auto *nodes = (t_ex_ex *)sysmem_newptr((long)(tokens.nodes.size() * sizeof(t_ex_ex)));
        if (!nodes) {
            run_err(x, "out of memory");
            return 1;
        }
        const t_ex_ex *first = tokens.nodes.data();
        t_ex_ex *last = ex_parse(x, first, first + end, nodes, nullptr);
        if (!last) {
            sysmem_freeptr(nodes);
            return 1;
        }
        *last = t_ex_ex{};
        x->exp_stack = nodes;
        return 0;
    } catch (const std::bad_alloc &) {
        run_err(x, "out of memory");
        return 1;
    }
}
