// Reading XML text into a document through expat: "read" (a file by name on
// the search path, or chosen in the open dialog), "readbuffer", and the
// callbacks that build nodes. The parser detects the text's encoding and
// hands every text over in UTF-8, which the tree keeps as it is; the file's
// bytes reach the parser unchanged (it normalises line ends itself). No
// external entity is ever loaded, and entities a document declares are
// dropped by the default handler rather than expanded.
#include "core/xml/xmltree_io.h"
#include "core/xml/xmltree_internal.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <expat.h>

#include "core/files/io/filedialog.h"
#include "core/files/io/sysfile.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/critical.h"

namespace {

// Owns a parser for one parse.
struct Parser {
    XML_Parser p = XML_ParserCreate(nullptr);
    ~Parser()
    {
        if (p)
            XML_ParserFree(p);
    }
};

// A parse holds the global critical region throughout (ParseRegion), so the
// nodes it makes are linked without taking it again for each one.
void append_node(t_xmltree_document *x, t_xmltree_node *n)
{
    if (x->currentnode)
        xmltree_node_link_last(x->currentnode, n);
}

// The parser's nodes come from the registered classes' constructors, as the
// factory's do, without looking each class up by name again.
template <typename Node>
Node *owned_by(t_xmltree_document *x, Node *n)
{
    if (n)
        n->node.ownerdocument = x;
    return n;
}

// Holds the global critical region: for a whole parse, so that the tree's
// edits take it once rather than once a node, and for each callback entry
// a caller reaches from outside a parse.
struct ParseRegion {
    ParseRegion() { critical_enter(0); }
    ~ParseRegion() { critical_exit(0); }
    ParseRegion(const ParseRegion &) = delete;
    ParseRegion &operator=(const ParseRegion &) = delete;
};

// The parse's edits below run inside the global critical region, which the
// whole parse holds; the public callback entries take it for other callers.

// Character data: appended to the current CDATA section or to a text node
// that ends the current node's children, else a new text node.
void add_text(t_xmltree_document *x, const std::string &text)
{
    t_xmltree_node *cur = x->currentnode;
    if (!cur || text.empty())
        return;
    const XmltreeSymbols &sym = xmltree_symbols();
    if (cur->nodetype == sym.cdata)
        xmltree_charnode_appenddata((t_xmltree_charnode *)cur, text.c_str());
    else if (cur->lastchild && cur->lastchild->nodetype == sym.text)
        xmltree_charnode_appenddata((t_xmltree_charnode *)cur->lastchild, text.c_str());
    else if (t_xmltree_text *t = owned_by(x, xmltree_text_new())) {
        xmltree_charnode_appenddata(t, text.c_str());
        append_node(x, &t->node);
    }
}

void start_cdata(t_xmltree_document *x)
{
    t_xmltree_cdata *c = owned_by(x, xmltree_cdata_new());
    if (!c)
        return;
    append_node(x, &c->node);
    x->currentnode = &c->node;
    x->depth++;
}

void add_comment(t_xmltree_document *x, const char *data)
{
    t_xmltree_comment *c = owned_by(x, xmltree_comment_new());
    if (!c)
        return;
    if (data)
        xmltree_charnode_appenddata(c, data);
    append_node(x, &c->node);
}

// One parse: the document, and the character data the parser has handed
// over since the last other event. The parser splits a text run at line
// breaks and references; the run reaches the tree in one piece.
struct ParseContext {
    t_xmltree_document *doc;
    std::string pending;

    t_xmltree_document *flush()
    {
        if (!pending.empty()) {
            add_text(doc, pending);
            pending.clear();
        }
        return doc;
    }
};

t_xmltree_document *flushed(void *user)
{
    return static_cast<ParseContext *>(user)->flush();
}

void on_characterdata(void *user, const XML_Char *s, int len)
{
    static_cast<ParseContext *>(user)->pending.append(s, (size_t)len);
}


void on_element_end(void *user, const XML_Char *name)
{
    xmltree_document_xmlparse_element_end(flushed(user), name);
}

void on_cdata_start(void *user)
{
    start_cdata(flushed(user));
}

void on_cdata_end(void *user)
{
    xmltree_document_xmlparse_cdata_end(flushed(user));
}

void on_comment(void *user, const XML_Char *data)
{
    add_comment(flushed(user), data);
}

void on_default(void *user, const XML_Char *s, int len)
{
    xmltree_document_xmlparse_default(static_cast<ParseContext *>(user)->doc, s, len);
}

void on_doctype_start(void *user, const XML_Char *name, const XML_Char *sysid, const XML_Char *pubid, int subset)
{
    xmltree_document_xmlparse_doctype_start(flushed(user), name, sysid, pubid, subset);
}

void on_doctype_end(void *user)
{
    xmltree_document_xmlparse_doctype_end(flushed(user));
}

void xmldecl(void *user, const XML_Char *version, const XML_Char *encoding, int standalone)
{
    xmltree_document_createheader(flushed(user), encoding ? gensym(encoding) : xmltree_symbols().empty);
}

void processinginstruction(void *user, const XML_Char *target, const XML_Char *data)
{
    xmltree_document_createprocessinginstruction(flushed(user), gensym(target), gensym(data ? data : ""));
}

void post_parse_error(XML_Parser p, const char *text, long length, const char *filename)
{
    long pos = (long)XML_GetCurrentByteIndex(p);
    if (pos < 0 || pos > length)
        pos = length;
    const char *message = XML_ErrorString(XML_GetErrorCode(p));
    if (filename)
        zun::error("xmltree_document: error reading file %s at byte offset %ld / %s", filename, pos, message);
    else
        zun::error("xmltree_document: error reading buffer at byte offset %ld / %s", pos, message);
    long line = 1 + (long)std::count(text, text + pos, '\n');
    long end = pos;
    while (end < length && end - pos < 255 && text[end] && text[end] != '\n' && text[end] != '\r')
        end++;
    zun::error("line (%ld): %s", line, std::string(text + pos, (size_t)(end - pos)).c_str());
}

// The file to read: by name on the search path, or from the open dialog.
bool choose_file(long ac, t_atom *av, char *name, short *path)
{
    t_fourcc type = 0;
    if (ac > 0 && av && av->a_type == ATOMTYPE_SYMBOL) {
        strncpy(name, av->a_w.w_sym->s_name, MAX_PATH_CHARS - 1);
        name[MAX_PATH_CHARS - 1] = 0;
        return locatefile_extended(name, path, &type, nullptr, 0) == 0;
    }
    return open_dialog(name, path, &type, nullptr, 0) == 0;
}

// The parser refuses a start tag that repeats an attribute name, so each
// attribute it hands over is appended without looking for an earlier one;
// other callers go through the element's check.
void add_attribute(t_xmltree_document *x, t_xmltree_element *e, const char *name, const char *value, bool unique)
{
    t_xmltree_attribute *a = owned_by(x, xmltree_attribute_new());
    if (!a)
        return;
    a->node.name = gensym(name);
    xmltree_node_setnodevalasstring(&a->node, value);
    a->specified = 1;
    if (!unique) {
        xmltree_element_setattributenode(e, a);
        return;
    }
    if (!e->node.attributes)
        e->node.attributes = linklist_new();
    linklist_append(e->node.attributes, a);
}

// Makes an element under the current node and makes it current; the caller
// holds the global critical region.
void start_element(t_xmltree_document *x, const char *name, const char **attrs, bool from_parser)
{
    t_xmltree_element *e = owned_by(x, xmltree_element_new());
    if (!e)
        return;
    e->node.name = gensym(name);
    append_node(x, &e->node);
    x->currentnode = &e->node;
    x->depth++;
    for (long i = 0; attrs && attrs[i] && attrs[i + 1]; i += 2)
        add_attribute(x, e, attrs[i], attrs[i + 1], from_parser);
}

void on_element_start(void *user, const XML_Char *name, const XML_Char **attrs)
{
    start_element(flushed(user), name, attrs, true);
}

} // namespace

// From outside a parse the entry takes the global critical region for its
// edits and keeps an attribute name once, as the element's own calls do.
void xmltree_document_xmlparse_element_start(t_xmltree_document *x, const char *name, const char **attrs)
{
    if (!x)
        return;
    ParseRegion region;
    start_element(x, name, attrs, false);
}

void xmltree_document_xmlparse_element_end(t_xmltree_document *x, const char *name)
{
    if (x->currentnode)
        x->currentnode = x->currentnode->parentnode;
    x->depth--;
}

void xmltree_document_xmlparse_characterdata(t_xmltree_document *x, const char *s, int len)
{
    if (!x || !s || len <= 0)
        return;
    ParseRegion region;
    add_text(x, std::string(s, (size_t)len));
}

void xmltree_document_xmlparse_cdata_start(t_xmltree_document *x)
{
    if (!x)
        return;
    ParseRegion region;
    start_cdata(x);
}

void xmltree_document_xmlparse_cdata_end(t_xmltree_document *x)
{
    xmltree_document_xmlparse_element_end(x, nullptr);
}

void xmltree_document_xmlparse_comment(t_xmltree_document *x, const char *data)
{
    if (!x)
        return;
    ParseRegion region;
    add_comment(x, data);
}

void xmltree_document_xmlparse_default(t_xmltree_document *x, const char *s, int len) {}

void xmltree_document_xmlparse_doctype_start(t_xmltree_document *x, const char *name, const char *sysid,
                                             const char *pubid, int has_internal_subset)
{
}

void xmltree_document_xmlparse_doctype_end(t_xmltree_document *x) {}

long xmltree_document_parse(t_xmltree_document *x, const char *text, long length, const char *filename)
{
    if (!x || (!text && length > 0))
        return -1;
    x->currentnode = &x->node;
    x->depth = 0;
    Parser parser;
    if (!parser.p) {
        zun::error("xmltree_document: could not allocate memory for parser");
        return -4;
    }
    XML_Parser p = parser.p;
    ParseContext context{x, {}};
    XML_SetUserData(p, &context);
    XML_SetXmlDeclHandler(p, xmldecl);
    XML_SetElementHandler(p, on_element_start, on_element_end);
    // The default handler, not its expanding form: references to entities the
    // document declares reach it and are dropped.
    XML_SetDefaultHandler(p, on_default);
    XML_SetCharacterDataHandler(p, on_characterdata);
    XML_SetCommentHandler(p, on_comment);
    XML_SetDoctypeDeclHandler(p, on_doctype_start, on_doctype_end);
    XML_SetCdataSectionHandler(p, on_cdata_start, on_cdata_end);
    XML_SetProcessingInstructionHandler(p, processinginstruction);
    long result = 0;
    {
        ParseRegion region;
        bool failed = XML_Parse(p, text ? text : "", (int)length, 1) == XML_STATUS_ERROR;
        context.flush();
        if (failed) {
            post_parse_error(p, text ? text : "", length, filename);
            result = -1;
        }
    }
    x->currentnode = nullptr;
    return result;
}

long xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, long length)
{
    return xmltree_document_parse(x, text, length, nullptr);
}

long xmltree_document_read(t_xmltree_document *x, t_symbol *s, long ac, t_atom *av)
{
    if (!x)
        return -1;
    char name[MAX_PATH_CHARS] = "<none>";
    short path = 0;
    if (!choose_file(ac, av, name, &path))
        return -1;
    t_filehandle fh = nullptr;
    if (path_opensysfile(name, path, &fh, READ_PERM) != 0 || !fh)
        return -1;
    x->filename = gensym(name);
    x->path = path;
    char full[MAX_PATH_CHARS] = "";
    path_topathname(path, name, full);
    xmltree_node_removeallchildren(&x->node);
    t_handle h = nullptr;
    if (sysfile_readtohandle(fh, &h) != 0 || !h) {
        zun::error("xmltree_document: could not allocate buffer for reading file");
        sysfile_close(fh);
        return -1;
    }
    long result = xmltree_document_parse(x, *h, sysmem_handlesize(h), full);
    sysmem_freehandle(h);
    sysfile_close(fh);
    return result;
}
