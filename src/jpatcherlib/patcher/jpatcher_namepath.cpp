// Name paths: scripting names (or box ids) joined by runs of ':' lead from
// a patcher through the boxes that hold subpatchers, with "parent" stepping
// out, a leading "::" naming a global patcher, an instance suffix ".N" of a
// "poly~" box, and a trailing attribute name. Paths and components have no
// length limit. The plug-in interface resolves boxes by path through here.
#include "jpatcherlib/patcher/jpatcher_names.h"

#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

namespace {

// The three keyword symbols below are each made once, on first use, and later compared by pointer
// alone; this works because gensym gives the same symbol for the same text.
t_symbol *sym_poly()
{
    static t_symbol *const s = gensym("poly~");
    return s;
}

t_symbol *sym_parent()
{
    static t_symbol *const s = gensym("parent");
    return s;
}

t_symbol *sym_global()
{
    static t_symbol *const s = gensym("global");
    return s;
}

// The arrays carry no length of their own: a null entry ends them. A null array counts as 0
// components, so the walks can be handed the result of a failed allocation.
long count_components(t_symbol **components)
{
    long n = 0;
    while (components && components[n])
        n++;
    return n;
}

// The patcher of instance index (from 0) of an object's subpatchers.
t_jpatcher *instance_patcher(t_object *o, long index)
{
    // The object is asked whether it has the method before the message is sent, so a box object
    // with no subpatchers gives null here.
    if (!o || !zgetfn(o, ps_subpatcher))
        return nullptr;
    auto *p = (t_object *)object_method(o, ps_subpatcher, index, nullptr);
    return jpatcher_ispatcher(p) ? (t_jpatcher *)p : nullptr;
}

// Lets one suffix parser serve both kinds of key: scripting names through jpatcher_getnamedbox and
// box ids through jpatcher_getboxfromid.
typedef t_jbox *(*t_lookup)(t_jpatcher *x, t_symbol *key);

// One component: the whole text, else "name.N" with N a positive number.
t_jbox *lookup_with_suffix(t_jpatcher *x, t_symbol *text, t_jpatcher **sub, t_lookup lookup)
{
    if (sub)
        *sub = nullptr;
    if (!x || !text)
        return nullptr;
    // The whole text goes first, so a box really named "a.2" wins over instance 2 of a box named
    // "a". In that case *sub stays null.
    if (t_jbox *b = lookup(x, text))
        return b;
    std::string s(text->s_name);
    // Dots are tried from the right. Stopping at 1 keeps the name before the dot non-empty, and
    // for an empty text size() - 1 wraps to the largest size_t, which the second test turns away
    // before any character is read.
    for (size_t dot = s.size() - 1; dot >= 1 && dot < s.size(); dot--) {
        if (s[dot] != '.')
            continue;
        long n = 0;
        // No further digit is taken once n reaches 100000000, so n is at most 999999999 and fits
        // even a 32-bit long.
        size_t i = dot + 1;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000000; i++)
            n = n * 10 + (s[i] - '0');
        if (i == dot + 1 || n <= 0)
            continue;
        t_jbox *b = lookup(x, gensym(s.substr(0, dot).c_str()));
        // The rightmost dot followed by a positive number decides: for "a.1.2" only "a.1" is
        // looked up, and "a" is not tried after it fails.
        if (!b)
            return nullptr;
        // Suffixes count from 1 and instances from 0, so "voices.3" asks for index 2. On a box
        // that is no "poly~" the number is ignored and *sub stays null.
        if (sub && object_classname(jbox_getobject(b)) == sym_poly())
            *sub = instance_patcher(jbox_getobject(b), n - 1);
        return b;
    }
    return nullptr;
}

// "parent": the enclosing patcher, or the parent of a "poly~" that holds it.
t_jpatcher *parent_of(t_jpatcher *x)
{
    if (t_jpatcher *p = jpatcher_getparentpatcher(x))
        return p;
    t_object *assoc = jpatcher_getassoc(x);
    // The associated object is held by pointer only here, so it must be found alive before its
    // class is read.
    if (!assoc || !object_isalive(assoc) || object_classname(assoc) != sym_poly())
        return nullptr;
    t_object *p = nullptr;
    object_method(assoc, ps_parentpatcher, &p);
    return jpatcher_ispatcher(p) ? (t_jpatcher *)p : nullptr;
}

t_jpatcher *global_patcher(t_symbol *name)
{
    auto *table = (t_hashtab *)object_findregistered(JSYM("nobox"), JSYM("__pattr_marker_tab"));
    t_object *p = nullptr;
    if (!table || !name || hashtab_lookup(table, name, &p) != ERR_NONE)
        return nullptr;
    return jpatcher_ispatcher(p) ? (t_jpatcher *)p : nullptr;
}

// The walk by box ids only: boxes and their subpatchers, nothing else.
t_jbox *walk_boxpath(t_jpatcher *x, t_symbol **components)
{
    long n = count_components(components);
    t_jpatcher *current = x;
    for (long i = 0; i < n; i++) {
        t_jpatcher *sub = nullptr;
        t_jbox *b = lookup_with_suffix(current, components[i], &sub, jpatcher_getboxfromid);
        // A box that ends the path is returned whether or not it holds a patcher; only the boxes
        // before it must lead further in.
        if (!b || i == n - 1)
            return b;
        current = sub ? sub : jpatcher_subpatcherfrombox(b);
        if (!current)
            return nullptr;
    }
    return nullptr;
}

} // namespace

// Splits a path into a null-ended array that the caller releases with
// jpatcher_namepath_symarray_free. "a::b" and "a:b" both give a, b, and "::g::b" gives global, g,
// b. With null components it just counts; when the allocation fails it returns 0 and leaves
// *components null.
long jpatcher_namepath_symarray_new(t_symbol *name, t_symbol ***components)
{
    std::vector<t_symbol *> parts;
    const char *s = name ? name->s_name : "";
    if (*s == ':')
        parts.push_back(sym_global());
    while (*s) {
        const char *end = s;
        while (*end && *end != ':')
            end++;
        if (end > s)
            parts.push_back(gensym(std::string(s, (size_t)(end - s)).c_str()));
        while (*end == ':')
            end++;
        s = end;
    }
    // One entry more than the parts is allocated for the ending null, so an empty name still
    // yields a valid array.
    if (components) {
        *components = (t_symbol **)sysmem_newptr((long)((parts.size() + 1) * sizeof(t_symbol *)));
        if (!*components)
            return 0;
        for (size_t i = 0; i < parts.size(); i++)
            (*components)[i] = parts[i];
        (*components)[parts.size()] = nullptr;
    }
    return (long)parts.size();
}

void jpatcher_namepath_symarray_free(t_symbol **components)
{
    sysmem_freeptr(components);
}

t_jbox *jpatcher_getnamedbox_ex(t_jpatcher *x, t_symbol *name, t_jpatcher **sub)
{
    return lookup_with_suffix(x, name, sub, jpatcher_getnamedbox);
}

t_jbox *jpatcher_getboxfromid_ex(t_jpatcher *x, t_symbol *id, t_jpatcher **sub)
{
    return lookup_with_suffix(x, id, sub, jpatcher_getboxfromid);
}

// The patcher a path enters when no instance was named: the box's object itself if it is a
// patcher, or the first instance of a "poly~".
t_jpatcher *jpatcher_subpatcherfrombox(t_jbox *b)
{
    t_object *o = b ? jbox_getobject(b) : nullptr;
    if (jpatcher_ispatcher(o))
        return (t_jpatcher *)o;
    if (o && object_classname(o) == sym_poly())
        return instance_patcher(o, 0);
    return nullptr;
}

// Walks all components but the last to reach a patcher, then looks the last one up in it. Results
// come in three shapes: a box; a box with *attr set; or null with *found set, when the path names
// a patcher and no box. On failure all three are null.
t_jbox *jpatcher_resolvebox_symarray_ex(t_jpatcher *x, t_symbol **components, t_symbol **attr, t_jpatcher **found)
{
    if (attr)
        *attr = nullptr;
    if (found)
        *found = nullptr;
    long n = count_components(components);
    if (!x || n == 0)
        return nullptr;
    t_jpatcher *current = x;
    for (long i = 0; i < n - 1; i++) {
        t_symbol *c = components[i];
        // Before the last component the keyword wins over a box that bears the name "parent"; at
        // the end of the path the box is looked up first.
        if (c == sym_parent()) {
            if (!(current = parent_of(current)))
                return nullptr;
            continue;
        }
        // "global" is a keyword only at the start, and takes the next component as the patcher's
        // name. Reading components[++i] stays in range because i is below n - 1.
        if (c == sym_global() && i == 0) {
            if (!(current = global_patcher(components[++i])))
                return nullptr;
            // The path was just "::name": it ends at the global patcher, so there is no box to
            // return.
            if (i == n - 1) {
                if (found)
                    *found = current;
                return nullptr;
            }
            continue;
        }
        t_jpatcher *sub = nullptr;
        t_jbox *b = jpatcher_getnamedbox_ex(current, c, &sub);
        if (!b)
            return nullptr;
        t_jpatcher *next = sub ? sub : jpatcher_subpatcherfrombox(b);
        if (!next) {
            // A box that leads nowhere may only be followed by one last component, an attribute of
            // its object. For "a::dial::size" n is 3, and at i = 1 the box "dial" is returned with
            // *attr set to "size". A box that holds a patcher never gets here, so its last
            // component is looked up inside.
            if (i == n - 2 && object_attr_get(jbox_getobject(b), components[n - 1])) {
                if (attr)
                    *attr = components[n - 1];
                if (found)
                    *found = current;
                return b;
            }
            return nullptr;
        }
        current = next;
    }
    t_symbol *last = components[n - 1];
    t_jpatcher *sub = nullptr;
    if (t_jbox *b = jpatcher_getnamedbox_ex(current, last, &sub)) {
        // For "voices.2" this is the second instance; for a plain box it is the patcher that
        // contains it.
        if (found)
            *found = sub ? sub : current;
        return b;
    }
    if (last == sym_parent() && found)
        *found = parent_of(current);
    return nullptr;
}

t_jbox *jpatcher_resolvebox_symarray(t_jpatcher *x, t_symbol **components, t_symbol **attr)
{
    return jpatcher_resolvebox_symarray_ex(x, components, attr, nullptr);
}

t_jbox *jpatcher_resolvebox_ex(t_jpatcher *x, t_symbol *name, t_symbol **attr, t_jpatcher **found)
{
    if (attr)
        *attr = nullptr;
    if (found)
        *found = nullptr;
    if (!x || !name)
        return nullptr;
    // The undivided name is tried first, so a box whose scripting name itself contains ':' is
    // still found.
    if (t_jbox *b = jpatcher_getnamedbox(x, name)) {
        if (found)
            *found = x;
        return b;
    }
    t_symbol **components = nullptr;
    jpatcher_namepath_symarray_new(name, &components);
    t_jbox *b = jpatcher_resolvebox_symarray_ex(x, components, attr, found);
    jpatcher_namepath_symarray_free(components);
    return b;
}

t_jbox *jpatcher_resolvebox(t_jpatcher *x, t_symbol *name, t_symbol **attr)
{
    return jpatcher_resolvebox_ex(x, name, attr, nullptr);
}

t_object *jpatcher_resolveobj(t_jpatcher *x, t_symbol *name, t_symbol **attr)
{
    t_jbox *b = jpatcher_resolvebox(x, name, attr);
    return b ? jbox_getobject(b) : nullptr;
}

t_jpatcher *jpatcher_resolvepatcher(t_jpatcher *x, t_symbol *name)
{
    if (!x || !name)
        return nullptr;
    t_jpatcher *sub = nullptr;
    // A box matched by the whole name settles the answer, even when it holds no patcher and the
    // result is null.
    if (t_jbox *b = jpatcher_getnamedbox_ex(x, name, &sub))
        return sub ? sub : jpatcher_subpatcherfrombox(b);
    t_symbol **components = nullptr;
    jpatcher_namepath_symarray_new(name, &components);
    t_jpatcher *found = nullptr;
    t_jbox *b = jpatcher_resolvebox_symarray_ex(x, components, nullptr, &found);
    jpatcher_namepath_symarray_free(components);
    return b ? jpatcher_subpatcherfrombox(b) : found;
}

t_jbox *jpatcher_resolvebox_boxpath(t_jpatcher *x, t_symbol *path)
{
    if (!x || !path)
        return nullptr;
    if (t_jbox *b = jpatcher_getboxfromid(x, path))
        return b;
    t_symbol **components = nullptr;
    jpatcher_namepath_symarray_new(path, &components);
    t_jbox *b = walk_boxpath(x, components);
    jpatcher_namepath_symarray_free(components);
    return b;
}

t_object *jpatcher_resolveobj_boxpath(t_jpatcher *x, t_symbol *path)
{
    t_jbox *b = jpatcher_resolvebox_boxpath(x, path);
    return b ? jbox_getobject(b) : nullptr;
}

// Builds the id path from the outermost holder down to the box, the form
// jpatcher_resolvebox_boxpath reads. Ids are gathered from the inside out and joined in reverse:
// box "obj-1" in instance 2 of "obj-5" gives "obj-5.2::obj-1".
t_symbol *jbox_get_boxpath(t_jbox *b)
{
    if (!b)
        return JSYM("");
    std::vector<std::string> ids{b->b_id ? b->b_id->s_name : ""};
    for (t_jpatcher *p = b->b_patcher; p;) {
        t_jbox *holder = p->p_box;
        bool associated = false;
        // A patcher with no box of its own may still belong to an object, which then supplies the
        // holder. Only such a holder can add an instance suffix; the climb ends at a patcher with
        // neither.
        if (!holder) {
            t_object *assoc = jpatcher_getassoc(p);
            holder = assoc && object_isalive(assoc) ? jpatcher_getjboxfromobj(p, assoc) : nullptr;
            associated = holder != nullptr;
        }
        if (!holder)
            break;
        std::string id = holder->b_id ? holder->b_id->s_name : "";
        t_object *assoc = associated ? jpatcher_getassoc(p) : nullptr;
        if (assoc && zgetfn(assoc, JSYM("getindex"))) {
            long index = (long)(t_ptr_int)object_method(assoc, JSYM("getindex"), p);
            if (index > 0)
                id += "." + std::to_string(index);
        }
        ids.push_back(id);
        p = holder->b_patcher;
    }
    std::string path;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        path += (path.empty() ? "" : "::") + *it;
    return gensym(path.c_str());
}
