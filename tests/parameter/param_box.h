// What the parameter layer's tests share: a parameter-capable box class, a
// device patcher built from JSON text with such boxes, and the calls that
// run its naming passes.
//
//     ParamDevice device(patcher_json({parambox_json("obj-1", "gain")}));
//     device.name_all();
//     t_param_object *p = device.param("obj-1");
//
// The box class "zunparambox" (in "box") keeps one float value through
// "getvalueof" and "setvalueof", logging every "setvalueof" it receives,
// and logs the info item of every parameter change its notify method
// hears. Its "int" and "float" go through the layer's default wrappers to
// real methods that keep the value.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "parameter/param_object_internal.h"
#include "patcher_fixtures.h"
#include "tick_standin.h"

// ---- The box class.

struct ParamBox {
    t_jbox box;
    double value;
};

struct ParamBoxLog {
    std::vector<std::string> setvalueof;   // each set's atoms as text
    std::vector<long> items;               // info items of the changes heard
    void clear()
    {
        setvalueof.clear();
        items.clear();
    }
};

inline ParamBoxLog &parambox_log()
{
    static ParamBoxLog log;
    return log;
}

inline std::string atoms_text(long ac, t_atom *av)
{
    char *text = nullptr;
    long size = 0;
    if (ac <= 0 || atom_gettext(ac, av, &size, &text, ATOMTEXT_NOESCAPE) != ERR_NONE || !text)
        return "";
    std::string out(text);
    sysmem_freeptr(text);
    return out;
}

inline void parambox_int(ParamBox *x, t_atom_long v)
{
    x->value = (double)v;
}

inline void parambox_float(ParamBox *x, double v)
{
    x->value = v;
}

inline t_err parambox_getvalueof(ParamBox *x, long *ac, t_atom **av)
{
    t_atom a;
    atom_setfloat(&a, x->value);
    return copyatoms(1, &a, ac, av);
}

inline t_err parambox_setvalueof(ParamBox *x, long ac, t_atom *av)
{
    parambox_log().setvalueof.push_back(atoms_text(ac, av));
    if (ac > 0 && atom_gettype(av) != ATOMTYPE_SYMBOL)
        x->value = atom_getfloat(av);
    return ERR_NONE;
}

inline t_err parambox_notify(ParamBox *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    t_parameter_notify_data record;
    if (object_parameter_notify((t_object *)x, s, msg, sender, data, &record)) {
        parambox_log().items.push_back(record.type);
        sysmem_freeptr(record.av);
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

inline void parambox_free(ParamBox *x)
{
    object_parameter_free((t_object *)x);
    jbox_free(&x->box);
}

inline void *parambox_new(t_symbol *, long argc, t_atom *argv);

inline t_class *parambox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunparambox", (method)parambox_new, (method)parambox_free, sizeof(ParamBox),
                                  nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_parameter_addmethod(made, (method)parambox_int, "int", 0, ATOMTYPE_LONG, 0);
        class_parameter_addmethod(made, (method)parambox_float, "float", 0, ATOMTYPE_FLOAT, 0);
        class_addmethod(made, (method)parambox_getvalueof, "getvalueof", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)parambox_setvalueof, "setvalueof", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)parambox_notify, "notify", ATOMTYPE_CANT, 0);
        class_parameter_init(made);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

inline void *parambox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (ParamBox *)object_alloc(parambox_class());
    if (!x)
        return nullptr;
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    object_parameter_init((t_object *)x, PARAM_TYPE_FLOAT);
    if (t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr)
        object_parameter_dictionary_process((t_object *)x, d);
    jbox_ready(&x->box);
    return x;
}

// A "boxes" element for the class, in parameter mode, with the box-side
// settings given as the JSON members of its "valueof" entry.
inline std::string parambox_json(const std::string &id, const std::string &varname,
                                 const std::string &settings = "", const std::string &extra = "")
{
    parambox_class();
    std::string saved = settings.empty() ? "" : R"(, "saved_attribute_attributes": {"valueof": {)" + settings + "}}";
    return R"({"box": {"zunclass": "zunparambox", "id": ")" + id + R"(", "varname": ")" + varname +
           R"(", "patching_rect": [10, 10, 40, 20], "parameter_enable": 1)" + saved + extra + "}}";
}

// ---- Devices.

// The queued calls of the main thread run now (the naming passes among
// them): a pass runs at most the queue's throttle of them, so a few passes.
inline void run_main_queue()
{
    for (int pass = 0; pass < 16; pass++)
        sched_dequeue();
}

// The parameter object of a box or of the object in it.
inline t_param_object *param_of(t_object *box)
{
    return object_parameter_of(box);
}

// A top patcher built from JSON with parameter boxes, whose naming passes run
// when asked; freed with the fixture.
class ParamDevice {
public:
    explicit ParamDevice(const std::string &json = "") : m_patcher(json)
    {
        parambox_class();
        parambox_log().clear();
    }
    t_jpatcher *patcher() const { return m_patcher.get(); }
    void name_all() { run_main_queue(); }
    // The box of that id in the top patcher (null when there is none).
    t_object *box(const std::string &id) const
    {
        return (t_object *)jpatcher_getboxfromid(m_patcher.get(), gensym(id.c_str()));
    }
    t_param_object *param(const std::string &id) const { return param_of(box(id)); }
    void free() { m_patcher.free(); }

private:
    TickStandIn m_tick;
    Patcher m_patcher;
};

// The long name of a box's parameter ("" without one).
inline std::string longname_of(t_object *box)
{
    t_param_object *x = param_of(box);
    return x && x->p_longname ? x->p_longname->s_name : "";
}
