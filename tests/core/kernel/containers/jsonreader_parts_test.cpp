// Large documents read in parts: a document read in parts is the document
// read whole, whatever its lists hold and wherever its cuts fall; texts
// whose layout the cutting cannot see through are left to the whole reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/jsonreader_internal.h"
#include "core/kernel/containers/jsonwriter.h"
#include "core/kernel/kernel.h"
#include "core/kernel/objects/object.h"

namespace {

// Any text, cut into pieces for eight readers besides the caller.
constexpr JsonParts k_many_pieces{0, 1, 8};

// The value as the writer writes it; the value is freed.
std::string written(JsonValue &v)
{
    dict_count_instances(v.stores);
    t_atom a = v.value;
    EXPECT_EQ(a.a_type, DICT_ATOM_STORE);
    t_dictionary *d = dictionary_wrapstore(dict_store(&a), true);
    dictarena_release(v.arena);
    v = JsonValue{};
    t_object *w = jsonwriter_new();
    jsonwriter_writedictionary(w, (t_object *)d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string out = h ? *h : "";
    object_free(w);
    object_free((t_object *)d);
    return out;
}

std::string read_whole(const std::string &text)
{
    t_jsonreader x{};
    JsonValue v;
    EXPECT_TRUE(jsonreader_parse_value(&x, text.data(), (long)text.size(), &v)) << text;
    return v.arena ? written(v) : "";
}

// The text read in parts, or "" when it is not read that way.
std::string read_in_parts(const std::string &text, const JsonParts &parts = k_many_pieces)
{
    t_jsonreader x{};
    JsonValue v;
    if (!jsonreader_parse_inparts(&x, text.data(), (long)text.size(), &v, parts))
        return "";
    EXPECT_EQ(x.r_result, 0);
    return written(v);
}

// A patcher of n boxes and n - 1 cords, each box's text made by text_of.
std::string patcher(int n, std::string (*text_of)(int))
{
    std::string t = "{\n\t\"patcher\" : {\n\t\t\"rect\" : [ 0.0, 0.0, 640.0, 480.0 ],\n\t\t\"boxes\" : [ ";
    for (int i = 0; i < n; i++)
        t += std::string(i ? ", " : "") + "{\n\t\t\t\"box\" : {\n\t\t\t\t\"id\" : \"obj-" + std::to_string(i) +
             "\",\n\t\t\t\t\"text\" : \"" + text_of(i) + "\",\n\t\t\t\t\"patching_rect\" : [ " +
             std::to_string(i * 70) + ".0, 0.0, 60.0, 22.0 ]\n\t\t\t}\n\t\t}";
    t += " ],\n\t\t\"lines\" : [ ";
    for (int i = 0; i + 1 < n; i++)
        t += std::string(i ? "," : "") + "{\"patchline\":{\"source\":[\"obj-" + std::to_string(i) +
             "\",0],\"destination\":[\"obj-" + std::to_string(i + 1) + "\",0]}}";
    t += "],\n\t\t\"zoom\" : 1.0\n\t}\n}\n";
    return t;
}

std::string plain_text(int i)
{
    return "+ " + std::to_string(i);
}

// Backslashes, escaped quotes and brackets in texts of every length, so
// that they fall on every place of the cutting's 64-byte blocks.
std::string awkward_text(int i)
{
    static const char *const k_bits[] = {"\\\\", "\\\"", "[", "]", "{", "}", ",", "\\u00e9", "\xc3\xa9", "\\n"};
    std::string t(size_t(i % 67), 'a');
    for (int k = 0; k <= i % 4; k++)
        t += k_bits[(i + k) % 10];
    return t;
}

TEST(JsonReaderParts, PartsReadAsTheWholeText)
{
    jsonreader_initclass();
    jsonwriter_initclass();
    const long before = dictionary_instancecount();
    for (const std::string &text : {patcher(3, plain_text), patcher(200, plain_text), patcher(300, awkward_text)}) {
        const std::string whole = read_whole(text);
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(read_in_parts(text), whole);
        if (text.size() > 16384) {
            EXPECT_EQ(read_in_parts(text, {0, 4096, 3}), whole);
        }
    }
    // A subpatcher's own lists are read with the box that holds them.
    std::string nested = patcher(40, plain_text);
    nested.replace(nested.find("\"text\" : \"+ 7\""), 14,
                   "\"text\" : \"p\", \"patcher\" : { \"boxes\" : [ {\"box\":{\"id\":\"in\"}}, 1, [2, [3]] ] }");
    EXPECT_EQ(read_in_parts(nested), read_whole(nested));
    EXPECT_EQ(dictionary_instancecount(), before);
}

// The cutting reads what it must get right itself: strings and their
// escapes, the keys of the top two objects, and the bytes the reader skips.
// Members "k0" : 0, "k1" : 1, ... for the front of an object.
std::string many_keys(int n)
{
    std::string t;
    for (int i = 0; i < n; i++)
        t += "\"k" + std::to_string(i) + "\" : " + std::to_string(i) + ", ";
    return t;
}

TEST(JsonReaderParts, TextsItCannotSeeThroughAreLeftWhole)
{
    jsonreader_initclass();
    const long before = dictionary_instancecount();
    struct Case {
        const char *what;
        std::string text;
    };
    const Case cases[] = {
        {"a list at the top", "[" + patcher(20, plain_text) + "]"},
        {"a control byte in a string", patcher(20, [](int i) { return std::string(i == 9 ? "a\x01" : "a"); })},
        {"a line end in a string", patcher(20, [](int i) { return std::string(i == 9 ? "a\nb" : "a"); })},
        {"a skipped byte between tokens", patcher(20, plain_text).replace(20, 0, "\x02")},
        {"a key met twice", patcher(20, plain_text).replace(16, 0, "\"zoom\" : 2, \"zoom\" : 3, ")},
        {"an escaped key", patcher(20, plain_text).replace(16, 0, "\"zo\\u006fm\" : 2, ")},
        {"no list near the top", "{\"boxes\": [1, 2, 3, 4], \"a\": {\"b\": {\"c\": [1, 2, 3]}}}"},
        {"an empty element", patcher(20, plain_text).replace(patcher(20, plain_text).find("}, {"), 3, "}, , {")},
        {"an object of many keys", patcher(20, plain_text).replace(16, 0, many_keys(200))},
        {"an error in a piece", patcher(20, plain_text).replace(patcher(20, plain_text).rfind("\"obj-"), 1, "x")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read_in_parts(c.text), "") << c.what;
    EXPECT_EQ(dictionary_instancecount(), before);
}

// Texts a byte away from a patcher (bytes the layout turns on: quotes,
// backslashes, brackets, commas, blanks, control bytes): whatever the parts
// accept, the whole reading accepts too, as the same value.
TEST(JsonReaderParts, TextsOneByteFromAPatcherReadInPartsOnlyAsTheyReadWhole)
{
    jsonreader_initclass();
    jsonwriter_initclass();
    const long before = dictionary_instancecount();
    const std::string original = patcher(40, awkward_text);
    const char k_bytes[] = {'"', '\\', '[', ']', '{', '}', ',', ' ', '\n', '\x01', ':', 'x'};
    uint32_t seed = 12345;
    int read_in_parts_count = 0;
    for (int round = 0; round < 400; round++) {
        seed = seed * 1103515245u + 12345u;
        std::string text = original;
        const size_t at = (seed >> 8) % text.size();
        const char b = k_bytes[(seed >> 24) % sizeof k_bytes];
        if (seed & 1)
            text[at] = b;
        else
            text.insert(at, 1, b);
        t_jsonreader x{};
        JsonValue parts, whole;
        const bool in_parts = jsonreader_parse_inparts(&x, text.data(), (long)text.size(), &parts, k_many_pieces);
        t_jsonreader y{};
        const bool read_whole = jsonreader_parse_value(&y, text.data(), (long)text.size(), &whole);
        ASSERT_TRUE(read_whole || !in_parts) << "round " << round;
        if (in_parts) {
            read_in_parts_count++;
            ASSERT_EQ(written(parts), written(whole)) << "round " << round;
        } else if (read_whole) {
            written(whole);
        }
    }
    EXPECT_GT(read_in_parts_count, 100);   // most single bytes in a box's text change nothing of the layout
    EXPECT_EQ(dictionary_instancecount(), before);
}

TEST(JsonReaderParts, SmallTextsAndSingleThreadsAreReadWhole)
{
    jsonreader_initclass();
    const std::string text = patcher(100, plain_text);
    EXPECT_EQ(read_in_parts(text, {}), "");                   // shorter than the default least text
    EXPECT_EQ(read_in_parts(text, {0, 1, 0}), "");            // no readers to spare
    EXPECT_EQ(read_in_parts(text, {0, 1L << 30, 2}), "");     // no list long enough
}

// The reader's own entry reads a large document in parts with the same
// result and leaves a reader that reports no error.
TEST(JsonReaderParts, LargeDocumentsReadThroughTheReaderAreWhole)
{
    jsonreader_initclass();
    jsonwriter_initclass();
    const std::string text = patcher(6000, awkward_text);
    ASSERT_GT(text.size(), size_t(JsonParts{}.min_text));
    const std::string whole = read_whole(text);
    t_object *reader = jsonreader_new();
    t_atom result{};
    ASSERT_EQ(jsonreader_parse_len(reader, text.data(), (long)text.size(), &result), 0);
    char error[256];
    jsonreader_errorstring(reader, text.c_str(), error);
    EXPECT_STREQ(error, "error: none");
    t_object *w = jsonwriter_new();
    jsonwriter_writedictionary(w, (t_object *)atom_getobj(&result));
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    EXPECT_EQ(std::string(h ? *h : ""), whole);
    object_free(w);
    object_free((t_object *)atom_getobj(&result));
    object_free(reader);
}

} // namespace
