// File objects: opening by name with each access, the messages for bytes,
// characters, strings, lines and numbers in each byte order, the filtered
// attributes, and a closed object's answers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/files/io/obfile.h"
#include "core/files/paths/path.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/mess.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "test_folder.h"

namespace {

// A bare file name given to an object refers to the test's own folder, because that folder is the
// default path while a test runs. The earlier default is kept in m_default and put back
// afterwards.
class ObfileTest : public TestFolder {
protected:
    void SetUp() override
    {
        // The base class comes first, since it provides the rootid used below.
        TestFolder::SetUp();
        m_default = path_getdefault();
        path_setdefault(rootid, 0);
    }
    void TearDown() override
    {
        for (t_obfile *x : m_objects)
            object_free(x);
        path_setdefault(m_default, 0);
    }
    // Takes the arguments as one text: a file name, then optionally an access and file types, as
    // in "made.txt write". The object belongs to m_objects and is freed in TearDown, so a test may
    // close it but must not free it.
    t_obfile *make(const char *args)
    {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, args);
        t_obfile *x = obfile_new(gensym("obfile"), ac, av);
        sysmem_freeptr(av);
        m_objects.push_back(x);
        return x;
    }
    void write_file(const char *name, const std::string &bytes)
    {
        std::ofstream(root + "/" + name, std::ios::binary) << bytes;
    }
    // Reads the disk directly and not through the object. The tests close the object first, so
    // that everything written has reached the file.
    std::string file_bytes(const char *name)
    {
        std::ifstream in(root + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Sends a message with its arguments; the result as text: a number, a
    // symbol, "[a b c]" for an array, "" for no result.
    std::string send(t_obfile *x, const char *msg, const char *args = "")
    {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, args);
        // Zeroed so that a message which sets no result is read as an empty atom and not as
        // whatever was on the stack.
        t_atom rv = {};
        object_method_typed(x, gensym(msg), ac, av, &rv);
        sysmem_freeptr(av);
        return text_of(&rv);
    }
    // An array atom can be turned into text only once, since its object is freed here after its
    // items are read. The quotes around symbols keep the empty symbol, "''", apart from no result,
    // "".
    static std::string text_of(t_atom *a)
    {
        switch (atom_gettype(a)) {
        case ATOMTYPE_LONG:
            return std::to_string(atom_getlong(a));
        case ATOMTYPE_FLOAT: {
            // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
            std::ostringstream s;
            s << atom_getfloat(a);
            return s.str();
        }
        case ATOMTYPE_SYMBOL:
            return std::string("'") + atom_getsym(a)->s_name + "'";
        case ATOMTYPE_OBJECT: {
            auto *arr = (t_atomarray *)atom_getobj(a);
            long n = 0;
            t_atom *items = nullptr;
            atomarray_getatoms(arr, &n, &items);
            std::string out = "[";
            for (long i = 0; i < n; i++)
                out += (i ? " " : "") + text_of(items + i);
            object_free(arr);
            return out + "]";
        }
        default:
            return "";
        }
    }

    short m_default = 0;
    std::vector<t_obfile *> m_objects;
};

} // namespace

TEST_F(ObfileTest, Open_NameNotFoundStaysClosedUnlessWriting)
{
    t_obfile *x = make("nowhere.txt");
    EXPECT_EQ(x->f_isopen, 0);
    EXPECT_EQ(object_attr_getsym(x, gensym("access")), gensym("read"));
    // A closed object answers -1 for its position and length. Reads give no result and writes
    // report 0 written.
    EXPECT_EQ(object_attr_getlong(x, gensym("position")), -1);
    EXPECT_EQ(object_attr_getlong(x, gensym("eof")), -1);
    EXPECT_EQ(send(x, "readbytes", "4"), "");
    EXPECT_EQ(send(x, "writestring", "abc"), "0");

    t_obfile *w = make("made.txt write");
    EXPECT_EQ(w->f_isopen, 1);
    EXPECT_EQ(send(w, "writestring", "abc"), "3");
    object_method(w, gensym("close"));
    EXPECT_EQ(w->f_isopen, 0);
    EXPECT_EQ(file_bytes("made.txt"), "abc");
    // The folder name is the boot volume, a colon and the full path.
    EXPECT_EQ(std::string(object_attr_getsym(w, gensym("foldername"))->s_name), std::string(path_getboot()) + ":" + root);
    EXPECT_EQ(object_attr_getsym(w, gensym("filetype")), gensym("TEXT"));

    // A path name is opened where it points.
    t_obfile *r = make((root + "/made.txt").c_str());
    EXPECT_EQ(r->f_isopen, 1);
    EXPECT_EQ(send(r, "readstring", "10"), "'abc'");
    EXPECT_EQ(send(r, "readstring", "10"), "");   // nothing left: no result
}

TEST_F(ObfileTest, Open_ANameIsFoundOnTheSearchPath)
{
    // This folder is not the default one, so a file in it can be found only through the search
    // list.
    std::string elsewhere = root + "/elsewhere";
    mkdir(elsewhere.c_str(), 0755);
    std::ofstream(elsewhere + "/Found.txt", std::ios::binary) << "far";
    short folder = 0;
    char leaf[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(elsewhere.c_str(), &folder, leaf), 0);
    path_addsearchpath(folder, 0);           // joins the search list and its cache
    t_obfile *x = make("found.txt");
    EXPECT_EQ(x->f_isopen, 1);
    // The name was asked for in lower case; the object reports it as it is spelled on disk.
    EXPECT_EQ(object_attr_getsym(x, gensym("filename")), gensym("Found.txt"));
    EXPECT_EQ(send(x, "readstring", "10"), "'far'");
    // The search list outlives the test, so the folder is taken out again.
    path_remove(path_searchlist(), folder, 0);
}

TEST_F(ObfileTest, Bytes_CharactersAndStrings)
{
    t_obfile *x = make("b.bin readwrite");
    ASSERT_EQ(x->f_isopen, 1);
    // 322 is 256 + 66, so its low byte is 66, the same as the value before it.
    EXPECT_EQ(send(x, "writebytes", "65 0 66 322"), "4");   // each value's low byte
    EXPECT_EQ(send(x, "writechars", "C D"), "2");
    // Reading and writing share one position, which is now at byte 6, the end, so it has to go
    // back before a read.
    object_attr_setlong(x, gensym("position"), 0);
    EXPECT_EQ(send(x, "readbytes", "4"), "[65 0 66 66]");
    EXPECT_EQ(send(x, "readchars", "100"), "['C' 'D']");   // no more than there is
    object_attr_setlong(x, gensym("position"), 0);
    EXPECT_EQ(send(x, "readchars", "2"), "['A' '']");      // byte 0 is the empty symbol
    // Four bytes and two characters make six; the space in "C D" only separates the arguments.
    // Setting this attribute changes the length.
    EXPECT_EQ(object_attr_getlong(x, gensym("eof")), 6);
    object_attr_setlong(x, gensym("eof"), 2);
    EXPECT_EQ(object_attr_getlong(x, gensym("eof")), 2);
}

TEST_F(ObfileTest, Lines_EachBreakReadBackOneLineAtATime)
{
    struct Case {
        const char *linebreak;
        const char *bytes;
    };
    for (Case k : {Case{"dos", "first\r\nsecond\r\n"}, Case{"mac", "first\rsecond\r"},
                   Case{"unix", "first\nsecond\n"}, Case{"native", "first\nsecond\n"}}) {
        std::string name = std::string("lines_") + k.linebreak + ".txt";
        t_obfile *x = make((name + " write").c_str());
        object_attr_setsym(x, gensym("linebreak"), gensym(k.linebreak));
        // The count covers the text without its break: 5 for "first", even where the dos break
        // makes it 7 bytes in the file.
        EXPECT_EQ(send(x, "writeline", "first"), "5");
        send(x, "writeline", "second");
        object_method(x, gensym("close"));
        EXPECT_EQ(file_bytes(name.c_str()), k.bytes) << k.linebreak;
        // The reading object is not told which break the file uses, so it has to recognise each
        // kind by itself.
        t_obfile *r = make(name.c_str());
        EXPECT_EQ(send(r, "readline"), "'first'") << k.linebreak;
        EXPECT_EQ(send(r, "readline"), "'second'") << k.linebreak;
        // The break after the last line does not start another, empty line.
        EXPECT_EQ(send(r, "readline"), "") << k.linebreak;
    }
    write_file("nobreak.txt", "abc\n\nlast");
    t_obfile *r = make("nobreak.txt");
    EXPECT_EQ(send(r, "readline", "2"), "'ab'");   // the whole chunk without a break
    // The next read carries on where the limited one stopped, up to the break.
    EXPECT_EQ(send(r, "readline"), "'c'");
    EXPECT_EQ(send(r, "readline"), "''");          // an empty line
    EXPECT_EQ(send(r, "readline"), "'last'");
}

TEST_F(ObfileTest, Numbers_WholeValuesInEachByteOrder)
{
    // In the default byte order of a little-endian machine, 01 00 is 1 and 02 00 is 2. The fifth
    // byte is no whole value and is left out. Read as big-endian, 01 00 is 256.
    write_file("five.bin", std::string("\x01\x00\x02\x00\x03", 5));
    t_obfile *x = make("five.bin");
    EXPECT_EQ(send(x, "readint16", "3"), "[1 2]");   // two whole values in five bytes
    object_attr_setsym(x, gensym("byteorder"), gensym("big"));
    object_attr_setlong(x, gensym("position"), 0);
    EXPECT_EQ(send(x, "readint16", "1"), "[256]");

    t_obfile *w = make("n.bin readwrite");
    object_attr_setsym(w, gensym("byteorder"), gensym("big"));
    EXPECT_EQ(send(w, "writeint32", "1 -2"), "2");
    // 70000 - 65536 is 4464, or 0x1170, which gives the bytes 11 70 below.
    EXPECT_EQ(send(w, "writeint16", "70000"), "1");   // truncated to 16 bits
    EXPECT_EQ(send(w, "writefloat64", "0.5"), "1");
    EXPECT_EQ(send(w, "writefloat32", "-1.25"), "1");
    object_method(w, gensym("close"));
    // Ten bytes cover the integers: two of 4 bytes and one of 2. The floats are checked by reading
    // them back.
    EXPECT_EQ(file_bytes("n.bin").substr(0, 10), std::string("\0\0\0\x01\xff\xff\xff\xfe\x11\x70", 10));
    // Opening again keeps the access and starts from the beginning of the file.
    object_method(w, gensym("open"));
    EXPECT_EQ(send(w, "readint32", "2"), "[1 -2]");
    EXPECT_EQ(send(w, "readint16", "1"), "[4464]");
    EXPECT_EQ(send(w, "readfloat64", "1"), "[0.5]");
    EXPECT_EQ(send(w, "readfloat32", "1"), "[-1.25]");
    object_attr_setsym(w, gensym("byteorder"), gensym("little"));
    object_attr_setlong(w, gensym("position"), 0);
    // The first four bytes are 00 00 00 01, which in little-endian order make 0x01000000.
    EXPECT_EQ(send(w, "readint32", "1"), "[16777216]");
}

TEST_F(ObfileTest, Attributes_UnknownChoicesFallBack)
{
    t_obfile *x = make("");
    struct Case {
        const char *attr;
        const char *given;
        const char *kept;
    };
    for (Case k : {Case{"byteorder", "middle", "native"}, Case{"byteorder", "little", "little"},
                   Case{"linebreak", "amiga", "native"}, Case{"linebreak", "mac", "mac"},
                   Case{"access", "append", "read"}, Case{"access", "readwrite", "readwrite"}}) {
        object_attr_setsym(x, gensym(k.attr), gensym(k.given));
        EXPECT_EQ(object_attr_getsym(x, gensym(k.attr)), gensym(k.kept)) << k.attr << " " << k.given;
    }
    // The return value is 0 here too, so f_isopen is what tells whether a file is open.
    EXPECT_EQ(obfile_open(x), 0);   // an empty name opens nothing
    EXPECT_EQ(x->f_isopen, 0);
    // A created file takes the first four characters of its type, padded.
    t_obfile *typed = make("typed.dat write ab");
    EXPECT_EQ(object_attr_getsym(typed, gensym("filetype")), gensym("ab  "));
    // Listed types limit what is found.
    write_file("listed.txt", "x");
    // The file's type is TEXT, so a list with only JSON leaves it unfound, as if it weren't there.
    EXPECT_EQ(make("listed.txt read JSON")->f_isopen, 0);
    EXPECT_EQ(make("listed.txt read TEXT")->f_isopen, 1);
}
