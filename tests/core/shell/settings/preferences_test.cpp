// Preferences: the file round trip through the zun object's attributes, keys
// no component defines, the backup read when the file is broken, the errors
// of a file that cannot be written, and the rules of the valued preferences.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sched.h"
#include "core/sched/sysqelem.h"
#include "core/shell/settings/preferences.h"
#include "core/shell/zun/zun.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/views/console/jzunwindow_runtime.h"
#include "console_capture.h"
#include "test_folder.h"

namespace {

// A file that cannot be opened gives an empty string, so a test that then searches the text fails
// its expectation instead of stopping here.
std::string read_file(const std::string &name)
{
    std::ifstream in(name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &name, const std::string &text)
{
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the next call reads it; whatever the file held before is replaced.
    std::ofstream(name) << text;
}

t_symbol *key()
{
    return gensym(PREFERENCES_KEY);
}

// The preferences live in the zun object, which outlasts each test, while the file lives in the
// test's own folder. A test therefore moves values between the two with save() and restore(), and
// TearDown has to put the shared ones back.
class PreferencesTest : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        file = root + "/" + PREFERENCES_FILENAME;
    }
    // Runs after each test, passed or failed, so that a changed value does not reach the next one.
    // Tests that change other settings, such as the console's font or the flush rate, set those
    // back themselves.
    void TearDown() override
    {
        preferences_defaults();
        preferences_setchar("segpatchcords", 0);
        preferences_setchar("assistance", 1);
        double grid[2] = {15, 15};
        object_attr_setdouble_array(zun_object(), gensym("gridsizedefault"), 2, grid);
    }
    t_err save() { return preferences_savefile(zun_object(), key(), PREFERENCES_FILENAME, rootid, 0); }
    // Reads the file into the zun object's attributes. The dictionary handed back in r is freed
    // here, so what the tests check afterwards are the attributes' own values; r stays null when
    // the call fails before making one, hence the test.
    t_err restore()
    {
        t_dictionary *r = nullptr, *s = nullptr;
        t_err err = preferences_restore(zun_object(), PREFERENCES_FILENAME, key(), rootid, &r, &s);
        if (r)
            object_free(r);
        return err;
    }
    // Full path of the file that save() and restore() reach through rootid, for tests that write
    // or read its text directly.
    std::string file;
};

TEST_F(PreferencesTest, ValuesSurviveTheFileAndUnknownKeysAreKept)
{
    // A key no class of the program defines (a plug-in's) is kept as it was.
    write_file(file, R"({ "preferences" : { "segpatchcords" : 1, "default_fontname" : "Courier",
        "gridsizedefault" : [ 20.0, 30.0 ], "box_selectioncolor" : [ 0.5, 0.25, 0.0, 1.0 ] } })");
    ASSERT_EQ(restore(), ERR_NONE);
    EXPECT_EQ(preferences_getchar("segpatchcords"), 1);
    EXPECT_EQ(preferences_getsym("default_fontname"), gensym("Courier"));
    // With no attribute of its own, the key is read as raw atoms: four colour components, of which
    // index 1 is the 0.25 written above. The array is the caller's to free.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(preferences_getatoms("box_selectioncolor", &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 4);
    EXPECT_FLOAT_EQ(atom_getfloat(av + 1), 0.25f);
    sysmem_freeptr(av);

    // Changed after the first restore, so the saved file must take the attribute's present value,
    // 0, and not merely repeat what was read.
    preferences_setchar("assistance", 0);
    ASSERT_EQ(save(), ERR_NONE);
    // Moves the values away from what was saved; otherwise the checks after the second restore
    // would pass even if it did nothing.
    preferences_defaults();
    preferences_setchar("segpatchcords", 0);
    preferences_setchar("assistance", 1);
    ASSERT_EQ(restore(), ERR_NONE);
    EXPECT_EQ(preferences_getchar("segpatchcords"), 1);
    EXPECT_EQ(preferences_getchar("assistance"), 0);
    EXPECT_EQ(preferences_getsym("default_fontname"), gensym("Courier"));
    double grid[2] = {0, 0};
    object_attr_getdouble_array(zun_object(), gensym("gridsizedefault"), 2, grid);
    EXPECT_EQ(grid[0], 20);
    EXPECT_EQ(grid[1], 30);

    std::string text = read_file(file);
    // Pins the written form as well as the values: the unknown key keeps its four numbers,
    // decimals and spacing.
    EXPECT_NE(text.find("\"box_selectioncolor\" : [ 0.5, 0.25, 0.0, 1.0 ]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"assistance\" : 0,"), std::string::npos);
    EXPECT_EQ(text.find("setsleep"), std::string::npos);
}

TEST_F(PreferencesTest, ABrokenFileIsReportedAndItsBackupIsRead)
{
    preferences_setsym("default_fontname", gensym("First"));
    ASSERT_EQ(save(), ERR_NONE);
    preferences_setsym("default_fontname", gensym("Second"));
    ASSERT_EQ(save(), ERR_NONE);   // the first version becomes the backup
    std::string good = read_file(file);
    // Half of the text leaves the braces unclosed, so it no longer parses. The file held "Second"
    // and the backup holds "First".
    write_file(file, good.substr(0, good.size() / 2));   // a crash or a full disk

    ConsoleCapture console;
    // A third value tells the outcomes apart: "Other" would mean nothing was restored, "Second"
    // that the broken file was used, and "First" that the backup was.
    preferences_setsym("default_fontname", gensym("Other"));
    ASSERT_EQ(restore(), ERR_NONE);
    EXPECT_EQ(preferences_getsym("default_fontname"), gensym("First"));
    EXPECT_TRUE(console.contains(POST_KIND_WARNING, std::string(PREFERENCES_FILENAME) +
                                                        " could not be read: its backup " + PREFERENCES_FILENAME +
                                                        ".bak is used"));

    // Saving over the broken file keeps the good backup.
    preferences_setsym("default_fontname", gensym("Third"));
    // A save normally turns the present file into the backup, as the second save above did. Here
    // the present file is the cut one, so moving it would lose the last readable version; the
    // backup must still hold "First" while the new file holds "Third".
    ASSERT_EQ(save(), ERR_NONE);
    EXPECT_NE(read_file(file + ".bak").find("\"First\""), std::string::npos);
    EXPECT_NE(read_file(file).find("\"Third\""), std::string::npos);
}

TEST_F(PreferencesTest, WithoutAReadableFileTheDefaultsStay)
{
    ConsoleCapture console;
    // Both failures return the same error; only the console tells them apart. A missing file is
    // the ordinary first start, whereas a file without the "preferences" section is worth a
    // warning.
    EXPECT_EQ(restore(), ERR_GENERIC);   // no file: quietly
    EXPECT_EQ(console.count(), 0u);
    write_file(file, "{ \"other\" : {} }");
    EXPECT_EQ(restore(), ERR_GENERIC);   // no section, no backup: reported
    EXPECT_TRUE(console.mentions(POST_KIND_WARNING, "the defaults are used"));
    EXPECT_EQ(preferences_getsym("default_fontname"), gensym("Arial"));
}

TEST_F(PreferencesTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneStays)
{
    write_file(file, "{ \"preferences\" : { \"segpatchcords\" : 1 } }");
    std::string before = read_file(file);
    // A folder where the file is: nothing can be renamed over it.
    std::string blocked = root + "/blocked";
    mkdir(blocked.c_str(), 0755);
    // Renaming a regular file onto a directory fails, even for a user whose permissions would
    // allow writing, so the error does not depend on who runs the test.
    mkdir((blocked + "/" + PREFERENCES_FILENAME).c_str(), 0755);
    char name[MAX_FILENAME_CHARS];
    short blockedid = 0;
    // Turns the path into the folder id that the save call takes in place of rootid.
    ASSERT_EQ(path_frompathname(blocked.c_str(), &blockedid, name), 0);
    ConsoleCapture console;
    EXPECT_EQ(preferences_savefile(zun_object(), key(), PREFERENCES_FILENAME, blockedid, 0), ERR_GENERIC);
    EXPECT_TRUE(console.mentions(POST_KIND_ERROR, std::string(" writing ") + PREFERENCES_FILENAME));
    EXPECT_EQ(read_file(file), before);
}

TEST_F(PreferencesTest, ValuedPreferencesFollowTheirRules)
{
    t_object *zun = zun_object();
    long throttle = 0;
    // Passing -1 only fetches the present throttle. The preference follows the same rule: after
    // setting it to -1, it must still read as that value.
    sched_setpollthrottle(-1, &throttle);
    preferences_setfloat("setpollthrottle", -1);
    EXPECT_EQ(preferences_getfloat("setpollthrottle"), throttle);

    double grid[2];
    // Sets count values but reads both back, so a component that was refused shows its earlier
    // value.
    auto grid_after = [&](long count, double w, double h) {
        double in[2] = {w, h};
        object_attr_setdouble_array(zun, gensym("gridsizedefault"), count, in);
        object_attr_getdouble_array(zun, gensym("gridsizedefault"), 2, grid);
    };
    grid_after(1, 40, 0);
    EXPECT_EQ(grid[0], 15);   // one value changes nothing
    // Each component is judged by itself: 0.5 is refused and the width stays 15, while 20 is taken
    // as the height.
    grid_after(2, 0.5, 20);
    EXPECT_EQ(grid[0], 15);   // only values above 1 apply
    EXPECT_EQ(grid[1], 20);

    double saved = g_zun_flushrate;
    // 40.1 has no exact 32-bit form. The nearest float, widened back to double, is the long number
    // expected below, so an exact comparison is right.
    preferences_setfloat("refreshrate", 40.1);
    EXPECT_EQ(g_zun_flushrate, 40.099998474121094);   // through a 32-bit float
    g_zun_flushrate = saved;

    // The fraction is cut, not rounded: 7.9 becomes 7.
    preferences_setfloat("setsleep", 7.9);
    EXPECT_EQ(zun_sleep_get(), 7);
    zun_sleep_set(2);
}

TEST_F(PreferencesTest, TheConsolesPreferencesAreItsRectangleAndFont)
{
    t_object *zun = zun_object();
    // The four values are x, y, width and height, so index 0 is the left edge, 730, and index 3
    // the height, 480.
    double rect[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(zun, gensym("zunwindow_rect"), 4, rect);
    EXPECT_EQ(rect[0], 730);
    EXPECT_EQ(rect[3], 480);
    double moved[4] = {10, 20, 300, 200};
    object_attr_setdouble_array(zun, gensym("zunwindow_rect"), 4, moved);
    t_rect saved;
    // Read through the console's own function to show that the attribute and the window share one
    // rectangle, with no second copy to keep in step.
    jzunwindow_getsavedrect(&saved);
    EXPECT_EQ(saved.x, 10);
    EXPECT_EQ(saved.height, 200);
    EXPECT_EQ(preferences_getsym("zunwindow_fontname"), gensym("Arial"));
    preferences_setsym("zunwindow_fontname", gensym("Courier"));
    EXPECT_EQ(jzunwindow_fontname(), gensym("Courier"));
    EXPECT_EQ(preferences_getlong("zunwindow_fontsize"), 12);
    preferences_setlong("zunwindow_fontsize", 0);
    EXPECT_EQ(jzunwindow_fontsize(), 12.0) << "0 or below leaves the size";
    preferences_setlong("zunwindow_fontsize", 14);
    EXPECT_EQ(jzunwindow_fontsize(), 14.0);
    // TearDown does not name the console's settings, so the rectangle and font are put back here
    // to the values checked at the start.
    t_rect back = {730, 100, 475, 480};
    jzunwindow_setsavedrect(&back);
    jzunwindow_setfont(nullptr, gensym("Arial"), 12);
}

TEST_F(PreferencesTest, FontPreferencesAreTheGraphicsLayersSettings)
{
    EXPECT_EQ(preferences_getchar("nativetextrendering"), 0) << "off until the preferences switch it";
    // Any value but 0 counts as on: 5 is stored and read back as 1.
    preferences_setchar("nativetextrendering", 5);
    EXPECT_EQ(jgraphics_getnativetextrendering(), 1);
    EXPECT_EQ(preferences_getchar("nativetextrendering"), 1);
    jgraphics_setnativetextrendering(0);
    EXPECT_EQ(preferences_getchar("nativetextrendering"), 0);

    EXPECT_EQ(preferences_getfloat("maxcharheightforsubpixelantialiasing"), 16);
    // The graphics layer keeps 20.7 as a float, while the preference's getter hands out 20, so the
    // two reads differ on purpose.
    preferences_setfloat("maxcharheightforsubpixelantialiasing", 20.7);
    EXPECT_FLOAT_EQ(jgraphics_getmaxcharheightforsubpixelantialiasing(), 20.7f);
    EXPECT_EQ(preferences_getfloat("maxcharheightforsubpixelantialiasing"), 20) << "read cut to a whole number";
    jgraphics_setmaxcharheightforsubpixelantialiasing(16);

    char name[128];
    preferences_setsym("system_fontname", gensym("Courier"));
    jfont_copy_juce_platform_fontname(nullptr, 0);
    jfont_copy_juce_platform_fontname(name, sizeof name);
    EXPECT_STREQ(name, "Courier") << "the default sans-serif name reaches the fonts";
    preferences_setsym("system_fontname", gensym("Arial"));
}

TEST(PreferencesFile, OtherComponentsKeepTheirDictionariesInTheSameFolder)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("width"), 300);
    EXPECT_EQ(preferences_writedictionary(d, "tapwindow.zunpref"), ERR_NONE);
    object_free(d);
    // The name given was bare, so this shows the folder it lands in: Zun under XDG_CONFIG_HOME,
    // which must be set, as a std::string cannot be made from a null pointer.
    struct stat st;
    EXPECT_EQ(stat((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/tapwindow.zunpref").c_str(), &st), 0);
    t_dictionary *back = nullptr;
    ASSERT_EQ(preferences_readdictionary("tapwindow.zunpref", &back), ERR_NONE);
    t_atom_long width = 0;
    EXPECT_EQ(dictionary_getlong(back, gensym("width"), &width), ERR_NONE);
    EXPECT_EQ(width, 300);
    object_free(back);
    // A null dictionary and a name that climbs out of the folder must both come back as errors.
    EXPECT_NE(preferences_writedictionary(nullptr, "x.zunpref"), ERR_NONE);
    EXPECT_NE(preferences_readdictionary("../escape.zunpref", &back), ERR_NONE);
}

// The preferences file of the program's own start-up and shutdown.
TEST(PreferencesFile, StartupKeepsWhatTheFileHeldUntilShutdownWritesItBack)
{
    std::string folder = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
    std::string file = folder + "/" + PREFERENCES_FILENAME;
    // Written before start-up, which reads it. One key belongs to a defined preference and the
    // other to none, so shutdown has to write back both kinds.
    write_file(file, R"({ "preferences" : { "layoutbubbles" : 0, "someplugin_rect" : [ 1, 2, 3, 4 ] } })");
    preferences_startup();
    EXPECT_EQ(preferences_getchar("layoutbubbles"), 0);
    // From here the attribute is 1 while the value held from the file is still 0;
    // preferences_getatomforkey answers with the held one.
    preferences_setchar("layoutbubbles", 1);
    t_atom a;
    ASSERT_EQ(preferences_getatomforkey(gensym("layoutbubbles"), &a), ERR_NONE);
    EXPECT_EQ(atom_getlong(&a), 0);   // as the file held it
    EXPECT_NE(preferences_getatomforkey(gensym("nosuchkey"), &a), ERR_NONE);

    // Shutdown writes the attribute's present 1 over the file's 0, carries the unknown rectangle
    // across unchanged, and drops the held values, so a key found a moment ago now gives
    // ERR_GENERIC.
    preferences_shutdown();
    EXPECT_EQ(preferences_getatomforkey(gensym("layoutbubbles"), &a), ERR_GENERIC);
    std::string text = read_file(file);
    EXPECT_NE(text.find("\"someplugin_rect\" : [ 1, 2, 3, 4 ]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"layoutbubbles\" : 1"), std::string::npos);
}

} // namespace
