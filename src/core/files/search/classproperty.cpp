// Class properties: the "TDLObjectProperties" dictionary of an external
// bundle's Info.plist, read with expat on the first request for the bundle's
// file name and kept for the rest of the run. The dependency list and the
// collective builder ask for "tdlfactoryexternal". Main thread.
#include "core/files/search/classproperty.h"

#include <expat.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "core/kernel/base/strings.h"
#include "core/files/io/filedialog.h"
#include "core/files/paths/fileref.h"
#include "core/files/search/locatefile.h"
#include "core/files/paths/path.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr size_t k_maxkey = 255;
constexpr size_t k_maxvalue = 511;
constexpr long k_maxplist = 1 << 20;

using Properties = std::map<t_symbol *, t_symbol *>;

// Every class file asked for, with what was read (possibly nothing).
std::map<t_symbol *, Properties> &tables()
{
    static std::map<t_symbol *, Properties> all;
    return all;
}

// Reads the string pairs of the "TDLObjectProperties" dictionary that the
// top-level dictionary holds; values of other kinds are passed over.
struct PlistReader {
    Properties *out = nullptr;
    int depth = 0;          // nesting of dict and array elements
    int propsdepth = 0;     // the properties dictionary's depth while inside it
    bool done = false;      // the properties were read
    std::string topkey;     // the last key of the top-level dictionary
    std::string key;        // the last key of the properties dictionary
    std::string text;
    bool intext = false;

    static void start(void *data, const XML_Char *name, const XML_Char **)
    {
        auto *r = static_cast<PlistReader *>(data);
        std::string n = name;
        if (n == "dict" || n == "array") {
            r->depth++;
            if (n == "dict" && r->depth == 2 && !r->done && r->topkey == "TDLObjectProperties")
                r->propsdepth = 2;
            if (r->depth == 2)
                r->topkey.clear();
        } else {
            r->intext = n == "key" || n == "string";
            r->text.clear();
        }
    }

    static void end(void *data, const XML_Char *name)
    {
        auto *r = static_cast<PlistReader *>(data);
        std::string n = name;
        if (n == "dict" || n == "array") {
            if (r->propsdepth && r->depth == r->propsdepth) {
                r->propsdepth = 0;
                r->done = true;
            }
            r->depth--;
            return;
        }
        r->intext = false;
        bool inprops = r->propsdepth && r->depth == r->propsdepth;
        if (n == "key") {
            (r->depth == 1 ? r->topkey : r->key) = r->text;
        } else {
            if (inprops && n == "string" && !r->key.empty())
                (*r->out)[gensym(r->key.substr(0, k_maxkey).c_str())] = gensym(r->text.substr(0, k_maxvalue).c_str());
            if (r->depth == 1)
                r->topkey.clear();
            if (inprops)
                r->key.clear();
        }
    }

    static void chars(void *data, const XML_Char *s, int len)
    {
        auto *r = static_cast<PlistReader *>(data);
        if (r->intext)
            r->text.append(s, (size_t)len);
    }
};

void read_plist(const char *file, Properties *out)
{
    FILE *f = std::fopen(file, "rb");
    if (!f)
        return;
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) {
        std::fclose(f);
        return;
    }
    PlistReader reader;
    reader.out = out;
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), PlistReader::start, PlistReader::end);
    XML_SetCharacterDataHandler(parser.get(), PlistReader::chars);
    char buf[4096];
    long total = 0;
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0 && total < k_maxplist) {
        total += (long)n;
        ok = XML_Parse(parser.get(), buf, (int)n, 0) != XML_STATUS_ERROR;
    }
    if (ok)
        XML_Parse(parser.get(), buf, 0, 1);
    std::fclose(f);
}

// Finds the class file among the externals and reads its bundle's Info.plist.
void read_properties(t_symbol *filename, Properties *out)
{
    char name[MAX_PATH_CHARS];
    strncpy_zero(name, filename->s_name, MAX_FILENAME_CHARS);
    t_fourcc types[4];
    short count = 0;
    typelist_make(types, TYPELIST_EXTERNALS, &count);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, types, count) != 0)
        return;
    char plist[MAX_FILENAME_CHARS];
    short plistpath = 0;
    if (path_getbundleplist(name, path, plist, &plistpath) != 0)
        return;
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topathname(plistpath, plist, full) != 0 ||
        path_nameconform(full, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return;
    read_plist(native, out);
}

} // namespace

t_symbol *classfilename_getproperty(t_symbol *filename, t_symbol *property)
{
    if (!filename || !property)
        return nullptr;
    auto &all = tables();
    auto it = all.find(filename);
    if (it == all.end()) {
        it = all.emplace(filename, Properties{}).first;
        read_properties(filename, &it->second);
    }
    auto value = it->second.find(property);
    return value == it->second.end() ? nullptr : value->second;
}

t_symbol *class_getproperty(t_class *c, t_symbol *property)
{
    return c ? classfilename_getproperty(c->c_filename, property) : nullptr;
}

t_symbol *object_getproperty(t_object *x, t_symbol *property)
{
    return x ? class_getproperty(object_class(x), property) : nullptr;
}
