// The edit controller's commands on boxes and cords that exist: geometry,
// alignment, drawing order, attributes, cord shapes and connections, and the
// patcher's file dependencies. Each handler opens a transaction, records
// what restores the old state, makes the change and closes the transaction;
// each public function packs its plain arguments into the handler's atoms.
#include "jpatchercontroller_internal.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/containers/class_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_accessors.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_build.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"

namespace {

using Handler = long (*)(t_jpatchercontroller *, t_symbol *, long, t_atom *);

// These small builders start from a zeroed atom and return it by value, so a caller can list them
// inside a braced vector of atoms.
t_atom sym_atom(t_symbol *s)
{
    t_atom a{};
    atom_setsym(&a, s);
    return a;
}

t_atom long_atom(t_atom_long v)
{
    t_atom a{};
    atom_setlong(&a, v);
    return a;
}

t_atom float_atom(double v)
{
    t_atom a{};
    atom_setfloat(&a, v);
    return a;
}

t_atom obj_atom(void *o)
{
    t_atom a{};
    atom_setobj(&a, o);
    return a;
}

// Coordinates may arrive as whole numbers or as floats, and the handlers read either through
// atom_getfloat. A symbol in a number's place fails this test, and the message is refused before a
// transaction opens.
bool is_number(const t_atom *a)
{
    long t = atom_gettype(a);
    return t == ATOMTYPE_LONG || t == ATOMTYPE_FLOAT;
}

// Builds the atoms "head..., boxes..." and calls the handler with them.
long call(Handler h, t_jpatchercontroller *x, t_symbol *message, std::vector<t_atom> head, long argc, t_atom *argv)
{
    // The head was passed by value, so appending here leaves the caller's vector alone. The atoms
    // live only until the handler returns. A null or empty box list leaves just the head, which is
    // how handlers that take no box list are called.
    if (argv && argc > 0)
        head.insert(head.end(), argv, argv + argc);
    return h(x, message, (long)head.size(), head.data());
}

// Passing a null box is allowed, and so is an outlet number for which the box has no outlet: both
// do nothing. Cord changes call this for the source end only, because it is the outlet whose set
// of connections has changed.
void tell_outlet(t_jbox *box, long outletnum)
{
    if (auto *o = box ? (t_outlet *)jbox_getoutlet(box, outletnum) : nullptr)
        outlet_notify(o);
}

// ---- Geometry.

// "moveboxes" and "sizeboxes": the rectangles are recorded only at the first
// move of an enclosing transaction, so that one step undoes a whole drag.
long move_or_size(t_jpatchercontroller *x, t_symbol *s, long argc, t_atom *argv, t_symbol *key,
                  long (*change)(t_jpatcher *, t_symbol *, long, t_atom *))
{
    // The message is a rectangle name, two amounts and then at least one box, which makes four
    // atoms the minimum and puts the boxes at argv + 3.
    if (!x || argc < 4 || atom_gettype(argv) != ATOMTYPE_SYMBOL || !is_number(argv + 1) || !is_number(argv + 2))
        return -1;
    // The enclosing transaction must be looked up before this function opens its own, because
    // afterwards the innermost one would be the new, empty group and every step of a drag would be
    // recorded.
    t_jundo_commandgroup *outer = jpatchercontroller_toptransaction(x);
    // With no enclosing transaction, each call records and becomes its own undo step. Inside one,
    // only a call that finds it still empty records. A caller whose transaction already holds
    // other commands must therefore have recorded the rectangles itself.
    bool record = !outer || jundo_commandgroup_numcommands(outer) == 0;
    JpcTransaction t(x, key, JpcTransaction::LOCALIZED);
    // The old rectangles have to be read before the patcher applies the change below.
    if (record)
        jpatchercontroller_dosaveboxrects(x, t.group(), atom_getsym(argv), argc - 3, argv + 3);
    // The patcher's function takes the same atoms as this message, so they are passed on
    // untouched, rectangle name and amounts included.
    change(x->c_patcher, s, argc, argv);
    return t.close();
}

long jpatchercontroller_moveboxes_imp(t_jpatchercontroller *x, t_symbol *s, long argc, t_atom *argv)
{
    // Symbols are unique per name, so the lookup is done once and kept. The same pattern is used
    // below wherever a transaction's key is fixed.
    static t_symbol *const move = gensym("move");
    return move_or_size(x, s, argc, argv, move, jpatcher_moveboxes);
}

long jpatchercontroller_sizeboxes_imp(t_jpatchercontroller *x, t_symbol *s, long argc, t_atom *argv)
{
    static t_symbol *const size = gensym("size");
    return move_or_size(x, s, argc, argv, size, jpatcher_sizeboxes);
}

// The atoms are the rectangle's name, the record flag, the box, then x, y, width and height: seven
// in all. The box sits at argv + 2 so that the same atom can be handed on to the recording call.
// Undo commands for geometry come back through this handler, with the rectangle to restore.
long jpatchercontroller_setboxrect_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 7 || atom_gettype(argv) != ATOMTYPE_SYMBOL)
        return -1;
    t_object *b = jpatchercontroller_boxfromatom(x, argv + 2);
    t_rect r = {atom_getfloat(argv + 3), atom_getfloat(argv + 4), atom_getfloat(argv + 5), atom_getfloat(argv + 6)};
    // With a record flag of 0 the rectangle is set directly and no transaction is opened, so the
    // change leaves no undo step. A box that cannot be found, or a cord, is passed over and the
    // result is still 0.
    if (!atom_getlong(argv + 1)) {
        if (b && !jpc_iscord(b))
            jbox_set_rect_for_sym((t_jbox *)b, atom_getsym(argv), &r);
        return 0;
    }
    JpcTransaction t(x, jpc_syms().setboxrect, JpcTransaction::LOCALIZED);
    // When the atom names no box, nothing is recorded and the transaction closes empty.
    if (b && !jpc_iscord(b)) {
        jpatchercontroller_dosaveboxrects(x, t.group(), atom_getsym(argv), 1, argv + 2);
        jbox_set_rect_for_sym((t_jbox *)b, atom_getsym(argv), &r);
    }
    return t.close();
}

// The first atom chooses the layout: a view object means the layout shown by that view, and
// anything else means that there is no view. The boxes start at the second atom in both cases, and
// a message without boxes returns 0 without opening a transaction.
long jpatchercontroller_fixwidth_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 2)
        return 0;
    t_object *view = atom_gettype(argv) == ATOMTYPE_OBJECT ? (t_object *)atom_getobj(argv) : nullptr;
    static t_symbol *const key = gensym("fixwidth");
    JpcTransaction t(x, key, JpcTransaction::COMMAND);
    // The recording call expects either a view or a rectangle name in front of the boxes, so the
    // placeholder for a missing view is replaced here by the patching rectangle's name.
    t_atom head = view ? obj_atom(view) : sym_atom(jpc_syms().patching_rect);
    std::vector<t_atom> av{head};
    av.insert(av.end(), argv + 1, argv + argc);
    jpatchercontroller_saveboxrect(x, t.group(), (long)av.size(), av.data());
    for (t_jbox *b : jpc_boxes(x, argc - 1, argv + 1)) {
        if (view) {
            jpatchercontroller_dofixwidth(b, view);
            continue;
        }
        jpatchercontroller_dofixwidth(b, nullptr);
        if (jbox_get_presentation(b) && zgetfn((t_object *)b, jpc_syms().bfixwidth))
            object_method(b, jpc_syms().bfixwidth, jpc_syms().presentation_rect);
    }
    return t.close();
}

// Gives the box a new rectangle through a recording "setboxrect".
void put_box(t_jpatchercontroller *x, t_jbox *b, t_symbol *which, const t_rect &r)
{
    // The box is passed by its id rather than by pointer, because the handler resolves the atom
    // again in the controller's patcher. Each call opens a transaction inside the caller's, so
    // many boxes moved in one command still make one undo step.
    t_atom box = sym_atom(b->b_id);
    jpatchercontroller_setboxrect(x, 1, &box, which, &r);
}

// Lines the boxes up in a row or a column, whichever they already resemble more. For example,
// corners at (10, 50), (100, 60) and (200, 40) spread 190 across and 20 down, so they form a row,
// and all take y = 50 from the leftmost box. Fewer than two box atoms return 0, since there is
// nothing to line up.
long jpatchercontroller_alignboxes_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc <= 2 || atom_gettype(argv) != ATOMTYPE_SYMBOL)
        return 0;
    t_symbol *which = atom_getsym(argv);
    std::vector<t_jbox *> boxes = jpc_boxes(x, argc - 1, argv + 1);
    std::vector<t_rect> rects(boxes.size());
    // The limits start far outside the expected coordinates so that the first box replaces them.
    // If no atom resolves to a box they stay as they are, both loops below have nothing to visit,
    // and the transaction closes empty.
    double minx = 1e10, maxx = -1e10, miny = 1e10, maxy = -1e10;
    for (size_t i = 0; i < boxes.size(); i++) {
        jbox_get_rect_for_sym(boxes[i], which, &rects[i]);
        minx = std::min(minx, rects[i].x);
        maxx = std::max(maxx, rects[i].x);
        miny = std::min(miny, rects[i].y);
        maxy = std::max(maxy, rects[i].y);
    }
    // Only top-left corners are compared; widths and heights play no part. Equal spreads count as
    // a column.
    bool row = maxx - minx > maxy - miny;
    double target = 0;
    // The reference box is the leftmost of a row or the topmost of a column. If several share that
    // edge, the first in the caller's list decides. The exact comparison of doubles is sound
    // because the minimum was copied from one of these same rectangles.
    for (const t_rect &r : rects)
        if ((row && r.x == minx) || (!row && r.y == miny)) {
            target = row ? r.y : r.x;
            break;
        }
    static t_symbol *const key = gensym("lineup");
    JpcTransaction t(x, key, JpcTransaction::COMMAND);
    // The rectangles read at the start are reused, with one coordinate replaced. Size and the
    // other coordinate stay as they were, and the reference box is written back unchanged.
    for (size_t i = 0; i < boxes.size(); i++) {
        t_rect r = rects[i];
        (row ? r.y : r.x) = target;
        put_box(x, boxes[i], which, r);
    }
    return t.close();
}

// The x of a port's centre on the box's patching layout.
double port_centre(t_jbox *b, long index, long isoutlet)
{
    // The port's rectangle is relative to the box, so the box's own x is added. A box at x = 100
    // with a port at 10 that is 8 wide gives 100 + 10 + 4 = 114.
    t_rect box{}, port{};
    double corner = 0;
    jbox_get_rect_for_sym(b, jpc_syms().patching_rect, &box);
    jbox_ioplacement(b, nullptr, index, &port, &corner, isoutlet);
    return box.x + port.x + port.width * 0.5;
}

// ---- Drawing order.

// Records the order, then sends the patcher the message of the same name.
long restack(t_jpatchercontroller *x, t_symbol *s, long argc, t_atom *argv, const char *command,
             long (*change)(t_jpatcher *, t_symbol *, long, t_atom *), bool layer)
{
    if (!x)
        return -1;
    // The command's label names the undo step and may differ from the message: "bringtofront" runs
    // under the label of "bfront". Because the name varies from call to call, the symbol is looked
    // up each time instead of being kept in a static.
    JpcTransaction t(x, gensym(command), JpcTransaction::COMMAND);
    jpatchercontroller_savezorders(x, t.group(), argc, argv);
    // Moving boxes into or out of the background changes an attribute as well as the order, so
    // both are recorded. Plain reordering leaves the attribute alone and records only the order.
    if (layer)
        jpatchercontroller_saveattr(x, t.group(), argc, argv, jpc_syms().background);
    change(x->c_patcher, s, argc, argv);
    return t.close();
}

long jpatchercontroller_bringtofront_imp(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    return restack(x, s, ac, av, "bfront", jpatcher_bringtofront, false);
}
long jpatchercontroller_sendtoback_imp(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    return restack(x, s, ac, av, "back", jpatcher_sendtoback, false);
}
long jpatchercontroller_bringforward_imp(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    return restack(x, s, ac, av, "forward", jpatcher_bringforward, false);
}
long jpatchercontroller_sendbackward_imp(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    return restack(x, s, ac, av, "backward", jpatcher_sendbackward, false);
}
long jpatchercontroller_includebg_imp(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    return restack(x, s, ac, av, "includebg", jpatcher_includebg, true);
}
long jpatchercontroller_excludebg_imp(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    return restack(x, s, ac, av, "excludebg", jpatcher_excludebg, true);
}

// Pairs that cannot all hold at once would be reordered for ever; as many
// passes as there are pairs settle every order that can be reached.
long jpatchercontroller_setzorder_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    // The atoms come in pairs: a box, then the box that must follow it directly, with the empty
    // symbol meaning that nothing follows. An odd count cannot be paired and is refused before
    // anything is touched.
    if (!x || argc % 2 != 0)
        return -1;
    static t_symbol *const key = gensym("changezorder");
    JpcTransaction t(x, key, JpcTransaction::LOCALIZED);
    // The present follower of each named box is saved before the first reorder, in a group nested
    // in the transaction. Only the first atom of each pair is passed on, since the recording looks
    // up the followers itself.
    if (t_jundo_commandgroup *nested = jundo_commandgroup_new("Set z-order")) {
        std::vector<t_atom> firsts;
        for (long i = 0; i < argc; i += 2)
            firsts.push_back(argv[i]);
        jpatchercontroller_savezorders(x, nested, (long)firsts.size(), firsts.data());
        jpc_record_item(t.group(), (t_object *)nested);
    }
    long pairs = argc / 2;
    // One pass may not be enough, because moving one box can break a pair checked earlier. Take
    // the order C, A, B with the pairs A-B and B-C. Pass one finds A-B in place and moves B before
    // C, giving B, C, A. Pass two moves A before B, giving A, B, C. Two pairs allow just these two
    // passes.
    for (long pass = 0; pass < pairs; pass++) {
        bool changed = false;
        for (long i = 0; i < argc; i += 2) {
            t_object *b = jpatchercontroller_boxfromatom(x, argv + i);
            // Entries whose box is gone, or which name a cord, are left out, and the rest of the
            // order is still restored.
            if (!b || jpc_iscord(b))
                continue;
            t_object *f = atom_getsym(argv + i + 1) == jpc_syms().empty ? nullptr
                                                                        : jpatchercontroller_boxfromatom(x, argv + i + 1);
            // A follower that cannot be found is treated like the empty symbol: the box is then
            // expected to have nothing after it.
            t_jbox *follow = f && !jpc_iscord(f) ? (t_jbox *)f : nullptr;
            // Leaving pairs that already hold untouched is what lets a pass report no change and
            // end the loop early.
            if (jbox_get_nextobject((t_jbox *)b) == follow)
                continue;
            jbox_orderbefore((t_jbox *)b, follow);
            changed = true;
        }
        if (!changed)
            break;
    }
    t.close();
    return 0;
}

// ---- Attributes.

long jpatchercontroller_setattr_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    // The layout is the attribute name, the number of values, the values, then the objects.
    // Setting "hidden" on two boxes gives five atoms: "hidden", 1, 1 and the two boxes. Then n is
    // 1, the objects start at argv + 3 and rest is 2.
    if (!x || argc < 3 || atom_gettype(argv) != ATOMTYPE_SYMBOL)
        return -1;
    t_symbol *name = atom_getsym(argv);
    long n = (long)atom_getlong(argv + 1);
    // The count comes from the message, so it is checked before it is used to find where the
    // objects start.
    if (n < 0 || 2 + n > argc)
        return -1;
    long rest = argc - 2 - n;
    t_atom *boxes = argv + 2 + n;
    std::vector<t_object *> objects = jpc_resolve(x, rest, boxes);
    // Nothing that resolves means -1 and no transaction at all. Boxes and cords are both accepted
    // here, unlike in the geometry handlers.
    if (objects.empty())
        return -1;
    static t_symbol *const key = gensym("setattr");
    JpcTransaction t(x, key->s_name);
    jpatchercontroller_saveattr(x, t.group(), rest, boxes, name);
    // A mixed selection may hold objects that lack the attribute. They are skipped one by one, and
    // the others still change.
    for (t_object *o : objects)
        if (jpc_hasattr(o, name))
            object_attr_setvalueof(o, name, n, argv + 2);
    return t.close();
}

// "hide", "show" and the like: a transaction of their own around "setattr".
long flag_command(t_jpatchercontroller *x, long argc, t_atom *argv, const char *command, t_symbol *attr, long v)
{
    if (!x)
        return -1;
    // The outer transaction gives the undo step the command's own label. The "setattr" call opens
    // a second one inside it, and only closing the outer one finishes the step, so a single undo
    // reverts the command. The result comes from that closing, not from the nested call.
    JpcTransaction t(x, gensym(command), JpcTransaction::COMMAND);
    t_atom value = long_atom(v);
    jpatchercontroller_setattr(x, argc, argv, attr, 1, &value);
    return t.close();
}

long jpatchercontroller_hideobjects_imp(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    return flag_command(x, ac, av, "hide", jpc_syms().hidden, 1);
}
long jpatchercontroller_showobjects_imp(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    return flag_command(x, ac, av, "show", jpc_syms().hidden, 0);
}
long jpatchercontroller_ignoreclick_imp(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    return flag_command(x, ac, av, "ignoreclick", jpc_syms().ignoreclick, 1);
}
long jpatchercontroller_respondtoclick_imp(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    return flag_command(x, ac, av, "respondtoclick", jpc_syms().ignoreclick, 0);
}
long jpatchercontroller_addtopresentation_imp(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    return flag_command(x, ac, av, "addtopresentation", jpc_syms().presentation, 1);
}
long jpatchercontroller_removefrompresentation_imp(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    return flag_command(x, ac, av, "removefrompresentation", jpc_syms().presentation, 0);
}

long jpatchercontroller_setpatcherattr_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 2 || atom_gettype(argv) != ATOMTYPE_SYMBOL)
        return -1;
    t_symbol *name = atom_getsym(argv);
    // The count is cut to the values that are really there. A message claiming 4 values with only
    // 2 behind the count sets 2, so the attribute setter is not handed atoms past the end of the
    // message.
    long n = std::min((long)atom_getlong(argv + 1), argc - 2);
    if (n < 0)
        return -1;
    static t_symbol *const key = gensym("patcherattrchange");
    JpcTransaction t(x, key, JpcTransaction::LOCALIZED);
    // The old value must be taken before the setter runs. It is recorded as another
    // "setpatcherattr", so replaying it comes back through this handler, which records the value
    // it replaces in turn.
    jpatchercontroller_savepatcherattr(x, t.group(), name);
    object_attr_setvalueof((t_object *)x->c_patcher, name, n, argv + 2);
    return t.close();
}

// ---- Cords.

long jpatchercontroller_newlines_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return -1;
    static t_symbol *const one = gensym("insertline"), *const many = gensym("insertlines");
    // The singular or plural name follows the number of atoms given, not the number of cords that
    // end up being made.
    JpcTransaction t(x, argc == 1 ? one : many, JpcTransaction::LOCALIZED);
    std::vector<t_atom> made, monikers;
    for (long i = 0; i < argc; i++) {
        t_atom rv{};
        // Each cord description goes to the patcher alone, so a refused one leaves the returned
        // atom without an object and is skipped, while the remaining cords are still made.
        jpatcher_newpatchline(x->c_patcher, nullptr, 1, argv + i, &rv);
        auto *l = (t_jpatchline *)atom_getobj(&rv);
        if (!l)
            continue;
        tell_outlet(jpatchline_get_box1(l), jpatchline_get_outletnum(l));
        // Two lists are built for two uses. The view selects the cord objects themselves, which
        // exist now. The undo command gets monikers, because a cord removed and made again is a
        // different object in memory.
        made.push_back(obj_atom(l));
        monikers.push_back(jpc_moniker_atom(x, (t_object *)l));
    }
    if (!monikers.empty())
        jpc_record(t.group(), nullptr, jpc_syms().removelines, (long)monikers.size(), monikers.data());
    // The view's selection is replaced by the new cords. When none were made the list set is
    // empty. A view without this attribute, or no acting view, is left alone.
    if (x->c_view && jpc_hasattr(x->c_view, jpc_syms().selectedlines))
        object_attr_setvalueof(x->c_view, jpc_syms().selectedlines, (long)made.size(), made.data());
    return t.close();
}

long jpatchercontroller_removelines_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return -1;
    static t_symbol *const one = gensym("removeline"), *const many = gensym("removelines");
    JpcTransaction t(x, argc == 1 ? one : many, JpcTransaction::LOCALIZED);
    // The atoms are resolved once and then rebuilt from the cords found, so that what is saved and
    // what is freed are the same set.
    std::vector<t_jpatchline *> cords = jpc_cords(x, argc, argv);
    std::vector<t_atom> atoms = jpc_atoms(cords);
    jpatchercontroller_savelines(x, t.group(), (long)atoms.size(), atoms.data());
    for (t_jpatchline *l : cords) {
        // Source box and outlet number are read first because the cord no longer exists after
        // object_free. The outlet is told only then, so that it sees its connections without this
        // cord.
        t_jbox *src = jpatchline_get_box1(l);
        long outletnum = jpatchline_get_outletnum(l);
        object_free(l);
        tell_outlet(src, outletnum);
    }
    return t.close();
}

long jpatchercontroller_completeconnection_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    // The first two atoms must be objects, since they are used as pointers directly and are not
    // looked up by id. The third is the inlet number.
    if (!x || argc < 3 || atom_gettype(argv) != ATOMTYPE_OBJECT || atom_gettype(argv + 1) != ATOMTYPE_OBJECT ||
        atom_gettype(argv + 2) != ATOMTYPE_LONG)
        return -1;
    auto *l = (t_jpatchline *)atom_getobj(argv);
    static t_symbol *const key = gensym("connect");
    JpcTransaction t(x, key, JpcTransaction::LOCALIZED);
    if (jpatchline_completeconnection(l, (t_jbox *)atom_getobj(argv + 1), (long)atom_getlong(argv + 2)) != 0)
        return -1;   // nothing recorded: the empty transaction vanishes
    // The connection is recorded only once it has succeeded. Until then the cord has no second end
    // for its moniker to describe, and there would be nothing for undo to remove.
    tell_outlet(jpatchline_get_box1(l), jpatchline_get_outletnum(l));
    t_atom moniker = jpc_moniker_atom(x, (t_object *)l);
    jpc_record(t.group(), "Connect", jpc_syms().removelines, 1, &moniker);
    return t.close();
}

// Records the cords' bend points and sends each the message.
long reshape(t_jpatchercontroller *x, long argc, t_atom *argv, t_symbol *key, int how, t_symbol *message,
             std::vector<t_atom> args)
{
    if (!x)
        return -1;
    // Resolving to cords first drops any boxes in a mixed selection. The bend points of exactly
    // these cords are saved, and must be saved before the message below reshapes them.
    std::vector<t_jpatchline *> cords = jpc_cords(x, argc, argv);
    JpcTransaction t(x, key, how);
    std::vector<t_atom> atoms = jpc_atoms(cords);
    // Recording an attribute with no objects would only return an error, so it is left out. With
    // no cords the loop below does nothing either.
    if (!atoms.empty())
        jpatchercontroller_saveattr(x, t.group(), (long)atoms.size(), atoms.data(), jpc_syms().midpoints);
    for (t_jpatchline *l : cords) {
        t_atom rv{};
        object_method_typed(l, message, (long)args.size(), args.data(), &rv);
    }
    return t.close();
}

long jpatchercontroller_route_imp(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    static t_symbol *const key = gensym("route");
    return reshape(x, ac, av, key, JpcTransaction::COMMAND, key, {});
}

long jpatchercontroller_alignlines_imp(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    static t_symbol *const key = gensym("lineup");
    return reshape(x, ac, av, key, JpcTransaction::COMMAND, key, {});
}

// ---- Dependencies.

long jpatchercontroller_adddependency_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 1 || atom_gettype(argv) != ATOMTYPE_SYMBOL || atom_getsym(argv) == jpc_syms().empty)
        return -1;
    t_symbol *name = atom_getsym(argv);
    long type = argc > 1 ? (long)atom_getlong(argv + 1) : 0;
    // The dependency is added before a transaction opens, so a refusal by the patcher is returned
    // as it is and leaves no undo step. A message with no type atom uses 0.
    t_err err = jpatcher_adddependency(x->c_patcher, name, (t_fourcc)type);
    if (err != 0)
        return err;
    static t_symbol *const key = gensym("adddependency");
    JpcTransaction t(x, key, JpcTransaction::LOCALIZED);
    // The undo command names the entry by name and type rather than by index, because the index
    // may have shifted by the time it is replayed.
    t_atom av[2] = {sym_atom(name), long_atom(type)};
    jpc_record(t.group(), "Add Dependency", jpc_syms().removedependency, 2, av);
    return t.close();
}

long jpatchercontroller_setdependency_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 4)
        return -1;
    // The atoms are the old name and type, then the new name and type. The entry is located by its
    // old pair, and when there is no such entry nothing is opened or recorded.
    long index = jpatcher_getdependencyindex(x->c_patcher, atom_getsym(argv), (t_fourcc)atom_getlong(argv + 1));
    if (index < 0)
        return -1;
    static t_symbol *const key = gensym("setdependency");
    JpcTransaction t(x, key, JpcTransaction::LOCALIZED);
    jpatcher_setdependencyat(x->c_patcher, index, atom_getsym(argv + 2), (t_fourcc)atom_getlong(argv + 3));
    // The pairs are swapped for undo: a change from a to b is recorded as a change from b to a.
    // Replaying it comes through this same handler, which swaps them again and so records the way
    // back.
    t_atom av[4] = {argv[2], argv[3], argv[0], argv[1]};
    jpc_record(t.group(), "Set Dependency", jpc_syms().setdependency, 4, av);
    return t.close();
}

long jpatchercontroller_removedependency_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 2)
        return -1;
    long index = jpatcher_getdependencyindex(x->c_patcher, atom_getsym(argv), (t_fourcc)atom_getlong(argv + 1));
    if (index < 0)
        return -1;
    static t_symbol *const key = gensym("removedependency");
    JpcTransaction t(x, key, JpcTransaction::LOCALIZED);
    jpatcher_removedependencyat(x->c_patcher, index);
    // Name and type are all that "adddependency" needs to bring the entry back. They come from the
    // message's atoms, so they are still at hand after the entry is gone.
    t_atom av[2] = {argv[0], argv[1]};
    jpc_record(t.group(), "Add Dependency", jpc_syms().adddependency, 2, av);
    return t.close();
}

long jpatchercontroller_restoredependencies_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 1 || atom_gettype(argv) != ATOMTYPE_OBJECT)
        return -1;
    {
        // The braces end the transaction before the list is replaced, so the recorded dictionary
        // describes the list as it was. The function's result is the patcher's result for the
        // restore, not the transaction's.
        JpcTransaction t(x, jpc_syms().restoredependencies, JpcTransaction::LOCALIZED);
        jpatchercontroller_savedependencies(x, t.group());
    }
    return jpatcher_restoredependencies(x->c_patcher, (t_dictionary *)atom_getobj(argv));
}

// Pairs a handler with the message name it is registered under. The name can differ from the
// function's: hideobjects answers to "hide".
struct Entry {
    Handler fn;
    const char *name;
};

// Undo steps are stored as messages, so a name recorded as an undo command here, such as
// "setboxrect" or "removelines", must stay in this table and keep its atom layout. Renaming an
// entry without changing the recording side would leave those steps with no handler to reach.
const Entry k_handlers[] = {
    {jpatchercontroller_moveboxes_imp, "moveboxes"},
    {jpatchercontroller_sizeboxes_imp, "sizeboxes"},
    {jpatchercontroller_setboxrect_imp, "setboxrect"},
    {jpatchercontroller_fixwidth_imp, "fixwidth"},
    {jpatchercontroller_alignboxes_imp, "alignboxes"},
    {jpatchercontroller_bringtofront_imp, "bringtofront"},
    {jpatchercontroller_sendtoback_imp, "sendtoback"},
    {jpatchercontroller_bringforward_imp, "bringforward"},
    {jpatchercontroller_sendbackward_imp, "sendbackward"},
    {jpatchercontroller_setzorder_imp, "setzorder"},
    {jpatchercontroller_includebg_imp, "includebg"},
    {jpatchercontroller_excludebg_imp, "excludebg"},
    {jpatchercontroller_setattr_imp, "setattr"},
    {jpatchercontroller_hideobjects_imp, "hide"},
    {jpatchercontroller_showobjects_imp, "show"},
    {jpatchercontroller_ignoreclick_imp, "ignoreclick"},
    {jpatchercontroller_respondtoclick_imp, "respondtoclick"},
    {jpatchercontroller_addtopresentation_imp, "addtopresentation"},
    {jpatchercontroller_removefrompresentation_imp, "removefrompresentation"},
    {jpatchercontroller_setpatcherattr_imp, "setpatcherattr"},
    {jpatchercontroller_newlines_imp, "newlines"},
    {jpatchercontroller_removelines_imp, "removelines"},
    {jpatchercontroller_completeconnection_imp, "completeconnection"},
    {jpatchercontroller_route_imp, "route"},
    {jpatchercontroller_alignlines_imp, "alignlines"},
    {jpatchercontroller_adddependency_imp, "adddependency"},
    {jpatchercontroller_setdependency_imp, "setdependency"},
    {jpatchercontroller_removedependency_imp, "removedependency"},
    {jpatchercontroller_restoredependencies_imp, "restoredependencies"},
};

} // namespace

void jpatchercontroller_commands_addto(t_class *c)
{
    // Each handler is registered with the variable-argument type, which delivers the message
    // symbol, a count and the atoms. Every function in the table must keep that signature, because
    // the cast hides a mismatch from the compiler.
    for (const Entry &e : k_handlers)
        class_addmethod(c, (method)e.fn, e.name, ATOMTYPE_GIMME, 0);
}

// ---- Public functions.

long jpatchercontroller_moveboxes(t_jpatchercontroller *x, long argc, t_atom *argv, t_symbol *which, double dx,
                                  double dy)
{
    return call(jpatchercontroller_moveboxes_imp, x, jpc_syms().moveboxes,
                {sym_atom(which), float_atom(dx), float_atom(dy)}, argc, argv);
}

long jpatchercontroller_sizeboxes(t_jpatchercontroller *x, long argc, t_atom *argv, t_symbol *which, double dw,
                                  double dh)
{
    return call(jpatchercontroller_sizeboxes_imp, x, jpc_syms().sizeboxes,
                {sym_atom(which), float_atom(dw), float_atom(dh)}, argc, argv);
}

long jpatchercontroller_setboxrect(t_jpatchercontroller *x, long record, t_atom *box, t_symbol *which,
                                   const t_rect *r)
{
    // The box atom is copied and the rectangle's fields are read right here, so both pointers are
    // checked first.
    if (!box || !r)
        return -1;
    return call(jpatchercontroller_setboxrect_imp, x, jpc_syms().setboxrect,
                {sym_atom(which), long_atom(record), *box, float_atom(r->x), float_atom(r->y), float_atom(r->width),
                 float_atom(r->height)},
                0, nullptr);
}

long jpatchercontroller_fixwidth(t_jpatchercontroller *x, t_object *view, long argc, t_atom *argv)
{
    // The handler expects the boxes from the second atom on, so without a view a plain 0 fills the
    // first place. It is not an object atom, which is how the handler recognises that there is no
    // view.
    t_atom head = view ? obj_atom(view) : long_atom(0);
    return call(jpatchercontroller_fixwidth_imp, x, gensym("fixwidth"), {head}, argc, argv);
}

long jpatchercontroller_alignboxes(t_jpatchercontroller *x, t_symbol *which, long argc, t_atom *argv)
{
    return call(jpatchercontroller_alignboxes_imp, x, gensym("alignboxes"), {sym_atom(which)}, argc, argv);
}

// Bound to no message: reached only through its public function.
static long jpatchercontroller_alignconnections_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return -1;
    std::vector<t_jbox *> boxes = jpc_boxes(x, argc, argv);
    long n = 0;
    t_atom *lines = nullptr;
    // Only cords reported as joining the given boxes are considered. The patcher returns them in
    // an allocated array, which is freed at the end of this function.
    jpatcher_getfullyconnectedlines(x->c_patcher, argc, argv, &n, &lines);
    std::vector<t_jbox *> marked;
    // A marked box has served as the fixed end of a cord and is not moved afterwards; otherwise a
    // cord already straightened would become slanted again.
    auto is_marked = [&](t_jbox *b) { return std::find(marked.begin(), marked.end(), b) != marked.end(); };
    bool opened = false;
    for (long i = 0; i < n; i++) {
        auto *l = (t_jpatchline *)atom_getobj(lines + i);
        long in = jpatchline_get_inletnum(l), out = jpatchline_get_outletnum(l);
        t_jbox *src = jpatchline_get_box1(l), *dst = jpatchline_get_box2(l);
        // A cord qualifies only if it uses the first inlet or the first outlet. One from outlet 1
        // to inlet 2 is skipped, as is one with an end missing.
        if ((in != 0 && out != 0) || !src || !dst)
            continue;
        // The transaction opens at the first cord that qualifies, so a selection without one
        // returns 0 and leaves the undo history alone.
        if (!opened)
            opened = jpatchercontroller_begintransaction_command(x, gensym("lineupconnections")) == 0;
        // The distance is measured afresh for each cord, from where the boxes are now, so a box
        // moved for an earlier cord passes its shift on. With an outlet centre at 114 and an inlet
        // centre at 60, dx is 54.
        double dx = port_centre(src, out, 1) - port_centre(dst, in, 0);
        t_jbox *moved = nullptr;
        // For a cord into the first inlet the destination moves under the source: by +54 in the
        // example above. For any other inlet the outlet is the first one, and the source moves
        // over the destination instead, so the sign is turned and it moves by -54. If the box to
        // be moved is marked, the cord is left as it is.
        if (in == 0 && !is_marked(dst)) {
            marked.push_back(src);
            moved = dst;
        } else if (in != 0 && !is_marked(src)) {
            marked.push_back(dst);
            moved = src;
            dx = -dx;
        }
        if (!moved)
            continue;
        t_rect r{};
        jbox_get_rect_for_sym(moved, jpc_syms().patching_rect, &r);
        r.x += dx;
        put_box(x, moved, jpc_syms().patching_rect, r);
    }
    sysmem_freeptr(lines);
    return opened ? jpatchercontroller_endtransaction(x) : 0;
}

long jpatchercontroller_alignconnections(t_jpatchercontroller *x, long argc, t_atom *argv)
{
    return jpatchercontroller_alignconnections_imp(x, gensym("alignconnections"), argc, argv);
}

long jpatchercontroller_bringtofront(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_bringtofront_imp(x, gensym("bringtofront"), ac, av);
}
long jpatchercontroller_sendtoback(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_sendtoback_imp(x, gensym("sendtoback"), ac, av);
}
long jpatchercontroller_bringforward(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_bringforward_imp(x, gensym("bringforward"), ac, av);
}
long jpatchercontroller_sendbackward(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_sendbackward_imp(x, gensym("sendbackward"), ac, av);
}
long jpatchercontroller_includebg(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_includebg_imp(x, gensym("includebg"), ac, av);
}
long jpatchercontroller_excludebg(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_excludebg_imp(x, gensym("excludebg"), ac, av);
}

long jpatchercontroller_setattr(t_jpatchercontroller *x, long argc, t_atom *argv, t_symbol *attrname, long valuec,
                                t_atom *values)
{
    // The count is placed in front of the values so that the handler can tell where the values end
    // and the objects begin.
    std::vector<t_atom> head{sym_atom(attrname), long_atom(valuec)};
    if (values && valuec > 0)
        head.insert(head.end(), values, values + valuec);
    return call(jpatchercontroller_setattr_imp, x, jpc_syms().setattr, head, argc, argv);
}

long jpatchercontroller_hideobjects(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_hideobjects_imp(x, gensym("hide"), ac, av);
}
long jpatchercontroller_showobjects(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_showobjects_imp(x, gensym("show"), ac, av);
}
long jpatchercontroller_ignoreclick(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_ignoreclick_imp(x, gensym("ignoreclick"), ac, av);
}
long jpatchercontroller_respondtoclick(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_respondtoclick_imp(x, gensym("respondtoclick"), ac, av);
}
long jpatchercontroller_addtopresentation(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_addtopresentation_imp(x, gensym("addtopresentation"), ac, av);
}
long jpatchercontroller_removefrompresentation(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_removefrompresentation_imp(x, gensym("removefrompresentation"), ac, av);
}

// The object defaults' value for an attribute that names one.
static bool default_of(t_object *o, t_symbol *attr, long *ac, t_atom **av, char *mustfree)
{
    // The source of defaults is a function pointer that may be null; every attribute then counts
    // as having no default. On success, the flag tells the caller whether the returned atoms are
    // to be freed.
    auto get = shell_seam().defaults_attr_getvalueof;
    return object_attr_hasdefault(o, attr) && get && get(o, attr, ac, av, mustfree) == 0;
}

// Bound to no message: reached only through its public function.
static long jpatchercontroller_setdefaults_imp(t_jpatchercontroller *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return -1;
    static t_symbol *const key = gensym("setdefaults");
    // Every attribute reset below goes through "setattr" with a transaction of its own. This outer
    // one gathers those of all boxes into one undo step.
    JpcTransaction t(x, key, JpcTransaction::COMMAND);
    long result = 0;
    for (t_jbox *b : jpc_boxes(x, argc, argv)) {
        long n = 0;
        t_symbol **names = nullptr;
        object_attr_getnames((t_object *)b, &n, &names);
        for (long i = 0; i < n; i++) {
            long cn = 0, dn = 0;
            t_atom *cur = nullptr, *def = nullptr;
            char mustfree = 0;
            if (!default_of((t_object *)b, names[i], &dn, &def, &mustfree))
                continue;
            object_attr_getvalueof((t_object *)b, names[i], &cn, &cur);
            // The current value is compared so that attributes already at their default add
            // nothing to the undo step. Without a comparison function every attribute that has a
            // default is set.
            auto compare = shell_seam().defaults_comparevalue;
            bool same = compare && compare((t_object *)b, names[i], cn, cur);
            if (!same && dn > 0) {
                t_atom box = sym_atom(b->b_id);
                result = jpatchercontroller_setattr(x, 1, &box, names[i], dn, def);
            }
            sysmem_freeptr(cur);
            // The array of current values is released every time, the default's only when its
            // source said so. An attribute skipped above has reached neither allocation to be
            // freed here.
            if (mustfree)
                sysmem_freeptr(def);
        }
        sysmem_freeptr(names);
    }
    t.close();
    // The result is that of the last attribute set, or 0 when every attribute already had its
    // default.
    return result;
}

long jpatchercontroller_setdefaults(t_jpatchercontroller *x, long argc, t_atom *argv)
{
    return jpatchercontroller_setdefaults_imp(x, gensym("setdefaults"), argc, argv);
}

long jpatchercontroller_setpatcherattr(t_jpatchercontroller *x, t_symbol *attrname, long argc, t_atom *argv)
{
    return call(jpatchercontroller_setpatcherattr_imp, x, jpc_syms().setpatcherattr,
                {sym_atom(attrname), long_atom(argc)}, argc, argv);
}

long jpatchercontroller_newlines(t_jpatchercontroller *x, long argc, t_atom *argv)
{
    return jpatchercontroller_newlines_imp(x, jpc_syms().newlines, argc, argv);
}

long jpatchercontroller_removelines(t_jpatchercontroller *x, long argc, t_atom *argv)
{
    return jpatchercontroller_removelines_imp(x, jpc_syms().removelines, argc, argv);
}

long jpatchercontroller_completeconnection(t_jpatchercontroller *x, t_object *cord, t_object *box, long inlet)
{
    return call(jpatchercontroller_completeconnection_imp, x, gensym("completeconnection"),
                {obj_atom(cord), obj_atom(box), long_atom(inlet)}, 0, nullptr);
}

long jpatchercontroller_route(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_route_imp(x, gensym("route"), ac, av);
}

long jpatchercontroller_alignlines(t_jpatchercontroller *x, long ac, t_atom *av)
{
    return jpatchercontroller_alignlines_imp(x, gensym("alignlines"), ac, av);
}

long jpatchercontroller_removesegment(t_jpatchercontroller *x, t_atom *cord, long segment)
{
    // The cord is checked before the shared routine runs, because that routine would open a
    // transaction and report success even with no cord to work on.
    if (!x || jpc_cords(x, 1, cord).empty())
        return -1;
    static t_symbol *const key = gensym("removesegment");
    // One symbol serves both as the transaction's key and as the message sent to the cord, with
    // the segment number as its only argument.
    return reshape(x, 1, cord, key, JpcTransaction::LOCALIZED, key, {long_atom(segment)});
}

long jpatchercontroller_movesegment(t_jpatchercontroller *x, t_atom *cord, long record, long segment, double px,
                                    double py)
{
    std::vector<t_jpatchline *> cords = jpc_cords(x, 1, cord);
    if (cords.empty())
        return -1;
    // Recording is a finished transaction of its own, closed before the cord changes. A caller
    // making many small moves passes a nonzero flag once, at the start, and 0 afterwards, so that
    // one undo returns to the first shape.
    if (record)
        jpatchercontroller_savelinemidpoints(x, 1, cord);
    static t_symbol *const movesegment = gensym("movesegment");
    t_atom av[3] = {long_atom(segment), float_atom(px), float_atom(py)};
    t_atom rv{};
    return object_method_typed(cords[0], movesegment, 3, av, &rv);
}

long jpatchercontroller_movelines(t_jpatchercontroller *x, long record, long argc, t_atom *argv, double dx, double dy)
{
    if (!x)
        return -1;
    // The same flag as for a single segment: the bend points are saved before the offset is
    // applied, and with 0 the cords move without an undo step.
    if (record)
        jpatchercontroller_savelinemidpoints(x, argc, argv);
    static t_symbol *const offset = gensym("offsetmidpoints");
    t_atom av[2] = {float_atom(dx), float_atom(dy)};
    for (t_jpatchline *l : jpc_cords(x, argc, argv)) {
        t_atom rv{};
        object_method_typed(l, offset, 2, av, &rv);
    }
    return 0;
}

long jpatchercontroller_connectobjects(t_jpatchercontroller *x, t_object *box1, long outlet, t_object *box2,
                                       long inlet)
{
    // This goes straight to the patcher and opens no transaction, so the new cord is not recorded
    // for undo. The result is 0 whether or not a cord was made.
    if (x)
        jpatcher_connectobj(x->c_patcher, (t_jbox *)box1, outlet, (t_jbox *)box2, inlet, 0, 0);
    return 0;
}

long jpatchercontroller_adddependency(t_jpatchercontroller *x, t_symbol *name, long type)
{
    return call(jpatchercontroller_adddependency_imp, x, jpc_syms().adddependency,
                {sym_atom(name), long_atom(type)}, 0, nullptr);
}

// The entry at the index, handed to a handler with its name and type.
static long with_entry(t_jpatchercontroller *x, long index, std::vector<t_atom> more, Handler h, t_symbol *message)
{
    t_symbol *name = nullptr;
    t_fourcc type = 0;
    // The index is turned into a name and type here, because the handlers and their undo commands
    // work with those. An index with no entry returns -1 before any handler runs.
    if (!x || jpatcher_getdependencyat(x->c_patcher, index, &name, &type) != 0 || !name)
        return -1;
    std::vector<t_atom> av{sym_atom(name), long_atom((t_atom_long)type)};
    av.insert(av.end(), more.begin(), more.end());
    return h(x, message, (long)av.size(), av.data());
}

long jpatchercontroller_setdependencyat(t_jpatchercontroller *x, long index, t_symbol *name, long type)
{
    // The present name and type are placed in front of these two atoms, which gives the four that
    // the handler expects: old pair, then new pair.
    return with_entry(x, index, {sym_atom(name), long_atom(type)}, jpatchercontroller_setdependency_imp,
                      jpc_syms().setdependency);
}

long jpatchercontroller_removedependencyat(t_jpatchercontroller *x, long index)
{
    return with_entry(x, index, {}, jpatchercontroller_removedependency_imp, jpc_syms().removedependency);
}

long jpatchercontroller_cleardependencies(t_jpatchercontroller *x)
{
    if (!x)
        return -1;
    static t_symbol *const key = gensym("cleardependencies");
    JpcTransaction t(x, key, JpcTransaction::LOCALIZED);
    // The list is cleared only if it could be recorded first. On an error it stays as it was, and
    // the error is returned after the transaction has been closed.
    t_err err = jpatchercontroller_savedependencies(x, t.group());
    if (err == 0)
        jpatcher_cleardependencies(x->c_patcher);
    t.close();
    return err;
}
