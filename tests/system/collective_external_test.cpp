// Externals stored in a collective: their native code is loaded only when
// the user's preference allows it, and pasted text never loads it. A program
// of its own, so that the test bundle's class is not loaded beforehand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/files/search/loader.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/search/userchoice_runtime.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/settings/preferences.h"
#include "system/machoglue.h"
#include "system/machoglue_internal.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "open_collective.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "test_folder.h"

namespace {

constexpr long k_post = 0;
constexpr long k_error = 1;

class CollectiveExternals : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
    }
    void TearDown() override { allow(0); }
    // As the user's preferences set it.
    static void allow(char on)
    {
        UserChoice user;
        preferences_setchar("collectivenativecode", on);
    }
};

bool loaded(const char *classname)
{
    return class_findbyname(gensym("box"), gensym(classname)) != nullptr;
}

TEST_F(CollectiveExternals, NativeCodeIsLoadedFromACollectiveOnlyWhenTheUserAllowsIt)
{
    short bundles = 0;
    char leaf[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(ZUN_TEST_BUNDLES_DIR, &bundles, leaf), 0);
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("ext.znf", rootid, &w), 0);
    ASSERT_EQ(xpcoll_addmachoextern(w, "zunbundletest.zno", bundles, 0, 0), 0);
    ASSERT_EQ(xpcoll_endwrite(w), 0);
    freeobject((t_object *)w);
    OpenCollective c("ext.znf", rootid);
    ASSERT_NE(c, nullptr);
    t_symbol *classname = gensym("zunbundletest");
    ASSERT_FALSE(loaded("zunbundletest"));

    // Off by default: an object made by the class's name, or a box of a
    // patcher naming it, finds the external in the collective, and one line
    // says what was not loaded and why, however many roads the box tries.
    EXPECT_EQ(preferences_getchar("collectivenativecode"), 0);
    EXPECT_EQ(xpcoll_nativecodeallowed(), 0);
    const std::string refusal = "zunbundletest.zno: native code in collective ext.znf not loaded "
                                "(the preference \"collectivenativecode\" is off)";
    // A refused bundle is said once until the main thread's queue next runs,
    // which clears the memo of failed loads: here, between the steps.
    external_loadfailclear();
    {
        ConsoleCapture cap;
        EXPECT_EQ(object_new(gensym("box"), classname), nullptr);
        EXPECT_EQ(cap.texts(k_error), std::vector<std::string>{refusal});
        EXPECT_FALSE(loaded("zunbundletest"));
    }
    external_loadfailclear();
    {
        ConsoleCapture cap;
        Patcher p(patcher_json({newobj_json("obj-1", "zunbundletest")}));
        ASSERT_NE(jpatcher_getboxfromid(p, gensym("obj-1")), nullptr);
        EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-1"))->b_bogus, 1);
        std::vector<std::string> errors = cap.texts(k_error);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), refusal), 1) << errors.size();
        EXPECT_FALSE(loaded("zunbundletest"));
    }
    external_loadfailclear();

    // The preference reaches the file layer; pasted text still loads nothing.
    allow(1);
    EXPECT_EQ(xpcoll_nativecodeallowed(), 1);
    external_refuse(1);
    {
        ConsoleCapture cap;
        EXPECT_EQ(object_new(gensym("box"), classname), nullptr);
        EXPECT_TRUE(cap.contains(k_error, "zunbundletest.zno: not loaded: native code is not loaded from pasted text"))
            << cap.last_text();
        EXPECT_FALSE(loaded("zunbundletest"));
    }
    external_refuse(0);
    external_loadfailclear();

    ConsoleCapture cap;
    auto *x = (t_object *)object_new(gensym("box"), classname);
    ASSERT_NE(x, nullptr) << cap.last_text();
    object_free(x);
    EXPECT_TRUE(cap.contains(k_post, "zunbundletest: loaded"));
    EXPECT_TRUE(cap.lines(k_error).empty()) << cap.last_text();
    ASSERT_TRUE(loaded("zunbundletest"));
    // Rebuilt in the private folder, from where it was loaded.
    EXPECT_EQ(xpcoll_istemppath(external_vol(classname)), 1);
}

} // namespace
