// The folders the file dialogs remember per four-character type, kept in
// "zundialogpaths.txt" between runs; the type lists of dialogs and look-ups;
// the format menus of save dialogs and the program's document types. The
// dialogs, the start-up and shutdown sequences and the zun object's
// "setdialogpath" call these.
#include "core/files/io/filedialog.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path_internal.h"
#include "core/files/io/textpreferences.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Keeps one list of type and folder pairs that the save, get and set calls share. Start-up reads
// the preferences file, whose "setdialogpath" lines name a type and a folder path; shutdown writes
// the list back in that same form, so text and codes must convert both ways. Apart from that list,
// the type-list and menu functions work on the caller's arrays and the constant document table,
// and the menu builder combines that table with the registered suffixes.
constexpr const char *k_dialog_paths_file = "zundialogpaths.txt";
constexpr long k_max_suffixes = 64;

// One folder a type, in the order the types were first remembered.
std::vector<std::pair<t_fourcc, short>> s_dialogpaths;

// The program's own document types: which suffixes it claims for which
// types, and what it calls them.
struct DocumentType {
    const char *name;
    t_fourcc type;
    // Written without the dot, unlike the registered suffixes; unused slots are null and are
    // skipped by the look-up.
    const char *extensions[3];
};

const DocumentType k_document_types[] = {
    {"Zun Patcher", FOURCC('J', 'S', 'O', 'N'), {"zunpat", "zunhelp", nullptr}},
    {"Zun Collective", FOURCC('z', 'n', '@', 'c'), {"znf", nullptr, nullptr}},
};

// The type's four characters, cut at the first space.
std::string type_text(t_fourcc type)
{
    char text[5];
    fileformat_typetostring(type, text);
    std::string s = text;
    // A code such as "abc " is written as "abc"; fileformat_symtofiletype pads it with spaces
    // again on reading. Without a space, find gives npos and all four characters stay.
    return s.substr(0, s.find(' '));
}

} // namespace

// ---- remembered folders ----------------------------------------------------------------

void fileutils_savedialogpath(t_fourcc type, short path)
{
    // Replacing the folder in place keeps one record a type, so the look-up and the saved file
    // never meet two folders for the same type.
    for (auto &record : s_dialogpaths)
        if (record.first == type) {
            record.second = path;
            return;
        }
    s_dialogpaths.emplace_back(type, path);
}

// Returns 0 when the type has a folder and -1 otherwise, leaving *path untouched; a null path just
// asks whether there is one.
long fileutils_getdialogpath(t_fourcc type, short *path)
{
    for (auto &record : s_dialogpaths)
        if (record.first == type) {
            if (path)
                *path = record.second;
            return 0;
        }
    return -1;
}

void fileutils_setdialogpath(t_symbol *type, t_symbol *pathname)
{
    if (!type || !pathname)
        return;
    t_pathobject po;
    if (pathobject_fromstring(&po, pathname->s_name) != 0)
        return;
    short folder = pathobject_genpath(&po);
    t_fourcc code = 0;
    fileformat_symtofiletype(type, &code);
    // A path that gives no folder id (0) is dropped, so an earlier folder for the type survives.
    if (folder)
        fileutils_savedialogpath(code, folder);
}

void fileutils_init(void)
{
    gensym("dialog_setkey")->s_thing = reinterpret_cast<t_object *>(&dialog_setkey);
    textpreferences_read(k_dialog_paths_file, 0, 0);
}

void fileutils_saveprefs(void)
{
    // With nothing remembered, no file is written and one from an earlier run stays as it is.
    if (s_dialogpaths.empty())
        return;
    short folder = 0;
    // Settled before the buffer is opened, so this early return has no buffer to close.
    if (preferences_path(nullptr, 1, &folder) != 0)
        return;
    t_binbuf *b = textpreferences_open();
    char name[MAX_PATH_CHARS];
    for (auto &record : s_dialogpaths) {
        if (path_topathname(record.second, nullptr, name) != 0)
            continue;            // the folder is gone
        textpreferences_add(b, "sss", gensym("setdialogpath"), gensym(type_text(record.first).c_str()),
                            gensym(name));
    }
    if (textpreferences_close(b, k_dialog_paths_file, folder) != 0)
        zun::error("%s: could not save the dialog folders", k_dialog_paths_file);
}

// ---- type lists ---------------------------------------------------------------------------

void typelist_make(t_fourcc *list, long flags, short *count)
{
    // Counts even when list is null, so a caller can ask for the size first. The order is fixed:
    // patchers alone put 'JSON' first, which pathdialog_initclientdata tests for.
    short n = 0;
    auto add = [&](t_fourcc t) {
        if (list)
            list[n] = t;
        n++;
    };
    if (flags & TYPELIST_EXTERNALS) {
        add(FOURCC('i', 'L', 'a', 'X'));
        add(FOURCC('i', 'L', 'a', 'F'));
    }
    if (flags & TYPELIST_PATCHERS) {
        add(FOURCC('J', 'S', 'O', 'N'));
        add(FOURCC('z', 'u', 'n', 'b'));
        add(FOURCC('T', 'E', 'X', 'T'));
    }
    if (flags & TYPELIST_COLLECTIVES)
        add(FOURCC('z', 'n', '@', 'c'));
    if (count)
        *count = n;
}

short typelist_included(t_fourcc type, const t_fourcc *list, short count)
{
    // An empty or null list means no restriction, so every type passes.
    if (count <= 0 || !list)
        return 1;
    for (short i = 0; i < count; i++)
        if (list[i] == type)
            return 1;
    return 0;
}

// ---- format menus and document types ----------------------------------------------------

long pathdialog_hasextension(t_fourcc type, const char *suffix)
{
    if (!suffix)
        return 0;
    for (const DocumentType &d : k_document_types)
        if (d.type == type)
            for (const char *ext : d.extensions)
                if (ext && !strcasecmp(ext, suffix))
                    return 1;
    return 0;
}

void pathdialog_getkindstring(t_fourcc type, char *out)
{
    if (!out)
        return;
    // The out buffer must hold the longest document name: "Zun Collective" needs 15 bytes with its
    // zero, more than the 5 of a plain type code.
    for (const DocumentType &d : k_document_types)
        if (d.type == type) {
            strcpy(out, d.name);
            return;
        }
    fileformat_typetostring(type, out);
}

long pathdialog_initclientdata(const t_fourcc *types, long count, t_filedialog_format *formats, long max)
{
    if (!types || !formats || count <= 0)
        return 0;
    // The first type alone decides this for the whole list: with 'JSON' then 'TEXT', the 'TEXT'
    // suffixes are dropped too, since no document type claims them.
    bool documents_only = types[0] == FOURCC('J', 'S', 'O', 'N');
    long n = 0;
    for (long t = 0; t < count && n < max; t++) {
        t_symbol *suffixes[k_max_suffixes];
        t_symbol *descs[k_max_suffixes];
        long found = 0;
        fileformat_typetosuffix_description(types[t], suffixes, descs, &found);
        // One type can yield many suffixes, so the room left in formats is checked here as well as
        // in the outer loop.
        for (long i = 0; i < found && i < k_max_suffixes && n < max; i++) {
            const char *desc = descs[i] ? descs[i]->s_name : "";
            // The + 1 skips the suffix's dot, so ".zunpat" is compared as "zunpat".
            if (documents_only && (!*desc || !pathdialog_hasextension(types[t], suffixes[i]->s_name + 1)))
                continue;
            std::string text = desc;
            if (text.empty()) {
                char kind[256];
                pathdialog_getkindstring(types[t], kind);
                text = kind;
            }
            // Every menu item must read differently.
            for (long k = 0; k < n; k++)
                if (text == formats[k].description->s_name) {
                    // The earlier item keeps its plain text: if ".aif" and ".aiff" are both
                    // described as "AIFF", the second reads "AIFF (.aiff)".
                    text += std::string(" (") + suffixes[i]->s_name + ")";
                    break;
                }
            formats[n++] = t_filedialog_format{suffixes[i], types[t], gensym(text.c_str())};
        }
    }
    return n;
}
