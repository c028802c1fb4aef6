// The About box: its rectangle centred on a display's usable area, one
// patcher however often it is asked for, made again after it was freed,
// locked, untitled, with the default toolbar and marked saved.
#include <gtest/gtest.h>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/about/sysabout.h"
#include "jpatcherlib/patcher/jpatcher.h"

namespace {

TEST(AboutBox, TheWindowIsCentredOnTheUsableArea)
{
    struct Case {
        t_rect area, expected;
    };
    const Case cases[] = {
        {{0, 22, 1440, 878}, {435, 218, 570, 486}},
        {{0, 0, 1280, 1024}, {355, 269, 570, 486}},
        {{1280, 0, 800, 600}, {1395, 57, 570, 486}},
        {{0, 0, 400, 300}, {-85, -93, 570, 486}},   // larger than the area: centred all the same
    };
    for (const Case &c : cases) {
        t_rect r;
        sysabout_rect(&c.area, &r);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, 570);
        EXPECT_EQ(r.height, 486);
    }
}

TEST(AboutBox, ShownTwiceItIsOnePatcherAndAfterItWasFreedANewOne)
{
    sysabout_show();
    t_object *first = sysabout_patcher();
    ASSERT_NE(first, nullptr);
    sysabout_show();
    EXPECT_EQ(sysabout_patcher(), first);
    EXPECT_EQ(object_attr_getlong(first, gensym("locked")), 1);
    EXPECT_EQ(object_attr_getsym(first, gensym("title")), gensym(" "));
    EXPECT_EQ(object_attr_getsym(first, gensym("toolbarid")), gensym("")) << "the default toolbar";
    EXPECT_EQ(object_attr_getlong(first, gensym("noedit")), 1);
    EXPECT_EQ(object_attr_getlong(first, gensym("dirty")), 0) << "closed without a question";
    object_free(first);
    EXPECT_EQ(sysabout_patcher(), nullptr) << "the instance heard the patcher go";
    sysabout_show();
    EXPECT_NE(sysabout_patcher(), nullptr);
}

} // namespace
