// The expression lexer: box atoms written out as expression text, and that
// text split into tokens (numbers, names, quoted symbols, inlet references
// and operators). ex_new (ex_parse.cpp) runs it before matching and parsing.
#include "internals/expr/expr_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/objects/symbol.h"

namespace {

// The cursor over the text being split; each ex_lex call has its own.
struct t_lexer {
    t_expr *x;
    const char *p;
    t_ex_tokens *out;
};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_hexletter(char c)
{
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_namechar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '#';
}

t_ex_ex long_node(int32_t kind, t_atom_long v)
{
    t_ex_ex n{};
    n.ex_type = kind;
    n.ex_cont.v_long = v;
    return n;
}

t_ex_ex op_node(t_atom_long code)
{
    return long_node(EX_OPERATOR, code);
}

// Reads a number at the cursor: 0x or 0X selects base 16; digits accumulate
// into 32 bits (wrapping); one "." in base 10 starts a fraction, whose digits
// are added in single precision. Any other character ends the number.
bool atoif(t_lexer &lx, t_ex_ex &out)
{
    const char *start = lx.p;
    const char *p = lx.p;
    uint32_t base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    uint32_t whole = 0;
    bool fraction = false;
    float value = 0, scale = 1;
    for (;; p++) {
        char c = *p;
        uint32_t digit;
        if (is_digit(c)) {
            digit = (uint32_t)(c - '0');
        } else if (is_hexletter(c)) {
            if (base != 16) {
                run_err(lx.x, "expr: syntax error %s", start);
                return false;
            }
            digit = (uint32_t)((c | 0x20) - 'a' + 10);
        } else if (c == '.') {
            if (base == 16 || fraction) {
                run_err(lx.x, "expr: syntax error %s", start);
                return false;
            }
            fraction = true;
            value = (float)(int32_t)whole;
            continue;
        } else {
            break;
        }
        if (fraction) {
            scale *= 10;
            value += (float)digit / scale;
        } else {
            whole = whole * base + digit;
        }
    }
    lx.p = p;
    if (fraction) {
        out = {};
        out.ex_type = EX_FLOAT;
        out.ex_cont.v_float = value;
    } else {
        out = long_node(EX_LONG, (t_atom_long)whole);
    }
    return true;
}

// "$" and a kind letter and an inlet number from 1 to 9; records the kind in
// the expression's inlet record, which keeps one kind.
bool inlet_token(t_lexer &lx, t_ex_ex &tok)
{
    const char *start = lx.p;
    int32_t kind;
    switch (lx.p[1]) {
    case 'i': case 'I': kind = EX_INLET_INT; break;
    case 'f': case 'F': kind = EX_INLET_FLOAT; break;
    case 's': case 'S': kind = EX_INLET_SYMBOL; break;
    case '~': kind = EX_INLET_SIGNAL; break;
    default:
        run_err(lx.x, "syntax error %s", start);
        return false;
    }
    lx.p += 2;
    t_ex_ex number;
    if (!atoif(lx, number))
        return false;
    if (number.ex_type != EX_LONG) {
        run_err(lx.x, "syntax error %s", start);
        return false;
    }
    t_atom_long n = number.ex_cont.v_long;
    if (n < 1 || n > EXPR_MAX_INLETS) {
        run_err(lx.x, "inlet out of range: %s", start);
        return false;
    }
    t_ex_ex &record = lx.x->exp_var[n - 1];
    if (record.ex_type == EX_END) {
        record.ex_type = kind;
    } else if (record.ex_type != kind) {
        run_err(lx.x, "inlets can only have one type: %s", start);
        return false;
    }
    if (n > lx.x->exp_ninlets)
        lx.x->exp_ninlets = n;
    tok = long_node(kind, n - 1);
    return true;
}

bool getoken(t_lexer &lx, t_ex_ex &tok, bool quoted);

// A double-quoted name (a symbol constant) or $s reference (the symbol that
// inlet holds).
bool quoted_token(t_lexer &lx, t_ex_ex &tok)
{
    const char *start = lx.p++;
    if (*lx.p == '"' || *lx.p == 0) {
        run_err(lx.x, "empty symbol: %s", start);
        return false;
    }
    t_ex_ex inner;
    if (!getoken(lx, inner, true))
        return false;
    if (inner.ex_type == EX_NAME) {
        tok = {};
        tok.ex_type = EX_SYMBOL;
        tok.ex_cont.v_sym = gensym(inner.ex_cont.v_name);
    } else if (inner.ex_type == EX_INLET_SYMBOL) {
        tok = long_node(EX_SYMBOL_INLET, inner.ex_cont.v_long);
    } else {
        run_err(lx.x, "bad symbol name: %s", start);
        return false;
    }
    if (*lx.p != '"') {
        run_err(lx.x, "missing '\"'");
        return false;
    }
    lx.p++;
    return true;
}

// The operators of one or two characters.
bool operator_token(t_lexer &lx, t_ex_ex &tok)
{
    const char *p = lx.p;
    t_atom_long code;
    int len = 1;
    switch (p[0]) {
    case ',': code = OP_COMMA; break;
    case '(': code = OP_LPAREN; break;
    case ')': code = OP_RPAREN; break;
    case '[': code = OP_LBRACKET; break;
    case ']': code = OP_RBRACKET; break;
    case '~': code = OP_BNOT; break;
    case '*': code = OP_MUL; break;
    case '/': code = OP_DIV; break;
    case '%': code = OP_MOD; break;
    case '+': code = OP_ADD; break;
    case '-': code = OP_SUB; break;
    case '^': code = OP_BXOR; break;
    case '!':
        code = p[1] == '=' ? OP_NE : OP_LNOT;
        len = p[1] == '=' ? 2 : 1;
        break;
    case '<':
        code = p[1] == '<' ? OP_SL : p[1] == '=' ? OP_LE : OP_LT;
        len = code == OP_LT ? 1 : 2;
        break;
    case '>':
        code = p[1] == '=' ? OP_GE : p[1] == '>' ? OP_SR : OP_GT;
        len = code == OP_GT ? 1 : 2;
        break;
    case '=':
        if (p[1] != '=') {
            run_err(lx.x, " =");
            return false;
        }
        code = OP_EQ;
        len = 2;
        break;
    case '&':
        code = p[1] == '&' ? OP_LAND : OP_BAND;
        len = code == OP_LAND ? 2 : 1;
        break;
    case '|':
        code = p[1] == '|' ? OP_LOR : OP_BOR;
        len = code == OP_LOR ? 2 : 1;
        break;
    default:
        return false;
    }
    lx.p += len;
    tok = op_node(code);
    return true;
}

bool is_operator_char(char c)
{
    return c && strchr(",()[]~*/%+-^!<>=&|", c) != nullptr;
}

// A name: letters, digits, "_" and "#". Its text is kept with the tokens.
bool name_token(t_lexer &lx, t_ex_ex &tok)
{
    const char *start = lx.p;
    while (is_namechar(*lx.p))
        lx.p++;
    if (lx.p == start) {
        run_err(lx.x, "syntax error %s", start);
        return false;
    }
    const std::string &name = lx.out->names.emplace_back(start, (size_t)(lx.p - start));
    tok = {};
    tok.ex_type = EX_NAME;
    tok.ex_cont.v_name = name.c_str();
    return true;
}

// Reads one token; an end token at the end of the text. Inside quotes a
// second quote is not a symbol but a bad name.
bool getoken(t_lexer &lx, t_ex_ex &tok, bool quoted)
{
    while (*lx.p == ' ' || *lx.p == '\t')
        lx.p++;
    char c = *lx.p;
    if (c == 0) {
        tok = long_node(EX_END, 0);
        return true;
    }
    if (c == ';') {
        run_err(lx.x, "expr: ';' not implemented\n");
        return false;
    }
    if (is_operator_char(c))
        return operator_token(lx, tok);
    if (c == '$')
        return inlet_token(lx, tok);
    if (c == '"') {
        if (!quoted)
            return quoted_token(lx, tok);
        run_err(lx.x, "bad symbol name: %s", lx.p);
        return false;
    }
    if (is_digit(c) || c == '.')
        return atoif(lx, tok);
    return name_token(lx, tok);
}

// Appends text to buf (which holds *len characters of size) and a blank;
// false, after cutting the text at the end of buf, when it does not fit.
bool append_word(char *buf, long size, long *len, const char *text)
{
    size_t n = strlen(text);
    size_t room = (size_t)(size - 1 - *len);
    bool fits = n + 1 <= room;
    size_t take = fits ? n : room;
    memcpy(buf + *len, text, take);
    *len += (long)take;
    if (fits)
        buf[(*len)++] = ' ';
    buf[*len] = 0;
    return fits;
}

} // namespace

void argstostr(long argc, const t_atom *argv, char *buf, long size)
{
    if (size <= 0) {
        zun::error("argstostr: bad size");
        return;
    }
    long len = 0;
    buf[0] = 0;
    for (long i = 0; i < argc; i++) {
        const t_atom *a = argv + i;
        char number[64];
        const char *text;
        switch (a->a_type) {
        case ATOMTYPE_LONG:
            snprintf(number, sizeof number, "%ld", (long)a->a_w.w_long);
            text = number;
            break;
        case ATOMTYPE_FLOAT:
            snprintf_zero(number, sizeof number, "%f", (double)a->a_w.w_float);
            text = number;
            break;
        case ATOMTYPE_SYMBOL: text = a->a_w.w_sym ? a->a_w.w_sym->s_name : ""; break;
        case ATOMTYPE_SEMI: text = ";"; break;
        case ATOMTYPE_COMMA: text = ","; break;
        case ATOMTYPE_DOLLAR: text = "$"; break;
        case ATOMTYPE_NONE:
        case ATOMTYPE_DEFSYM:
            continue;
        default:
            zun::error("argstostr: wrong type %ld", (long)a->a_type);
            continue;
        }
        if (!append_word(buf, size, &len, text)) {
            zun::error("expr: args truncated");
            return;
        }
    }
}

bool ex_lex(t_expr *x, const char *text, t_ex_tokens &out)
{
    t_lexer lx{x, text ? text : "", &out};
    // Tokens come in steps of 200 nodes.
    constexpr size_t k_step = 200;
    for (;;) {
        t_ex_ex tok;
        if (!getoken(lx, tok, false))
            return false;
        if (out.nodes.size() == out.nodes.capacity())
            out.nodes.reserve(out.nodes.size() + k_step);
        out.nodes.push_back(tok);
        if (tok.ex_type == EX_END)
            return true;
    }
}
