// What the tests of the built-in classes share: objects made from box texts
// through the creation object, cords from their outlets to inlets, messages
// typed as a message box would send them, and probes that log what reaches them.
//
//     BuiltinTest fixture:   t_object *plus = make("+ 1");
//                            connect(plus, 0, probe("out"), 0);
//                            send(plus, 0, "2");
//                            EXPECT_EQ(log(), (Lines{"out: int 3"}));
//
// Where no creation object answers the built-in names, a stand-in with the
// library's rows is bound to "#N".
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "atoms.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/builtin_table.h"

using Lines = std::vector<std::string>;

inline Lines &probe_log()
{
    static Lines log;
    return log;
}

// Writes atoms as a message box would show them: longs, floats with %g,
// symbols by name.
inline std::string atoms_text(long argc, const t_atom *argv)
{
    std::string text;
    char buf[64];
    for (long i = 0; i < argc; i++) {
        if (i)
            text += ' ';
        const t_atom &a = argv[i];
        if (a.a_type == ATOMTYPE_LONG)
            snprintf(buf, sizeof buf, "%ld", (long)a.a_w.w_long);
        else if (a.a_type == ATOMTYPE_FLOAT)
            snprintf(buf, sizeof buf, "%.9g", (double)a.a_w.w_float);
        else if (a.a_type == ATOMTYPE_SYMBOL)
            snprintf(buf, sizeof buf, "%s", a.a_w.w_sym->s_name);
        else
            snprintf(buf, sizeof buf, "?%d", a.a_type);
        text += buf;
    }
    return text;
}

// ---- The probe class: logs "LABEL: MESSAGE".
struct Probe {
    t_object ob;
    t_symbol *label;
};

inline void probe_note(Probe *x, const std::string &what)
{
    probe_log().push_back(std::string(x->label->s_name) + ": " + what);
}

inline void probe_bang(Probe *x)
{
    probe_note(x, "bang");
}

inline void probe_int(Probe *x, t_atom_long n)
{
    probe_note(x, "int " + std::to_string((long)n));
}

inline void probe_float(Probe *x, double f)
{
    char buf[64];
    snprintf(buf, sizeof buf, "float %.9g", f);
    probe_note(x, buf);
}

inline void probe_anything(Probe *x, t_symbol *s, long argc, t_atom *argv)
{
    std::string text = s->s_name;
    if (argc > 0)
        text += " " + atoms_text(argc, argv);
    probe_note(x, text);
}

inline t_class *probe_class()
{
    static t_class *c = [] {
        t_class *k = class_new("builtinprobe", nullptr, nullptr, sizeof(Probe), nullptr, 0);
        class_addmethod(k, (method)probe_bang, "bang", 0);
        class_addmethod(k, (method)probe_int, "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, (method)probe_float, "float", ATOMTYPE_FLOAT, 0);
        class_addmethod(k, (method)probe_anything, "list", ATOMTYPE_GIMME, 0);
        class_addmethod(k, (method)probe_anything, "anything", ATOMTYPE_GIMME, 0);
        return k;
    }();
    return c;
}

// Binds a stand-in creation object with the library's rows to "#N" unless
// the one bound already makes the built-in classes.
inline void builtin_creator()
{
    t_symbol *pound_n = gensym("#N");
    if (pound_n->s_thing && zgetfn(pound_n->s_thing, gensym("trigger")))
        return;
    static t_class *c = [] {
        t_class *k = class_new("#N", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        builtin_addrows(k);
        return k;
    }();
    pound_n->s_thing = (t_object *)object_alloc(c);
}

// Atoms parsed from text; owns them.
struct ParsedAtoms {
    long argc = 0;
    t_atom *argv = nullptr;
    explicit ParsedAtoms(const char *text) { atom_setparse(&argc, &argv, text); }
    ~ParsedAtoms() { sysmem_freeptr(argv); }
    ParsedAtoms(const ParsedAtoms &) = delete;
    ParsedAtoms &operator=(const ParsedAtoms &) = delete;
};

// One message of a run: the inlet and the text sent to it.
struct Step {
    long inlet;
    const char *text;
};

// A box, the messages sent to it and what its outlets send.
struct BoxCase {
    const char *box;
    std::vector<Step> steps;
    Lines expected;
};

class BuiltinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        builtin_creator();
        probe_log().clear();
    }
    void TearDown() override
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            object_free(*it);
    }

    // The object a box text makes, freed with the fixture; null when none.
    t_object *make(const char *text)
    {
        ParsedAtoms a(text);
        if (a.argc < 1 || a.argv[0].a_type != ATOMTYPE_SYMBOL)
            return nullptr;
        auto *x = (t_object *)newinstance(a.argv[0].a_w.w_sym, (short)(a.argc - 1), a.argv + 1);
        if (x)
            m_made.push_back(x);
        return x;
    }

    // A probe that logs under the label, freed with the fixture.
    t_object *probe(const char *label)
    {
        auto *p = (Probe *)object_alloc(probe_class());
        p->label = gensym(label);
        m_made.push_back(&p->ob);
        return &p->ob;
    }

    // Connects an outlet to an inlet (both counted from 0 at the left).
    static void connect(t_object *from, long outlet, t_object *to, long inlet)
    {
        t_outlet *o = outlet_nth(from, outlet);
        ASSERT_NE(o, nullptr) << "no outlet " << outlet;
        // The leftmost inlet is the object itself (an object with an extension
        // but no extra inlets lists none).
        auto *in = inlet == 0 ? to : (t_object *)inlet_nth(to, inlet);
        ASSERT_NE(in, nullptr) << "no inlet " << inlet;
        ASSERT_EQ(outlet_add(o, in), 0);
    }

    // Connects every outlet of the object to a probe labelled by its index.
    void probe_all(t_object *x)
    {
        for (long i = 0, n = outlet_count(x); i < n; i++)
            connect(x, i, probe(std::to_string(i).c_str()), 0);
    }

    // Sends text to an inlet as a message box would, through a cord from an
    // outlet: a number alone as "int" or "float", numbers first as "list",
    // else the first word as the message.
    void send(t_object *to, long inlet, const char *text)
    {
        ParsedAtoms a(text);
        // The leftmost inlet is the object itself (an object with an extension
        // but no extra inlets lists none).
        auto *in = inlet == 0 ? to : (t_object *)inlet_nth(to, inlet);
        ASSERT_NE(in, nullptr) << "no inlet " << inlet;
        if (a.argc == 0)
            return;
        if (!m_source) {
            m_source = (Probe *)object_alloc(probe_class());
            m_source->label = gensym("source");
            m_made.insert(m_made.begin(), &m_source->ob);
            m_out = c_outlet_new(&m_source->ob, nullptr);
        }
        ASSERT_EQ(outlet_add(m_out, in), 0);
        const t_atom &first = a.argv[0];
        if (first.a_type == ATOMTYPE_SYMBOL)
            outlet_anything(m_out, first.a_w.w_sym, (short)(a.argc - 1), a.argv + 1);
        else if (a.argc > 1)
            outlet_list(m_out, gensym("list"), (short)a.argc, a.argv);
        else if (first.a_type == ATOMTYPE_LONG)
            outlet_int(m_out, first.a_w.w_long);
        else
            outlet_float(m_out, first.a_w.w_float);
        if (object_isalive(in))
            outlet_rm(m_out, in);
    }

    // Makes the box, connects a probe to each outlet (labelled "0", "1" ...
    // from the left) and sends the steps in order: what the probes logged,
    // or {"no object"} when the box text makes none.
    Lines run(const char *box, const std::vector<Step> &steps)
    {
        t_object *x = make(box);
        if (!x)
            return {"no object"};
        probe_all(x);
        for (const Step &s : steps)
            send(x, s.inlet, s.text);
        return log();
    }

    // Checks the number of inlets and outlets of the object each box text makes.
    struct Ports {
        const char *box;
        long inlets, outlets;
    };
    void expect_ports(const std::vector<Ports> &cases)
    {
        for (const Ports &c : cases) {
            t_object *x = make(c.box);
            ASSERT_NE(x, nullptr) << c.box;
            EXPECT_EQ(inlet_count(x), c.inlets) << c.box;
            EXPECT_EQ(outlet_count(x), c.outlets) << c.box;
        }
    }

    // Runs each case and compares what its probes logged.
    void run_cases(const std::vector<BoxCase> &cases)
    {
        for (const BoxCase &c : cases)
            EXPECT_EQ(run(c.box, c.steps), c.expected) << c.box;
    }

    // What the probes logged since the last call, oldest first.
    static Lines log()
    {
        Lines out;
        out.swap(probe_log());
        return out;
    }

    std::vector<t_object *> m_made;
    Probe *m_source = nullptr;   // the message box of send()
    t_outlet *m_out = nullptr;
};
