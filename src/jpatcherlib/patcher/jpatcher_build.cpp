// Building a patcher's content: restoring its settings from its patcher
// dictionary, pasting parameters, boxes and cords, making one box by class
// name (or a placeholder for a class that cannot be made), and making cords
// by "connect" and "fasten". While a box is made "#P" is bound to the
// patcher and the default folder is the patcher's; both come back after.
#include "jpatcherlib/patcher/jpatcher_build.h"

#include <algorithm>
#include <vector>

#include "core/kernel/seams/window_seam.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/dictionary_runtime.h"
#include "core/kernel/containers/object_attr.h"
#include "core/files/paths/path.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/object_runtime.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/parameter_seam.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

long g_jpatcher_loaddepth = 0;

namespace {

t_symbol *sym(const char *text)
{
    return gensym(text);
}

// Applies the entry to the attribute of the same name, only when present.
void apply_present(t_jpatcher *x, t_dictionary *d, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, sym(key), &ac, &av) == ERR_NONE)
        object_attr_setvalueof((t_object *)x, sym(key), ac, av);
}

void restore_fontsize(t_jpatcher *x, t_dictionary *d)
{
    t_atom a;
    if (dictionary_getatom(d, JSYM("default_fontsize"), &a) != ERR_NONE)
        return;
    if (x->p_fileversion > 0) {
        apply_present(x, d, "default_fontsize");
        return;
    }
    if (a.a_type != ATOMTYPE_LONG && a.a_type != ATOMTYPE_FLOAT)
        return;
    x->p_default_fontsize = jpatcher_convertfontsize(x->p_default_fontname, atom_getfloat(&a));
}

// "openrect" places or sizes the window when its values are nonzero.
void apply_openrect(t_jpatcher *x)
{
    const t_rect &o = x->p_openrect;
    if (o.x != 0 && o.y != 0) {
        x->p_defrect.x = o.x;
        x->p_defrect.y = o.y;
    }
    if (o.width != 0 && o.height != 0) {
        x->p_defrect.width = o.width;
        x->p_defrect.height = o.height;
    }
}

// The file the dictionary came from, else the one the extension names.
void restore_file(t_jpatcher *x, t_dictionary *d)
{
    t_symbol *name = nullptr;
    t_atom_long vol = 0;
    t_object *stored = nullptr;
    if (dictionary_getsym(d, ps_filename, &name) != ERR_NONE || name == JSYM("")) {
        name = nullptr;
        if (object_obex_lookup(x, ps_filename, &stored) == ERR_NONE && stored)
            name = (t_symbol *)stored;
    }
    if (dictionary_getlong(d, JSYM("vol"), &vol) != ERR_NONE &&
        object_obex_lookup(x, JSYM("vol"), &stored) == ERR_NONE)
        vol = (t_atom_long)(t_ptr_int)stored;
    x->p_path = (int32_t)vol;
    if (name && vol) {
        x->p_filename = name;
        jpatcher_patchernotify(x, ps_filepath);
    }
}

void restore_parameters(t_jpatcher *x, t_dictionary *d)
{
    t_object *stored = nullptr;
    if (dictionary_getdictionary(d, JSYM("parameters"), &stored) != ERR_NONE || !stored)
        return;
    t_dictionary *copy = dictionary_clone((t_dictionary *)stored);
    if (!copy)
        return;
    long nargs = 0;
    t_atom *args = nullptr;
    if (object_attr_get((t_object *)x, JSYM("arguments")) &&
        object_attr_getvalueof((t_object *)x, JSYM("arguments"), &nargs, &args) == ERR_NONE && nargs > 0) {
        long nkeys = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(copy, &nkeys, &keys);
        for (long i = 0; i < nkeys; i++)
            dictionary_replaceargs(copy, keys[i], nargs, args, '#', 0, nullptr, nullptr);
        dictionary_freekeys(copy, nkeys, keys);
    }
    sysmem_freeptr(args);
    if (auto hub_for = parameter_seam().hub_for_patcher) {
        if (t_object *hub = hub_for((t_object *)jpatcher_gettoppatcher(x), 1))
            object_method(hub, JSYM("restorefromdictionary"), copy);
    }
    object_free(copy);
}

// Moves a new box by the paste offset (a load has none: its boxes are not
// looked up for it).
void offset_object(t_jpatcher *x, t_object *o)
{
    if (x->p_pasteoffset.x == 0 && x->p_pasteoffset.y == 0)
        return;
    if (t_jbox *b = o ? jpatcher_getjboxfromobj(x, o) : nullptr)
        jpatcher_offsetobject(x, b);
}

// The box's entries whose placeholders its construction replaced get their
// stored values back, so that the dictionary keeps what was typed.
void restore_replaced(t_dictionary *box)
{
    t_object *replaced = nullptr;
    if (dictionary_getdictionary(box, JSYM("replaced_args"), &replaced) != ERR_NONE || !replaced)
        return;
    auto *r = (t_dictionary *)replaced;
    long nkeys = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(r, &nkeys, &keys);
    for (long i = 0; i < nkeys; i++) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(r, keys[i], &ac, &av) == ERR_NONE)
            dictionary_appendatoms(box, keys[i], ac, av);
    }
    dictionary_freekeys(r, nkeys, keys);
    dictionary_deleteentry(box, JSYM("replaced_args"));
}

t_object *make_from_class(t_jpatcher *x, t_class *c, t_dictionary *box)
{
    t_atom av[2];
    if (c->c_flags & CLASS_FLAG_NEWDICTIONARY) {
        dictionary_appendobject_flags(box, jpatcher_sym_poundp(), (t_object *)x, DICTIONARY_ENTRY_REFERENCE);
        atom_setobj(av, box);
        // c is the class its name finds: it is not looked up again.
        auto *o = (t_object *)object_new_typed_ofclass(c, c->c_sym, 1, av, 0);
        dictionary_deleteentry(box, jpatcher_sym_poundp());
        restore_replaced(box);
        return o;
    }
    atom_setobj(av, x);
    atom_setobj(av + 1, box);
    return (t_object *)object_new_typed_ofclass(c, c->c_sym, 2, av, 0);
}

// One box from the box's own dictionary; the result code of "newobject".
t_err newobject_frombox(t_jpatcher *x, t_dictionary *box, t_object **made)
{
    t_symbol *classname = nullptr;
    if (dictionary_getsym(box, ps_zunclass, &classname) != ERR_NONE || !classname || classname == JSYM(""))
        return ERR_GENERIC;
    t_class *c = class_findbyname_casefree(JSYM("box"), classname);
    if (c && (*made = make_from_class(x, c, box))) {
        offset_object(x, *made);
        return ERR_NONE;
    }
    long ac = 0;
    t_atom *av = nullptr;
    if (!dictionary_hasentry(box, ps_patching_rect) &&
        dictionary_getatoms(box, ps_patching_position, &ac, &av) == ERR_NONE && ac >= 2) {
        t_atom rect[4] = {av[0], av[1]};
        atom_setlong(rect + 2, 100);
        atom_setlong(rect + 3, 20);
        dictionary_appendatoms(box, ps_patching_rect, 4, rect);
    }
    *made = (t_object *)jpatcher_makejuibogus(x, classname, box);
    offset_object(x, *made);
    return ERR_NONE;
}

// One box from a box dictionary: the one under "box", else the whole.
t_err newobject_fromdictionary(t_jpatcher *x, t_dictionary *outer, t_object **made)
{
    t_object *inner = nullptr;
    t_dictionary *box = dictionary_getdictionary(outer, ps_box, &inner) == ERR_NONE && inner
                            ? (t_dictionary *)inner
                            : outer;
    return newobject_frombox(x, box, made);
}

// A box index into the box list, or the box itself.
bool connect_box(t_jpatcher *x, const t_atom *a, t_jbox **box)
{
    if (a->a_type == ATOMTYPE_LONG) {
        *box = jpatcher_getnthobject(x, atom_getlong(a));
        return true;
    }
    if (a->a_type == ATOMTYPE_OBJECT) {
        *box = (t_jbox *)a->a_w.w_obj;
        return true;
    }
    return false;
}

// Patchers nest far less deep than this; it only bounds the walk.
constexpr long k_max_patcher_depth = 4096;

// The patcher around this one. One being built has no box yet to tell it:
// the patcher that was being built when it was made stands in.
t_jpatcher *enclosing(t_jpatcher *x)
{
    if (t_jpatcher *parent = jpatcher_getparentpatcher(x))
        return parent;
    t_object *maker = x->p_parentpatcher;
    return maker != (t_object *)x && jpatcher_ispatcher(maker) ? (t_jpatcher *)maker : nullptr;
}

// The folder a patcher's boxes look in first: the file of the patcher or of
// the nearest patcher around it, so that a name is found the same way from
// any depth of a document. 0 (the default folder stays) inside patchers
// without a file; the application folder for a top-level patcher without
// one.
short box_folder(t_jpatcher *x)
{
    t_jpatcher *p = x;
    for (long depth = 0; p && depth < k_max_patcher_depth; depth++, p = enclosing(p))
        if (p->p_path)
            return (short)p->p_path;
    return enclosing(x) ? 0 : path_getapppath();
}

// Makes a box as "newobject" does: with "#P" bound to the patcher and the
// default folder the patcher's while make runs; the box made is the
// patcher's newest, handed back in rv when there is one.
template <typename Make> t_err making_box_in(t_jpatcher *x, t_atom *rv, Make &&make)
{
    t_symbol *poundp = jpatcher_sym_poundp();
    t_object *saved = poundp->s_thing;
    poundp->s_thing = (t_object *)x;
    short savedpath = path_getdefault();
    path_setdefault(box_folder(x), 0);

    t_object *made = nullptr;
    t_err result = make(&made);
    if (rv) {
        atom_setobj(rv, made);
        x->p_lastnewobject = made;
        if (made && x->p_newobjects)
            jpatcher_appendnewobject(x, (t_jbox *)made);
        if (made && x->p_hidenewobjects)
            jbox_set_hidden(jpatcher_getjboxfromobj(x, made), 1);
    }
    poundp->s_thing = saved;
    path_setdefault(savedpath, 0);
    return result;
}

} // namespace

void jpatcher_fromdictionary(t_jpatcher *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    jpatcher_initdefaults(x);
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, JSYM("arguments"), &ac, &av) == ERR_NONE &&
        object_addattr_atoms((t_object *)x, "arguments", JSYM("atom"), 0, ac, av) == ERR_NONE)
        object_attr_setinvisible((t_object *)x, JSYM("arguments"), 1);
    x->p_fileversion = 0;
    t_atom_long version = 0;
    if (dictionary_getlong(d, JSYM("fileversion"), &version) == ERR_NONE)
        x->p_fileversion = version;
    for (const char *key : {"rect", "defrect", "openrect", "bgcolor", "default_fontname", "default_fontface"})
        apply_present(x, d, key);
    restore_fontsize(x, d);
    for (const char *key : {"bglocked", "boxanimatetime", "openinpresentation", "globalpatchername", "toolbarid",
                            "toolbarheight", "gridonopen", "gridsnaponopen", "toolbarvisible", "enablehscroll",
                            "enablevscroll", "defaultfocusbox", "imprint", "devicewidth"})
        apply_present(x, d, key);
    jpatcher_restoredependencies(x, d);
    if (dictionary_getatoms(d, ps_gridsize, &ac, &av) == ERR_NONE && ac == 2)
        x->p_gridsize = {(float)atom_getfloat(av), (float)atom_getfloat(av + 1)};
    t_symbol *name = nullptr;
    if (dictionary_getsym(d, ps_name, &name) == ERR_NONE && name)
        x->p_name = name;
    apply_present(x, d, "title");
    apply_openrect(x);
    if (t_object *view = jpatcher_get_firstview(x)) {
        if (auto setrect = window_seam().view_setrect)
            setrect(view, &x->p_defrect);
    }
    restore_file(x, d);
    jpatcher_pastefromdictionary(x, d);
    x->p_fileversion = 1;
}

t_err jpatcher_pastefromdictionary(t_jpatcher *x, t_dictionary *d)
{
    if (!x || !d)
        return ERR_NONE;
    bool started = !x->p_namechanges;
    if (started)
        jpatcher_beginlognamechanges(x);
    t_object *inner = nullptr;
    t_dictionary *content = dictionary_getdictionary(d, ps_patcher, &inner) == ERR_NONE && inner
                                ? (t_dictionary *)inner
                                : d;
    restore_parameters(x, content);
    // Element by element: in a document read once, each box and cord lets
    // go of its dictionary as soon as it is made, so that a large document
    // is never held whole beside what it built.
    static t_symbol *const boxes_key = gensym("boxes");
    static t_symbol *const lines_key = gensym("lines");
    const long boxes = dictionary_elementcount(content, boxes_key);
    const long lines = dictionary_elementcount(content, lines_key);
    jpatcher_index_reserve(x, (size_t)boxes, (size_t)lines);
    // An element of the document's own is read where it is: only its box
    // or cord dictionary is made an object.
    for (long i = 0; i < boxes; i++) {
        if (t_dictionary *box = dictionary_elemententry(content, boxes_key, i, ps_box)) {
            t_atom result;
            making_box_in(x, &result, [&](t_object **made) { return newobject_frombox(x, box, made); });
        } else if (t_dictionary *element = dictionary_elementdictionary(content, boxes_key, i)) {
            t_atom arg, result;
            atom_setobj(&arg, element);
            jpatcher_newobject(x, ps_newobject, 1, &arg, &result);
        }
        dictionary_elementdone(content, boxes_key, i);
    }
    static t_symbol *const patchline_key = gensym("patchline");
    // The cord class, once the first cord has found it, serves every other.
    t_class *cord_class = nullptr;
    for (long i = 0; i < lines; i++) {
        auto *cord = (t_object *)dictionary_elemententry(content, lines_key, i, patchline_key);
        t_dictionary *element = cord ? nullptr : dictionary_elementdictionary(content, lines_key, i);
        if (cord || (element && dictionary_getdictionary(element, patchline_key, &cord) == ERR_NONE && cord)) {
            t_atom av[2];
            atom_setobj(av, x);
            atom_setobj(av + 1, cord);
            if (cord_class) {
                object_new_typed_ofclass(cord_class, ps_jpatchline, 2, av, 0);
            } else {
                object_new_typed(JSYM("nobox"), ps_jpatchline, 2, av);
                cord_class = class_getifloaded(JSYM("nobox"), ps_jpatchline);
            }
        }
        dictionary_elementdone(content, lines_key, i);
    }
    if (started)
        jpatcher_endlognamechanges(x);
    return ERR_NONE;
}

t_err jpatcher_newobject(t_jpatcher *x, t_symbol *, long argc, t_atom *argv, t_atom *rv)
{
    if (!x)
        return ERR_GENERIC;
    return making_box_in(x, rv, [&](t_object **made) -> t_err {
        if (argc >= 1 && argv && atomisdictionary(argv))
            return newobject_fromdictionary(x, (t_dictionary *)argv->a_w.w_obj, made);
        if (argc >= 1 && argv && argv->a_type == ATOMTYPE_SYMBOL) {
            *made = (t_object *)typedmess((t_object *)x, argv->a_w.w_sym, argc, argv);
            return *made ? ERR_NONE : ERR_GENERIC;
        }
        return ERR_GENERIC;
    });
}

t_err jpatcher_newpatchline(t_jpatcher *x, t_symbol *, long argc, t_atom *argv, t_atom *rv)
{
    t_object *made = nullptr;
    t_object *cord = nullptr;
    if (x && argc >= 1 && argv && atomisdictionary(argv) &&
        dictionary_getdictionary((t_dictionary *)argv->a_w.w_obj, JSYM("patchline"), &cord) == ERR_NONE && cord) {
        t_atom av[2];
        atom_setobj(av, x);
        atom_setobj(av + 1, cord);
        made = (t_object *)object_new_typed(JSYM("nobox"), ps_jpatchline, 2, av);
    }
    if (rv)
        atom_setobj(rv, made);
    return ERR_NONE;
}

t_err jpatcher_connectobj(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum, long color,
                          long hidden)
{
    if (!x || !src || !dst || jpatcher_getpatchline(x, src, outletnum, dst, inletnum))
        return ERR_GENERIC;
    t_atom av[5];
    atom_setobj(av, x);
    atom_setobj(av + 1, src);
    atom_setlong(av + 2, (t_atom_long)outletnum);
    atom_setobj(av + 3, dst);
    atom_setlong(av + 4, (t_atom_long)inletnum);
    auto *l = (t_jpatchline *)object_new_typed(JSYM("nobox"), ps_jpatchline, 5, av);
    x->p_lastline = l;
    if (!l)
        return ERR_GENERIC;
    if (color) {
        t_jrgba c;
        set_jrgba_from_boxcolor_index(color - 1, &c);
        jpatchline_set_color(l, &c);
    }
    if (hidden)
        jpatchline_set_hidden(l, 1);
    return ERR_NONE;
}

t_err jpatcher_connect(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return ERR_GENERIC;
    t_jbox *src = nullptr, *dst = nullptr;
    bool valid = argc >= 4 && argc <= 5 && argv && connect_box(x, argv, &src) && connect_box(x, argv + 2, &dst) &&
                 argv[1].a_type == ATOMTYPE_LONG && argv[3].a_type == ATOMTYPE_LONG &&
                 (argc == 4 || argv[4].a_type == ATOMTYPE_LONG);
    if (!valid) {
        zun::error("patcher: connect: invalid arguments");
        return ERR_GENERIC;
    }
    long color = 0, hidden = x->p_hidenewobjects;
    if (argc == 5) {
        long n = atom_getlong(argv + 4);
        color = n < 0 ? 0 : n;
        hidden = n < 0 ? 1 : 0;
    }
    return jpatcher_connectobj(x, src, atom_getlong(argv + 1), dst, atom_getlong(argv + 3), color, hidden);
}

t_err jpatcher_fasten(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    if (!x)
        return ERR_GENERIC;
    x->p_lastline = nullptr;
    t_err result = jpatcher_connect(x, s, std::min(argc, 4L), argv);
    long rest = argc - 4;
    if (!x->p_lastline || rest <= 0)
        return result;
    if (rest % 2)
        rest--;
    std::vector<t_atom> points((size_t)rest);
    for (long i = 0; i < rest; i++)
        atom_setfloat(&points[(size_t)i], (double)atom_getlong(argv + 4 + i));
    object_attr_setvalueof((t_object *)x->p_lastline, ps_midpoints, rest, points.data());
    return result;
}

long jpatcher_findline(t_jpatchline *l, t_atom *av)
{
    if (!l || !av)
        return 0;
    return l->pl_box1 == (t_jbox *)atom_getobj(av) && l->pl_outletnum == atom_getlong(av + 1) &&
           l->pl_box2 == (t_jbox *)atom_getobj(av + 2) && l->pl_inletnum == atom_getlong(av + 3);
}

t_jbox *jpatcher_makejuibogus(t_jpatcher *x, t_symbol *classname, t_dictionary *d)
{
    t_dictionary *copy = d ? dictionary_clone(d) : dictionary_new();
    if (!copy)
        return nullptr;
    dictionary_appendobject_flags(copy, jpatcher_sym_poundp(), (t_object *)x, DICTIONARY_ENTRY_REFERENCE);
    dictionary_appendsym(copy, JSYM("realclass"), classname);
    t_atom arg;
    atom_setobj(&arg, copy);
    auto *b = (t_jbox *)object_new_typed(JSYM("box"), JSYM("juibogus"), 1, &arg);
    object_free(copy);
    if (!b)
        return nullptr;
    b->b_bogus = 1;
    object_error((t_object *)b, "%s: no such object", classname ? classname->s_name : "");
    return b;
}
