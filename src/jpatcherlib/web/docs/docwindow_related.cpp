// Related documentation pages: the pages of each kind and subfolder of the
// "docs" folder, read once at class set-up from the heads of their files,
// offered in the documentation window's related-pages menu; and the patch
// that goes with a page, opened by its patch command.
#include "jpatcherlib/web/docs/docwindow_internal.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files/io/sysfile.h"
#include "core/files/paths/fileref.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/patcherload_seam.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/xml/xmltree_io.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/views/input/ZunLookAndFeel.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/input/jpopupmenu.h"
#include "webhelper/wire/webwire_text.h"

namespace {

// The bytes of a page's head that are read: the rest of the file is not.
constexpr long k_headsize = 2048;

// One page of a group. The heap object's address stays fixed while sort_entries passes it through
// a kernel list. A page whose head gives no title keeps title empty, and the menu then shows its
// name.
struct Entry {
    std::string name;                  // the file name up to the pattern
    std::optional<std::string> title;  // the page's title, or none
    std::optional<std::string> patch;  // the file name of its patch, or none
};

// The pages of one kind and subfolder. An entry's name plus pattern gives back the page's file
// name. help_from_name makes docwindow_patchfor derive the patch from the page's own name;
// otherwise has_patches tells it whether a search of the entries can succeed.
struct Group {
    std::vector<std::unique_ptr<Entry>> entries;   // in menu order
    std::string pattern;
    bool has_patches = false;
    bool help_from_name = false;
};

// Keyed "kind|subfolder", as in "refpages|zun-ref". build_group writes the keys and
// docwindow_related_parsekey derives them from addresses, so the two must keep the same form.
std::map<std::string, Group> &table()
{
    static std::map<std::string, Group> groups;
    return groups;
}

bool s_built = false;

// Titles with a colon whose parts before it end in numbers after the same
// words sort by those numbers: "Part 2: x" before "Part 10: y".
bool numbered_pair(const std::string &a, const std::string &b, long *na, long *nb)
{
    // For "Part 2: x" and "Part 10: y" the parts before the colon are "Part 2" and "Part 10". Both
    // have their last blank at 4, the words before it match, and the numbers are 2 and 10. As
    // plain text "10" would sort before "2".
    size_t ca = a.find(':'), cb = b.find(':');
    if (ca == std::string::npos || cb == std::string::npos)
        return false;
    std::string pa = a.substr(0, ca), pb = b.substr(0, cb);
    size_t ba = pa.rfind(' '), bb = pb.rfind(' ');
    if (ba == std::string::npos || bb == std::string::npos)
        return false;
    if (pb.compare(0, ba, pa, 0, ba) != 0)
        return false;
    const char *ta = pa.c_str() + ba + 1, *tb = pb.c_str() + bb + 1;
    if (*ta < '0' || *ta > '9' || *tb < '0' || *tb > '9')
        return false;
    *na = strtol(ta, nullptr, 10);
    *nb = strtol(tb, nullptr, 10);
    return true;
}

// Whether a stays ahead of b (the list's merge sort keeps that order).
long entry_before(void *pa, void *pb)
{
    const Entry *a = (const Entry *)pa, *b = (const Entry *)pb;
    // An untitled page goes ahead of a titled one, and two untitled ones give 0.
    if (!a->title || !b->title)
        return !a->title && b->title ? 1 : 0;
    long na = 0, nb = 0;
    if (numbered_pair(*a->title, *b->title, &na, &nb))
        return na < nb ? 1 : 0;
    return strcmp(a->title->c_str(), b->title->c_str()) <= 0 ? 1 : 0;
}

// Ownership leaves the vector for the list and comes back in sorted order. The entries are plain
// C++ structs and not kernel objects, hence the data flag.
void sort_entries(Group &g)
{
    t_linklist *list = linklist_new();
    linklist_flags(list, ITEMFLAG_DATA);
    for (auto &e : g.entries)
        linklist_append(list, e.release());
    linklist_sort(list, entry_before);
    // Releasing left only null pointers in the vector, so they are dropped before the sorted
    // entries are taken over again. The list is freed last, when it is no longer needed to reach
    // them.
    g.entries.clear();
    for (long i = 0; i < linklist_getsize(list); i++)
        g.entries.emplace_back((Entry *)linklist_getindex(list, i));
    object_free(list);
}

// The head of a page file, at most 2,047 characters; null when it cannot be read.
std::optional<std::string> read_head(short path, const char *name)
{
    t_filehandle fh = nullptr;
    if (path_opensysfile(name, path, &fh, READ_PERM) != 0 || !fh)
        return std::nullopt;
    char buf[k_headsize];
    // Goes in as the room in the buffer and comes back as the number of bytes read.
    long count = k_headsize;
    long err = sysfile_read(fh, &count, buf);
    sysfile_close(fh);
    // An error fails the read only when no bytes came with it; whatever part was read is used.
    if (err && count <= 0)
        return std::nullopt;
    if (count >= k_headsize)
        count = k_headsize - 1;
    // The length is passed because the buffer has no terminating zero. An empty file gives an
    // empty string, not null, and its page is then listed without a title.
    return std::string(buf, (size_t)std::max(0L, count));
}

// Goes down one level at a time, root to kind to subfolder. 0 stands for a missing folder, and
// build_group then adds no group.
short subfolder_of(short root, const char *kind, const char *subfolder)
{
    short kindpath = 0, sub = 0;
    if (path_getpath(root, kind, &kindpath) != 0 || path_getpath(kindpath, subfolder, &sub) != 0)
        return 0;
    return sub;
}

// Reads one folder into a Group and stores it only when complete, so a missing folder or one
// without matching files leaves the table as it was. Building the same kind and subfolder again
// replaces the earlier group.
void build_group(short docs, const char *kind, const char *pattern, const char *subfolder, const char *titletag,
                 const char *patchtag, long helpfromname)
{
    short folder = subfolder_of(docs, kind, subfolder);
    if (!folder)
        return;
    t_folderstate *listing = path_openfolder(folder);
    if (!listing)
        return;
    Group g;
    bool made = false;
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(listing, &type, name, 0)) {
        const char *at = strstr(name, pattern);
        if (!at)
            continue;
        // Set before the private test, so a folder holding only private pages still gets a group,
        // with no entries. docwindow_patchfor can then still name the help file of such a page.
        made = true;
        auto e = std::make_unique<Entry>();
        // With the pattern ".zunref.xml", "metro.zunref.xml" is stored as "metro".
        e->name.assign(name, (size_t)(at - name));
        if (titletag || patchtag) {
            if (std::optional<std::string> head = read_head(folder, name)) {
                std::string value;
                bool isprivate = false;
                if (titletag && getxmlkeystr(head->c_str(), titletag, &value, &isprivate) == 0)
                    e->title = value;
                // Tested apart from the title's result, because getxmlkeystr can report a private
                // tag even when its name is empty and it returns -1. The unique_ptr frees the
                // skipped entry.
                if (isprivate)
                    continue;   // kept out of the menus
                if (patchtag && getxmlkeystr(head->c_str(), patchtag, &value, nullptr) == 0) {
                    e->patch = value;
                    g.has_patches = true;
                }
            }
        } else {
            // Without any tag to look for, the file is not opened and its name serves as the
            // title.
            e->title = e->name;
        }
        g.entries.push_back(std::move(e));
    }
    path_closefolder(listing);
    if (!made)
        return;
    g.pattern = pattern;
    g.help_from_name = helpfromname & 1;
    sort_entries(g);
    table()[std::string(kind) + "|" + subfolder] = std::move(g);
}

// Returns null for an address that yields no key or whose folder was not built. The pointer leads
// into the table, so it must not be kept across docwindow_related_reset.
const Group *group_of(const char *url)
{
    std::string key = docwindow_related_parsekey(url);
    if (key.empty())
        return nullptr;
    auto it = table().find(key);
    return it == table().end() ? nullptr : &it->second;
}

// The page's file name, decoded, from its address.
std::string page_file(const char *url)
{
    const char *slash = strrchr(url, '/');
    std::string file = slash ? slash + 1 : url;
    // Entry names come from the folder listing, while an address may be encoded:
    // "my%20page.zuntut.xml" has to become "my page.zuntut.xml" to match. If decoding fails, the
    // text is used as it stands.
    std::optional<std::string> decoded = webwire_percentdecode(file, false);
    return decoded ? *decoded : file;
}

// Gives "" rather than null without a window, web box or address; that yields no key and so no
// group.
const char *url_of(t_docwindow *x)
{
    t_symbol *url = x && x->d_webbox ? object_attr_getsym(x->d_webbox, gensym("url")) : nullptr;
    return url ? url->s_name : "";
}

void nameload(const std::string &file)
{
    // The loader is a function pointer that may be unset, in which case the command does nothing.
    auto load = patcherload_seam().nameload_patcher;
    if (!load)
        return;
    // The patcher's nine arguments stay the placeholders "#1" to "#9".
    t_atom args[9];
    for (int i = 0; i < 9; i++) {
        char placeholder[4] = {'#', (char)('1' + i), 0, 0};
        atom_setsym(args + i, gensym(placeholder));
    }
    load(file.c_str(), 9, args, 1, 1);
}

} // namespace

// Searches plain text without parsing the XML, which is enough for a head cut off in mid-file. For
// the tag "vignette", <vignette name="A &amp; B" private="1"> gives "A & B", sets *isprivate and
// returns 0.
long getxmlkeystr(const char *text, const char *tag, std::string *value, bool *isprivate)
{
    if (isprivate)
        *isprivate = false;
    const char *at = text && tag ? strstr(text, tag) : nullptr;
    const char *close = at ? strchr(at, '>') : nullptr;
    if (!close)
        return -1;
    // A "name" found beyond the closing bracket belongs to later text and is refused.
    const char *name = strstr(at, "name");
    if (!name || name > close)
        return -1;
    const char *open = strchr(name, '"');
    const char *end = open ? strchr(open + 1, '"') : nullptr;
    if (!end)
        return -1;
    std::string raw(open + 1, (size_t)(end - open - 1));
    long length = 0;
    // The converted text is a separate allocation, copied and then freed here. On null the raw
    // text stays.
    if (char *plain = xmltree_unconvert_entities(raw.c_str(), &length)) {
        raw = plain;
        sysmem_freeptr(plain);
    }
    if (isprivate) {
        const char *p = strstr(open + 1, "private");
        if (p && p < close) {
            const char *quote = strchr(p, '"');
            // private="1" sets the flag; private="0" or a value that does not start with a number
            // leaves it false, since strtol gives 0.
            if (quote && quote < close && strtol(quote + 1, nullptr, 10) != 0)
                *isprivate = true;
        }
    }
    if (value)
        *value = raw;
    // An empty name counts as not found, though *value and *isprivate have been written by then.
    return raw.empty() ? -1 : 0;
}

std::string docwindow_related_parsekey(const char *url)
{
    if (!url || !strstr(url, ".xml"))
        return {};
    std::string u = url;
    size_t slashes = 0;
    for (char c : u)
        slashes += c == '/';
    // One slash ends the folder part, one becomes the bar and one comes before the kind. With
    // three or more, neither search below can miss.
    if (slashes < 3)
        return {};
    // ".../docs/refpages/zun-ref/metro.zunref.xml" is cut to ".../docs/refpages/zun-ref", becomes
    // ".../docs/refpages|zun-ref", and what follows the last remaining slash is
    // "refpages|zun-ref".
    u.resize(u.rfind('/'));
    size_t last = u.rfind('/');
    u[last] = '|';
    size_t before = u.rfind('/', last);
    return before == std::string::npos ? std::string() : u.substr(before + 1);
}

void docwindow_buildrelated_in(short docs, const char *kind, const char *pattern, const char *subfolder,
                               const char *titletag, const char *patchtag, long helpfromname)
{
    if (docs)
        build_group(docs, kind, pattern, subfolder, titletag, patchtag, helpfromname);
}

void docwindow_buildrelated(const char *kind, const char *pattern, const char *subfolder, const char *titletag,
                            const char *patchtag, long helpfromname)
{
    short docs = 0;
    if (path_sysnameinpath("docs", &docs) != 0)
        return;
    docwindow_buildrelated_in(docs, kind, pattern, subfolder, titletag, patchtag, helpfromname);
}

void docwindow_buildrelated_all(void)
{
    if (s_built)
        return;
    // Set before reading and kept even if the "docs" folder is not found, so set-up is tried once
    // until docwindow_related_reset.
    s_built = true;
    // Reference pages derive their help file from the page name, tutorials name their patch in an
    // "openfile" tag, and vignettes have neither, so docwindow_patchfor gives "" for them.
    struct Row {
        const char *kind, *pattern, *subfolder, *titletag, *patchtag;
        long helpfromname;
    } rows[] = {
        {"vignettes", ".zunvig.xml", "intro", "vignette", nullptr, 0},
        {"vignettes", ".zunvig.xml", "core", "vignette", nullptr, 0},
        {"refpages", ".zunref.xml", "ruv-ref", "tdlobject", nullptr, 1},
        {"refpages", ".zunref.xml", "zun-ref", "tdlobject", nullptr, 1},
        {"refpages", ".zunref.xml", "vek-ref", "tdlobject", nullptr, 1},
        {"tutorials", ".zuntut.xml", "zun-tut", "chapter", "openfile", 0},
        {"tutorials", ".zuntut.xml", "vek-tut", "chapter", "openfile", 0},
    };
    for (const Row &r : rows)
        docwindow_buildrelated(r.kind, r.pattern, r.subfolder, r.titletag, r.patchtag, r.helpfromname);
}

// Both go together: the flag alone would leave old groups standing, and an empty table alone would
// not be filled again.
void docwindow_related_reset(void)
{
    table().clear();
    s_built = false;
}

std::vector<std::pair<std::string, std::string>> docwindow_related_entries(const std::string &key)
{
    std::vector<std::pair<std::string, std::string>> out;
    auto it = table().find(key);
    if (it != table().end())
        for (const auto &e : it->second.entries)
            out.emplace_back(e->name, e->title ? *e->title : std::string());
    return out;
}

// The help name is made from the address alone, without looking for an entry or a file. The other
// kinds need a listed entry that has a patch.
std::string docwindow_patchfor(const char *url)
{
    const Group *g = group_of(url);
    if (!g)
        return {};
    std::string file = page_file(url);
    if (g->help_from_name) {
        // "metro.zunref.xml" loses ".xml", then ".zunref".
        for (int cuts = 0; cuts < 2; cuts++)
            if (size_t dot = file.rfind('.'); dot != std::string::npos)
                file.resize(dot);
        return file + ".zunhelp";
    }
    if (!g->has_patches)
        return {};
    std::string name = file.substr(0, file.find('.'));
    for (const auto &e : g->entries)
        if (e->name == name && e->patch)
            return *e->patch;
    return {};
}

// Asks only whether some group was built, not whether this page has one; docwindow_related returns
// quietly when it has none.
long docwindow_related_enable(t_docwindow *x)
{
    return x && x->d_webbox && !table().empty() ? 1 : 0;
}

void docwindow_related(t_docwindow *x)
{
    const Group *g = group_of(url_of(x));
    if (!g || g->entries.empty())
        return;
    t_jpopupmenu *menu = jpopupmenu_create();
    t_jfont *font = jfont_create(zunSystemFontName().c_str(), JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_BOLD, 11.5);
    jpopupmenu_setfont(menu, font);
    for (size_t i = 0; i < g->entries.size(); i++) {
        const Entry &e = *g->entries[i];
        // Item numbers start at 1, so that 0 can mean no choice; item 3 is entries[2].
        jpopupmenu_additem(menu, (int)i + 1, (e.title ? *e.title : e.name).c_str(), nullptr, 0, 0, nullptr);
    }
    int mx = 0, my = 0;
    jmouse_getposition_global(&mx, &my);
    int chosen = jpopupmenu_popup(menu, t_pt{(double)mx, (double)my}, 0);
    jpopupmenu_destroy(menu);
    jfont_destroy(font);
    if (chosen < 1 || (size_t)chosen > g->entries.size())
        return;
    // Puts back together the file name that build_group split: "metro" and ".zunref.xml".
    std::string page = g->entries[(size_t)chosen - 1]->name + g->pattern;
    t_atom a;
    atom_setsym(&a, gensym(page.c_str()));
    if (t_object *zun = (t_object *)gensym("zun")->s_thing)
        object_method_typed(zun, gensym("showdoc"), 1, &a, nullptr);
}

// Makes the same lookup as docwindow_patch, so the command is enabled exactly when there is a name
// to load.
long docwindow_patch_enable(t_docwindow *x)
{
    return x && x->d_webbox && !docwindow_patchfor(url_of(x)).empty() ? 1 : 0;
}

void docwindow_patch(t_docwindow *x)
{
    if (!x || !x->d_webbox)
        return;
    std::string file = docwindow_patchfor(url_of(x));
    if (!file.empty())
        nameload(file);
}
