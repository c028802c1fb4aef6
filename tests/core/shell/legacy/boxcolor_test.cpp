// The box colour table's file: "boxcolor" with its save flag writes sixteen
// lines of high bytes, entries 0 and 16 are never set, colours are found by
// exact match, and the file is read back at start-up without being written
// again; the old colour calls say they are not supported.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "fresh_process.h"
#include "core/kernel/base/legacycolor_runtime.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/legacy/legacy.h"
#include "core/shell/zun/zun.h"

namespace {

// Tests set colours by sending "boxcolor" to the zun object, then check the table through its
// lookup calls and the saved file. The message takes byte values while RGBColor holds 16-bit ones;
// a byte lands in the high half, so 204 reads back as 0xCC00. The path needs XDG_CONFIG_HOME to be
// set, since a null from getenv cannot make a string. Table and file outlast a test, so the
// fixture resets both, and reading at start-up is tried in a fresh process.
std::string colours_file()
{
    return std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunboxcolors.txt";
}

// The file's lines, ended by a carriage return (as message text ends its
// messages) or a line feed.
std::vector<std::string> lines_of(const std::string &file)
{
    // A file that does not exist yields no text and so an empty list, not a failure.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> out;
    std::string line;
    for (char c : text.str()) {
        // Empty lines are dropped, so a carriage return followed by a line feed counts as one
        // ending.
        if (c != '\r' && c != '\n') {
            line += c;
        } else if (!line.empty()) {
            out.push_back(line);
            line.clear();
        }
    }
    // Keeps a last line that has no ending.
    if (!line.empty())
        out.push_back(line);
    return out;
}

void boxcolor(long index, long r, long g, long b, long save)
{
    t_atom av[5];
    // The order is fixed by the message: index, red, green, blue, then the save flag.
    long values[5] = {index, r, g, b, save};
    for (int i = 0; i < 5; i++)
        atom_setlong(av + i, values[i]);
    object_method_typed(zun_object(), gensym("boxcolor"), 5, av, nullptr);
}

class BoxColours : public ::testing::Test {
protected:
    void TearDown() override
    {
        boxcolor_reset();
        // Most tests write no file; remove then fails and its result is ignored.
        remove(colours_file().c_str());
    }
};

TEST_F(BoxColours, ASavedColourWritesSixteenLinesOfHighBytes)
{
    boxcolor(3, 255, 0, 0, 1);
    RGBColor c{};
    ASSERT_EQ(boxcolor_getentry(3, &c), 1);
    // 255 gives 0xFF00, not 0xFFFF: the low half stays zero.
    EXPECT_EQ(c.red, 0xFF00);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(c.blue, 0);
    std::vector<std::string> lines = lines_of(colours_file());
    ASSERT_EQ(lines.size(), 16u);
    // Line n holds entry n, and 170 is the high byte of 0xAAAA. The last number stands where the
    // save flag goes; being 0, it keeps a line read back from saving again.
    EXPECT_EQ(lines[0], "zun boxcolor 0 170 170 170 0;");
    EXPECT_EQ(lines[3], "zun boxcolor 3 255 0 0 0;");
    EXPECT_EQ(lines[15], "zun boxcolor 15 255 138 215 0;");
}

TEST_F(BoxColours, EntriesZeroAndSixteenAreNeverSetAndColoursMatchExactly)
{
    boxcolor(0, 1, 2, 3, 0);
    // Index 16 is one past the last entry, 15.
    boxcolor(16, 1, 2, 3, 0);
    RGBColor c{};
    boxcolor_getentry(0, &c);
    EXPECT_EQ(c.red, 0xAAAA);
    // "near" is off by one in the lowest bit of blue, which shows there is no rounding to the
    // closest colour. A miss is -1 because 0 is a valid index.
    RGBColor grey{0xAAAA, 0xAAAA, 0xAAAA}, odd{0x1234, 0, 0}, near{0xAAAA, 0xAAAA, 0xAAAB};
    EXPECT_EQ(boxcolor_rgb2index(&grey), 0);
    EXPECT_EQ(boxcolor_rgb2index(&odd), -1);
    EXPECT_EQ(boxcolor_rgb2index(&near), -1);
    boxcolor(5, 204, 0, 0, 0);
    RGBColor set{0xCC00, 0, 0};
    EXPECT_EQ(boxcolor_rgb2index(&set), 5);
    EXPECT_NE(access(colours_file().c_str(), F_OK), 0) << "without the save flag nothing is written";
    // The old colour calls.
    ConsoleCapture cap;
    RGBColor got{};
    // The call logs its complaint yet still fills in the colour; index 99 is outside the table and
    // gives 0 for red.
    box_getcolor(nullptr, 5, &got);
    EXPECT_EQ(got.red, 0xCC00);
    box_getcolor(nullptr, 99, &got);
    EXPECT_EQ(got.red, 0);
    box_color(nullptr);
    forecolor(nullptr);
    EXPECT_EQ(patchline_color(nullptr, 1), 0);
    // usecolor writes nothing, so the six calls before and including it leave five lines.
    EXPECT_EQ(usecolor(nullptr), 1);
    EXPECT_EQ(cap.texts(3), (std::vector<std::string>{"box_getcolor: we need a simple way to do this.",
                                                      "box_getcolor: we need a simple way to do this.",
                                                      "box_color: not supported", "forecolor: not supported",
                                                      "patchline_color: not supported"}));
}

TEST_F(BoxColours, TheStartUpReadsTheFileWithoutWritingItAgain)
{
    std::string prefs = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun";
    // The result is ignored because the folder may already be there.
    mkdir(prefs.c_str(), 0755);
    std::ofstream(colours_file()) << "zun boxcolor 7 16 32 48 0;\nzun boxcolor 0 1 1 1 0;\n";
    expect_in_fresh_process([] {
        boxcolor_init();   // the start-up's step, now that the file is there
        RGBColor c{};
        boxcolor_getentry(7, &c);
        // The bytes 16, 32 and 48 are 0x10, 0x20 and 0x30, each moved to the high half.
        EXPECT_EQ(c.red, 0x1000);
        EXPECT_EQ(c.green, 0x2000);
        EXPECT_EQ(c.blue, 0x3000);
        boxcolor_getentry(0, &c);
        EXPECT_EQ(c.red, 0xAAAA) << "entry 0 stays";
        EXPECT_EQ(g_zun_devicecount, 1);
        // Saving would have replaced these two lines with sixteen.
        EXPECT_EQ(lines_of(colours_file()).size(), 2u) << "not written back";
    });
}

TEST(BoxColourLine, AnOldPatchersBoxColourLine)
{
    t_binbuf *b = binbuf_new();
    box_savecolor(b, 9);
    // Starts empty and is filled by binbuf_totext; the text's length is taken from size, not from
    // a terminator.
    t_handle text = sysmem_newhandle(0);
    long size = 0;
    binbuf_totext(b, text, &size);
    // Only the first ten characters count, so whatever ends the message is left open.
    EXPECT_EQ(std::string(*text, (size_t)size).substr(0, 10), "#B color 9");
    sysmem_freehandle(text);
    binbuf_free(b);
}

} // namespace
