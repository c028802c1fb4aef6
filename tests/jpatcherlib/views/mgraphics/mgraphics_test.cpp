// The mgraphics object on an image surface: relative coordinates, autofill,
// missing arguments and contexts, number atoms of either type, the queries
// and "init".
#include <gtest/gtest.h>

#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/views/mgraphics/mgraphics.h"

namespace {

class Drawing : public ::testing::Test {
protected:
    void make(long w, long h, bool relative)
    {
        surface_ = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h);
        g_ = jgraphics_create(surface_);
        x_ = (t_mgraphics *)object_new_typed(gensym("nobox"), gensym("mgraphics"), 0, nullptr);
        ASSERT_NE(nullptr, x_);
        x_->jgraphics = g_;
        x_->size[0] = w;
        x_->size[1] = h;
        x_->relative_coords = relative;
    }
    void TearDown() override
    {
        if (x_)
            object_free(x_);
        if (g_)
            jgraphics_destroy(g_);
        if (surface_)
            jgraphics_surface_destroy(surface_);
    }
    void send(const char *name, std::vector<t_atom> args = {})
    {
        object_method_typed(x_, gensym(name), (long)args.size(), args.data(), nullptr);
    }
    // The floats of a query's atom array.
    std::vector<double> query(const char *name, std::vector<t_atom> args = {})
    {
        t_atom rv;
        atom_setlong(&rv, -99);
        object_method_typed(x_, gensym(name), (long)args.size(), args.data(), &rv);
        std::vector<double> out;
        if (rv.a_type != ATOMTYPE_OBJECT)
            return out;
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms((t_atomarray *)rv.a_w.w_obj, &ac, &av);
        for (long i = 0; i < ac; i++)
            out.push_back(atom_getfloat(av + i));
        object_free(rv.a_w.w_obj);
        return out;
    }
    t_pt current_point()
    {
        t_pt p{};
        jgraphics_get_current_point(g_, &p.x, &p.y);
        return p;
    }
    bool painted(long px, long py)
    {
        t_jrgba c;
        jgraphics_image_surface_get_pixel(surface_, px, py, &c);
        return c.alpha > 0.5;
    }

    t_jsurface *surface_ = nullptr;
    t_jgraphics *g_ = nullptr;
    t_mgraphics *x_ = nullptr;
};

} // namespace

TEST_F(Drawing, RelativeUnitsHaveTheirOriginAtTheCentreAndHalfTheHeightAsOne)
{
    make(200, 100, true);
    send("move_to", {L(0), L(0)});
    EXPECT_DOUBLE_EQ(100, current_point().x);
    EXPECT_DOUBLE_EQ(50, current_point().y);
    send("line_to", {L(2), L(-1)});
    EXPECT_DOUBLE_EQ(200, current_point().x);
    EXPECT_DOUBLE_EQ(100, current_point().y);
    send("rel_line_to", {L(0), L(1)});
    EXPECT_DOUBLE_EQ(150, current_point().y) << "a length, not a position: 50 pixels down";
    EXPECT_EQ((std::vector<double>{2, -2}), query("get_current_point"));
}

TEST_F(Drawing, ARelativeRectangleCoversTheWholeSquareArea)
{
    make(100, 100, true);
    x_->autofill = 1;
    send("set_source_rgb", {L(1), L(0), L(0), L(1)});   // the fourth atom is ignored
    send("rectangle", {L(-1), L(1), L(2), L(2)});
    for (auto [px, py] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}, {50, 50}})
        EXPECT_TRUE(painted(px, py)) << px << "," << py;
}

TEST_F(Drawing, AutofillFillsAndEmptiesThePathOrLeavesItBe)
{
    make(40, 40, false);
    send("set_source_rgba", {L(0), L(0), L(1), L(1)});
    send("rectangle", {L(0), L(0), L(10), L(10)});
    EXPECT_FALSE(painted(5, 5));
    EXPECT_EQ((std::vector<double>{0, 0, 10, 10}), query("fill_extents")) << "autofill 0 keeps the path";
    send("new_path");
    x_->autofill = 1;
    send("rectangle", {L(0), L(0), L(10), L(10)});
    EXPECT_TRUE(painted(5, 5));
    EXPECT_FALSE(painted(15, 5));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0}), query("fill_extents")) << "the fill took the path";
}

TEST_F(Drawing, TooFewArgumentsOrNoContextPostAndDrawNothing)
{
    make(40, 40, false);
    ConsoleCapture console;
    send("move_to", {L(1), L(1)});
    send("arc", {L(20), L(20), L(5)});
    EXPECT_TRUE(console.contains(1, "mgraphics: not enough arguments for arc"));
    EXPECT_DOUBLE_EQ(1, current_point().x) << "nothing drawn";
    x_->jgraphics = nullptr;
    send("line_to", {L(5), L(5)});
    EXPECT_TRUE(console.contains(1, "mgraphics: no jgraphics context"));
    EXPECT_EQ((std::vector<double>{0, 0}), query("get_current_point")) << "no context answers zeros";
    EXPECT_EQ((std::vector<double>{3, 0}), query("user_to_device", {L(3)})) << "a missing y reads as 0";
    x_->jgraphics = g_;
}

TEST_F(Drawing, IntegerAndFloatAtomsDrawTheSame)
{
    make(40, 40, false);
    send("move_to", {L(10), L(20)});
    t_pt a = current_point();
    send("move_to", {F(10.0f), F(20.0f)});
    t_pt b = current_point();
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
}

TEST_F(Drawing, QueriesConvertThroughTheContextsTransformAndTheUnits)
{
    make(200, 100, true);
    send("translate", {F(0.5f), L(0)});   // 25 pixels
    EXPECT_EQ((std::vector<double>{0.5, 0}), query("user_to_device", {L(0), L(0)}));
    EXPECT_EQ((std::vector<double>{-0.5, 0}), query("device_to_user", {L(0), L(0)}));
    send("rectangle", {L(-1), L(1), L(1), L(1)});
    t_atom rv;
    ASSERT_EQ(0, object_method_typed(x_, gensym("in_fill"), 2, std::vector<t_atom>{F(-0.2f), F(0.5f)}.data(), &rv));
    EXPECT_EQ(1, atom_getlong(&rv));
    ConsoleCapture console;
    EXPECT_EQ(-1, object_method_typed(x_, gensym("in_fill"), 1, std::vector<t_atom>{L(0)}.data(), &rv));
    EXPECT_TRUE(console.contains(1, "mgraphics: in_fill needs x and y args"));
}

TEST_F(Drawing, InitTurnsAutosketchOffAndAutopaintOn)
{
    make(10, 10, false);
    EXPECT_EQ(1, x_->autosketch);
    EXPECT_EQ(0, x_->autopaint);
    send("init");
    EXPECT_EQ(0, x_->autosketch);
    EXPECT_EQ(1, x_->autopaint);
    send("relative_coords", {L(1)});
    EXPECT_EQ(1, x_->relative_coords) << "attributes are set by message too";
}
