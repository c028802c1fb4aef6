// The patcher class: its attributes (the vocabulary of the patcher
// dictionary that building restores), its messages, the defaults a patcher
// is reset to, and the small relation and count queries. The library's
// start-up calls jpatcher_initclass once.
#include "jpatcherlib/patcher/jpatcher.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/file/jpatcher_filewatch.h"
#include "core/kernel/base/quittask.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_loadbang.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/access/jpatcher_query_internal.h"
#include "jpatcherlib/patcher/file/jpatcher_oldformat.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_services.h"
#include "jpatcherlib/patcher/jpatcher_window.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"

// Null until jpatcher_initclass has finished, which makes it the guard against a second
// initialisation as well. jpatcher_defaultcolor reads attribute defaults from this class, so
// patchers have to be made after it is set.
t_class *g_jpatcher_class = nullptr;
// One value shared by the patchers rather than a field of each. The four numbers also stand as
// text in the "defaultname" of the "boguscolor" attribute; change both together.
t_jrgba g_jpatcher_boguscolor = {0.73, 0.62, 0.52, 0.35};

namespace {

// The live patchers by the numbers of their ids. Ids are kept as numbers:
// a patcher's id symbol is made only when asked for, so that opening and
// closing patchers leaves no symbol behind.
struct PatcherNumbers {
    // Guards the map below. file_number and jpatcher_frompatcherid both take it, so a lookup
    // cannot see a half-made change when patchers are opened or closed meanwhile.
    std::mutex lock;
    // The pointers are not owned. jpatcher_forgetnames must take a patcher's entry out before the
    // patcher's memory goes, or a later lookup by id would reach freed memory.
    std::unordered_map<long, t_jpatcher *> patchers;
};

PatcherNumbers &patcher_numbers()
{
    // The first call makes the table, and C++ guarantees that this happens once even when two
    // threads arrive together. It is deliberately not freed.
    static PatcherNumbers *numbers = new PatcherNumbers;   // patchers may go after statics
    return *numbers;
}

// Files the patcher under its number, or takes it out (only when it is the
// one filed there).
void file_number(t_jpatcher *x, bool in)
{
    // The key is the patcher's present p_patchernumber, so taking a patcher out must happen before
    // that number is changed.
    PatcherNumbers &n = patcher_numbers();
    std::lock_guard<std::mutex> g(n.lock);
    // The result serves the removal branch, where the pointer is compared too: an entry that by
    // now belongs to another patcher stays. A number that is not filed is ignored.
    auto it = n.patchers.find(x->p_patchernumber);
    if (in)
        n.patchers[x->p_patchernumber] = x;
    else if (it != n.patchers.end() && it->second == x)
        n.patchers.erase(it);
}

// The number of an id made with "pat-%ld", or 0 for any other text.
long number_of(t_symbol *id)
{
    // The pointer is read in the last two tests of the condition below, which are reached when the
    // "pat-" prefix has matched, so a shorter text is not read past its end.
    const char *digits = id->s_name + 4;
    // The first digit must be 1 to 9. That refuses signs, blanks and leading zeros, which strtol
    // would take, so each number has one spelling: "pat-12" gives 12, while "pat-012" and "pat-0"
    // give 0.
    if (strncmp(id->s_name, "pat-", 4) != 0 || *digits < '1' || *digits > '9')
        return 0;
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise make a good id look bad.
    errno = 0;
    long n = strtol(digits, &end, 10);
    // Text left after the digits, as in "pat-12x", or a number too large for a long gives 0. Since
    // 0 is also the value of a patcher without a number, callers can treat it as "no id".
    return *end || errno ? 0 : n;
}
// Global patcher names to patchers, registered as "__pattr_marker_tab".
t_hashtab *s_globalnames = nullptr;

// Both flags together shut out code and users. Attributes that code may still change, such as
// "locked" and "dirty", carry just the user flag.
constexpr long k_readonly = ATTRFLAG_NOSET | ATTRFLAG_USER_NOSET;

// An unchecked cast for the attribute functions, whose owner is an object of the patcher class. It
// must not be used to find out whether some object is a patcher.
t_jpatcher *P(t_object *o)
{
    return (t_jpatcher *)o;
}

// Stores the value the plain way, marks the patcher changed and announces
// the change to the views.
t_err set_then_notify(t_object *owner, t_attr *attr, long ac, t_atom *av, t_symbol *key)
{
    static t_symbol *const array = gensym("attr_offset_array");
    // An empty value is refused before anything is stored, so the field, the changed mark and the
    // views stay as they were.
    if (ac < 1 || !av)
        return ERR_GENERIC;
    // The attribute's own class picks the store function, because jpatcher_class_addattr makes a
    // different kind of attribute for one value than for several. Using the wrong one would
    // misread the attribute's layout.
    t_err err = object_classname(attr) == array ? attr_offset_array_set(owner, attr, ac, av)
                                                : attr_offset_set(owner, attr, ac, av);
    if (err != ERR_NONE)
        return err;
    // Reached after a successful store, so a refused value does not make the patcher look changed.
    // The mark is set before the notification, so whoever is notified already sees both the new
    // value and the mark.
    P(owner)->p_dirty = 1;
    if (key)
        jpatcher_patchernotify(P(owner), key);
    return err;
}

// A colour from up to four atoms: missing red, green or blue count 0, a
// missing alpha 1.
t_jrgba color_of(long ac, t_atom *av)
{
    // The starting values are the defaults for what is missing: atoms 0.5 0.2 give (0.5, 0.2, 0,
    // 1). No atoms, or a null list, give opaque black, and atoms after the fourth are ignored.
    double v[4] = {0, 0, 0, 1};
    for (long i = 0; av && i < ac && i < 4; i++)
        v[i] = atom_getfloat(av + i);
    return {v[0], v[1], v[2], v[3]};
}

// Finds the colour through the attribute's offset, which lets one setter serve several colour
// attributes. It reads the array layout, so the attribute must have been declared with more than
// one value, as add_color does with four, and its offset must point at a t_jrgba.
t_jrgba *color_field(t_object *owner, t_attr *attr)
{
    return (t_jrgba *)((char *)owner + ((struct _attr_offset_array *)attr)->offset);
}

// The key expression is pasted into the function body and so is evaluated when the setter runs,
// not while statics are being initialised. A null key stores the value and marks the patcher
// changed without a notification.
#define NOTIFYING_SETTER(fn, key)                                        \
    t_err fn(t_object *x, t_attr *attr, long ac, t_atom *av)             \
    {                                                                    \
        return set_then_notify(x, attr, ac, av, key);                    \
    }

// For these attributes the plain store is enough, and the setters differ just in the notification
// sent afterwards. set_plain sends none and suits values that no view has to follow at once.
NOTIFYING_SETTER(set_bglocked, ps_bglocked)
NOTIFYING_SETTER(set_openinpresentation, ps_redraw)
NOTIFYING_SETTER(set_enablehscroll, JSYM("enablehscroll"))
NOTIFYING_SETTER(set_enablevscroll, JSYM("enablevscroll"))
NOTIFYING_SETTER(set_plain, nullptr)

t_err set_colour_then(t_object *x, t_attr *attr, long ac, t_atom *av, t_symbol *key)
{
    *color_field(x, attr) = color_of(ac, av);
    // Unlike set_then_notify, this path does not refuse an empty value: color_of has already
    // turned it into opaque black, so the patcher is marked changed in that case too.
    P(x)->p_dirty = 1;
    jpatcher_patchernotify(P(x), key);
    return ERR_NONE;
}

// Serves both "bgcolor" and "editing_bgcolor". The attribute passed in decides which field is
// written, and the key sent is the same for the two.
t_err set_bgcolor(t_object *x, t_attr *a, long ac, t_atom *av)
{
    return set_colour_then(x, a, ac, av, ps_bgcolor);
}

t_err set_redrawcolor(t_object *x, t_attr *a, long ac, t_atom *av)
{
    return set_colour_then(x, a, ac, av, ps_redraw);
}

// Serves the three default cord colours. The field has to be written before jpatcher_updatelines
// runs, so that the cords are updated from the new colour.
t_err set_plcolor(t_object *x, t_attr *a, long ac, t_atom *av)
{
    *color_field(x, a) = color_of(ac, av);
    P(x)->p_dirty = 1;
    jpatcher_updatelines(P(x));
    return ERR_NONE;
}

t_err set_boguscolor(t_object *x, t_attr *, long ac, t_atom *av)
{
    // Writes the shared global, not a field of x, so x is not marked changed and get_boguscolor
    // gives the new colour for the other patchers too. The redraw notice goes to x alone.
    g_jpatcher_boguscolor = color_of(ac, av);
    jpatcher_patchernotify(P(x), ps_redraw);
    return ERR_NONE;
}

t_err get_boguscolor(t_object *, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_color(g_jpatcher_boguscolor, ac, av);
}

// The title: every atom, as text of at most 511 bytes. Symbols go in as
// they are: a title is shown, not read as a message, and quoting a title
// with blanks would add a layer of quotes each time a saved patcher loads.
t_err set_title(t_object *x, t_attr *, long ac, t_atom *av)
{
    std::string title;
    for (long i = 0; av && i < ac; i++) {
        if (i)
            title += ' ';
        // A symbol atom with a null symbol does not take this branch and falls through to the
        // general conversion, which keeps the null from being dereferenced here.
        if (av[i].a_type == ATOMTYPE_SYMBOL && av[i].a_w.w_sym) {
            title += av[i].a_w.w_sym->s_name;
            continue;
        }
        // The null pointer and zero size let atom_gettext hand back a buffer of its own. Both are
        // declared inside the loop, so each turn starts afresh and frees what it got.
        long size = 0;
        char *text = nullptr;
        if (atom_gettext(1, av + i, &size, &text, 0) == ERR_NONE && text)
            title += text;
        sysmem_freeptr(text);
    }
    if (title.size() > 511)
        title.resize(511);
    // The text becomes a symbol here because titles are kept as symbols. A value without atoms
    // yields the empty title, which is how a title is cleared.
    jpatcher_settitle(P(x), gensym(title.c_str()));
    return ERR_NONE;
}

// One value serves both axes.
t_err set_gridsize(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    // With atoms 15 30 the grid is 15 by 30; with 15 alone the second argument reads the first
    // atom again, giving 15 by 15. Atoms after the second are ignored.
    jpatcher_setgridsize(P(x), atom_getfloat(av), atom_getfloat(av + (ac > 1 ? 1 : 0)));
    return ERR_NONE;
}

t_err set_toolbarid(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    t_symbol *id = atom_getsym(av);
    // Setting the id already held does nothing, so views are not told of a change that did not
    // happen. The comparison is by pointer, which works because equal names share one symbol.
    if (id == P(x)->p_toolbarid)
        return ERR_NONE;
    P(x)->p_toolbarid = id;
    jpatcher_patchernotify(P(x), JSYM("toolbarid"));
    return ERR_NONE;
}

// Doubles kept at the precision of a 32-bit float.
t_err set_devicewidth(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    // The cast drops the extra digits before the value goes back into a double: 320.1 is kept as
    // 320.100006103515625. Code that compares widths must narrow its own value the same way.
    P(x)->p_devicewidth = (float)atom_getfloat(av);
    P(x)->p_dirty = 1;
    jpatcher_patchernotify(P(x), ps_redraw);
    return ERR_NONE;
}

t_err set_openrect(t_object *x, t_attr *, long ac, t_atom *av)
{
    // A rectangle needs its four numbers. A shorter list is refused as a whole, so the old
    // rectangle is not mixed with parts of a new one.
    if (ac < 4 || !av)
        return ERR_GENERIC;
    t_rect r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    jpatcher_setopenrect(P(x), &r);
    return ERR_NONE;
}

// The lock a new view copies; a view's own lock changes only that view.
t_err set_locked(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    // Any nonzero number becomes 1. Nothing is marked changed and nobody is notified, since open
    // views keep their own lock.
    P(x)->p_locked = atom_getlong(av) ? 1 : 0;
    return ERR_NONE;
}

t_err set_presentation(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    jpatcher_setpresentation(P(x), atom_getlong(av));
    return ERR_NONE;
}

t_err get_presentation(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_long(jpatcher_getpresentation(P(x)), ac, av);
}

t_err set_noedit(t_object *x, t_attr *, long ac, t_atom *av)
{
    // This attribute works in one direction. A nonzero integer turns editing off; 0, a float such
    // as 1.0 or a symbol is refused with an error, so editing cannot be allowed again by setting
    // it.
    if (ac < 1 || !av || av->a_type != ATOMTYPE_LONG || !atom_getlong(av))
        return ERR_GENERIC;
    jpatcher_noedit(P(x));
    return ERR_NONE;
}

t_err get_noedit(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_long(jpatcher_getnoedit(P(x)), ac, av);
}

t_err get_dirty(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_long(jpatcher_getdirty(P(x)), ac, av);
}

// Code may mark a patcher changed or saved (users may not).
t_err set_dirty(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    // The attribute has no field of its own at its offset, so the value is turned into a call:
    // nonzero marks the patcher changed, 0 marks it saved. get_dirty likewise asks
    // jpatcher_getdirty.
    if (atom_getlong(av))
        jpatcher_dirty(P(x));
    else
        jpatcher_clean(P(x));
    return ERR_NONE;
}

// "value" is the name of a function that takes the patcher. Its answer is worked out on each read,
// so these attributes cannot go stale and need no field in the patcher.
#define LONG_GETTER(fn, value)                                   \
    t_err fn(t_object *x, t_attr *, long *ac, t_atom **av)       \
    {                                                            \
        return jpatcher_give_long(value(P(x)), ac, av);          \
    }
// The queries return boxes, cords, views or patchers, and the cast brings them to the one object
// type the atom takes. A null answer is passed on as a null object.
#define OBJECT_GETTER(fn, value)                                 \
    t_err fn(t_object *x, t_attr *, long *ac, t_atom **av)       \
    {                                                            \
        return jpatcher_give_object((t_object *)value(P(x)), ac, av); \
    }
// A null from the query reaches the reader as the empty symbol, because jpatcher_give_symbol
// replaces it.
#define SYMBOL_GETTER(fn, value)                                 \
    t_err fn(t_object *x, t_attr *, long *ac, t_atom **av)       \
    {                                                            \
        return jpatcher_give_symbol(value(P(x)), ac, av);        \
    }

LONG_GETTER(get_count, jpatcher_getcount)
LONG_GETTER(get_bgcount, jpatcher_getbgcount)
LONG_GETTER(get_fgcount, jpatcher_getfgcount)
LONG_GETTER(get_numviews, jpatcher_getnumviews)
LONG_GETTER(get_numwindowviews, jpatcher_getnumwindowviews)
OBJECT_GETTER(get_firstobject, jpatcher_getfirstobject)
OBJECT_GETTER(get_lastobject, jpatcher_getlastobject)
OBJECT_GETTER(get_firstline, jpatcher_getfirstline)
OBJECT_GETTER(get_firstview, jpatcher_get_firstview)
OBJECT_GETTER(get_parentpatcher, jpatcher_getparentpatcher)
OBJECT_GETTER(get_toppatcher, jpatcher_gettoppatcher)
SYMBOL_GETTER(get_filepath, jpatcher_getfilepath)
SYMBOL_GETTER(get_savefilepath, jpatcher_getsavefilepath)
SYMBOL_GETTER(get_pathname, jpatcher_getpathname)
SYMBOL_GETTER(get_filename, jpatcher_getfilename)
SYMBOL_GETTER(get_fulltitle, jpatcher_getfulltitle)
SYMBOL_GETTER(get_zunclass, jpatcher_getzunclass)
SYMBOL_GETTER(get_parentclass, jpatcher_getparentclass)

t_err set_boxanimatetime(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    // Values outside 0 to 10000 are brought to the nearer end rather than refused: 15000 is kept
    // as 10000 and -5 as 0. The type is spelled out because the bounds are plain ints.
    P(x)->p_boxanimatetime = std::clamp<t_atom_long>(atom_getlong(av), 0, 10000);
    P(x)->p_dirty = 1;
    return ERR_NONE;
}

t_err set_toolbarheight(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    // A negative height becomes 0. Unlike the box animation time, there is no upper limit and the
    // patcher is not marked changed.
    P(x)->p_toolbarheight = std::max<t_atom_long>(atom_getlong(av), 0);
    return ERR_NONE;
}

// The global name table keeps each name once; taking a new name gives the
// old one up.
t_err set_globalpatchername(t_object *o, t_attr *, long ac, t_atom *av)
{
    t_jpatcher *x = P(o);
    // The table exists from jpatcher_initclass until the quit task. Outside that time the call
    // fails and leaves the patcher's name alone.
    if (!s_globalnames)
        return ERR_GENERIC;
    t_symbol *current = x->p_globalpatchername;
    // The old name is given up before the new one is looked for. A patcher that holds "synth" and
    // is given "synth" again therefore gets it back unchanged instead of "synth[1]".
    if (current && current != JSYM("")) {
        t_object *held = nullptr;
        // The entry goes just when it still points at this patcher, so a name that has passed to
        // another one is not taken from it.
        if (hashtab_lookup(s_globalnames, current, &held) == ERR_NONE && held == o)
            hashtab_chuckkey(s_globalnames, current);
        x->p_globalpatchername = JSYM("");
    }
    x->p_dirty = 1;
    // A call without a value ends here with the old name already released, which makes it the way
    // to clear the name. The empty symbol has the same effect.
    if (ac < 1 || !av)
        return ERR_NONE;
    t_symbol *name = atom_getsym(av);
    if (name != JSYM("")) {
        // The name kept can differ from the one asked for: if another patcher holds "synth", this
        // one becomes "synth[1]". Table and field must get this same final symbol, or
        // jpatcher_forgetnames would not find the entry later.
        name = jpatcher_uniqueglobalpatchername(x, name);
        hashtab_store_safe(s_globalnames, name, o);
        x->p_globalpatchername = name;
    }
    return ERR_NONE;
}

// ---- Declaring attributes.

// Attribute-attributes as pairs of name and text ("label", "\"Grid Size\"").
using Props = std::initializer_list<std::pair<const char *, const char *>>;

// The properties are attached by attribute name, so the attribute has to be in the class already.
// Calling this again for the same attribute adds further properties, which add_color and add_fonts
// rely on.
void add_props(t_class *c, const char *name, Props props)
{
    for (const auto &p : props) {
        auto is = [&](const char *key) { return !std::strcmp(p.first, key); };
        // The property name alone decides how its text is parsed: flags as a number, lists of
        // values as atoms, the rest as one symbol. That is why labels with blanks carry inner
        // quotes while enumvals lists do not. A new numeric property must be added to this choice.
        t_symbol *type = is("invisible") || is("save") || is("paint")  ? JSYM("long")
                         : is("enumvals") || is("defaultname")         ? JSYM("atom")
                                                                       : JSYM("symbol");
        class_attr_addattr_parse(c, name, p.first, type, 0, p.second);
    }
}

// Declares a single value. A null getter or setter means plain access at the offset, so such an
// attribute needs the offset of a real field whose type matches the type name.
void add_attr(t_class *c, const char *name, const char *type, long flags, method get, method set, long offset,
              Props props = {})
{
    jpatcher_class_addattr(c, name, type, 1, flags, get, set, offset);
    add_props(c, name, props);
}

// Declares several float64 values lying side by side, so the field at the offset must hold at
// least "size" doubles without gaps, as a rectangle or a colour does.
void add_array(t_class *c, const char *name, long size, long flags, method get, method set, long offset,
               Props props = {})
{
    jpatcher_class_addattr(c, name, "float64", size, flags, get, set, offset);
    add_props(c, name, props);
}

// A colour with its inspector properties and the default it is compared with.
void add_color(t_class *c, const char *name, method set, long offset, const char *label, const char *defaultname,
               bool invisible)
{
    // The defaultname text does double duty: the inspector compares with it, and
    // jpatcher_defaultcolor parses it when the object defaults give no colour. It has to stay a
    // list of numbers in the order red, green, blue, alpha.
    add_array(c, name, 4, 0, nullptr, set, offset,
              {{"category", "Color"}, {"style", "rgba"}, {"label", label}, {"defaultname", defaultname}});
    if (invisible)
        add_props(c, name, {{"invisible", "1"}});
}

// Gives a field's offset as the long the attribute calls take. It is undefined again after the
// declarations, so it stays local to them.
#define OFF(field) ((long)offsetof(struct _jpatcher, field))

// A named initializer_list keeps its underlying array alive as long as itself, so this one can be
// passed around by value at any time. The same holds for the lists in add_fonts during that
// function.
const Props k_hidden = {{"invisible", "1"}};

// Entries with offset 0 have no field behind them. Each of them brings its own getter and is
// either read-only or has its own setter; without that, plain access would read or overwrite the
// start of the patcher.
void add_state(t_class *c)
{
    add_attr(c, "box", "object", k_readonly, nullptr, nullptr, OFF(p_box), k_hidden);
    add_attr(c, "collective", "object", k_readonly, nullptr, nullptr, OFF(p_collective), k_hidden);
    // Without the general no-set flag, code can still change the lock through set_locked while
    // users cannot.
    add_attr(c, "locked", "char", ATTRFLAG_USER_NOSET, nullptr, (method)set_locked, OFF(p_locked), k_hidden);
    add_attr(c, "presentation", "char", 0, (method)get_presentation, (method)set_presentation, OFF(p_presentation),
             k_hidden);
    add_attr(c, "openinpresentation", "char", 0, nullptr, (method)set_openinpresentation, OFF(p_openinpresentation),
             {{"category", "View"}, {"style", "onoff"}, {"label", "\"Open in Presentation\""}});
    add_attr(c, "count", "long", k_readonly, (method)get_count, nullptr, 0, k_hidden);
    add_attr(c, "fgcount", "long", k_readonly, (method)get_fgcount, nullptr, 0, k_hidden);
    add_attr(c, "bgcount", "long", k_readonly, (method)get_bgcount, nullptr, 0, k_hidden);
    add_attr(c, "numviews", "long", k_readonly, (method)get_numviews, nullptr, 0, k_hidden);
    add_attr(c, "numwindowviews", "long", k_readonly, (method)get_numwindowviews, nullptr, 0, k_hidden);
    add_attr(c, "firstobject", "object", k_readonly, (method)get_firstobject, nullptr, 0, k_hidden);
    add_attr(c, "lastobject", "object", k_readonly, (method)get_lastobject, nullptr, 0, k_hidden);
    add_attr(c, "firstline", "object", k_readonly, (method)get_firstline, nullptr, 0, k_hidden);
    add_attr(c, "firstview", "object", k_readonly, (method)get_firstview, nullptr, 0, k_hidden);
    add_attr(c, "title", "symbol", 0, nullptr, (method)set_title, OFF(p_title), {{"label", "Title"}});
    add_attr(c, "fulltitle", "symbol", k_readonly, (method)get_fulltitle, nullptr, 0, k_hidden);
    add_attr(c, "name", "symbol", k_readonly, nullptr, nullptr, OFF(p_name), k_hidden);
    add_attr(c, "filename", "symbol", 0, (method)get_filename, nullptr, OFF(p_filename), k_hidden);
    add_attr(c, "filepath", "symbol", k_readonly, (method)get_filepath, nullptr, 0, {{"label", "\"File Path\""}});
    add_attr(c, "savefilepath", "symbol", k_readonly, (method)get_savefilepath, nullptr, 0, k_hidden);
    add_attr(c, "pathname", "symbol", k_readonly | ATTRFLAG_USER_NOGET, (method)get_pathname, nullptr, 0,
             k_hidden);
    add_attr(c, "fileversion", "long", 0, nullptr, nullptr, OFF(p_fileversion), k_hidden);
    add_attr(c, "noedit", "char", 0, (method)get_noedit, (method)set_noedit, OFF(p_noedit), k_hidden);
    add_attr(c, "cansave", "char", k_readonly, nullptr, nullptr, OFF(p_cansave), k_hidden);
    // Users may not set "dirty"; code (the quit sequence, new windows) may.
    add_attr(c, "dirty", "char", ATTRFLAG_USER_NOSET, (method)get_dirty, (method)set_dirty, 0, k_hidden);
    add_attr(c, "bglocked", "char", 0, nullptr, (method)set_bglocked, OFF(p_bglocked), k_hidden);
    add_attr(c, "savingdefault", "char", 0, nullptr, nullptr, OFF(p_savingdefault), k_hidden);
    add_attr(c, "parentpatcher", "object", k_readonly, (method)get_parentpatcher, nullptr, 0, k_hidden);
    add_attr(c, "toppatcher", "object", k_readonly, (method)get_toppatcher, nullptr, 0, k_hidden);
    add_attr(c, "zunclass", "symbol", k_readonly, (method)get_zunclass, nullptr, 0, k_hidden);
    add_attr(c, "parentclass", "symbol", k_readonly, (method)get_parentclass, nullptr, 0, k_hidden);
    add_attr(c, "controller", "object", k_readonly, nullptr, nullptr, OFF(p_controller), k_hidden);
}

void add_window(t_class *c)
{
    // "rect" and "defrect" name the same field. "rect" goes through its own accessors, while
    // "defrect" reads and writes the stored rectangle directly, so a change to p_defrect shows in
    // both declarations.
    add_array(c, "rect", 4, 0, (method)jpatcher_attrgetrect, (method)jpatcher_attrsetrect, OFF(p_defrect), k_hidden);
    add_array(c, "defrect", 4, 0, nullptr, (method)set_plain, OFF(p_defrect), k_hidden);
    add_array(c, "openrect", 4, 0, nullptr, (method)set_openrect, OFF(p_openrect),
              {{"category", "View"}, {"style", "rect"}, {"label", "\"Fixed Initial Window Location\""}});
    add_attr(c, "devicewidth", "float64", 0, nullptr, (method)set_devicewidth, OFF(p_devicewidth),
             {{"invisible", "1"}, {"category", "View"}, {"label", "\"Device Width\""}});
    add_attr(c, "deviceheight", "float64", 0, nullptr, nullptr, OFF(p_deviceheight), k_hidden);
}

void add_colors(t_class *c)
{
    add_color(c, "bgcolor", (method)set_bgcolor, OFF(p_bgcolor), "\"Background Color\"", "1. 1. 1. 1.", false);
    add_color(c, "editing_bgcolor", (method)set_bgcolor, OFF(p_editing_bgcolor), "\"Unlocked Background Color\"",
              "1. 1. 1. 1.", false);
    add_color(c, "edit_framecolor", (method)set_redrawcolor, OFF(p_edit_framecolor), "\"Text Editing Frame Color\"",
              "0.294 0. 0.509 0.15", false);
    add_color(c, "default_plcolor", (method)set_plcolor, OFF(p_default_plcolor), "\"Default Patchline Color\"",
              "0. 0. 0. 1.", true);
    add_color(c, "default_sigplcolor", (method)set_plcolor, OFF(p_default_sigplcolor),
              "\"Default Signal Patchline Color\"", "0.854 1. 0.514 1.", true);
    add_color(c, "default_matrixplcolor", (method)set_plcolor, OFF(p_default_matrixplcolor),
              "\"Default Matrix Patchline Color\"", "0.5 0.9 .5 1.", true);
    add_color(c, "locked_iocolor", (method)set_redrawcolor, OFF(p_locked_iocolor), "\"Locked Inlet Outlet Color\"",
              ".45 .45 .45 1.", true);
    add_color(c, "unlocked_iocolor", (method)set_redrawcolor, OFF(p_unlocked_iocolor),
              "\"Unlocked Inlet Outlet Color\"", ".33 .33 .33 1.", true);
    // Offset 0 is right here because the colour is the shared global, not part of the patcher; the
    // getter and setter ignore the offset. For the same reason add_color, which passes no getter,
    // cannot be used.
    add_array(c, "boguscolor", 4, 0, (method)get_boguscolor, (method)set_boguscolor, 0,
              {{"invisible", "1"}, {"label", "\"Bogus Object Color\""}, {"defaultname", "0.73 0.62 0.52 0.35"}});
}

void add_editing(t_class *c)
{
    add_array(c, "gridsize", 2, 0, nullptr, (method)set_gridsize, OFF(p_gridsize),
              {{"category", "Editing"}, {"label", "\"Grid Size\""}});
    // The field holds an index into the enumvals list: 0 is "default", 1 "off" and 2 "on".
    // jpatcher_initdefaults sets 0, so reordering the list would change what existing values mean.
    add_attr(c, "gridonopen", "char", 0, nullptr, (method)set_plain, OFF(p_gridonopen),
             {{"category", "View"}, {"style", "enumindex"}, {"enumvals", "default off on"},
              {"label", "\"Show Grid on Open\""}});
    add_attr(c, "gridsnaponopen", "char", 0, nullptr, (method)set_plain, OFF(p_gridsnaponopen),
             {{"category", "View"}, {"style", "enumindex"}, {"enumvals", "default off on"},
              {"label", "\"Snap to Grid on Open\""}});
    add_attr(c, "imprint", "char", 0, nullptr, (method)set_plain, OFF(p_imprint),
             {{"category", "Editing"}, {"style", "onoff"}, {"label", "\"Save Default-Valued Object Attributes\""}});
    add_attr(c, "defaultfocusbox", "symbol", 0, nullptr, (method)set_plain, OFF(p_defaultfocusbox),
             {{"label", "\"Default Focus Box\""}, {"style", "text_onesymbol"}, {"category", "View"}});
    add_attr(c, "enablehscroll", "char", 0, nullptr, (method)set_enablehscroll, OFF(p_enablehscroll),
             {{"category", "View"}, {"style", "onoff"}, {"label", "\"Show Horizontal Scrollbar\""}});
    add_attr(c, "enablevscroll", "char", 0, nullptr, (method)set_enablevscroll, OFF(p_enablevscroll),
             {{"category", "View"}, {"style", "onoff"}, {"label", "\"Show Vertical Scrollbar\""}});
    add_attr(c, "boxanimatetime", "long", 0, nullptr, (method)set_boxanimatetime, OFF(p_boxanimatetime),
             {{"category", "Editing"}, {"label", "\"Box Animate Time\""}});
}

void add_fonts(t_class *c)
{
    const Props name = {{"save", "1"}, {"paint", "1"}, {"style", "font"}, {"category", "Font"}};
    const Props face = {{"save", "1"}, {"paint", "1"}, {"style", "enumindex"},
                        {"enumvals", "regular bold italic \"bold italic\""}, {"category", "Font"}};
    const Props size = {{"save", "1"}, {"paint", "1"}, {"style", "enum"},
                        {"enumvals", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72"}, {"category", "Font"}};
    // Both names lead to one field, so setting either changes what the other reads. The label is
    // added in a second step because the shared property list cannot be extended.
    for (const char *alias : {"default_fontname", "fontname"}) {
        add_attr(c, alias, "symbol", 0, nullptr, (method)set_plain, OFF(p_default_fontname), name);
        add_props(c, alias, {{"label", "\"Default Font Name\""}});
    }
    for (const char *alias : {"default_fontface", "fontface"}) {
        add_attr(c, alias, "long", 0, nullptr, (method)set_plain, OFF(p_default_fontface), face);
        add_props(c, alias, {{"label", "\"Default Font Style\""}});
    }
    // The enumvals are sizes offered for choice, not limits: set_plain stores whatever number it
    // is given, including sizes that are not in the list.
    for (const char *alias : {"default_fontsize", "fontsize"}) {
        add_attr(c, alias, "float64", 0, nullptr, (method)set_plain, OFF(p_default_fontsize), size);
        add_props(c, alias, {{"label", "\"Default Font Size\""}});
    }
}

void add_toolbar_and_rest(t_class *c)
{
    add_attr(c, "toolbarvisible", "char", 0, nullptr, (method)set_plain, OFF(p_toolbarvisible),
             {{"style", "onoff"}, {"label", "\"Show Toolbar on Open\""}, {"category", "View"}});
    add_attr(c, "toolbarheight", "long", 0, nullptr, (method)set_toolbarheight, OFF(p_toolbarheight),
             {{"invisible", "1"}, {"label", "\"Toolbar height\""}, {"category", "View"}});
    add_attr(c, "toolbarid", "symbol", 0, nullptr, (method)set_toolbarid, OFF(p_toolbarid),
             {{"invisible", "1"}, {"label", "\"Toolbar ID\""}, {"category", "View"}});
    add_attr(c, "importing", "char", 0, nullptr, nullptr, OFF(p_importing), k_hidden);
    add_attr(c, "save_frozen_text", "char", 0, nullptr, nullptr, OFF(p_save_frozen_text), k_hidden);
    add_attr(c, "zoomfactor", "float64", 0, (method)jpatcher_attrgetzoomfactor, (method)jpatcher_attrsetzoomfactor,
             OFF(p_zoomfactor), k_hidden);
    add_attr(c, "inlettargetwidth", "float64", 0, nullptr, nullptr, OFF(p_inlettargetwidth),
             {{"invisible", "1"}, {"paint", "1"}, {"label", "\"Inlet/Outlet Width\""}});
    add_attr(c, "inletscaleratio", "float64", 0, nullptr, nullptr, OFF(p_inletscaleratio),
             {{"invisible", "1"}, {"paint", "1"}, {"label", "\"Inlet/Outlet Scale Ratio\""}});
    add_attr(c, "inletinset", "float64", 0, nullptr, nullptr, OFF(p_inletinset),
             {{"invisible", "1"}, {"paint", "1"}, {"label", "\"Inlet/Outlet Inset\""}});
    // The setter must not be replaced by plain storage: the field and the global name table have
    // to change together, and the name stored may differ from the one given.
    add_attr(c, "globalpatchername", "symbol", 0, nullptr, (method)set_globalpatchername, OFF(p_globalpatchername),
             {{"save", "1"}, {"label", "\"Global Patcher Name\""}});
}

void add_attributes(t_class *c)
{
    add_state(c);
    add_window(c);
    add_colors(c);
    add_editing(c);
    add_fonts(c);
    add_toolbar_and_rest(c);
}

#undef OFF

// ---- Small messages.

void *patcher_subpatcher(t_jpatcher *x, long index, void *arg)
{
    return jpatcher_subpatcher(x, index, arg);
}

void patcher_addpvar(t_jpatcher *x, t_object *pvar)
{
    // The patcher need not have a list of these objects; without one, or with a null argument, the
    // message is ignored. patcher_deletepvar keeps to the same rule, so the two can be sent
    // without checking first.
    if (x && x->p_pvars && pvar)
        linklist_append(x->p_pvars, pvar);
}

void patcher_deletepvar(t_jpatcher *x, t_object *pvar)
{
    if (x && x->p_pvars && pvar)
        linklist_chuckobject(x->p_pvars, pvar);
}

// "error": the atoms as text, raised without object or owner.
void patcher_error(t_jpatcher *x, t_symbol *, long ac, t_atom *av)
{
    std::string text;
    for (long i = 0; i < ac; i++) {
        if (i)
            text += ' ';
        char buf[256];
        atomprint(av + i, buf);
        text += buf;
    }
    jpatcher_error_obtrusive(x, nullptr, text.c_str());
}

void patcher_inspector_rect(t_jpatcher *, t_rect *r)
{
    // The answer goes into storage the caller provides, and a null pointer simply gets none. The
    // other inspector queries that fill in values follow the same rule.
    if (r)
        *r = {100, 100, 560, 500};
}

void patcher_inspector_color(t_jpatcher *, t_jrgba *c)
{
    // The channels are given as 8-bit values and scaled to the 0 to 1 range that t_jrgba uses: 243
    // becomes about 0.953. The divisors must stay floating point, or the integer divisions would
    // give 0.
    if (c)
        *c = {243.0 / 255.0, 237.0 / 255.0, 235.0 / 255.0, 1.0};
}

t_symbol *patcher_inspector_title(t_jpatcher *x)
{
    // A patcher named "synth" gives "synth inspector". The null test matters because std::string
    // cannot be built from a null pointer; a missing name counts as empty text.
    return gensym((std::string(x->p_name ? x->p_name->s_name : "") + " inspector").c_str());
}

void patcher_inspector_customize(t_jpatcher *, t_object *inspector)
{
    if (inspector)
        object_attr_setlong(inspector, JSYM("name_width"), 260);
}

void patcher_inspector_fontattr(t_jpatcher *, t_symbol **name, t_symbol **size, t_symbol **face)
{
    if (name)
        *name = JSYM("default_fontname");
    if (size)
        *size = JSYM("default_fontsize");
    if (face)
        *face = JSYM("default_fontface");
}

t_err patcher_getboxnames(t_jpatcher *x, long *count, t_symbol ***names)
{
    return jpatcher_getboxnames(x, count, names);
}

// The argument types must fit each handler's C signature, since the casts to method hide a
// mismatch from the compiler. ATOMTYPE_CANT marks messages with raw C arguments, sent from code;
// ATOMTYPE_GIMMEBACK handlers take an extra atom for their answer, as jpatcher_newobject does.
void add_messages(t_class *c)
{
    class_addmethod(c, (method)jpatcher_newobject, "newobject", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)jpatcher_newpatchline, "newpatchline", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)jpatcher_connect, "connect", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_fasten, "fasten", ATOMTYPE_GIMME, 0);
    // With ATOMTYPE_DEFLONG the argument may be left out and then arrives as 0, so a bare "pop" is
    // a valid message.
    class_addmethod(c, (method)jpatcher_pop, "pop", ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, (method)jpatcher_imbed, "imbed", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_remove, "remove", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_grabfocus, "grabfocus", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_deleteobj, "deleteobj", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_patchernotify, "patchernotify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_getnamedbox, "getnamedbox", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_linefromobjects, "linefromobjects", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_noedit, "noedit", 0);
    class_addmethod(c, (method)jpatcher_allowedit, "allowedit", ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)jpatcher_getcompiledflag, "getcompiledflag", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_setcompiledflag, "setcompiledflag", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_getdspchain, "getdspchain", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_getfreed, "getfreed", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_getlocked, "getlocked", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_getvnewobjparent, "getvnewobjparent", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_getassoc, "getassoc", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_setassoc, "setassoc", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)patcher_subpatcher, "subpatcher", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)patcher_getboxnames, "getboxnames", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_scale, "scale", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)jpatcher_scalefonts, "scalefonts", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)jpatcher_notify, "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatcher_extension, "extension", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)patcher_addpvar, "addpvar", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)patcher_deletepvar, "deletepvar", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)patcher_error, "error", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)patcher_inspector_rect, "inspector_rect", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)patcher_inspector_color, "inspector_color", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)patcher_inspector_title, "inspector_title", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)patcher_inspector_customize, "inspector_customize", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)patcher_inspector_fontattr, "inspector_fontattr", ATOMTYPE_CANT, 0);
    jpatcher_loadbang_addmethods(c);
    jpatcher_query_addmethods(c);
    jpatcher_script_addmessages(c);
    jpatcher_window_addmessages(c);
    jpatcher_services_addmessages(c);
}

// At quit the global name table goes (the patchers stay); from then on no
// patcher takes a global name.
void jpatcher_quittask(void *)
{
    // The pointer is cleared before the table is freed, so code reached during the freeing already
    // finds no table. set_globalpatchername and jpatcher_forgetnames test for null and cope with
    // patchers that outlive the table.
    t_hashtab *table = s_globalnames;
    s_globalnames = nullptr;
    object_free(table);
}

} // namespace

void jpatcher_class_addattr(t_class *c, const char *name, const char *type, long size, long flags, method get,
                            method set, long offset)
{
    // The size picks the kind of attribute. set_then_notify recognises the two kinds by their
    // class and color_field assumes the array kind, so this choice and those two have to change
    // together.
    t_attr *a = size > 1 ? attr_offset_array_new(name, gensym(type), size, flags, get, set, 0, offset)
                         : attr_offset_new(name, gensym(type), flags, get, set, offset);
    class_addattr(c, (t_object *)a);
}

t_err jpatcher_give_object(void *o, long *ac, t_atom **av)
{
    // The atom lives on this function's stack, so its value has to go out through copyatoms;
    // handing its address to the caller would leave a dangling pointer. The functions below work
    // the same way.
    t_atom a;
    atom_setobj(&a, o);
    return copyatoms(1, &a, ac, av);
}

t_err jpatcher_give_long(long v, long *ac, t_atom **av)
{
    t_atom a;
    atom_setlong(&a, (t_atom_long)v);
    return copyatoms(1, &a, ac, av);
}

t_err jpatcher_give_symbol(t_symbol *s, long *ac, t_atom **av)
{
    t_atom a;
    // Symbol atoms must not carry null, because readers go straight to the symbol's text. A
    // missing symbol is therefore given as the empty one.
    atom_setsym(&a, s ? s : JSYM(""));
    return copyatoms(1, &a, ac, av);
}

t_err jpatcher_give_doubles(const double *v, long n, long *ac, t_atom **av)
{
    t_atom a[4];
    // The local array has room for four atoms, so a larger n is cut to 4 instead of running past
    // its end. Four is enough for the colours and rectangles of a patcher.
    n = n < 4 ? n : 4;
    for (long i = 0; i < n; i++)
        atom_setfloat(a + i, v[i]);
    return copyatoms(n, a, ac, av);
}

t_err jpatcher_give_color(const t_jrgba &c, long *ac, t_atom **av)
{
    double v[4] = {c.red, c.green, c.blue, c.alpha};
    return jpatcher_give_doubles(v, 4, ac, av);
}

void jpatcher_initclass(void)
{
    // A repeated call leaves the first class in place. Without this test the class would be
    // registered twice, and a new name table would replace the one that already holds names.
    if (g_jpatcher_class)
        return;
    t_class *c = class_new("jpatcher", (method)jpatcher_new, (method)jpatcher_free, sizeof(t_jpatcher), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_jpatcher, p_obex));
    add_attributes(c);
    add_messages(c);
    jpatcher_state_addmessages(c);
    jpatcher_geometry_addmessages(c);
    jpatcher_registerinternals(c);
    jpatcher_register_hostcolors(c, {{"bgcolor", "surface_bg"},
                                     {"editing_bgcolor", "surface_bg"},
                                     {"default_plcolor", "control_fg"},
                                     {"locked_iocolor", "contrast_frame"},
                                     {"unlocked_iocolor", "contrast_frame"}});
    s_globalnames = hashtab_new(0);
    // With this flag the table does not own its patchers: freeing it at quit, or removing a name,
    // leaves the patcher itself alive.
    hashtab_flags(s_globalnames, ITEMFLAG_KEEP);
    object_register(JSYM("nobox"), JSYM("__pattr_marker_tab"), s_globalnames);
    quittask_install((method)jpatcher_quittask, nullptr);
    // Registration comes after the attributes, messages and name table are ready, because from
    // here on others can find the class by name and use it.
    class_register(JSYM("nobox"), c);
    filewatchermanager_initclass();
    filewatcherclient_initclass();
    g_jpatcher_class = c;
}

// ---- Defaults.

bool jpatcher_defaultcolor(t_jpatcher *x, t_symbol *attrname, t_jrgba *color)
{
    // False means that *color was not touched. Callers can therefore put their own fallback there
    // first and ignore the result.
    if (!x || !attrname || !color)
        return false;
    long ac = 0;
    t_atom *av = nullptr;
    char mustfree = 0;
    bool found = false;
    // The object defaults come through a function pointer that may be unset; then the attribute's
    // own default is used directly.
    if (auto lookup = shell_seam().defaults_attr_getvalueof) {
        found = lookup((t_object *)x, attrname, &ac, &av, &mustfree) == ERR_NONE && ac > 0 && av;
        // The lookup may fail and still have handed out atoms, for example an empty list. They are
        // freed here because av is reused below, where the pointer would be lost.
        if (!found && av && mustfree)
            sysmem_freeptr(av);
    }
    if (!found) {
        // Without object defaults, the value the attribute names as its default.
        av = nullptr;
        // The fallback is called with a null av and so returns newly allocated atoms, which the
        // last step has to free. Whatever the first lookup left in the flag no longer applies.
        mustfree = 1;
        found = class_attr_attr_getvalueof(g_jpatcher_class, attrname, JSYM("defaultname"), &ac, &av) == ERR_NONE &&
                ac > 0 && av;
    }
    if (found) {
        double v[4] = {0, 0, 0, 1};
        // Channels are narrowed to 32-bit float precision. A list of fewer than four atoms is
        // filled up from the starting values: "0.5 0.25" gives (0.5, 0.25, 0, 1).
        for (long i = 0; i < 4 && i < ac; i++)
            v[i] = (float)atom_getfloat(av + i);
        *color = {v[0], v[1], v[2], v[3]};
    }
    if (av && mustfree)
        sysmem_freeptr(av);
    return found;
}

void jpatcher_getdefaultcolor(t_jpatcher *x, t_symbol *attrname, t_jrgba *color)
{
    // The result is dropped on purpose: when no default is found, the caller's colour keeps the
    // value it had.
    jpatcher_defaultcolor(x, attrname, color);
}

// This also reads old state: the listener list, the old-format font and the patcher number. A new
// patcher's memory must therefore be zeroed before the first call, and anything set earlier, such
// as the owning box, is lost and has to be set afterwards.
void jpatcher_initdefaults(t_jpatcher *x)
{
    if (!x)
        return;
    x->p_boxidcounter = 1;
    jpatcher_endlognamechanges(x);
    jpatcher_endlognewobjects(x);
    x->p_pasteoffset = {0, 0};
    x->p_freeing = x->p_noedit = x->p_abstraction = 0;
    x->p_box = nullptr;
    // No tick has this serial, so a patcher's first load-bang pass always
    // runs, even before the first tick.
    x->p_loadbangserial = -1;
    x->p_nextloadbang = nullptr;
    // The old list is freed first and the pointer cleared right after, so that running the
    // defaults again does not free it a second time.
    if (x->p_boxlisteners)
        object_free(x->p_boxlisteners);
    x->p_boxlisteners = nullptr;

    // The names are the attribute names, under which jpatcher_defaultcolor looks up the defaults.
    // A name that matches no attribute leaves its field as it was, without an error.
    struct {
        const char *name;
        t_jrgba *field;
    } colours[] = {{"bgcolor", &x->p_bgcolor},
                   {"editing_bgcolor", &x->p_editing_bgcolor},
                   {"edit_framecolor", &x->p_edit_framecolor},
                   {"locked_iocolor", &x->p_locked_iocolor},
                   {"unlocked_iocolor", &x->p_unlocked_iocolor},
                   {"default_plcolor", &x->p_default_plcolor},
                   {"default_sigplcolor", &x->p_default_sigplcolor},
                   {"default_matrixplcolor", &x->p_default_matrixplcolor}};
    for (auto &c : colours)
        jpatcher_getdefaultcolor(x, gensym(c.name), c.field);

    t_symbol *empty = JSYM("");
    x->p_cansave = x->p_locked = 1;
    x->p_collective = nullptr;
    x->p_defrect = {0, 0, 640, 480};
    x->p_openrect = {0, 0, 0, 0};
    x->p_devicewidth = x->p_deviceheight = 0;
    x->p_bglocked = x->p_compiled = x->p_freed = 0;
    x->p_title = x->p_name = x->p_filename = empty;
    x->p_path = 0;
    x->p_hidenewobjects = x->p_oldlinecount = 0;
    x->p_gridsize = {15, 15};
    x->p_scale = x->p_fontscale = 1;
    x->p_inlettargetwidth = 9;
    x->p_inletscaleratio = 0.85;
    x->p_inletinset = 5;
    x->p_assoc = x->p_lastnewobject = nullptr;
    x->p_lastline = nullptr;
    // The font record is made elsewhere and may not exist. When it does, its contents are reset
    // and the record itself is kept.
    if (x->p_oldfont)
        *x->p_oldfont = {empty, -1, 0, 0};
    x->p_vismessages = nullptr;
    x->p_boxanimatetime = 200;
    x->p_presentation = x->p_freebangdone = x->p_openinpresentation = 0;
    x->p_windowflags[0] = x->p_windowflags[1] = 0;
    x->p_enablehscroll = x->p_enablevscroll = x->p_toolbarvisible = 1;
    x->p_toolbarheight = 26;
    x->p_toolbarid = x->p_defaultfocusbox = x->p_globalpatchername = x->p_sourcefilename = empty;
    t_atom v;
    // The atom is read just when jpatcher_preference reports success, so its uninitialised state
    // does not matter. The fallbacks, 12 and "Arial", match what the font queries below answer for
    // a null patcher.
    x->p_default_fontsize = jpatcher_preference(JSYM("default_fontsize"), &v) ? atom_getfloat(&v) : 12.0;
    // The stored preference may be of another type, so the atom's type is checked before its
    // symbol is taken. A number there leads to the fallback font.
    x->p_default_fontname = jpatcher_preference(JSYM("default_fontname"), &v) && v.a_type == ATOMTYPE_SYMBOL
                                ? v.a_w.w_sym
                                : JSYM("Arial");
    x->p_default_fontface = 0;
    x->p_allowmod = 0;
    x->p_gridonopen = x->p_gridsnaponopen = x->p_imprint = x->p_importing = x->p_visited = 0;
    x->p_obtrusiveerrors = nullptr;
    x->p_saveview = nullptr;
    x->p_fileversion = 1;
    x->p_tempmarks = 0;
    x->p_save_frozen_text = 1;
    x->p_bulkupdate = 0;
    x->p_dspchain = nullptr;
    x->p_dependencylist = nullptr;
    x->p_filewatcher = nullptr;
    x->p_zoomfactor = 1;
    x->p_savedundoserial = 0;
    x->p_boxdrawdefaults = {3, 0, 3, 0, 0, 0, 1, {146 / 255.0, 146 / 255.0, 146 / 255.0, 1}, {1, 1, 1, 0}};
    x->p_portcorner = 3;

    // A replaced id leaves the table with the new one's arrival.
    if (x->p_patchernumber)
        file_number(x, false);
    // The old entry has just been removed while p_patchernumber still held its key. Clearing the
    // cached symbol makes jpatcher_get_patcherid build one from the new number; kept, it would
    // name an id that is no longer filed.
    x->p_patcherid = nullptr;
    x->p_patchernumber = jpatcher_newpatchernumber();
    file_number(x, true);
}

// The patcher's id and global name leave their tables when it goes.
void jpatcher_forgetnames(t_jpatcher *x)
{
    // The empty name is not in the table, and the table itself may be gone after quit, so both are
    // ruled out before the lookup. Fields are left as they are; this is meant for a patcher that
    // is about to go.
    if (x->p_globalpatchername && x->p_globalpatchername != JSYM("") && s_globalnames) {
        t_object *held = nullptr;
        // The holder is compared as in set_globalpatchername, so a closing patcher cannot remove a
        // name that now belongs to another.
        if (hashtab_lookup(s_globalnames, x->p_globalpatchername, &held) == ERR_NONE && held == (t_object *)x)
            hashtab_chuckkey(s_globalnames, x->p_globalpatchername);
    }
    if (x->p_patchernumber)
        file_number(x, false);
}

t_jpatcher *jpatcher_frompatcherid(t_symbol *id)
{
    // Text that is not a well-formed id gives 0 and is answered without taking the lock.
    long number = id ? number_of(id) : 0;
    if (!number)
        return nullptr;
    PatcherNumbers &n = patcher_numbers();
    // The lock is held through the check as well as the lookup, so file_number cannot take the
    // entry out between the two. It is released on return, and the pointer handed back is not
    // retained.
    std::lock_guard<std::mutex> g(n.lock);
    auto it = n.patchers.find(number);
    return it != n.patchers.end() && jpatcher_ispatcher((t_object *)it->second) ? it->second : nullptr;
}

// Chooses a name but does not store it; set_globalpatchername does that afterwards. Two patchers
// asking for the same name before either is stored would get the same answer.
t_symbol *jpatcher_uniqueglobalpatchername(t_jpatcher *x, t_symbol *name)
{
    if (!name)
        return nullptr;
    for (long n = 0;; n++) {
        // The first try is the name itself, then numbered forms: with "synth" and "synth[1]"
        // taken, the result is "synth[2]". A suffix in the given name is kept, so "synth[1]" can
        // become "synth[1][1]".
        t_symbol *candidate = n ? gensym((std::string(name->s_name) + "[" + std::to_string(n) + "]").c_str()) : name;
        t_object *held = nullptr;
        // A candidate is free when nobody holds it or when x does, so a patcher may keep its own
        // name. Without a table there is nothing to collide with and the plain name is returned,
        // which also keeps the loop from running on.
        if (!s_globalnames || hashtab_lookup(s_globalnames, candidate, &held) != ERR_NONE || held == (t_object *)x)
            return candidate;
    }
}

// ---- Relations and counts.

t_jbox *jpatcher_get_box(t_jpatcher *x)
{
    return x ? x->p_box : nullptr;
}

t_jpatcher *jpatcher_getparentpatcher(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    // A patcher inside a box belongs to that box's patcher, and this answer takes precedence over
    // the associated object.
    if (x->p_box)
        return x->p_box->b_patcher;
    // The tests go from cheap to specific: the associated object must still be alive before its
    // methods are looked up, and must know the message before it is sent.
    if (x->p_assoc && object_isalive(x->p_assoc) && zgetfn(x->p_assoc, ps_parentpatcher)) {
        t_object *parent = nullptr;
        object_method(x->p_assoc, ps_parentpatcher, &parent);
        // The object may answer with something else or leave the pointer null, so the answer is
        // checked before it is used as a patcher.
        return jpatcher_ispatcher(parent) ? (t_jpatcher *)parent : nullptr;
    }
    return nullptr;
}

t_jpatcher *jpatcher_gettoppatcher(t_jpatcher *x)
{
    t_jpatcher *top = x;
    // A patcher without a parent is its own top, and null gives null. The comparison with x ends
    // the walk if the chain of parents leads back to where it began.
    for (t_jpatcher *up = jpatcher_getparentpatcher(x); up && up != x; up = jpatcher_getparentpatcher(up))
        top = up;
    return top;
}

long jpatcher_getcount(t_jpatcher *x)
{
    return x && x->p_boxes ? linklist_getsize(x->p_boxes) : 0;
}

long jpatcher_getbgcount(t_jpatcher *x)
{
    long n = 0;
    // Goes through the whole box list on each call, so the count needs no upkeep when a box moves
    // between background and foreground, but it costs time in proportion to the boxes.
    for (t_jbox *b : jpatcher_boxvector(x))
        n += b->b_background ? 1 : 0;
    return n;
}

long jpatcher_getfgcount(t_jpatcher *x)
{
    // Derived from the other two counts so that they add up: 10 boxes with 3 in the background
    // give 7. A null patcher gives 0.
    return jpatcher_getcount(x) - jpatcher_getbgcount(x);
}

t_jbox *jpatcher_getfirstobject(t_jpatcher *x)
{
    return x && x->p_boxes ? (t_jbox *)linklist_getindex(x->p_boxes, 0) : nullptr;
}

t_jbox *jpatcher_getlastobject(t_jpatcher *x)
{
    // Starting from null means that an absent or empty list gives null. jbox_get_nextobject uses
    // the same pattern, which lets a loop over the boxes end on null.
    void *last = nullptr;
    if (x && x->p_boxes)
        linklist_last(x->p_boxes, &last);
    return (t_jbox *)last;
}

t_jbox *jpatcher_getnthobject(t_jpatcher *x, long index)
{
    return x && x->p_boxes ? (t_jbox *)linklist_getindex(x->p_boxes, index) : nullptr;
}

t_jpatchline *jpatcher_getfirstline(t_jpatcher *x)
{
    return x && x->p_lines ? (t_jpatchline *)linklist_getindex(x->p_lines, 0) : nullptr;
}

t_jbox *jbox_get_nextobject(t_jbox *b)
{
    // The order followed is that of the owning patcher's box list. A box that is in no patcher has
    // no successor and gives null.
    void *next = nullptr;
    if (b && b->b_patcher && b->b_patcher->p_boxes)
        linklist_next(b->b_patcher->p_boxes, b, &next);
    return (t_jbox *)next;
}

t_object *jpatcher_get_firstview(t_jpatcher *x)
{
    return x && x->p_views ? (t_object *)linklist_getindex(x->p_views, 0) : nullptr;
}

t_object *jpatcher_get_controller(t_jpatcher *x)
{
    return x ? x->p_controller : nullptr;
}

t_symbol *jpatcher_get_name(t_jpatcher *x)
{
    return x ? x->p_name : nullptr;
}

t_symbol *jpatcher_get_title(t_jpatcher *x)
{
    return x ? x->p_title : nullptr;
}

t_symbol *jpatcher_get_filename(t_jpatcher *x)
{
    return x ? x->p_filename : nullptr;
}

short jpatcher_get_path(t_jpatcher *x)
{
    return x ? (short)x->p_path : 0;
}

t_symbol *jpatcher_get_sourcefilename(t_jpatcher *x)
{
    // Unlike the name, title and file name queries above, this one answers the empty symbol for a
    // null patcher, so its result can be read without a test.
    return x && x->p_sourcefilename ? x->p_sourcefilename : gensym("");
}

t_symbol *jpatcher_get_default_fontname(t_jpatcher *x)
{
    return x ? x->p_default_fontname : JSYM("Arial");
}

float jpatcher_get_default_fontsize(t_jpatcher *x)
{
    return x ? (float)x->p_default_fontsize : 12.0f;
}

long jpatcher_get_default_fontface(t_jpatcher *x)
{
    return x ? x->p_default_fontface : 0;
}

long jpatcher_get_imprint(t_jpatcher *x)
{
    return x ? x->p_imprint : 0;
}

t_symbol *jpatcher_get_patcherid(t_jpatcher *x)
{
    // The number is 0 until jpatcher_initdefaults has run; there is no id to give before that.
    if (!x || !x->p_patchernumber)
        return nullptr;
    // Any thread may ask: each maker gets the same symbol.
    std::atomic_ref<t_symbol *> id(x->p_patcherid);
    // The acquiring load pairs with the releasing store below, so a thread that sees the pointer
    // also sees the finished symbol. Two threads may both find null and both make it, but gensym
    // gives one symbol per text, so they store the same pointer.
    t_symbol *made = id.load(std::memory_order_acquire);
    if (!made) {
        // The text must stay in the form number_of reads back: number 12 becomes "pat-12", which
        // jpatcher_frompatcherid turns into 12 again.
        made = gensym(("pat-" + std::to_string(x->p_patchernumber)).c_str());
        id.store(made, std::memory_order_release);
    }
    return made;
}
