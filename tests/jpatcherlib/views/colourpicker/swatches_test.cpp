// The shared swatch palette: its defaults; files read (56 entries of 60,
// entries without four numbers skipped, numbers outside a colour's range
// kept inside it, a file without a list changing nothing); the older file
// tried when the newer fails; written whole and read back; written at
// shutdown only when a picker changed it.
#include "jpatcherlib/views/colourpicker/swatches.h"
#include "jpatcherlib/views/colourpicker/swatches_internal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "console_capture.h"
#include "core/files/io/textpreferences.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "test_folder.h"

namespace {

// Uses two folders: the test's own, read by name with rootid, and the real preferences folder,
// which swatches_ensureloaded and swatches_shutdown work on. Both preference files are removed
// before each test, so none sees what another wrote.
class Swatches : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        swatches_reset();
        ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
        char name[MAX_PATH_CHARS];
        ASSERT_EQ(path_topathname(prefs, "", name), 0);
        // A file that is not there makes remove fail, which is fine here and is ignored.
        for (const char *f : {"swatches.zunswatches", "swatches.zunpref"})
            std::remove((prefs_folder() + "/" + f).c_str());
    }
    void TearDown() override { swatches_reset(); }

    // Must name the same folder as the path id in prefs: tests write files by this name and the
    // palette reads them by that id.
    std::string prefs_folder() const
    {
        const char *config = getenv("XDG_CONFIG_HOME");
        return std::string(config ? config : (std::string(getenv("HOME")) + "/.config").c_str()) + "/Zun";
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next read.
    void write(const std::string &path, const std::string &text) { std::ofstream(path) << text; }
    // A swatches file of n entries of the colour "c".
    static std::string entries(int n, const std::string &c)
    {
        // For n = 2 and c = "0, 1, 0, 1" this gives {"swatches": [{"color": [0, 1, 0, 1]},
        // {"color": [0, 1, 0, 1]}]}; the comma goes before each entry but the first.
        std::string out = "{\"swatches\": [";
        for (int i = 0; i < n; i++)
            out += std::string(i ? ", " : "") + "{\"color\": [" + c + "]}";
        return out + "]}";
    }
    short prefs = 0;
};

// The tolerance covers the six decimals written in the tests (207 / 255 is 0.8117647, written
// 0.811765) and is still far smaller than a byte's step of about 0.0039.
bool same(const t_jrgba &a, const t_jrgba &b)
{
    return std::abs(a.red - b.red) < 1e-6 && std::abs(a.green - b.green) < 1e-6 && std::abs(a.blue - b.blue) < 1e-6 &&
           std::abs(a.alpha - b.alpha) < 1e-6;
}

TEST_F(Swatches, TheDefaultsAreTheBytesOverTwoHundredFiftyFiveAndTwoExactColours)
{
    struct Case {
        long index;
        t_jrgba colour;
    };
    // Entries 52 and 53 are not whole bytes: 0.96 * 255 is 244.8, and rounding it to 245 would
    // give 0.960784 and fail.
    const Case cases[] = {
        {0, {0, 0, 0, 1}},
        {1, {1, 1, 1, 1}},
        {8, {0.811765, 0.372549, 0.372549, 1}},   // #cf5f5f
        {52, {0.96, 0.44, 0.48, 1}},
        {53, {0.28, 0.92, 0.64, 1}},
        {55, {0.741176, 0.184314, 0.756863, 1}},   // #bd2fc1
    };
    for (const Case &k : cases)
        EXPECT_TRUE(same(swatches_get(k.index), k.colour)) << k.index;
}

TEST_F(Swatches, AFileGivesAtMostFiftySixEntriesAndSkipsUnusableOnes)
{
    std::string path = root + "/sixty.zunswatches";
    // Four entries more than the palette holds: they are dropped and the read still succeeds.
    write(path, entries(60, "0.5, 0.25, 1.0, 1.0"));
    ASSERT_EQ(swatches_read("sixty.zunswatches", rootid), 0);
    for (long i = 0; i < SWATCHES_COUNT; i++)
        EXPECT_TRUE(same(swatches_get(i), {0.5, 0.25, 1.0, 1.0})) << i;
    EXPECT_FALSE(swatches_isdirty()) << "reading marks nothing";

    // The skipped entries below are checked against the default colours, so the palette must hold
    // them again.
    swatches_reset();
    // A skipped entry still uses up its place: the fifth entry lands in slot 4, not in the first
    // free one.
    write(root + "/mixed.zunswatches",
          "{\"swatches\": [{\"color\": [1, 0, 0]}, {\"color\": [0, 2, -1, 1]}, {\"nocolor\": 1},"
          " {\"color\": [\"red\", 0, 0, 1]}, {\"color\": [0, 0, 1, 0.5]}]}");
    ASSERT_EQ(swatches_read("mixed.zunswatches", rootid), 0);
    EXPECT_TRUE(same(swatches_get(0), {0, 0, 0, 1})) << "three numbers: kept";
    EXPECT_TRUE(same(swatches_get(1), {0, 1, 0, 1})) << "kept within 0 to 1";
    EXPECT_TRUE(same(swatches_get(2), {0.858824, 0.858824, 0.858824, 1})) << "no colour: kept";
    EXPECT_TRUE(same(swatches_get(3), {0.827451, 0.827451, 0.827451, 1})) << "not all numbers: kept";
    EXPECT_TRUE(same(swatches_get(4), {0, 0, 1, 0.5}));
}

TEST_F(Swatches, AFileWithoutASwatchListFailsAndChangesNothing)
{
    ConsoleCapture console;   // the unreadable file is posted
    // In turn an empty list, a dictionary without the key, text that does not parse and a top
    // level that is not a dictionary. The empty list has to count as a failure, since that is what
    // lets the older file be tried.
    const char *const texts[] = {"{\"swatches\": []}", "{\"colours\": [1]}", "not json", "[1, 2]"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        write(root + "/bad.zunswatches", text);
        EXPECT_EQ(swatches_read("bad.zunswatches", rootid), -1);
        EXPECT_TRUE(same(swatches_get(0), {0, 0, 0, 1}));
    }
    EXPECT_EQ(swatches_read("missing.zunswatches", rootid), -1);
}

TEST_F(Swatches, TheOlderFileIsReadWhenTheNewerFails)
{
    write(prefs_folder() + "/swatches.zunswatches", "{\"swatches\": []}");
    write(prefs_folder() + "/swatches.zunpref", entries(1, "0, 1, 0, 1"));
    ConsoleCapture console;
    swatches_ensureloaded();
    EXPECT_TRUE(same(swatches_get(0), {0, 1, 0, 1}));
    // Changing the file from green to blue shows whether the second call reads again; slot 0
    // staying green proves it does not.
    write(prefs_folder() + "/swatches.zunpref", entries(1, "0, 0, 1, 1"));
    swatches_ensureloaded();
    EXPECT_TRUE(same(swatches_get(0), {0, 1, 0, 1})) << "loaded once";
}

TEST_F(Swatches, WrittenWholeAndOnlyAtAShutdownAfterAChange)
{
    const std::string file = prefs_folder() + "/swatches.zunswatches";
    swatches_shutdown();
    EXPECT_FALSE(std::ifstream(file).good()) << "nothing changed: nothing written";
    t_jrgba c = {0.25, 0.5, 0.75, 1};
    // Setting a slot marks the palette changed, which is what makes the second shutdown write
    // where the first did not.
    swatches_set(10, &c);
    swatches_shutdown();
    t_dictionary *d = nullptr;
    // The file is read as a plain dictionary first, to count its entries: all 56 are written
    // although only slot 10 changed.
    ASSERT_EQ(dictionary_read("swatches.zunswatches", prefs, &d), 0);
    long n = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("swatches"), &n, &av), 0);
    EXPECT_EQ(n, SWATCHES_COUNT);
    object_free(d);
    // Without this reset slot 10 would still hold the colour in memory, and the check below would
    // pass even if the file had lost it.
    swatches_reset();
    ASSERT_EQ(swatches_read("swatches.zunswatches", prefs), 0);
    EXPECT_TRUE(same(swatches_get(10), c));
    // The fractions come back unrounded, so the file holds the numbers themselves and not bytes.
    EXPECT_TRUE(same(swatches_get(52), {0.96, 0.44, 0.48, 1}));
}

} // namespace
