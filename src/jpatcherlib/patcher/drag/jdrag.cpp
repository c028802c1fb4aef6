// The drag object with its items and offered actions, the registry of live
// drags that turns a drag's text back into the drag, and the names of the
// dragged items. The views' drop targets and the table rows use it; drops
// are performed in jdrag_drop.cpp.
#include "jpatcherlib/patcher/drag/jdrag.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/drag/jdrag_internal.h"
#include "jpatcherlib/patcher/drag/jdrag_runtime.h"

namespace {

// Null until jdrag_initclass has run; this pointer also serves as its mark that the classes exist.
t_class *s_drag_class = nullptr;
t_class *s_item_class = nullptr;
t_class *s_action_class = nullptr;

// The drags that live. A drag's text is only ever looked up here, so that
// a text naming a freed drag, another object or no memory at all is no drag.
std::unordered_set<const void *> &live_drags()
{
    // Built at the first call, so it does not depend on the order in which static objects are
    // initialised.
    static std::unordered_set<const void *> drags;
    return drags;
}

void *drag_new_object(t_symbol *, long, t_atom *)
{
    return jdrag_new();
}

void drag_free(t_jdrag *d)
{
    // Taken out of the registry first, so that a text naming this drag finds nothing while its
    // lists are being freed.
    live_drags().erase(d);
    object_free(d->d_items);
    object_free(d->d_actions);
}

// An item only points at the dragged object and does not own it, so there is nothing to release.
void item_free(t_dragitem *) {}

void action_free(t_dropaction *a)
{
    // The description is the action's own copy; the offerer and the data are borrowed and left
    // alone.
    sysmem_freeptr(a->a_description);
}

t_dragitem *item_at(t_jdrag *d, long index)
{
    // Negative indices stop here; those past the end are left to linklist_getindex.
    return d && index >= 0 ? (t_dragitem *)linklist_getindex(d->d_items, index) : nullptr;
}

// The item object's "getname" answer, or null.
t_symbol *item_name(t_jdrag *d, long index)
{
    t_dragitem *item = item_at(d, index);
    // The method is looked up before it is called, so an object that has no "getname" counts as
    // nameless.
    if (!item || !item->i_object || !object_getmethod(item->i_object, gensym("getname")))
        return nullptr;
    return (t_symbol *)object_method(item->i_object, gensym("getname"));
}

void method_setglobalcoords(t_jdrag *d, long x, long y)
{
    jdrag_setglobalcoords(d, x, y);
}

long method_matchdragrole(t_jdrag *d, t_symbol *role, long any)
{
    return jdrag_matchdragrole(d, role, any);
}

t_object *method_getobject(t_jdrag *d, long index)
{
    return jdrag_getobject(d, index);
}

// Whether the text reads back as exactly one symbol atom of the same text.
bool reads_as_itself(const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    // "cutoff" comes back as itself; "12" comes back as a number and "my file" as two atoms, so
    // neither passes.
    bool same = atom_setparse(&ac, &av, text) == ERR_NONE && ac == 1 && atom_gettype(av) == ATOMTYPE_SYMBOL &&
                !std::strcmp(atom_getsym(av)->s_name, text);
    sysmem_freeptr(av);
    return same;
}

} // namespace

std::string drag_quotedname(const char *name, bool always)
{
    // No name gives empty text without quotes, even when quoting is forced.
    if (!name)
        return "";
    // A leading "@" would make an object box take the name for an attribute.
    if (!always && *name && *name != '@' && reads_as_itself(name))
        return name;
    std::string out = "\"";
    for (const char *p = name; *p; p++) {
        // Quotes and backslashes get a backslash in front so that they stay part of the name: a\b
        // becomes "a\\b".
        if (*p == '"' || *p == '\\')
            out += '\\';
        out += *p;
    }
    out += '"';
    return out;
}

void jdrag_initclass(void)
{
    // Every constructor here calls this first, so the classes exist whichever object is made
    // first; later calls return at once.
    if (s_drag_class)
        return;
    t_class *c = class_new("jdrag", (method)drag_new_object, (method)drag_free, sizeof(t_jdrag), nullptr, 0);
    class_addmethod(c, (method)method_setglobalcoords, "setglobalcoords", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)method_matchdragrole, "matchdragrole", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)method_getobject, "getobject", ATOMTYPE_CANT, 0);
    // Only the drag class is registered by name. Items and actions are made solely through the
    // static class pointers.
    class_register(gensym("nobox"), c);
    s_drag_class = c;
    s_item_class = class_new("dragitem", nullptr, (method)item_free, sizeof(t_dragitem), nullptr, 0);
    s_action_class = class_new("dropaction", nullptr, (method)action_free, sizeof(t_dropaction), nullptr, 0);
}

// ---- Items and actions.

t_object *dragitem_new(t_object *o, t_jdrag_componentfn getcomponent)
{
    jdrag_initclass();
    auto *item = (t_dragitem *)object_alloc(s_item_class);
    if (!item)
        return nullptr;
    // The object is kept as a bare pointer and must outlive the item.
    item->i_object = o;
    item->i_component = getcomponent;
    return (t_object *)item;
}

t_object *dropaction_new(t_jdrag *d, t_object *offerer, t_symbol *message, const char *description, void *data)
{
    jdrag_initclass();
    auto *a = (t_dropaction *)object_alloc(s_action_class);
    if (!a)
        return nullptr;
    // The caller's text is copied, a null one as an empty string. If the copy can't be allocated
    // the action still exists, with a null description.
    const char *text = description ? description : "";
    size_t n = std::strlen(text) + 1;
    a->a_description = (char *)sysmem_newptr((long)n);
    if (a->a_description)
        std::memcpy(a->a_description, text, n);
    // The action points back at its drag but is not yet in its list; jdrag_add appends it.
    a->a_drag = d;
    a->a_message = message;
    a->a_offerer = offerer;
    a->a_data = data;
    return (t_object *)a;
}

t_dropaction *jdrag_action(t_jdrag *d, long index)
{
    return d && index >= 0 ? (t_dropaction *)linklist_getindex(d->d_actions, index) : nullptr;
}

long jdrag_actioncount(t_jdrag *d)
{
    return d ? linklist_getsize(d->d_actions) : 0;
}

const char *jdrag_actiondescription(t_jdrag *d, long index)
{
    t_dropaction *a = jdrag_action(d, index);
    // Null both for an index without an action and for an action whose description could not be
    // copied.
    return a && a->a_description ? a->a_description : nullptr;
}

// ---- The drag.

t_jdrag *jdrag_new(void)
{
    jdrag_initclass();
    auto *d = (t_jdrag *)object_alloc(s_drag_class);
    if (!d)
        return nullptr;
    d->d_items = linklist_new();
    d->d_actions = linklist_new();
    d->d_select = 1;
    // Registered only once both lists are in place, so a drag found by its text is complete.
    live_drags().insert(d);
    return d;
}

void jdrag_addsource(t_jdrag *d, t_object *o, t_jdrag_componentfn getcomponent)
{
    if (!d)
        return;
    if (t_object *item = dragitem_new(o, getcomponent))
        linklist_append(d->d_items, item);
}

long jdrag_itemcount(t_jdrag *d)
{
    return d ? linklist_getsize(d->d_items) : 0;
}

t_object *jdrag_getobject(t_jdrag *d, long index)
{
    t_dragitem *item = item_at(d, index);
    return item ? item->i_object : nullptr;
}

void *jdrag_itemcomponent(t_jdrag *d, long index)
{
    t_dragitem *item = item_at(d, index);
    // The component is asked for at each call, not kept.
    return item && item->i_component ? item->i_component(item->i_object) : nullptr;
}

const char *jdrag_getitemstring(t_jdrag *d, long index, long quote, long quoteflag)
{
    // One buffer serves all drags: the returned text holds only until the next call, so callers
    // must copy it or make a symbol of it first.
    static std::string buffer;
    t_symbol *name = item_name(d, index);
    buffer = name ? (quote ? drag_quotedname(name->s_name, quoteflag != 0) : std::string(name->s_name)) : "";
    return buffer.c_str();
}

t_symbol *jdrag_getitemsymbol(t_jdrag *d, long index)
{
    t_symbol *name = item_name(d, index);
    // Never null, so callers read the symbol's text without a check.
    if (!name)
        return gensym("");
    // Only the part after the last slash is kept: "lib/blue" gives "blue". A patcher suffix is
    // then stripped in place.
    const char *leaf = std::strrchr(name->s_name, '/');
    leaf = leaf ? leaf + 1 : name->s_name;
    std::string copy(leaf);
    copy.resize(copy.size() + 16, '\0');   // room the suffix strip may use
    t_fourcc types[8];
    short count = 0;
    typelist_make(types, TYPELIST_PATCHERS, &count);
    fileformat_stripsuffix(copy.data(), types, count);
    // c_str() ends at the first zero, so the padding added above does not get into the symbol.
    return gensym(copy.c_str());
}

t_err jdrag_attribute_getnames(t_jdrag *d, long *count, t_atom **atoms)
{
    if (!d || !count || !atoms)
        return ERR_GENERIC;
    long n = jdrag_itemcount(d);
    *count = 0;
    *atoms = nullptr;
    // The outputs are already cleared here, so a failure from this point on leaves a count of 0
    // and a null array.
    if (n <= 0)
        return ERR_GENERIC;
    *atoms = (t_atom *)sysmem_newptrclear(n * (long)sizeof(t_atom));
    if (!*atoms)
        return ERR_OUT_OF_MEM;
    for (long i = 0; i < n; i++) {
        t_symbol *name = item_name(d, i);
        // A nameless item gets an empty symbol rather than being skipped, so atom i always belongs
        // to item i. The array passes to the caller, who has to free it.
        atom_setsym(*atoms + i, name ? name : gensym(""));
    }
    *count = n;
    return ERR_NONE;
}

long jdrag_matchproperty(t_jdrag *d, t_symbol *attribute, const t_atom *value, long any)
{
    long n = jdrag_itemcount(d);
    // A drag without items matches nothing, even when all items are asked for.
    if (n <= 0 || !attribute || !value)
        return 0;
    for (long i = 0; i < n; i++) {
        t_object *o = jdrag_getobject(d, i);
        long ac = 0;
        t_atom *av = nullptr;
        // Only the first atom of the attribute is compared; a missing object or attribute is a
        // mismatch.
        bool match = o && object_attr_getvalueof(o, attribute, &ac, &av) == ERR_NONE && ac >= 1 &&
                     atom_equal(av, value);
        sysmem_freeptr(av);
        // Each mode stops at the first item that settles it. With one item matching out of two,
        // any = 1 gives 1 and any = 0 gives 0.
        if (any && match)
            return 1;
        if (!any && !match)
            return 0;
    }
    return any ? 0 : 1;
}

long jdrag_matchdragrole(t_jdrag *d, t_symbol *role, long any)
{
    if (!role)
        return 0;
    t_atom a;
    atom_setsym(&a, role);
    // A role is simply the item's "dragrole" attribute holding this symbol.
    return jdrag_matchproperty(d, gensym("dragrole"), &a, any);
}

void jdrag_add(t_jdrag *d, t_object *offerer, t_symbol *message, const char *description, void *data)
{
    if (!d || !message)
        return;
    // Actions are appended, so an action's index is its place in the order of the offers.
    if (t_object *a = dropaction_new(d, offerer, message, description, data))
        linklist_append(d->d_actions, a);
}

void jdrag_clearactions(t_jdrag *d)
{
    if (!d)
        return;
    // The list is replaced, not emptied; action pointers fetched earlier must not be used after
    // this.
    object_free(d->d_actions);
    d->d_actions = linklist_new();
}

void jdrag_setglobalcoords(t_jdrag *d, long x, long y)
{
    if (!d)
        return;
    d->d_globalx = (int32_t)x;
    d->d_globaly = (int32_t)y;
}

void jdrag_getlocation(t_jdrag *d, t_object *, double *x, double *y)
{
    // Either output may be null. The object argument is not used, and a null drag gives 0 for
    // both.
    if (x)
        *x = d ? d->d_dropx : 0;
    if (y)
        *y = d ? d->d_dropy : 0;
}

void jdrag_setboxlocation(t_jdrag *d, struct _jbox *b)
{
    // Only remembered; whoever sets the anchor clears it again with null.
    if (d)
        d->d_anchor = b;
}

void jdrag_setsource(t_jdrag *d, void *component)
{
    if (d)
        d->d_source = component;
}

void *jdrag_getsource(t_jdrag *d)
{
    return d ? d->d_source : nullptr;
}

// ---- The drag's text.

const char *jdrag_tostring(t_jdrag *d)
{
    // Two hex digits for each byte of a pointer and the terminator: 17 characters with 8-byte
    // pointers. The buffer is shared, so the text holds until the next call.
    static char text[2 * sizeof(void *) + 1];
    if (!d)
        return "";
    std::snprintf(text, sizeof text, "%" PRIxPTR, (uintptr_t)d);
    return text;
}

t_jdrag *jdrag_fromstring(const char *text)
{
    if (!text || !*text)
        return nullptr;
    uintptr_t address = 0;
    size_t digits = 0;
    // The whole text must be hex digits: "1f" builds up 1, then 1 * 16 + 15 = 31, while "0x1f"
    // fails at the x.
    for (const char *p = text; *p; p++, digits++) {
        int v;
        if (*p >= '0' && *p <= '9')
            v = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            v = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            v = *p - 'A' + 10;
        else
            return nullptr;
        // More digits than a pointer holds would push the top ones out of the value, and a longer
        // text could then name a live drag.
        if (digits >= 2 * sizeof(void *))
            return nullptr;
        address = address << 4 | (uintptr_t)v;
    }
    // The number is only compared with the registered addresses and is not followed unless it is
    // found among them.
    auto &drags = live_drags();
    auto found = drags.find((const void *)address);
    return found == drags.end() ? nullptr : (t_jdrag *)*found;
}

long jdrag_livecount(void)
{
    return (long)live_drags().size();
}

void jdrag_release(t_jdrag *d)
{
    // Membership is tested before any field is read, so releasing a drag that has already been
    // freed does not touch its memory.
    if (!d || !live_drags().count(d))
        return;
    // A drag in use is only marked: it stays allocated and registered, so the code holding it can
    // go on.
    if (d->d_inuse > 0)
        d->d_released = 1;
    else
        object_free(d);
}
