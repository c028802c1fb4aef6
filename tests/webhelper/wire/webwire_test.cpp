// The lines of the helper's socket: fields escaped and read back whole, the
// stream cut into lines however it arrives, and every line that is too
// long, of an unknown verb or with wrong fields dropped and counted while
// the lines after it still arrive.
#include "webhelper/wire/webwire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "webhelper/wire/webwire_verbs.h"

namespace {

std::vector<WebwireMessage> read_all(WebwireReader &r)
{
    std::vector<WebwireMessage> got;
    WebwireMessage m;
    while (r.next(&m))
        got.push_back(m);
    return got;
}

TEST(Webwire, FieldsComeBackAsWritten)
{
    std::string text = "tab\there, line\nfeed, back\\slash \\t not an escape, \xc3\xa9";
    std::string line = webwire_line("link", {"7", "1", text});
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    WebwireReader r(webwire_to_program());
    r.feed(line.data(), line.size());
    std::vector<WebwireMessage> got = read_all(r);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].verb, "link");
    EXPECT_EQ(got[0].number(0), 7);
    EXPECT_EQ(got[0].number(1), 1);
    EXPECT_EQ(got[0].fields[2], text);
}

TEST(Webwire, LinesArriveInAnyPieces)
{
    std::string stream = webwire_line("ready", {}) + webwire_line("title", {"1", "A page"}) +
                         webwire_line("resource", {"1", "3", "2", "0"});
    WebwireReader r(webwire_to_program());
    std::vector<WebwireMessage> got;
    for (char c : stream) {
        r.feed(&c, 1);
        for (WebwireMessage &m : read_all(r))
            got.push_back(m);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].verb, "ready");
    EXPECT_EQ(got[1].fields[1], "A page");
    EXPECT_EQ(got[2].number(3), 0);
    EXPECT_EQ(r.malformed(), 0u);
}

TEST(Webwire, MalformedLinesAreDroppedAndCounted)
{
    using namespace std::string_literals;
    const std::string bad[] = {
        "hello\t1\n"s,                     // no such verb
        "title\t1\n"s,                     // a field missing
        "title\t1\tA\textra\n"s,           // one too many
        "title\t0\tA\n"s,                  // no view is 0
        "title\t-1\tA\n"s,
        "title\t1x\tA\n"s,
        "title\t2147483648\tA\n"s,         // past 32 bits
        "link\t1\t2\ttext\n"s,             // a flag is 0 or 1
        "title\t1\t\xff\xfe\n"s,           // not UTF-8
        "title\t1\ta\\0b\n"s,              // no such escape
        "title\t1\tends in \\\n"s,         // a backslash escaping nothing
        "title\t1\ta\0b\n"s,               // a NUL would end the text early
        "ready\t\n"s,                      // ready has no fields
        "\n"s,
    };
    WebwireReader r(webwire_to_program());
    for (const std::string &b : bad)
        r.feed(b.data(), b.size());
    std::string good = webwire_line("title", {"5", "kept"});
    r.feed(good.data(), good.size());
    std::vector<WebwireMessage> got = read_all(r);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].fields[1], "kept");
    EXPECT_EQ(r.malformed(), std::size(bad));
}

TEST(Webwire, LongLinesAreDroppedWithoutEndlessBuffering)
{
    WebwireReader r(webwire_to_program());
    std::string chunk(8192, 'x');
    std::string start = "title\t1\t";
    r.feed(start.data(), start.size());
    for (int i = 0; i < 40; i++) {   // 320 KB of one line
        r.feed(chunk.data(), chunk.size());
        WebwireMessage m;
        EXPECT_FALSE(r.next(&m));
    }
    std::string rest = "\n" + webwire_line("title", {"2", "after"});
    r.feed(rest.data(), rest.size());
    std::vector<WebwireMessage> got = read_all(r);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].fields[1], "after");
    EXPECT_EQ(r.malformed(), 1u);
    // A line that the writer would make longer than the limit is not made.
    EXPECT_EQ(webwire_line("title", {"1", std::string(k_webwire_maxline, 'y')}), "");
}

TEST(Webwire, TextsToTheProgramAreCutAtACharacterBoundary)
{
    std::string long_title;
    for (int i = 0; i < 1000; i++)
        long_title += "\xc3\xa9";   // 2,000 bytes
    std::string line = webwire_line("title", {"1", long_title});
    WebwireReader r(webwire_to_program());
    r.feed(line.data(), line.size());
    std::vector<WebwireMessage> got = read_all(r);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].fields[1].size(), 1022u);
    // Addresses for the helper are not cut.
    std::string address = "file:///" + std::string(3000, 'a');
    std::string load = webwire_line("load", {"1", address});
    WebwireReader h(webwire_to_helper());
    h.feed(load.data(), load.size());
    got = read_all(h);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].fields[1], address);
}

} // namespace
