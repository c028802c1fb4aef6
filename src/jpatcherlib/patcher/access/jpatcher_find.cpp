// Searches over a patcher tree: the find behind the patcher view's search
// field, which names the matching boxes of the patcher and counts those of
// each other patcher of the tree, and "listfiles", which posts the patcher
// files and plug-in classes the tree uses. Main thread.
#include "jpatcherlib/patcher/access/jpatcher_services.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/paths/path.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

// Patterns and candidates are compared within this many bytes, terminator
// included.
constexpr size_t k_findsize = 2048;

// The pattern and each candidate pass through here with the same flags, so both are cut and
// lowered alike and can be compared byte for byte.
std::string folded(const char *text, long flags)
{
    // At most 2,047 bytes are copied, so a longer pattern and a longer candidate that agree in
    // those bytes count as equal in a whole match.
    std::string s(text, strnlen(text, k_findsize - 1));
    if (!(flags & JPATCHER_FIND_CASE))
        for (char &c : s)
            c = (char)std::tolower((unsigned char)c);
    // The cast to unsigned char in the loop above matters: tolower is undefined for negative
    // values, which a plain char may give for bytes above 127.
    return s;
}

// Collects the results of one search while the tree is walked. f_pattern is already folded with
// f_flags. f_patchers and f_counts run in parallel, so an entry added to one must be added to the
// other.
struct t_jpatcher_find_struct {
    t_jpatcher *f_patcher;                 // the patcher searched
    std::string f_pattern;
    std::vector<t_jbox *> f_boxes;         // matches inside it, in the order met
    std::vector<t_jpatcher *> f_patchers;  // other patchers with matches, in the order of first match
    std::vector<long> f_counts;            // their match counts
    long f_flags;
};

bool matches(const t_jpatcher_find_struct &f, const char *candidate)
{
    if (!candidate)
        return false;
    // Folding makes a copy, so the candidate's own text is never altered.
    std::string c = folded(candidate, f.f_flags);
    return f.f_flags & JPATCHER_FIND_WHOLE ? c == f.f_pattern : c.find(f.f_pattern) != std::string::npos;
}

// The field flags are alternatives: the first field that matches settles it, so a box counts once
// even when its class name and text both match. With none of the three flags set, no box matches.
bool box_matches(const t_jpatcher_find_struct &f, t_jbox *b)
{
    if (f.f_flags & JPATCHER_FIND_CLASSNAME) {
        t_object *o = jbox_get_object(b);
        if (o && matches(f, object_classname(o)->s_name))
            return true;
    }
    if (f.f_flags & JPATCHER_FIND_TEXT) {
        t_object *field = jbox_get_textfield(b);
        // The text field is asked for its text only if it has a "getptr" method; a null answer is
        // turned down by matches().
        if (field && zgetfn(field, gensym("getptr")) && matches(f, (const char *)object_method(field, gensym("getptr"))))
            return true;
    }
    if (f.f_flags & JPATCHER_FIND_VARNAME) {
        t_symbol *name = jbox_get_varname(b);
        if (name && name->s_name[0] && matches(f, name->s_name))
            return true;
    }
    return false;
}

long jpatcher_find_cb(void *arg, t_object *item)
{
    auto &f = *(t_jpatcher_find_struct *)arg;
    // This cast relies on jpatcher_find walking with JPATCHER_ITERATE_BOXES.
    auto *b = (t_jbox *)item;
    if (!box_matches(f, b))
        return 0;
    t_jpatcher *in = jbox_get_patcher(b);
    if (in == f.f_patcher) {
        f.f_boxes.push_back(b);
        return 0;
    }
    // The position found here also indexes f_counts. Matches met in patchers A, B, A leave
    // f_patchers as A, B and f_counts as 2, 1.
    auto at = std::find(f.f_patchers.begin(), f.f_patchers.end(), in);
    if (at == f.f_patchers.end()) {
        f.f_patchers.push_back(in);
        f.f_counts.push_back(1);
    } else {
        f.f_counts[at - f.f_patchers.begin()]++;
    }
    return 0;
}

// A new array of the atoms, the caller's; null when there are none or no memory.
t_atom *give_atoms(const std::vector<t_atom> &atoms)
{
    if (atoms.empty())
        return nullptr;
    auto *out = (t_atom *)sysmem_newptr((long)(atoms.size() * sizeof(t_atom)));
    if (out)
        std::copy(atoms.begin(), atoms.end(), out);
    return out;
}

// ---- listfiles

// One entry of the list: a patcher with a file, or an object of a plug-in class.
struct t_listed {
    // l_patcher tells how l_object may be used: only when it is true may the pointer be cast to
    // t_jpatcher.
    t_object *l_object;
    bool l_patcher;
};

t_symbol *sortname(const t_listed &e)
{
    return e.l_patcher ? jpatcher_get_name((t_jpatcher *)e.l_object) : object_classname(e.l_object);
}

// Names are symbols, so comparing pointers is enough. Two patchers of one name count as the same
// entry even if their files lie in different folders; the first met is kept.
bool jpatcher_findnamedpatcher(const std::vector<t_listed> &list, t_symbol *name)
{
    return std::any_of(list.begin(), list.end(), [name](const t_listed &e) {
        return e.l_patcher && jpatcher_get_name((t_jpatcher *)e.l_object) == name;
    });
}

bool jpatcher_findnamedextern(const std::vector<t_listed> &list, t_symbol *classname)
{
    return std::any_of(list.begin(), list.end(),
                       [classname](const t_listed &e) { return !e.l_patcher && object_classname(e.l_object) == classname; });
}

void jpatcher_checkunique(std::vector<t_listed> &list, t_jpatcher *p)
{
    // A patcher without a file path is left out. The path only decides whether it is listed; the
    // name decides whether it is a duplicate.
    t_symbol *path = jpatcher_getfilepath(p);
    if (path && path->s_name[0] && !jpatcher_findnamedpatcher(list, jpatcher_get_name(p)))
        list.push_back({(t_object *)p, true});
}

long jpatcher_uniquelist(void *arg, t_object *o)
{
    auto &list = *(std::vector<t_listed> *)arg;
    if (!o)
        return 0;
    // Patchers leave here, so the plug-in test below sees only other objects.
    if (object_classname(o) == gensym("jpatcher")) {
        jpatcher_checkunique(list, (t_jpatcher *)o);
        return 0;
    }
    // A class whose path is zero is not listed. The first object met of a class stands for the
    // rest, and its line is later posted from that object.
    if (class_getpath(object_class(o)) && !jpatcher_findnamedextern(list, object_classname(o)))
        list.push_back({o, false});
    long index = 0;
    // Patchers held inside the object are offered too; index carries the position from one call to
    // the next. One that the walk also reaches by itself is still listed once, as
    // jpatcher_checkunique looks up the name.
    while (auto *sub = (t_object *)object_subpatcher(o, &index, nullptr))
        if (jpatcher_ispatcher(sub))
            jpatcher_checkunique(list, (t_jpatcher *)sub);
    return 0;
}

// Patchers before plug-in classes, each kind by name in byte order.
bool jpatcher_sortbyobjectname_cb(const t_listed &a, const t_listed &b)
{
    // When the kinds differ, a sorts first exactly if it is the patcher, which keeps this a strict
    // order as std::stable_sort requires.
    if (a.l_patcher != b.l_patcher)
        return a.l_patcher;
    return strcmp(sortname(a)->s_name, sortname(b)->s_name) < 0;
}

void jpatcher_postobject_cb(const t_listed &e)
{
    char line[MAX_PATH_CHARS * 2] = "";
    if (e.l_patcher) {
        auto *p = (t_jpatcher *)e.l_object;
        // The patcher's own file name is preferred, then the source file name. With neither, no
        // line is posted for the entry.
        t_symbol *file = p->p_filename && p->p_filename->s_name[0] ? p->p_filename : p->p_sourcefilename;
        if (!file || !file->s_name[0])
            return;
        // The folder the file lies in, when the patcher knows it.
        char folder[MAX_PATH_CHARS] = "";
        // The folder is used only for a negative p_path that converts to a non-empty path;
        // otherwise the bare file name is posted.
        if (p->p_path < 0 && path_topathname((short)p->p_path, "", folder) == 0 && folder[0])
            snprintf(line, sizeof line, "%s/%s", folder, file->s_name);
        else
            strncpy_zero(line, file->s_name, sizeof line);
    } else {
        // A plug-in is posted as the full path of its bundle, the class name plus ".zno" in the
        // folder of the class. If that path can't be made, the entry is passed over.
        std::string bundle = std::string(object_classname(e.l_object)->s_name) + ".zno";
        if (path_topathname(class_getpath(object_class(e.l_object)), bundle.c_str(), line) != 0)
            return;
    }
    object_post(e.l_object, "%s", line);
}

} // namespace

t_err jpatcher_find(t_jpatcher *x, const char *text, long flags, long *count, t_atom **boxes, long *patchercount,
                    t_atom **patchers)
{
    if (!x || !text || !count || !boxes || !patchercount || !patchers)
        return ERR_GENERIC;
    // The pattern is folded once here rather than for each candidate.
    t_jpatcher_find_struct f{x, folded(text, flags), {}, {}, {}, flags};
    *count = *patchercount = 0;
    *boxes = *patchers = nullptr;
    // An empty pattern would be found in every candidate, so it ends the search with empty results
    // and no error.
    if (f.f_pattern.empty())
        return ERR_NONE;
    long result = 0;
    jpatcher_iterate(x, jpatcher_find_cb, &f,
                     JPATCHER_ITERATE_RECURSE | JPATCHER_ITERATE_SKIPEMPTY | JPATCHER_ITERATE_BOXES, &result);
    std::vector<t_atom> ids(f.f_boxes.size());
    // A box without an id still gets an atom, an empty symbol, so that the array keeps one entry
    // per matching box.
    for (size_t i = 0; i < f.f_boxes.size(); i++)
        atom_setsym(&ids[i], f.f_boxes[i]->b_id ? f.f_boxes[i]->b_id : gensym(""));
    // Two atoms for each patcher, its id and then its count. Two patchers with 3 and 1 matches
    // give id, 3, id, 1 and a patchercount of 2, not 4.
    std::vector<t_atom> pairs(2 * f.f_patchers.size());
    for (size_t i = 0; i < f.f_patchers.size(); i++) {
        atom_setsym(&pairs[2 * i], jpatcher_get_patcherid(f.f_patchers[i]));
        atom_setlong(&pairs[2 * i + 1], f.f_counts[i]);
    }
    // The count is set only once the array exists, so a caller looping up to the count never reads
    // a null array. Each array that is given becomes the caller's.
    if ((*boxes = give_atoms(ids)))
        *count = (long)f.f_boxes.size();
    if ((*patchers = give_atoms(pairs)))
        *patchercount = (long)f.f_patchers.size();
    return ERR_NONE;
}

// Gathers the whole list before posting, since duplicates are dropped during the walk and the
// order is known only after the sort.
void jpatcher_listfiles(t_jpatcher *x)
{
    if (!x)
        return;
    t_symbol *name = jpatcher_get_name(x);
    object_post((t_object *)x, "Externals and subpatcher files for %s:", name ? name->s_name : "");
    std::vector<t_listed> list;
    long result = 0;
    jpatcher_iterate(x, jpatcher_uniquelist, &list, JPATCHER_ITERATE_RECURSE, &result);
    std::stable_sort(list.begin(), list.end(), jpatcher_sortbyobjectname_cb);
    for (const t_listed &e : list)
        jpatcher_postobject_cb(e);
    object_post((t_object *)x, "--------------");
}
