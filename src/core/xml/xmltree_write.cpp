// Writing a document as indented XML text (one tab per depth, one line per
// node or text line), printing a tree to the console, and the entity
// conversions. The text is composed whole in memory, in UTF-8, and then
// converted to the document's encoding: characters the encoding cannot
// hold become character references first, characters XML cannot carry are
// left out (and the write says so). Comments and CDATA are kept
// well-formed, and a document without an element is not written. Lines are
// indented one tab a level down to level 64 and no further, and printed
// lines are cut at 1,023 bytes, so that a deep tree costs time and room in
// step with its size. The file is replaced whole, so a failed write leaves
// the old file. Trees are walked without recursion.
#include "core/xml/xmltree_io.h"
#include "core/xml/xmltree_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/io/filedialog.h"
#include "core/files/io/sysfile.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr uint32_t k_text_type = 0x54455854;   // 'TEXT'
// Written lines are indented no deeper: a tab a level would make the file
// grow with the square of the depth.
constexpr long k_most_indent = 64;
// A printed line holds at most this many bytes (composed in 1,024).
constexpr size_t k_printed_line = 1023;

// One step of a walk: a node to open, or one to close after its children.
struct Step {
    t_xmltree_node *node;
    long depth;
    bool closing;
};

// Walks a subtree in document order without recursion, calling open for
// each node and close after the children of a node that has any.
template <typename Open, typename Close>
void walk(t_xmltree_node *top, long depth, Open open, Close close)
{
    std::vector<Step> pending{{top, depth, false}};
    while (!pending.empty()) {
        Step s = pending.back();
        pending.pop_back();
        if (s.closing) {
            close(s.node, s.depth);
            continue;
        }
        std::vector<t_xmltree_node *> children = xmltree_list_items(s.node->childnodes);
        bool opened = open(s.node, s.depth, !children.empty());
        if (!opened || children.empty())
            continue;
        pending.push_back({s.node, s.depth, true});
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            pending.push_back({*c, s.depth + 1, false});
    }
}

std::string escaped(const char *text, size_t n)
{
    long length = (long)n;
    char *e = xmltree_convert_entities(text, &length);
    if (!e)
        return std::string(text, n);
    std::string out(e, (size_t)length);
    sysmem_freeptr(e);
    return out;
}

bool is_name_start(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool is_xml_name(const char *s)
{
    if (!s || !is_name_start((unsigned char)*s))
        return false;
    for (const char *p = s + 1; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (!is_name_start(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            return false;
    }
    return true;
}

// Decodes one UTF-8 character at p; its code point, or -1 for a bad sequence
// (one byte is then skipped).
long decode(const unsigned char *p, const unsigned char *end, size_t &n)
{
    unsigned char c = *p;
    n = 1;
    if (c < 0x80)
        return c;
    size_t len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (!len || p + len > end)
        return -1;
    long cp = c & (0x3F >> (len - 1));
    for (size_t i = 1; i < len; i++) {
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static const long k_min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < k_min[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    n = len;
    return cp;
}

// Calls each(code point, bytes, length) for every character of the UTF-8
// text; a bad sequence gives -1 for one byte.
template <typename Each>
void each_char(const std::string &text, Each each)
{
    const auto *p = (const unsigned char *)text.data(), *end = p + text.size();
    while (p < end) {
        size_t n;
        long cp = decode(p, end, n);
        each(cp, (const char *)p, n);
        p += n;
    }
}

long encoding_limit(t_symbol *encoding)
{
    const XmltreeSymbols &s = xmltree_symbols();
    return encoding == s.latin1 ? 0xFF : encoding == s.ascii ? 0x7F : 0x10FFFF;
}

bool xml_char(long cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD)
           || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Tabs and line breaks in an attribute's value as references, which a
// reader keeps (it turns the characters themselves into blanks).
std::string attribute_text(const std::string &value)
{
    std::string r;
    for (char c : value) {
        if (c == '\t')
            r += "&#9;";
        else if (c == '\n')
            r += "&#10;";
        else if (c == '\r')
            r += "&#13;";
        else
            r += c;
    }
    return r;
}

// Composes the XML text of nodes; remembers the first name that is not an XML name.
struct Composer {
    std::string out;
    const char *badname = nullptr;
    long limit = 0x10FFFF;   // the highest character the encoding holds
    long dropped = 0;        // characters XML cannot carry, left out

    // The text without the characters XML cannot carry (and bad UTF-8).
    std::string clean(const std::string &text)
    {
        std::string r;
        each_char(text, [&](long cp, const char *p, size_t n) {
            if (cp >= 0 && xml_char(cp))
                r.append(p, n);
            else
                dropped++;
        });
        return r;
    }

    void indent(long depth) { out.append((size_t)std::clamp(depth, 0L, k_most_indent), '\t'); }

    bool fits(const std::string &text) const
    {
        bool ok = true;
        each_char(text, [&](long cp, const char *, size_t) { ok = ok && cp <= limit; });
        return ok;
    }

    // Characters the encoding cannot hold as replace(cp) gives them.
    template <typename Replace>
    std::string held(const std::string &text, Replace replace) const
    {
        if (limit == 0x10FFFF)
            return text;
        std::string r;
        each_char(text, [&](long cp, const char *p, size_t n) {
            if (cp > limit)
                r += replace(cp);
            else
                r.append(p, n);
        });
        return r;
    }

    std::string referenced(const std::string &text) const
    {
        return held(text, [](long cp) { return "&#" + std::to_string(cp) + ";"; });
    }

    void name(t_symbol *s)
    {
        if (!badname && (!is_xml_name(s->s_name) || !fits(s->s_name)))
            badname = s->s_name;
        out += s->s_name;
    }

    void text(const t_xmltree_charnode *x, long depth)
    {
        const char *p = x->data, *end = x->data ? x->data + x->length : nullptr;
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (p && p < end && *p) {
            while (p < end && blank(*p))
                p++;
            const char *q = p;
            while (q < end && *q && *q != '\r' && *q != '\n')
                q++;
            if (q > p) {
                indent(depth);
                std::string line = clean(std::string(p, (size_t)(q - p)));
                out += referenced(escaped(line.data(), line.size()));
                out += '\n';
            }
            p = q;
        }
    }

    // Comment data never holds "--" nor ends in "-": a blank follows such a dash.
    void comment(const t_xmltree_charnode *x, long depth)
    {
        indent(depth);
        out += "<!--";
        std::string d = x->data ? std::string(x->data, (size_t)x->length) : std::string();
        d = held(clean(d), [](long) { return std::string("?"); });
        for (size_t i = 0; i < d.size(); i++) {
            out += d[i];
            if (d[i] == '-' && (i + 1 == d.size() || d[i + 1] == '-'))
                out += ' ';
        }
        out += "-->\n";
    }

    // "]]>" inside the data ends one section and opens the next between "]]" and ">".
    void cdata(const t_xmltree_charnode *x, long depth)
    {
        indent(depth);
        out += "<![CDATA[";
        std::string d = clean(x->data ? std::string(x->data, (size_t)x->length) : std::string());
        for (size_t at; (at = d.find("]]>")) != std::string::npos; d.erase(0, at + 2))
            out += d.substr(0, at + 2) + "]]><![CDATA[";
        // A character the encoding cannot hold leaves the section as a reference.
        out += held(d, [](long cp) { return "]]>&#" + std::to_string(cp) + ";<![CDATA["; }) + "]]>\n";
    }

    void start_tag(t_xmltree_node *x, long depth, bool children)
    {
        indent(depth);
        out += '<';
        name(x->name);
        for (t_xmltree_node *a : xmltree_list_items(x->attributes)) {
            out += ' ';
            name(a->name);
            out += "=\"";
            char *v = nullptr;
            long size = 0;
            xmltree_node_getnodevalasstring(a, &size, &v);
            std::string value = clean(v ? v : "");
            out += attribute_text(referenced(escaped(value.data(), value.size())));
            sysmem_freeptr(v);
            out += '"';
        }
        out += children ? ">\n" : " />\n";
    }

    bool open(t_xmltree_node *x, long depth, bool children)
    {
        const XmltreeSymbols &s = xmltree_symbols();
        if (x->nodetype == s.text)
            text((t_xmltree_charnode *)x, depth);
        else if (x->nodetype == s.comment)
            comment((t_xmltree_charnode *)x, depth);
        else if (x->nodetype == s.cdata)
            cdata((t_xmltree_charnode *)x, depth);
        else {
            start_tag(x, depth, children);
            return true;
        }
        return false;
    }

    void close(t_xmltree_node *x, long depth)
    {
        indent(depth);
        out += "</";
        out += x->name->s_name;
        out += ">\n";
    }

    void node(t_xmltree_node *x, long depth)
    {
        walk(x, depth, [this](t_xmltree_node *n, long d, bool c) { return open(n, d, c); },
             [this](t_xmltree_node *n, long d) { close(n, d); });
    }
};

// The composed UTF-8 text with every character the encoding cannot hold as
// a reference and those XML cannot carry left out (*dropped counts them),
// so that its conversion cannot fail on a character.
std::string encodable(const std::string &text, t_symbol *encoding, long *dropped)
{
    long limit = encoding_limit(encoding);
    std::string out;
    each_char(text, [&](long cp, const char *p, size_t n) {
        if (cp < 0 || !xml_char(cp))
            ++*dropped;
        else if (cp > limit)
            out += "&#" + std::to_string(cp) + ";";
        else
            out.append(p, n);
    });
    return out;
}

// The document's converter from UTF-8 to its encoding, made for one write
// and freed after it; none for UTF-8.
class Encoder {
public:
    Encoder(t_xmltree_document *doc, t_symbol *encoding) : doc_(doc), encoding_(encoding)
    {
        const XmltreeSymbols &s = xmltree_symbols();
        if (encoding == s.utf8)
            return;
        made_ = (t_object *)object_new(gensym("nobox"), gensym("charset_converter"), s.utf8, encoding);
        if (doc_ && !doc_->converter)
            doc_->converter = made_;
        else
            doc_ = nullptr;
    }
    ~Encoder()
    {
        if (doc_)
            doc_->converter = nullptr;
        if (made_)
            object_free(made_);
    }
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    // The text in the encoding; a "utf-16" file begins with one byte-order
    // mark. False when the conversion fails.
    bool convert(const std::string &utf8, bool whole_file, std::string &out) const
    {
        if (encoding_ == xmltree_symbols().utf8) {
            out = utf8;
            return true;
        }
        char *bytes = nullptr;
        long length = 0;
        if (!made_ || (long)(intptr_t)object_method(made_, gensym("convert"), utf8.data(), (long)utf8.size(),
                                                   &bytes, &length) != 0)
            return false;
        // The converter writes "utf-16" big-endian.
        out = whole_file && encoding_ == xmltree_symbols().utf16 ? "\xFE\xFF" : "";
        out.append(bytes ? bytes : "", (size_t)length);
        sysmem_freeptr(bytes);
        return true;
    }

private:
    t_xmltree_document *doc_;
    t_symbol *encoding_;
    t_object *made_ = nullptr;
};

std::string compose_document(t_xmltree_document *x, Composer &c)
{
    c.limit = encoding_limit(x->encoding);
    if (x->header) {
        c.out += "<?xml version=\"1.0\" encoding=\"";
        c.out += x->encoding->s_name;
        c.out += "\" standalone=\"yes\"?>\n\n";
    }
    if (x->pi) {
        c.out += "<?";
        c.name(x->pitarget);
        c.out += ' ';
        std::string data = c.held(c.clean(x->pidata->s_name), [](long) { return std::string("?"); });
        for (size_t at; (at = data.find("?>")) != std::string::npos;)
            data.replace(at, 2, "? >");   // the instruction would end there
        c.out += data;
        c.out += "?>\n\n";
    }
    for (t_xmltree_node *n : xmltree_list_items(x->node.childnodes))
        c.node(n, 0);
    return c.out;
}

// A file without an element is no XML document: a read that failed before
// the first element leaves such a tree (a comment, say).
bool has_element(t_xmltree_document *x)
{
    for (t_xmltree_node *n : xmltree_list_items(x->node.childnodes))
        if (n->nodetype == xmltree_symbols().element)
            return true;
    return false;
}

// A printed line cut to what 1,024 bytes hold, at a character's start.
std::string printed(std::string line)
{
    if (line.size() <= k_printed_line)
        return line;
    size_t cut = k_printed_line;
    while (cut > 0 && ((unsigned char)line[cut] & 0xC0) == 0x80)
        cut--;
    line.resize(cut);
    return line;
}

// The indentation of a printed line, four blanks a level, no longer than a line.
std::string print_indent(long depth)
{
    return std::string(std::min((size_t)std::max(depth, 0L) * 4, k_printed_line), ' ');
}

// The file to write: the path name given as the first symbol, or one chosen
// in the save dialog; false when cancelled.
bool choose_file(long ac, t_atom *av, char *name, short *path)
{
    if (ac > 0 && av && av->a_type == ATOMTYPE_SYMBOL) {
        snprintf(name, MAX_PATH_CHARS, "%s", av->a_w.w_sym->s_name);
        *path = 0;
        return true;
    }
    snprintf(name, MAX_PATH_CHARS, "untitled.xml");
    t_fourcc type = k_text_type;
    return saveasdialog_extended(name, path, &type, &type, 1) == 0;
}

} // namespace

long xmltree_document_write(t_xmltree_document *x, t_symbol *s, long ac, t_atom *av)
{
    if (!x)
        return 0;
    char name[MAX_PATH_CHARS];
    short path = 0;
    if (!choose_file(ac, av, name, &path))
        return 0;
    if (!has_element(x)) {
        zun::error("xmltree_document_write: the document holds no element, so %s was not written", name);
        return 0;
    }
    Composer c;
    compose_document(x, c);
    if (c.badname) {
        zun::error("xmltree_document_write: %s is not an XML name, so %s was not written", c.badname, name);
        return 0;
    }
    long dropped = c.dropped;
    std::string bytes;
    if (!Encoder(x, x->encoding).convert(encodable(c.out, x->encoding, &dropped), true, bytes)) {
        zun::error("xmltree_document_write: the text could not be converted to %s, so %s was not written",
                   x->encoding->s_name, name);
        return 0;
    }
    if (path_writefile(name, path, bytes.data(), (long)bytes.size(), k_text_type) != 0) {
        zun::error("xmltree_document_write: could not open file %s", name);
        return 0;
    }
    if (dropped)
        zun::warn("xmltree_document_write: %ld characters that XML cannot carry were left out of %s", dropped, name);
    x->filename = gensym(name);
    x->path = path;
    return 0;
}

long xmltree_node_write(t_xmltree_node *x, t_filehandle f, long depth)
{
    if (!x || !f)
        return -1;
    t_symbol *encoding = x->ownerdocument ? x->ownerdocument->encoding : xmltree_symbols().utf8;
    Composer c;
    c.limit = encoding_limit(encoding);
    c.node(x, depth);
    long dropped = c.dropped;
    std::string bytes;
    if (!Encoder(x->ownerdocument, encoding).convert(encodable(c.out, encoding, &dropped), false, bytes))
        return -1;
    long count = (long)bytes.size();
    return sysfile_write(f, &count, bytes.data()) == 0 && count == (long)bytes.size() ? 0 : -1;
}

void xmltree_node_print(t_xmltree_node *x, long depth)
{
    if (!x)
        return;
    auto open = [](t_xmltree_node *n, long d, bool children) {
        std::string line = print_indent(d);
        line += '<';
        line += n->name->s_name;
        for (t_xmltree_node *a : xmltree_list_items(n->attributes)) {
            if (line.size() > k_printed_line)
                break;
            char *v = nullptr;
            long size = 0;
            xmltree_node_getnodevalasstring(a, &size, &v);
            line += std::string(" ") + a->name->s_name + "=\"" + (v ? v : "") + "\"";
            sysmem_freeptr(v);
        }
        line += children ? ">" : " />";
        post("%s", printed(std::move(line)).c_str());
        return true;
    };
    auto close = [](t_xmltree_node *n, long d) {
        post("%s", printed(print_indent(d) + "</" + n->name->s_name + ">").c_str());
    };
    walk(x, depth, open, close);
}

void xmltree_document_print(t_xmltree_document *x)
{
    if (!x)
        return;
    for (t_xmltree_node *n : xmltree_list_items(x->node.childnodes))
        xmltree_node_print(n, 0);
}

char *xmltree_convert_entities(const char *text, long *length)
{
    if (!text || !length)
        return nullptr;
    std::string out;
    bool changed = false;
    for (long i = 0; i < *length; i++) {
        const char *e = text[i] == '"' ? "&quot;" : text[i] == '&' ? "&amp;" : text[i] == '<' ? "&lt;"
                      : text[i] == '>' ? "&gt;" : nullptr;
        changed = changed || e;
        if (e)
            out += e;
        else
            out += text[i];
    }
    if (!changed)
        return nullptr;
    char *buf = sysmem_newptrclear((long)out.size() + 1);
    if (buf) {
        memcpy(buf, out.data(), out.size());
        *length = (long)out.size();
    }
    return buf;
}

char *xmltree_unconvert_entities(const char *text, long *length)
{
    if (!text)
        return nullptr;
    static const struct {
        const char *entity;
        char c;
    } k_entities[] = {{"&quot;", '"'}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    long saved = 0;
    for (const char *p = text; *p;) {
        bool replaced = false;
        for (const auto &e : k_entities) {
            size_t n = strlen(e.entity);
            if (!strncmp(p, e.entity, n)) {
                out += e.c;
                p += n;
                saved += (long)n - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += *p++;
    }
    if (!saved)
        return nullptr;
    char *buf = sysmem_newptrclear((long)out.size() + 1);
    if (buf) {
        memcpy(buf, out.data(), out.size());
        if (length)
            *length -= saved;
    }
    return buf;
}
