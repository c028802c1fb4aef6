// Node values: atoms or text, one store at a time, copied on every get and
// set, with the two buffer protocols (the caller's array or buffer, or a new
// one), and the typed accessors over them. Text becomes atoms through the
// kernel's atom reader; atoms become text one blank apart. Values of any
// size grow their buffers rather than being cut.
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_internal.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Splits text by calling the atom reader until it returns 0; start and position carry the reader's
// place from one call to the next, and word is its scratch space. Text that yields no atom gives
// an empty vector.
std::vector<t_atom> text_to_atoms(const char *text)
{
    std::vector<t_atom> atoms;
    std::vector<char> word((size_t)LEXER_BUFFER_SIZE);
    char *start = const_cast<char *>(text);
    long position = 0, length = (long)strlen(text);
    t_atom a;
    while (readatom(word.data(), &start, &position, length, &a))
        atoms.push_back(a);
    return atoms;
}

// The text form of one atom; false for a type that writes nothing.
bool atom_text(const t_atom &a, std::string &out)
{
    char buf[64];
    switch (a.a_type) {
    case ATOMTYPE_LONG:
        snprintf(buf, sizeof buf, "%ld", (long)a.a_w.w_long);
        out += buf;
        return true;
    case ATOMTYPE_FLOAT: {
        snprintf(buf, sizeof buf, "%.6f", (double)a.a_w.w_float);
        size_t n = strlen(buf);
        // Cuts trailing zeros but stops at the decimal point: 1.5 prints as 1.500000 and becomes
        // "1.5", while 2.0 becomes "2.", whose point still sets it apart from the integer 2.
        while (n > 0 && buf[n - 1] == '0')
            buf[--n] = 0;
        out += buf;
        return true;
    }
    case ATOMTYPE_SYMBOL:
        if (a.a_w.w_sym)
            out += a.a_w.w_sym->s_name;
        // A null symbol adds no characters yet counts as written, so value_text still puts a blank
        // after it.
        return true;
    case ATOMTYPE_OBJECT:
        // The liveness check comes first because the class name is read from the object itself; an
        // object that is gone is written as the word "pointer".
        out += object_isalive(a.a_w.w_obj) ? object_classname(a.a_w.w_obj)->s_name : "pointer";
        return true;
    case ATOMTYPE_DOLLAR:
        snprintf(buf, sizeof buf, "$%ld", (long)a.a_w.w_long);
        out += buf;
        return true;
    case ATOMTYPE_DOLLSYM:
        out += "$";
        if (a.a_w.w_sym)
            out += a.a_w.w_sym->s_name;
        return true;
    default:
        return false;
    }
}

// Hands atoms out by the buffer protocol: into the caller's array when it
// gives one with a count, else in a new array (null when there are none).
void give_atoms(const t_atom *atoms, long n, long *ac, t_atom **av)
{
    // Both a non-zero count and an array are needed to pick the caller's buffer. With 5 atoms and
    // room for 3, 3 are copied and the count stays 3, so the caller is not told of the other 2.
    if (*ac && *av) {
        long copied = n < *ac ? n : *ac;
        // An empty vector's data() may be null, so the copy is skipped when there is nothing to
        // move.
        if (copied > 0)
            memcpy(*av, atoms, sizeof(t_atom) * (size_t)copied);
        *ac = copied;
        return;
    }
    *ac = n;
    *av = n > 0 ? (t_atom *)sysmem_newptr((long)sizeof(t_atom) * n) : nullptr;
    if (*av)
        memcpy(*av, atoms, sizeof(t_atom) * (size_t)n);
    else
        *ac = 0;
}

// A text value comes back exactly as stored; atoms are joined, so the atoms 1, foo and 2.5 build
// "1 foo 2.5 " and lose the last blank. A node without a value gives an empty string.
std::string value_text(t_xmltree_node *x)
{
    if (x->valuekind == 2)
        return x->text ? x->text : "";
    std::string out;
    if (x->valuekind != 1)
        return out;
    for (long i = 0; i < x->atomcount; i++)
        if (atom_text(x->atoms[i], out))
            out += ' ';
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The value's atoms in a new array (empty when there are none).
std::vector<t_atom> value_atoms(t_xmltree_node *x)
{
    // The zero count and null array ask give_atoms for a new array, which is freed here after
    // copying. They also cover a node of kind 0, for which the getter returns 0 without touching
    // either.
    long ac = 0;
    t_atom *av = nullptr;
    if (!x || xmltree_node_getnodevalue(x, nullptr, &ac, &av) != 0 || !av)
        return {};
    std::vector<t_atom> atoms(av, av + ac);
    sysmem_freeptr(av);
    return atoms;
}

// Shared body of the typed setters: wraps each value in an atom and stores the lot through
// xmltree_node_nodevalue. A count of 0 or less builds no atoms, which clears the node's value and
// still returns 0.
template <typename T, typename Set>
long set_array(t_xmltree_node *x, long count, const T *vals, Set set)
{
    if (!x || !vals)
        return -1;
    std::vector<t_atom> atoms((size_t)(count > 0 ? count : 0));
    for (size_t i = 0; i < atoms.size(); i++)
        set(&atoms[i], vals[i]);
    return xmltree_node_nodevalue(x, nullptr, (long)atoms.size(), atoms.data());
}

// Shared body of the typed getters. It returns how many atoms the value has, not how many were
// written: with 5 atoms and a max of 3, it fills 3 entries and returns 5, so callers must bound
// their loops by max as well.
template <typename T, typename Get>
long get_array(t_xmltree_node *x, long max, T *vals, Get get)
{
    if (!x || !vals)
        return 0;
    std::vector<t_atom> atoms = value_atoms(x);
    for (long i = 0; i < max && i < (long)atoms.size(); i++)
        vals[i] = get(&atoms[(size_t)i]);
    return (long)atoms.size();
}

t_symbol *sym_of(const t_atom *a) { return atom_getsym(a); }
t_atom_long long_of(const t_atom *a) { return atom_getlong(a); }
t_atom_float float_of(const t_atom *a) { return (t_atom_float)atom_getfloat(a); }
void set_sym(t_atom *a, t_symbol *s) { atom_setsym(a, s); }
void set_long(t_atom *a, t_atom_long v) { atom_setlong(a, v); }
void set_float(t_atom *a, t_atom_float v) { atom_setfloat(a, v); }

} // namespace

// The node owns the objects its atoms point to, so replacing or clearing a value frees those still
// alive. Kind 0 means no value, 1 means atoms and 2 means text; resetting pointers, count and kind
// together keeps later readers off the freed blocks.
void xmltree_node_nodevalue_clear(t_xmltree_node *x)
{
    for (long i = 0; x->atoms && i < x->atomcount; i++)
        if (x->atoms[i].a_type == ATOMTYPE_OBJECT && object_isalive(x->atoms[i].a_w.w_obj))
            object_free(x->atoms[i].a_w.w_obj);
    sysmem_freeptr(x->atoms);
    sysmem_freeptr(x->text);
    x->atoms = nullptr;
    x->atomcount = 0;
    x->text = nullptr;
    x->valuekind = 0;
}

// The old value goes before the new one is copied, so av must not point into this node's own
// atoms. The atoms are copied bit by bit, which hands any objects in them to the node. An empty
// list just clears; attr is not used.
t_err xmltree_node_nodevalue(t_xmltree_node *x, void *attr, long ac, t_atom *av)
{
    if (!x)
        return -2;
    xmltree_node_nodevalue_clear(x);
    if (ac <= 0 || !av)
        return 0;
    x->atoms = (t_atom *)sysmem_newptr((long)sizeof(t_atom) * ac);
    if (!x->atoms)
        return -4;
    memcpy(x->atoms, av, sizeof(t_atom) * (size_t)ac);
    x->atomcount = ac;
    // Set only once the copy is complete, so a failed allocation leaves the node at kind 0 with no
    // value.
    x->valuekind = 1;
    return 0;
}

// Text is split into atoms afresh on each call and the node keeps its text form. Objects in the
// atoms handed out still belong to the node.
t_err xmltree_node_getnodevalue(t_xmltree_node *x, void *attr, long *ac, t_atom **av)
{
    if (!x || !ac || !av)
        return -2;
    if (x->valuekind == 1) {
        give_atoms(x->atoms, x->atomcount, ac, av);
    } else if (x->valuekind == 2) {
        std::vector<t_atom> atoms = text_to_atoms(x->text ? x->text : "");
        give_atoms(atoms.data(), (long)atoms.size(), ac, av);
    }
    return 0;
}

// A null string is stored as empty text of kind 2, which differs from having no value. The old
// text is freed first, so s must not point into it.
long xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *s)
{
    if (!x)
        return -1;
    xmltree_node_nodevalue_clear(x);
    size_t n = s ? strlen(s) : 0;
    x->text = sysmem_newptr((long)n + 1);
    if (!x->text)
        return -4;
    if (n)
        memcpy(x->text, s, n);
    x->text[n] = 0;
    x->valuekind = 2;
    return 0;
}

// Size counts the closing zero byte both ways: "hello" into a buffer of 4 gives "hel" and a size
// of 4. Without a usable buffer a new block is made, which the caller frees.
long xmltree_node_getnodevalasstring(t_xmltree_node *x, long *size, char **s)
{
    if (!x || !size || !s)
        return -1;
    std::string text = value_text(x);
    if (*s && *size > 0) {
        size_t n = text.size() < (size_t)(*size - 1) ? text.size() : (size_t)(*size - 1);
        memcpy(*s, text.data(), n);
        (*s)[n] = 0;
        *size = (long)n + 1;
        return 0;
    }
    *size = (long)text.size() + 1;
    *s = sysmem_newptr(*size);
    if (!*s) {
        *size = 0;
        return -4;
    }
    memcpy(*s, text.c_str(), text.size() + 1);
    return 0;
}

// The single-value getters read just the first atom and fall back to the empty symbol or 0 when
// the value has none.
t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x)
{
    std::vector<t_atom> atoms = value_atoms(x);
    return atoms.empty() ? xmltree_symbols().empty : atom_getsym(&atoms[0]);
}

long xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *s)
{
    return set_array(x, 1, &s, set_sym);
}

t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x)
{
    std::vector<t_atom> atoms = value_atoms(x);
    return atoms.empty() ? 0 : atom_getlong(&atoms[0]);
}

long xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long v)
{
    return set_array(x, 1, &v, set_long);
}

t_atom_float xmltree_node_getnodevalue_float(t_xmltree_node *x)
{
    std::vector<t_atom> atoms = value_atoms(x);
    return atoms.empty() ? 0 : (t_atom_float)atom_getfloat(&atoms[0]);
}

long xmltree_node_nodevalue_float(t_xmltree_node *x, t_atom_float v)
{
    return set_array(x, 1, &v, set_float);
}

long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, long max, t_symbol **vals)
{
    return get_array(x, max, vals, sym_of);
}

long xmltree_node_nodevalue_sym_array(t_xmltree_node *x, long count, t_symbol **vals)
{
    return set_array(x, count, vals, set_sym);
}

long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, long max, t_atom_long *vals)
{
    return get_array(x, max, vals, long_of);
}

long xmltree_node_nodevalue_long_array(t_xmltree_node *x, long count, t_atom_long *vals)
{
    return set_array(x, count, vals, set_long);
}

long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, long max, t_atom_float *vals)
{
    return get_array(x, max, vals, float_of);
}

long xmltree_node_nodevalue_float_array(t_xmltree_node *x, long count, t_atom_float *vals)
{
    return set_array(x, count, vals, set_float);
}
