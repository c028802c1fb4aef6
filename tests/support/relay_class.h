// A small class that object boxes can name, for the tests of object boxes,
// load-bang passes and loading: "zunrelay TAG ..." (in "box", found by name
// like any loaded class) logs what reaches it as "TAG int 5", "TAG bang" or
// "TAG loadbang 1" (its "loadbang" method with the pass number), and passes
// ints and bangs on out of its one outlet. Its creation arguments are kept
// as text ("TAG 1 2"); the log is shared by every instance.
//
//     relay_log().clear();
//     ... load a patcher holding "zunrelay a" ...
//     EXPECT_EQ(relay_log(), (std::vector<std::string>{"a bang"}));
#pragma once

#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

inline std::vector<std::string> &relay_log()
{
    static std::vector<std::string> log;
    return log;
}

struct Relay {
    t_object ob;
    t_outlet *out;
    std::string *args;   // the creation arguments as text
};

inline std::string relay_atomtext(const t_atom *a)
{
    switch (atom_gettype(a)) {
    case ATOMTYPE_LONG:
        return std::to_string((long)atom_getlong(a));
    case ATOMTYPE_FLOAT: {
        std::string s = std::to_string(atom_getfloat(a));
        return s;
    }
    case ATOMTYPE_SYMBOL:
        return atom_getsym(a)->s_name;
    default:
        return "?";
    }
}

inline std::string relay_tag(Relay *x)
{
    std::string a = *x->args;
    return a.substr(0, a.find(' '));
}

inline void relay_int(Relay *x, t_atom_long n)
{
    relay_log().push_back(relay_tag(x) + " int " + std::to_string((long)n));
    outlet_int(x->out, n);
}

inline void relay_bang(Relay *x)
{
    relay_log().push_back(relay_tag(x) + " bang");
    outlet_bang(x->out);
}

inline void relay_loadbang(Relay *x, long pass)
{
    relay_log().push_back(relay_tag(x) + " loadbang " + std::to_string(pass));
}

inline void relay_free(Relay *x)
{
    delete x->args;
}

inline t_class *relay_class();

inline void *relay_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (Relay *)object_alloc(relay_class());
    if (!x)
        return nullptr;
    x->args = new std::string;
    for (long i = 0; i < argc; i++)
        *x->args += (i ? " " : "") + relay_atomtext(argv + i);
    x->out = (t_outlet *)outlet_new(x, nullptr);
    return x;
}

inline t_class *relay_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunrelay", (method)relay_new, (method)relay_free, sizeof(Relay), nullptr,
                                  ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)relay_int, "int", ATOMTYPE_LONG, 0);
        class_addmethod(made, (method)relay_bang, "bang", 0);
        class_addmethod(made, (method)relay_loadbang, "loadbang", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

// The creation arguments of a relay as text.
inline std::string relay_args(t_object *x)
{
    return x && object_class(x) == relay_class() ? *((Relay *)x)->args : std::string();
}

// An object box element of "boxes" with a text.
inline std::string newobj_json(const std::string &id, const std::string &text, double x = 10, double y = 10,
                               const std::string &extra = "")
{
    return R"({"box": {"zunclass": "newobj", "id": ")" + id + R"(", "text": ")" + text +
           R"(", "patching_rect": [)" + std::to_string(x) + ", " + std::to_string(y) + ", 60.0, 22.0]" + extra +
           "}}";
}
