// Closing and saving the windows of window objects: the order of the
// questions (a modal window in front, references, the owner's veto, unsaved
// changes asked about through the shell's alert, dirty subpatcher windows),
// close all, save and save as through the owner. The Close command of the
// menus, the close button and the quit sequence reach it.
#include "jpatcherlib/views/windows/jwind.h"
#include "jpatcherlib/views/windows/jwind_internal.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

long ask(t_object *owner, const char *message)
{
    return owner && zgetfn(owner, sym(message)) ? (long)(t_ptr_int)object_method(owner, sym(message)) : 0;
}

// A symbol attribute of the owner, empty when it has none.
std::string owner_text(t_object *owner, const char *name)
{
    if (!owner || !object_attr_get(owner, sym(name)))
        return {};
    t_symbol *s = object_attr_getsym(owner, sym(name));
    return s ? s->s_name : "";
}

// Ends every way out of a close: the next alert's no-cancel request goes.
struct CloseEnd {
    ~CloseEnd()
    {
        if (auto clear = shell_seam().advise_clearnocancel)
            clear();
    }
};

// Split a path into folder and name; false when it does not parse.
bool split(const std::string &full, char *name, short *path)
{
    return !full.empty() && path_frompathname(full.c_str(), path, name) == 0 && name[0];
}

// The window objects from the last top-level window to the first, taken
// before any closes: a close frees windows and so moves the others' places.
std::vector<t_object *> windows_last_first(void)
{
    std::vector<t_object *> out;
    for (long i = jwind_getcount() - 1; i >= 0; i--)
        if (t_object *w = jwind_getat(i))
            out.push_back(w);
    return out;
}

// Dirty windows showing a patcher inside the owner's patcher close first;
// a window an earlier close took with it is skipped.
long close_dirty_subwindows(t_jwind *x)
{
    t_jpatcher *p = x->owner ? patcherview_get_patcher(x->owner) : nullptr;
    if (!p)
        return 0;
    for (t_object *w : windows_last_first()) {
        auto *other = (t_jwind *)w;
        if (!object_isalive(w) || other == x || !other->owner || !object_attr_getlong(other->owner, sym("dirty")))
            continue;
        for (t_jpatcher *q = patcherview_get_patcher(other->owner); q; q = jpatcher_get_parentpatcher(q))
            if (q == p) {
                if (jwind_close(w) == -1)
                    return -1;
                break;
            }
    }
    return 0;
}

// The save-changes question; 0 to close, -1 to refuse.
long ask_about_changes(t_jwind *x)
{
    t_object *owner = x->owner;
    std::string name = owner_text(owner, "filename");
    if (name.empty())
        name = owner_text(owner, "name");
    if (name.empty())
        name = owner_text(owner, "title");
    object_method((t_object *)x, sym("bringtofront"));
    std::string question = "Save changes to \"" + name + "\" before closing?";
    if (zgetfn(owner, sym("okclose"))) {
        short code = 0;
        object_method(owner, sym("okclose"), (void *)question.c_str(), &code);
        if (code == 3)
            return 1;   // closes at once
        if (code == 4)
            return -1;
        if (code == 2) {
            object_attr_setlong(owner, sym("dirty"), 0);
            return 1;
        }
    }
    // Without alerts nothing unsaved may close.
    auto advise = shell_seam().window_advise;
    long answer = advise ? advise((t_object *)x, question.c_str()) : 3;
    if (answer == 2)
        object_attr_setlong(owner, sym("dirty"), 0);
    else if (answer != 1 || jwind_save((t_object *)x) != 0)
        return -1;
    return 0;
}

} // namespace

long jwind_close(t_object *w)
{
    auto *x = (t_jwind *)w;
    if (!x || !object_isalive(w))
        return -1;
    CloseEnd end;
    if (x->window && x->window->isCurrentlyBlockedByAnotherModalComponent()) {
        if (juce::Component *modal = juce::Component::getCurrentlyModalComponent())
            modal->inputAttemptWhenModal();
        return -1;
    }
    t_object *owner = x->owner;
    if (!ask(owner, "refcountoverride") && x->refcount != 0) {
        if (owner && zgetfn(owner, sym("hidewindow")))
            object_method(owner, sym("hidewindow"));
        else if (x->window)
            x->window->makeInvisible();
        return 0;
    }
    if (ask(owner, "forbidclose"))
        return -1;
    if (owner && object_attr_getlong(owner, sym("dirty"))) {
        long asked = ask_about_changes(x);
        if (asked == -1)
            return -1;
        if (asked == 0 && close_dirty_subwindows(x) == -1)
            return -1;
    } else if (close_dirty_subwindows(x) == -1) {
        return -1;
    }
    if (owner)
        object_method(owner, sym("close"));
    return 0;
}

long jwind_closeall(void)
{
    for (int pass = 0; pass < 2; pass++)
        for (t_object *w : windows_last_first()) {
            if (!object_isalive(w) || (pass == 0 && !object_attr_getchar(w, sym("hasclose"))))
                continue;
            if (jwind_close(w) != 0)
                return -1;
        }
    return 0;
}

long jwind_save(t_object *w)
{
    auto *x = (t_jwind *)w;
    t_object *owner = x ? x->owner : nullptr;
    if (!owner)
        return -1;
    if (zgetfn(owner, sym("rawsave"))) {
        int32_t saved = 0;
        long result = (long)(t_ptr_int)object_method(owner, sym("rawsave"), &saved);
        if (saved)
            return result;
    }
    std::string full = owner_text(owner, "filepath");
    long fromsave = 0;
    if (full.empty()) {
        full = owner_text(owner, "savefilepath");
        fromsave = 1;
    }
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    if (split(full, name, &path) && zgetfn(owner, sym("saveto")) &&
        (long)(t_ptr_int)object_method(owner, sym("saveto"), name, (void *)(t_ptr_int)path,
                                       (void *)(t_ptr_int)fromsave) == 0)
        return 0;
    return jwind_saveas(w);
}

long jwind_saveas(t_object *w)
{
    auto *x = (t_jwind *)w;
    t_object *owner = x ? x->owner : nullptr;
    if (!owner || !zgetfn(owner, sym("saveto")))
        return -1;
    char name[MAX_FILENAME_CHARS] = "", ext[64] = "";
    short path = 0;
    long count = 0;   // owners answer "gettypelist" with a long
    t_fourcc type = 0, *types = nullptr;
    dialog_setkey(0x6A776E64);   // 'jwnd': the windows' own save dialog
    if (zgetfn(owner, sym("getdeftype")))
        object_method(owner, sym("getdeftype"), &type);
    if (zgetfn(owner, sym("gettypelist")))
        object_method(owner, sym("gettypelist"), &count, &types);
    if (zgetfn(owner, sym("getdefext")))
        object_method(owner, sym("getdefext"), ext);
    std::string full = owner_text(owner, "filepath");
    if (char file[MAX_FILENAME_CHARS] = ""; split(full, file, &path)) {
        saveasdialog_pathset(path, 0);
        strncpy_zero(name, file, sizeof name);
    } else {
        std::string own = owner_text(owner, "filename");
        if (own.empty())
            own = owner_text(owner, "name");
        char suffix[64] = "";
        if (!own.empty())
            fileformat_typesuffix(own.c_str(), suffix, types, count);
        std::string proposed = own.empty() ? std::string("Untitled") + ext : suffix[0] ? own : own + ext;
        strncpy_zero(name, proposed.c_str(), sizeof name);
        path = 0;
    }
    long result = -1;
    if (saveasdialog_extended(name, &path, &type, types, (short)count) == 0) {
        result = (long)(t_ptr_int)object_method(owner, sym("saveto"), name, (void *)(t_ptr_int)path, nullptr);
        if (result == 0)
            if (auto recent = shell_seam().recent_add)
                recent(name, path);
    }
    sysmem_freeptr(types);
    return result;
}
