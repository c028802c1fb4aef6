// A patcher's file name and folder, its file watcher client, saving it as
// JSON text and its dirty state. The loader sends "filename" after reading a
// file; "write" and "writeas" (and the quit sequence, through them) save.
#include "jpatcherlib/patcher/file/jpatcher_file.h"

#include <cstring>
#include <string>

#include "core/files/paths/path_file.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/files/paths/path.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"
#include "jpatcherlib/patcher/file/jpatcher_filewatch.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

constexpr t_fourcc k_json = 0x4a534f4e;   // 'JSON'
constexpr t_fourcc k_patcher_types[] = {0x4a534f4e, 0x7a756e62, 0x54455854};   // 'JSON' 'zunb' 'TEXT'

t_filewatcherclient *client_of(t_jpatcher *x)
{
    return (t_filewatcherclient *)x->p_filewatcher;
}

// The name without the suffix of its file type, in a buffer of 512.
std::string stripped(const char *name, bool all_patcher_types)
{
    // Suffixes are stripped in place, so this works on a copy; a name beyond 511 characters is
    // cut.
    char copy[512];
    strncpy_zero(copy, name, sizeof copy);
    if (all_patcher_types)
        fileformat_stripsuffixnosub(copy, k_patcher_types, 3, 1);
    else
        fileformat_stripsuffix(copy, &k_json, 1);
    return copy;
}

// Clean: the patcher and the subpatchers saved with it.
long mark_clean(t_jpatcher *p, void *)
{
    static t_symbol *const topserial = gensym("topserialnumber");
    p->p_dirty = 0;
    // The controller's current serial is recorded as the saved one, but only when there is a
    // controller that answers the message; otherwise the old value stays.
    if (p->p_controller && zgetfn(p->p_controller, topserial))
        p->p_savedundoserial = (uint32_t)(t_ptr_uint)object_method(p->p_controller, topserial);
    return 0;
}

void set_clean(t_jpatcher *x)
{
    // Subpatchers with files of their own are left out, because saving this patcher does not write
    // their files and their unsaved changes must still show. The dirty display is updated once all
    // flags are cleared.
    jpatcher_traverse_flags(x, mark_clean, nullptr, nullptr, JPATCHER_TRAVERSE_SKIPFILES);
    jpatcher_updatedirty(x);
}

// The patcher a save with flag 1 saves: a subpatcher without a file of its
// own is saved with the nearest enclosing patcher that has one.
t_jpatcher *saved_patcher(t_jpatcher *x, bool *climbed)
{
    t_jpatcher *p = x;
    *climbed = false;
    // The climb ends at the first patcher that has a folder or sits in no box. For a subpatcher
    // without a file inside another without one, inside a top patcher, it takes two steps and
    // gives the top patcher, even if that has no file yet.
    while (p->p_box && !p->p_path) {
        t_jpatcher *parent = jpatcher_getparentpatcher(p);
        if (!parent)
            break;
        p = parent;
        *climbed = true;
    }
    return p;
}

// The proposed name of a save dialog: the file name, else the name with the
// patcher suffix.
std::string proposed_name(t_jpatcher *x)
{
    // A patcher with neither a file name nor a name proposes "Untitled.zunpat".
    if (x->p_filename && *x->p_filename->s_name)
        return x->p_filename->s_name;
    std::string base = x->p_name && *x->p_name->s_name ? x->p_name->s_name : "Untitled";
    return base + ".zunpat";
}

} // namespace

void jpatcher_filename(t_jpatcher *x, t_symbol *name, short path)
{
    if (!x || !name)
        return;
    std::string base = stripped(name->s_name, false);
    x->p_path = (int32_t)path;
    // A patcher made from arguments keeps its p_filename untouched. Its name is stripped a second
    // time, against all three patcher types, and the file is noted as its source only.
    if (x->p_fromargs) {
        base = stripped(base.c_str(), true);
        x->p_name = gensym(base.c_str());
        x->p_sourcefilename = name;
    } else {
        x->p_name = gensym(base.c_str());
        x->p_filename = name;
    }
    t_filewatcherclient *client = client_of(x);
    // A client belongs to the manager of one file for life, so a changed folder or name needs a
    // new client. Symbols are unique, so comparing the key pointers is enough; the same file keeps
    // its client.
    if (client && filewatcherclient_getkey(client) != filewatchermanager_key(path, name->s_name)) {
        object_free(client);
        x->p_filewatcher = nullptr;
        client = nullptr;
    }
    // Only a negative path, a folder on disk, gets a client. Creation may fail and give null, in
    // which case the patcher simply goes unwatched.
    if (path < 0 && !client)
        x->p_filewatcher = (t_object *)(client = filewatcherclient_new((t_object *)x, path, name->s_name));
    if (client)
        filewatcherclient_start(client);
    // The notifications come last, so that listeners find the name, the path and the watcher
    // already set.
    jpatcher_patchernotify(x, ps_filepath);
    jpatcher_patchernotify(x, ps_title);
}

t_err jpatcher_saveto(t_jpatcher *x, t_object *view, const char *name, short path, long flags)
{
    if (!x || !name || !*name)
        return ERR_GENERIC;
    // The view is kept only if the patcher it belongs to is the one being saved; when an enclosing
    // patcher is saved instead, the field stays null.
    x->p_saveview = nullptr;
    bool climbed = false;
    if ((flags & 1) && !x->p_path)
        x = saved_patcher(x, &climbed);
    if (!climbed)
        x->p_saveview = view;
    // This has to be settled before jpatcher_filename below overwrites the name and path it
    // compares with.
    bool ownfile = x->p_filename && *x->p_filename->s_name && x->p_path && !std::strcmp(x->p_filename->s_name, name) &&
                   (short)x->p_path == path;
    t_filewatcherclient *client = client_of(x);
    // Watching pauses while the file is written, so that the patcher's own save does not come back
    // as a change from outside. It resumes below whether or not the write succeeded.
    if (client)
        filewatcherclient_stop(client);

    // The text goes to the file as it is made: a large patcher's never lies
    // in memory whole.
    t_err err = (t_err)path_writefile_produced(name, path, k_json, [x](const auto &write) -> long {
        return jpatcher_writejsontext(x, write);
    });
    if (err)
        object_error((t_object *)x, "jpatcher_saveto: error %d writing %s", (int)err, name);
    if (client)
        filewatcherclient_start(client);
    // A failed save and a save of defaults both leave the name, the folder and the dirty state
    // untouched.
    if (err || x->p_savingdefault)
        return err;

    // This must be cleared before jpatcher_filename, which would otherwise store the name as the
    // source file and not as p_filename.
    x->p_fromargs = 0;
    // A subpatcher written to some other file has only produced a copy: it keeps its own name and
    // folder and stays dirty.
    if (!jpatcher_getparentpatcher(x) || ownfile) {
        jpatcher_filename(x, gensym(name), path);
        set_clean(x);
    }
    // The client is fetched again because jpatcher_filename may have freed the earlier one and
    // made another for the new file.
    if (t_filewatcherclient *mine = client_of(x))
        filewatcherclient_notifyotherclients(mine);
    x->p_sourcefilename = gensym("");
    return ERR_NONE;
}

t_err jpatcher_writeas(t_jpatcher *x)
{
    if (!x)
        return ERR_GENERIC;
    char name[MAX_FILENAME_CHARS];
    strncpy_zero(name, proposed_name(x).c_str(), MAX_FILENAME_CHARS);
    // Only a folder on disk is offered as the starting point; a path from a collective, such as
    // 12, becomes 0 and the dialog gets no folder.
    short path = x->p_path < 0 ? (short)x->p_path : 0;
    t_fourcc type = k_json;
    if (path)
        saveasdialog_pathset(path, 0);
    if (saveasdialog_extended(name, &path, &type, &k_json, 1) != 0)
        return 1;
    // Flag 0 saves exactly this patcher, even a subpatcher without a file, and not one that
    // encloses it.
    return jpatcher_saveto(x, jpatcher_get_firstview(x), name, path, 0);
}

t_err jpatcher_write(t_jpatcher *x)
{
    if (!x)
        return ERR_GENERIC;
    bool climbed = false;
    t_jpatcher *p = saved_patcher(x, &climbed);
    // Saving without asking needs both a name and a folder on disk, so a patcher opened from a
    // collective goes to the dialog. jpatcher_saveto is given x, not p, and climbs again itself,
    // so that it can tell whether the view belongs to the saved patcher.
    if (p->p_filename && *p->p_filename->s_name && p->p_path < 0)
        return jpatcher_saveto(x, jpatcher_get_firstview(x), p->p_filename->s_name, (short)p->p_path, 1);
    return jpatcher_writeas(p);
}

void jpatcher_dirty(t_jpatcher *x)
{
    if (!x)
        return;
    x->p_dirty = 1;
    jpatcher_updatedirty(x);
}

void jpatcher_clean(t_jpatcher *x)
{
    if (x)
        set_clean(x);
}

// Unlike jpatcher_clean this does not go down into subpatchers, and it sends the "dirty"
// notification for this patcher itself.
void jpatcher_cleanone(t_jpatcher *x)
{
    if (!x)
        return;
    mark_clean(x, nullptr);
    jpatcher_patchernotify(x, ps_dirty);
}

void jpatcher_resolvepath(t_jpatcher *x, short oldpath)
{
    if (!x || !x->p_filename || !*x->p_filename->s_name)
        return;
    char name[MAX_FILENAME_CHARS];
    // The lookup gets a writable copy, and the name is made a symbol again from that buffer
    // afterwards. When nothing is found, the patcher keeps its old name and folder.
    strncpy_zero(name, x->p_filename->s_name, MAX_FILENAME_CHARS);
    short found = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &found, &type, nullptr, 0) != 0)
        return;
    jpatcher_filename(x, gensym(name), found);
    // The reload is deferred because it may free this patcher, while jpatcher_updateobjectpaths
    // still goes through its boxes after this call.
    if (oldpath > 0)
        defer_low(x, (method)+[](t_jpatcher *p, t_symbol *, short, t_atom *) { jpatcher_filechanged(p); },
                  nullptr, 0, nullptr);
}

void jpatcher_updateobjectpaths(t_jpatcher *x)
{
    if (!x)
        return;
    // A positive path marks a patcher from a collective. It is resolved first, so its objects hear
    // "updatepath" when the new folder is already in place.
    if (x->p_path > 0)
        jpatcher_resolvepath(x, (short)x->p_path);
    static t_symbol *const updatepath = gensym("updatepath");
    static t_symbol *const box_updatepath = gensym("box_updatepath");
    for (t_jbox *b : jpatcher_boxvector(x)) {
        t_object *o = jbox_getobject(b);
        if (method fn = zgetfn(o, updatepath))
            ((void (*)(t_object *))fn)(o);
        if (method fn = zgetfn((t_object *)b, box_updatepath))
            ((void (*)(t_object *))fn)((t_object *)b);
    }
}

void jpatcher_updatepathids(t_jpatcher *x)
{
    jpatcher_traverse(
        x,
        [](t_jpatcher *p, void *) -> long {
            jpatcher_updateobjectpaths(p);
            return 0;
        },
        nullptr, nullptr);
}

t_jpatcher *jpatcher_findnamedsubpatcher(t_jpatcher *x, t_symbol *name)
{
    struct Search {
        t_symbol *name;
        t_jpatcher *found;
    } search{name, nullptr};
    jpatcher_iterate(
        x,
        [](void *arg, t_object *o) -> long {
            auto *s = (Search *)arg;
            // File names are compared as symbols. Returning 0 goes on with the search and 1 ends
            // it, so the first match is kept.
            if (!jpatcher_ispatcher(o) || ((t_jpatcher *)o)->p_filename != s->name)
                return 0;
            s->found = (t_jpatcher *)o;
            return 1;
        },
        &search, JPATCHER_ITERATE_RECURSE | JPATCHER_ITERATE_SKIPEMPTY, nullptr);
    return search.found;
}

void jpatcher_pupdate(t_jpatcher *x, t_object *box)
{
    if (!x || !box)
        return;
    // The default path is shared by the whole program, so it is put back afterwards. The patcher
    // may be gone by then, which is why nothing after the message reads x.
    short before = path_getdefault();
    path_setdefault((short)x->p_path, 0);
    object_method(box, gensym("pupdate"), box, x);
    path_setdefault(before, 0);
}

void jpatcher_filechanged(t_jpatcher *x)
{
    // A box takes precedence over the associated object; with neither there is nothing that could
    // reload the patcher.
    t_object *holder = x ? (x->p_box ? (t_object *)x->p_box : x->p_assoc) : nullptr;
    if (!holder)
        return;
    // The reload frees this patcher, and may free the outermost one when
    // that is this one: its serial tells.
    t_jpatcher *top = jpatcher_gettoppatcher(x);
    // The outermost patcher and its serial are taken before the reload, as x cannot be asked
    // afterwards. A pointer alone would not do, since its memory could by then hold another
    // object.
    uint64_t serial = top ? liveness_serial(top) : 0;
    jpatcher_pupdate(x, holder);
    if (top && liveness_check(top, serial))
        object_notify(top, gensym("pupdate"), nullptr);
}
