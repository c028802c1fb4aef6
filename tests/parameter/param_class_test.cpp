// Parameter-capable classes: value messages bound through the layer reach
// the class's own method, with hooks before and after it in parameter mode,
// and push what the box received into its "valueof".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creation_standin.h"
#include "param_box.h"
#include "scheduler_time.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

std::vector<std::string> &hook_log()
{
    static std::vector<std::string> log;
    return log;
}

struct HookBox {
    t_jbox box;
};

void real_int(HookBox *, t_atom_long v)
{
    hook_log().push_back("real " + std::to_string((long)v));
}

void real_float(HookBox *, double v)
{
    hook_log().push_back("real " + std::to_string(v));
}

double doubling(HookBox *, double v)
{
    hook_log().push_back("pre " + std::to_string(v));
    return 2 * v;
}

void after_float(HookBox *, double v)
{
    hook_log().push_back("post " + std::to_string(v));
}

void real_anything(HookBox *, t_symbol *s, long ac, t_atom *av)
{
    hook_log().push_back("real " + std::string(s->s_name) + " " + atoms_text(ac, av));
}

void direct_bang(HookBox *)
{
    hook_log().push_back("direct bang");
}

t_err hook_setvalueof(HookBox *, long ac, t_atom *av)
{
    hook_log().push_back("set " + atoms_text(ac, av));
    return ERR_NONE;
}

t_err hook_getvalueof(HookBox *, long *ac, t_atom **av)
{
    *ac = 0;
    return ERR_NONE;
}

void hook_free(HookBox *x)
{
    object_parameter_free((t_object *)x);
    jbox_free(&x->box);
}

t_class *hook_class();

void *hook_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (HookBox *)object_alloc(hook_class());
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    object_parameter_init((t_object *)x, PARAM_TYPE_FLOAT);
    if (t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr)
        object_parameter_dictionary_process((t_object *)x, d);
    jbox_ready(&x->box);
    return x;
}

t_class *hook_class()
{
    static t_class *c = [] {
        t_class *made =
            class_new("zunhookbox", (method)hook_new, (method)hook_free, sizeof(HookBox), nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_parameter_addmethod(made, (method)real_int, "int", 0, ATOMTYPE_LONG, 0);
        class_parameter_addmethod(made, (method)real_float, "float", PARAM_METHOD_PRE | PARAM_METHOD_POST,
                                  (method)doubling, (method)after_float, ATOMTYPE_FLOAT, 0);
        class_parameter_addmethod(made, (method)real_anything, "list", 0, ATOMTYPE_GIMME, 0);
        class_parameter_addmethod(made, (method)real_anything, "anything", 0, ATOMTYPE_GIMME, 0);
        class_parameter_addmethod(made, (method)direct_bang, "bang", PARAM_METHOD_DIRECT, 0);
        class_addmethod(made, (method)hook_getvalueof, "getvalueof", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)hook_setvalueof, "setvalueof", ATOMTYPE_CANT, 0);
        class_parameter_init(made);
        class_register(S("box"), made);
        return made;
    }();
    return c;
}

std::string hookbox_json(const std::string &settings)
{
    hook_class();
    return R"({"box": {"zunclass": "zunhookbox", "id": "obj-1", "varname": "hook", "patching_rect": [0, 0, 20, 20], )"
           R"("parameter_enable": 1, "saved_attribute_attributes": {"valueof": {)" +
           settings + "}}}}";
}

class Hooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler_time_reset();
        poll_scheduler_at(100);   // past the speed limit of a first output
        hook_log().clear();
    }
    void send(t_object *box, const char *message, const char *args)
    {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, args);
        object_method_typed(box, S(message), ac, av, nullptr);
        sysmem_freeptr(av);
    }
};

TEST_F(Hooks, AnIntReachesTheRealMethodThenValueofOnlyInParameterMode)
{
    ParamDevice device(patcher_json({hookbox_json(R"("parameter_mmax": 10.0)")}));
    device.name_all();
    t_object *box = device.box("obj-1");
    hook_log().clear();   // what the box was set to when it was made
    send(box, "int", "4");
    EXPECT_EQ(hook_log(), (std::vector<std::string>{"real 4", "set 4."}));
    hook_log().clear();
    object_attr_setlong(box, S("parameter_enable"), 0);
    send(box, "int", "4");
    EXPECT_EQ(hook_log(), (std::vector<std::string>{"real 4"}));
}

TEST_F(Hooks, APreHookChangesWhatTheRealMethodAndThePostHookReceive)
{
    ParamDevice device(patcher_json({hookbox_json("")}));
    device.name_all();
    t_object *box = device.box("obj-1");
    hook_log().clear();
    send(box, "float", "1.5");
    EXPECT_EQ(hook_log(), (std::vector<std::string>{"pre 1.500000", "real 3.000000", "post 3.000000"}));
    hook_log().clear();
    object_attr_setlong(box, S("parameter_enable"), 0);
    send(box, "float", "1.5");
    EXPECT_EQ(hook_log(), (std::vector<std::string>{"real 1.500000"}));   // no hooks out of parameter mode
}

TEST_F(Hooks, ListsAndOtherMessagesSetValueofToWhatCame)
{
    ParamDevice device(patcher_json({hookbox_json(R"("parameter_type": 3)")}));
    device.name_all();
    t_object *box = device.box("obj-1");
    hook_log().clear();
    send(box, "list", "1 2 3");
    send(box, "foo", "1 2");
    EXPECT_EQ(hook_log(), (std::vector<std::string>{"real list 1 2 3", "set 1 2 3", "real foo 1 2", "set foo 1 2"}));
}

TEST_F(Hooks, ADirectBindingIsNeverWrapped)
{
    ParamDevice device(patcher_json({hookbox_json("")}));
    t_object *box = device.box("obj-1");
    hook_log().clear();
    send(box, "bang", "");
    EXPECT_EQ(hook_log(), (std::vector<std::string>{"direct bang"}));
    method real = nullptr, pre = nullptr, post = nullptr;
    parameter_get_methods(box, S("bang"), 1, &real, &pre, &post);
    EXPECT_EQ(real, nullptr);
    parameter_get_methods(box, S("float"), 0, &real, &pre, &post);
    EXPECT_EQ(real, (method)real_float);
    EXPECT_EQ(pre, nullptr);   // hooks only when asked for
    parameter_get_methods(box, S("nothing_stored"), 1, &real, &pre, &post);
    EXPECT_EQ(real, (method)real_anything);
}

TEST_F(Hooks, TheTestClassKeepsTheAtomsItIsGiven)
{
    creation_standin();
    ParamDevice device(patcher_json({R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "param_tester",
        "patching_rect": [0, 0, 60, 20], "saved_object_attributes": {"parameter_enable": 1}}})"}));
    device.name_all();
    t_object *tester = jbox_get_object((t_jbox *)device.box("obj-1"));
    ASSERT_EQ(object_classname(tester), S("param_tester"));
    object_attr_setfloat(tester, S("valueof"), 3);
    long ac = 0;
    t_atom *av = nullptr;
    object_getvalueof(tester, &ac, &av);
    EXPECT_EQ(atoms_text(ac, av), "3.");
    sysmem_freeptr(av);
}

} // namespace
