// The JSON patcher reader of the loader: a patcher file is read as UTF-8
// text, parsed into its file dictionary and made into a patcher with the
// arguments, file name and folder. Within one outermost load every file is
// parsed once: abstractions of the same file share the parsed dictionary.
// Main thread.
#include "core/documents/lowload.h"
#include "core/documents/jpatcher_preparse.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/dictionary_runtime.h"
#include "core/kernel/containers/hashtab.h"
#include "core/files/paths/path_file.h"
#include "core/files/io/sysfile.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/containers/jsonreader.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_build.h"

namespace {

// The parsed files of the outermost load that runs, keyed by file and folder.
t_hashtab *s_loader_jsoncache = nullptr;
// Set by the outermost load for the one file it parses itself: the cache
// goes with that load, so that file's dictionary is never read again.
bool s_outermost_parse = false;

// The file's whole text into h, ending in one zero byte; its length without
// that byte in *length. False after the error is posted.
bool read_text(const char *name, short path, t_handle h, long *length)
{
    t_filehandle fh = nullptr;
    short err = path_opensysfile(name, path, &fh, READ_PERM);
    if (err) {
        zun::error("can't load patcher: error %d opening %s", (int)err, name);
        return false;
    }
    long result = sysfile_readtextfile(fh, h, 0, 0);
    sysfile_close(fh);
    if (result != 0) {
        zun::error("can't load patcher: error %d opening %s", -1, name);
        return false;
    }
    long size = sysmem_handlesize(h);
    if (size == 0 || (*h)[size - 1] != 0) {
        if (sysmem_resizehandle(h, size + 1) != 0)
            return false;
        (*h)[size] = 0;
        *length = size;
    } else {
        *length = size - 1;
    }
    return true;
}

// Makes the patcher from a file's dictionary, with the arguments, file
// name and folder; with readonce, each box lets go of its part of the
// dictionary as soon as it is made.
void *load_parsed(const char *name, short path, t_dictionary *d, long argc, t_atom *argv, bool readonce)
{
    if (!d)
        return nullptr;
    // A file's top level may be any JSON value the reader accepts (an array
    // too): only a dictionary can hold a patcher.
    t_object *sub = nullptr;
    if (object_classname(d) != gensym("dictionary") ||
        dictionary_getdictionary(d, gensym("patcher"), &sub) != ERR_NONE || !sub) {
        zun::error("patcher file %s missing patcher!", name ? name : "");
        return nullptr;
    }
    auto *patcher = (t_dictionary *)sub;
    dictionary_deleteentry(patcher, gensym("arguments"));
    if (argc)
        dictionary_appendatoms(patcher, gensym("arguments"), argc, argv);
    dictionary_deleteentry(patcher, gensym("filename"));
    dictionary_deleteentry(patcher, gensym("vol"));
    if (name && path) {
        dictionary_appendsym(patcher, gensym("filename"), gensym(name));
        dictionary_appendlong(patcher, gensym("vol"), path);
    }
    if (readonce)
        dictionary_readonce(patcher);
    t_atom arg;
    atom_setobj(&arg, patcher);
    return jpatcher_new(gensym("jpatcher"), 1, &arg);
}

// Makes the patcher from a file's freshly parsed dictionary, which it takes
// over: the cache keeps it for later loads of the file within this load,
// unless the outermost load parsed it for itself.
void *load_fileparsed(const char *name, short path, t_dictionary *d, long argc, t_atom *argv, bool outermost)
{
    // A dictionary that later loads of its file will not read again is
    // read once, each box's part let go as soon as the box is made.
    const bool keep = name && s_loader_jsoncache && !outermost;
    void *x = load_parsed(name, path, d, argc, argv, !keep);
    if (keep)
        hashtab_store(s_loader_jsoncache, jpatcher_jsonhash_getkey(name, path), (t_object *)d);
    else
        object_free(d);
    return x;
}

} // namespace

t_symbol *jpatcher_jsonhash_getkey(const char *name, short path)
{
    char key[MAX_PATH_CHARS + 16];
    snprintf(key, sizeof key, "%s+%d", name ? name : "", (int)path);
    return gensym(key);
}

void *jpatcher_load(const char *name, short path, long argc, t_atom *argv)
{
    g_jpatcher_loaddepth++;
    bool owns_cache = false;
    t_object *cached = nullptr;
    if (s_loader_jsoncache) {
        hashtab_lookup(s_loader_jsoncache, jpatcher_jsonhash_getkey(name, path), &cached);
    } else {
        s_loader_jsoncache = hashtab_new(0);
        owns_cache = true;
    }
    void *x = nullptr;
    if (cached) {
        x = jpatcher_load_fromdictionary(name, path, (t_dictionary *)cached, argc, argv);
    } else if (t_dictionary *d = owns_cache ? jpatcher_preparse_take(name, path) : nullptr) {
        // The document the program started with, parsed while it started.
        x = load_fileparsed(name, path, d, argc, argv, true);
    } else if (t_handle h = sysmem_newhandle(0)) {
        long length = 0;
        if (read_text(name, path, h, &length)) {
            s_outermost_parse = owns_cache;
            x = jpatcher_load_frombuffer(name, path, *h, length, argc, argv);
        }
        sysmem_freehandle(h);
    }
    if (owns_cache && s_loader_jsoncache) {
        object_free(s_loader_jsoncache);   // with the dictionaries it holds
        s_loader_jsoncache = nullptr;
    }
    g_jpatcher_loaddepth--;
    return x;
}

void *jpatcher_load_frombuffer(const char *name, short path, const char *text, long length, long argc,
                               t_atom *argv)
{
    const bool outermost = std::exchange(s_outermost_parse, false);
    t_object *reader = jsonreader_new();
    if (!reader)
        return nullptr;
    t_atom result;
    atom_setobj(&result, nullptr);
    if (jsonreader_parse_len(reader, text, length, &result) != ERR_NONE) {
        char why[256] = "";
        jsonreader_errorstring(reader, text, why);
        zun::error("error parsing patcher file %s", name ? name : "");
        zun::error("%s", why);
        object_free(reader);
        return nullptr;
    }
    object_free(reader);
    auto *d = (t_dictionary *)atom_getobj(&result);
    if (!d)
        return nullptr;
    return load_fileparsed(name, path, d, argc, argv, outermost);
}

void *jpatcher_load_fromdictionary(const char *name, short path, t_dictionary *d, long argc, t_atom *argv)
{
    return load_parsed(name, path, d, argc, argv, false);
}

void *lowload_jpatcher_frombuffer(const char *text, long length)
{
    long nested = lowload_preload();
    void *x = jpatcher_load_frombuffer(nullptr, 0, text, length, 0, nullptr);
    lowload_postload(x, nested);
    return x;
}

void *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length, t_hashtab *prototype)
{
    // The first patcher made takes the prototype; text that makes none must
    // not leave it for the next patcher made elsewhere.
    jpatcher_setobexprototype(prototype);
    void *x = lowload_jpatcher_frombuffer(text, length);
    jpatcher_setobexprototype(nullptr);
    return x;
}
