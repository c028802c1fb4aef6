// The binary message format: the exact bytes of a table of buffers and
// their reading back, the headers taken and refused, unreadable and
// refused records with their texts, saves that fail, the atom-by-atom
// writer and reader, and the fast loaders that evaluate files and images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "memory_files.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_binary.h"
#include "core/kernel/messages/binbuf_internal.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr long k_error = 1;
constexpr long k_bug = 3;

const t_atom k_semi = T(ATOMTYPE_SEMI);
const t_atom k_comma = T(ATOMTYPE_COMMA);

// Takes ints so that values above 0x7F can be listed without a narrowing error, and appends byte
// by byte so that zeros are kept.
std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out.push_back((char)b);
    return out;
}
// The header every writer puts first, then the records.
std::string file(const std::string &records)
{
    return bytes({2, 0, 0, 0}) + records;
}

struct Buf {
    Buf() : b(binbuf_new()) {}
    explicit Buf(const std::vector<t_atom> &atoms) : b(binbuf_new())
    {
        // Puts the atoms in directly, with no text in between, so even an object atom can reach
        // the writer.
        binbuf_insq(b, (long)atoms.size(), atoms.data(), 0, 0);
    }
    ~Buf() { freeobject((t_object *)b); }
    operator t_binbuf *() const { return b; }
    t_binbuf *b;
};

// The type and value cursors both start at 0 and are moved together by each read, until
// binbuf_getatom returns nonzero at the end.
std::vector<t_atom> atoms_of(t_binbuf *b)
{
    std::vector<t_atom> out;
    long tp = 0, vp = 0;
    for (t_atom a; binbuf_getatom(b, &tp, &vp, &a) == 0;)
        out.push_back(a);
    return out;
}

bool same(const std::vector<t_atom> &a, const std::vector<t_atom> &b)
{
    // Checked first, because the loop indexes b by the length of a and a mere prefix must not
    // count as equal.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (!binbuf_atoms_match(a[i], b[i]))
            return false;
    return true;
}

std::string seventeen_symbols_bytes()
{
    std::string out;
    // Symbols are numbered from 0 as they first appear, and numbers 0 to 15 fit in the low four
    // bits: a is 0x70 and p is 0x7F.
    for (int i = 0; i < 16; i++)
        out += bytes({0x70 + i, 'a' + i, 0});
    // Number 16 no longer fits, so the record becomes 0x31, meaning one number byte, then 16, then
    // the name.
    return out + bytes({0x31, 16, 'q', 0});
}

// Must list the symbols in the same order as the bytes above, since the order decides their
// numbers.
std::vector<t_atom> seventeen_symbols()
{
    std::vector<t_atom> out;
    for (int i = 0; i < 16; i++)
        out.push_back(S(std::string(1, (char)('a' + i)).c_str()));
    out.push_back(S("q"));
    return out;
}

// A symbol's name is written at its first use, ended by a zero byte; after that its number alone
// stands for it. Dollar-symbols draw on the same count: $1-x is 0, y is 1, and the second $1-x is
// the single byte 0x90.
TEST(BinaryFormat, BuffersWriteAsTheFormatsBytesAndReadBack)
{
    struct Case {
        const char *what;
        std::vector<t_atom> atoms;
        std::string records;
    };
    // A record's first byte holds the kind in its high four bits and a small value, symbol number
    // or byte count in its low four. Long 15 is 0x5F, but 16 needs 0x11 0x10. Longer values go low
    // byte first: 300 is 0x12 0x2C 0x01. The one-byte form is unsigned, so 255 fits in it while -1
    // takes two bytes, and 32768 is the first positive value to take four.
    const Case cases[] = {
        {"long in the tag", {L(5)}, bytes({0x55})},
        {"long 15 and 16", {L(15), L(16)}, bytes({0x5F, 0x11, 0x10})},
        {"one unsigned byte", {L(255)}, bytes({0x11, 0xFF})},
        {"two bytes", {L(300)}, bytes({0x12, 0x2C, 0x01})},
        {"negative", {L(-1)}, bytes({0x12, 0xFF, 0xFF})},
        {"two-byte limits", {L(-32768), L(32767)}, bytes({0x12, 0x00, 0x80, 0x12, 0xFF, 0x7F})},
        {"four bytes", {L(70000)}, bytes({0x14, 0x70, 0x11, 0x01, 0x00})},
        {"past two bytes", {L(32768), L(-32769)},
         bytes({0x14, 0x00, 0x80, 0x00, 0x00, 0x14, 0xFF, 0x7F, 0xFF, 0xFF})},
        {"float", {F(1.5f)}, bytes({0x24, 0x00, 0x00, 0xC0, 0x3F})},
        {"a symbol twice", {S("foo"), S("foo")}, bytes({0x70, 'f', 'o', 'o', 0, 0x70})},
        {"separators", {S("a"), k_comma, S("b"), k_semi}, bytes({0x70, 'a', 0, 0xB0, 0x71, 'b', 0, 0xA0})},
        {"placeholders", {T(ATOMTYPE_DOLLAR, 1), T(ATOMTYPE_DOLLAR, 15)}, bytes({0xC1, 0xCF})},
        {"dollar-symbols share the numbering",
         {DS("$1-x"), S("y"), DS("$1-x")},
         bytes({0x90, '$', '1', '-', 'x', 0, 0x71, 'y', 0, 0x90})},
        {"symbol 16 takes a byte", seventeen_symbols(), seventeen_symbols_bytes()},
        {"empty buffer", {}, ""},
    };
    // Keeps files by name in memory, where their bytes and types can be compared. One set serves
    // all cases, each save replacing out.bin.
    MemoryFiles files;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Buf b(c.atoms);
        ASSERT_EQ(binbuf_write(b, "out.bin", 0, 1), 0);
        EXPECT_EQ(files.bytes["out.bin"], file(c.records));
        EXPECT_EQ(files.types["out.bin"], 0x7A756E62u);   // 'zunb'
        Buf back;
        ASSERT_EQ(binbuf_read(back, "out.bin", 0, 1), 0);
        EXPECT_TRUE(same(atoms_of(back), c.atoms));
        // The read records the format it met in this global.
        EXPECT_EQ(g_binbuf_readformat, 2);
    }
}

// The bytes of a handle, whole.
std::string handle_bytes(t_handle h)
{
    // Goes by the handle's size, since the data contains zero bytes that would end a C string
    // early.
    return std::string(*h, (size_t)sysmem_handlesize(h));
}

// A handle holding the bytes.
t_handle handle_of(const std::string &data)
{
    t_handle h = sysmem_newhandle((long)data.size());
    memcpy(*h, data.data(), data.size());
    return h;
}

TEST(BinaryFormat, ImagesInMemoryHoldTheFilesBytesAndReadBack)
{
    const std::vector<t_atom> atoms = {L(5), L(300), L(-1), L(70000), F(1.5f), S("foo"), S("foo"), k_comma,
                                       DS("$1-x"), T(ATOMTYPE_DOLLAR, 2), k_semi};
    MemoryFiles files;
    Buf b(atoms);
    ASSERT_EQ(binbuf_write(b, "out.bin", 0, 1), 0);
    t_handle h = sysmem_newhandle(7);   // emptied first
    ASSERT_EQ(binbuf_writetohandle(b, h), 0);
    EXPECT_EQ(handle_bytes(h), files.bytes["out.bin"]);
    // Four header bytes and nine record bytes: 5, 300, -1 and the start of 70000. Comparing with
    // literals as well catches an error that the file and handle writers share.
    EXPECT_EQ(handle_bytes(h).substr(0, 13), file(bytes({0x55, 0x12, 0x2C, 0x01, 0x12, 0xFF, 0xFF, 0x14, 0x70})));

    // Read after what the buffer holds; a length past the block reads the block.
    Buf back({S("before")});
    ConsoleCapture cap;
    // Unlike binbuf_read, this adds to what the buffer holds, and the 100 extra bytes claimed must
    // cause neither atoms nor messages.
    ASSERT_EQ(binbuf_newread(back, "img", h, sysmem_handlesize(h) + 100), 0);
    std::vector<t_atom> expected = {S("before")};
    expected.insert(expected.end(), atoms.begin(), atoms.end());
    EXPECT_TRUE(same(atoms_of(back), expected));
    EXPECT_EQ(cap.count(), 0u);
    sysmem_freehandle(h);

    Buf empty;
    h = sysmem_newhandle(1);
    // An empty buffer still writes the header, so the result is four bytes and not an empty block.
    ASSERT_EQ(binbuf_writetohandle(empty, h), 0);
    EXPECT_EQ(handle_bytes(h), file(""));
    sysmem_freehandle(h);
}

TEST(BinaryFormat, RefusedImagesLeaveTheBufferEmptyWithAnError)
{
    struct Case {
        const char *what;
        std::string data;
    };
    // The last case has a good long before symbol number 1, which nothing has named. The empty
    // buffer expected below shows that atoms already read are dropped too.
    const Case cases[] = {
        {"version 4", bytes({4, 0, 0, 0, 0x55})},
        {"old format", bytes({0, 0, 0, 1, 0x55})},
        {"shorter than a header", bytes({2, 0})},
        {"bad symbol number", file(bytes({0x55, 0x71}))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        t_handle h = handle_of(c.data);
        // Starts with an atom, so the test can see that a refusal also clears what was there
        // before the read.
        Buf b({L(9)});
        ConsoleCapture cap;
        EXPECT_EQ(binbuf_newread(b, "img", h, (long)c.data.size()), 1);
        EXPECT_EQ(binbuf_countatoms(b), 0);
        EXPECT_TRUE(cap.contains(k_error, "img: error reading file")) << cap.last_text();
        sysmem_freehandle(h);
    }
    Buf b;
    // A null handle is refused in both directions through the return value.
    EXPECT_EQ(binbuf_newread(b, "img", nullptr, 10), 1);
    EXPECT_NE(binbuf_writetohandle(b, nullptr), 0);
}

TEST(BinaryFormat, AtomsTheFormatCannotHoldAreReportedAndLeftOut)
{
    MemoryFiles files;
    t_atom object{};
    atom_setobj(&object, (t_object *)binbuf_new());
    // Neither middle atom has a record: the object has no kind of its own, and a placeholder's
    // number must fit in four bits, so 16 is one too many. The longs around them show that writing
    // goes on after each.
    Buf b({L(1), object, T(ATOMTYPE_DOLLAR, 16), L(2)});
    ConsoleCapture cap;
    // Leaving atoms out does not fail the save; only the two console messages tell of it.
    ASSERT_EQ(binbuf_write(b, "out.bin", 0, 1), 0);
    EXPECT_EQ(files.bytes["out.bin"], file(bytes({0x51, 0x52})));
    EXPECT_EQ(cap.count(k_bug), 2u);
    EXPECT_TRUE(cap.contains(k_bug, "bf_putatom"));
    // The buffer holds just an atom pointing at the object, so the test frees what it made.
    freeobject(object.a_w.w_obj);
}

TEST(BinaryFormat, HeadersAreTakenOrRefusedWithTheirTexts)
{
    struct Case {
        const char *what;
        std::string data;
        long result;
        const char *error;   // null: read without one
        size_t atoms;
    };
    // A first byte of 2 or 3 is taken and 4 gives -1, whereas the old format and a short file give
    // 1. Callers that care only about failure must test for nonzero, not for 1.
    const Case cases[] = {
        {"version 2", bytes({2, 0, 0, 0, 0x55}), 0, nullptr, 1},
        {"version 3", bytes({3, 0, 0, 0, 0x55}), 0, nullptr, 1},
        {"version 4", bytes({4, 0, 0, 0, 0x55}), -1, "f.bin: bad magic number", 0},
        {"old format", bytes({0, 0, 0, 1, 0x55}), 1, "f.bin: can't read old format files", 0},
        {"shorter than a header", bytes({2, 0}), 1, "f.bin: error -1 reading file", 0},
    };
    MemoryFiles files;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.bytes["f.bin"] = c.data;
        // The expected counts never include this atom: a successful read replaces the contents and
        // a refused one leaves them empty.
        Buf b({L(9)});
        ConsoleCapture cap;
        EXPECT_EQ(binbuf_read(b, "f.bin", 0, 1), c.result);
        EXPECT_EQ(binbuf_countatoms(b), (long)c.atoms);
        if (c.error)
            EXPECT_TRUE(cap.contains(k_error, c.error)) << cap.last_text();
        else
            EXPECT_EQ(cap.count(), 0u);
    }
    ConsoleCapture cap;
    Buf b;
    EXPECT_EQ(binbuf_read(b, "missing.bin", 0, 1), 1);
    EXPECT_TRUE(cap.contains(k_error, "missing.bin: error -43 opening file"));
}

TEST(BinaryFormat, UnreadableRecordsEndTheDataAndBadSymbolNumbersRefuseTheFile)
{
    struct Case {
        const char *what;
        std::string records;
        long result;
        // What the buffer holds afterwards; empty whenever the file is refused.
        std::vector<t_atom> atoms;
        const char *error;
    };
    // Errors have three outcomes. An unknown kind or a cut-off item ends the data but keeps the
    // atoms before it and returns 0, so 0x55 0x00 0x56 gives only 5. A wrong size is reported and
    // reading goes on: 0x22 still takes four bytes for its float, while 0x13 takes none, reads as
    // 0, and leaves 0x51 to give 1. A symbol number not yet named refuses the whole file; 0x32
    // 0xFF 0xFF is the two-byte number -1.
    const Case cases[] = {
        {"bad kind ends the data", bytes({0x55, 0x00, 0x56}), 0, {L(5)}, "bad file byte 0"},
        {"kind 0xE", bytes({0x55, 0xE3, 0x56}), 0, {L(5)}, "bad file byte 227"},
        {"float of another size is read as 4 bytes", bytes({0x22, 0x00, 0x00, 0xC0, 0x3F, 0x51}), 0,
         {F(1.5f), L(1)}, "unknown floating-point size"},
        {"long of size 3 reads as 0", bytes({0x13, 0x51}), 0, {L(0), L(1)}, "bf_getlong: data size error 3"},
        {"value cut by the end", bytes({0x55, 0x12, 0x2C}), 0, {L(5)}, "f.bin: file ends inside an item"},
        {"name cut by the end", bytes({0x55, 0x70, 'a', 'b'}), 0, {L(5)}, "f.bin: file ends inside an item"},
        {"number beyond the symbols seen", bytes({0x70, 'a', 0, 0x72}), 1, {}, "f.bin: bad symbol number 2"},
        {"number before any symbol", bytes({0x55, 0x71}), 1, {}, "f.bin: bad symbol number 1"},
        {"negative number", bytes({0x70, 'a', 0, 0x32, 0xFF, 0xFF}), 1, {}, "f.bin: bad symbol number -1"},
        {"dollar-symbol beyond", bytes({0xD1, 0x20}), 1, {}, "f.bin: bad symbol number 32"},
    };
    MemoryFiles files;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.bytes["f.bin"] = file(c.records);
        Buf b;
        ConsoleCapture cap;
        EXPECT_EQ(binbuf_read(b, "f.bin", 0, 1), c.result);
        EXPECT_TRUE(same(atoms_of(b), c.atoms));
        EXPECT_TRUE(cap.contains(k_error, c.error)) << cap.last_text();
    }
}

TEST(BinaryFormat, ASaveReplacesTheFileWholeOrLeavesItAsItWas)
{
    MemoryFiles files;
    files.bytes["keep.bin"] = "old contents";
    // Makes saves to this name fail with the code set below, which must then turn up in the error
    // text.
    files.refuse.insert("keep.bin");
    files.refusal = -5000;
    Buf b({S("new"), L(1)});
    {
        ConsoleCapture cap;
        EXPECT_EQ(binbuf_write(b, "keep.bin", 0, 1), 1);
        EXPECT_TRUE(cap.contains(k_error, "keep.bin: error -5000 writing file")) << cap.last_text();
    }
    // A failed save must not touch the old contents, not even by emptying the file first.
    EXPECT_EQ(files.bytes["keep.bin"], "old contents");
    EXPECT_EQ(files.writes, 0);

    // One replacement per save, whatever the name looks like.
    const std::string long_name(60, 'n');
    for (const std::string &name : {std::string("short.bin"), long_name, std::string("/tmp/dir/sub.bin")}) {
        files.writes = 0;
        ASSERT_EQ(binbuf_write(b, name.c_str(), 0, 1), 0);
        EXPECT_EQ(files.writes, 1) << name;
        EXPECT_EQ(files.bytes[name], file(bytes({0x70, 'n', 'e', 'w', 0, 0x51}))) << name;
    }
}

TEST(BinaryFormat, TheAtomByAtomWriterAndReaderWorkOnBlocks)
{
    // Three bytes to begin with, none of which may remain: the finished block is compared from its
    // first byte.
    t_handle block = sysmem_newhandle(3);
    // Opens a writer that the bf_put calls share without naming it, so they belong between this
    // call and bf_closewrite.
    ASSERT_EQ(bf_writetohandle(block), 0);
    const std::vector<t_atom> atoms = {S("table"), L(1), L(300), S("oops"), L(-7)};
    for (const t_atom &a : atoms)
        bf_putatom(&a);
    // The first two arguments are the kinds for a long with its own bytes and for one held in the
    // tag. 70000 needs four bytes, giving 0x14 0x70 0x11 0x01 0x00.
    bf_putlong(0x10, 0x50, 70000);
    // The block's size and bytes are looked at only once the writer is closed.
    EXPECT_EQ(bf_closewrite(), 0);
    const std::string expected = file(bytes({0x70, 't', 'a', 'b', 'l', 'e', 0, 0x51, 0x12, 0x2C, 0x01, 0x71, 'o',
                                             'o', 'p', 's', 0, 0x12, 0xF9, 0xFF, 0x14, 0x70, 0x11, 0x01, 0x00}));
    ASSERT_EQ(sysmem_handlesize(block), (long)expected.size());
    EXPECT_EQ(std::string(*block, expected.size()), expected);

    long newformat = -1;
    EXPECT_EQ(bin_chktype(*block, sysmem_handlesize(block), &newformat), 0);
    EXPECT_EQ(newformat, 1);
    // Three bytes cannot hold the four-byte header.
    EXPECT_EQ(bin_chktype(*block, 3, &newformat), 1);

    t_toolfile *t = toolfile_fromhandle(block, sysmem_handlesize(block));
    // After a successful open the test no longer frees t itself; bf_closeread ends the reading. A
    // refused open is different, as the next test shows.
    ASSERT_EQ(bf_openfromtoolfile(t, 1), 0);
    t_atom a;
    // Takes the leading name, so that bf_makehandle starts at the first number.
    ASSERT_EQ(bf_getatom(&a), 0);
    EXPECT_EQ(a.a_w.w_sym, gensym("table"));
    t_handle longs = nullptr;
    long count = 0;
    ConsoleCapture cap;
    // Reads on from the current atom to the end and keeps only the longs. The symbol oops is
    // reported and skipped without failing the call, so five atoms give four values.
    ASSERT_EQ(bf_makehandle(&longs, &count, "data.bin"), 0);
    ASSERT_EQ(count, 4);
    // The values are 32-bit, so the handle must be read with that element size.
    const int32_t *v = (const int32_t *)*longs;
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{1, 300, -7, 70000}));
    EXPECT_TRUE(cap.contains(k_error, "oops: bad item in file data.bin")) << cap.last_text();
    EXPECT_EQ(bf_getatom(&a), -1);
    EXPECT_EQ(a.a_type, ATOMTYPE_NONE);
    // Comes before the block is freed, because the tool file being read was made from that block.
    bf_closeread();
    sysmem_freehandle(longs);
    sysmem_freehandle(block);
}

TEST(BinaryFormat, ARefusedHeaderLeavesTheReaderAndTheToolFileToTheCaller)
{
    std::string image = bytes({9, 0, 0, 0, 0x55});
    t_handle block = sysmem_newhandle((long)image.size());
    memcpy(*block, image.data(), image.size());
    t_toolfile *t = toolfile_fromhandle(block, (long)image.size());
    EXPECT_EQ(bf_openfromtoolfile(t, 1), 1);
    t_atom a;
    EXPECT_EQ(bf_getatom(&a), -1);   // nothing is being read
    // The open failed, so the tool file still belongs to the test.
    freeobject((t_object *)t);
    sysmem_freehandle(block);

    MemoryFiles files;
    files.bytes["v9.bin"] = image;
    EXPECT_EQ(bf_opentoread("v9.bin", 0, 1), 1);
    EXPECT_EQ(bf_opentoread("none.bin", 0, 1), 1);
    files.bytes["ok.bin"] = file(bytes({0x70, 'h', 'i', 0}));
    // A good file opens right after the refusals, so they must leave no state behind that blocks
    // the reader.
    ASSERT_EQ(bf_opentoread("ok.bin", 0, 1), 0);
    ASSERT_EQ(bf_getatom(&a), 0);
    EXPECT_EQ(a.a_w.w_sym, gensym("hi"));
    bf_closeread();
}

TEST(BinaryFormat, FormatTestsTellOldFilesFromNewOnes)
{
    MemoryFiles files;
    files.bytes["new.bin"] = file("");
    files.bytes["old.bin"] = bytes({0, 0, 0, 1});
    long newformat = -1;
    EXPECT_EQ(bf_newformat("new.bin", 0, &newformat), 0);
    EXPECT_EQ(newformat, 1);
    // The return value tells only that the file could be examined; whether it is old or new comes
    // back in newformat.
    EXPECT_EQ(bf_newformat("old.bin", 0, &newformat), 0);
    EXPECT_EQ(newformat, 0);
    t_toolfile *t = bf_chktype("old.bin", 0, &newformat);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(newformat, 0);
    // The tool file is handed over open and back at its start, so the caller can read the header
    // again. The caller also frees it.
    EXPECT_EQ(toolfile_tell(t), 0);
    freeobject((t_object *)t);
    ConsoleCapture cap;
    EXPECT_EQ(bf_newformat("none.bin", 0, &newformat), 1);
    EXPECT_TRUE(cap.contains(k_error, "none.bin: error -43 opening file"));
}

// ---- Fast loaders: the evaluated messages reach a probe bound to a name.

struct Probe {
    // Must come first, since &probe->ob is what the symbol is bound to and the same address is
    // used as the probe.
    t_object ob;
};
// Filled by the probe methods and emptied before each test by SetUp.
std::vector<std::string> g_heard;

void *probe_anything(Probe *x, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + std::string(atom_string(av + i));
    g_heard.push_back(line);
    return x;
}

void *probe_int(Probe *x, t_atom_long n)
{
    g_heard.push_back("int " + std::to_string(n));
    return x;
}

class FastLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built once, at the first SetUp, because the class is registered by name and outlives a
        // single test. The probe object itself is new each time.
        static t_class *c = [] {
            t_class *k = class_new("binprobe", nullptr, nullptr, sizeof(Probe), nullptr, 0);
            class_addmethod(k, (method)probe_anything, "anything", ATOMTYPE_GIMME, 0);
            class_addmethod(k, (method)probe_int, "int", ATOMTYPE_LONG, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        probe = (Probe *)object_alloc(c);
        // Messages whose first atom is this name are sent to the probe.
        gensym("binprobe_rx")->s_thing = &probe->ob;
        g_heard.clear();
    }
    void TearDown() override
    {
        // Cleared before the object is freed, so that the symbol never points at a dead probe.
        gensym("binprobe_rx")->s_thing = nullptr;
        object_free(probe);
    }
    Probe *probe = nullptr;
};

// ";binprobe_rx <name> 7;" with the name's bytes as given.
std::string message_to_probe(const std::string &name)
{
    // 0xA0 is a semicolon, 0x70 names symbol 0, 0x71 names symbol 1 and 0x57 is the long 7. The
    // zeros ending the names are added as strings of one byte, because joining a literal drops its
    // terminator.
    return file(bytes({0xA0, 0x70}) + "binprobe_rx" + std::string(1, '\0') + bytes({0x71}) + name +
                std::string(1, '\0') + bytes({0x57, 0xA0}));
}

TEST_F(FastLoad, FilesAndImagesAreEvaluatedWithMacRomanNamesMadeUtf8)
{
    MemoryFiles files;
    files.bytes["p.bin"] = message_to_probe("caf\x8E");   // Mac Roman e-acute
    // The loader gives back what the evaluated message returned, here the probe from its anything
    // method.
    EXPECT_EQ(bf_fastload("p.bin", 0, 1, 0, nullptr), &probe->ob);
    const std::string image = message_to_probe("caf\x8E");
    EXPECT_EQ(bf_singlefast(image.data(), (long)image.size(), 0, nullptr), &probe->ob);
    // Only the file load converts the name: 0x8E becomes 0xC3 0xA9, while the image's name arrives
    // with its byte unchanged.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"caf\xC3\xA9 7", "caf\x8E 7"}));

    // The data holds table 1 2 with no separators, and null comes back although the file is well
    // formed.
    files.bytes["t.bin"] = file(bytes({0x70, 't', 'a', 'b', 'l', 'e', 0, 0x51, 0x52}));
    EXPECT_EQ(bf_fastload("t.bin", 0, 1, 0, nullptr), nullptr);
}

TEST_F(FastLoad, RefusedFilesAreNotEvaluated)
{
    MemoryFiles files;
    struct Case {
        const char *what;
        std::string data;
        const char *error;   // from bf_fastload; null: none
    };
    // Empty data means that no file is created. The last case holds a complete message,
    // binprobe_rx 5, before 0x75 asks for symbol number 5 when only number 0 has been named.
    const Case cases[] = {
        {"missing", "", "m.bin: can't open, error -43"},
        {"bad header", bytes({7, 0, 0, 0}) + bytes({0xA0}), "m.bin: can't open, bad header."},
        {"bad symbol number after a message",
         file(bytes({0xA0, 0x70}) + "binprobe_rx" + std::string(1, '\0') + bytes({0x55, 0xA0, 0x75})),
         "m.bin: bad symbol number 5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The file set lasts through all cases, so the previous case's file has to go first.
        files.bytes.erase("m.bin");
        if (!c.data.empty())
            files.bytes["m.bin"] = c.data;
        ConsoleCapture cap;
        EXPECT_EQ(bf_fastload("m.bin", 0, 1, 0, nullptr), nullptr);
        EXPECT_TRUE(cap.contains(k_error, c.error)) << cap.last_text();
        // An image cannot be missing, so the first case applies to the file loader alone.
        if (!c.data.empty()) {
            cap.clear();
            EXPECT_EQ(bf_singlefast(c.data.data(), (long)c.data.size(), 0, nullptr), nullptr);
        }
    }
    // Also covers the complete message in the last case: the data must be read through to its end
    // before anything is sent, or the probe would have heard 5.
    EXPECT_TRUE(g_heard.empty());
}

} // namespace
