// The numbered search-path entries the user sets ("setsearchpath"), the help
// and start-up path names, the zun object's search-path messages, and the
// file that keeps the entries from one run to the next. The zun object and
// the file preferences window call these. Plug-in code loads from the search
// folders and help files run, so the messages that set them take effect only
// while the user's own settings are read (userchoice.cpp): a document,
// pasted text or a collective that sends them is refused.
#include "core/files/search/pathlist.h"
#include "core/files/search/userchoice_runtime.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/files/search/pathlist_internal.h"
#include "core/files/io/textpreferences.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr long k_first_entries = 16;
constexpr long k_grow_entries = 10;
constexpr const char *k_entries_file = "zunsearchpaths.txt";

struct Entry {
    t_symbol *path;
    t_symbol *label;
    long flags;
};

bool s_made = false;
std::vector<Entry> s_entries;
t_symbol *s_helppath = nullptr;
t_symbol *s_startuppath = nullptr;

t_symbol *none()
{
    return gensym("<none>");
}

Entry free_entry()
{
    return Entry{none(), none(), 0};
}

bool is_set(t_symbol *s)
{
    return s && s != none();
}

// The name in slash style, its kind kept; null when it cannot be written so.
t_symbol *slash_style(t_symbol *name)
{
    char out[MAX_PATH_CHARS];
    if (path_nameconform(name->s_name, out, PATH_STYLE_SLASH, PATH_TYPE_SAME) != 0)
        return nullptr;
    return gensym(out);
}

// An entry number brought into the table (1 to its size).
long clamp_entry(long entry)
{
    long count = long(s_entries.size());
    return entry < 1 ? 1 : entry > count ? count : entry;
}

} // namespace

long path_expandsearchnames(long entry)
{
    if (!s_made) {
        s_made = true;
        s_entries.assign(size_t(entry >= k_first_entries + 1 ? entry : k_first_entries), free_entry());
        return entry > 0 ? entry : 1;
    }
    if (entry > 0) {
        if (long(s_entries.size()) < entry)
            s_entries.resize(size_t(entry), free_entry());
        return entry;
    }
    if (entry == 0)
        return 1;                // there is no entry 0: it stands for the first
    for (size_t i = 0; i < s_entries.size(); i++)
        if (s_entries[i].path == none())
            return long(i) + 1;
    // No free entry: ten more, and the path goes into the last of them.
    s_entries.resize(s_entries.size() + k_grow_entries, free_entry());
    return long(s_entries.size());
}

void path_fillsearchnames(long first)
{
    for (size_t i = first > 0 ? size_t(first) : 0; i < s_entries.size(); i++)
        s_entries[i] = free_entry();
}

void path_setprefstring(long kind, long entry, t_symbol *pathname, long flags, t_symbol *label)
{
    if (!pathname)
        pathname = none();
    if (pathname != none())
        if (t_symbol *conformed = slash_style(pathname))
            pathname = conformed;
    switch (kind) {
    case PATHLIST_SEARCH: {
        long n = path_expandsearchnames(entry);
        s_entries[size_t(n - 1)] = Entry{pathname, label ? label : none(), flags};
        // The file preferences window would be told of entries 2 and up
        // here; this program has no such window.
        break;
    }
    case PATHLIST_HELP:
        s_helppath = pathname;
        break;
    case PATHLIST_STARTUP:
        s_startuppath = pathname;
        break;
    default:
        break;
    }
}

long path_getprefstring(long kind, long entry, t_symbol **out)
{
    if (!out)
        return 0;
    t_symbol *name = none();
    if (kind == PATHLIST_SEARCH && !s_entries.empty())
        name = s_entries[size_t(clamp_entry(entry) - 1)].path;
    else if (kind == PATHLIST_HELP && s_helppath)
        name = s_helppath;
    else if (kind == PATHLIST_STARTUP)
        name = gensym("zun-startup");
    if (name != none()) {
        if (t_symbol *conformed = slash_style(name))
            name = conformed;
        else
            zun::error("path_getprefstring: path_nameconform");
    }
    *out = name;
    return 0;
}

long path_getpreflabel(long, long entry, t_symbol **label)
{
    if (label)
        *label = s_entries.empty() ? none() : s_entries[size_t(clamp_entry(entry) - 1)].label;
    return 0;
}

long path_getprefflags(long, long entry, long *flags)
{
    if (flags)
        *flags = s_entries.empty() ? 0 : s_entries[size_t(clamp_entry(entry) - 1)].flags;
    return 0;
}

long path_getprefsize(long kind)
{
    if (kind != PATHLIST_SEARCH)
        return 1;
    long last = 1;
    for (size_t i = 0; i < s_entries.size(); i++)
        if (is_set(s_entries[i].path) || is_set(s_entries[i].label))
            last = long(i) + 1;
    return last;
}

void path_setpermanent(void) {}

// ---- keeping the entries between runs ---------------------------------------------

void path_saveprefpaths(void)
{
    if (!s_made)
        return;                  // never touched: the file stays as it was
    short folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0)
        return;
    t_binbuf *b = textpreferences_open();
    t_symbol *recursive = gensym("setsearchpath");
    t_symbol *flat = gensym("setsearchpath_nonrecursive");
    for (size_t i = 0; i < s_entries.size(); i++) {
        const Entry &e = s_entries[i];
        if (!is_set(e.path) && !is_set(e.label))
            continue;
        textpreferences_add(b, "slss", (e.flags & 1) ? recursive : flat, long(i + 1), e.path, e.label);
    }
    if (textpreferences_close(b, k_entries_file, folder) != 0)
        zun::error("%s: could not save the search path", k_entries_file);
}

void path_readprefpaths(void)
{
    UserChoice user;
    textpreferences_read(k_entries_file, 0, 0);
}

// ---- the zun object's messages -------------------------------------------------------

long path_setsearchpath(void *, t_symbol *s, long argc, t_atom *argv)
{
    if (!userchoice_mayset(s == gensym("setsearchpath_nonrecursive") ? s->s_name : "setsearchpath"))
        return -1;
    long recursive = s == gensym("setsearchpath") ? 1 : 0;
    long entry = -1;
    t_symbol *pathname = none();
    t_symbol *label = none();
    long i = 0;
    if (argc > 0 && argv && (atom_gettype(argv) == ATOMTYPE_LONG || atom_gettype(argv) == ATOMTYPE_FLOAT)) {
        entry = atom_getlong(argv);
        if (argc == 1) {
            path_setprefstring(PATHLIST_SEARCH, entry, none(), recursive, none());
            return 0;
        }
        i = 1;
    }
    if (i < argc && argv && atom_gettype(argv + i) == ATOMTYPE_SYMBOL) {
        pathname = atom_getsym(argv + i);
        if (i + 1 < argc && atom_gettype(argv + i + 1) == ATOMTYPE_SYMBOL)
            label = atom_getsym(argv + i + 1);
    }
    if (pathname != none())
        path_makefromsymbol(PATHLIST_SEARCH, &pathname, short(recursive));
    path_setprefstring(PATHLIST_SEARCH, entry, pathname, recursive, label);
    return 0;
}

long path_sethelppath(void *, t_symbol *, long argc, t_atom *argv)
{
    if (!userchoice_mayset("sethelppath"))
        return -1;
    t_symbol *name = argc > 0 && argv && atom_gettype(argv) == ATOMTYPE_SYMBOL ? atom_getsym(argv) : none();
    if (name != none())
        path_makefromsymbol(PATHLIST_HELP, &name, 1);
    path_setprefstring(PATHLIST_HELP, 0, name, 0, none());
    return 0;
}

long path_sendapppath(void *, t_symbol *s)
{
    t_object *to = s ? s->s_thing : nullptr;
    char name[MAX_PATH_CHARS];
    if (!to || !object_isalive(to) || path_topathname(path_getapppath(), nullptr, name) != 0)
        return 0;
    path_finalseparator(name, PATH_STYLE_SLASH);
    typedmess(to, gensym(name), 0, nullptr);
    return 0;
}
