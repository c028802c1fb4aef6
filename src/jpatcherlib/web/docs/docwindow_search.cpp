// The documentation search: four queries of the documentation database
// (one per kind of page), one XHTML result page written into the private
// temporary folder with the hits as links and excerpts, the style sheets it
// needs copied beside it on the first search, and the window's web box
// pointed at it. Every text the database gives is escaped and every file
// name in a link encoded, so a page holds no markup or link the search did
// not make itself.
#include "jpatcherlib/web/docs/docwindow_internal.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/io/filetype.h"
#include "core/files/io/sysfile.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

long s_count = 0;

// One query: the rows of one role whose content holds the text (bound as a
// parameter, its "%" and "_" wildcards as they are).
struct Query {
    const char *role;
    const char *heading;
    bool content;   // the row has the content for an excerpt
};

const Query k_queries[] = {
    {"vignette", "\t<div class='header2'>Vignettes (%ld results)</div>", true},
    {"tutorial", "\t<div class='header2'>Tutorials (%ld results)</div>", true},
    {"reffile", "\t<div class='header2'>Reference Pages (%ld results)</div>", true},
    {"helpfile", "\t<div class='header2'>Help Patchers (%ld results)</div>", false},
};

std::string query_text(const Query &q)
{
    std::string columns = q.content ? "objects.name, files.filename, docs.doc_content" : "objects.name, files.filename";
    return "SELECT DISTINCT " + columns +
           " FROM docs JOIN objects ON docs.object_id_ext = objects.object_id"
           " JOIN files ON objects.file_id_ext = files.file_id"
           " WHERE docs.doc_content LIKE '%' || ?1 || '%'"
           " AND docs.role_id_ext = (SELECT role_id FROM roles WHERE rolename = '" +
           q.role + "') AND docs.VALIDITY = 1";
}

// The database and its four results, freed together.
struct Search {
    t_object *db = nullptr;
    t_object *results[4] = {};
    ~Search()
    {
        for (t_object *r : results)
            if (r)
                object_free(r);
        if (db)
            object_free(db);
    }
};

long numrecords(t_object *result)
{
    return (long)(t_ptr_int)object_method(result, sym("numrecords"));
}

char **nextrecord(t_object *result)
{
    return (char **)object_method(result, sym("nextrecord"));
}

// Writes the text and a line feed, counting what was written.
class Page {
public:
    Page(t_filehandle fh, const char *name) : fh_(fh), name_(name) {}
    void line(const std::string &text)
    {
        std::string l = text + "\n";
        long count = (long)l.size();
        long err = sysfile_write(fh_, &count, l.data());
        if (err) {
            cpost("docwindow: error writing search results (%ld)\n", err);
            return;
        }
        bytes_ += count;
    }
    long bytes() const { return bytes_; }

private:
    t_filehandle fh_;
    const char *name_;
    long bytes_ = 0;
};

std::string formatted(const char *format, long n)
{
    char buf[256];
    snprintf(buf, sizeof buf, format, n);
    return buf;
}

// The result's rows as links to their pages with excerpts; a row whose
// file is not on the search path is left out.
void write_hits(Page &page, t_object *result, t_symbol *text)
{
    page.line("\t<ul>");
    while (char **row = nextrecord(result)) {
        char file[MAX_PATH_CHARS];
        snprintf(file, 512, "%s", row[1] ? row[1] : "");
        short path = 0;
        t_fourcc type = 0;
        if (locatefile_extended(file, &path, &type, nullptr, 0) != 0)
            continue;
        std::string absolute = docwindow_systempath(path, file);
        if (absolute.empty())
            continue;
        page.line("\t\t<li><a href=\"" + docwindow_html(docwindow_fileurl(absolute)) + "\">" +
                  docwindow_html(row[0] ? row[0] : "") + "</a>");
        page.line("\t\t<p>" + docwindow_excerpt(row[2] ? row[2] : "", text->s_name) + "</p></li>");
    }
    page.line("\t</ul>");
}

// A file name as one element of a "zun:" link: nothing in it can end the
// element or the link.
std::string link_element(const char *name)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char *p = (const unsigned char *)name; *p; p++) {
        if (isalnum(*p) || strchr("-._~", *p)) {
            out += (char)*p;
        } else {
            out += '%';
            out += hex[*p >> 4];
            out += hex[*p & 15];
        }
    }
    return out;
}

void write_helpfiles(Page &page, t_object *result)
{
    page.line("\t<ul>");
    while (char **row = nextrecord(result)) {
        std::string file = link_element(row[1] ? row[1] : "");
        page.line("\t\t<li><a href=\"zun:openfilefront/" + file + "/" + file + "\">" +
                  docwindow_html(row[0] ? row[0] : "") + "</a></li>");
    }
    page.line("\t</ul>");
}

void write_page(Page &page, Search &s, t_symbol *text)
{
    page.line("<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.0 Transitional//EN' "
              "'http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd'>");
    page.line("\t\t\t\t\t\t\t<html xmlns='http://www.w3.org/1999/xhtml'>");
    page.line("\t\t\t\t\t\t\t<head>");
    page.line("\t\t\t\t\t\t\t\t<meta http-equiv='Content-Type' content='text/html; charset=UTF-8' />");
    page.line("\t\t\t\t\t\t\t\t<title>Search Results</title>");
    page.line("\t\t\t\t\t\t\t\t<link rel='stylesheet' href='../../../_tdl_common.css' type='text/css' />");
    page.line("\t\t\t\t\t\t\t</head>");
    page.line("\t\t\t\t\t\t\t<body>");
    page.line("<div class='basestyle'>");
    page.line("<div class='searchresults'>");
    page.line("\t<div class='bodytext'>");
    long total = 0;
    for (t_object *r : s.results)
        total += numrecords(r);
    page.line(formatted("\t\t %ld total search results", total));
    page.line("\t</div>");
    for (int i = 0; i < 4; i++) {
        long n = numrecords(s.results[i]);
        if (n < 1)
            continue;
        page.line(formatted(k_queries[i].heading, n));
        if (k_queries[i].content)
            write_hits(page, s.results[i], text);
        else
            write_helpfiles(page, s.results[i]);
    }
    page.line("</div></div></body></html>");
}

// The support files, from the folder the style sheet was found in, once.
void copy_support(short from, short zun, short docwindow, short search)
{
    struct Copy {
        const char *subfolder;   // under from, or null
        const char *name;
        short to;
    } copies[] = {
        {nullptr, "_tdl_common.css", zun},
        {nullptr, "_tdl_common.xml", docwindow},
        {nullptr, "_tdl_common.xsl", docwindow},
        {nullptr, "_tdl_platform.xsl", docwindow},
        {"vignettes", "_tdl_vig_common.xsl", search},
        {"vignettes/core", "_tdl_vig.xsl", search},
    };
    for (const Copy &c : copies) {
        short src = from;
        if (c.subfolder) {
            src = 0;
            std::string sub = c.subfolder;
            short at = from;
            for (size_t start = 0; at;) {
                size_t slash = sub.find('/', start);
                short next = 0;
                if (path_getpath(at, sub.substr(start, slash - start).c_str(), &next) != 0)
                    next = 0;
                at = next;
                if (slash == std::string::npos)
                    break;
                start = slash + 1;
            }
            src = at;
        }
        if (src)
            path_copyfile(src, c.name, c.to, c.name);
    }
}

} // namespace

std::string docwindow_querytext(int i)
{
    return i >= 0 && i < 4 ? query_text(k_queries[i]) : std::string();
}

std::string docwindow_systempath(short path, const char *name)
{
    char volume[MAX_PATH_CHARS] = "", system[MAX_PATH_CHARS] = "";
    if (path_topathname(path, name, volume) != 0 ||
        path_nameconform(volume, system, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return {};
    return system;
}

long docwindow_searchcount(void)
{
    return s_count;
}

std::string docwindow_html(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // XML allows no control characters but tab, line feed and return.
            if ((unsigned char)c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
    return out;
}

std::string docwindow_fileurl(std::string_view absolute)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : absolute) {
        if (isalnum(c) || strchr("-._~/", c)) {
            out += (char)c;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The database class comes from a bundle on the search path, loaded on the
// first search.
static bool database_class()
{
    static bool said = false;
    if (class_findbyname(sym("nobox"), sym("sqlite")) || class_load(sym("sqlite")) == 0)
        return true;
    if (!said)
        zun::error("docwindow: the database class sqlite could not be loaded: the documentation is not searched");
    said = true;
    return false;
}

void docwindow_generate_result_page(t_docwindow *x, t_symbol *text)
{
    if (!database_class())
        return;
    Search s;
    t_atom args[2];
    atom_setsym(args, sym("@db"));
    atom_setsym(args + 1, sym("__zun5db__"));
    s.db = (t_object *)object_new_typed(sym("nobox"), sym("sqlite"), 2, args);
    if (!s.db)
        return;
    for (int i = 0; i < 4; i++) {
        std::string q = query_text(k_queries[i]);
        long err = (long)(t_ptr_int)object_method(s.db, sym("execstring_safe"), q.c_str(), text->s_name, &s.results[i]);
        if (err || !s.results[i])
            return;
    }
    s_count++;
    short temp = path_tempfolder(), zun = 0, docwindow = 0, search = 0, results = 0;
    if (!temp || path_createfolder(temp, "zun", &zun) || path_createfolder(zun, "docwindow", &docwindow) ||
        path_createfolder(docwindow, "search", &search) || path_createfolder(search, "results", &results))
        return;
    char name[512];
    snprintf(name, sizeof name, "searchresults%ld.html", s_count);
    t_filehandle fh = nullptr;
    short err = path_createsysfile(name, results, FOURCC('T', 'E', 'X', 'T'), &fh);
    if (err || !fh) {
        cpost("docwindow: %s - error %d creating temp file\n", name, (int)err);
        return;
    }
    Page page(fh, name);
    write_page(page, s, text);
    long eof = sysfile_seteof(fh, page.bytes());
    sysfile_close(fh);
    if (eof) {
        cpost("docwindow: %s - error %ld creating eof\n", name, eof);
        return;
    }
    if (s_count == 1) {
        char css[MAX_PATH_CHARS] = "_tdl_common.css";
        short from = 0;
        t_fourcc type = 0;
        if (locatefile_extended(css, &from, &type, nullptr, 0) == 0)
            copy_support(from, zun, docwindow, search);
    }
    std::string absolute = docwindow_systempath(results, name);
    if (absolute.empty())
        return;
    t_symbol *url = sym(docwindow_fileurl(absolute).c_str());
    x->d_url = url;
    if (x->d_webbox)
        object_attr_setsym(x->d_webbox, sym("url"), url);
}
