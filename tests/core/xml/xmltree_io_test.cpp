// Reading and writing XML text: the writer's exact layout, the reader's
// tree, round trips in each encoding, parse errors, and the safety rules
// (no entity expansion, well-formed comments and CDATA, names checked).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../../support/console_capture.h"
#include "../../support/own_folder.h"
#include "../../support/seam_scope.h"
#include "../../support/test_folder.h"
#include "core/files/io/filedialog_seam.h"
#include "core/files/io/sysfile.h"
#include "core/files/paths/path_file.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_io.h"

namespace {

class XmltreeIo : public TestFolder {
protected:
    void TearDown() override { object_free(doc); }

    std::string write(t_xmltree_document *d, const char *name = "out.xml")
    {
        std::string path = root + "/" + name;
        t_atom a;
        atom_setsym(&a, gensym(path.c_str()));
        xmltree_document_write(d, nullptr, 1, &a);
        EXPECT_TRUE(xmllint_accepts(path)) << path;
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every file the writer makes must be well-formed for any XML tool.
    static bool xmllint_accepts(const std::string &path)
    {
        return system(("xmllint --noout --huge '" + path + "' 2>/dev/null").c_str()) == 0;
    }
    long read_buffer(t_xmltree_document *d, const std::string &text)
    {
        return xmltree_document_read_frombuffer(d, text.data(), (long)text.size());
    }
    static t_xmltree_node *top(t_xmltree_document *d) { return d->node.firstchild; }
    static std::string data(t_xmltree_node *n)
    {
        auto *c = (t_xmltree_charnode *)n;
        return c->data ? std::string(c->data, (size_t)c->length) : "";
    }

    t_xmltree_document *doc = xmltree_document_new();
};

TEST_F(XmltreeIo, WritesTheLayoutByteForByte)
{
    t_xmltree_element *a = xmltree_document_createelement(doc, gensym("a"));
    t_xmltree_attribute *b = xmltree_document_createattribute(doc, gensym("b"));
    xmltree_node_setnodevalasstring(&b->node, "x&y");
    xmltree_element_setattributenode(a, b);
    xmltree_node_appendchild(&doc->node, &a->node);
    EXPECT_EQ("<a b=\"x&amp;y\" />\n", write(doc));

    xmltree_document_createheader(doc, gensym("utf-8"));
    xmltree_node_appendchild(&a->node, &xmltree_document_createtextnode(doc, "one\n   two  \n\n")->node);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n"
              "<a b=\"x&amp;y\">\n\tone\n\ttwo  \n</a>\n",
              write(doc));

    // One instruction after the declaration; a "?>" in its data would end it early.
    xmltree_document_createprocessinginstruction(doc, gensym("style"), gensym("href=\"a.css\" x?>y"));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n"
              "<?style href=\"a.css\" x? >y?>\n\n"
              "<a b=\"x&amp;y\">\n\tone\n\ttwo  \n</a>\n",
              write(doc));
}

// Start tags and attribute values far beyond the sizes the layout names
// (8,096 and 8,095 bytes) are written whole, not cut.
TEST_F(XmltreeIo, LongStartTagsAndValuesAreWrittenWhole)
{
    t_xmltree_element *e = xmltree_document_createelement(doc, gensym("e"));
    xmltree_node_appendchild(&doc->node, &e->node);
    std::string value(20000, 'v');
    for (const char *name : {"a", "b", "c"})
        xmltree_element_setattribute_sym(e, gensym(name), gensym((name + value).c_str()));
    std::string out = write(doc);
    EXPECT_EQ("<e a=\"a" + value + "\" b=\"b" + value + "\" c=\"c" + value + "\" />\n", out);
    t_xmltree_document *back = xmltree_document_new();
    ASSERT_EQ(0, read_buffer(back, out));
    EXPECT_EQ(gensym(("c" + value).c_str()),
              xmltree_element_getattribute_sym((t_xmltree_element *)top(back), gensym("c")));
    object_free(back);
}

TEST_F(XmltreeIo, ReadsCdataBetweenTextRunsAsThreeChildren)
{
    ASSERT_EQ(0, read_buffer(doc, "<e>one<![CDATA[<two>]]>three</e>"));
    t_xmltree_node *e = top(doc);
    ASSERT_EQ(3, linklist_getsize(e->childnodes));
    EXPECT_EQ("one", data(e->firstchild));
    EXPECT_EQ("<two>", data(e->firstchild->nextsibling));
    EXPECT_EQ("three", data(e->lastchild));
}

// A plug-in driving the callback entries itself gets the tree a parse
// builds; a repeated attribute name, which the parser refuses, keeps one node.
TEST_F(XmltreeIo, CallbackEntriesCalledDirectlyBuildTheTree)
{
    doc->currentnode = &doc->node;
    const char *attrs[] = {"k", "1", "k", "2", nullptr};
    xmltree_document_xmlparse_element_start(doc, "e", attrs);
    xmltree_document_xmlparse_characterdata(doc, "ab", 2);
    xmltree_document_xmlparse_characterdata(doc, "cd", 2);
    xmltree_document_xmlparse_comment(doc, "note");
    xmltree_document_xmlparse_element_end(doc, "e");
    doc->currentnode = nullptr;
    t_xmltree_node *e = top(doc);
    ASSERT_NE(nullptr, e);
    ASSERT_EQ(1, linklist_getsize(e->attributes));
    EXPECT_EQ(2, xmltree_element_getattribute_long((t_xmltree_element *)e, gensym("k")));
    ASSERT_EQ(2, linklist_getsize(e->childnodes));
    EXPECT_EQ("abcd", data(e->firstchild));
    EXPECT_EQ("note", data(e->lastchild));
    EXPECT_EQ(doc, e->lastchild->ownerdocument);
}

TEST_F(XmltreeIo, EscapedAmpersandRoundTrips)
{
    ASSERT_EQ(0, read_buffer(doc, "<e>a &amp; b</e>"));
    EXPECT_EQ("a & b", data(top(doc)->firstchild));
    EXPECT_EQ("<e>\n\ta &amp; b\n</e>\n", write(doc));
}

TEST_F(XmltreeIo, UpperCaseEncodingNameSwitchesTheDeclarationOff)
{
    ASSERT_EQ(0, read_buffer(doc, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><e/>"));
    EXPECT_EQ(0, doc->header);
    EXPECT_EQ("<e />\n", write(doc));
}

TEST_F(XmltreeIo, ReadBufferAppendsAndReadReplaces)
{
    read_buffer(doc, "<one/>");
    read_buffer(doc, "<two/>");
    EXPECT_EQ(2, linklist_getsize(doc->node.childnodes));
    std::string path = root + "/three.xml";
    std::ofstream(path) << "<three/>";
    t_atom a;
    atom_setsym(&a, gensym(path.c_str()));
    ASSERT_EQ(0, xmltree_document_read(doc, nullptr, 1, &a));
    ASSERT_EQ(1, linklist_getsize(doc->node.childnodes));
    EXPECT_EQ(gensym("three"), top(doc)->name);
}

// A file's bytes reach the parser unchanged: in UTF-16, bytes that look like
// line breaks belong to characters (U+010D, U+0A0D), and the parser itself
// turns the real line break into a line feed.
TEST_F(XmltreeIo, AUtf16FileIsReadWithItsCharactersWhole)
{
    std::string path = root + "/utf16.xml";
    const char units[] = "\xFF\xFE<\0e\0>\0\x0D\x01\x0D\x0A\r\0\n\0x\0<\0/\0e\0>\0";
    std::ofstream(path, std::ios::binary).write(units, sizeof units - 1);
    t_atom a;
    atom_setsym(&a, gensym(path.c_str()));
    ASSERT_EQ(0, xmltree_document_read(doc, nullptr, 1, &a));
    EXPECT_EQ("\xC4\x8D\xE0\xA8\x8D\nx", data(top(doc)->firstchild));
}

TEST_F(XmltreeIo, ParseErrorNamesTheLineAndAnExcerpt)
{
    ConsoleCapture console;
    std::string bad = "<a>\n<b/>\n<c>" + std::string(400, 'x') + "</a>";
    EXPECT_EQ(-1, read_buffer(doc, bad));
    auto errors = console.texts(1);
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ(0u, errors[0].find("xmltree_document: error reading buffer at byte offset"));
    EXPECT_EQ(0u, errors[1].find("line (3): "));
    EXPECT_LE(errors[1].size(), std::string("line (3): ").size() + 255);
    EXPECT_EQ(gensym("a"), top(doc)->name);   // the partial tree stays
}

TEST_F(XmltreeIo, LongCharacterDataIsKeptWhole)
{
    std::string text(10000, 'y');
    ASSERT_EQ(0, read_buffer(doc, "<e>" + text + "</e>"));
    EXPECT_EQ(text, data(top(doc)->firstchild));
}

TEST_F(XmltreeIo, EachEncodingRoundTripsNonAsciiText)
{
    for (const char *enc : {"utf-8", "utf-16", "iso-8859-1", "us-ascii"}) {
        t_xmltree_document *d = xmltree_document_new();
        ASSERT_EQ(0, read_buffer(d, "<e a=\"\xC3\xA9\">caf\xC3\xA9 \xE2\x82\xAC</e>"));
        xmltree_document_createheader(d, gensym(enc));
        std::string bytes = write(d, (std::string(enc) + ".xml").c_str());
        if (std::string(enc) == "utf-16") {
            EXPECT_EQ("\xFE\xFF", bytes.substr(0, 2));   // one byte-order mark, big-endian
        }
        t_xmltree_document *back = xmltree_document_new();
        ASSERT_EQ(0, read_buffer(back, bytes)) << enc;
        EXPECT_EQ(gensym(enc), back->encoding);
        // The writer's layout puts the text on a line of its own, one tab in.
        EXPECT_EQ("\n\tcaf\xC3\xA9 \xE2\x82\xAC\n", data(top(back)->firstchild)) << enc;
        EXPECT_EQ(gensym("\xC3\xA9"), xmltree_element_getattribute_sym((t_xmltree_element *)top(back), gensym("a")));
        // Reading again into a document of that encoding keeps the text.
        read_buffer(back, bytes);
        EXPECT_EQ("\n\tcaf\xC3\xA9 \xE2\x82\xAC\n", data(top(back)->nextsibling->firstchild)) << enc;
        object_free(back);
        object_free(d);
    }
}

// A node written into a file its caller opened is in its document's
// encoding at the given depth, without a byte-order mark, and the
// document's converter lives only for the write.
TEST_F(XmltreeIo, ANodeWrittenToAnOpenFileTakesItsDocumentsEncoding)
{
    struct Case {
        const char *encoding;
        std::string bytes;
    } cases[] = {
        {"utf-8", "\t<e a=\"\xC3\xA9\" />\n"},
        {"iso-8859-1", "\t<e a=\"\xE9\" />\n"},
        {"us-ascii", "\t<e a=\"&#233;\" />\n"},
        {"utf-16", std::string("\0\t\0<\0e\0 \0a\0=\0\"\0\xE9\0\"\0 \0/\0>\0\n", 26)},
    };
    ASSERT_EQ(0, read_buffer(doc, "<e a=\"\xC3\xA9\"/>"));
    for (const Case &c : cases) {
        xmltree_document_createheader(doc, gensym(c.encoding));
        std::string name = std::string(c.encoding) + "-node.xml";
        t_filehandle fh = nullptr;
        ASSERT_EQ(0, path_createsysfile(name.c_str(), rootid, 0x54455854, &fh));
        EXPECT_EQ(0, xmltree_node_write(top(doc), fh, 1)) << c.encoding;
        sysfile_close(fh);
        EXPECT_EQ(nullptr, doc->converter);
        std::ifstream in(root + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(c.bytes, bytes.str()) << c.encoding;
    }
}

TEST_F(XmltreeIo, DeclaredEntitiesAreNotExpanded)
{
    ASSERT_EQ(0, read_buffer(doc, "<!DOCTYPE e [<!ENTITY a \"AAAA\"><!ENTITY b \"&a;&a;&a;\">]><e>[&b;]</e>"));
    EXPECT_EQ("[]", data(top(doc)->firstchild));
}

TEST_F(XmltreeIo, CommentsAndCdataStayWellFormed)
{
    t_xmltree_element *e = xmltree_document_createelement(doc, gensym("e"));
    xmltree_node_appendchild(&doc->node, &e->node);
    xmltree_node_appendchild(&e->node, &xmltree_document_createcomment(doc, "a--b-")->node);
    xmltree_node_appendchild(&e->node, &xmltree_document_createcdatasection(doc, "x]]>y")->node);
    std::string out = write(doc);
    EXPECT_EQ("<e>\n\t<!--a- -b- -->\n\t<![CDATA[x]]]]><![CDATA[>y]]>\n</e>\n", out);
    t_xmltree_document *back = xmltree_document_new();
    ASSERT_EQ(0, read_buffer(back, out));
    object_free(back);
}

TEST_F(XmltreeIo, CharactersTheEncodingCannotHoldKeepTheFileWellFormed)
{
    ASSERT_EQ(0, read_buffer(doc, "<e a=\"\xC3\xA9\"><!--\xC3\xA9--><![CDATA[x\xC3\xA9y]]>\xC3\xA9</e>"));
    xmltree_document_createheader(doc, gensym("us-ascii"));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"us-ascii\" standalone=\"yes\"?>\n\n"
              "<e a=\"&#233;\">\n\t<!--?-->\n\t<![CDATA[x]]>&#233;<![CDATA[y]]>\n\t&#233;\n</e>\n",
              write(doc));
    xmltree_node_appendchild(&doc->node, &xmltree_document_createelement(doc, gensym("\xC3\xA9"))->node);
    ConsoleCapture console;
    std::string path = root + "/ascii-name.xml";
    t_atom a;
    atom_setsym(&a, gensym(path.c_str()));
    xmltree_document_write(doc, nullptr, 1, &a);
    EXPECT_EQ(1u, console.texts(1).size());   // a name cannot be a reference
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(XmltreeIo, ABadNameFailsTheWriteAndKeepsTheOldFile)
{
    xmltree_node_appendchild(&doc->node, &xmltree_document_createelement(doc, gensym("ok"))->node);
    EXPECT_EQ("<ok />\n", write(doc));
    xmltree_node_appendchild(&doc->node, &xmltree_document_createelement(doc, gensym("1 bad"))->node);
    ConsoleCapture console;
    EXPECT_EQ("<ok />\n", write(doc));
    ASSERT_EQ(1u, console.texts(1).size());
    EXPECT_NE(std::string::npos, console.texts(1)[0].find("1 bad"));
}

TEST_F(XmltreeIo, ControlCharactersAreLeftOutAndTold)
{
    t_xmltree_element *e = xmltree_document_createelement(doc, gensym("e"));
    xmltree_node_appendchild(&doc->node, &e->node);
    xmltree_node_appendchild(&e->node, &xmltree_document_createtextnode(doc, "a\x01" "b")->node);
    ConsoleCapture console;
    EXPECT_EQ("<e>\n\tab\n</e>\n", write(doc));
    EXPECT_EQ(1u, console.texts(2).size());
}

TEST_F(XmltreeIo, PrintShowsTextNodesAsEmptyElements)
{
    ASSERT_EQ(0, read_buffer(doc, "<e a=\"1\">hello</e>"));
    ConsoleCapture console;
    xmltree_document_print(doc);
    EXPECT_EQ((std::vector<std::string>{"<e a=\"1\">", "    <text />", "</e>"}), console.texts(0));
}

// Deep trees cost in step with their size: read and freed 100,000 deep
// without recursion, written 20,000 deep with lines indented no further than
// 64 tabs (a tab a level would make 400 MB of 140 KB), printed with lines cut
// at 1,023 bytes (four blanks a level pass that from level 256 on).
TEST_F(XmltreeIo, DeepDocumentsReadWriteAndPrintWithoutRecursion)
{
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; i++)
            text += "<d>";
        for (int i = 0; i < depth; i++)
            text += "</d>";
        return text;
    };
    // How deep the elements go (a read file has blanks between them).
    auto depth_of = [](t_xmltree_document *d) {
        long n = 0;
        for (t_xmltree_node *x = &d->node; x;) {
            t_xmltree_node *e = x->firstchild;
            while (e && e->nodetype != gensym("element"))
                e = e->nextsibling;
            n += e ? 1 : 0;
            x = e;
        }
        return n;
    };
    t_xmltree_document *d = xmltree_document_new();
    ASSERT_EQ(0, read_buffer(d, nested(100000)));
    EXPECT_EQ(100000, depth_of(d));
    object_free(d);

    d = xmltree_document_new();
    ASSERT_EQ(0, read_buffer(d, nested(20000)));
    std::string path = root + "/deep.xml";
    t_atom a;
    atom_setsym(&a, gensym(path.c_str()));
    xmltree_document_write(d, nullptr, 1, &a);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string out = s.str();
    EXPECT_EQ(std::string(64, '\t') + "<d />\n", out.substr(out.find("<d />") - 64, 70));
    EXPECT_EQ(out.find(std::string(65, '\t')), std::string::npos);
    EXPECT_LT(out.size(), size_t(2 * 20000 * (64 + 6)));
    t_xmltree_document *back = xmltree_document_new();
    EXPECT_EQ(0, read_buffer(back, out));
    EXPECT_EQ(20000, depth_of(back));
    object_free(back);
    object_free(d);

    d = xmltree_document_new();
    ASSERT_EQ(0, read_buffer(d, nested(2000)));
    ConsoleCapture console;
    xmltree_document_print(d);
    std::vector<std::string> lines = console.texts(0);
    ASSERT_EQ(size_t(2 * 2000 - 1), lines.size());
    EXPECT_EQ(std::string(4 * 255, ' ') + "<d>", lines[255]);
    EXPECT_EQ(std::string(1023, ' '), lines[1999]);   // "<d />" 7,996 blanks in
    for (const std::string &line : lines)
        EXPECT_LE(line.size(), 1023u);
    object_free(d);
}

// A read that fails before the first element leaves a document of a comment
// (the partial tree stays to be looked at): writing it would make a file
// without an element, which no reader takes, so the write is refused.
TEST_F(XmltreeIo, ADocumentWithoutAnElementIsNotWritten)
{
    ConsoleCapture console;
    EXPECT_EQ(-1, read_buffer(doc, "<!--c-->"));
    ASSERT_NE(nullptr, top(doc));
    std::string path = root + "/empty.xml";
    t_atom a;
    atom_setsym(&a, gensym(path.c_str()));
    EXPECT_EQ(0, xmltree_document_write(doc, nullptr, 1, &a));
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_TRUE(console.contains(1, "xmltree_document_write: the document holds no element, so " + path +
                                        " was not written"));
}

TEST_F(XmltreeIo, DocumentsXmllintAcceptsAreWrittenSoItAcceptsThemAgain)
{
    const std::string utf16 = std::string("\xFF\xFE") + std::string("<\0e\0>\0\xE9\0<\0/\0e\0>\0", 16);
    struct Case {
        const char *what;
        std::string text;
    } cases[] = {
        {"entities", "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&lt;&#233;\">&e;&amp;&#x20AC;</r>"},
        {"cdata", "<r><![CDATA[a <b> ]] & c]]></r>"},
        {"comments", "<!-- top --><r><!-- in - side --></r>"},
        {"pi", "<?xml version=\"1.0\"?><?style href=\"a.css\"?><r><?inner data?></r>"},
        {"utf-16", utf16},
        {"mixed", "<r>\n  text <b x='1' y=\"2\">bold</b> tail\n</r>"},
    };
    for (const Case &k : cases) {
        std::string in = root + "/in.xml";
        std::ofstream(in, std::ios::binary) << k.text;
        ASSERT_TRUE(xmllint_accepts(in)) << k.what;
        t_xmltree_document *d = xmltree_document_new();
        EXPECT_EQ(0, read_buffer(d, k.text)) << k.what;
        write(d, (std::string(k.what) + ".xml").c_str());
        object_free(d);
    }
}

std::string s_proposed;

long record_save(const t_filedialog_request *r, t_filedialog_answer *a)
{
    s_proposed = r->r_name ? r->r_name : "";
    return FILEDIALOG_CANCELLED;
}

TEST_F(XmltreeIo, WriteWithoutANameProposesUntitledAndACancelWritesNothing)
{
    t_filedialog_seam dialogs = {};
    dialogs.save = record_save;
    SeamScope<t_filedialog_seam> scope(filedialog_seam_install, dialogs);
    xmltree_node_appendchild(&doc->node, &xmltree_document_createelement(doc, gensym("e"))->node);
    s_proposed.clear();
    EXPECT_EQ(0, xmltree_document_write(doc, nullptr, 0, nullptr));
    EXPECT_EQ("untitled.xml", s_proposed);
    EXPECT_EQ(gensym(""), doc->filename);

    filedialog_script(FILEDIALOG_SAVE, "chosen.xml", rootid, -1);
    EXPECT_EQ(0, xmltree_document_write(doc, nullptr, 0, nullptr));
    EXPECT_TRUE(xmllint_accepts(root + "/chosen.xml"));
    EXPECT_EQ(gensym("chosen.xml"), doc->filename);
    EXPECT_EQ(rootid, doc->path);

    filedialog_script(FILEDIALOG_OPEN, "chosen.xml", rootid, -1);
    t_xmltree_document *back = xmltree_document_new();
    EXPECT_EQ(0, xmltree_document_read(back, nullptr, 0, nullptr));
    EXPECT_EQ(gensym("e"), top(back)->name);
    filedialog_script(FILEDIALOG_OPEN, nullptr, 0, -1);
    EXPECT_EQ(-1, xmltree_document_read(back, nullptr, 0, nullptr));
    object_free(back);
}

// The fuzz target's property over its seeds: whatever a text reads into is
// written well-formed, and writing what that reads gives the same bytes.
TEST_F(XmltreeIo, FuzzSeedsWriteFilesThatReadAgainToTheSameLayout)
{
    for (const char *seed : {"utf8", "latin1", "ascii", "utf16", "cdata", "comments", "doctype", "truncated",
                             "invalid_utf8"}) {
        std::ifstream in(std::string(ZUN_SOURCE_DIR) + "/tests/fuzz/corpus/xmltree/" + seed, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << seed;
        t_xmltree_document *first = xmltree_document_new();
        ConsoleCapture quiet;   // the truncated and invalid seeds report their parse errors
        read_buffer(first, text.str());
        std::string once = write(first, "once.xml");
        t_xmltree_document *second = xmltree_document_new();
        EXPECT_EQ(0, read_buffer(second, once)) << seed;
        EXPECT_EQ(once, write(second, "twice.xml")) << seed;
        object_free(second);
        object_free(first);
    }
}

TEST(XmltreeEntities, ConvertAndUnconvert)
{
    long n = 9;
    char *e = xmltree_convert_entities("a\"&<>'b c", &n);
    EXPECT_STREQ("a&quot;&amp;&lt;&gt;'b c", e);
    EXPECT_EQ(24, n);
    long m = n;
    char *u = xmltree_unconvert_entities(e, &m);
    EXPECT_STREQ("a\"&<>'b c", u);
    EXPECT_EQ(9, m);
    sysmem_freeptr(e);
    sysmem_freeptr(u);
    long k = 3;
    EXPECT_EQ(nullptr, xmltree_convert_entities("abc", &k));
    EXPECT_EQ(nullptr, xmltree_unconvert_entities("&apos;", &k));
}

} // namespace
