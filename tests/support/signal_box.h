// A box class with a typed outlet, for the tests of cord types, painting and
// probes. "zunsigbox" (in "box") has two inlets, the second typed "signal", and one outlet
// of the type its box dictionary's "outlettype" names (untyped without); it
// takes "signal" and any message, and answers the probe methods of the type
// "signal", logging each call ("start sig", "value sig -1 0 -1", "end sig").
// Its value is the float 0.5 unless the test sets probe_answer(): those
// atoms (as many as the capacity it is handed allows), with the count it
// reports replaced when the answer says so.
//
//     Patcher p(patcher_json({sigbox_json("sig", "signal"), sigbox_json("in", "", 60)},
//                            {cord_json("sig", 0, "in", 0)}));
#pragma once

#include <string>
#include <vector>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"

struct SigBox {
    t_jbox box;
};

inline std::string sigbox_id(SigBox *x)
{
    return x->box.b_id ? x->box.b_id->s_name : "";
}

inline std::vector<std::string> &probe_log()
{
    static std::vector<std::string> log;
    return log;
}

inline void sigbox_signal(SigBox *) {}
inline void sigbox_anything(SigBox *, t_symbol *, long, t_atom *) {}

inline void sigbox_startprobe(SigBox *x)
{
    probe_log().push_back("start " + sigbox_id(x));
}

inline void sigbox_endprobe(SigBox *x)
{
    probe_log().push_back("end " + sigbox_id(x));
}

// What the probe answers; the default when atoms is empty.
struct ProbeAnswer {
    std::vector<t_atom> atoms;
    long reported = -1;   // the count it reports, -1: as many as it wrote
};

inline ProbeAnswer &probe_answer()
{
    static ProbeAnswer a;
    return a;
}

// Answers one float at the outlet it is asked about, or the test's atoms.
inline void sigbox_probevalue(SigBox *x, long word, long outlet, long *result, long *count, t_atom *atoms)
{
    probe_log().push_back("value " + sigbox_id(x) + " " + std::to_string(word) + " " + std::to_string(outlet) +
                          " " + std::to_string(*result));
    const ProbeAnswer &answer = probe_answer();
    if (answer.atoms.empty()) {
        atom_setfloat(atoms, 0.5);
        *count = 1;
    } else {
        long n = 0;
        for (; n < (long)answer.atoms.size() && n < *count; n++)
            atoms[n] = answer.atoms[(size_t)n];
        *count = answer.reported >= 0 ? answer.reported : n;
    }
    *result = 0;
}

inline void *sigbox_new(t_symbol *, long argc, t_atom *argv);

inline t_class *sigbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunsigbox", (method)sigbox_new, (method)jbox_free, sizeof(SigBox), nullptr,
                                  ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_addmethod(made, (method)sigbox_signal, "signal", 0);
        class_addmethod(made, (method)sigbox_anything, "anything", ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)sigbox_startprobe, "signal_startprobe", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)sigbox_endprobe, "signal_endprobe", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)sigbox_probevalue, "signal_probevalue", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

inline void *sigbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (SigBox *)object_alloc(sigbox_class());
    jbox_new(&x->box, BOXFLAG_DRAWFIRSTIN, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr;
    t_symbol *type = nullptr;
    dictionary_getsym(d, gensym("outlettype"), &type);
    inlet_new(x, "signal");
    outlet_new(x, type && *type->s_name ? type->s_name : nullptr);
    jbox_ready(&x->box);
    return x;
}

// A box dictionary element of "boxes" for the class, 60 x 22 at (x, y).
inline std::string sigbox_json(const std::string &id, const char *type, double y = 0, double x = 0)
{
    sigbox_class();
    std::string typed = *type ? R"(, "outlettype": ")" + std::string(type) + "\"" : "";
    return R"({"box": {"zunclass": "zunsigbox", "id": ")" + id + R"(", "patching_rect": [)" + std::to_string(x) +
           ", " + std::to_string(y) + R"(, 60, 22])" + typed + "}}";
}

