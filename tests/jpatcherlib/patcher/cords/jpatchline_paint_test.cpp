// Cord painting in the model: the connection type from the outlet (traced
// through a subpatcher's inlet box) or the inlet, the paint entry it
// chooses with the margin of the bounds, "defpaintmethod", the pulse
// phases' widths and colours with the "pulsate" notification, and the probe
// hooks at the traced source.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "patcher_fixtures.h"
#include "signal_box.h"

#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"
#include "jpatcherlib/patcher/cords/jpatchline_paint.h"

namespace {

std::string port_json(const char *cls, const std::string &id, double x)
{
    return R"({"box": {"zunclass": ")" + std::string(cls) + R"(", "id": ")" + id + R"(", "patching_rect": [)" +
           std::to_string(x) + R"(, 10, 25, 25]}})";
}

t_jbox *box(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

// The cord from box src's outlet 0 in the patcher.
t_jpatchline *cord_from(t_jpatcher *p, const char *src)
{
    for (t_jpatchline *l = jpatcher_getfirstline(p); l; l = jpatchline_get_nextline(l))
        if (jpatchline_get_box1(l) == box(p, src))
            return l;
    return nullptr;
}

// The margin by which the cord's bounds exceed its path.
double margin_of(t_jpatchline *l)
{
    t_rect r{};
    jpatchline_getbounds(l, &r);
    double x = 0, y = 0;
    jpatchline_getstartpoint(l, &x, &y);
    return (std::trunc(x) + 0.5) - r.x;
}

std::string type_name(t_symbol *s)
{
    return s ? s->s_name : "(none)";
}

// sig (a "signal" outlet) into the subpatcher, whose inlet box feeds
// inner; plain (untyped) into sig2; matrix into sig3.
std::string nested_json()
{
    std::string inner =
        patcher_json({port_json("inlet", "in", 10), testbox_json("inner", 10, 80), port_json("inlet", "dry", 60),
                      testbox_json("dryinner", 60, 80)},
                     {cord_json("in", 0, "inner", 0), cord_json("dry", 0, "dryinner", 0)});
    return patcher_json({sigbox_json("sig", "signal"), sigbox_json("plain", "", 40), sigbox_json("matrix", "ruv_matrix", 80),
                         sigbox_json("sig2", "", 160), sigbox_json("sig3", "", 200),
                         subbox_json("zuntestsub", "sub", "sub", inner)},
                        {cord_json("sig", 0, "sub", 0), cord_json("plain", 0, "sig2", 0),
                         cord_json("matrix", 0, "sig3", 0)});
}

t_jpatcher *subpatcher(t_jpatcher *p)
{
    return (t_jpatcher *)jbox_getobject(box(p, "sub"));
}

} // namespace

TEST(PatchlinePaint, TheTypeComesFromTheOutletThroughInletBoxesAndChoosesTheMargin)
{
    Patcher p(nested_json());
    t_jpatcher *inner = subpatcher(p);
    ASSERT_NE(inner, nullptr);
    struct Case {
        t_jpatcher *patcher;
        const char *source;
        const char *type;
        double margin;
    } cases[] = {
        {p, "sig", "signal", 3},
        {p, "plain", "(none)", 7},
        {p, "matrix", "ruv_matrix", 3},
        // Inside, the inlet box's untyped outlet stands for the outlet that
        // feeds its inlet from outside; with none feeding it, no type. The
        // inner cords chose their entries when they were connected, before
        // the outer cord was.
        {inner, "in", "signal", 7},
        {inner, "dry", "(none)", 7},
    };
    for (const Case &c : cases) {
        t_jpatchline *l = cord_from(c.patcher, c.source);
        ASSERT_NE(l, nullptr) << c.source;
        EXPECT_EQ(type_name(jpatchline_gettype(l)), c.type) << c.source;
        EXPECT_NEAR(margin_of(l), c.margin, 1e-6) << c.source;
    }

    // Chosen again (as connecting does), the inner cord takes the entry of
    // the type that reaches it.
    t_jpatchline *through = cord_from(inner, "in");
    jpatchline_initpaintmethod(through);
    EXPECT_NEAR(margin_of(through), 3, 1e-6);

    // The outlet that decides is reported with its owner and position.
    t_object *owner = nullptr;
    long index = -1;
    EXPECT_EQ(outlet_gets2((t_outlet *)through->pl_outlet, &owner, &index), gensym("signal"));
    EXPECT_EQ(owner, jbox_getobject(box(p, "sig")));
    EXPECT_EQ(index, 0);

    // A pending cord from an inlet takes the inlet's type.
    t_atom av[5];
    atom_setobj(av, p.get());
    atom_setobj(av + 1, nullptr);
    atom_setlong(av + 2, -1);
    atom_setobj(av + 3, box(p, "sig2"));
    atom_setlong(av + 4, 1);
    auto *pending = (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(type_name(jpatchline_gettype(pending)), "signal");
    object_free(pending);
}

TEST(PatchlinePaint, DefpaintmethodPaintsAnUntypedCordLikeATypedOne)
{
    Patcher p(nested_json());
    t_jpatchline *l = cord_from(p, "plain");
    EXPECT_NEAR(margin_of(l), 7, 1e-6);
    object_attr_setsym(l, gensym("defpaintmethod"), gensym("signal"));
    EXPECT_EQ(object_attr_getsym(l, gensym("defpaintmethod")), gensym("signal"));
    EXPECT_NEAR(margin_of(l), 3, 1e-6);
    // A type without a painter chooses no entry.
    object_attr_setsym(l, gensym("defpaintmethod"), gensym("nosuchtype"));
    EXPECT_NEAR(margin_of(l), 7, 1e-6);
    // A type registered again keeps the cords that use it, with its new margin.
    t_jpatchline *sig = cord_from(p, "sig");
    jpatchline_addpaintmethod(gensym("zunwide"), nullptr, 5, 11);
    object_attr_setsym(l, gensym("defpaintmethod"), gensym("zunwide"));
    EXPECT_NEAR(margin_of(l), 11, 1e-6);
    jpatchline_addpaintmethod(gensym("zunwide"), nullptr, 5, 2);
    jpatchline_notifychanged(l);
    EXPECT_NEAR(margin_of(l), 2, 1e-6);
    EXPECT_NEAR(margin_of(sig), 3, 1e-6);
}

TEST(PatchlinePaint, PulsePhasesGiveWidthsAndDarkerReds)
{
    Patcher p(nested_json());
    RecordingView view(p);
    t_jpatchline *l = cord_from(p, "plain");
    t_jrgba own = {0.1, 0.2, 0.3, 0.6};
    jpatchline_set_color(l, &own);
    object_method(l, gensym("pulsate"), (void *)1);
    EXPECT_EQ(jpatchline_get_pulsate(l), 1);
    struct Case {
        long phase;
        double width;
        double red, green, blue;   // the stored colour at width 1
    } cases[] = {
        {0, 1, 0.1, 0.2, 0.3},           {1, 2, 0.816, 0.224, 0.271}, {2, 3, 0.766, 0.174, 0.221},
        {3, 4, 0.716, 0.124, 0.171},     {4, 2, 0.816, 0.224, 0.271}, {5, 1, 0.1, 0.2, 0.3},
    };
    for (const Case &c : cases) {
        jpatchline_set_pulsephase(l, c.phase);
        EXPECT_EQ(jpatchline_get_pulsewidth(l), c.width) << c.phase;
        t_jrgba colour{};
        jpatchline_get_pulsecolor(l, &colour);
        EXPECT_NEAR(colour.red, c.red, 1e-9) << c.phase;
        EXPECT_NEAR(colour.green, c.green, 1e-9) << c.phase;
        EXPECT_NEAR(colour.blue, c.blue, 1e-9) << c.phase;
        EXPECT_NEAR(colour.alpha, 0.6, 1e-9) << c.phase;
    }
    jpatchline_set_pulsephase(l, 6);
    EXPECT_EQ(jpatchline_get_pulsephase(l), 0);
    object_method(l, gensym("pulsate"), (void *)0);
    EXPECT_EQ(jpatchline_get_pulsate(l), 0);
    // Both changes were told to the views.
    long told = 0;
    for (const std::string &key : view.keys("linenotify", l))
        told += key == "pulsate";
    EXPECT_EQ(told, 2);
}

TEST(PatchlinePaint, ProbesCallTheTracedSourcesMethodsOfTheType)
{
    Patcher p(nested_json());
    probe_log().clear();
    t_jpatchline *l = cord_from(subpatcher(p), "in");
    long result = 7;
    object_method(l, gensym("startprobe"), &result);
    EXPECT_EQ(result, 0);
    t_atom atoms[16];
    long count = 16;
    object_method(l, gensym("getprobevalue"), nullptr, &count, atoms);
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(atom_getfloat(atoms), 0.5f);
    object_method(l, gensym("endprobe"));
    object_method(l, gensym("endprobe"));   // none runs any more
    EXPECT_EQ(probe_log(), (std::vector<std::string>{"start sig", "value sig -1 0 -1", "end sig"}));

    // A source without a probe-value method for its type answers nothing.
    for (const char *source : {"plain", "matrix"}) {
        count = 16;
        object_method(cord_from(p, source), gensym("getprobevalue"), nullptr, &count, atoms);
        EXPECT_EQ(count, 0) << source;
    }

    // Freeing a connected cord ends its probe.
    probe_log().clear();
    t_jpatchline *sig = cord_from(p, "sig");
    object_method(sig, gensym("startprobe"), &result);
    object_free(sig);
    EXPECT_EQ(probe_log(), (std::vector<std::string>{"start sig", "end sig"}));
}
