// Small services of the patcher that other parts call by message or by
// name: the patcher view (close and save permissions, the window title,
// scripted text selection, an abstraction's context menu and modification),
// pcontrol (enabling objects), search results (descriptions), the help menu
// (help names) and the file browsers (the patcher of an open window).
#include "jpatcherlib/patcher/access/jpatcher_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/seams/window_seam.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

namespace {

// Room, with the terminator, that jpatcher_helpname assumes in its caller's buffer. It cannot
// check this, so a smaller buffer would be overrun by a long name.
constexpr long k_namesize = 512;

// A null symbol and the empty symbol both count as no text, so callers may pass a field that was
// never set.
bool has_text(t_symbol *s)
{
    return s && s->s_name[0];
}

// Callback for jpatcher_iterate. The value travels as a pointer-sized integer, and the 0 it
// returns keeps the walk going, since a non-zero result would end it at that object.
long send_enable(void *value, t_object *o)
{
    object_method(o, gensym("enable"), value);
    return 0;
}

// Sets the holder box's attribute when the box has it.
void set_holder_attr(t_jpatcher *x, const char *name, long argc, t_atom *argv)
{
    if (!x->p_box || !object_attr_get((t_object *)x->p_box, gensym(name)))
        return;
    object_attr_setvalueof((t_object *)x->p_box, gensym(name), argc, argv);
}

// Works in place on the buffer, which must hold a terminated string. typelist_make fills in how
// many of the six slots are in use.
void strip_patcher_suffix(char *name)
{
    t_fourcc types[6];
    short ntypes = 0;
    typelist_make(types, TYPELIST_PATCHERS, &ntypes);
    fileformat_stripsuffix(name, types, ntypes);
}

// Searches for the two help suffixes in turn, so base must come without a suffix: "foo" looks for
// "foo.zunhelp", then "foo.help". Where the file lies and its type are thrown away.
bool help_file_exists(const char *base)
{
    t_fourcc types[6];
    short ntypes = 0;
    typelist_make(types, TYPELIST_PATCHERS, &ntypes);
    for (const char *form : {"%s.zunhelp", "%s.help"}) {
        char name[MAX_PATH_CHARS];
        snprintf(name, sizeof name, form, base);
        short path = 0;
        t_fourcc type = 0;
        if (locatefile_extended(name, &path, &type, types, ntypes) == 0)
            return true;
    }
    return false;
}

} // namespace

void jpatcher_setrock(t_jpatcher *x, long argc, t_atom *argv)
{
    if (!x)
        return;
    // With no atoms the value is 0, so a bare message sends "enable" 0. Atoms 1 1 send "enable" 1
    // through the whole tree, while 1 alone stays in this patcher.
    t_atom_long value = argc > 0 ? atom_getlong(argv) : 0;
    bool recurse = argc > 1 && atom_getlong(argv + 1);
    long result = 0;
    long flags = recurse ? (long)JPATCHER_ITERATE_SKIPEMPTY | (long)JPATCHER_ITERATE_RECURSE
                         : (long)JPATCHER_ITERATE_SKIPEMPTY;
    jpatcher_iterate(x, send_enable, (void *)(t_ptr_int)value, flags, &result);
}

void jpatcher_lcolor(t_jpatcher *x, long index)
{
    t_jpatchline *l = x ? x->p_lastline : nullptr;
    // The last cord may have been deleted since it was made.
    if (!l || !object_isalive(l) || l->pl_patcher != x)
        return;
    // Opaque black to start with. Palette and default colours are written over it through the
    // pointer, while grey is assigned directly.
    t_jrgba c = {0, 0, 0, 1};
    if (index == 1)
        c = {0.6667, 0.6667, 0.6667, 1};
    else if (index <= 0)
        jpatcher_getdefaultcolor(x, gensym("default_plcolor"), &c);
    else
        set_jrgba_from_boxcolor_index((short)index, &c);
    jpatchline_set_color(l, &c);
}

void jpatcher_selectbox(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 1)
        return;
    auto *box = (t_jbox *)jpatcher_boxfromatom(x, argv);
    if (!box)
        return;
    t_atom a[2];
    // With a view open, the box must first be put into editing, because the highlight that follows
    // addresses the box being edited. The region 0 to -1 stands for the whole text.
    if (t_object *view = jpatcher_get_firstview(x)) {
        atom_setobj(a, box);
        typedmess(view, gensym("begineditbox"), 1, a);
        atom_setlong(a, 0);
        atom_setlong(a + 1, -1);
        typedmess(view, gensym("seteditboxhighlightedregion"), 2, a);
        return;
    }
    // Without a view the request is queued on the patcher. It carries the moniker made for the
    // box, not the box pointer used above.
    atom_setobj(a, jpatcher_monikerforobject(x, (t_object *)box));
    jpatcher_appendvismessage(x, gensym("selectbox"), 1, a);
}

void jpatcher_offset(t_jpatcher *x, long h, long v)
{
    t_atom a[2];
    atom_setlong(a, h);
    atom_setlong(a + 1, v);
    if (x)
        set_holder_attr(x, "offset", 2, a);
}

void jpatcher_border(t_jpatcher *x, long n)
{
    t_atom a;
    atom_setlong(&a, n);
    if (x)
        set_holder_attr(x, "border", 1, &a);
}

// A null patcher answers 1 here, but 0 from jpatcher_saveas_disabled.
long jpatcher_save_disabled(t_jpatcher *x)
{
    if (!x || jpatcher_getnoedit(x))
        return 1;
    // A top patcher can be saved even before it has a file, and so can a held one with a path of
    // its own. What is left is a subpatcher embedded in another file, which needs a save path from
    // outside.
    if (!x->p_box || x->p_path)
        return 0;
    return has_text(jpatcher_getsavefilepath(x)) ? 0 : 1;
}

// Both conditions must hold: a no-edit patcher that was not made from arguments still offers Save
// As.
long jpatcher_saveas_disabled(t_jpatcher *x)
{
    return x && jpatcher_getnoedit(x) && x->p_fromargs ? 1 : 0;
}

long jpatcher_forbidclose(t_jpatcher *x)
{
    // An empty message stack means nothing can be in use, which spares the walk over the boxes.
    if (!x || msg_stack_objectcount() == 0)
        return 0;
    // Looks at the objects of this patcher's own boxes, without going into subpatchers. The first
    // one found ends the search, so the user gets one error, not one per object.
    for (long i = 0, n = linklist_getsize(x->p_boxes); i < n; i++) {
        auto *b = (t_jbox *)linklist_getindex(x->p_boxes, i);
        t_object *o = b ? jbox_get_object(b) : nullptr;
        if (o && msg_stack_contains_object(o)) {
            object_error_obtrusive(o, "patcher cannot be closed because objects are in use by debugger");
            return 1;
        }
    }
    return 0;
}

// Title and name are returned as the symbols themselves, with nothing copied. An empty title is
// treated like a missing one and falls back to the name.
t_symbol *jpatcher_get_windowtitle(t_jpatcher *x, char *flag)
{
    bool titled = x && has_text(x->p_title);
    if (flag)
        *flag = titled ? 1 : 0;
    if (titled)
        return x->p_title;
    return x && x->p_name ? x->p_name : gensym("");
}

void jpatcher_getdescription(t_jpatcher *x, char *text, long size)
{
    if (!text || size <= 0)
        return;
    std::string d;
    if (x && x->p_box) {
        // The holder box's own class: an object box is "newobj", whatever it holds.
        t_symbol *cls = object_classname(x->p_box);
        std::string file = has_text(x->p_filename) ? x->p_filename->s_name : "";
        // An object box whose patcher has a file name is an abstraction. Without one it is
        // embedded, and its name has to come from the box text.
        if (cls == gensym("newobj") && !file.empty()) {
            d = "abstraction " + file;
        } else if (cls == gensym("newobj")) {
            d = "subpatcher ";
            t_object *field = jbox_get_textfield(x->p_box);
            auto *boxtext = field ? (const char *)object_method(field, gensym("getptr")) : nullptr;
            // What follows the first space is the name: "p foo" gives "subpatcher foo". Text
            // without a space, or with nothing after it, leaves "subpatcher " alone.
            const char *space = boxtext ? strchr(boxtext, ' ') : nullptr;
            if (space && space[1])
                d += space + 1;
        } else {
            // Other holder classes show themselves and the file, so a holder of class "bpatcher"
            // with file "knobs" gives "bpatcher knobs".
            d = std::string(cls ? cls->s_name : "") + " " + file;
        }
    }
    strncpy_zero(text, d.c_str(), size);
}

void jpatcher_helpname(t_jpatcher *x, char *name)
{
    if (!name)
        return;
    if (x && has_text(x->p_name)) {
        strncpy_zero(name, x->p_name->s_name, k_namesize);
        strip_patcher_suffix(name);
    } else if (x && has_text(x->p_title)) {
        strncpy_zero(name, x->p_title->s_name, k_namesize);
    } else {
        strncpy_zero(name, "patcher", k_namesize);
    }
    // A top patcher keeps its name whether or not such a help file exists. The search below is for
    // patchers held by a box.
    if (!x || !x->p_box)
        return;
    // Needed for a name taken from the title, which was copied above with its suffix still on.
    strip_patcher_suffix(name);
    if (help_file_exists(name))
        return;
    // "newobj" is the class shared by object boxes and says nothing about the contents, so it
    // becomes "patcher", as does a missing class.
    t_symbol *cls = object_classname(x->p_box);
    strncpy_zero(name, !cls || cls == gensym("newobj") ? "patcher" : cls->s_name, k_namesize);
}

void jpatcher_contextmenu(t_jpatcher *x, long *count, t_symbol **labels)
{
    if (!x || !count)
        return;
    // The same message serves both steps: the caller first sends a count of 0 to get the label,
    // then a non-zero count once the item is chosen.
    if (*count) {
        jpatcher_openoriginal(x);
        return;
    }
    // Leaving here keeps the count at 0, which tells the caller there is no entry. That covers a
    // patcher whose modification is already allowed.
    if (!x->p_box || !x->p_abstraction || x->p_allowmod || !labels)
        return;
    char name[k_namesize];
    strncpy_zero(name, x->p_name ? x->p_name->s_name : "", sizeof name);
    // Edits the local copy, so the symbol's shared text stays as it is.
    debracket(name);
    std::string label = std::string("Open Original \"") + name + "\"";
    // Cuts the label to 511 characters before it becomes a symbol. A very long name can therefore
    // lose the closing quote.
    label.resize(std::min<size_t>(label.size(), k_namesize - 1));
    labels[0] = gensym(label.c_str());
    *count = 1;
}

void jpatcher_allowmod(t_jpatcher *x)
{
    // Goes outward to the first patcher with a path: for a subpatcher inside an abstraction that
    // is the abstraction, not the patch using it.
    t_jpatcher *owner = x;
    while (owner && !owner->p_path)
        owner = jpatcher_getparentpatcher(owner);
    // With no file anywhere outward there is no original to keep apart from:
    // the patcher itself is allowed.
    if (!owner)
        owner = x;
    if (!owner)
        return;
    // Has to be set here, because jpatcher_applyedit passes over patchers that have a path, and
    // the owner normally has one.
    owner->p_allowmod = 1;
    jpatcher_applyedit(owner);
    if (!owner->p_fromargs)
        return;
    t_symbol *heading = nullptr, *text = nullptr;
    // The seam may be unset. Then text stays null and no warning is raised, though the
    // modification is allowed all the same.
    if (auto clue = cluewindow_seam().getmessage)
        clue(gensym("jpatcher"), gensym("allowmodwarning"), &heading, &text);
    if (has_text(text))
        jpatcher_error_obtrusive(owner, nullptr, text->s_name);
}

t_jpatcher *jpatcher_windowalreadyopen(const char *filename, short path)
{
    const t_window_seam &windows = window_seam();
    if (!filename || !windows.window_count || !windows.window_at)
        return nullptr;
    // Symbols are unique per string, so the pointer comparison in the loop is an exact,
    // case-sensitive match of names.
    t_symbol *name = gensym(filename);
    for (long i = 0, n = windows.window_count(); i < n; i++) {
        t_object *w = windows.window_at(i);
        t_object *view = w ? object_attr_getobj(w, gensym("assoc")) : nullptr;
        t_jpatcher *p = view && object_isalive(view) ? patcherview_get_patcher(view) : nullptr;
        // Windows on subpatchers and on abstractions inside a patch are passed over: their patcher
        // has a holder box, even when its file name matches.
        if (!p || !jpatcher_ispatcher((t_object *)p) || p->p_box)
            continue;
        if ((path == 0 || p->p_path == path) && p->p_filename == name)
            return p;
    }
    return nullptr;
}

void jpatcher_touchedflag_clear(t_jpatcher *x)
{
    long result = 0;
    // JPATCHER_ITERATE_BOXES hands the callback the box itself, which the cast inside relies on.
    // Without that flag it would receive the box's object.
    jpatcher_iterate(
        x,
        [](void *, t_object *b) -> long {
            jbox_set_touchedflag((t_jbox *)b, 0);
            return 0;
        },
        nullptr, JPATCHER_ITERATE_RECURSE | JPATCHER_ITERATE_BOXES, &result);
}

void jpatcher_services_addmessages(t_class *c)
{
    // The ATOMTYPE_CANT entries take plain C arguments, such as pointers to fill in, which message
    // atoms cannot describe. Code must call them with exactly the signature of the function.
    class_addmethod(c, (method)jpatcher_setrock, "setrock", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_lcolor, "lcolor", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jpatcher_selectbox, "selectbox", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_offset, "offset", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jpatcher_border, "border", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jpatcher_helpname, "helpname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_contextmenu, "contextmenu", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_allowmod, "allowmod", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_find, "find", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_listfiles, "listfiles", 0);
}
