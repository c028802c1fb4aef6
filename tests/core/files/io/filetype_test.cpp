// The file-type table, content sniffers, suffix helpers and file kinds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "core/kernel/messages/atom.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "console_capture.h"

namespace {

constexpr t_fourcc TEXT = FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc ZUNB = FOURCC('z', 'u', 'n', 'b');
constexpr t_fourcc JSON = FOURCC('J', 'S', 'O', 'N');

// Each test gets the file-type and kind tables set up and a fresh folder under HOME. A test writes
// files with make() and then names them to the code under test by bare name plus id, or plus
// folder_id() for a subfolder.
class FileType : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_init();
        fileformat_init();
        fileformat_init();   // a second call changes nothing
        filekind_initclass();
        dir = std::string(getenv("HOME")) + "/ft-XXXXXX";
        // mkdtemp replaces the six X's in place, so from here on dir holds the real folder name.
        // That is why it gets the string's own writable buffer.
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        char name[MAX_FILENAME_CHARS] = "";
        ASSERT_EQ(path_frompathname(dir.c_str(), &id, name), 0);
    }
    // The temporary stream is destroyed at the end of the statement, which closes the file, so the
    // bytes are on disk before the caller's next step. The std::string carries its length, so zero
    // bytes are written too.
    void make(const std::string &name, const std::string &bytes)
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    short folder_id(const std::string &rel)
    {
        short p = 0;
        char name[MAX_FILENAME_CHARS] = "";
        // This is an EXPECT because an ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_EQ(path_frompathname((dir + "/" + rel).c_str(), &p, name), 0);
        return p;
    }

    std::string dir;
    short id = 0;
};

// Both sides of a comparison go through this, so a failure prints four letters instead of a large
// number. The buffer has room for four characters and the terminator.
std::string type_text(t_fourcc t)
{
    char s[5];
    fileformat_typetostring(t, s);
    return s;
}

}  // namespace

TEST_F(FileType, TypeCodesConvertToAndFromSymbols)
{
    // Short names are padded with spaces and lose them on the way back: "abc" becomes 'abc ' and
    // returns as "abc". Longer names are cut to four characters, so "zunbextra" returns as "zunb".
    // The first character is in the highest byte.
    struct Case {
        const char *sym;
        t_fourcc code;
        const char *back;
    } cases[] = {
        {"TEXT", 0x54455854, "TEXT"},
        {"abc", FOURCC('a', 'b', 'c', ' '), "abc"},
        {"", FOURCC(' ', ' ', ' ', ' '), ""},
        {"zunbextra", ZUNB, "zunb"},
    };
    for (const Case &c : cases) {
        t_fourcc code = 0;
        fileformat_symtofiletype(gensym(c.sym), &code);
        EXPECT_EQ(code, c.code) << c.sym;
        t_symbol *out = nullptr;
        // The symbol arrives both as the return value and through the pointer. Comparing pointers
        // is enough because gensym gives one symbol per name.
        EXPECT_EQ(fileformat_filetypetosym(code, &out), gensym(c.back));
        EXPECT_EQ(out, gensym(c.back));
    }
    char text[5];
    // Unlike the conversion to a symbol, this one keeps the padding space.
    fileformat_typetostring(FOURCC('a', 'b', 'c', ' '), text);
    EXPECT_STREQ(text, "abc ");
}

TEST_F(FileType, FilesGetTheirTypesBySuffixAndContent)
{
    // The length is given because the bytes contain zeros, at which a plain C string would end. In
    // the table below, "\x10" and "AIFC" are separate literals because A is a hex digit and would
    // otherwise join the escape.
    const std::string binpat("\x02\x00\x00\x00pzun\x01\x02\x03\x04", 12);
    // The suffix decides first, so notes.txt is TEXT whatever its bytes are. Where a suffix has
    // several types, as .pat does, sniffing picks between them, and without it the first
    // registered type wins. An unknown suffix without sniffing still counts as found, with type 0,
    // while a name with no suffix is then not found.
    struct Case {
        const char *name;
        std::string bytes;
        long sniff;
        long found;
        t_fourcc type;
    } cases[] = {
        {"notes.txt", "\x01\x02 binary in a text file", 1, 1, TEXT},
        {"BIN.PAT", binpat, 1, 1, ZUNB},
        {"text.PAT", "max v2;\n#N vpatcher;", 1, 1, TEXT},
        {"text2.pat", "max v2;\n#N vpatcher;", 0, 1, ZUNB},     // first registration without sniffing
        {"doc.zunpat", "{}", 1, 1, JSON},
        {"noext", "{ \"patcher\": {} }", 1, 1, TEXT},
        {"empty", "", 1, 1, TEXT},
        {"sound", std::string("FORM\0\0\0\x10" "AIFC", 12), 1, 1, FOURCC('A', 'I', 'F', 'F')},
        {"wave", std::string("RIFF\0\0\0\0WAVEfmt ", 16), 1, 1, FOURCC('W', 'A', 'V', 'E')},
        {"movie", std::string("\0\0\0\x10moov\x01", 9), 1, 1, FOURCC('M', 'o', 'o', 'V')},
        {"picture", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), 1, 1, FOURCC('J', 'P', 'E', 'G')},
        {"unknown", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0e\x0f\x10", 12), 1, 0, 0},
        {"nosniff", "plain", 0, 0, 0},
        {"odd.weird", "plain text", 0, 1, 0},
        {"odd2.weird", "plain text", 1, 1, TEXT},
    };
    for (const Case &c : cases) {
        make(c.name, c.bytes);
        // Cleared for each case, so a type left by the previous file can't satisfy this one.
        t_fourcc type = 0;
        EXPECT_EQ(fileformat_filetype(c.name, id, &type, nullptr, 0, c.sniff), c.found) << c.name;
        EXPECT_EQ(type_text(type), type_text(c.type)) << c.name;
    }
    mkdir((dir + "/folder.d").c_str(), 0700);
    t_fourcc type = 0;
    EXPECT_EQ(fileformat_filetype("folder.d", id, &type, nullptr, 0, 1), 1);
    EXPECT_EQ(type, FOURCC('f', 'o', 'l', 'd'));
    // A package folder takes the type its suffix names.
    mkdir((dir + "/plug.zno").c_str(), 0700);
    type = 0;
    EXPECT_EQ(fileformat_filetype("plug.zno", id, &type, nullptr, 0, 1), 1);
    EXPECT_EQ(type_text(type), type_text(FOURCC('i', 'L', 'a', 'X')));
    EXPECT_EQ(fileformat_sniff("missing-file", id, &type, nullptr, 0), 0);
}

TEST_F(FileType, SniffingMemoryComparesOnlyTheBytesItHas)
{
    // Two bytes are enough for a match if both agree with the start of the pattern: "FO" agrees
    // with "FORM", and "FX" fails at its second byte.
    t_fourcc aiff = FOURCC('A', 'I', 'F', 'F');
    t_fourcc type = 0;
    EXPECT_EQ(fileformat_sniffdata("FO", 2, &type, &aiff, 1), 1);
    EXPECT_EQ(type, aiff);
    EXPECT_EQ(fileformat_sniffdata("FX", 2, &type, &aiff, 1), 0);
    t_fourcc order[] = {FOURCC('M', 'i', 'd', 'i'), TEXT};
    EXPECT_EQ(fileformat_sniffdata("MThd\0\0\0\x06", 8, &type, order, 2), 1);
    EXPECT_EQ(type, FOURCC('M', 'i', 'd', 'i'));
}

TEST_F(FileType, DefinedSniffersMatchAndFirstSnifferForTypeStays)
{
    // The first atom names the type and each later one describes one byte: a symbol for a
    // character, "*" for any byte, a number for a byte value. So "Q", anything, 7 accepts "Qz\x07"
    // and refuses "Qz\x08".
    t_atom av[4];
    atom_setsym(av, gensym("Qtst"));
    atom_setsym(av + 1, gensym("Q"));
    atom_setsym(av + 2, gensym("*"));
    atom_setlong(av + 3, 7);
    fileformat_definesniffer(4, av);
    t_fourcc want = FOURCC('Q', 't', 's', 't');
    t_fourcc type = 0;
    EXPECT_EQ(fileformat_sniffdata("Qz\x07rest", 7, &type, &want, 1), 1);
    EXPECT_EQ(type, want);
    EXPECT_EQ(fileformat_sniffdata("Qz\x08", 3, &type, &want, 1), 0);

    // A second sniffer for 'TEXT' that would refuse everything is ignored.
    short never[] = {0x100};
    // No byte can equal 0x100 and the function returns 0 as well, so if this sniffer took over,
    // "plain" below would no longer be found as TEXT.
    fileformat_installsniffer(TEXT, [](void *, const unsigned char *, long, long, long, const short *) -> long {
        return 0;
    }, 1, never);
    // With a count of 0 the list isn't consulted: want still holds 'Qtst', yet the answer is TEXT.
    EXPECT_EQ(fileformat_sniffdata("plain", 5, &type, &want, 0), 1);
    EXPECT_EQ(type, TEXT);
}

TEST_F(FileType, RegisteringAgainChangesOnlyTheDescription)
{
    t_symbol *suffixes[64];
    long before = 0, after = 0;
    fileformat_typetosuffix(TEXT, suffixes, &before);
    fileformat_add(gensym(".txt"), gensym("TEXT"), 0, gensym("Plain text"), ps_nothing);
    fileformat_typetosuffix(TEXT, suffixes, &after);
    // Equal counts show that the same suffix and type joined the existing entry instead of adding
    // a second one.
    EXPECT_EQ(before, after);
    EXPECT_EQ(fileformat_suffixtodesc(gensym(".TXT")), gensym("Plain text"));
    EXPECT_EQ(fileformat_suffixtotype(gensym(".txt")), TEXT);
    EXPECT_EQ(suffixes[0], gensym(".txt"));

    ConsoleCapture cap;
    fileformat_printlist();
    // A suffix is ambiguous when more than one type is registered for it. The nosub mark on
    // .zunhelp is what makes fileformat_stripsuffix leave that suffix alone.
    EXPECT_TRUE(cap.contains(ConsoleCapture::k_any_kind, ".pat -> zunb, nosub 0, ambiguous 1"));
    EXPECT_TRUE(cap.contains(ConsoleCapture::k_any_kind, ".zunhelp -> JSON, nosub 1, ambiguous 0"));
}

TEST_F(FileType, SuffixHelpers)
{
    char s[MAX_FILENAME_CHARS];
    // The first suffix starts at the last dot and the second at the dot before it, so "a.b.c"
    // gives ".c" and ".b.c". With fewer than two dots the second is empty.
    struct Case {
        const char *name, *suffix, *suffix2;
    } cases[] = {
        {"a.b.c", ".c", ".b.c"}, {"plain", "", ""}, {".hidden", ".hidden", ""}, {"x.zunhelp.xml", ".xml", ".zunhelp.xml"},
    };
    for (const Case &c : cases) {
        fileformat_suffix(c.name, s);
        EXPECT_STREQ(s, c.suffix) << c.name;
        fileformat_suffix2(c.name, s);
        EXPECT_STREQ(s, c.suffix2) << c.name;
    }

    char name[MAX_FILENAME_CHARS] = "guide.zunhelp";
    // The plain call keeps a nosub suffix. The nosub variant with a final 1 removes it.
    fileformat_stripsuffix(name, nullptr, 0);
    EXPECT_STREQ(name, "guide.zunhelp");
    fileformat_stripsuffixnosub(name, nullptr, 0, 1);
    EXPECT_STREQ(name, "guide");
    std::strcpy(name, "song.zunpat");
    fileformat_stripsuffix(name, nullptr, 0);
    EXPECT_STREQ(name, "song");
    // The names are equal once a suffix of a listed type is dropped. With no types listed, the
    // suffix counts as part of the name.
    EXPECT_EQ(fileformat_strcmp("song.zunpat", "song", &JSON, 1), 0);
    EXPECT_NE(fileformat_strcmp("song.zunpat", "song", nullptr, 0), 0);

    t_fourcc xmltype = FOURCC('X', 'M', 'L', 'x');
    fileformat_add(gensym(".xml"), gensym("XMLx"), 0, nullptr, ps_nothing);
    // A registered .xml is not enough here: the double suffix .zunhelp.xml has no entry yet, so
    // the result is empty. Once it is registered below, the same call returns the whole double
    // suffix.
    fileformat_typesuffix("guide.zunhelp.xml", s, &xmltype, 1);
    EXPECT_STREQ(s, "");
    fileformat_typesuffix("guide.xml", s, &xmltype, 1);
    EXPECT_STREQ(s, ".xml");
    fileformat_add(gensym(".zunhelp.xml"), gensym("XMLx"), 0, nullptr, ps_nothing);
    fileformat_typesuffix("guide.zunhelp.xml", s, &xmltype, 1);
    EXPECT_STREQ(s, ".zunhelp.xml");

    char base[MAX_FILENAME_CHARS];
    t_fourcc both[] = {TEXT, ZUNB};
    t_fourcc got = 0;
    EXPECT_EQ(fileformat_match("x.pat", both, 2, base, &got), 1);
    EXPECT_STREQ(base, "x");
    EXPECT_EQ(got, ZUNB);   // searched from the last given type
    // Removing the suffix would leave an empty base name, so this is no match.
    EXPECT_EQ(fileformat_match(".pat", both, 2, base, &got), 0);
    EXPECT_EQ(fileformat_suffixcouldmap("x.PAT", TEXT), 1);
    EXPECT_EQ(fileformat_suffixcouldmap("x.zno", TEXT), 0);
    EXPECT_EQ(fileformat_suffixcouldmap("x", TEXT), 1);
    EXPECT_EQ(fileformat_subok(gensym(".help")), 0);
    EXPECT_EQ(fileformat_subok(gensym(".pat")), 1);
    t_fourcc t = 1;
    EXPECT_EQ(fileformat_type("noext", &t), 0);
    EXPECT_EQ(fileformat_type("A.ZNB", &t), 1);
    EXPECT_EQ(t, ZUNB);
    // The return value tells only that the name has a suffix. An unknown one shows in the type,
    // which is overwritten with 0.
    EXPECT_EQ(fileformat_type("a.unknown", &t), 1);
    EXPECT_EQ(t, 0u);
}

TEST_F(FileType, KindsGroupTypesAndAreRefinedByFolder)
{
    long count = 0;
    t_fourcc *types = nullptr;
    char found = 0;
    ASSERT_EQ(filekind_getfiletypes(gensym("patcher"), &count, &types, &found), 0);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(types[0], ZUNB);
    EXPECT_EQ(types[2], TEXT);
    EXPECT_EQ(types[3], JSON);
    // The array is allocated for the caller, who frees it. For an unknown kind the count goes back
    // to 0 and the result is -1.
    sysmem_freeptr(types);
    EXPECT_EQ(filekind_getfiletypes(gensym("nosuchkind"), &count, &types, &found), -1);
    EXPECT_EQ(count, 0);

    // A kind is defined by its name followed by pairs of @property and value. This one narrows
    // "patcher" to files under a folder named "examples".
    t_atom av[5];
    atom_setsym(av, gensym("examplefile"));
    atom_setsym(av + 1, gensym("@parent"));
    atom_setsym(av + 2, gensym("patcher"));
    atom_setsym(av + 3, gensym("@folder"));
    atom_setsym(av + 4, gensym("examples"));
    filekind_define(5, av);

    mkdir((dir + "/examples").c_str(), 0700);
    mkdir((dir + "/examples/sub").c_str(), 0700);
    std::string deep = "examples/a/b/c/d";
    std::string step;
    // mkdir makes one level at a time, so the parents have to be made in order.
    for (const char *part : {"a", "b", "c", "d"}) {
        step += std::string("/") + part;
        mkdir((dir + "/examples" + step).c_str(), 0700);
    }
    make("examples/sub/one.zunpat", "{}");
    make(deep + "/five.zunpat", "{}");
    make("top.zunpat", "{}");

    t_symbol *kind = nullptr;
    EXPECT_EQ(filekind_getname("one.zunpat", folder_id("examples/sub"), &kind), 0);
    EXPECT_EQ(kind, gensym("examplefile"));
    // The folder search reaches only a limited way up: sub, one level below examples, is refined,
    // but d, four levels below, keeps the parent kind.
    EXPECT_EQ(filekind_getname("five.zunpat", folder_id(deep), &kind), 0);
    EXPECT_EQ(kind, gensym("patcher"));
    EXPECT_EQ(filekind_getname("top.zunpat", id, &kind), 0);
    EXPECT_EQ(kind, gensym("patcher"));
    make("data.bin", std::string("\x01\x02", 2));
    // The kind is still filled in on failure, with the general "file".
    EXPECT_EQ(filekind_getname("data.bin", id, &kind), -1);
    EXPECT_EQ(kind, gensym("file"));

    long ac = 0;
    t_atom *out = nullptr;
    ASSERT_EQ(filekind_getproperty(gensym("examplefile"), gensym("parent"), &ac, &out), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(out), gensym("patcher"));
    sysmem_freeptr(out);
    EXPECT_EQ(filekind_getproperty(gensym("nosuchkind"), gensym("parent"), &ac, &out), -1);

    ConsoleCapture cap;
    filekind_dump();
    EXPECT_TRUE(cap.contains(ConsoleCapture::k_any_kind, "current kind mappings:"));
    EXPECT_TRUE(cap.contains(ConsoleCapture::k_any_kind, " suff_.zunpat/type_JSON -> patcher"));
}
