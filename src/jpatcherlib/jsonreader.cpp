// The JSON reader: a single pass over the bytes driven by a fixed table of
// 30 states by 31 character classes, with an explicit stack of nesting modes
// instead of recursion. What it accepts is exactly the grammar of the table,
// including its few departures from published JSON (bare true, false and
// null leave no value in arrays; strings ";", "," and "$1" become separator
// and dollar atoms), which stored patchers rely on.
#include "jpatcherlib/jsonreader.h"

#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages/atom.h"
#include "core/containers/atomarray.h"
#include "core/objects/class.h"
#include "core/containers/dictionary.h"
#include "core/objects/object.h"
#include "core/base/post.h"
#include "core/containers/string_object.h"
#include "core/base/strings.h"
#include "core/objects/symbol.h"

namespace {

// ---- character classes ----

enum Cls : int8_t {
    // Values are column numbers of the state table, so NR_CLASSES must follow the last real class.
    // C_IGNORED lies outside the table; run() skips such bytes before any lookup.
    C_SPACE, C_WHITE, C_LCURB, C_RCURB, C_LSQRB, C_RSQRB, C_COLON, C_COMMA, C_QUOTE, C_BACKS, C_SLASH,
    C_PLUS, C_MINUS, C_POINT, C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D, C_LOW_E, C_LOW_F,
    C_LOW_L, C_LOW_N, C_LOW_R, C_LOW_S, C_LOW_T, C_LOW_U, C_ABCDF, C_E, C_ETC,
    NR_CLASSES,
    C_IGNORED = -1,
};

constexpr std::array<int8_t, 256> make_classes()
{
    // The assignments overwrite one another, so their order matters: everything starts as C_ETC,
    // control bytes become ignored, and only then do tab, newline and return become white space.
    std::array<int8_t, 256> t{};
    for (int c = 0; c < 256; c++)
        t[c] = C_ETC;
    for (int c = 1; c < 0x20; c++)
        t[c] = C_IGNORED;
    t['\t'] = t['\n'] = t['\r'] = C_WHITE;
    // In a string C_WHITE is an error and C_ETC is ordinary text, so run() changes this class to
    // C_ETC when the byte is part of a longer character.
    t[0xA0] = C_WHITE;   // unless it continues a UTF-8 sequence
    t[' '] = C_SPACE;
    t['{'] = C_LCURB, t['}'] = C_RCURB, t['['] = C_LSQRB, t[']'] = C_RSQRB;
    t[':'] = C_COLON, t[','] = C_COMMA, t['"'] = C_QUOTE, t['\\'] = C_BACKS;
    t['/'] = C_SLASH, t['+'] = C_PLUS, t['-'] = C_MINUS, t['.'] = C_POINT;
    t['0'] = C_ZERO;
    for (int c = '1'; c <= '9'; c++)
        t[c] = C_DIGIT;
    t['a'] = C_LOW_A, t['b'] = C_LOW_B, t['c'] = C_LOW_C, t['d'] = C_LOW_D, t['e'] = C_LOW_E;
    t['f'] = C_LOW_F, t['l'] = C_LOW_L, t['n'] = C_LOW_N, t['r'] = C_LOW_R, t['s'] = C_LOW_S;
    t['t'] = C_LOW_T, t['u'] = C_LOW_U;
    // 'E' has a class of its own because it also starts an exponent; set_hex() brings it back in
    // as a hex digit.
    t['A'] = t['B'] = t['C'] = t['D'] = t['F'] = C_ABCDF;
    t['E'] = C_E;
    return t;
}

constexpr std::array<int8_t, 256> k_class = make_classes();

// ---- the state table ----

// Actions are negative; every pair not set is an error.
enum Action : int8_t {
    // The values from A_BEGOBJ to A_COLON also index the messages in state_description(), so
    // renumbering them means reordering that list.
    A_ERR = -1, A_COLON = -2, A_COMMA = -3, A_ENDSTR = -4, A_ENDARR = -5, A_BEGARR = -6, A_ENDOBJ = -7,
    A_BEGOBJ = -8, A_ENDEMPTY = -9,
};

constexpr int NR_STATES = 30;
using Table = std::array<std::array<int8_t, NR_CLASSES>, NR_STATES>;

constexpr void set_ws(Table &t, int s, int to)
{
    t[s][C_SPACE] = t[s][C_WHITE] = (int8_t)to;
}

constexpr void set_value_start(Table &t, int s)
{
    // Non-negative cells are the next state: 3 reads a string, 20 to 22 a number, and 10, 13 and
    // 17 the rest of true, false and null.
    t[s][C_LCURB] = A_BEGOBJ, t[s][C_LSQRB] = A_BEGARR, t[s][C_QUOTE] = 3;
    t[s][C_MINUS] = 20, t[s][C_ZERO] = 21, t[s][C_DIGIT] = 22;
    t[s][C_LOW_F] = 13, t[s][C_LOW_N] = 17, t[s][C_LOW_T] = 10;
}

constexpr void set_value_end(Table &t, int s)
{
    // A number has no closing character of its own. White space moves on to state 9, while a
    // bracket or comma both ends the number and acts at once.
    set_ws(t, s, 9);
    t[s][C_RCURB] = A_ENDOBJ, t[s][C_RSQRB] = A_ENDARR, t[s][C_COMMA] = A_COMMA;
}

constexpr void set_hex(Table &t, int s, int to)
{
    for (int c : {C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D, C_LOW_E, C_LOW_F, C_ABCDF, C_E})
        t[s][c] = (int8_t)to;
}

constexpr Table make_table()
{
    // States: 0 start, 1 after '{', 2 after '[', 3 string, 4 after a backslash, 5 to 8 hex digits,
    // 9 after a value, 10 to 19 literals, 20 to 26 numbers, 27 after a key, 28 value required, 29
    // key required.
    Table t{};
    for (auto &row : t)
        for (auto &cell : row)
            cell = A_ERR;
    set_ws(t, 0, 0), t[0][C_LCURB] = A_BEGOBJ, t[0][C_LSQRB] = A_BEGARR;
    set_ws(t, 1, 1), t[1][C_RCURB] = A_ENDEMPTY, t[1][C_QUOTE] = 3;
    // State 2 takes ']' but state 28, reached after a comma, does not. So "[]" parses and "[1,]"
    // fails; states 1 and 29 make the same difference for '}'.
    set_ws(t, 2, 2), set_value_start(t, 2), t[2][C_RSQRB] = A_ENDARR;
    // Inside a string every class is text until the next line takes out tab, line breaks, a lone
    // 0xA0, the closing quote and the backslash.
    for (int c = 0; c < NR_CLASSES; c++)
        t[3][c] = 3;
    t[3][C_WHITE] = A_ERR, t[3][C_QUOTE] = A_ENDSTR, t[3][C_BACKS] = 4;
    for (int c : {C_QUOTE, C_BACKS, C_SLASH, C_LOW_B, C_LOW_F, C_LOW_N, C_LOW_R, C_LOW_T})
        t[4][c] = 3;
    t[4][C_LOW_U] = 5;
    set_hex(t, 5, 6), set_hex(t, 6, 7), set_hex(t, 7, 8), set_hex(t, 8, 3);
    // State 9 doesn't know which container it is in. It accepts both closing brackets, and pop()
    // rejects the wrong one by its mode.
    set_ws(t, 9, 9), t[9][C_RCURB] = A_ENDOBJ, t[9][C_RSQRB] = A_ENDARR, t[9][C_COMMA] = A_COMMA;
    t[10][C_LOW_R] = 11, t[11][C_LOW_U] = 12, t[12][C_LOW_E] = 9;
    t[13][C_LOW_A] = 14, t[14][C_LOW_L] = 15, t[15][C_LOW_S] = 16, t[16][C_LOW_E] = 9;
    t[17][C_LOW_U] = 18, t[18][C_LOW_L] = 19, t[19][C_LOW_L] = 9;
    t[20][C_ZERO] = 21, t[20][C_DIGIT] = 22;
    // After a leading zero only a point or the end of the value may follow, so "01" and "0e5" are
    // errors while "0.5" passes.
    set_value_end(t, 21), t[21][C_POINT] = 23;
    set_value_end(t, 22), t[22][C_POINT] = 23, t[22][C_ZERO] = t[22][C_DIGIT] = 22;
    t[22][C_LOW_E] = t[22][C_E] = 24;
    // The fraction may be empty: "1." ends as a value here.
    set_value_end(t, 23), t[23][C_ZERO] = t[23][C_DIGIT] = 23, t[23][C_LOW_E] = t[23][C_E] = 24;
    t[24][C_PLUS] = t[24][C_MINUS] = 25, t[24][C_ZERO] = t[24][C_DIGIT] = 26;
    t[25][C_ZERO] = t[25][C_DIGIT] = 26;
    set_value_end(t, 26), t[26][C_ZERO] = t[26][C_DIGIT] = 26;
    set_ws(t, 27, 27), t[27][C_COLON] = A_COLON;
    set_ws(t, 28, 28), set_value_start(t, 28);
    set_ws(t, 29, 29), t[29][C_QUOTE] = 3;
    return t;
}

constexpr Table k_table = make_table();

constexpr bool is_number_state(int s)
{
    // This range ties run(), token_byte() and the table together; a new number state has to fall
    // inside it, or its digits would not be collected.
    return s >= 20 && s <= 26;
}

// Byte 0xA0 continues a UTF-8 sequence when a lead byte before it still
// expects continuation bytes; bytes before the text count as 0.
bool continues_utf8(const unsigned char *text, long pos)
{
    auto at = [&](long i) -> unsigned { return i >= 0 ? text[i] : 0u; };
    unsigned b1 = at(pos - 1), b2 = at(pos - 2), b3 = at(pos - 3);
    auto cont = [](unsigned b) { return b >= 0x80 && b <= 0xBF; };
    // The three tests cover a lead byte one, two or three places back. In E2 80 A0 the byte before
    // A0 is a continuation and the one before that is E2, so the second test succeeds.
    if (b1 >= 0xC0 && b1 <= 0xF7)
        return true;
    if (cont(b1) && b2 >= 0xE0 && b2 <= 0xF7)
        return true;
    return cont(b1) && cont(b2) && b3 >= 0xF0 && b3 <= 0xF7;
}

// ---- values ----

void free_atom_object(t_atom *a)
{
    // Object atoms are the only ones that own something here; numbers and symbols need no release.
    if (a->a_type == ATOMTYPE_OBJECT && a->a_w.w_obj)
        object_free(a->a_w.w_obj);
}

// One level of nesting: its mode and the atoms collected for it.
struct StackEntry {
    int32_t mode;
    std::vector<t_atom> atoms;
};

// The work of one parse. Entries above the depth are kept for reuse, so a
// document allocates its stack records once per nesting level.
struct Parser {
    t_jsonreader *x;
    const unsigned char *text;
    long length;
    std::vector<StackEntry> stack;
    size_t depth = 0;
    std::string token;
    bool escaped = false;
    long high_surrogate_end = -1;   // token length just after a lone high surrogate
    unsigned high_surrogate = 0;
    unsigned hex = 0;               // the digits of a \u escape so far

    // The pointer is good only until the next push(), because growing the vector can move the
    // entries.
    StackEntry *top() { return depth ? &stack[depth - 1] : nullptr; }
    int32_t top_mode() { return depth ? stack[depth - 1].mode : -1; }

    void append(const t_atom &a)
    {
        if (StackEntry *e = top())
            e->atoms.push_back(a);
    }

    bool push(int32_t mode);
    bool pop(int32_t mode);
    bool perform(int action);
    void end_number(int state);
    t_atom string_atom();
    void token_byte(int state, unsigned char c);
    void store_codepoint(unsigned code);
    void free_stack();
};

bool Parser::push(int32_t mode)
{
    // A new record is added only when the depth exceeds any reached before. A reused one still has
    // its old vector, so clear() must come before the first atom.
    if (depth == stack.size())
        stack.emplace_back();
    StackEntry &e = stack[depth++];
    e.mode = mode;
    e.atoms.clear();
    if (mode == JSONREADER_MODE_DICTIONARY) {
        t_dictionary *d = dictionary_new();
        if (!d) {
            // The entry is taken back off so that the depth counts only levels that were set up
            // fully.
            depth--;
            return false;
        }
        dictionary_readonly(d, 1);
        t_atom a;
        // The dictionary sits at index 0 of its own entry, where pop() of an OBJECT entry finds it
        // one level below.
        atom_setobj(&a, d);
        e.atoms.push_back(a);
    } else if (mode == JSONREADER_MODE_OBJECT) {
        t_atom a;
        // An OBJECT entry holds the key at index 0 and its value, if there is one, at index 1. The
        // key is copied because a nested object overwrites r_key before this value is finished.
        atom_setsym(&a, x->r_key);
        e.atoms.push_back(a);
    }
    return true;
}

// A key atom as the symbol of its text.
t_symbol *key_symbol(t_atom *a)
{
    if (a->a_type != ATOMTYPE_SYMBOL)
        string_toatom(a);
    return a->a_type == ATOMTYPE_SYMBOL ? a->a_w.w_sym : nullptr;
}

bool Parser::pop(int32_t mode)
{
    StackEntry *e = top();
    // This check is what catches mismatched brackets: in "[1}" the '}' asks for an OBJECT entry,
    // finds ARRAY and the parse fails.
    if (!e || e->mode != mode)
        return false;
    // The depth drops first, so that append() below adds to the parent. The record itself stays in
    // the vector, which pop() never grows, so e and below remain usable.
    depth--;
    StackEntry *below = top();
    switch (mode) {
    case JSONREADER_MODE_DICTIONARY:
        if (e->atoms.size() != 1)
            post("jsonreader_pop: MODE_DICTIONARY: argc not 1!");
        if (!e->atoms.empty())
            append(e->atoms[0]);
        break;
    case JSONREADER_MODE_KEY:
        x->r_key = e->atoms.empty() ? nullptr : key_symbol(&e->atoms[0]);
        break;
    case JSONREADER_MODE_OBJECT: {
        // push() always stores the key, so index 0 exists. A bare true, false or null adds no
        // atom, and the key is then stored with the zeroed value.
        t_symbol *key = key_symbol(&e->atoms[0]);
        t_atom value{};
        if (e->atoms.size() > 1)
            value = e->atoms[1];
        t_atom *holder = below && !below->atoms.empty() ? &below->atoms[0] : nullptr;
        if (!holder || holder->a_type != ATOMTYPE_OBJECT) {
            post("jsonreader_pop: MODE_OBJECT: e1 is not an obj!");
            free_atom_object(&value);
            break;
        }
        // On success the value belongs to the dictionary; on failure nobody else holds it, so it
        // is freed here.
        if (dictionary_appendatom((t_dictionary *)holder->a_w.w_obj, key, &value) != ERR_NONE)
            free_atom_object(&value);
        break;
    }
    case JSONREADER_MODE_ARRAY: {
        t_atomarray *array = atomarray_new((long)e->atoms.size(), e->atoms.data());
        if (!array) {
            // The entry is already below the depth mark's reach, so free_stack() would miss these
            // atoms.
            for (t_atom &a : e->atoms)
                free_atom_object(&a);
            return false;
        }
        // From here the array owns the objects among its atoms, which is why the entry can be
        // cleared below without freeing them.
        atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
        t_atom a;
        atom_setobj(&a, array);
        append(a);
        break;
    }
    default:
        break;
    }
    e->atoms.clear();   // handed on
    return true;
}

// Strings become separator or dollar atoms only in their plain forms.
t_atom Parser::string_atom()
{
    t_atom a{};
    const std::string &t = token;
    if (!escaped) {
        if (t == ";") {
            a.a_type = ATOMTYPE_SEMI;
            return a;
        }
        if (t == ",") {
            a.a_type = ATOMTYPE_COMMA;
            return a;
        }
        bool dollar = t.size() >= 2 && t[0] == '$' && t[1] >= '1' && t[1] <= '9';
        if (dollar && t.size() == 2) {
            a.a_type = ATOMTYPE_DOLLAR;
            a.a_w.w_long = t[1] - '0';
            return a;
        }
        // The two-character case has returned, so index 2 exists. "$1foo" becomes a dollar symbol
        // named "1foo", while "$12" falls through and stays a string.
        if (dollar && !(t[2] >= '1' && t[2] <= '9')) {
            a.a_type = ATOMTYPE_DOLLSYM;
            a.a_w.w_sym = gensym(t.c_str() + 1);
            return a;
        }
    }
    atom_setobj(&a, string_new(t.c_str()));
    if (!a.a_w.w_obj)
        a.a_type = ATOMTYPE_NONE;
    return a;
}

// A float too large for 32 bits is kept at the largest one of its sign, so
// that no infinity enters the data.
t_atom_float to_float(double v)
{
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return (t_atom_float)v;
}

// Integers outside the 32-bit range are kept as floats rather than wrapped.
void Parser::end_number(int state)
{
    t_atom a{};
    const char *s = token.c_str();
    a.a_type = ATOMTYPE_FLOAT;
    // States 21 and 22 mean that no point or exponent was read. So "5" becomes an integer and
    // "5.0" or "5e0" a float, whatever the value.
    if (state == 21 || state == 22) {
        // strtoll() reports overflow through errno but does not reset it on success, so an old
        // error would turn a good integer into a float.
        errno = 0;
        long long v = strtoll(s, nullptr, 10);
        if (errno == 0 && v >= INT32_MIN && v <= INT32_MAX) {
            atom_setlong(&a, (t_atom_long)v);
            append(a);
            return;
        }
    }
    // The direct conversion rounds once. Only an infinite result takes the way through double:
    // "1e39" overflows a float, strtod() gives 1e39, and to_float() brings it down to FLT_MAX.
    float f = strtof(s, nullptr);
    a.a_w.w_float = std::isinf(f) ? to_float(strtod(s, nullptr)) : f;
    append(a);
}

void Parser::store_codepoint(unsigned code)
{
    // Encodes UTF-8 in one to four bytes. For 0xE9 the second branch gives C3 A9. A lone surrogate
    // takes the three-byte branch, and token_byte() counts on that length when it joins a pair.
    if (code < 0x80) {
        token += (char)code;
    } else if (code < 0x800) {
        token += (char)(0xC0 | (code >> 6));
        token += (char)(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        token += (char)(0xE0 | (code >> 12));
        token += (char)(0x80 | ((code >> 6) & 0x3F));
        token += (char)(0x80 | (code & 0x3F));
    } else {
        token += (char)(0xF0 | (code >> 18));
        token += (char)(0x80 | ((code >> 12) & 0x3F));
        token += (char)(0x80 | ((code >> 6) & 0x3F));
        token += (char)(0x80 | (code & 0x3F));
    }
}

unsigned hex_digit(unsigned char c)
{
    // Setting bit 0x20 turns 'A' to 'F' into lower case. The table lets only hex digits get here,
    // so nothing else is checked.
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

char unescape(unsigned char c)
{
    switch (c) {
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    // The quote, the backslash and the slash stand for themselves; row 4 of the table admits no
    // other character.
    default: return (char)c;
    }
}

// A byte that belongs to the string or number being read.
void Parser::token_byte(int state, unsigned char c)
{
    // The state is the one before this byte, so 8 means the fourth hex digit has just come in and
    // run() has already added it to hex.
    if (state == 8) {
        unsigned code = hex;
        // A high surrogate directly followed by its low half is one
        // character: the pair is stored as one 4-byte sequence.
        if (code >= 0xDC00 && code <= 0xDFFF && high_surrogate_end == (long)token.size()) {
            token.resize(token.size() - 3);
            code = 0x10000 + ((high_surrogate - 0xD800) << 10) + (code - 0xDC00);
            high_surrogate_end = -1;
            store_codepoint(code);
        } else {
            store_codepoint(code);
            // Remembering the token length is enough to prove adjacency: any character stored in
            // between makes the token longer, and the comparison above fails.
            high_surrogate_end = (code >= 0xD800 && code <= 0xDBFF) ? (long)token.size() : -1;
            high_surrogate = code;
        }
        escaped = true;
        return;
    }
    // Coming from any other state means that a new string or number begins, so what the last one
    // left is dropped here and not when it ended.
    if (state != 3 && state != 4 && !is_number_state(state)) {
        token.clear();
        escaped = false;
        high_surrogate_end = -1;
    }
    if (state == 4)
        token += unescape(c);
    else if (c == '"' && state != 3)
        return;
    else
        token += (char)c;
}

bool Parser::perform(int action)
{
    // Each action changes the stack first and sets the next state only if that worked, so a failed
    // action leaves r_state for the error text.
    switch (action) {
    case A_BEGOBJ:
        // An open object takes two entries: the dictionary, and above it KEY or OBJECT in turn.
        // For {"a":1} the colon swaps KEY for OBJECT, and '}' removes OBJECT and then the
        // dictionary.
        if (!push(JSONREADER_MODE_DICTIONARY) || !push(JSONREADER_MODE_KEY))
            return false;
        x->r_state = 1;
        return true;
    case A_ENDEMPTY:
        // Only state 1 leads here, when no key has been read, so the upper entry is still KEY and
        // not OBJECT.
        if (!pop(JSONREADER_MODE_KEY) || !pop(JSONREADER_MODE_DICTIONARY))
            return false;
        x->r_state = 9;
        return true;
    case A_ENDOBJ:
        if (!pop(JSONREADER_MODE_OBJECT) || !pop(JSONREADER_MODE_DICTIONARY))
            return false;
        x->r_state = 9;
        return true;
    case A_BEGARR:
        if (!push(JSONREADER_MODE_ARRAY))
            return false;
        x->r_state = 2;
        return true;
    case A_ENDARR:
        if (!pop(JSONREADER_MODE_ARRAY))
            return false;
        x->r_state = 9;
        return true;
    case A_ENDSTR: {
        int32_t mode = top_mode();
        t_atom a{};
        if (mode == JSONREADER_MODE_KEY)
            atom_setsym(&a, gensym(token.c_str()));   // a key is always a symbol
        else
            a = string_atom();
        append(a);
        if (mode == JSONREADER_MODE_KEY)
            x->r_state = 27;
        else if (mode == JSONREADER_MODE_OBJECT || mode == JSONREADER_MODE_ARRAY)
            x->r_state = 9;
        else
            return false;
        return true;
    }
    case A_COMMA:
        if (top_mode() == JSONREADER_MODE_OBJECT) {
            // Removing the OBJECT entry is what stores the finished pair in the dictionary; the
            // new KEY entry then waits for the next name.
            if (!pop(JSONREADER_MODE_OBJECT) || !push(JSONREADER_MODE_KEY))
                return false;
            x->r_state = 29;
            return true;
        }
        if (top_mode() == JSONREADER_MODE_ARRAY) {
            // The array entry stays open, as its values simply collect in it.
            x->r_state = 28;
            return true;
        }
        return false;
    case A_COLON:
        // The order matters: removing KEY sets r_key, and the new OBJECT entry copies it.
        if (!pop(JSONREADER_MODE_KEY) || !push(JSONREADER_MODE_OBJECT))
            return false;
        x->r_state = 28;
        return true;
    default:
        return false;
    }
}

// After a failure nothing that was built survives.
void Parser::free_stack()
{
    while (depth) {
        StackEntry &e = stack[--depth];
        for (t_atom &a : e.atoms)
            free_atom_object(&a);
        e.atoms.clear();
    }
}

} // namespace

// ---- parsing ----

static void run(Parser &p)
{
    t_jsonreader *x = p.x;
    const unsigned char *text = p.text;
    long length = p.length;
    long pos = 0;
    for (; pos < length; pos++) {
        unsigned char c = text[pos];
        x->r_character++;
        // A zero byte ends the text even when the given length goes further.
        if (c == 0)
            break;
        int cls = k_class[c];
        // Ignored control bytes leave the state alone, so they may stand inside strings, numbers
        // and literals without ending them.
        if (cls == C_IGNORED)
            continue;
        if (c == '\r' || c == '\n') {
            x->r_linebreak = (int32_t)pos;
            x->r_character = 1;
            // CR LF counts as one line: the CR raises the count and the LF after it does not.
            if (c == '\r' || pos == 0 || text[pos - 1] != '\r')
                x->r_line++;
        } else if (c == 0xA0 && continues_utf8(text, pos)) {
            cls = C_ETC;
        }
        int state = x->r_state;
        int next = k_table[state][cls];
        // The number must be appended before the action runs. In "[1]" the ']' both ends the
        // number and closes the array, which would otherwise be built without it.
        if (is_number_state(state) && !is_number_state(next)) {
            p.end_number(state);
            // The action code itself becomes the state, so if it fails the error text can name the
            // character: "[1}" gives "'}' character unexpected".
            x->r_state = state = next;
        }
        if (next < 0) {
            if (!p.perform(next)) {
                x->r_result = -1;
                break;
            }
            continue;
        }
        // Hex digits are gathered as they come: skipped control bytes may
        // stand between them in the text.
        if (state >= 5 && state <= 8)
            p.hex = (state == 5 ? 0 : p.hex * 16) + hex_digit(c);
        if (next == 3 || is_number_state(next))
            p.token_byte(state, c);
        x->r_state = next;
    }
    // After an error this is the index of the offending byte, since the loop was left before
    // stepping on; excerpt() relies on that.
    x->r_position = (int32_t)pos;
}

t_err jsonreader_parse_len(t_object *ob, const char *text, long length, t_atom *result)
{
    auto *x = (t_jsonreader *)ob;
    if (!x || !text || !result)
        return ERR_GENERIC;
    // The length may include the terminating zero; one such byte is dropped.
    if (length > 0 && text[length - 1] == 0)
        length--;
    if (length < 0)
        length = 0;
    x->r_text = text;
    x->r_length = (int32_t)length;
    x->r_result = 0;
    x->r_position = 0;
    x->r_line = 1;
    x->r_character = 1;
    x->r_linebreak = 0;
    x->r_key = nullptr;
    x->r_state = 0;
    // The initialisers go by position and must follow the order of the fields in Parser.
    Parser p{x, (const unsigned char *)text, length, {}, 0, {}, false, -1, 0, 0};
    p.token.reserve(8192);
    // The bottom entry collects the root value. Because it is neither an OBJECT nor an ARRAY
    // entry, a comma or closing bracket after the root fails.
    p.push(JSONREADER_MODE_DONE);
    run(p);
    StackEntry *done = p.depth == 1 ? p.top() : nullptr;
    // Text that simply stops too early raises no error in run(). It shows only here, through a
    // state other than 9 or entries still open.
    bool ok = x->r_result == 0 && x->r_state == 9 && done && done->mode == JSONREADER_MODE_DONE;
    if (ok && done->atoms.size() != 1) {
        post("jsonreader_parse: done but e->s_argc != 1");
        ok = false;
    }
    if (ok) {
        *result = done->atoms[0];
        // The result now belongs to the caller. Emptying the entry keeps free_stack() from freeing
        // it; on failure *result is left untouched.
        done->atoms.clear();
        p.depth = 0;
    } else {
        x->r_result = -1;
    }
    // Has to be read before free_stack() empties the stack, as the error text depends on the
    // innermost open mode. After a success it is -1.
    x->r_endmode = p.top_mode();
    p.free_stack();
    return x->r_result;
}

t_err jsonreader_parse(t_object *x, const char *text, t_atom *result)
{
    if (!x || !text || !result)
        return ERR_GENERIC;
    return jsonreader_parse_len(x, text, (long)strlen(text), result);
}

// ---- error text ----

static const char *mode_word(int32_t mode)
{
    static const char *const k_words[] = {"unknown", "done", "dictionary", "key", "string", "dictvalue",
                                          "value", "number", "string", "array"};
    // The words are picked by mode number, so their order must follow the JSONREADER_MODE values;
    // anything outside 0 to 9, such as -1, is "unknown".
    return (mode >= 0 && mode <= 9) ? k_words[mode] : "unknown";
}

// The text before the stop, white space runs folded to one space.
static std::string excerpt(const t_jsonreader *x, const char *text)
{
    std::string out;
    long stop = x->r_position;
    long start = stop > 64 ? stop - 64 : 0;
    bool in_space = false;
    // The stopping byte is included, so up to 65 bytes are looked at: a stop at 100 covers 36 to
    // 100. When the parse ran to the end, the length check keeps the loop inside the text.
    for (long i = start; i <= stop && i < x->r_length && text[i]; i++) {
        char c = text[i];
        bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (space && in_space)
            continue;
        out += space ? ' ' : c;
        in_space = space;
    }
    return out;
}

static std::string state_description(const t_jsonreader *x)
{
    int s = x->r_state;
    int32_t mode = x->r_endmode;
    // r_key is the last key finished anywhere, and null after an empty object, hence the fallback.
    std::string key = x->r_key ? x->r_key->s_name : "<unknown>";
    if (key.size() > 100)
        key.resize(100);   // the whole description must fit the caller's buffer
    static const char *const k_unexpected[] = {
        "'{' character unexpected", "'}' character unexpected", "'[' character unexpected",
        "']' character unexpected", "'\"' character unexpected", "',' character unexpected",
        "':' character unexpected"};
    if (s == 0)
        return "parsing object, possible missing initial '{' character";
    if (s == 1)
        return "parsing object";
    if (s == 2)
        return "parsing array";
    if (s == 3 || s == 4)
        return mode == JSONREADER_MODE_KEY ? "parsing key, possible missing quote"
                                           : "parsing string, possible missing quote";
    if (s >= 5 && s <= 8)
        return "parsing unicode escape";
    if (s == 9) {
        if (mode == JSONREADER_MODE_OBJECT)
            return "',' or '}' character expected after value for key '" + key + "'";
        if (mode == JSONREADER_MODE_ARRAY)
            return "',' or ']' character expected in array";
        return "',' or ']' or '}' character expected";
    }
    if (s >= 10 && s <= 16)
        return "parsing boolean";
    if (s >= 17 && s <= 19)
        return "parsing null";
    if (s >= 20 && s <= 26)
        return "parsing number";
    if (s == 27)
        return (mode == JSONREADER_MODE_KEY || mode == JSONREADER_MODE_OBJECT) ? "':' character expected after key"
                                                                              : "':' character expected";
    if (s == 28) {
        if (mode == JSONREADER_MODE_OBJECT)
            return "value expected for key '" + key + "'";
        if (mode == JSONREADER_MODE_ARRAY)
            return "value expected in array, possible extra comma or missing ']'";
        return "value expected, possible extra comma";
    }
    if (s == 29)
        return "key expected, possible extra comma or missing '}'";
    if (s == A_ENDEMPTY)
        return "'}' character unexpected (empty)";
    // Negative states come only from a number followed by a character that failed. A_ENDOBJ, -7,
    // minus A_BEGOBJ, -8, gives index 1, the message for '}'.
    if (s >= A_BEGOBJ && s <= A_COLON)
        return k_unexpected[s - A_BEGOBJ];
    if (s == A_ERR) {
        if (mode == JSONREADER_MODE_OBJECT)
            return "syntax error in value for key '" + key + "'";
        return std::string("syntax error in ") + mode_word(mode);
    }
    return "state=" + std::to_string(s);
}

t_err jsonreader_errorstring(t_object *ob, const char *text, char *buffer)
{
    auto *x = (t_jsonreader *)ob;
    if (!x || !buffer)
        return ERR_GENERIC;
    // The text must be the one last parsed, since the stored position and length are applied to
    // it; it may be null, which leaves the excerpt empty. The buffer needs room for 256 bytes.
    if (x->r_result == 0) {
        strncpy_zero(buffer, "error: none", 256);
        return ERR_NONE;
    }
    std::string ex = text ? excerpt(x, text) : std::string();
    snprintf_zero(buffer, 256, "%s: line=%ld, char=%ld, text='...%s'", state_description(x).c_str(),
                  (long)x->r_line, (long)x->r_character, ex.c_str());
    return ERR_NONE;
}

// ---- section skipping ----

const char *json_skipsection(const char *text, char open, char close)
{
    // The text must begin exactly at the opening bracket; leading white space gives null.
    if (!text || *text != open)
        return nullptr;
    // The first bracket is already counted. For {"a":{}}x the depth goes 1, 2, 1, 0 and the result
    // points at the x. Only the one kind of bracket is counted, so this finds an end but doesn't
    // check the grammar.
    long depth = 1;
    bool in_string = false;
    for (const char *p = text + 1; *p; p++) {
        if (in_string) {
            if (*p == '"')
                in_string = false;
            continue;
        }
        if (*p == '"')
            in_string = true;
        else if (*p == open)
            depth++;
        else if (*p == close && --depth == 0)
            return p + 1;
    }
    return nullptr;
}

const char *json_skipobject(const char *text)
{
    return json_skipsection(text, '{', '}');
}

const char *json_skiparray(const char *text)
{
    return json_skipsection(text, '[', ']');
}

// ---- the class ----

static t_class *s_jsonreader_class = nullptr;

t_object *jsonreader_new(void)
{
    // Creating a reader sets up the class on first use, so callers need no separate call.
    jsonreader_initclass();
    auto *x = (t_jsonreader *)object_alloc(s_jsonreader_class);
    if (!x)
        return nullptr;
    x->r_line = 1;
    x->r_character = 1;
    x->r_endmode = -1;
    return (t_object *)x;
}

// The mode stack lives only during a parse, so nothing is left to free.
void jsonreader_free(t_jsonreader *)
{
}

void jsonreader_initclass(void)
{
    // Guards against re-entry: a call that comes back here while the class is being made returns
    // at once.
    static bool making = false;
    if (s_jsonreader_class || making)
        return;
    making = true;
    dictionary_initclass();
    t_class *c = class_new("jsonreader", as_method(jsonreader_new), as_method(jsonreader_free),
                           (long)sizeof(t_jsonreader), nullptr, 0);
    if (c) {
        class_addmethod(c, as_method(jsonreader_parse), "parse", ATOMTYPE_CANT, 0);
        class_addmethod(c, as_method(jsonreader_parse_len), "parse_len", ATOMTYPE_CANT, 0);
        class_addmethod(c, as_method(jsonreader_errorstring), "errorstring", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    // Set only after the methods are added and the class is registered. If class_new() failed it
    // stays null, and the next call tries again.
    s_jsonreader_class = c;
    making = false;
}
