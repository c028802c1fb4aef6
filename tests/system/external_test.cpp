// Classes loaded by name from bundles: an object box naming a class that
// only a bundle on the search path holds loads that bundle and runs its
// class; a name nothing answers gives "No such object" and a placeholder;
// a bundle without "main" or with code that is no shared object gives the
// loader's error, a placeholder and no crash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console_capture.h"
#include "core/files/search/loader.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "system/machoglue.h"
#include "system/machoglue_internal.h"
#include "test_folder.h"

namespace {

constexpr long k_post = 0;
constexpr long k_error = 1;
namespace fs = std::filesystem;

class Externals : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        relay_class();
        relay_log().clear();
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
    }
    void TearDown() override { path_removepath(rootid); }

    // A bundle NAME.zno in the test's folder whose code is the given file.
    void bundle(const std::string &name, const std::string &code)
    {
        std::string dir = root + "/" + name + ".zno/Contents/Linux";
        fs::create_directories(dir);
        fs::copy_file(code, dir + "/" + name, fs::copy_options::overwrite_existing);
    }
    void search() { path_addsearchpath(rootid, 0); }
};

TEST_F(Externals, PastedTextNeverLoadsNativeCode)
{
    // Bundles stay loaded: the test's own copy of the test bundle, under a
    // name of its own, is one no other test has loaded.
    bundle("zunpastedcode", ZUN_TEST_BUNDLES_DIR "/zunbundletest.zno/Contents/Linux/zunbundletest");
    search();

    // A patcher pasted from the clipboard names a class that only a bundle on
    // the search path has: its box stays a placeholder, and the bundle's
    // code never runs.
    const std::string text = "{\"patcher\": " + patcher_json({newobj_json("obj-1", "zunpastedcode")}) + "}";
    auto *clip = (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"));
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clipboard_setdata(clip, (long)text.size(), CLIPBOARD_TYPE_TEXT, text.data()), 0);
    ConsoleCapture cap;
    auto *pasted = (t_jpatcher *)clipboard_newfrom(clip);
    ASSERT_NE(pasted, nullptr);
    t_jbox *b = jpatcher_getboxfromid(pasted, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->b_bogus, 1);
    EXPECT_TRUE(cap.contains(k_error, "zunpastedcode.zno: not loaded: native code is not loaded from pasted text"))
        << cap.last_text();
    EXPECT_FALSE(cap.mentions(ConsoleCapture::k_any_kind, "zunbundletest: loaded"));
    EXPECT_EQ(IsExternal(gensym("zunpastedcode")), 0);
    object_free(pasted);
    object_free(clip);
    // The refusal ends with the paste: patchers the user opens load bundles.
    EXPECT_EQ(external_refuse(0), 0);
}

TEST_F(Externals, ABoxTextLoadsItsClassFromABundleOnTheSearchPath)
{
    // The test bundles are built into a folder of their own, put on the
    // search path here.
    short bundles = 0;
    char leaf[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(ZUN_TEST_BUNDLES_DIR, &bundles, leaf), 0);
    path_addsearchpath(bundles, 0);
    ConsoleCapture cap;
    Patcher p(patcher_json({newobj_json("obj-1", "zunbundletest"), newobj_json("obj-2", "zunrelay heard", 10, 60)},
                           {cord_json("obj-1", 0, "obj-2", 0)}));
    t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->b_bogus, 0) << cap.last_text();
    EXPECT_EQ(jbox_getclassname(b), gensym("zunbundletest"));
    EXPECT_TRUE(cap.contains(k_post, "zunbundletest: loaded"));
    EXPECT_EQ(IsExternal(gensym("zunbundletest")), 1);
    t_atom a;
    atom_setlong(&a, 9);
    typedmess(b->b_heldobject, gensym("int"), 1, &a);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"heard int 9"}));
}

TEST_F(Externals, BundlesThatCannotRunGiveTheLoadersErrorAndAPlaceholder)
{
    std::string notcode = root + "/notcode";
    std::ofstream(notcode) << "not a shared object\n";
    bundle("zunbrokencode", notcode);
    bundle("zunnomain", std::string(ZUN_TEST_FRAMEWORKS_DIR) + "/fake/libZunAPI.so");
    search();
    struct Case {
        const char *text;
        const char *error;
        const char *detail;   // a line of the loader's own text, or ""
    } cases[] = {
        {"zunnosuchclass", "zunnosuchclass: No such object", ""},
        {"zunbrokencode", "zunbrokencode: unable to load object bundle executable", "file too short"},
        {"zunnomain", "zunnomain: unable to load extern, object has no 'main' function", ""},
    };
    for (const Case &c : cases) {
        ConsoleCapture cap;
        Patcher p(patcher_json({newobj_json("obj-1", c.text)}));
        t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-1"));
        ASSERT_NE(b, nullptr) << c.text;
        EXPECT_EQ(b->b_bogus, 1) << c.text;
        EXPECT_TRUE(cap.contains(k_error, c.error)) << c.text << ": " << cap.last_text();
        if (*c.detail) {
            EXPECT_TRUE(cap.mentions(ConsoleCapture::k_any_kind, c.detail)) << c.text;
        }
    }
}

} // namespace
