// The other old entry points: what they post, the offscreen world's pixels,
// a box's scripting name and the alert for an out-of-date plug-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "patcher_fixtures.h"
#include "core/shell/dialogs/dialog.h"
#include "core/shell/legacy/legacy.h"
#include "jpatcherlib/graphics/gl/sketch_native_image.h"
#include "jpatcherlib/patcher/jpatcher_names.h"

namespace {

TEST(LegacyCalls, TheCallsThatNoLongerActSaySo)
{
    ConsoleCapture cap;
    plug_setloopfun(nullptr);
    drawstr(nullptr);
    hilite_clearall();
    notify_free(nullptr);
    EventStartHack();
    // Five calls were made but two entries are expected, so the other three must leave nothing of
    // kind 3. The whole list is compared, so an extra entry or a changed order fails as well.
    EXPECT_EQ(cap.texts(3), (std::vector<std::string>{"plug_setloopfun: no longer supported in zun 5.",
                                                      "drawstr: no longer supported"}));
    Patcher p;
    inspector_open((t_object *)p.get());
    EXPECT_TRUE(cap.contains(0, "inspector_open() no longer supported"));
}

TEST(LegacyCalls, TheWorldsPixelsTheBoxsNameAndThePluginAlert)
{
    t_sketch_native_image *world = sketch_native_image_new(4, 4);
    ASSERT_NE(world, nullptr);
    // The pointer is the image's own pixel memory and not a copy, so it is compared before the
    // image is freed.
    EXPECT_EQ(CopyFromGWorld(world, nullptr), sketch_native_image_getdata(world));
    EXPECT_EQ(CopyFromGWorld(nullptr, nullptr), nullptr);
    sketch_native_image_free(world);

    Patcher p(patcher_json({testbox_json("obj-1", 0, 0, 1, 1, R"(, "varname": "named")")}));
    t_symbol *name = nullptr;
    EXPECT_EQ(patcher_boxname((t_object *)p.get(), (t_object *)jpatcher_getboxfromid(p, gensym("obj-1")), &name), 0);
    EXPECT_EQ(name, gensym("named"));
    EXPECT_EQ(patcher_boxname((t_object *)p.get(), nullptr, &name), -1);

    ConsoleCapture cap;
    // Alerts asked earlier may already be in the count, so the check at the end is relative to
    // this value.
    long asked = dialog_askedcount();
    t_vstpluginfo info = {"Old Reverb"};
    int plugin = 0;
    EXPECT_EQ(vstplug_load(&plugin, "reverb", nullptr, &info), 0);
    EXPECT_TRUE(cap.contains(0, "The plug-in Old Reverb needs to be updated for Korrim 3.0 [OK]"));
    // With an empty name in the info, the alert uses the name passed to the call, here "reverb".
    t_vstpluginfo unnamed = {""};
    EXPECT_EQ(vstplug_load(&plugin, "reverb", nullptr, &unnamed), 0);
    EXPECT_TRUE(cap.contains(0, "The plug-in reverb needs to be updated for Korrim 3.0 [OK]"));
    // This returns 0 like the two calls before it, so only the count tells them apart: three
    // calls, two alerts.
    EXPECT_EQ(vstplug_load(nullptr, "reverb", nullptr, &info), 0);
    EXPECT_EQ(dialog_askedcount(), asked + 2) << "no alert without a plug-in";
}

} // namespace
