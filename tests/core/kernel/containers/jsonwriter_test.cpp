// The JSON writer: byte-exact layout, value forms, escapes, floats that must
// read back as written, and dictionary files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console_capture.h"
#include "memory_files.h"
#include "core/kernel/kernel.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/string_object.h"

namespace {

// Gives each test a fresh writer in writer and frees it afterwards, with whatever was handed to
// keep. Tests that write more than once free the writer and make a new one first, so that output()
// holds the text of a single write.
class JsonWriter : public ::testing::Test {
protected:
    // The class has to be set up before jsonwriter_new can make an instance. A fatal failure here
    // keeps the test body from running, so tests use writer without checking it.
    void SetUp() override
    {
        jsonwriter_initclass();
        jsonwriter_initclass();   // safe twice
        writer = jsonwriter_new();
        ASSERT_NE(writer, nullptr);
    }
    // Frees whatever writer points to at the end, so a test that frees its writer must put a new
    // one in its place.
    void TearDown() override
    {
        object_free(writer);
        for (t_object *o : owned)
            object_free(o);
    }
    // Copies the text up to its terminating zero, so the result stays usable after the writer is
    // freed. With no handle the result is an empty string.
    std::string output()
    {
        t_handle h = nullptr;
        jsonwriter_getoutput(writer, &h);
        return h ? std::string(*h) : std::string();
    }
    // Registers a dictionary for TearDown and hands it back, so it can wrap a creation call. Only
    // the outermost dictionary is kept: nested ones go with their parent, and keeping them too
    // would free them twice.
    t_dictionary *keep(t_dictionary *d)
    {
        owned.push_back((t_object *)d);
        return d;
    }
    // A failed write is recorded but does not stop the test, and the text written so far is still
    // returned for comparison.
    std::string write_dict(t_dictionary *d)
    {
        EXPECT_EQ(jsonwriter_writedictionary(writer, (t_object *)d), 0);
        return output();
    }
    // Leaves the return code unchecked. The test that expects -1 calls jsonwriter_writeatom
    // directly.
    std::string write_atom(const t_atom &a)
    {
        jsonwriter_writeatom(writer, &a);
        return output();
    }

    t_object *writer = nullptr;
    std::vector<t_object *> owned;
};

// Builds {"box": {"zunclass": cls, "id": id}}. Entries are written in the order they were
// appended, so zunclass must go in before id for the expected text to match. The outer dictionary
// is handed to the caller, who puts it inside another container.
t_dictionary *box(const char *cls, const char *id)
{
    t_dictionary *inner = dictionary_new();
    dictionary_appendstring(inner, gensym("zunclass"), cls);
    dictionary_appendstring(inner, gensym("id"), id);
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("box"), (t_object *)inner);
    return outer;
}

TEST_F(JsonWriter, PatcherLayoutIsByteExact)
{
    t_dictionary *patcher = dictionary_new();
    dictionary_appendlong(patcher, gensym("fileversion"), 1);
    t_atom rect[4];
    // The values must be float atoms: a float 25 is written as 25.0, while the long 1 of
    // fileversion is written without a point.
    for (int i = 0; i < 4; i++)
        atom_setfloat(rect + i, (double[]){25, 69, 640, 480}[i]);
    dictionary_appendatoms(patcher, gensym("rect"), 4, rect);
    t_atom boxes[2];
    atom_setobj(boxes, box("newobj", "obj-1"));
    atom_setobj(boxes + 1, box("toggle", "obj-2"));
    dictionary_appendatoms(patcher, gensym("boxes"), 2, boxes);
    // An empty array still writes its opening "[ " and closing " ]", which gives the two spaces in
    // "[  ]" below.
    dictionary_appendobject(patcher, gensym("lines"), (t_object *)atomarray_new(0, nullptr));
    t_dictionary *top = keep(dictionary_new());
    dictionary_appenddictionary(top, gensym("patcher"), (t_object *)patcher);

    // A nested dictionary repeats its level's tabs between the colon and the brace. It closes with
    // "}" and a newline, then the enclosing dictionary adds its own newline after the last entry,
    // which leaves the blank line.
    const std::string box_text = "\t\t\t\t\"box\" : \t\t\t\t{\n"
                                 "\t\t\t\t\t\"zunclass\" : \"%s\",\n"
                                 "\t\t\t\t\t\"id\" : \"%s\"\n"
                                 "\t\t\t\t}\n"
                                 "\n"
                                 "\t\t\t}\n";
    // Gives an element's text from just after its opening brace line. That line is added by the
    // caller, because the first element follows "[ " and the second follows ", ".
    auto box_lines = [&](const char *cls, const char *id) {
        char buf[512];
        snprintf(buf, sizeof buf, box_text.c_str(), cls, id);
        return std::string(buf);
    };
    std::string expected = "{\n"
                           "\t\"patcher\" : \t{\n"
                           "\t\t\"fileversion\" : 1,\n"
                           "\t\t\"rect\" : [ 25.0, 69.0, 640.0, 480.0 ],\n"
                           "\t\t\"boxes\" : [ \t\t\t{\n" +
                           box_lines("newobj", "obj-1") + ", \t\t\t{\n" + box_lines("toggle", "obj-2") +
                           " ],\n"
                           "\t\t\"lines\" : [  ]\n"
                           "\t}\n"
                           "\n"
                           "}\n";
    EXPECT_EQ(write_dict(top), expected);
    // Each level opened while writing must be closed again, so a finished write ends at level 0.
    EXPECT_EQ(((t_jsonwriter *)writer)->w_level, 0);
}

TEST_F(JsonWriter, SmallDictionariesAndArrays)
{
    // With no entries, the newline after the opening brace and the one before the closing brace
    // meet, giving one empty line.
    EXPECT_EQ(write_dict(keep(dictionary_new())), "{\n\n}\n");
    object_free(writer);
    writer = jsonwriter_new();
    t_dictionary *d = keep(dictionary_new());
    dictionary_appendlong(d, gensym("a"), 1);
    EXPECT_EQ(write_dict(d), "{\n\t\"a\" : 1\n}\n");
    object_free(writer);
    writer = jsonwriter_new();
    t_atom av[3];
    atom_setlong(av, 1);
    atom_setfloat(av + 1, 0.25);
    atom_setsym(av + 2, gensym("x"));
    t_atomarray *array = atomarray_new(3, av);
    owned.push_back((t_object *)array);
    EXPECT_EQ(jsonwriter_writeatomarray(writer, (t_object *)array), 0);
    // An array written by itself stays on one line and has no trailing newline, unlike a
    // dictionary.
    EXPECT_EQ(output(), "[ 1, 0.25, \"x\" ]");
}

// A list handing out its elements one at a time, each refilled into the same
// dictionary: it writes right only when each element is written before the
// next is asked for.
struct StreamedList {
    // Must stay the first member, because the list is passed around as a t_object pointer.
    t_object obj;
    long count;
    // Borrowed: the fixture frees it through keep, and the class has no free function that would
    // do so.
    t_dictionary *element;
};

// The count travels back in the pointer-sized return value of a method, so it is cast through an
// integer of that size.
void *streamed_getsize(StreamedList *x)
{
    return (void *)(t_ptr_int)x->count;
}

// Clearing the shared dictionary also changes what earlier atoms point to. A writer that collected
// all three atoms before writing would print index 2 three times instead of 0, 1 and 2.
void streamed_getindex(StreamedList *x, long i, t_atom *a)
{
    dictionary_clear(x->element);
    dictionary_appendlong(x->element, gensym("index"), i);
    atom_setobj(a, x->element);
}

TEST_F(JsonWriter, ObjectsAnsweringGetsizeAndGetindexAreWrittenAsArraysOneElementAtATime)
{
    // The static makes the class once per process, however often the test is repeated.
    static t_class *c = [] {
        t_class *made = class_new("jsonwriter_test_streamedlist", nullptr, nullptr, (long)sizeof(StreamedList),
                                  nullptr, 0);
        class_addmethod(made, (method)streamed_getsize, "getsize", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)streamed_getindex, "getindex", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    auto *list = (StreamedList *)object_alloc(c);
    list->count = 3;
    list->element = keep(dictionary_new());
    t_dictionary *streamed = keep(dictionary_new());
    // The list is not handed to keep, since from here on it belongs to the dictionary.
    dictionary_appendobject(streamed, gensym("boxes"), (t_object *)list);

    // The reference version holds three separate dictionaries with the indexes 0, 1 and 2, so its
    // text does not depend on when each element is read.
    t_atom elements[3];
    for (int i = 0; i < 3; i++) {
        t_dictionary *e = dictionary_new();
        dictionary_appendlong(e, gensym("index"), i);
        atom_setobj(elements + i, e);
    }
    t_dictionary *gathered = keep(dictionary_new());
    dictionary_appendatoms(gathered, gensym("boxes"), 3, elements);

    std::string expected = write_dict(gathered);
    // Proves that the reference text really reaches the last element. Otherwise two equally empty
    // outputs would pass the comparison below.
    EXPECT_NE(expected.find("\"index\" : 2"), std::string::npos);
    object_free(writer);
    writer = jsonwriter_new();
    EXPECT_EQ(write_dict(streamed), expected);
}

TEST_F(JsonWriter, AtomsByType)
{
    struct Case {
        t_atom atom;
        const char *expected;
    };
    // Fills either the symbol or the number of the atom's value union. A non-null symbol wins and
    // v is then ignored.
    auto make = [](short type, long v, t_symbol *s) {
        t_atom a{};
        a.a_type = type;
        if (s)
            a.a_w.w_sym = s;
        else
            a.a_w.w_long = (t_atom_long)v;
        return a;
    };
    const Case cases[] = {
        {make(ATOMTYPE_NONE, 0, nullptr), "null"},
        {make(ATOMTYPE_LONG, -42, nullptr), "-42"},
        {make(ATOMTYPE_SYMBOL, 0, gensym(";")), "\"\\u003b\""},
        {make(ATOMTYPE_SYMBOL, 0, gensym(",")), "\"\\u002c\""},
        {make(ATOMTYPE_SYMBOL, 0, gensym("$")), "\"\\u0024\""},
        {make(ATOMTYPE_SYMBOL, 0, gensym("hello world")), "\"hello world\""},
        {make(ATOMTYPE_SEMI, 0, nullptr), "\";\""},
        {make(ATOMTYPE_COMMA, 0, nullptr), "\",\""},
        {make(ATOMTYPE_DOLLAR, 3, nullptr), "\"$3\""},
        {make(ATOMTYPE_DOLLSYM, 0, gensym("1a")), "\"$1a\""},
        {make(ATOMTYPE_DOLLSYM, 0, gensym("1a\tb\"")), "\"$1a\\tb\\\"\""},
    };
    for (const Case &c : cases) {
        object_free(writer);
        writer = jsonwriter_new();
        EXPECT_EQ(write_atom(c.atom), c.expected);
    }
    // A symbol atom whose pointer is null is written as an empty string and must not be followed.
    t_atom nullsym{};
    nullsym.a_type = ATOMTYPE_SYMBOL;
    object_free(writer);
    writer = jsonwriter_new();
    EXPECT_EQ(write_atom(nullsym), "\"\"");

    ConsoleCapture cap;
    object_free(writer);
    writer = jsonwriter_new();
    // An atom type with no JSON form becomes null, and its type number is posted to the console.
    EXPECT_EQ(write_atom(make(ATOMTYPE_GIMME, 0, nullptr)), "null");
    EXPECT_TRUE(cap.contains(0, "jsonwriter_writeatom: unsupported atom type: 8"));

    object_free(writer);
    writer = jsonwriter_new();
    t_atom other;
    atom_setobj(&other, writer);   // a writer has no JSON form
    // The failure shows in the return code, yet null is still written in the value's place.
    EXPECT_EQ(jsonwriter_writeatom(writer, &other), -1);
    EXPECT_EQ(output(), "null");
}

TEST_F(JsonWriter, FloatsKeepTheFixedLayoutAndReadBackExactly)
{
    struct Case {
        float value;
        const char *expected;   // null: only the read-back is checked
    };
    // Large values are written with all their digits, not with an exponent. The float nearest to
    // 1e15 is 999999986991104, so that is the text expected, and -3e19 lies beyond what a 64-bit
    // integer can hold.
    const Case cases[] = {
        {3.0f, "3.0"},     {0.1f, "0.1"},          {1.5f, "1.5"},       {0.0f, "0.0"},
        {-2.25f, "-2.25"}, {16777216.0f, "16777216.0"}, {1e-10f, nullptr}, {0.1234567f, nullptr},
        {123.456789f, nullptr}, {3.4e38f, nullptr},  {-1.0e-7f, nullptr},
        // Whole numbers, the sign of zero and the edge of 64-bit digits.
        {-0.0f, "-0.0"},   {-70.0f, "-70.0"},     {8388607.0f, "8388607.0"}, {1e15f, "999999986991104.0"},
        {9.999999e17f, "999999915587272704.0"}, {1e18f, "999999984306749440.0"}, {-3e19f, "-30000001041030971392.0"},
    };
    t_object *reader = jsonreader_new();
    for (const Case &c : cases) {
        object_free(writer);
        writer = jsonwriter_new();
        t_atom a;
        atom_setfloat(&a, c.value);
        std::string text = write_atom(a);
        if (c.expected) {
            EXPECT_EQ(text, c.expected);
        }
        // The brackets make the parse yield an array, from which the single atom can be taken.
        std::string doc = "[" + text + "]";
        t_atom out{};
        ASSERT_EQ(jsonreader_parse(reader, doc.c_str(), &out), 0) << doc;
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms((t_atomarray *)out.a_w.w_obj, &ac, &av);
        ASSERT_EQ(ac, 1);
        // The type matters as much as the value: a text without a point, such as 3, would come
        // back as a long.
        EXPECT_EQ(av[0].a_type, ATOMTYPE_FLOAT) << text;
        // The comparison is exact, with no tolerance. Since -0.0 equals 0.0 here, the sign of zero
        // is checked by the expected text above.
        EXPECT_EQ(av[0].a_w.w_float, c.value) << text;
        object_free(out.a_w.w_obj);
    }
    object_free(reader);

    ConsoleCapture cap;
    object_free(writer);
    writer = jsonwriter_new();
    t_atom nan;
    atom_setfloat(&nan, NAN);
    // The replacement is written as "0." with nothing after the point, whereas a real zero gives
    // "0.0".
    EXPECT_EQ(write_atom(nan), "0.");
    EXPECT_TRUE(cap.contains(2, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0"));
}

TEST_F(JsonWriter, StringsEscapeQuotesBackslashesAndEveryControlByte)
{
    t_dictionary *d = keep(dictionary_new());
    // The literal is split after \x1f because the following e is itself a hex digit and would
    // become part of the escape. The last two bytes are one UTF-8 character, which must pass
    // through unescaped.
    std::string raw = "q\"b\\t\tf\fc\x01n\nr\r\x1f" "e\xC3\xA9";
    dictionary_appendstring(d, gensym("s"), raw.c_str());
    std::string text = write_dict(d);
    EXPECT_EQ(text, "{\n\t\"s\" : \"q\\\"b\\\\t\\tf\\fc\\u0001n\\nr\\r\\u001fe\xC3\xA9\"\n}\n");
    t_object *reader = jsonreader_new();
    t_atom out{};
    ASSERT_EQ(jsonreader_parse(reader, text.c_str(), &out), 0);
    const char *back = nullptr;
    dictionary_getstring((t_dictionary *)out.a_w.w_obj, gensym("s"), &back);
    // Compared before the parsed dictionary is freed, because back may point into it.
    EXPECT_EQ(std::string(back), raw);
    object_free(out.a_w.w_obj);
    object_free(reader);

    std::string longtext(10000, 'x');
    longtext[5000] = '"';
    object_free(writer);
    writer = jsonwriter_new();
    t_string *s = string_new(longtext.c_str());
    t_atom a;
    atom_setobj(&a, s);
    std::string written = write_atom(a);
    // Three extra bytes: the two enclosing quotes and one backslash.
    EXPECT_EQ(written.size(), longtext.size() + 3);
    // The opening quote shifts the text by one, so position 5000 holds character 4999. The
    // backslash is at 5001 and the escaped quote at 5002.
    EXPECT_EQ(written.substr(5000, 4), "x\\\"x");
    object_free(s);
}

// Keys, texts, indents and numbers are copied in pieces of a few bytes:
// every short length, at every depth, and numbers met where the output is
// about to grow, keep their bytes.
TEST_F(JsonWriter, PiecesOfEveryShortLengthKeepTheirBytes)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    t_dictionary *d = keep(dictionary_new());
    std::string expected = "{\n";
    for (size_t n = 0; n <= 40; n++) {
        // The key starts at a varying letter and the value always ends at the same one, so both
        // the lengths and the start positions within the source differ. Each key has its own
        // length, so no entry replaces another. At n = 0 the key is "k" and the value is empty.
        std::string key = "k" + letters.substr(n % 7, n);
        std::string value = letters.substr(40 - n, n);
        dictionary_appendstring(d, gensym(key.c_str()), value.c_str());
        expected += (n ? ",\n\t\"" : "\t\"") + key + "\" : \"" + value + "\"";
    }
    // Nested 40 deep: each level's tabs are one longer.
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, gensym("leaf"), 1);
    // The expected text is built from the inside out, like the dictionaries. The entries of d
    // stand at one tab, and 40 dictionaries below it put the leaf at 41.
    std::string nested = std::string(41, '\t') + "\"leaf\" : 1";
    for (size_t level = 40; level >= 2; level--) {
        t_dictionary *outer = dictionary_new();
        dictionary_appenddictionary(outer, gensym("in"), (t_object *)inner);
        inner = outer;
        // The newline added after the inner text follows the one that already ends an inner "}",
        // which makes the blank line between closing braces.
        nested = std::string(level, '\t') + "\"in\" : " + std::string(level, '\t') + "{\n" + nested + "\n" +
                 std::string(level, '\t') + "}\n";
    }
    dictionary_appenddictionary(d, gensym("in"), (t_object *)inner);
    expected += ",\n\t\"in\" : \t{\n" + nested + "\n\t}\n";
    // Enough numbers that the output grows among them many times.
    std::vector<t_atom> numbers(3000);
    std::string list;
    for (size_t i = 0; i < numbers.size(); i++) {
        // Spreads the values between -50000 and 50002, so signs and digit counts vary: i = 0 gives
        // -50000 and i = 1 gives -42081, written as a float with ".0". All of them are small
        // enough for a float to hold exactly.
        long v = (long)(i * 7919 % 100003) - 50000;
        if (i % 2)
            atom_setfloat(&numbers[i], (double)v);
        else
            atom_setlong(&numbers[i], v);
        list += (i ? ", " : "") + std::to_string(v) + (i % 2 ? ".0" : "");
    }
    dictionary_appendatoms(d, gensym("numbers"), (long)numbers.size(), numbers.data());
    expected += ",\n\t\"numbers\" : [ " + list + " ]\n}\n";
    EXPECT_EQ(write_dict(d), expected);
}

TEST_F(JsonWriter, IndentationStopsAt511Tabs)
{
    ((t_jsonwriter *)writer)->w_level = 600;
    // The level is set directly instead of nesting 600 dictionaries. An opening brace follows its
    // level's tabs, so its position counts the tabs written.
    std::string text = write_dict(keep(dictionary_new()));
    EXPECT_EQ(text.find('{'), 511u);
}

TEST_F(JsonWriter, OutputThatCannotGrowIsReportedNotOverrun)
{
    t_dictionary *d = keep(dictionary_new());
    dictionary_appendstring(d, gensym("k"), std::string(1000, 'v').c_str());
    auto *x = (t_jsonwriter *)writer;
    sysmem_hlock(x->w_output);   // a locked handle cannot move, so it cannot grow
    EXPECT_EQ(jsonwriter_writedictionary(writer, (t_object *)d), -1);
    // Unlocked again so that the fixture can free the writer as usual.
    sysmem_hunlock(x->w_output);
    // The length stays below the handle's size, which leaves room for the terminating zero. The
    // next check shows that the zero sits exactly at w_length, even though the text was cut short.
    EXPECT_LT(x->w_length, sysmem_handlesize(x->w_output));
    EXPECT_EQ((long)strlen(*x->w_output), (long)x->w_length);
}

TEST_F(JsonWriter, DetachedOutputOutlivesTheWriter)
{
    t_dictionary *d = keep(dictionary_new());
    dictionary_appendlong(d, gensym("a"), 1);
    jsonwriter_writedictionary(writer, (t_object *)d);
    t_handle h = nullptr;
    jsonwriter_getoutput(writer, &h);
    // The handle is sized to the text plus its terminating zero, with no spare room left over from
    // growing.
    EXPECT_EQ(sysmem_handlesize(h), (long)strlen(*h) + 1);
    // Must come before the writer is freed, so that the handle passes to the test, which frees it
    // at the end.
    jsonwriter_detachoutput(writer, 1);
    object_free(writer);
    writer = jsonwriter_new();
    EXPECT_STREQ(*h, "{\n\t\"a\" : 1\n}\n");
    sysmem_freehandle(h);
}

// Returns the writer's text for a parsed document. The text must hold an object or an array,
// because the result is freed as an object. The output is copied out of the handle before the
// writer that holds it goes away.
std::string read_then_write(const std::string &text)
{
    t_object *reader = jsonreader_new();
    t_atom out{};
    EXPECT_EQ(jsonreader_parse(reader, text.c_str(), &out), 0) << text;
    object_free(reader);
    t_object *w = jsonwriter_new();
    jsonwriter_writeatom(w, &out);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string written = *h;
    object_free(w);
    object_free(out.a_w.w_obj);
    return written;
}

TEST_F(JsonWriter, ReadWriteReadWriteIsStable)
{
    const std::string source =
        "{\"patcher\":{\"fileversion\":1,\"rect\":[25.0,69.0,640.0,480.0],\"n\":null,\"t\":true,"
        "\"boxes\":[{\"box\":{\"zunclass\":\"newobj\",\"text\":\"metro 100\",\"id\":\"obj-1\","
        "\"numoutlets\":1,\"args\":[\";\",\",\",\"$1\",\"$1a\",\"\\u003b\",\"x\\ty\",0.1234567,1e-10,"
        "2147483648,{},[]]}}],\"lines\":[],\"\\u00e9\\ud83d\\ude00\":\"\\u0001\"}}";
    std::string first = read_then_write(source);
    std::string second = read_then_write(first);
    // The source is compact and so differs from the writer's layout. Stability is therefore judged
    // between the first and the second written text.
    EXPECT_EQ(first, second);
}

// Dictionary files through the kernel's files seam, here files kept in
// memory: how the file layer itself replaces a file is its own tests'.
class DictionaryFile : public ::testing::Test {
protected:
    MemoryFiles files;
};

TEST_F(DictionaryFile, WriteThenReadKeepsKeysOrderAndValues)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("z"), 7);
    dictionary_appendfloat(d, gensym("f"), 0.5);
    dictionary_appendsym(d, gensym("s"), gensym("sym"));
    // Longer than the new text, so anything left of the old contents would show at the end.
    files.bytes["out.json"] = "old text that is longer than the new one ..........................................";
    ASSERT_EQ(dictionary_write(d, "out.json", 0), 0);
    object_free(d);
    EXPECT_EQ(files.bytes["out.json"], "{\n\t\"z\" : 7,\n\t\"f\" : 0.5,\n\t\"s\" : \"sym\"\n}\n");
    EXPECT_EQ(files.types["out.json"], 0x4a534f4eu);   // 'JSON'

    t_dictionary *back = nullptr;
    ASSERT_EQ(dictionary_read("out.json", 0, &back), 0);
    ASSERT_NE(back, nullptr);
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(back, &n, &keys);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(keys[0], gensym("z"));
    EXPECT_EQ(keys[2], gensym("s"));
    dictionary_freekeys(back, n, keys);
    // The value went in as a symbol but comes back as a string object, since JSON text has one
    // form for both.
    EXPECT_TRUE(dictionary_entryisstring(back, gensym("s")));
    object_free(back);
}

TEST_F(DictionaryFile, ReadReportsParseErrorsOnConsoleAndStandardOutput)
{
    files.bytes["bad.json"] = "\xEF\xBB\xBF{\"a\" 1}";   // a byte-order mark is dropped first
    // A non-null start value, so the check for nullptr below proves that the failed read cleared
    // it.
    t_dictionary *d = (t_dictionary *)1;
    ConsoleCapture cap;
    StdoutCapture out;
    EXPECT_EQ(dictionary_read("bad.json", 0, &d), -1);
    EXPECT_EQ(d, nullptr);
    // The six characters read so far are quoted, and char=7 is the position just after them. The
    // three bytes of the mark are not counted.
    std::string expected = "':' character expected after key: line=1, char=7, text='...{\"a\" 1'";
    EXPECT_TRUE(cap.contains(1, ("dictionary_read error in bad.json: " + expected).c_str()));
    // Standard output breaks the line after the file name, while the console gets the same report
    // on one line.
    EXPECT_NE(out.text().find("dictionary_read error in bad.json:\n" + expected + "\n"), std::string::npos);
}

// A file holding an array is refused with an error, not read as success
// with no dictionary.
TEST_F(DictionaryFile, ArrayFileIsAnErrorAndMissingFileFails)
{
    files.bytes["array.json"] = "[1,2]";
    t_dictionary *d = nullptr;
    ConsoleCapture cap;
    EXPECT_NE(dictionary_read("array.json", 0, &d), 0);
    EXPECT_EQ(d, nullptr);
    EXPECT_TRUE(cap.contains(1, "dictionary_read error in array.json: the file holds no dictionary"));
    EXPECT_NE(dictionary_read("none.json", 0, &d), 0);
    // With nowhere to store a result, the call must still return an error.
    EXPECT_EQ(dictionary_read("array.json", 0, nullptr), -1);
}

// A write the file layer refuses is posted with its code, and the old file
// stays as it was.
TEST_F(DictionaryFile, WriteFailureIsPostedWithTheFileLayersCode)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    files.bytes["x.json"] = "old";
    files.refuse.insert("x.json");
    ConsoleCapture cap;
    StdoutCapture out;
    EXPECT_NE(dictionary_write(d, "x.json", 0), 0);
    // Compares the whole list of posted texts at this level, so a second message would fail as
    // well.
    EXPECT_EQ(cap.texts(1), std::vector<std::string>{"error -5000 writing x.json"});
    EXPECT_EQ(files.bytes["x.json"], "old");
    EXPECT_EQ(files.writes, 0);
    object_free(d);
}

// ---- hostile inputs ----

// Strings that read back as separators or dollar atoms are written so that
// they come back as the same strings.
TEST(HostileInputs, StringsThatLookLikeOtherAtomsComeBackAsStrings)
{
    const char *texts[] = {";", ",", "$1", "$1a", "$9 x", "$", "$12", "a;"};
    for (const char *text : texts) {
        t_dictionary *d = dictionary_new();
        dictionary_appendstring(d, gensym("s"), text);
        t_atom list[2];
        // The same text goes in twice, as a string object and as a symbol, because both forms must
        // survive.
        atom_setobj(list, string_new(text));
        atom_setsym(list + 1, gensym(text));
        dictionary_appendatoms(d, gensym("l"), 2, list);
        t_handle h = nullptr;
        ASSERT_EQ(dictionary_serializeblob(d, &h), 0);
        object_free(d);

        t_dictionary *back = dictionary_new();
        ASSERT_EQ(dictionary_deserializeblob(back, sysmem_handlesize(h), *h), 0) << *h;
        EXPECT_TRUE(dictionary_entryisstring(back, gensym("s"))) << text;
        const char *got = nullptr;
        dictionary_getstring(back, gensym("s"), &got);
        EXPECT_STREQ(got, text);
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(dictionary_getatoms_ext(back, gensym("l"), 0, &ac, &av), 0);
        ASSERT_EQ(ac, 2);
        for (long i = 0; i < 2; i++) {
            // Both entries come back as string objects, including the one that was written from a
            // symbol.
            ASSERT_TRUE(atomisstring(av + i)) << text << " " << *h;
            EXPECT_STREQ(string_getptr((t_string *)av[i].a_w.w_obj), text);
        }
        sysmem_freehandle(h);
        object_free(back);
    }
}

// A file whose top-level value is a list is an error, not a success with
// no dictionary.
TEST(HostileInputs, DictionaryFileHoldingAListIsAnError)
{
    MemoryFiles files;
    // A dictionary inside the list does not count: only the top-level value decides.
    const char *lists[] = {"[1,2]", "[]", "[{\"a\":1}]"};
    for (const char *text : lists) {
        files.bytes["hostile.json"] = text;
        t_dictionary *d = (t_dictionary *)1;
        // Made anew for each text, so that a message from an earlier round cannot satisfy the
        // check.
        ConsoleCapture cap;
        EXPECT_NE(dictionary_read("hostile.json", 0, &d), 0) << text;
        EXPECT_EQ(d, nullptr);
        EXPECT_TRUE(cap.contains(1, "dictionary_read error in hostile.json: the file holds no dictionary")) << text;
    }
}

} // namespace
