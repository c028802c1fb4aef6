// The host's colours: built-in colours until a scheme arrives, the scheme's
// colours after, and the named object defaults of registered class colour
// attributes set from each scheme (through a stand-in for the object
// defaults, which the shell answers in the program). The colours last as
// long as the process: the tests that send a scheme check in a fresh start.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console_capture.h"
#include "fresh_process.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/seams/defaults_seam.h"
#include "param_box.h"
#include "seam_scope.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Records the named defaults made and the colours set on them.
struct DefaultsStandIn {
    t_object ob;
};

std::map<std::string, std::vector<double>> &defaults_set()
{
    static std::map<std::string, std::vector<double>> set;
    return set;
}

t_err entry_set(t_object *, t_attr *attr, long ac, t_atom *av)
{
    std::vector<double> &v = defaults_set()[attr->name->s_name];
    v.clear();
    for (long i = 0; i < ac; i++)
        v.push_back(atom_getfloat(av + i));
    return ERR_NONE;
}

t_object *initnameddefault(t_object *x, t_symbol *name)
{
    if (!object_attr_get(x, name))
        object_addattr(x, (t_object *)attribute_new(name->s_name, S("float64"), 0, nullptr, (method)entry_set));
    return object_attr_get(x, name);
}

t_object *standin_defaults()
{
    static t_object *instance = [] {
        t_class *c = class_new("zundefaultsstandin", nullptr, nullptr, sizeof(DefaultsStandIn), nullptr, 0);
        class_addmethod(c, (method)initnameddefault, "initnameddefault", ATOMTYPE_CANT, 0);
        class_register(S("nobox"), c);
        return (t_object *)object_alloc(c);
    }();
    return instance;
}

// Colours travel in atoms as 32-bit floats.
void expect_colour(const std::vector<double> &got, const std::vector<double> &expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
}

class HostColours : public ::testing::Test {
protected:
    void SetUp() override { defaults_set().clear(); }
    // Sends the host's scheme as the host does: to the thing of
    // "param_global_instance".
    void scheme(const std::string &json)
    {
        t_dictionary *d = dictionary_from_json(json);
        ASSERT_NE(d, nullptr);
        object_method(S("param_global_instance")->s_thing, S("colors_changed"), d);
        object_free(d);
    }
    void builtin_then_scheme();
    void registrations();
    t_defaults_seam with_standin()
    {
        t_defaults_seam t = defaults_seam();
        t.getinstance = [] { return standin_defaults(); };
        return t;
    }
};

TEST_F(HostColours, BuiltInColoursAnswerUntilTheHostSendsItsOwn)
{
    expect_in_fresh_process([this] { builtin_then_scheme(); });
}

void HostColours::builtin_then_scheme()
{
    t_jrgba c = {0.5, 0.5, 0.5, 0};
    ASSERT_EQ(object_parameter_color_get(nullptr, S("value_arc"), &c), 0);
    EXPECT_DOUBLE_EQ(c.red, 242 / 255.0);
    EXPECT_DOUBLE_EQ(c.green, 96 / 255.0);
    EXPECT_DOUBLE_EQ(c.blue, 0);
    EXPECT_DOUBLE_EQ(c.alpha, 1);
    c = {0.25, 0.5, 0.75, 0};
    EXPECT_EQ(object_parameter_color_get(nullptr, S("no_such_colour"), &c), -1);
    EXPECT_DOUBLE_EQ(c.red, 0.25);
    EXPECT_DOUBLE_EQ(c.green, 0.5);
    EXPECT_DOUBLE_EQ(c.blue, 0.75);
    EXPECT_DOUBLE_EQ(c.alpha, 1);

    scheme(R"({"value_bar": [0.1, 0.2, 0.3, 0.4], "label": "not a colour", "short": [1, 2]})");
    ASSERT_EQ(object_parameter_color_get(nullptr, S("value_bar"), &c), 0);
    expect_colour({c.red, c.green, c.blue, c.alpha}, {0.1, 0.2, 0.3, 0.4});
    EXPECT_EQ(object_parameter_color_get(nullptr, S("label"), &c), -1);
    EXPECT_EQ(object_parameter_color_get(nullptr, S("short"), &c), -1);
}

TEST_F(HostColours, TheNamesListAnswersBothWays)
{
    t_object *global = S("param_global_instance")->s_thing;
    EXPECT_EQ(object_method(global, S("index_to_colorname"), (void *)8), S("value_arc"));
    EXPECT_EQ(object_method(global, S("index_to_colorname"), (void *)24), nullptr);
    EXPECT_EQ((long)(t_ptr_int)object_method(global, S("colorname_to_index"), S("led_bg")), 23);
    EXPECT_EQ((long)(t_ptr_int)object_method(global, S("colorname_to_index"), S("nothing")), -1);
}

TEST_F(HostColours, ASchemeSetsTheNamedDefaultsOfRegisteredAttributes)
{
    expect_in_fresh_process([this] { registrations(); });
}

void HostColours::registrations()
{
    SeamScope<t_defaults_seam> scope(defaults_seam_install, with_standin());
    static t_class *c = [] {
        t_class *k = class_new("zuncolourbox", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(S("nobox"), k);
        return k;
    }();
    class_parameter_register_default_color(c, S("bgcolor"), S("control_bg"));
    class_parameter_register_default_color(c, S("framecolor"), S("no_such_colour"));
    class_parameter_register_default_color(c, S("textcolor"), S("macro_title"));
    EXPECT_TRUE(defaults_set().empty());   // no scheme yet: the defaults keep their values

    std::string out = stdout_of([&] { scheme(R"({"control_bg": [0.2, 0.4, 0.6, 1.0]})"); });
    expect_colour(defaults_set()["zuncolourbox_bgcolor"], {0.2, 0.4, 0.6, 1.0});
    EXPECT_NE(out.find("missing colorname in ColorsChanged(): macro_title\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("no_such_colour"), std::string::npos) << out;

    // Registered once the scheme is known: the default follows at once.
    class_parameter_register_default_color(c, S("bordercolor"), S("control_bg"));
    expect_colour(defaults_set()["zuncolourbox_bordercolor"], {0.2, 0.4, 0.6, 1.0});
}

} // namespace
