// Compressed patcher text: its layout, round trips, text mangled by mail
// that still unpacks, the marker rules, and damaged texts refused.
#include <gtest/gtest.h>

#include <string>

#include "console_capture.h"

#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/patcher/data/compression.h"

namespace {

std::string pack(const std::string &text)
{
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(compression_compressjson(text.data(), (long)text.size(), h), 0);
    std::string out = *h;
    sysmem_freehandle(h);
    return out;
}

// The unpacked text, or "<refused>".
std::string unpack(const std::string &text)
{
    t_handle h = sysmem_newhandle(0);
    std::string out = "<refused>";
    if (compression_decompressjson(text.data(), (long)text.size(), h) == 0)
        out = std::string(*h, (size_t)sysmem_handlesize(h) - 1);
    sysmem_freehandle(h);
    return out;
}

const std::string k_json = R"({
	"patcher" : 	{
		"fileversion" : 1,
		"boxes" : [ ],
		"lines" : [ ]
	}
})";

std::string replace_all(std::string s, const std::string &from, const std::string &to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

} // namespace

TEST(CompressedText, LayoutAndRoundTrip)
{
    std::string big;
    for (int i = 0; i < 2000; i++)
        big += k_json + std::to_string(i * 7919 % 1000);
    for (const std::string &text : {k_json, big, std::string("x")}) {
        std::string packed = pack(text);
        EXPECT_EQ(packed.rfind("<pre><code>\r----------begin_zun5_patcher----------\r", 0), 0u);
        EXPECT_NE(packed.find("\r-----------end_zun5_patcher-----------\r</code></pre>\r"), std::string::npos);
        EXPECT_EQ(packed.find('\n'), std::string::npos);
        // Lines of 60 characters, the last shorter.
        size_t body = packed.find('\r', 12) + 1;
        size_t end = packed.find("-----------end");
        std::string lines = packed.substr(body, end - body);
        for (size_t at = 0, next; (next = lines.find('\r', at)) != std::string::npos; at = next + 1)
            EXPECT_LE(next - at, 60u);
        EXPECT_EQ(unpack(packed), text);
        EXPECT_EQ(compression_istextcompressedjson(packed.data(), (long)packed.size()), 1);
    }
}

TEST(CompressedText, MailQuotingAndRewrappingStillUnpack)
{
    std::string packed = pack(k_json);
    struct {
        const char *why;
        std::string text;
    } cases[] = {
        {"quoted", "> " + replace_all(packed, "\r", "\r> ")},
        {"line feeds and indents", replace_all(packed, "\r", "\n    ")},
        {"in a mail", "Here it is:\n\n" + packed + "\n\nCheers"},
    };
    for (auto &c : cases)
        EXPECT_EQ(unpack(c.text), k_json) << c.why;
}

TEST(CompressedText, TextsWithoutTheMarkerAreNotCompressedText)
{
    std::string marker = "----------begin_zun5_patcher----------";
    EXPECT_EQ(compression_istextcompressedjson(nullptr, 0), 0);
    EXPECT_EQ(compression_istextcompressedjson(k_json.data(), (long)k_json.size()), 0);
    // At the very end it is not found; anywhere before it is.
    EXPECT_EQ(compression_istextcompressedjson(marker.data(), (long)marker.size()), 0);
    std::string inside = "text " + marker + " more";
    EXPECT_EQ(compression_istextcompressedjson(inside.data(), (long)inside.size()), 1);
    // A marker after a zero byte does not count.
    std::string hidden = std::string("a\0b", 3) + marker + "tail";
    EXPECT_EQ(compression_istextcompressedjson(hidden.data(), (long)hidden.size()), 0);

    t_handle h = sysmem_newhandle(4);
    EXPECT_NE(compression_decompressjson(k_json.data(), (long)k_json.size(), h), 0);
    EXPECT_EQ(sysmem_handlesize(h), 4) << "a refused text leaves the handle alone";
    sysmem_freehandle(h);
}

TEST(CompressedText, DamagedTextsAreRefusedAndReported)
{
    std::string packed = pack(k_json);
    size_t body = packed.find('\r', 12) + 1;
    size_t dot = packed.find('.', body);
    std::string count = packed.substr(body, dot - body);
    std::string cut_short = packed;
    cut_short.erase(dot + 10, 20);   // fewer characters than the count needs
    std::string flipped = packed;
    flipped[dot + 30] = flipped[dot + 30] == 'A' ? 'B' : 'A';   // deflate data changed
    std::string huge_count = packed;
    huge_count.replace(body, count.size(), "9999999999");
    struct {
        const char *why;
        std::string text;
    } cases[] = {
        {"shorter than its count", cut_short},
        {"damaged stream", flipped},
        {"count beyond the cap", huge_count},
        {"no count", "----------begin_zun5_patcher----------\rgI1X\r-----------end_zun5_patcher-----------\r"},
    };
    for (auto &c : cases) {
        ConsoleCapture console;
        EXPECT_EQ(unpack(c.text), "<refused>") << c.why;
        EXPECT_TRUE(console.mentions(1, "compressed patcher text")) << c.why;
    }
}

// A text may unpack whole to 8 MiB whatever it packed to; past that, to at
// most 100 times its packed size: a flood of one byte (a thousand to one)
// stops there, long before it could take the memory.
TEST(CompressedText, ATextThatUnpacksIntoAFloodIsRefused)
{
    struct {
        long size;
        bool unpacks;
    } cases[] = {{6L << 20, true}, {40L << 20, false}};
    for (auto &c : cases) {
        std::string packed = pack(std::string((size_t)c.size, ' '));
        ConsoleCapture console;
        std::string text = unpack(packed);
        EXPECT_EQ(text == std::string((size_t)c.size, ' '), c.unpacks) << c.size;
        EXPECT_EQ(console.mentions(1, "the text unpacks beyond 100 times its packed size"), !c.unpacks) << c.size;
    }
}
