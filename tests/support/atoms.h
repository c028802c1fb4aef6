// Atoms for tests: short builders, and one-line descriptions of atoms,
// atom arrays and message buffers to compare with EXPECT_EQ:
//
//     t_atom av[] = {S("set"), L(3), F(0.5), T(ATOMTYPE_SEMI)};
//     binbuf_set(b, nullptr, 4, av);
//     EXPECT_EQ(contents(b), (Atoms{"S:set", "L:3", "F:0.5", ";"}));
//
// Descriptions: L:5 F:1.5 S:foo O (any object) ; , D:3 DS:1-foo, and ?N
// for any other type N.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/symbol.h"

inline t_atom L(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

inline t_atom F(t_atom_float v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

inline t_atom S(const char *text)
{
    t_atom a;
    atom_setsym(&a, gensym(text));
    return a;
}

inline t_atom O(void *object)
{
    t_atom a;
    atom_setobj(&a, object);
    return a;
}

// An atom of any type with a number value (separators, placeholders, and
// types that are not atom types at all).
inline t_atom T(short type, t_atom_long v = 0)
{
    t_atom a{};
    a.a_type = type;
    a.a_w.w_long = v;
    return a;
}

// The argument placeholder n.
inline t_atom D(t_atom_long n)
{
    return T(ATOMTYPE_DOLLAR, n);
}

// The dollar-symbol of a text (the text after the "$").
inline t_atom DS(const char *text)
{
    t_atom a = S(text);
    a.a_type = ATOMTYPE_DOLLSYM;
    return a;
}

using Atoms = std::vector<std::string>;

inline std::string describe(const t_atom &a)
{
    char buf[64];
    switch (a.a_type) {
    case ATOMTYPE_LONG:
        return "L:" + std::to_string(a.a_w.w_long);
    case ATOMTYPE_FLOAT:
        snprintf(buf, sizeof buf, "F:%.9g", (double)a.a_w.w_float);
        return buf;
    case ATOMTYPE_SYMBOL:
        return std::string("S:") + a.a_w.w_sym->s_name;
    case ATOMTYPE_OBJECT:
        return "O";
    case ATOMTYPE_SEMI:
        return ";";
    case ATOMTYPE_COMMA:
        return ",";
    case ATOMTYPE_DOLLAR:
        return "D:" + std::to_string(a.a_w.w_long);
    case ATOMTYPE_DOLLSYM:
        return std::string("DS:") + a.a_w.w_sym->s_name;
    default:
        return "?" + std::to_string(a.a_type);
    }
}

inline Atoms describe_all(long n, const t_atom *atoms)
{
    Atoms out;
    for (long i = 0; i < n; i++)
        out.push_back(describe(atoms[i]));
    return out;
}

// The atoms of a message buffer, in order.
inline Atoms contents(t_binbuf *b)
{
    Atoms out;
    long tp = 0, vp = 0;
    t_atom a;
    while (binbuf_getatom(b, &tp, &vp, &a) == 0)
        out.push_back(describe(a));
    return out;
}
