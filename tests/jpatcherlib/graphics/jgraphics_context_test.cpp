// Drawing contexts: life cycle, the state stack, groups painted back where
// they were drawn, and the source.
#include <gtest/gtest.h>

#include "graphics_fixture.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

namespace {

TEST(Context, ReferencesKeepItUntilTheLastDestroy)
{
    Canvas c;
    EXPECT_EQ(jgraphics_reference(c.g), c.g);
    EXPECT_EQ(jgraphics_destroy(c.g), 1);
    EXPECT_EQ(jgraphics_destroy(c.g), 0);
    c.g = nullptr;
}

TEST(Context, WithoutSurfaceDrawsIntoOneOfItsOwn)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    ASSERT_NE(g, nullptr);
    t_jsurface *own = jgraphics_get_target(g);
    EXPECT_EQ(jgraphics_image_surface_get_width(own), 1);
    EXPECT_EQ(jgraphics_image_surface_get_height(own), 1);
    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
    jgraphics_paint(g);
    EXPECT_EQ(pixel_of(own, 0, 0), k_blue);
    EXPECT_EQ(jgraphics_destroy(g), 0);   // and the surface with it (the leak check sees to that)
}

TEST(Context, RestoreBringsBackTheSavedStateButNotThePath)
{
    Canvas c;
    jgraphics_set_source_rgba(c.g, 0, 1, 0, 1);
    jgraphics_set_line_width(c.g, 5);
    jgraphics_rectangle(c.g, 0, 0, 10, 10);
    jgraphics_save(c.g);
    jgraphics_set_source_rgba(c.g, 0, 0, 1, 1);
    jgraphics_set_line_width(c.g, 9);
    jgraphics_translate(c.g, 20, 20);
    jgraphics_rectangle(c.g, 0, 0, 5, 5);   // at (20, 20): the path is not part of the state
    jgraphics_restore(c.g);

    EXPECT_EQ(jgraphics_get_line_width(c.g), 5);
    t_jmatrix m;
    jgraphics_get_matrix(c.g, &m);
    EXPECT_EQ(m.x0, 0);
    jgraphics_fill(c.g);
    EXPECT_EQ(c.at(5, 5), k_green);
    EXPECT_EQ(c.at(22, 22), k_green);
}

TEST(Context, RestoreWithNothingSavedChangesNothing)
{
    Canvas c;
    jgraphics_set_line_width(c.g, 3);
    jgraphics_restore(c.g);
    EXPECT_EQ(jgraphics_get_line_width(c.g), 3);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(0, 0), k_red);
}

TEST(Context, SettingTheCurrentSourceAgainAddsNoReference)
{
    Canvas c;
    t_jpattern *p = jgraphics_pattern_create_rgba(0, 1, 0, 1);
    jgraphics_set_source(c.g, p);
    jgraphics_set_source(c.g, p);
    EXPECT_EQ(jgraphics_pattern_destroy(jgraphics_pattern_reference(p)), 2);   // the context's and ours
    jgraphics_set_source_rgba(c.g, 0, 0, 1, 1);
    EXPECT_EQ(jgraphics_pattern_destroy(p), 0);   // the context let go of it
}

TEST(Context, NullColourRecordsAreIgnored)
{
    Canvas c;
    jgraphics_set_source_jrgba(c.g, nullptr);
    jgraphics_set_source_jrgba(nullptr, nullptr);
    t_jrgba green = {0, 1, 0, 1};
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(0, 0), k_red);
    jgraphics_set_source_jrgba(c.g, &green);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(0, 0), k_green);
}

TEST(Context, SharedPatternIsACheckerboard)
{
    Canvas c;
    jgraphics_set_source_shared(c.g, 1);   // no such entry: the source stays
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(0, 0), k_red);
    jgraphics_set_source_shared(c.g, 0);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(0, 0), k_black);
    EXPECT_EQ(c.at(1, 0), k_white);
    EXPECT_EQ(c.at(12, 9), k_white);   // repeated beyond its 8 x 8 pixels
    EXPECT_EQ(c.at(12, 10), k_black);
}

// A group: drawing goes aside, and the group painted back lands where it
// was drawn, also on zoomed contexts and under a user matrix.
TEST(Context, GroupPaintsBackWhereItWasDrawn)
{
    struct Case {
        double zoom;
        double tx;
        Box expected;   // the rectangle (2, 3, 5, 4) in user space, in target pixels
    };
    const Case cases[] = {{1, 0, {2, 3, 7, 7}}, {1, 10, {12, 3, 17, 7}}, {2, 0, {4, 6, 14, 14}},
                          {2, 5, {14, 6, 24, 14}}};
    for (const Case &k : cases) {
        Canvas c(40, 40, k.zoom);
        jgraphics_translate(c.g, k.tx, 0);
        jgraphics_push_group(c.g);
        EXPECT_NE(jgraphics_get_group_target(c.g), jgraphics_get_target(c.g));
        jgraphics_rectangle(c.g, 2, 3, 5, 4);
        jgraphics_fill(c.g);
        EXPECT_EQ(c.painted(), 0) << "the target is untouched until the group is painted";
        jgraphics_pop_group_to_source(c.g);
        EXPECT_EQ(jgraphics_get_group_target(c.g), jgraphics_get_target(c.g));
        jgraphics_paint(c.g);
        EXPECT_EQ(c.painted_box(), k.expected) << "zoom " << k.zoom << " translation " << k.tx;
        EXPECT_EQ(c.at((int)k.expected.left, (int)k.expected.top), k_red);
    }
}

TEST(Context, GroupSurfaceAndPatternWithoutAGroup)
{
    Canvas c;
    jgraphics_push_group(c.g);
    jgraphics_rectangle(c.g, 0, 0, 4, 4);
    jgraphics_fill(c.g);
    t_jsurface *group = jgraphics_pop_group_surface(c.g);
    EXPECT_EQ(pixel_of(group, 1, 1), k_red);
    EXPECT_EQ(jgraphics_image_surface_get_width(group), 40);
    EXPECT_EQ(c.painted(), 0);
    jgraphics_surface_destroy(group);

    // Without a group: a pattern of the current surface, the stack untouched.
    jgraphics_set_line_width(c.g, 2);
    t_jpattern *p = jgraphics_pop_group(c.g);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jgraphics_pattern_get_type(p), JGRAPHICS_PATTERN_TYPE_SURFACE);
    EXPECT_EQ(jgraphics_get_line_width(c.g), 2);
    EXPECT_EQ(jgraphics_pattern_destroy(p), 0);
}

TEST(Context, GroupsNest)
{
    Canvas c;
    jgraphics_push_group(c.g);
    jgraphics_rectangle(c.g, 0, 0, 4, 4);
    jgraphics_fill(c.g);
    jgraphics_push_group(c.g);
    jgraphics_set_source_rgba(c.g, 0, 0, 1, 1);
    jgraphics_rectangle(c.g, 10, 0, 4, 4);
    jgraphics_fill(c.g);
    jgraphics_pop_group_to_source(c.g);
    jgraphics_paint(c.g);   // the inner group into the outer
    jgraphics_pop_group_to_source(c.g);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(1, 1), k_red);
    EXPECT_EQ(c.at(11, 1), k_blue);
}

}  // namespace
