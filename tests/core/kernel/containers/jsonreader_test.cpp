// The JSON reader: values produced, its departures from published JSON,
// and the exact error texts with line and character positions.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "core/kernel/containers/dictionary_internal.h"
#include "core/kernel/kernel.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/string_object.h"

namespace {

// Feeds texts to a JSON reader and compares the values, error texts and dictionary counts that
// come back. The fixture gives each of its tests a fresh reader; parse() stores the text and
// leaves the value in result, and error(), dict() and array_atoms() then look at that last parse,
// so they must be called after it. The test owns the value in result, and TearDown frees what is
// still there. The HostileInputs tests further down stand outside the fixture: they make and free
// their own readers, writers and values.
class JsonReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        jsonreader_initclass();
        jsonreader_initclass();   // safe twice
        reader = jsonreader_new();
        ASSERT_NE(reader, nullptr);
    }
    void TearDown() override
    {
        // A test that frees the value itself must also reset result or fill it by another
        // successful parse, because an object pointer left here would be freed a second time.
        if (result.a_type == ATOMTYPE_OBJECT && result.a_w.w_obj)
            object_free(result.a_w.w_obj);
        object_free(reader);
    }
    // Returns 0 on success and -1 on failure. It releases nothing: a value already in result is
    // simply overwritten by the next success, so loops free it and reset result first. The length
    // is passed explicitly, which lets a text with a zero byte inside reach the reader whole.
    t_err parse(const std::string &text)
    {
        // The copy outlives the call, because error() has to hand the same text to the reader
        // again after the caller's temporary string is gone.
        last_text = text;
        return jsonreader_parse_len(reader, last_text.data(), (long)last_text.size(), &result);
    }
    std::string error()
    {
        // The buffer's size is not passed on, so the message has to fit 256 bytes by itself; the
        // excerpt test below checks that with a key of 300 characters.
        char buf[256];
        jsonreader_errorstring(reader, last_text.c_str(), buf);
        return buf;
    }
    // An unchecked cast, valid after a successful parse of a text whose outermost value is an
    // object.
    t_dictionary *dict() { return (t_dictionary *)result.a_w.w_obj; }
    static std::vector<t_symbol *> keys_in_order(t_dictionary *d)
    {
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(d, &n, &keys);
        // The symbol pointers are copied out before the key array is given back. Callers compare
        // them with gensym() results by pointer, which works because equal texts share one symbol.
        std::vector<t_symbol *> out(keys, keys + n);
        dictionary_freekeys(d, n, keys);
        return out;
    }
    // The vector holds copies of the atoms, but an object inside an atom is still the one held by
    // the array. Read strings and nested dictionaries before freeing result.
    std::vector<t_atom> array_atoms()
    {
        long ac = 0;
        t_atom *av = nullptr;
        EXPECT_EQ(object_classname(result.a_w.w_obj), gensym("atomarray"));
        atomarray_getatoms((t_atomarray *)result.a_w.w_obj, &ac, &av);
        return std::vector<t_atom>(av, av + ac);
    }
    static std::string string_of(const t_atom &a)
    {
        EXPECT_TRUE(atomisstring(&a));
        const char *t = string_getptr((t_string *)a.a_w.w_obj);
        // A null pointer becomes an empty text, since building a std::string from null is
        // undefined.
        return t ? t : "";
    }

    t_object *reader = nullptr;
    // Zeroed at the start, so TearDown finds nothing to free when no parse has succeeded.
    t_atom result{};
    std::string last_text;
};

// The character position is one more than the number of bytes consumed on the current line,
// including the byte that stopped the reader. "[1}" stops at its third byte and gives char=4;
// "{\"a\":1" simply runs out after six bytes and gives char=7. A tab counts as one character, and
// a run of blanks or line ends shows as a single blank in the excerpt, though the position counts
// its bytes.
TEST_F(JsonReader, ErrorTextsNameStateLineCharacterAndText)
{
    struct Case {
        const char *text;
        const char *expected;
    };
    // The wording depends on what stands directly before the wrong bracket. After a number with
    // nothing between, as in "{\"a\":1]", the bracket itself is called unexpected; with a line end
    // between them, the message asks for ',' or '}' and names the key instead.
    const Case cases[] = {
        {"{\"a\":1", "parsing number: line=1, char=7, text='...{\"a\":1'"},
        {"[1}", "'}' character unexpected: line=1, char=4, text='...[1}'"},
        {"{\"a\":1]", "']' character unexpected: line=1, char=8, text='...{\"a\":1]'"},
        {"{\"a\" 1}", "':' character expected after key: line=1, char=7, text='...{\"a\" 1'"},
        {"{\"a\":}", "value expected for key 'a': line=1, char=7, text='...{\"a\":}'"},
        {"[1,]", "value expected in array, possible extra comma or missing ']': line=1, char=5, text='...[1,]'"},
        {"{\"a\":1,}", "key expected, possible extra comma or missing '}': line=1, char=9, text='...{\"a\":1,}'"},
        {"{\"a\":1 \"b\":2}",
         "',' or '}' character expected after value for key 'a': line=1, char=9, text='...{\"a\":1 \"'"},
        {"[1 2]", "',' or ']' character expected in array: line=1, char=5, text='...[1 2'"},
        {"{}{}", "',' or ']' or '}' character expected: line=1, char=4, text='...{}{'"},
        {"[01]", "syntax error in array: line=1, char=4, text='...[01'"},
        {"[0e1]", "syntax error in array: line=1, char=4, text='...[0e'"},
        {"[1x]", "syntax error in array: line=1, char=4, text='...[1x'"},
        {"{\"a\":1x}", "syntax error in value for key 'a': line=1, char=8, text='...{\"a\":1x'"},
        {"\"x\"", "parsing object, possible missing initial '{' character: line=1, char=2, text='...\"'"},
        {"12", "parsing object, possible missing initial '{' character: line=1, char=2, text='...1'"},
        {"[tru]", "parsing boolean: line=1, char=6, text='...[tru]'"},
        {"[nul]", "parsing null: line=1, char=6, text='...[nul]'"},
        {"[\"\\u00zz\"]", "parsing unicode escape: line=1, char=8, text='...[\"\\u00z'"},
        {"{\"a\":\"x\ty\"}", "parsing string, possible missing quote: line=1, char=9, text='...{\"a\":\"x '"},
        {"{\"a\nb\":1}", "parsing key, possible missing quote: line=2, char=1, text='...{\"a '"},
        {"[1,\r\nx]", "value expected in array, possible extra comma or missing ']': line=2, char=2, text='...[1, x'"},
        {"[1,\r\n\r\n x]",
         "value expected in array, possible extra comma or missing ']': line=3, char=3, text='...[1, x'"},
        {"[1,\n\n x]", "value expected in array, possible extra comma or missing ']': line=3, char=3, text='...[1, x'"},
        // Runs of blanks longer than a machine word, and line ends among them.
        {"[1,\r\n\t\t\t\t\t\t\t\t\t\t x]",
         "value expected in array, possible extra comma or missing ']': line=2, char=13, text='...[1, x'"},
        {"{\"a\"\t\t\t\t\t\t\t\t\t:\n\t\t\t\t\t\t\t\t\t1\t\t\t\t\t\t\t\t\t2}",
         "',' or '}' character expected after value for key 'a': line=2, char=21, text='...{\"a\" : 1 2'"},
        // A value, then a closing bracket of the wrong kind: after a line
        // end, directly after a number or a text, and after a table.
        {"{\"a\":1\n]", "',' or '}' character expected after value for key 'a': line=2, char=2, text='...{\"a\":1 ]'"},
        {"[1\r\n}", "',' or ']' character expected in array: line=2, char=2, text='...[1 }'"},
        {"{\"a\":[1,2}", "'}' character unexpected: line=1, char=11, text='...{\"a\":[1,2}'"},
        {"[2147483648}", "'}' character unexpected: line=1, char=13, text='...[2147483648}'"},
        {"{\"k\":-0.5 ]", "',' or '}' character expected after value for key 'k': line=1, char=12, text='...{\"k\":-0.5 ]'"},
        {"[\"a\"}", "',' or ']' character expected in array: line=1, char=6, text='...[\"a\"}'"},
        {"{\"a\":\"b\"]", "',' or '}' character expected after value for key 'a': line=1, char=10, text='...{\"a\":\"b\"]'"},
        {"{\"a\":{}]", "',' or '}' character expected after value for key '<unknown>': line=1, char=9, text='...{\"a\":{}]'"},
        {"[{\"a\":1}}", "',' or ']' character expected in array: line=1, char=10, text='...[{\"a\":1}}'"},
        // Numbers the table cannot complete.
        {"[1.e]", "syntax error in array: line=1, char=6, text='...[1.e]'"},
        {"[-]", "syntax error in array: line=1, char=4, text='...[-]'"},
        {"[1e+]", "syntax error in array: line=1, char=6, text='...[1e+]'"},
    };
    for (const Case &c : cases) {
        // All these texts fail, so result must keep the type it had before the call. A reader that
        // wrote a half-built value into it would show here.
        t_atom before = result;
        EXPECT_EQ(parse(c.text), -1) << c.text;
        EXPECT_EQ(error(), c.expected) << c.text;
        EXPECT_EQ(result.a_type, before.a_type) << "result untouched on failure: " << c.text;
    }
}

// The key is longer than the whole message buffer, so both the key name and the excerpt have to be
// shortened. rfind(..., 0) == 0 tests that the message starts with the given words.
TEST_F(JsonReader, ErrorExcerptKeepsTheLast64BytesAndFitsTheBuffer)
{
    std::string key(300, 'k');
    std::string text = "{\"" + key + "\":}";
    ASSERT_EQ(parse(text), -1);
    std::string e = error();
    EXPECT_LT(e.size(), 256u);
    EXPECT_EQ(e.rfind("value expected for key 'kkk", 0), 0u);

    // The reader consumes 2 + 100 + 1 + 1 + 1 = 105 bytes up to and including the x, hence
    // char=106. The 64 bytes before the x are 62 letters, the closing quote and the blank.
    std::string pad(100, 'a');
    ASSERT_EQ(parse("[\"" + pad + "\" x]"), -1);
    // 64 bytes before the stop and the byte at it.
    EXPECT_EQ(error(), "',' or ']' character expected in array: line=1, char=106, text='..." + std::string(62, 'a') +
                           "\" x'");
}

TEST_F(JsonReader, SuccessfulParseReportsNoError)
{
    ASSERT_EQ(parse("{}"), 0);
    EXPECT_EQ(error(), "error: none");
}

// The second "b" does not take over the place of the first: the old entry goes and the new one is
// appended, so four pairs give three keys in the order a, c, b. The value changes kind as well,
// from the float 2.5 to the long 7.
TEST_F(JsonReader, ObjectsKeepTextOrderAndLastDuplicateWins)
{
    ASSERT_EQ(parse("{\"a\":1,\"b\":2.5,\"c\":\"x\",\"b\":7}"), 0);
    ASSERT_EQ(object_classname(result.a_w.w_obj), gensym("dictionary"));
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(dict(), &n, &keys);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(keys[0], gensym("a"));
    EXPECT_EQ(keys[1], gensym("c"));
    EXPECT_EQ(keys[2], gensym("b"));
    dictionary_freekeys(dict(), n, keys);
    t_atom a;
    dictionary_getatom(dict(), gensym("a"), &a);
    EXPECT_EQ(a.a_type, ATOMTYPE_LONG);
    EXPECT_TRUE(dictionary_entryisstring(dict(), gensym("c")));
    t_atom_long b = 0;
    dictionary_getlong(dict(), gensym("b"), &b);
    EXPECT_EQ(b, 7);
}

// A repeated key is found whatever the object's size and wherever the
// repetition stands; the last value wins and goes last. Every other value
// is a text, which stays readable in tables of every size.
TEST_F(JsonReader, RepeatedKeysAreFoundInObjectsOfEverySize)
{
    struct Case {
        int keys;     // distinct keys k0 ... k(keys-1), in order
        int repeat;   // then k(repeat) again
    };
    // The cases vary both the size and the place of the repeated key: first, last and in between,
    // with sizes on both sides of 16. An odd repeated key, such as 15 or 4321, also turns from a
    // text into a number.
    for (const Case c : {Case{2, 0}, Case{16, 15}, Case{17, 3}, Case{40, 39}, Case{40, 0}, Case{5000, 4321}}) {
        std::string text = "{";
        for (int i = 0; i < c.keys; i++)
            text += "\"k" + std::to_string(i) + "\":" + (i % 2 ? "\"v" + std::to_string(i) + "\"" : std::to_string(i)) + ",";
        // No key has a negative value at first, so reading -1 back proves that the repetition
        // replaced the old value.
        text += "\"k" + std::to_string(c.repeat) + "\":-1}";
        ASSERT_EQ(parse(text), 0) << text;
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(dict(), &n, &keys);
        ASSERT_EQ(n, c.keys) << text;
        EXPECT_EQ(keys[n - 1], gensym(("k" + std::to_string(c.repeat)).c_str())) << text;
        dictionary_freekeys(dict(), n, keys);
        t_atom_long v = 0;
        dictionary_getlong(dict(), gensym(("k" + std::to_string(c.repeat)).c_str()), &v);
        EXPECT_EQ(v, -1) << text;
        // k1 is odd and therefore holds the text "v1". No case may repeat key 1, or this check
        // would meet -1 instead.
        const char *odd = nullptr;
        dictionary_getstring(dict(), gensym("k1"), &odd);
        EXPECT_STREQ(odd, "v1") << text;
        // The value is freed here because the next parse would overwrite the pointer. The reset
        // matters when that parse fails: result would otherwise still point at the freed object
        // when TearDown runs.
        object_free(result.a_w.w_obj);
        result = t_atom{};
    }
}

// A document of megabytes fills chunks large enough to be mappings of
// their own: every box is still there, and the dictionary goes with them.
TEST_F(JsonReader, LargeDocumentsKeepEveryValue)
{
    constexpr int boxes = 30000;
    std::string text = "{\"boxes\": [";
    for (int i = 0; i < boxes; i++)
        text += std::string(i ? "," : "") + "{\"box\": {\"id\": \"obj-" + std::to_string(i) +
                "\", \"text\": \"+ " + std::to_string(i) + "\", \"rect\": [1.0, 2.0, 60.0, 22.0]}}";
    text += "]}";
    // Guards the premise of the test. A box takes about 79 bytes, so 30000 of them make roughly
    // 2.4 million, above the limit of 2097152. With fewer or shorter boxes the test would no
    // longer exercise a document of this size.
    ASSERT_GT(text.size(), size_t(2) << 20);
    ASSERT_EQ(parse(text), 0);
    long n = 0;
    t_atom *boxes_out = nullptr;
    ASSERT_EQ(dictionary_getatoms(dict(), gensym("boxes"), &n, &boxes_out), ERR_NONE);
    ASSERT_EQ(n, boxes);
    for (int i : {0, boxes / 2, boxes - 1}) {
        auto *outer = (t_object *)atom_getobj(boxes_out + i);
        t_object *box = nullptr;
        ASSERT_EQ(dictionary_getdictionary((t_dictionary *)outer, gensym("box"), &box), ERR_NONE);
        const char *id = nullptr;
        dictionary_getstring((t_dictionary *)box, gensym("id"), &id);
        EXPECT_STREQ(id, ("obj-" + std::to_string(i)).c_str());
    }
}

// Keys first met inside nested tables, and met again in later ones: each
// table keeps its own keys, and an error names the last key read even
// when a table inside its object closed after it.
TEST_F(JsonReader, KeysOfNestedTablesStayWithTheirTables)
{
    // "id" is repeated with a complete nested table between its two occurrences, and "box", "id"
    // and "x" come back in other tables. A reader that looked for repetitions across tables, or
    // lost its place when "rect" closed, would mix up these entries.
    ASSERT_EQ(parse("{\"box\":{\"id\":\"obj-1\",\"rect\":{\"x\":1,\"y\":2},\"id\":\"obj-2\"},"
                    "\"line\":{\"x\":3,\"box\":{\"id\":4}},\"z\":5}"),
              0);
    t_dictionary *box = nullptr, *rect = nullptr, *line = nullptr, *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(dict(), gensym("box"), (t_object **)&box), ERR_NONE);
    ASSERT_EQ(dictionary_getdictionary(box, gensym("rect"), (t_object **)&rect), ERR_NONE);
    ASSERT_EQ(dictionary_getdictionary(dict(), gensym("line"), (t_object **)&line), ERR_NONE);
    ASSERT_EQ(dictionary_getdictionary(line, gensym("box"), (t_object **)&inner), ERR_NONE);
    // "id" stood before "rect" at first; its repetition moved it behind.
    EXPECT_EQ(keys_in_order(box), (std::vector<t_symbol *>{gensym("rect"), gensym("id")}));
    const char *id = nullptr;
    dictionary_getstring(box, gensym("id"), &id);
    EXPECT_STREQ(id, "obj-2");
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(rect, gensym("y"), &v), ERR_NONE);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(dictionary_getlong(line, gensym("x"), &v), ERR_NONE);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(dictionary_getlong(inner, gensym("id"), &v), ERR_NONE);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(dictionary_getentrycount(dict()), 3);
    EXPECT_EQ(dictionary_getlong(dict(), gensym("z"), &v), ERR_NONE);
    EXPECT_EQ(v, 5);

    // This parse and the next fail and leave result alone, so the document read above is still the
    // one TearDown frees.
    ASSERT_EQ(parse("{\"first\":{\"in\":1},\"after_inner\":}"), -1);
    EXPECT_EQ(error().rfind("value expected for key 'after_inner'", 0), 0u) << error();
    // The message names "in", the key read last, although the stray 2 follows the value of
    // "outer".
    ASSERT_EQ(parse("{\"outer\":{\"in\":1} 2}"), -1);
    EXPECT_EQ(error().rfind("',' or '}' character expected after value for key 'in'", 0), 0u) << error();
}

TEST_F(JsonReader, EmptyContainersAndWhiteSpace)
{
    // White space is accepted before, inside and after the document. Anything else after the
    // closing bracket is refused, as "{}{}" among the error cases shows.
    for (const char *text : {"{}", "{ }", " \t\r\n{}\n"}) {
        ASSERT_EQ(parse(text), 0) << text;
        EXPECT_EQ(dictionary_getentrycount(dict()), 0);
        object_free(result.a_w.w_obj);
        result = t_atom{};
    }
    for (const char *text : {"[]", "[ ]"}) {
        ASSERT_EQ(parse(text), 0) << text;
        EXPECT_TRUE(array_atoms().empty());
        object_free(result.a_w.w_obj);
        result = t_atom{};
    }
}

// In an array these three words are read and dropped, so later elements move up: five written
// values give two atoms, and the 2 is found at index 1. Under a key the entry stays, so the key
// can still be found and counted.
TEST_F(JsonReader, TrueFalseNullLeaveNoElementButANoneValueUnderAKey)
{
    ASSERT_EQ(parse("[1, true, null, false, 2]"), 0);
    auto atoms = array_atoms();
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[0].a_w.w_long, 1);
    EXPECT_EQ(atoms[1].a_w.w_long, 2);
    object_free(result.a_w.w_obj);
    ASSERT_EQ(parse("{\"k\":null,\"t\":true}"), 0);
    t_atom k;
    ASSERT_EQ(dictionary_getatom(dict(), gensym("k"), &k), 0);
    EXPECT_EQ(k.a_type, ATOMTYPE_NONE);
    EXPECT_EQ(dictionary_getentrycount(dict()), 2);
}

TEST_F(JsonReader, NumbersReadAsLongsOrFloatsAndOutOfRangeValuesStayNumbers)
{
    // A point or an exponent makes a float, so "1." and "1e3" are floats although their values are
    // whole. Whole numbers stay longs within the signed 32-bit range and become floats one step
    // beyond it. Values too large for a float, 1e39 and -1e400, stop at the largest finite float
    // instead of becoming infinite.
    ASSERT_EQ(parse("[0, -0, 12, 1., 0.5, 1e3, -2E-2, 2147483647, -2147483648, 2147483648, -2147483649, "
                    "99999999999999999999, 1e39, -1e400]"),
              0);
    auto a = array_atoms();
    ASSERT_EQ(a.size(), 14u);
    struct Expect {
        short type;
        double value;
    };
    const Expect expected[] = {{ATOMTYPE_LONG, 0},          {ATOMTYPE_LONG, 0},
                               {ATOMTYPE_LONG, 12},         {ATOMTYPE_FLOAT, 1},
                               {ATOMTYPE_FLOAT, 0.5},       {ATOMTYPE_FLOAT, 1000},
                               {ATOMTYPE_FLOAT, -0.02f},    {ATOMTYPE_LONG, 2147483647},
                               {ATOMTYPE_LONG, -2147483648.0}, {ATOMTYPE_FLOAT, 2147483648.0},
                               {ATOMTYPE_FLOAT, -2147483649.0}, {ATOMTYPE_FLOAT, 1e20},
                               {ATOMTYPE_FLOAT, FLT_MAX},        {ATOMTYPE_FLOAT, -FLT_MAX}};
    for (size_t i = 0; i < a.size(); i++) {
        // The type check carries the weight at the range limits. As floats, -2147483649 and
        // -2147483648 round to the same value, so the comparison below could not tell a float from
        // a wrapped or clipped long.
        EXPECT_EQ(a[i].a_type, expected[i].type) << i;
        double v = a[i].a_type == ATOMTYPE_LONG ? a[i].a_w.w_long : a[i].a_w.w_float;
        EXPECT_FLOAT_EQ((float)v, (float)expected[i].value) << i;
    }
}

TEST_F(JsonReader, SeparatorAndDollarStringsBecomeTheirAtoms)
{
    ASSERT_EQ(parse("[\";\", \",\", \"$1\", \"$1a\", \"$10\", \"$12\", \"\\u003b\", \"$\"]"), 0);
    auto a = array_atoms();
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[0].a_type, ATOMTYPE_SEMI);
    EXPECT_EQ(a[1].a_type, ATOMTYPE_COMMA);
    EXPECT_EQ(a[2].a_type, ATOMTYPE_DOLLAR);
    EXPECT_EQ(a[2].a_w.w_long, 1);
    EXPECT_EQ(a[3].a_type, ATOMTYPE_DOLLSYM);
    EXPECT_EQ(a[3].a_w.w_sym, gensym("1a"));
    EXPECT_EQ(a[4].a_type, ATOMTYPE_DOLLSYM);
    EXPECT_EQ(a[4].a_w.w_sym, gensym("10"));
    EXPECT_EQ(string_of(a[5]), "$12");
    EXPECT_EQ(string_of(a[6]), ";");
    EXPECT_EQ(string_of(a[7]), "$");
}

TEST_F(JsonReader, KeysAreAlwaysSymbolsOfTheirText)
{
    ASSERT_EQ(parse("{\";\":1,\"$1\":2,\"\\u0041\":3}"), 0);
    EXPECT_TRUE(dictionary_hasentry(dict(), gensym(";")));
    EXPECT_TRUE(dictionary_hasentry(dict(), gensym("$1")));
    EXPECT_TRUE(dictionary_hasentry(dict(), gensym("A")));
    // The empty key, first in the document, also when the document ends
    // right after it (the error then names it).
    ASSERT_EQ(parse("{\"\":1}"), 0);
    EXPECT_TRUE(dictionary_hasentry(dict(), gensym("")));
    for (const char *cut : {"{\"\":", "{\"\":\":b{\"a[{\"c\":[[],}\r\n"})
        EXPECT_EQ(parse(cut), -1) << cut;
}

TEST_F(JsonReader, EscapesDecodeToUtf8AndSurrogatePairsToOneCharacter)
{
    // The pair d83d, de00 combines to 0x10000 + (0x3d << 10) + 0x200 = 0x1f600, which takes four
    // bytes in UTF-8. Encoding each half by itself would give six. The literal is split after \x01
    // because the b would otherwise count as a further hex digit.
    ASSERT_EQ(parse("[\"\\u00e9\", \"\\u20ac\", \"\\ud83d\\ude00\", \"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\", "
                    "\"\\ud83dx\", \"a\x01" "b\"]"),
              0);
    auto a = array_atoms();
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(string_of(a[0]), "\xC3\xA9");
    EXPECT_EQ(string_of(a[1]), "\xE2\x82\xAC");
    EXPECT_EQ(string_of(a[2]), "\xF0\x9F\x98\x80");
    EXPECT_EQ(string_of(a[3]), "a\"b\\c/d\b\f\n\r\t");
    EXPECT_EQ(string_of(a[4]), "\xED\xA0\xBDx");   // a lone half stays as it was
    EXPECT_EQ(string_of(a[5]), "ab");             // control bytes are skipped
}

TEST_F(JsonReader, SkippedControlBytesInsideAnEscapeDoNotChangeIt)
{
    // The four hex digits are collected across the two skipped bytes, giving 00e9. The literal is
    // split before "e9" for the same reason as above: C++ hex escapes take as many digits as
    // follow.
    ASSERT_EQ(parse("[\"\\u00\x12\x12" "e9\"]"), 0);
    EXPECT_EQ(string_of(array_atoms()[0]), "\xC3\xA9");
}

TEST_F(JsonReader, SkippedControlBytesInsideANumberDoNotEndIt)
{
    // Without the skipped bytes the elements read 200, -1.5e1 and 7. The bytes stand between
    // digits, around the point, after the exponent letter and after the last digit, so each stage
    // of number reading has to pass over them.
    ASSERT_EQ(parse("[2\x1e" "00, -1\x01.\x02" "5e\x03" "1, 7\x1f]"), 0);
    auto a = array_atoms();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].a_type, ATOMTYPE_LONG);
    EXPECT_EQ(a[0].a_w.w_long, 200);
    EXPECT_EQ(a[1].a_type, ATOMTYPE_FLOAT);
    EXPECT_FLOAT_EQ((float)a[1].a_w.w_float, -15.0f);
    EXPECT_EQ(a[2].a_w.w_long, 7);
}

// Texts of every length up to a few machine words, each ended by one kind
// of byte that is not taken as it stands, as values and as keys.
TEST_F(JsonReader, TextsOfEveryLengthEndAtTheirFirstSpecialByte)
{
    struct Case {
        const char *json;
        const char *read;
    };
    const Case endings[] = {
        {"", ""},                       // the closing quote
        {"\\\"", "\""},                  // an escape
        {"\\u00e9", "\xC3\xA9"},
        {"\x01", ""},                    // a control byte, skipped
        {"\xC2\xA0", "\xC2\xA0"},        // 0xA0 within a UTF-8 sequence
    };
    // Lengths 0 to 40 span five 8-byte words, so the special byte falls at each offset within a
    // word, including the first and last byte. Code that scans several bytes at a time tends to go
    // wrong at exactly these borders.
    for (int length = 0; length <= 40; length++) {
        for (const Case &e : endings) {
            const std::string plain(length, 'x');
            // The closing y shows that reading goes on correctly after the special byte, with
            // nothing lost or doubled.
            const std::string json = plain + e.json + "y";
            const std::string read = plain + e.read + "y";
            // One document carries the same text as an array element, as a key and as the value
            // under that key, so the three must decode alike.
            ASSERT_EQ(parse("[\"" + json + "\", {\"" + json + "\":\"" + json + "\"}]"), 0) << json;
            auto a = array_atoms();
            ASSERT_EQ(a.size(), 2u);
            EXPECT_EQ(string_of(a[0]), read);
            const char *value = nullptr;
            EXPECT_EQ(dictionary_getstring((t_dictionary *)a[1].a_w.w_obj, gensym(read.c_str()), &value), ERR_NONE)
                << json;
            EXPECT_EQ(std::string(value ? value : ""), read);
            object_free(result.a_w.w_obj);
            result = t_atom{};
        }
        // A lone 0xA0 is white space, which no text may hold.
        const std::string stray = "[\"" + std::string(length, 'x') + "\xA0\"]";
        // The bracket, the quote, the letters and the stray byte are length + 3 consumed bytes,
        // which puts the position at length + 4.
        ASSERT_EQ(parse(stray), -1);
        EXPECT_EQ(error().rfind("parsing string, possible missing quote: line=1, char=" + std::to_string(length + 4) + ",", 0), 0u)
            << error();
    }
}

// Short keys are told apart by their own bytes only, whatever follows
// them in the text, also when the text ends a few bytes after them.
TEST_F(JsonReader, ShortKeysAreTheirOwnWhateverFollowsThem)
{
    // Keys of one length differ in their last byte.
    const std::vector<std::string> keys = {"",       "a",       "b",        "ab",       "ac",      "abc",
                                           "abcd",   "abcde",   "abcdef",   "abcdefg",  "abcdefz", "abcdefgh",
                                           "abcdefgz", "abcdefghi"};
    const int n = (int)keys.size();
    std::string text = "{";
    for (int i = 0; i < n; i++)
        text += "\"" + keys[i] + "\":" + std::to_string(i) + ",";
    text += "\"in\":{";
    // The inner object repeats the keys in reverse and with a blank before the colon, so other
    // bytes follow each key than in the outer one. The values start at 100, so an entry that
    // landed in the wrong table shows by its number.
    for (int i = n - 1; i >= 0; i--)
        text += "\"" + keys[i] + "\" :" + std::to_string(100 + i) + (i ? "," : "");
    text += "}}";
    ASSERT_EQ(parse(text), 0);
    t_dictionary *in = nullptr;
    ASSERT_EQ(dictionary_getdictionary(dict(), gensym("in"), (t_object **)&in), ERR_NONE);
    // The outer object has one entry more than the list, the key "in" itself.
    EXPECT_EQ(dictionary_getentrycount(dict()), n + 1);
    EXPECT_EQ(dictionary_getentrycount(in), n);
    for (int i = 0; i < n; i++) {
        t_atom_long outer = -1, inner = -1;
        EXPECT_EQ(dictionary_getlong(dict(), gensym(keys[i].c_str()), &outer), ERR_NONE) << keys[i];
        EXPECT_EQ(dictionary_getlong(in, gensym(keys[i].c_str()), &inner), ERR_NONE) << keys[i];
        EXPECT_EQ(outer, i) << keys[i];
        EXPECT_EQ(inner, 100 + i) << keys[i];
    }
    // In these texts the second occurrence of the key stands a few bytes before the end: after
    // "ab" come its closing quote and four more bytes. Looking at a full word from the start of
    // the key would reach past the text.
    for (const char *tail : {"{\"ab\":{\"ab\":1}}", "{\"\":{\"\":2}}", "{\"abcdefg\":{\"abcdefg\":3}}"}) {
        // On the first turn this frees the large document above, so the dictionary in must not be
        // used from here on.
        object_free(result.a_w.w_obj);
        result = t_atom{};
        ASSERT_EQ(parse(tail), 0) << tail;
        auto key = keys_in_order(dict());
        ASSERT_EQ(key.size(), 1u);
        t_dictionary *inside = nullptr;
        ASSERT_EQ(dictionary_getdictionary(dict(), key[0], (t_object **)&inside), ERR_NONE) << tail;
        // Both levels must yield the same symbol pointer, not merely the same characters.
        EXPECT_EQ(keys_in_order(inside), key) << tail;
    }
}

// A number reads the same whatever ends it: a separator, a bracket, a
// blank or a line end, in an array or under a key.
TEST_F(JsonReader, NumbersReadTheSameWhateverEndsThem)
{
    const char *numbers[] = {"0",          "-0",        "7",          "-7",        "2147483647", "-2147483648",
                             "2147483648", "-2147483649", "12345678901", "-1234567890", "1.",         "-0.0",
                             "0.5",        "-0.25",     "1234567.",   "123456.7",  "-123456.7",  "12345678.",
                             "0.1234567",  "30.5",      "1.5e-3",     "1E2",       "1e+2",       "3.4028235e38"};
    const char *layouts[] = {"[N]", "[N,0]", "[N ]", "[N\r\n]", "[N\t,0]", "[ N ,0]",
                             "{\"k\":N}", "{\"k\":N,\"z\":0}", "{\"k\":N\n}", "{\"k\" : N }"};
    for (const char *n : numbers) {
        const std::string number = n;
        // The expected kind follows from the spelling alone: a point or an exponent means float,
        // anything else is judged by its range. "-0" thus counts as the long 0, and "-0.0" as a
        // float with its sign.
        const bool integer = number.find_first_of(".eE") == std::string::npos;
        long long whole = integer ? std::stoll(number) : 0;
        const bool is_long = integer && whole >= INT32_MIN && whole <= INT32_MAX;
        float expected = 0;
        // from_chars gives the float nearest to the text and ignores the locale. The comparison
        // below is exact, so a reader that rounded twice on the way could fail on a digit string
        // that lies close to the middle between two floats.
        std::from_chars(number.data(), number.data() + number.size(), expected);
        for (const char *layout : layouts) {
            std::string text = layout;
            // Replaces the first capital N, so a layout must contain exactly one.
            text.replace(text.find('N'), 1, number);
            ASSERT_EQ(parse(text), 0) << text;
            t_atom a{};
            if (text[0] == '[')
                a = array_atoms()[0];
            else
                ASSERT_EQ(dictionary_getatom(dict(), gensym("k"), &a), ERR_NONE) << text;
            if (is_long) {
                EXPECT_EQ(a.a_type, ATOMTYPE_LONG) << text;
                EXPECT_EQ(a.a_w.w_long, whole) << text;
            } else {
                EXPECT_EQ(a.a_type, ATOMTYPE_FLOAT) << text;
                EXPECT_EQ((float)a.a_w.w_float, expected) << text;
                // Zero and minus zero compare equal, so the sign needs a check of its own for
                // "-0.0".
                EXPECT_EQ(std::signbit((float)a.a_w.w_float), std::signbit(expected)) << text;
            }
            object_free(result.a_w.w_obj);
            result = t_atom{};
        }
    }
}

TEST_F(JsonReader, ByteA0IsWhiteSpaceOnlyOutsideUtf8Sequences)
{
    // The first 0xA0 stands alone before the 1 and is passed over as a blank. The other two are
    // the last bytes of a two-byte and a three-byte sequence, and must stay part of their texts.
    ASSERT_EQ(parse("[\xA0" "1,\"\xC2\xA0\",\"\xE2\x82\xA0\"]"), 0);
    auto a = array_atoms();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].a_w.w_long, 1);
    EXPECT_EQ(string_of(a[1]), "\xC2\xA0");
    EXPECT_EQ(string_of(a[2]), "\xE2\x82\xA0");
}

TEST_F(JsonReader, NestedValuesAndFailedParsesLeaveNoDictionaries)
{
    // Counts are compared with this starting number, since other dictionaries may exist in the
    // process.
    long before = dictionary_instancecount();
    ASSERT_EQ(parse("{\"a\":[1,{\"b\":[\"x\",{}]}],\"c\":{\"d\":\"e\"}}"), 0);
    // Four objects are in the text: the outer one, the one in the array, the empty one under "b"
    // and the one under "c".
    EXPECT_EQ(dictionary_instancecount(), before + 4);
    t_object *c = nullptr;
    ASSERT_EQ(dictionary_getdictionary(dict(), gensym("c"), &c), 0);
    object_free(result.a_w.w_obj);
    result = t_atom{};
    EXPECT_EQ(dictionary_instancecount(), before);
    // The first text lacks its last brace, the second has one too many and the third ends after a
    // comma. In each the reader has already built dictionaries when it fails, and it has to give
    // them back itself, as the caller receives no value.
    for (const char *bad : {"{\"a\":[1,{\"b\":[\"x\",{}]}],\"c\":{\"d\":\"e\"}", "{\"a\":{\"b\":{}}}}", "[{},{},"})
        EXPECT_EQ(parse(bad), -1) << bad;
    EXPECT_EQ(dictionary_instancecount(), before);
}

TEST_F(JsonReader, LengthBoundsTheTextAndAZeroByteEndsIt)
{
    // With length 3 the reader must stop after "[1]": one byte further stands an x that would make
    // the parse fail, and no zero byte marks the end of the array.
    const char text[] = {'[', '1', ']', 'x', 'x'};   // no terminator
    ASSERT_EQ(jsonreader_parse_len(reader, text, 3, &result), 0);
    object_free(result.a_w.w_obj);
    result = t_atom{};
    // The explicit count of 11 keeps the zero byte and what follows it in the string; without it
    // the constructor would stop at the zero. The parse succeeds although "garbage" lies within
    // the given length.
    std::string with_zero("[1]\0garbage", 11);
    EXPECT_EQ(parse(with_zero), 0);
    EXPECT_EQ(jsonreader_parse(nullptr, "{}", &result), -1);
    EXPECT_EQ(jsonreader_parse(reader, nullptr, &result), -1);
    EXPECT_EQ(jsonreader_parse(reader, "{}", nullptr), -1);
}

TEST_F(JsonReader, ReaderMadeByNameAndReusable)
{
    t_object *r = (t_object *)object_new(gensym("nobox"), gensym("jsonreader"));
    ASSERT_NE(r, nullptr);
    t_atom out{};
    // The first text fails while its array is still open. The second parse with the same reader
    // succeeds, so nothing of the broken one may carry over.
    EXPECT_EQ(jsonreader_parse(r, "[1", &out), -1);
    EXPECT_EQ(jsonreader_parse(r, "[1]", &out), 0);
    object_free(out.a_w.w_obj);
    object_free(r);
}

TEST_F(JsonReader, SkipSectionFindsTheClosingBracket)
{
    // The first closing brace stands inside a quoted key and must not count. The result points
    // just past the matching bracket; it is null when the text starts with the other kind of
    // bracket or ends before the section is closed.
    const char *obj = "{\"a\":{\"}\":1}} tail";
    EXPECT_STREQ(json_skipobject(obj), " tail");
    EXPECT_STREQ(json_skiparray("[1,[2]],x"), ",x");
    EXPECT_EQ(json_skipobject("[1]"), nullptr);
    EXPECT_EQ(json_skiparray("[1,[2]"), nullptr);
}

// ---- hostile inputs ----

std::string repeat(const std::string &piece, long n)
{
    std::string out;
    // Room for the whole result is taken at once. n must not be negative, because the cast would
    // turn it into a huge size.
    out.reserve(piece.size() * (size_t)n);
    for (long i = 0; i < n; i++)
        out += piece;
    return out;
}

// Documents nested 100,000 deep: refused when unclosed, read, written and
// freed when valid, with no recursion that could exhaust the stack.
TEST(HostileInputs, DeepNestingNeverExhaustsTheStack)
{
    const long depth = 100000;
    struct Case {
        std::string text;
        bool valid;
    };
    // The third text closes only half of its brackets. The last alternates arrays and objects,
    // which makes 200000 levels from 100000 repetitions.
    const Case cases[] = {
        {repeat("[", depth), false},
        {repeat("{\"a\":", depth), false},
        {repeat("[", depth) + repeat("]", depth / 2), false},
        {repeat("[", depth) + "1" + repeat("]", depth), true},
        {repeat("{\"a\":", depth) + "{}" + repeat("}", depth), true},
        {repeat("[{\"k\":", depth) + "\"x\"" + repeat("}]", depth), true},
    };
    t_object *reader = jsonreader_new();
    for (const Case &c : cases) {
        long before = dictionary_instancecount();
        t_atom value{};
        ASSERT_EQ(jsonreader_parse_len(reader, c.text.data(), (long)c.text.size(), &value), c.valid ? 0 : -1)
            << c.text.substr(0, 20);
        if (!c.valid) {
            EXPECT_EQ(dictionary_instancecount(), before);
            continue;
        }
        t_object *writer = jsonwriter_new();
        EXPECT_EQ(jsonwriter_writeatom(writer, &value), 0);
        t_handle h = nullptr;
        jsonwriter_getoutput(writer, &h);
        // The writer puts blanks inside the brackets, so a complete output is longer than the
        // compact input. An output cut short at some depth would fail this.
        EXPECT_GT(strlen(*h), c.text.size());
        object_free(writer);
        object_free(value.a_w.w_obj);
        EXPECT_EQ(dictionary_instancecount(), before);
    }
    object_free(reader);
}

// Every cut of a document is refused where it ends, its line and
// character counted as the text runs (a line end of CR LF is one), and
// leaves no dictionary behind.
TEST(HostileInputs, EveryCutOfADocumentIsRefusedWhereItEnds)
{
    const std::string document = "{\"patcher\" : {\r\n\t\t\"rect\" : [ 34.0, -87, 1e3, \"x\" ],\n"
                                 "\t\t\"text\" : \"a\\\"b\\u00e9\",\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
                                 "\t\t\"\" : { \"x\" : [] , \"y\":{}, \"z\" : [ { \"k\" : true } ] }\n}}";
    t_object *reader = jsonreader_new();
    long before = dictionary_instancecount();
    // The loop stops short of the full document. Since its last byte is the brace that closes the
    // outer object, none of the shorter texts is complete, and cut 0 tests the empty text.
    for (size_t cut = 0; cut < document.size(); cut++) {
        const std::string text = document.substr(0, cut);
        t_atom value{};
        ASSERT_EQ(jsonreader_parse_len(reader, text.data(), (long)text.size(), &value), -1) << text;
        EXPECT_EQ(dictionary_instancecount(), before) << text;
        long line = 1, line_start = 0;
        for (size_t i = 0; i < cut; i++) {
            if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')))
                line++;
            if (text[i] == '\r' || text[i] == '\n')
                line_start = (long)i + 1;
        }
        char buf[256];
        jsonreader_errorstring(reader, text.c_str(), buf);
        // The whole cut text has been consumed when the error arises, so the column is its length
        // past the line start, plus one. The closing comma keeps char=1 from matching char=12.
        const std::string where = ": line=" + std::to_string(line) + ", char=" + std::to_string((long)cut - line_start + 1) + ",";
        EXPECT_NE(std::string(buf).find(where), std::string::npos) << buf << " for " << cut;
    }
    t_atom value{};
    // The full document must parse, or the refusals above would prove nothing.
    ASSERT_EQ(jsonreader_parse_len(reader, document.data(), (long)document.size(), &value), 0);
    object_free(value.a_w.w_obj);
    object_free(reader);
}

// A \u0000 escape would cut a text short, so that two different keys
// met as one and a value was lost: it is refused.
TEST(HostileInputs, ZeroEscapeIsRefusedNotCutShort)
{
    struct Case {
        const char *text;
        const char *error;
    };
    // The error arises with the fourth zero, once the value of the escape is known: nine bytes are
    // consumed in both texts, hence char=10.
    const Case cases[] = {
        {"{\"a\\u0000b\":1,\"a\\u0000c\":2}", "parsing unicode escape: line=1, char=10, text='...{\"a\\u0000'"},
        {"[\"x\\u0000y\"]", "parsing unicode escape: line=1, char=10, text='...[\"x\\u0000'"},
    };
    t_object *reader = jsonreader_new();
    for (const Case &c : cases) {
        t_atom value{};
        EXPECT_EQ(jsonreader_parse(reader, c.text, &value), -1) << c.text;
        char buf[256];
        jsonreader_errorstring(reader, c.text, buf);
        EXPECT_STREQ(buf, c.error);
    }
    object_free(reader);
}

// Reading an object of many keys takes time linear in their number: its
// index grows with the entries instead of staying at a fixed size.
TEST(HostileInputs, ManyKeysKeepLookupsShort)
{
    const long count = 100000;
    std::string text = "{";
    for (long i = 0; i < count; i++)
        text += (i ? ",\"" : "\"") + std::to_string(i) + "_k\":" + std::to_string(i);
    text += "}";
    t_object *reader = jsonreader_new();
    t_atom value{};
    ASSERT_EQ(jsonreader_parse_len(reader, text.data(), (long)text.size(), &value), 0);
    auto *d = (t_dictionary *)value.a_w.w_obj;
    EXPECT_EQ(dictionary_getentrycount(d), count);
    // Samples 101 of the keys, from 0 to 99700, instead of looking up all of them.
    for (long i = 0; i < count; i += 997) {
        t_atom_long v = -1;
        ASSERT_EQ(dictionary_getlong(d, gensym((std::to_string(i) + "_k").c_str()), &v), 0);
        EXPECT_EQ(v, i);
    }
    // Checks the size of the index rather than measuring time, which would vary between machines.
    // mask + 1 is taken as the number of slots: 100000 keys need at least 200000. This reaches
    // into the dictionary's internals, so a change to the index layout has to change this line
    // too.
    EXPECT_GE((long)d->d_store->mask + 1, 2 * count);   // no chain grows long
    object_free(d);
    object_free(reader);
}

// Number text never follows the process locale, even one whose decimal
// mark is a comma.
TEST(HostileInputs, NumbersIgnoreADecimalCommaLocale)
{
    // Creating the locale object shows that the locale is installed; it changes nothing by itself.
    // The setlocale call below is what puts it in force for the process.
    locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", (locale_t)0);
    ASSERT_NE(comma, (locale_t)0) << "the de_DE.UTF-8 locale is installed by scripts/install-deps.sh";
    // Copied because a later setlocale call may overwrite the string it returned.
    char *saved = strdup(setlocale(LC_ALL, nullptr));
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char probe[16];
    snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5");   // the locale is in force

    t_object *reader = jsonreader_new();
    t_atom value{};
    ASSERT_EQ(jsonreader_parse(reader, "[0.5, 1e-3, 2.25]", &value), 0);
    t_object *writer = jsonwriter_new();
    jsonwriter_writeatom(writer, &value);
    t_handle h = nullptr;
    jsonwriter_getoutput(writer, &h);
    // Reading and writing are checked together. Under this locale a printf-style conversion would
    // write 0,5, where the comma could not be told from the one between elements.
    EXPECT_STREQ(*h, "[ 0.5, 0.001, 2.25 ]");
    object_free(writer);
    object_free(value.a_w.w_obj);
    object_free(reader);

    // The setting belongs to the whole process, so it is put back for the tests that run
    // afterwards. saved is still needed here and is freed after this call.
    setlocale(LC_ALL, saved);
    free(saved);
    freelocale(comma);
}

} // namespace
