// The cords around a set of boxes, cords bagged as wrapped dictionaries and
// made again, the cords of one port freed, and boxes replaced by a box made
// from a dictionary in their place. Copying, undo records, scripting and
// the inlet and outlet boxes call these.
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/file/jpatcher_marks.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

// The cords whose ends are marked boxes: both ends (fully) or at least one.
t_err connected_lines(t_jpatcher *x, long argc, t_atom *argv, long *count, t_atom **lines, bool fully)
{
    // Both outputs are reset before the work begins, so a caller sees a count of 0 and a null
    // array on later failures. Finding no cords is a success with the same empty outputs.
    if (!count || !lines)
        return ERR_GENERIC;
    *count = 0;
    *lines = nullptr;
    if (!x)
        return ERR_GENERIC;
    jpatcher_box_pushtemp(x);
    jpatcher_box_cleartemp(x);
    jpatcher_box_marktemp(x, argc, argv);
    std::vector<t_jpatchline *> picked;
    for (t_jpatchline *l : jpatcher_linevector(x)) {
        bool src = jpatcher_box_checktemp(x, l->pl_box1) != 0;
        bool dst = jpatcher_box_checktemp(x, l->pl_box2) != 0;
        // With boxes A and B given and cords A to B and B to C, the full test picks the first cord
        // and the other test picks both.
        if (fully ? (src && dst) : (src || dst))
            picked.push_back(l);
    }
    jpatcher_box_poptemp(x);
    if (picked.empty())
        return ERR_NONE;
    *lines = (t_atom *)sysmem_newptrclear((long)(picked.size() * sizeof(t_atom)));
    if (!*lines)
        return ERR_GENERIC;
    // The atoms point at the patcher's live cords. The caller frees the array, not the cords in
    // it.
    for (size_t i = 0; i < picked.size(); i++)
        atom_setobj(*lines + i, picked[i]);
    *count = (long)picked.size();
    return ERR_NONE;
}

// Frees the dictionaries made by jpatcher_linestodictionaries and then their array; slots it left
// empty are skipped.
void free_wrapped(long count, t_atom *atoms)
{
    for (long i = 0; atoms && i < count; i++)
        if (atoms[i].a_type == ATOMTYPE_OBJECT && atoms[i].a_w.w_obj)
            object_free(atoms[i].a_w.w_obj);
    sysmem_freeptr(atoms);
}

void set_rect(t_dictionary *d, t_symbol *key, double x, double y, double w, double h)
{
    double v[4] = {x, y, w, h};
    t_atom av[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(av + i, v[i]);
    dictionary_deleteentry(d, key);
    dictionary_appendatoms(d, key, 4, av);
}

// Writes a place without a size, for a description that gives no usable width and height.
void set_position(t_dictionary *d, t_symbol *key, double x, double y)
{
    t_atom av[2];
    atom_setfloat(av, x);
    atom_setfloat(av + 1, y);
    dictionary_deleteentry(d, key);
    dictionary_appendatoms(d, key, 2, av);
}

// The width and height of a rectangle entry; 0 by 0 when absent.
void rect_size(t_dictionary *d, t_symbol *key, double *w, double *h)
{
    long ac = 0;
    t_atom *av = nullptr;
    *w = *h = 0;
    // These atoms belong to the dictionary and must not be freed, unlike the attribute values read
    // in keep_attribute.
    if (dictionary_getatoms(d, key, &ac, &av) == ERR_NONE && ac >= 4) {
        *w = atom_getfloat(av + 2);
        *h = atom_getfloat(av + 3);
    }
}

// Copies an attribute of the old box into the description (texts only when
// not empty).
void keep_attribute(t_dictionary *desc, t_jbox *old, const char *name, bool only_text)
{
    t_symbol *key = gensym(name);
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof((t_object *)old, key, &ac, &av) != ERR_NONE || ac < 1 || !av) {
        sysmem_freeptr(av);
        return;
    }
    // An empty text in the old box leaves the description's own annotation or hint in place when
    // only_text is set. Numbers never count as empty.
    bool empty = av->a_type == ATOMTYPE_SYMBOL && (!av->a_w.w_sym || !*av->a_w.w_sym->s_name);
    if (!(only_text && empty)) {
        dictionary_deleteentry(desc, key);
        dictionary_appendatoms(desc, key, ac, av);
    }
    sysmem_freeptr(av);
}

// Rewrites the description for one old box, removes that box and pastes the description in its
// place. desc lies inside outer, so edits to it reach the paste. The same dictionaries serve every
// box being replaced, which is why the id, rectangle, presentation and order entries are deleted
// before they are set again.
void replace_one(t_jpatcher *x, t_jbox *old, t_dictionary *outer, t_dictionary *desc, bool keep, double pw,
                 double ph, double qw, double qh)
{
    // The cords to make again once the new box holds the old one's id.
    long ncords = 0;
    t_atom *cords = nullptr;
    t_atom self;
    atom_setobj(&self, old);
    t_atom *wrapped = nullptr;
    connected_lines(x, 1, &self, &ncords, &cords, false);
    if (ncords)
        jpatcher_linestodictionaries(x, ncords, cords, &wrapped);
    sysmem_freeptr(cords);

    // Everything needed from the old box is read before jpatcher_remove below; the pointer must
    // not be used after that call.
    t_rect prect = old->b_patching_rect;
    t_rect qrect = old->b_presentation_rect;
    bool presented = old->b_presentation != 0;
    t_jbox *next = jbox_get_nextobject(old);

    dictionary_deleteentry(desc, ps_id);
    dictionary_appendsym(desc, ps_id, old->b_id);
    if (keep) {
        keep_attribute(desc, old, "varname", false);
        keep_attribute(desc, old, "annotation", true);
        keep_attribute(desc, old, "hint", true);
        keep_attribute(desc, old, "background", false);
        keep_attribute(desc, old, "hidden", false);
        keep_attribute(desc, old, "ignoreclick", false);
    }
    // A size with either side 0 counts as missing, and just the position is given. An 80 by 22
    // description replacing a box at 30, 40 gets the rectangle 30 40 80 22.
    if (pw == 0 || ph == 0) {
        dictionary_deleteentry(desc, ps_patching_rect);
        set_position(desc, JSYM("patching_position"), prect.x, prect.y);
    } else {
        set_rect(desc, ps_patching_rect, prect.x, prect.y, pw, ph);
    }
    if (presented) {
        double w = qw, h = qh;
        // The presentation size falls back to the patching size as a pair: 0 by 22 here with 80 by
        // 22 there gives 80 by 22. If that is missing too, the position alone is set.
        if (w == 0 || h == 0) {
            w = pw;
            h = ph;
        }
        if (w == 0 || h == 0) {
            dictionary_deleteentry(desc, ps_presentation_rect);
            set_position(desc, JSYM("presentation_position"), qrect.x, qrect.y);
        } else {
            set_rect(desc, ps_presentation_rect, qrect.x, qrect.y, w, h);
        }
        dictionary_deleteentry(desc, ps_presentation);
        dictionary_appendlong(desc, ps_presentation, 1);
    } else {
        // An old box outside the presentation must not enter it through entries the description
        // brought along or an earlier replacement left.
        dictionary_deleteentry(desc, ps_presentation);
        dictionary_deleteentry(desc, ps_presentation_rect);
    }
    dictionary_deleteentry(desc, JSYM("orderbefore"));
    dictionary_deleteentry(desc, JSYM("orderfront"));
    // Keeps the place in the stacking order: the new box goes before the old one's successor in
    // the list, or to the front when it had none.
    if (next)
        dictionary_appendsym(desc, JSYM("orderbefore"), next->b_id);
    else
        dictionary_appendlong(desc, JSYM("orderfront"), 1);

    t_atom gone;
    atom_setobj(&gone, old);
    jpatcher_remove(x, nullptr, 1, &gone);

    // The dictionary holds the wrapped cords only while it is pasted: they
    // stay the caller's to free.
    dictionary_deleteentry(outer, JSYM("lines"));
    if (wrapped) {
        std::vector<t_atom> live;
        // Cords that could not be wrapped left untyped slots, which are not pasted.
        for (long i = 0; i < ncords; i++)
            if (wrapped[i].a_type == ATOMTYPE_OBJECT)
                live.push_back(wrapped[i]);
        dictionary_appendatoms_flags(outer, JSYM("lines"), (long)live.size(), live.data(),
                                     DICTIONARY_ENTRY_REFERENCE);
    }
    jpatcher_pastefromdictionary(x, outer);
    // The entry goes before the cords are freed, or the caller's dictionary would keep pointers to
    // freed ones.
    dictionary_deleteentry(outer, JSYM("lines"));
    free_wrapped(ncords, wrapped);
}

} // namespace

t_err jpatcher_getfullyconnectedlines(t_jpatcher *x, long argc, t_atom *argv, long *count, t_atom **lines)
{
    return connected_lines(x, argc, argv, count, lines, true);
}

t_err jpatcher_getsemiconnectedlines(t_jpatcher *x, long argc, t_atom *argv, long *count, t_atom **lines)
{
    return connected_lines(x, argc, argv, count, lines, false);
}

t_err jpatcher_linestodictionaries(t_jpatcher *x, long argc, t_atom *argv, t_atom **out)
{
    if (out)
        *out = nullptr;
    if (!x || !argv || !out || argc <= 0)
        return ERR_GENERIC;
    // Results keep the positions of their inputs. The zeroed array makes an input that is not a
    // cord, or cannot be wrapped, an empty slot rather than an error.
    auto *atoms = (t_atom *)sysmem_newptrclear((long)(argc * sizeof(t_atom)));
    if (!atoms)
        return ERR_GENERIC;
    for (long i = 0; i < argc; i++) {
        if (argv[i].a_type != ATOMTYPE_OBJECT)
            continue;
        t_object *o = jpatcher_objectformoniker(x, argv[i].a_w.w_obj);
        if (o && object_classname(o) == ps_jpatchline)
            if (t_dictionary *d = jpatcher_wrapobject(o, JSYM("patchline")))
                atom_setobj(atoms + i, d);
    }
    *out = atoms;
    return ERR_NONE;
}

t_err jpatcher_baglines(t_jpatcher *x, t_jbox *b, long *count, t_atom **lines)
{
    if (!count || !lines)
        return ERR_GENERIC;
    *count = 0;
    *lines = nullptr;
    t_atom self;
    atom_setobj(&self, b);
    long n = 0;
    t_atom *cords = nullptr;
    t_err err = connected_lines(x, 1, &self, &n, &cords, false);
    // Without cords this is a success with nothing to free, and the outputs stay at 0 and null.
    if (err || !n)
        return err;
    err = jpatcher_linestodictionaries(x, n, cords, lines);
    sysmem_freeptr(cords);
    // The count includes empty slots. The caller owns both the array and the dictionaries in it.
    if (err == ERR_NONE)
        *count = n;
    return err;
}

t_err jpatcher_restorelines(t_jpatcher *x, long argc, t_atom *argv)
{
    if (!x || argc <= 0 || !argv)
        return ERR_GENERIC;
    for (long i = 0; i < argc; i++) {
        // Empty slots are passed over, so an array from jpatcher_baglines can be handed in as it
        // is.
        if (!atomisdictionary(argv + i))
            continue;
        t_atom made;
        jpatcher_newpatchline(x, nullptr, 1, argv + i, &made);
    }
    return ERR_NONE;
}

t_err jpatcher_freelinesconnectedto(t_jpatcher *x, t_jbox *b, long freeport, void *port)
{
    if (!x)
        return ERR_GENERIC;
    for (t_jpatchline *l : jpatcher_linevector(x))
        if (port && (l->pl_outlet == port || l->pl_inlet == port))
            object_free(l);
    if (freeport && port && b) {
        // The port goes after its cords, which point at it. The box and its remaining cords are
        // brought up to date next, and the notifications come last so that listeners find the
        // finished state.
        object_free(port);
        jbox_io(b);
        jpatcher_updateconnectedlines(x, b);
        jpatcher_boxnotify(x, b, JSYM("inletoutlet"));
        jpatcher_boxnotify(x, b, ps_redraw);
    }
    return ERR_NONE;
}

t_err jpatcher_replace(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 2 || !argv || !atom_getobj(argv))
        return ERR_GENERIC;
    auto *outer = (t_dictionary *)atom_getobj(argv);
    long first = 1;
    long keep = 0;
    // A long right after the dictionary is read as the keep flag, never as a box id; the boxes
    // then start at the third argument.
    if (argv[1].a_type == ATOMTYPE_LONG) {
        keep = (long)atom_getlong(argv + 1);
        first = 2;
    }
    long nboxes = 0;
    t_atom *boxes = nullptr;
    t_err err = dictionary_getatoms(outer, JSYM("boxes"), &nboxes, &boxes);
    if (err)
        return err;
    // The first entry of "boxes" is the description used for every replacement; further entries
    // are not looked at here.
    if (nboxes < 1 || !atomisdictionary(boxes))
        return ERR_GENERIC;
    t_object *descobj = nullptr;
    err = dictionary_getdictionary((t_dictionary *)boxes->a_w.w_obj, ps_box, &descobj);
    if (err || !descobj)
        return err ? err : ERR_GENERIC;
    auto *desc = (t_dictionary *)descobj;
    double pw, ph, qw, qh;
    // The sizes are read once, before the loop, because replace_one changes these entries. After a
    // box outside the presentation is replaced, for example, the presentation rectangle is gone,
    // yet the next box may need its size.
    rect_size(desc, ps_patching_rect, &pw, &ph);
    rect_size(desc, ps_presentation_rect, &qw, &qh);
    for (long i = first; i < argc; i++) {
        t_object *o = jpatcher_boxfromatom(x, argv + i);
        t_jbox *old = o ? jpatcher_getjboxfromobj(x, o) : nullptr;
        // Atoms that lead to no box, or to a box of another patcher, are skipped without an error.
        if (old && old->b_patcher == x)
            replace_one(x, old, outer, desc, keep != 0, pw, ph, qw, qh);
    }
    return ERR_NONE;
}
