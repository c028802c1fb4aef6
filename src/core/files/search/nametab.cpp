// The object name table: entries from object name to file and help name,
// and each file's entries in the order added. The zun object's
// "objectfile", the loader, class installation and help look-ups use it.
#include "core/files/search/nametab.h"

#include <cstring>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path_internal.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

t_hashtab *s_objects = nullptr;   // object name -> entry (not owned)
t_hashtab *s_files = nullptr;     // stripped file name -> list of entries (owned)

// The file name without a suffix of the patcher and external types.
t_symbol *stripped(const char *filename)
{
    static const t_fourcc types[] = {FOURCC('?', '?', '?', '?'), FOURCC('i', 'L', 'a', 'F'),
                                     FOURCC('z', 'u', 'n', 'b'), FOURCC('T', 'E', 'X', 'T'),
                                     FOURCC('i', 'L', 'a', 'X')};
    char name[MAX_FILENAME_CHARS];
    path_copyname(name, filename ? filename : "");
    fileformat_stripsuffix(name, types, 5);
    return gensym(name);
}

t_linklist *file_list(const char *filename)
{
    t_object *list = nullptr;
    if (s_files)
        hashtab_lookup(s_files, stripped(filename), &list);
    return reinterpret_cast<t_linklist *>(list);
}

t_objectentry *entry_of(t_symbol *objname)
{
    t_object *e = nullptr;
    if (s_objects && objname)
        hashtab_lookup(s_objects, objname, &e);
    return reinterpret_cast<t_objectentry *>(e);
}

} // namespace

void nametab_init(void)
{
    if (s_objects)
        return;
    s_objects = hashtab_new(0);
    s_files = hashtab_new(0);
    hashtab_flags(s_objects, ITEMFLAG_DATA);
}

void nametab_add(t_symbol *objname, t_symbol *filename, t_symbol *helpname)
{
    if (!objname || !filename)
        return;
    nametab_init();
    auto *e = reinterpret_cast<t_objectentry *>(sysmem_newptr(sizeof(t_objectentry)));
    if (!e)
        return;
    e->o_name = objname;
    e->o_file = filename;
    e->o_help = helpname && helpname->s_name[0] ? helpname : filename;
    t_symbol *key = stripped(filename->s_name);
    t_linklist *list = file_list(filename->s_name);
    if (!list) {
        list = linklist_new();
        if (!list || hashtab_store(s_files, key, reinterpret_cast<t_object *>(list)) != 0) {
            if (list)
                object_free(list);
            sysmem_freeptr(e);
            return;
        }
        linklist_flags(list, ITEMFLAG_MEMORY);
    }
    linklist_append(list, e);
    hashtab_store(s_objects, objname, reinterpret_cast<t_object *>(e));
}

long nametab_filename(char *dst, t_symbol *objname)
{
    if (!dst || !objname)
        return 0;
    t_objectentry *e = entry_of(objname);
    path_copyname(dst, e ? e->o_file->s_name : objname->s_name);
    return e ? 1 : 0;
}

long nametab_helpname(char *dst, t_symbol *objname)
{
    if (!dst || !objname)
        return 0;
    t_objectentry *e = entry_of(objname);
    path_copyname(dst, e ? e->o_help->s_name : "");
    return e ? 1 : 0;
}

t_linklist *nametab_oblist(const char *filename, t_symbol **out)
{
    if (out)
        *out = stripped(filename);
    return file_list(filename);
}

long nametab_objectname(const char *filename, t_symbol **out)
{
    auto *e = static_cast<t_objectentry *>(linklist_getindex(file_list(filename), 0));
    if (out)
        *out = e ? e->o_name : stripped(filename);
    return e ? 1 : 0;
}

long nametab_objectcount(const char *filename)
{
    return linklist_getsize(file_list(filename)) + 1;
}

long nametab_objectname_index(const char *filename, long index, t_symbol **out)
{
    t_linklist *list = file_list(filename);
    long count = linklist_getsize(list);
    if (index >= 0 && index < count) {
        if (out)
            *out = static_cast<t_objectentry *>(linklist_getindex(list, index))->o_name;
        return 1;
    }
    if (out)
        *out = stripped(filename);
    return count > 0 && index == count ? 1 : 0;
}

long nametab_makealiases(t_symbol *filename)
{
    t_linklist *list = filename ? file_list(filename->s_name) : nullptr;
    long count = linklist_getsize(list);
    for (long i = 0; i < count; i++) {
        auto *e = static_cast<t_objectentry *>(linklist_getindex(list, i));
        if (e && !class_getifloaded_casefree(gensym("box"), e->o_name))
            alias(e->o_name->s_name);
    }
    return 0;
}
