// The box hit test: ports only in an unlocked patching view, the outlet
// band reaching below the box, the body otherwise, and the class's own
// body test in a locked view.
#include "jpatcherlib/patcher/box/jbox_hittest.h"

#include <gtest/gtest.h>

#include "core/kernel/containers/attr_args.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "patcher_fixtures.h"
#include "query_view.h"

namespace {

// One box at (100, 100), 100 × 22, with two inlets and one outlet: inlets
// at x 5 and 86 (width 9, height 3), the outlet at x 5, y 19.
class BoxHit : public ::testing::Test {
protected:
    Patcher patcher{patcher_json({testbox_json("obj-1", 100, 100, 2, 1)})};
    t_jbox *box = jpatcher_getboxfromid(patcher, gensym("obj-1"));
    QueryView view;

    std::pair<long, long> hit(double x, double y, t_object *v)
    {
        long code = -7, index = -7;
        jbox_hittest(box, v, x, y, &code, &index);
        return {code, index};
    }
};

// A box class whose own body test takes only the left half of the box.
struct HalfBox {
    t_jbox box;
};

long halfbox_hittest(HalfBox *x, t_object *, t_pt pt)
{
    return pt.x < x->box.b_patching_rect.width / 2;
}

t_class *halfbox_class();

void *halfbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (HalfBox *)object_alloc(halfbox_class());
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    return x;
}

t_class *halfbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunhalfbox", (method)halfbox_new, (method)jbox_free, sizeof(HalfBox), nullptr,
                                  ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_addmethod(made, (method)halfbox_hittest, "hittest", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

}  // namespace

TEST_F(BoxHit, UnlockedPatchingViewFindsPorts)
{
    ASSERT_NE(box, nullptr);
    struct Case {
        double x, y;
        long code, index;
    } cases[] = {
        {109.5, 101, JBOX_HITINLET, 0},    // first inlet
        {190.5, 101, JBOX_HITINLET, 1},    // second inlet
        {150, 101, JBOX_HITBODY, -1},      // the inlet band between the inlets
        {109.5, 120, JBOX_HITOUTLET, 0},   // on the outlet
        {109.5, 123.5, JBOX_HITOUTLET, 0}, // 1.5 below the box, still the outlet
        {150, 121, JBOX_HITBODY, -1},      // the outlet band beside the outlet
        {109.5, 124.5, JBOX_HITNOTHING, -1},
        {150, 110, JBOX_HITBODY, -1},
        {99, 110, JBOX_HITNOTHING, -1},
        {150, 90, JBOX_HITNOTHING, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hit(c.x, c.y, view), std::make_pair(c.code, c.index)) << c.x << ", " << c.y;
        EXPECT_EQ(hit(c.x, c.y, nullptr), std::make_pair(c.code, c.index)) << "no view " << c.x << ", " << c.y;
    }
}

TEST_F(BoxHit, LockedOrInteractingViewHitsOnlyTheBody)
{
    view.set_locked(1);
    EXPECT_EQ(hit(109.5, 101, view), std::make_pair(long(JBOX_HITBODY), -1L));
    EXPECT_EQ(hit(109.5, 123.5, view), std::make_pair(long(JBOX_HITNOTHING), -1L));
    view.set_locked(0);
    view.set_unlockedinteraction(1);
    EXPECT_EQ(hit(109.5, 101, view), std::make_pair(long(JBOX_HITBODY), -1L));
}

TEST_F(BoxHit, PresentationViewUsesThePresentationRectangleWithoutPorts)
{
    object_attr_setlong(box, ps_presentation, 1);
    t_atom r[4];
    atom_setfloat(r, 10);
    atom_setfloat(r + 1, 10);
    atom_setfloat(r + 2, 50);
    atom_setfloat(r + 3, 20);
    object_attr_setvalueof((t_object *)box, ps_presentation_rect, 4, r);
    view.set_presentation(1);
    EXPECT_EQ(hit(15, 11, view), std::make_pair(long(JBOX_HITBODY), -1L));
    EXPECT_EQ(hit(109.5, 101, view), std::make_pair(long(JBOX_HITNOTHING), -1L));
}

TEST(BoxHitClass, LockedViewAsksTheClassForTheBody)
{
    halfbox_class();
    Patcher patcher(patcher_json(
        {R"({"box": {"zunclass": "zunhalfbox", "id": "h", "patching_rect": [0, 0, 100, 20]}})"}));
    t_jbox *box = jpatcher_getboxfromid(patcher, gensym("h"));
    ASSERT_NE(box, nullptr);
    QueryView view;
    long code = -7, index = -7;
    view.set_locked(1);
    jbox_hittest(box, view, 20, 10, &code, &index);
    EXPECT_EQ(code, JBOX_HITBODY);
    jbox_hittest(box, view, 70, 10, &code, &index);
    EXPECT_EQ(code, JBOX_HITNOTHING);
    view.set_locked(0);   // unlocked, the whole rectangle is the body
    jbox_hittest(box, view, 70, 10, &code, &index);
    EXPECT_EQ(code, JBOX_HITBODY);
}
