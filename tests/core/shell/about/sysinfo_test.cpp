// The system information and string lists: the kernel's release as the
// system version, the application's names from its path and property list
// in precomposed form, cut at a character boundary, "Zun/Vek" without a
// name; the name's symbol bound to a text that messages never reach; and
// numbered strings copied from their lists, whole however long.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "own_folder.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/about/sysinfo.h"
#include "core/shell/about/sysinfo_internal.h"

namespace {

// The test body calls nothing that fills these globals, so both the version and the program's file
// name must be set before it starts. The AppNames fixture below depends on the same thing.
TEST(SystemInfo, TheSystemVersionIsTheKernelsRelease)
{
    struct utsname u;
    ASSERT_EQ(uname(&u), 0);
    EXPECT_STREQ(g_system_version, u.release);
    EXPECT_NE(g_zun_appfilename[0], 0) << "the test program's own name";
}

// The size given to utf8_copy_whole counts the terminating null, so a buffer of 4 holds three
// bytes of text.
TEST(SystemInfo, TextsAreCutBeforeACharacterThatDoesNotFit)
{
    struct Case {
        std::string text;
        size_t size;
        std::string expected;
    };
    const std::string e = "\xC3\xA9", clef = "\xF0\x9D\x84\x9E";   // é (2 bytes), 𝄞 (4 bytes)
    // The clef text is 6 bytes and needs a buffer of 7. With 5, four bytes are free for text, two
    // remain after "ab", and the four-byte clef is dropped whole. Likewise 510 + 2 bytes do not
    // fit in 512 with the null, while 509 + 2 do.
    const Case cases[] = {
        {"abc", 4, "abc"},
        {"abcd", 4, "abc"},
        {"a" + e, 3, "a"},                      // é would need bytes 1 and 2 of 2
        {"a" + e, 4, "a" + e},
        {"ab" + clef, 5, "ab"},
        {"ab" + clef, 7, "ab" + clef},
        {std::string(510, 'x') + e, 512, std::string(510, 'x')},
        {std::string(509, 'x') + e, 512, std::string(509, 'x') + e},
    };
    for (const Case &c : cases) {
        // Filled with '?' rather than zeros, so the comparison holds only if the copy writes its
        // own terminator.
        std::vector<char> out(c.size, '?');
        utf8_copy_whole(out.data(), c.size, c.text.c_str());
        EXPECT_EQ(std::string(out.data()), c.expected) << c.text.size() << " bytes into " << c.size;
    }
}

// sysinfo_copyappname overwrites names shared by the whole process, so the fixture puts them back
// after each test.
class AppNames : public OwnFolder {
protected:
    void TearDown() override
    {
        sysinfo_copyappname(kept_exe_.c_str(), nullptr);   // the fallback name again
        OwnFolder::TearDown();
    }
    // Each call replaces the previous Info.plist. The stream is a temporary that closes at the end
    // of its statement, so the file is complete before its path is returned. The name goes in
    // unescaped and must not contain XML markup characters.
    std::string plist(const std::string &executable)
    {
        std::string file = root + "/Info.plist";
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
                            << "<key>CFBundleExecutable</key>\n<string>" << executable << "</string>\n"
                            << "</dict>\n</plist>\n";
        return file;
    }
    // Initialised when the fixture is constructed, before a test body can change the name. The
    // "/x/" is there because the file name is taken from the last part of a path.
    std::string kept_exe_ = std::string("/x/") + g_zun_appfilename;
};

TEST_F(AppNames, NamesComeInPrecomposedFormAndFallBackWithoutOne)
{
    const std::string decomposed = "Zu\xCC\x88n", composed = "Z\xC3\xBCn";   // u + combining diaeresis, ü
    // The folder carries the decomposed name too, but the last path component alone becomes the
    // file name. The application name comes from the property list instead.
    sysinfo_copyappname(("/opt/" + decomposed + "/bin/" + decomposed + "-runtime").c_str(),
                        plist(decomposed + "exe").c_str());
    EXPECT_EQ(std::string(g_zun_appfilename), composed + "-runtime");
    EXPECT_EQ(std::string(g_zun_appname), composed + "exe");
    sysinfo_copyappname("/opt/zun/bin/zun", (root + "/none.plist").c_str());
    EXPECT_STREQ(g_zun_appname, "Zun/Vek");
    // 300 bytes are cut to 255, which leaves room for the null in 256.
    std::string longname(300, 'n');
    sysinfo_copyappname("/opt/zun/bin/zun", plist(longname).c_str());
    EXPECT_EQ(std::string(g_zun_appname), std::string(255, 'n'));
}

TEST(SystemInfo, TheNameIsBoundAsATextThatMessagesDoNotReach)
{
    // The symbol's s_thing points at the name's characters, not at an object. Treating it as a
    // receiver would read text as an object header, so evaluation has to report that no such
    // object exists.
    t_symbol *s = sysinfo_getappname();
    EXPECT_EQ(s, gensym("__#appname#__"));
    EXPECT_EQ((const char *)s->s_thing, (const char *)g_zun_appname);
    ConsoleCapture cap;
    t_binbuf *b = binbuf_new();
    const char *text = "; __#appname#__ bang";
    // binbuf_text takes the address of a text pointer, so it gets a separate one and text itself
    // stays unchanged.
    char *at = (char *)text;
    binbuf_text(b, &at, (long)strlen(text));
    binbuf_eval(b, 0, nullptr, nullptr);
    binbuf_free(b);
    EXPECT_TRUE(cap.contains(1, "__#appname#__: no such object"));
}

// A string list: a big-endian count, then length-prefixed strings.
std::vector<unsigned char> list_of(const std::vector<std::string> &strings)
{
    // {"first", "second"} becomes 0, 2, 5, "first", 6, "second": 15 bytes. The length is a single
    // byte, so a string passed here may have at most 255 bytes.
    std::vector<unsigned char> out{(unsigned char)(strings.size() >> 8), (unsigned char)strings.size()};
    for (const std::string &s : strings) {
        out.push_back((unsigned char)s.size());
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

TEST(StringLists, NumberedStringsAreCopiedWholeAndMissingOnesLeaveTheTextEmpty)
{
    // A length of 200 does not fit a signed byte, where it would read as -56. Finding "after"
    // behind it shows that the length is taken as unsigned when skipping.
    const std::string two_hundred(200, 'w');
    std::vector<unsigned char> pair = list_of({"first", "second"}), longer = list_of({two_hundred, "after"});
    sysres_addstring(pair.data(), (long)pair.size(), 3001);
    sysres_addstring(longer.data(), (long)longer.size(), 3002);
    struct Case {
        long number, index, result;
        std::string text;
    };
    // Indexes count from 1, and 0 gives the first string as well. An index past the end and an
    // unknown list number both return -1 and empty the text.
    const Case cases[] = {
        {3001, 1, 0, "first"}, {3001, 2, 0, "second"}, {3001, 3, -1, ""}, {3001, 0, 0, "first"},
        {3002, 1, 0, two_hundred}, {3002, 2, 0, "after"}, {3009, 1, -1, ""},
    };
    for (const Case &c : cases) {
        // The initial text shows that a failed lookup really clears the buffer. 256 bytes hold the
        // longest possible string, 255, and its null.
        char text[256] = "untouched";
        EXPECT_EQ(sysres_getstring(c.number, c.index, text), c.result) << c.number << " " << c.index;
        EXPECT_EQ(std::string(text), c.text) << c.number << " " << c.index;
    }
    EXPECT_EQ(sysres_getstring(3009, 1, nullptr), -1) << "no list, no text given";
    // A list cut short ends at its last whole string.
    std::vector<unsigned char> cut = list_of({"whole", "cut here"});
    // The list shrinks from 17 bytes to 14. Its count still says 2 and the second length still
    // says 8, but 5 bytes of that string are left, so the lookup has to check against the list's
    // size.
    cut.resize(cut.size() - 3);
    sysres_addstring(cut.data(), (long)cut.size(), 3003);
    char text[256];
    EXPECT_EQ(sysres_getstring(3003, 1, text), 0);
    EXPECT_EQ(sysres_getstring(3003, 2, text), -1);
}

} // namespace
