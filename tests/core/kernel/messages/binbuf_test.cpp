// Message buffers: text that goes through reading, writing and reading
// again keeps its atoms and types; float formatting; storage layout;
// appending with symbol parsing; reading positions and queries; old box
// lines; files through the file seam.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "seam_scope.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_internal.h"
#include "core/kernel/seams/files_seam.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// These are console message kinds, passed to the capture's contains() to pick errors or warnings.
// Some tests below write the kinds 0 and 3 as plain numbers.
constexpr long k_error = 1;
constexpr long k_warning = 2;

// A buffer freed at the end of the test.
struct Buf {
    // Each Buf owns one buffer, and its destructor frees it, also when an ASSERT leaves the test
    // early. A copy would hold the same pointer and free it a second time, so pass a Buf by
    // reference or through its conversion.
    t_binbuf *b = binbuf_new();
    ~Buf() { freeobject((t_object *)b); }
    // The conversion lets a Buf stand wherever a t_binbuf pointer is taken. Reaching a field, or
    // casting to t_object, has to name the pointer itself, as in b.b.
    operator t_binbuf *() const { return b; }
};

// Gives back what binbuf_text returns, 0 for success. The length comes from the string and not
// from a terminator, so zero bytes inside the text are handed over too. The call takes the address
// of a char pointer, so it gets a local one.
long read(t_binbuf *b, const std::string &text)
{
    char *p = const_cast<char *>(text.data());
    return binbuf_text(b, &p, (long)text.size());
}

// The handle starts with no bytes and binbuf_totext has to grow it. The string is cut by the
// returned length and copied before the handle is freed. The check is an EXPECT because gtest's
// ASSERT macros can't be used in a function that returns a value.
std::string write(t_binbuf *b)
{
    t_handle h = sysmem_newhandle(0);
    long length = -1;
    EXPECT_EQ(binbuf_totext(b, h, &length), 0);
    std::string text(*h, (size_t)length);
    sysmem_freehandle(h);
    return text;
}

// ---- Round trips

struct TextCase {
    // Atoms are spelled as a type letter and a value: S symbol, L long, F float, D placeholder, DS
    // symbol that begins with a placeholder. Separators stand as a bare comma or semicolon. So the
    // text 1.0 gives F:1 and is written as "1.".
    std::string text;
    Atoms atoms;
    std::string written;
};

TEST(Binbuf, TextRoundTripKeepsAtomsAndTypes)
{
    // Some forms change on the way. 0x1F reads as the long 31 and is written in decimal, while
    // -0x1F is a symbol. A quoted 0x is written bare, since without digits it reads back as a
    // symbol anyway. A placeholder has one digit: $12 is a plain symbol and gets a backslash when
    // written. Each separating semicolon is followed by a carriage return.
    const TextCase cases[] = {
        {"foo 1 2.5, bar;", {"S:foo", "L:1", "F:2.5", ",", "S:bar", ";"}, "foo 1 2.5, bar;\r"},
        {"a,b;c;", {"S:a", ",", "S:b", ";", "S:c", ";"}, "a, b;\rc;\r"},
        {"1.0 100.5 -0.25 .5", {"F:1", "F:100.5", "F:-0.25", "F:0.5"}, "1. 100.5 -0.25 0.5"},
        {"0x1F -5 -0x1F", {"L:31", "L:-5", "S:-0x1F"}, "31 -5 -0x1F"},
        // Symbols that would read back as numbers are quoted.
        {"\"10\" \"-1.5\" \"0x10\" \"-.\" \"0x\"", {"S:10", "S:-1.5", "S:0x10", "S:-.", "S:0x"},
         "\"10\" \"-1.5\" \"0x10\" \"-.\" 0x"},
        {"\"\" \"a b\" \"tab\tin\"", {"S:", "S:a b", "S:tab\tin"}, "\"\" \"a b\" \"tab\tin\""},
        {"a\\;b \\, \\; back\\\\slash \\\"q", {"S:a;b", "S:,", "S:;", "S:back\\slash", "S:\"q"},
         "a\\;b \\, \\; back\\\\slash \\\"q"},
        {"\"say \\\"hi\\\" now;\"", {"S:say \"hi\" now;"}, "\"say \\\"hi\\\" now;\""},
        {"$1 $0 $1-foo $2\\;x $1\\ x", {"D:1", "D:0", "DS:1-foo", "DS:2;x", "DS:1 x"},
         "$1 $0 $1-foo $2\\;x $1\\ x"},
        // Symbols that begin like placeholders keep a backslash in front.
        {"\\$1 \\$0 \\$1-foo \\$1\\;x $12", {"S:$1", "S:$0", "S:$1-foo", "S:$1;x", "S:$12"},
         "\\$1 \\$0 \\$1-foo \\$1\\;x \\$12"},
        // Old text patchers.
        {"zun v2;\r#N vpatcher 10 59 410 359;\r#P newex 30 40 50 196617 metro 100;\r"
         "#P message 30 20 40 196617 set \\$1 \\, 2;\r#P connect 0 0 1 0;\r#P pop;\r",
         {"S:zun",     "S:v2",      ";",       "S:#N",      "S:vpatcher", "L:10",   "L:59",   "L:410",
          "L:359",     ";",         "S:#P",    "S:newex",   "L:30",       "L:40",   "L:50",   "L:196617",
          "S:metro",   "L:100",     ";",       "S:#P",      "S:message",  "L:30",   "L:20",   "L:40",
          "L:196617",  "S:set",     "S:$1",    "S:,",       "L:2",        ";",      "S:#P",   "S:connect",
          "L:0",       "L:0",       "L:1",     "L:0",       ";",          "S:#P",   "S:pop",  ";"},
         "zun v2;\r#N vpatcher 10 59 410 359;\r#P newex 30 40 50 196617 metro 100;\r"
         "#P message 30 20 40 196617 set \\$1 \\, 2;\r#P connect 0 0 1 0;\r#P pop;\r"},
        // Mac Roman text reads as UTF-8; its curly quotes quote.
        {"caf\x8E \xD4two words\xD5", {"S:caf\xC3\xA9", "S:two words"}, "caf\xC3\xA9 \"two words\""},
    };
    for (const TextCase &c : cases) {
        // The second buffer takes only what the first one wrote, and both are compared with the
        // same expected atoms. An error in reading therefore can't be hidden by a matching error
        // in writing.
        Buf first, second;
        ASSERT_EQ(read(first, c.text), 0);
        EXPECT_EQ(contents(first), c.atoms) << "text: " << c.text;
        std::string written = write(first);
        EXPECT_EQ(written, c.written) << "text: " << c.text;
        ASSERT_EQ(read(second, written), 0);
        EXPECT_EQ(contents(second), c.atoms) << "written: " << written;
    }
}

TEST(Binbuf, OldPatcherTextReadWithTheOldLexerWritesBackTheSameAtoms)
{
    const std::string text = "zun v2;\r#P comment 10 10 100 196617 \"hello world\" \"x\";\r";
    Buf old_read, new_read;
    // The switch is state of the lexer, not of a buffer, and the call returns the earlier setting.
    // It is put back before the second read, so new_read goes through the lexer as it was set
    // before the test.
    long previous = cmdlex_setoldreadatom(1);
    ASSERT_EQ(read(old_read, text), 0);
    cmdlex_setoldreadatom(previous);
    // The old lexer takes the quotes off "hello world" but keeps them as characters of the symbol
    // "x". The writer must escape those kept quotes, or the second read would drop them and give
    // S:x.
    const Atoms expected = {"S:zun", "S:v2", ";", "S:#P", "S:comment", "L:10", "L:10",
                            "L:100", "L:196617", "S:hello world", "S:\"x\"", ";"};
    EXPECT_EQ(contents(old_read), expected);
    ASSERT_EQ(read(new_read, write(old_read)), 0);
    EXPECT_EQ(contents(new_read), expected);
}

struct FloatCase {
    float value;
    const char *text;
};

TEST(Binbuf, FloatsAreWrittenWithTrailingZerosRemovedAndDisplayCorrection)
{
    // Trailing zeros go but the point stays, so 100.0 is "100." and still reads back as a float.
    // Correction can carry into the whole part, as 9.999999 becomes "10.". The decimals alone
    // don't decide it: 2.299999 becomes 2.3, yet 1.299999 and its negative are written unchanged.
    const FloatCase cases[] = {
        {1.0f, "1."},           {100.5f, "100.5"},      {0.5f, "0.5"},         {-3.0f, "-3."},
        {2.299999f, "2.3"},     {9.999999f, "10."},     {-9.999999f, "-10."},  {99.99999f, "100."},
        {1.299999f, "1.299999"}, {-1.299999f, "-1.299999"}, {2.34999f, "2.35"}, {7.100012f, "7.1"},
        {5.000012f, "5."},      {3.14159f, "3.14159"},  {0.000001f, "0.000001"},
    };
    for (const FloatCase &c : cases) {
        t_atom a;
        atom_setfloat(&a, c.value);
        std::string out;
        binbuf_atoms_totext(out, 1, &a);
        EXPECT_EQ(out, c.text) << "value " << c.value;
    }
    // The correction is a global setting, so it is saved here and restored at the end for the
    // tests that follow. Only EXPECT checks stand in between, which don't leave the function, so
    // the restore is reached when one fails. With correction off the six decimals appear as they
    // are.
    long saved = g_zun_floatdisplaycorrection;
    g_zun_floatdisplaycorrection = 0;
    t_atom a;
    atom_setfloat(&a, 2.299999f);
    std::string out;
    binbuf_atoms_totext(out, 1, &a);
    EXPECT_EQ(out, "2.299999");
    g_zun_floatdisplaycorrection = saved;
}

TEST(Binbuf, OtherAtomTypesAreWrittenAsTheirPlaceholderTexts)
{
    Buf holder;
    t_atom atoms[3] = {T(ATOMTYPE_OBJECT), T(ATOMTYPE_GIMME), L(7)};
    // T() gives only a type, so the object atom needs its pointer before it is written: the text
    // is the class name of that object in parentheses. The long after the type without a text of
    // its own shows that writing carries on.
    atoms[0].a_w.w_obj = (t_object *)holder.b;
    std::string out;
    binbuf_atoms_totext(out, 3, atoms);
    EXPECT_EQ(out, "(binbuf) ??? 7");
}

// ---- Storage

TEST(Binbuf, StorageHoldsTypesThenValuesAndEmptiesBackToFourBytes)
{
    Buf b;
    // An empty buffer still has a type area of four bytes. Its first byte is 0, the mark that ends
    // the types, and values would start at offset 4.
    EXPECT_EQ(b.b->b_count, 0);
    EXPECT_EQ(b.b->b_valoffset, 4);
    EXPECT_EQ(b.b->b_used, 4);
    EXPECT_EQ(sysmem_handlesize(b.b->b_storage), 4);
    EXPECT_EQ((*b.b->b_storage)[0], 0);

    t_atom atoms[4] = {L(-7), T(ATOMTYPE_FLOAT), S("x"), T(ATOMTYPE_SEMI)};
    atoms[1].a_w.w_float = 0.1f;
    ASSERT_EQ(binbuf_insq(b, 4, atoms, 1, 0), 0);
    EXPECT_EQ(b.b->b_count, 4);
    // Four type bytes and the ending 0 make 5, rounded up to 8. After them come 4 bytes for the
    // long, 8 for the float, a pointer for the symbol and nothing for the semicolon: 28 bytes in
    // all where pointers take 8.
    EXPECT_EQ(b.b->b_valoffset, 8);
    EXPECT_EQ(b.b->b_used, 8 + 4 + 8 + (long)sizeof(void *));
    EXPECT_EQ(sysmem_handlesize(b.b->b_storage), b.b->b_used);
    // The length 5 is given because a string built from the bare literal would stop at its zero
    // byte and leave the end mark out of the comparison.
    EXPECT_EQ(std::string(*b.b->b_storage, 5), std::string("\x01\x02\x03\x0a\x00", 5));
    EXPECT_EQ(contents(b), (Atoms{"L:-7", "F:0.100000001", "S:x", ";"}));

    // Growing the type area past the value offset moves the values up.
    std::vector<t_atom> many(20, L(3));
    ASSERT_EQ(binbuf_insq(b, 20, many.data(), 1, 1), 0);
    EXPECT_EQ(b.b->b_valoffset, 28 + 4);   // 25 type bytes rounded to 28, plus a quarter
    EXPECT_EQ(contents(b).size(), 24u);
    // The third atom was stored before the type area grew. Finding the same symbol shows that the
    // old values moved together with the offset they are counted from.
    EXPECT_EQ(contents(b)[2], "S:x");

    // A type that can't be stored makes the insert return -1 and post one message of kind 3. The
    // count stays at 24, so nothing of the failed insert is left behind.
    t_atom bad = T(ATOMTYPE_GIMME);
    {
        ConsoleCapture cap;
        EXPECT_EQ(binbuf_insq(b, 1, &bad, 1, 1), -1);
        EXPECT_EQ(cap.count(3), 1u);
    }
    EXPECT_EQ(b.b->b_count, 24);

    // Zeroing drops the atoms but keeps the grown type area, so the value offset stays at 32.
    // Clearing also gives the space back and returns to the four bytes of a new buffer.
    binbuf_zero(b);
    EXPECT_EQ(b.b->b_count, 0);
    EXPECT_EQ(b.b->b_valoffset, 32);
    binbuf_clear(b);
    EXPECT_EQ(b.b->b_valoffset, 4);
    EXPECT_EQ(b.b->b_used, 4);
    EXPECT_EQ(sysmem_handlesize(b.b->b_storage), 4);
    EXPECT_TRUE(contents(b).empty());
}

TEST(Binbuf, InsertTurnsPoundArgumentsIntoPlaceholdersAndKeeps4096Atoms)
{
    Buf b;
    t_atom atoms[5] = {S("#1"), S("#1-foo"), S("#12"), S("#x"), S("#0")};
    ASSERT_EQ(binbuf_insert(b, nullptr, 5, atoms), 0);
    // A # turns into a placeholder only before a single digit, so #12 and #x remain symbols. The
    // insert adds the closing semicolon itself, which makes six atoms out of five.
    EXPECT_EQ(contents(b), (Atoms{"D:1", "DS:1-foo", "S:#12", "S:#x", "D:0", ";"}));
    EXPECT_EQ(atoms[0].a_type, ATOMTYPE_DOLLAR);   // converted in place

    // With no atoms the call succeeds and adds no semicolon either.
    EXPECT_EQ(binbuf_insert(b, nullptr, 0, atoms), 0);
    EXPECT_EQ(binbuf_countatoms(b), 6);

    Buf big;
    std::vector<t_atom> longs(5000, L(1));
    ConsoleCapture cap;
    ASSERT_EQ(binbuf_insert(big, nullptr, 5000, longs.data()), 0);
    EXPECT_TRUE(cap.contains(k_warning, "message too long"));
    // Of the 5000 atoms 4096 are kept, and the closing semicolon is the 4097th. The call still
    // returns 0, so the warning is the only sign that atoms were cut off.
    EXPECT_EQ(binbuf_countatoms(big), 4097);

    Buf v;
    binbuf_version(v);
    EXPECT_EQ(write(v), "zun v2;\r");
}

TEST(Binbuf, SetAndAppendParseSeparatorsDollarsAndEscapes)
{
    Buf b;
    t_atom atoms[8] = {S(";"), S(","), S("$1"), S("$1-foo"), S("$12"), S("a\\;b"), S("$0"), S("$\\1")};
    binbuf_set(b, nullptr, 8, atoms);
    // $0 stays a symbol here, although reading the same text gives D:0 and inserting #0 does too.
    // A backslash between the dollar and the digit also prevents a placeholder, and is then
    // removed: $\1 becomes the symbol $1.
    const Atoms parsed = {";", ",", "D:1", "DS:1-foo", "S:$12", "S:a;b", "S:$0", "S:$1"};
    EXPECT_EQ(contents(b), parsed);

    t_atom more[1] = {S("x")};
    binbuf_append(b, nullptr, 1, more);
    binbuf_addsym(b, gensym(";"));
    // Eight parsed atoms, the appended x and the semicolon added as a symbol make ten. The set
    // that follows replaces them all instead of adding to them.
    EXPECT_EQ(binbuf_countatoms(b), 10);
    binbuf_set(b, nullptr, 1, more);
    EXPECT_EQ(contents(b), Atoms{"S:x"});

    // The class answers both as messages.
    t_atom msg[2] = {S("$2"), L(5)};
    typedmess((t_object *)b.b, gensym("append"), 2, msg);
    EXPECT_EQ(contents(b), (Atoms{"S:x", "D:2", "L:5"}));
    t_atom reset[1] = {S("y")};
    typedmess((t_object *)b.b, gensym("set"), 1, reset);
    EXPECT_EQ(contents(b), Atoms{"S:y"});
}

TEST(Binbuf, MessageAndBoxTextsParseSymbolsAlike)
{
    // One symbol parsing serves message buffers and box texts; a
    // dollar-symbol loses its escaping backslashes as a symbol does.
    struct Case {
        const char *symbol;
        const char *expected;
    };
    // A symbol that starts with a separator becomes that separator and loses the rest, so ",x" is
    // a comma. Escapes after a placeholder are resolved as well: $2 followed by two backslashes
    // keeps one of them.
    const Case cases[] = {
        {";", ";"},          {",x", ","},           {"$1", "D:1"},          {"$0", "S:$0"},
        {"$12", "S:$12"},    {"$1-foo", "DS:1-foo"}, {"$1a\\;b", "DS:1a;b"}, {"$2\\\\", "DS:2\\"},
        {"$\\1", "S:$1"},   {"a\\;b", "S:a;b"},    {"plain", "S:plain"},
    };
    for (const Case &c : cases) {
        t_atom message[1] = {S(c.symbol)};
        Buf b;
        binbuf_set(b, nullptr, 1, message);
        EXPECT_EQ(contents(b), Atoms{c.expected}) << "message " << c.symbol;

        t_atom text[1] = {S(c.symbol)};
        t_atombuf *box = atombuf_new(1, text);
        atombuf_set(box, 0, 0);
        EXPECT_EQ(describe_all(atombuf_count(box), box->a_argv), Atoms{c.expected}) << "box " << c.symbol;
        atombuf_free(box);
    }
}

TEST(Binbuf, AddtextAppendsSeparatorsAsSymbols)
{
    Buf b;
    ASSERT_EQ(read(b, "a;"), 0);
    std::string more = "b, c;";
    char *p = more.data();
    ASSERT_EQ(binbuf_addtext(b, &p, (long)more.size()), 0);
    EXPECT_EQ(contents(b), (Atoms{"S:a", ";", "S:b", "S:,", "S:c", "S:;"}));
    // The first semicolon came through binbuf_text and is a real separator, so a line break
    // follows it. Those added by binbuf_addtext are symbols, which the writer escapes, and no line
    // break follows the last one.
    EXPECT_EQ(write(b), "a;\rb \\, c \\;");
}

TEST(Binbuf, InshandleAppendsLongsInChunks)
{
    Buf b;
    t_handle h = sysmem_newhandle(300 * sizeof(t_atom_long));
    for (t_atom_long i = 0; i < 300; i++)
        memcpy(*h + i * sizeof(t_atom_long), &i, sizeof i);
    // The count is in longs, not bytes. The handle is still the test's to free, and the atoms are
    // looked at only after that, so the buffer must have its own copy of the values.
    binbuf_inshandle(b, h, 300);
    sysmem_freehandle(h);
    Atoms got = contents(b);
    ASSERT_EQ(got.size(), 300u);
    EXPECT_EQ(got[0], "L:0");
    EXPECT_EQ(got[299], "L:299");
}

// ---- Reading and queries

TEST(Binbuf, ReadingPositionsAndQueries)
{
    Buf b;
    ASSERT_EQ(read(b, "patcher 3; x"), 0);
    // tp is the position among the types and vp the one among the values. A call that succeeds
    // moves them past the atom. A call that finds another type returns 1 and leaves them, so the
    // same atom can then be tried in another way, as the semicolon test before the long 3 does.
    long tp = 0, vp = 0;
    t_atom_long v = 0;
    EXPECT_EQ(binbuf_getlong(b, &tp, &vp, &v), 1);   // a symbol: nothing read
    EXPECT_EQ(tp, 0);
    t_atom a;
    ASSERT_EQ(binbuf_getatom(b, &tp, &vp, &a), 0);
    EXPECT_EQ(binbuf_getsemi(b, &tp, &vp), 1);
    ASSERT_EQ(binbuf_getlong(b, &tp, &vp, &v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(binbuf_getsemi(b, &tp, &vp), 0);
    ASSERT_EQ(binbuf_getatom(b, &tp, &vp, &a), 0);
    EXPECT_EQ(binbuf_getatom(b, &tp, &vp, &a), 1);
    EXPECT_EQ(a.a_type, ATOMTYPE_NONE);

    EXPECT_EQ(binbuf_issym(b, gensym("patcher")), 1);
    EXPECT_EQ(binbuf_issym(nullptr, gensym("patcher")), 0);
    EXPECT_EQ(binbuf_misc(b), 3);
    Buf p;
    read(p, "p 1");
    EXPECT_EQ(binbuf_misc(p), 1);
    Buf plain;
    read(plain, "x, y");
    EXPECT_EQ(binbuf_misc(plain), 2);

    Buf run, gap, empty;
    read(run, "3; x");
    read(gap, "patcher x");
    // The second buffer must occur in the first as one unbroken run. "3; x" does. "patcher x"
    // doesn't, because 3 and the semicolon lie between its atoms. An empty buffer counts as
    // contained.
    EXPECT_EQ(binbuf_subset(b, run), 1);
    EXPECT_EQ(binbuf_subset(b, gap), 0);
    EXPECT_EQ(binbuf_subset(b, empty), 1);
    EXPECT_EQ(binbuf_subset(run, b), 0);
}

TEST(Binbuf, DeleteRemovesARunOfAtomsAndClosesTheGap)
{
    Buf b;
    ASSERT_EQ(read(b, "a 1 b 2.5 c"), 0);
    long used = b.b->b_used;
    // A run is given twice, as type positions and as byte offsets among the values. Types 1 to 3
    // cover the long and b. With 8-byte pointers the values start at 8, after a, and end at 8 + 4
    // + 8 = 20, so b_used falls by 12.
    long ts = 1, vs = (long)sizeof(void *);
    long te = 3, ve = vs + 4 + (long)sizeof(void *);
    binbuf_delete(b, ts, te, vs, ve);
    EXPECT_EQ(contents(b), (Atoms{"S:a", "F:2.5", "S:c"}));
    EXPECT_EQ(b.b->b_used, used - (ve - vs));
    {
        ConsoleCapture cap;
        // One symbol takes a whole pointer, so a value range of 3 bytes can't belong to it. The
        // call posts a message and removes nothing.
        binbuf_delete(b, 0, 1, 0, 3);   // values that do not match the types
        EXPECT_EQ(cap.count(3), 1u);
        EXPECT_EQ(binbuf_countatoms(b), 3);
    }
    binbuf_delete(b, 0, 3, 0, b.b->b_used - b.b->b_valoffset);
    EXPECT_EQ(binbuf_countatoms(b), 0);
    EXPECT_EQ((*b.b->b_storage)[0], 0);
    EXPECT_GE(sysmem_handlesize(b.b->b_storage), 4);
}

TEST(Binbuf, TableFilesAndLoadChecks)
{
    for (const char *first : {"zun", "#N", "new", "table"}) {
        Buf b;
        read(b, std::string(first) + " 1");
        EXPECT_EQ(binbuf_chkload(b), 1) << first;
    }
    Buf other;
    read(other, "patcher");
    EXPECT_EQ(binbuf_chkload(other), 0);

    Buf table;
    read(table, "table 4 5 6");
    t_handle h = nullptr;
    long count = 0;
    // The longs after the name are collected into a new handle that the caller must free. The
    // count is in longs, here 3 for 4, 5 and 6.
    ASSERT_EQ(binbuf_gethandle(table, &h, &count, gensym("table")), 0);
    ASSERT_EQ(count, 3);
    t_atom_long values[3];
    memcpy(values, *h, sizeof values);
    EXPECT_EQ(values[2], 6);
    sysmem_freehandle(h);

    Buf baggage;
    read(baggage, "table 1 x");
    ConsoleCapture cap;
    // Collecting stops at the first atom that isn't a long. This is still a success, with the one
    // value found so far and a warning. A buffer that starts with another word than the name
    // returns 1 instead.
    ASSERT_EQ(binbuf_gethandle(baggage, &h, &count, gensym("table")), 0);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(cap.contains(k_warning, "extra baggage after table"));
    sysmem_freehandle(h);
    EXPECT_EQ(binbuf_gethandle(other, &h, &count, gensym("table")), 1);
}

TEST(Binbuf, SaveboxAppendsAnOldBoxLineWithSaveableAtoms)
{
    Buf source, dest;
    t_atom atoms[6] = {L(100), S("a;b"), D(1),
                       DS("1-foo"), T(ATOMTYPE_SEMI), S("$1")};
    ASSERT_EQ(binbuf_insq(source, 6, atoms, 0, 0), 0);
    ASSERT_EQ(binbuf_savebox(source, dest, gensym("newex"), 10, 20, 65535, 196617, 1, 0), 0);
    // Atoms that would act as separators or placeholders are saved as symbols. D:1 becomes $1,
    // while a symbol already spelled $1 gets a backslash so that the two stay different. The 65535
    // is saved as -1, its value as a signed 16-bit number.
    EXPECT_EQ(contents(dest), (Atoms{"S:#P", "S:hidden", "S:newex", "L:10", "L:20", "L:-1", "L:196617",
                                     "L:100", "S:a\\;b", "S:$1", "S:$1-foo", "S:;", "S:\\$1", ";"}));
}

TEST(Binbuf, PrintPostsEightAtomsALine)
{
    Buf b;
    read(b, "1 2 3 4 5 6 7 8 9;");
    ConsoleCapture cap;
    binbuf_print(b);
    EXPECT_EQ(cap.texts(0), (std::vector<std::string>{"prbuf:", "1 2 3 4 5 6 7 8", "9 ;\r"}));
}

// ---- Text entry points

TEST(Binbuf, TotextFailsCleanlyWhenTheHandleCannotGrow)
{
    Buf b;
    read(b, "some words that need room");
    t_handle h = sysmem_newhandle(1);
    // A locked handle can't be resized, which brings about the failure. The caller then sees a
    // result of 1, a length of 0 and a handle of the same size as before.
    sysmem_hlock(h);
    long length = -1;
    EXPECT_EQ(binbuf_totext(b, h, &length), 1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(sysmem_handlesize(h), 1);
    sysmem_hunlock(h);
    sysmem_freehandle(h);
}

TEST(Binbuf, SlashRequoteAndUnslash)
{
    char out[64] = "untouched";
    // A result of 0 means that nothing needed a backslash and that the output was not written. A
    // caller must then go on with the source text, not with the output buffer.
    EXPECT_EQ(slash(out, sizeof out, "plain"), 0);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(slash(out, sizeof out, "a;b,c\\d\"e"), 1);
    EXPECT_STREQ(out, "a\\;b\\,c\\\\d\\\"e");
    EXPECT_EQ(slash(out, sizeof out, "$1;x"), 1);
    EXPECT_STREQ(out, "\\$1\\;x");

    char text[64] = "10";
    EXPECT_EQ(requote(text, sizeof text), 1);
    EXPECT_STREQ(text, "\"10\"");
    // Inside quotes a semicolon needs no backslash, so that one is dropped, while an escaped
    // backslash stays doubled. The work is done in place, so the array needs room for the added
    // quotes.
    strcpy(text, "a b\\;c\\\\");
    EXPECT_EQ(requote(text, sizeof text), 1);
    EXPECT_STREQ(text, "\"a b;c\\\\\"");
    strcpy(text, "word");
    EXPECT_EQ(requote(text, sizeof text), 0);
    strcpy(text, "x y\\");   // a trailing backslash must not escape the closing quote
    EXPECT_EQ(requote(text, sizeof text), 1);
    EXPECT_STREQ(text, "\"x y\"");

    // unslash puts another symbol into the caller's pointer and removes one layer of escapes per
    // call. The second call also drops the single backslash left at the end, so it must run just
    // once on a symbol.
    t_symbol *s = gensym("a\\;b\\\\");
    unslash(&s);
    EXPECT_EQ(s, gensym("a;b\\"));
    unslash(&s);
    EXPECT_EQ(s, gensym("a;b"));
}

// ---- Files

std::map<std::string, std::string> g_files;
std::map<std::string, uint32_t> g_types;

long memory_read(const char *name, short, t_handle *bytes, long *length)
{
    auto it = g_files.find(name);
    if (it == g_files.end())
        return -43;
    *bytes = sysmem_newhandle((long)it->second.size() + 1);
    memcpy(**bytes, it->second.c_str(), it->second.size() + 1);
    *length = (long)it->second.size();
    return 0;
}

long memory_write(const char *name, short, const char *bytes, long length, uint32_t type)
{
    // A name with a slash is refused with -37, which gives the tests a write that fails although
    // the seam is in place.
    if (std::string(name).find('/') != std::string::npos)
        return -37;
    g_files[name] = std::string(bytes, (size_t)length);
    g_types[name] = type;
    return 0;
}

// The files seam with other whole-file reads and writes, for one test.
struct FileHooks : SeamScope<t_files_seam> {
    FileHooks(decltype(t_files_seam::readall) read, decltype(t_files_seam::writeall) write)
        : SeamScope(files_seam_install, with(read, write))
    {
    }
    // It starts from the current seam, so the entries other than these two keep working. It has to
    // be static because it runs before the base class is constructed.
    static t_files_seam with(decltype(t_files_seam::readall) read, decltype(t_files_seam::writeall) write)
    {
        t_files_seam t = files_seam();
        t.readall = read;
        t.writeall = write;
        return t;
    }
};

TEST(Binbuf, FilesAreReadAndWrittenThroughTheFilesSeam)
{
    Buf b;
    read(b, "a 1;");
    {
        FileHooks none(nullptr, nullptr);
        ConsoleCapture cap;
        EXPECT_NE(binbuf_write(b, "x.txt", 0, 0), 0);
        EXPECT_TRUE(cap.contains(k_error, "x.txt: error -1 creating file"));
        EXPECT_NE(binbuf_read(b, "x.txt", 0, 0), 0);
        EXPECT_TRUE(cap.contains(k_error, "x.txt: can't load, error -1"));
        EXPECT_EQ(binbuf_countatoms(b), 0);   // a failed read leaves the buffer empty
    }
    // The null hooks went out of scope with the block above, before this pair is installed. The
    // buffer was emptied by the failed read, so it is filled again below.
    FileHooks memory(memory_read, memory_write);

    read(b, "hello \"big world\" 3.5;");
    ASSERT_EQ(binbuf_write(b, "saved.txt", -1, 0), 0);
    // Text files get the platform's line breaks and the type 'TEXT'.
    EXPECT_EQ(g_files["saved.txt"], "hello \"big world\" 3.5;\n");
    EXPECT_EQ(g_types["saved.txt"], 0x54455854u);
    Buf back;
    ASSERT_EQ(binbuf_read(back, "saved.txt", -1, 0), 0);
    EXPECT_EQ(contents(back), contents(b));

    t_handle h = nullptr;
    long size = 0;
    ASSERT_EQ(readtohandle("saved.txt", -1, &h, &size), 0);
    EXPECT_EQ(std::string(*h, (size_t)size), g_files["saved.txt"]);
    // Bytes from readtohandle are given back through read_dispose, not with sysmem_freehandle.
    read_dispose(h);
    {
        ConsoleCapture cap;
        EXPECT_EQ(readtohandle("missing.txt", -1, &h, &size), 1);
        EXPECT_TRUE(cap.contains(k_error, "missing.txt: can't open"));
        EXPECT_NE(binbuf_write(b, "a/b", -1, 0), 0);
        EXPECT_TRUE(cap.contains(k_error, "a/b: error -37 creating file"));
    }
}

TEST(Binbuf, InitCanRunTwiceAndTheClassIsFiledInNobox)
{
    EXPECT_EQ(binbuf_init(), 0);
    EXPECT_EQ(binbuf_init(), 0);
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("binbuf")), nullptr);
    Buf b;
    EXPECT_EQ(object_classname(b.b), gensym("binbuf"));
}

} // namespace

// Texts that end in the middle of a token are read within their length
// (each sits in a block of exactly its size), and what is read writes a text
// that reads back as the same values.
TEST(HostileInputs, TextsEndingMidTokenAreReadWithinTheirLengthAndRoundTrip)
{
    struct Case {
        std::string text;
        Atoms atoms;
    };
    // An open quote ends where the text ends, and a lone backslash at the end is dropped. A zero
    // byte separates atoms like a space. Its string needs the explicit length 8, or it would end
    // after "nul".
    const Case cases[] = {
        {"a \"unclosed", {"S:a", "S:unclosed"}},
        {"x\\", {"S:x"}},
        {"$", {"S:$"}},
        {"$1", {"D:1"}},
        {"0x", {"S:0x"}},
        {"-", {"S:-"}},
        {"2.299999", {"F:2.299999"}},
        {"\"10\" \\; \\$1x", {"S:10", "S:;", "S:$1x"}},
        {std::string("nul\0byte", 8), {"S:nul", "S:byte"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A std::string keeps a zero after its characters, which could hide a read past the end.
        // This block has no such byte, so a memory checker can catch one. For the same reason the
        // first read doesn't go through the helper.
        std::unique_ptr<char[]> exact(new char[c.text.size()]);
        memcpy(exact.get(), c.text.data(), c.text.size());
        Buf first, second;
        char *p = exact.get();
        ASSERT_EQ(binbuf_text(first, &p, (long)c.text.size()), 0);
        EXPECT_EQ(contents(first), c.atoms);
        ASSERT_EQ(read(second, write(first)), 0);
        Atoms again = contents(second);
        // The sizes must agree before the loop, since it indexes both lists with one counter.
        ASSERT_EQ(again.size(), c.atoms.size());
        for (size_t i = 0; i < again.size(); i++) {
            // 2.299999 is written as 2.3 while display correction is on, so the second read
            // differs by about 0.000001. Other atoms must match exactly.
            if (c.atoms[i].rfind("F:", 0) == 0)   // floats keep the text's six decimals
                EXPECT_NEAR(std::stod(again[i].substr(2)), std::stod(c.atoms[i].substr(2)), 1e-3);
            else
                EXPECT_EQ(again[i], c.atoms[i]);
        }
    }
}
