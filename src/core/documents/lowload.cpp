// The patcher-file loader: lowload_type picks the reader by the file's type,
// refuses a file that loads itself, brackets outermost loads (the load-bang
// queue emptied before, the load-bang pass after) and tells the loaded
// patcher its file; the entry points for documents, abstractions, start-up
// files, names, drops and memory all end here. Main thread.
#include "core/documents/lowload.h"
#include "core/documents/lowload_internal.h"
#include "internals/patching/patching.h"

#include <malloc.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/base/lockout.h"
#include "core/kernel/base/post.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/seams/window_seam.h"
#include "core/files/io/filedialog.h"
#include "core/files/paths/fileref.h"
#include "core/files/paths/path.h"
#include "core/files/io/filetype.h"
#include "core/files/search/loader.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/nametab.h"
#include "core/files/search/pathlist.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_binary.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/jpatcher_loadbang.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/patcher/loadbang_queue.h"

char g_loader_inlowload = 0;
char g_zun_hidethisobject = 0;

std::string lowload_nativename(const char *name, short path)
{
    char full[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
    if (path_topathname(path, name, full) != 0 ||
        path_nameconform(full, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return std::string();
    return native;
}

namespace {

constexpr t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc k_text = FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc k_binary = FOURCC('z', 'u', 'n', 'b');
constexpr t_fourcc k_collective = FOURCC('z', 'n', '@', 'c');
constexpr t_fourcc k_oldcollective = FOURCC('z', 'u', 'n', 'c');
constexpr long k_max_name = 511;
constexpr long k_padded = 10;

long s_loader_suspendcount = 0;
long s_loader_disablesetoldreadatom = 0;
long s_lowload_nesting = 0;
// The names of the files being loaded, innermost last.
std::vector<t_symbol *> s_loader_recurselist;

enum class Reader { json, text, binary };

// What an old-format patcher's messages made: the answer of the last message
// sent, which in a whole file is the patcher ("#P pop"). A file that ends
// otherwise may leave a number a method returned ("#P connect" answers -1):
// only a live object counts as loaded.
void *made_object(void *answer)
{
    return answer && object_isalive((t_object *)answer) ? answer : nullptr;
}

bool is_patcher_type(t_fourcc type)
{
    return type == k_json || type == k_text || type == k_binary;
}

bool is_collective_type(t_fourcc type)
{
    return type == k_collective || type == k_oldcollective;
}

bool is_external_type(t_fourcc type)
{
    return type == FOURCC('i', 'L', 'a', 'X') || type == FOURCC('i', 'L', 'a', 'F') ||
           type == FOURCC('?', '?', '?', '?');
}

// The file's path name in the platform's own form, for messages.
std::string native_name(const char *name, short path)
{
    std::string native = lowload_nativename(name, path);
    return native.empty() ? std::string(name ? name : "") : native;
}

// Shows what was loaded ("vis" or "front"; a patcher shows itself the same
// way for both).
void send_front(void *x, const char *message)
{
    if (!x || !object_isalive((t_object *)x))
        return;
    if (ispatcher((t_object *)x))
        jpatcher_vis((t_jpatcher *)x);
    else
        object_method(x, gensym(message));
}

// A suffix that binary and text patchers share (".pat") gives the binary
// type when nothing else is known; the file's contents decide, as they do
// for a document opened by name, whichever way the file was found.
t_fourcc patcher_type(const char *name, short path, t_fourcc type)
{
    t_fourcc sniffed = 0;
    if (type == k_binary && path_getzunfiletype(name, path, &sniffed) == 0 && sniffed == k_text)
        return k_text;
    return type;
}

// The reader a file's type asks for; false for types no reader takes. A
// ".xml" text is handed to the documentation viewer on the way.
bool choose_reader(const char *name, short path, t_fourcc type, Reader *reader, bool *handedon)
{
    *handedon = false;
    if (type == k_json) {
        *reader = Reader::json;
        return true;
    }
    if (type == k_binary) {
        *reader = Reader::binary;
        return true;
    }
    if (type != k_text)
        return false;
    char suffix[MAX_FILENAME_CHARS] = "";
    fileformat_suffix(name, suffix);
    if (*suffix && fileformat_suffixtotype(gensym(suffix)) == k_json) {
        *reader = Reader::json;
        return true;
    }
    if (strcasecmp(suffix, ".xml") == 0) {
        t_object *zun = gensym("zun")->s_thing;
        std::string full = native_name(name, path);
        if (zun && object_isalive(zun) && zgetfn(zun, gensym("showdoc")))
            object_method(zun, gensym("showdoc"), gensym(full.c_str()));
        else
            zun::error("%s: can't open: there is no documentation viewer", full.c_str());
        *handedon = true;
    }
    *reader = Reader::text;
    return true;
}

// An old-format patcher needs the patcher class to take its box messages.
// A buffer is an old-format patcher when one of its messages goes to "#N"
// (after the "zun v2;" header such files start with).
bool oldformat_readable(t_binbuf *b)
{
    static t_symbol *const pound_n = gensym("#N");
    long typepos = 0, valuepos = 0;
    bool start = true, patcher = false;
    t_atom a;
    while (!patcher && binbuf_getatom(b, &typepos, &valuepos, &a) == 0) {
        patcher = start && atom_gettype(&a) == ATOMTYPE_SYMBOL && atom_getsym(&a) == pound_n;
        start = atom_gettype(&a) == ATOMTYPE_SEMI;
    }
    if (!patcher)
        return true;
    t_class *c = class_findbyname(gensym("nobox"), gensym("jpatcher"));
    return c && class_fastmess(c, gensym("newex"));
}

// A file that is no patcher opens in the text editor when asked.
void open_in_editor(t_binbuf *b, const char *name, short path, bool binary, bool handedon)
{
    if (binary) {
        if (auto jed_binbuf = window_seam().jed_binbuf)
            jed_binbuf(b, name, path);
        else
            zun::error("%s: can't open: there is no text editor", native_name(name, path).c_str());
    } else if (!handedon) {
        if (auto jed_openfile = window_seam().jed_openfile)
            jed_openfile(name, path);
        else
            zun::error("%s: can't open: there is no text editor", native_name(name, path).c_str());
    }
}

// The binary and old text reader: the file through a message buffer.
void *read_messages(const char *name, short path, Reader reader, long argc, t_atom *argv, long edit,
                    bool handedon, long *kind, bool *locked, long *lockout)
{
    bool binary = reader == Reader::binary;
    if (binary) {
        long newformat = 0;
        if (bf_newformat(name, path, &newformat) != 0)
            return nullptr;
        if (newformat) {
            *lockout = lockout_set(1);
            *locked = true;
            *kind = 2;
            return made_object(bf_fastload(name, path, 1, argc, argv));
        }
    }
    t_binbuf *b = binbuf_new();
    if (!b)
        return nullptr;
    long oldrules = s_loader_disablesetoldreadatom ? 0 : 1;
    long before = oldrules ? cmdlex_setoldreadatom(1) : 0;
    long err = binbuf_read(b, name, path, binary ? 1 : 0);
    if (oldrules)
        cmdlex_setoldreadatom(before);
    void *x = nullptr;
    if (err == 0) {
        *lockout = lockout_set(1);
        *locked = true;
        if (!binbuf_chkload(b)) {
            if (edit)
                open_in_editor(b, name, path, binary, handedon);
        } else if (!oldformat_readable(b)) {
            zun::error("%s: can't open: old-format patchers can't be read yet", native_name(name, path).c_str());
        } else {
            g_zun_memislow = 0;
            x = made_object(binbuf_loadeval(b, argc, argv, nullptr));
            *kind = binary ? 1 : 0;
        }
    }
    object_free(b);
    return x;
}

// Tells what was loaded its file: a patcher directly, any other object
// that takes "filename" by message.
void tell_filename(void *x, const char *name, short path, long kind)
{
    if (ispatcher((t_object *)x))
        jpatcher_filename((t_jpatcher *)x, gensym(name), path);
    else if (zgetfn((t_object *)x, gensym("filename")))
        object_method(x, gensym("filename"), gensym(name), (void *)(t_ptr_int)path, (void *)(t_ptr_int)kind);
}

// What loaded is freed when memory ran short; else it learns its file.
void *finish_load(void *x, const char *name, short path, long kind)
{
    if (!x)
        return nullptr;
    if (g_zun_memislow) {
        if (g_zun_memislow == 1)
            zun::error("%s: can't load, out of memory", name);
        object_free(x);
        return nullptr;
    }
    tell_filename(x, name, path, kind);
    return x;
}

// The folder of the patcher being built, ending in "/"; empty when none.
std::string building_folder()
{
    t_object *p = gensym("#P")->s_thing;
    if (!p || !object_isalive(p) || !ispatcher(p))
        return "";
    short path = jpatcher_get_path((t_jpatcher *)p);
    char full[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
    if (!path || path_topathname(path, "", full) != 0 ||
        path_nameconform(full, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return "";
    std::string folder = native;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// Finds a file of the kinds (TYPELIST_* bits) by name on the search path:
// its name into found (MAX_PATH_CHARS), its folder and type.
bool find_by_name(const char *name, long kinds, char *found, short *path, t_fourcc *type)
{
    strncpy_zero(found, name, MAX_PATH_CHARS);
    t_fourcc types[6];
    short ntypes = 0;
    typelist_make(types, kinds, &ntypes);
    return locatefile_extended(found, path, type, types, ntypes) == 0;
}

void *load_document(const char *name, short path, t_fourcc type, long argc, t_atom *argv, long edit)
{
    t_atom placeholders[k_padded];
    if (argc <= 0) {
        crosshatch(placeholders);
        argc = k_padded;
        argv = placeholders;
    }
    return lowload_type(name, path, type, argc, argv, edit);
}

} // namespace

// ---- the core loader ----

void *lowload_type(const char *name, short path, t_fourcc type, long argc, t_atom *argv, long edit)
{
    if (!name)
        return nullptr;
    Reader reader;
    bool handedon = false;
    type = patcher_type(name, path, type);
    if (!choose_reader(name, path, type, &reader, &handedon))
        return nullptr;
    if (loader_checkrecurse(name))
        return nullptr;
    s_lowload_nesting++;
    long nested = lowload_preload();
    long kind = 0, lockout = 0;
    bool locked = false;
    void *x = nullptr;
    if (reader == Reader::json)
        x = jpatcher_load(name, path, argc, argv);
    else
        x = read_messages(name, path, reader, argc, argv, edit, handedon, &kind, &locked, &lockout);
    x = finish_load(x, name, path, kind);
    loader_collapserecurse();
    if (locked)
        lockout_set(lockout);
    lowload_postload(x, nested);
    s_lowload_nesting--;
    return x;
}

void *lowload(const char *name, short path, long argc, t_atom *argv, long edit)
{
    t_fourcc type = 0;
    if (getfiletype(name, path, &type) != 0)
        return nullptr;
    return lowload_type(name, path, type, argc, argv, edit);
}

void *intload_type(const char *name, short path, t_fourcc type, t_symbol *, long argc, t_atom *argv, long edit)
{
    if (g_zun_memislow)
        return nullptr;
    t_atom padded[k_padded];
    long count = 0;
    argpad(argc, argv, &count, padded);
    return lowload_type(name, path, type, count, padded, edit);
}

void *intload(const char *name, short path, long, long argc, t_atom *argv, long edit)
{
    t_fourcc types[6];
    short ntypes = 0;
    typelist_make(types, TYPELIST_PATCHERS, &ntypes);
    t_fileinfo info{};
    if (path_extendedfileinfo(name, path, &info, types, ntypes, 1) != 0)
        return nullptr;
    return intload_type(name, path, info.type, nullptr, argc, argv, edit);
}

// ---- documents ----

void *fileload_extended(const char *name, short path, t_fourcc type, long argc, t_atom *argv, long *err)
{
    if (err)
        *err = 0;
    if (!name)
        return nullptr;
    char copy[k_max_name + 1];
    strncpy_zero(copy, name, sizeof copy);
    path_setdefault(path, 0);
    if (!type && path_getzunfiletype(copy, path, &type) != 0)
        type = 0;
    loader_startrecursecheck();
    return load_document(copy, path, type, argc, argv, 1);
}

void *fileload_unique(const char *name, short path, t_fourcc type, long reuse)
{
    if (reuse) {
        if (void *open = loader_findtoplevelwindow(name, path))
            return open;
    }
    return fileload_extended(name, path, type, 0, nullptr, nullptr);
}

void *fileload_type(const char *name, short path, t_fourcc type)
{
    return fileload_unique(name, path, type, 0);
}

void *fileload(const char *name, short path)
{
    return fileload_unique(name, path, 0, 0);
}

void *primload_type(const char *name, short path, t_fourcc type)
{
    path_setdefault(path, 0);
    return load_document(name, path, type, 0, nullptr, 0);
}

void *primload(const char *name, short path)
{
    t_fourcc type = 0;
    if (path_getzunfiletype(name, path, &type) != 0)
        return nullptr;
    return primload_type(name, path, type);
}

long startupfile(const char *name, short path, t_fourcc type)
{
    void *x = primload_type(name, path, type);
    if (!x)
        return 0;
    send_front(x, "front");
    return 1;
}

void *nameload_unique(const char *name, long argc, t_atom *argv, long front, long reuse, long *err)
{
    if (err)
        *err = -1;
    if (!name)
        return nullptr;
    char found[MAX_PATH_CHARS];
    short path = 0;
    t_fourcc type = 0;
    if (!find_by_name(name, TYPELIST_PATCHERS | TYPELIST_COLLECTIVES, found, &path, &type))
        return nullptr;
    void *x = nullptr;
    if (reuse && (x = loader_findtoplevelwindow(found, path))) {
        if (front)
            send_front(x, "front");
        if (err)
            *err = 0;
        return x;
    }
    if (is_patcher_type(type)) {
        loader_startrecursecheck();
        x = intload_type(found, path, type, nullptr, argc, argv, 0);
        if (x && front)
            send_front(x, "front");
    } else if (is_collective_type(type)) {
        // A collective that no patcher kept is freed by its load already:
        // it opened all the same, but there is nothing to hand back.
        x = xpcoll_open(found, path, type, 1, argc, argv);
        if (err)
            *err = x ? 0 : -1;
        return x && object_isalive(x) ? x : nullptr;
    }
    if (err)
        *err = x ? 0 : -1;
    return x;
}

void *nameload(const char *name, long argc, t_atom *argv, long front, long *err)
{
    return nameload_unique(name, argc, argv, front, 0, err);
}

void *stringload_unique(const char *name, long reuse)
{
    if (!name)
        return nullptr;
    char found[MAX_PATH_CHARS];
    short path = 0;
    t_fourcc type = 0;
    if (!find_by_name(name, TYPELIST_PATCHERS, found, &path, &type))
        return nullptr;
    void *x = reuse ? loader_findtoplevelwindow(found, path) : nullptr;
    if (!x)
        x = fileload_type(found, path, type);
    if (!x)
        return nullptr;
    send_front(x, "vis");
    return x;
}

void *stringload(const char *name)
{
    return stringload_unique(name, 0);
}

long dropload(const char *name, short path)
{
    t_fourcc types[6];
    short ntypes = 0;
    typelist_make(types, TYPELIST_PATCHERS | TYPELIST_EXTERNALS | TYPELIST_COLLECTIVES, &ntypes);
    t_fileinfo info{};
    if (!name || path_extendedfileinfo(name, path, &info, types, ntypes, 1) != 0)
        return 0;
    t_fourcc type = info.type;
    if (is_collective_type(type)) {
        path_setdefault(path, 0);
        t_atom placeholders[k_padded];
        crosshatch(placeholders);
        xpcoll_open(name, path, type, 1, k_padded, placeholders);
        if (auto recent_add = shell_seam().recent_add)
            recent_add(name, path);
        return 1;
    }
    if (is_external_type(type)) {
        t_symbol *classname = nullptr;
        nametab_objectname(name, &classname);
        external_load_userchosen(name, path, classname ? classname : gensym(name));
        return 1;
    }
    if (is_patcher_type(type)) {
        void *x = fileload_type(name, path, type);
        if (x) {
            send_front(x, "vis");
            if (auto recent_add = shell_seam().recent_add)
                recent_add(name, path);
        } else {
            // A text that is no patcher may be a document an "opened" object
            // handles.
            opened_load(name, path, type);
        }
        return 1;
    }
    // Files no reader takes go to the "opened" objects.
    if (opened_load(name, path, type))
        return 1;
    zun::error("%s: can't open: no reader for this kind of file", native_name(name, path).c_str());
    return 0;
}

void menuload(void)
{
    t_fourcc types[6];
    short ntypes = 0;
    typelist_make(types, TYPELIST_PATCHERS | TYPELIST_COLLECTIVES, &ntypes);
    dialog_setkey(FOURCC('m', 'o', 'p', 'n'));
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    if (open_dialog(name, &path, &type, types, ntypes) != 0)
        return;
    if (is_collective_type(type)) {
        xpcoll_open(name, path, type, 1, 0, nullptr);
    } else if (void *x = fileload_type(name, path, type)) {
        send_front(x, "vis");
    }
    if (auto recent_add = shell_seam().recent_add)
        recent_add(name, path);
}

// ---- patchers in memory ----

void *memload(const char *block, long size, long argc, t_atom *argv)
{
    bool outer = !g_loader_inlowload;
    if (outer) {
        loadbang_clearqueue();
        g_loader_inlowload = 1;
    }
    void *x = made_object(bf_singlefast(block, size, argc, argv));
    if (outer) {
        g_loader_inlowload = 0;
        loadbang_dequeue();
    }
    return x;
}

// Loads a message buffer as an old text patcher held in memory; frees it.
void *binbuf_binload(t_binbuf *b, const char *name, long argc, t_atom *argv)
{
    g_zun_hidethisobject = 0;
    long lockout = lockout_set(1);
    g_zun_memislow = 0;
    bool outer = !g_loader_inlowload;
    if (outer) {
        loadbang_clearqueue();
        g_loader_inlowload = 1;
    }
    newobject_reset();
    void *x = oldformat_readable(b) ? made_object(binbuf_loadeval(b, argc, argv, nullptr)) : nullptr;
    bool short_of_memory = g_zun_memislow != 0;
    if (x && short_of_memory) {
        if (g_zun_memislow == 1)
            zun::error("%s: can't load, out of memory", name ? name : "");
        object_free(x);
        x = nullptr;
    }
    object_free(b);
    lockout_set(lockout);
    if (outer) {
        g_loader_inlowload = 0;
        if (short_of_memory)
            loadbang_clearqueue();
        else
            loadbang_dequeue();
    }
    return x;
}

void *memload_type(void *memory, long size, const char *name, t_fourcc type, long argc, t_atom *argv)
{
    void *x = nullptr;
    if (type == k_text) {
        t_binbuf *b = binbuf_new();
        auto h = (t_handle)memory;
        if (!b || !h || !*h)
            return nullptr;
        char *text = *h;
        binbuf_text(b, &text, size);
        x = binbuf_binload(b, name, argc, argv);
    } else if (type == k_binary) {
        g_zun_hidethisobject = 0;
        x = made_object(bf_singlefast((const char *)memory, size, argc, argv));
    }
    if (x)
        tell_filename(x, name ? name : "", 0, 1);
    return x;
}

// ---- windows and the load's brackets ----

// The window class walks its windows, the last one first, until a callback
// answers nonzero; without it (no display) no file is shown anywhere.
void *loader_findtoplevelwindow(const char *name, short path)
{
    t_class *windows = class_getifloaded(gensym("nobox"), gensym("jwind"));
    method iterate = windows ? class_method(windows, gensym("iterate")) : nullptr;
    if (!name || !iterate)
        return nullptr;
    char full[MAX_PATH_CHARS];
    if (path >= 0 || path_topathname(path, name, full) != 0)
        strncpy_zero(full, name, MAX_PATH_CHARS);
    struct Search {
        t_symbol *filepath;
        t_object *found;
    } search{gensym(full), nullptr};
    auto shows = [](t_object *owner, void *arg, t_object *) -> long {
        auto *s = (Search *)arg;
        if (!owner || !object_isalive(owner) || object_attr_getsym(owner, gensym("filepath")) != s->filepath)
            return 0;
        s->found = object_attr_getobj(owner, gensym("patcher"));
        return 1;
    };
    using t_iterate = long (*)(void *, long (*)(t_object *, void *, t_object *), void *);
    reinterpret_cast<t_iterate>(iterate)(nullptr, shows, &search);
    return search.found;
}

long lowload_preload(void)
{
    long running = g_loader_inlowload ? 1 : 0;
    if (!running) {
        if (!s_loader_suspendcount)
            loadbang_clearqueue();
        g_loader_inlowload = 1;
    }
    g_zun_hidethisobject = 0;
    return running;
}

void lowload_postload(void *loaded, long nested)
{
    if (nested)
        return;
    g_loader_inlowload = 0;
    // The parsed documents are freed by now: their pages go back to the
    // system rather than staying in the program's resident size.
    malloc_trim(0);
    if (s_loader_suspendcount)
        return;
    loadbang_patcher((t_object *)loaded);
    loadbang_clearqueue();
}

void loadbang_suspend(void)
{
    if (!s_loader_suspendcount)
        loadbang_clearqueue();
    s_loader_suspendcount++;
}

void loadbang_resume(void)
{
    if (s_loader_suspendcount <= 0)
        return;
    if (--s_loader_suspendcount == 0 && !g_loader_inlowload)
        loadbang_dequeue();
}

// A list that is always there: a chain of abstractions is caught even when
// it did not start from a document.
void loader_startrecursecheck(void)
{
    s_loader_recurselist.clear();
}

long loader_checkrecurse(const char *name)
{
    t_symbol *s = gensym(name ? name : "");
    for (t_symbol *loading : s_loader_recurselist) {
        if (loading != s)
            continue;
        zun::error("patcher attempting to load itself: %s%s", building_folder().c_str(), s->s_name);
        zun::error("perhaps you have mistakenly named a patcher file the same name as an object it contains. "
                   "this is not permitted.");
        return 1;
    }
    s_loader_recurselist.push_back(s);
    return 0;
}

void loader_collapserecurse(void)
{
    if (!s_loader_recurselist.empty())
        s_loader_recurselist.pop_back();
}

long loader_setdisablesetoldreadatom(long value)
{
    long old = s_loader_disablesetoldreadatom;
    s_loader_disablesetoldreadatom = value;
    return old;
}

void crosshatch(t_atom *out)
{
    if (!out)
        return;
    char text[3] = {'#', '0', 0};
    for (int i = 0; i < k_padded; i++) {
        text[1] = (char)('0' + i);
        atom_setsym(out + i, gensym(text));
    }
}
