// Moving, sizing and restacking boxes given as atoms, grid snapping and the
// paste offset. Every operation over a set of boxes is a marking operation:
// it pushes a bit plane of its own, marks the boxes and walks the box list,
// so one run inside another's walk never disturbs the outer marks.
#include "jpatcherlib/patcher/jpatcher_geometry.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/file/jpatcher_marks.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"

namespace {

// Symbols are interned, so comparing pointers is comparing names.
bool is_layout_rect(t_symbol *which)
{
    return which == ps_patching_rect || which == ps_presentation_rect;
}

// Reads the named rectangle, lets change adjust it and sets it back; the
// setter's result.
template <typename F> t_err change_rect(t_jbox *b, t_symbol *which, F change)
{
    // Names are checked before anything is read or set, so an unknown rectangle name leaves the
    // box untouched and returns the error.
    if (!b || !is_layout_rect(which))
        return ERR_GENERIC;
    t_rect r{};
    jbox_get_rect_for_sym(b, which, &r);
    change(r);
    return jbox_set_rect_for_sym(b, which, &r);
}

t_jbox *box_of(t_jpatcher *x, const t_atom *a)
{
    // Two steps: the atom is resolved to an object, then the object to its box in this patcher.
    // Either may find nothing, and the result is then null.
    t_object *o = jpatcher_boxfromatom(x, a);
    return o ? jpatcher_getjboxfromobj(x, o) : nullptr;
}

std::vector<t_jbox *> boxes_of(t_jpatcher *x, long argc, const t_atom *argv)
{
    // One slot per atom, with null left where an atom names no box, so callers have to test each
    // entry. A negative count is raised to 0 first, as it would otherwise turn into an enormous
    // size.
    std::vector<t_jbox *> out((size_t)std::max(argc, 0L));
    for (long i = 0; argv && i < argc; i++)
        out[(size_t)i] = box_of(x, argv + i);
    return out;
}

t_jbox *next_box(t_jpatcher *x, t_jbox *b, bool forward)
{
    // Starts as null so that the end of the list, where there is no neighbour to store, ends the
    // walk.
    void *other = nullptr;
    if (forward)
        linklist_next(x->p_boxes, b, &other);
    else
        linklist_prev(x->p_boxes, b, &other);
    return (t_jbox *)other;
}

// Marks the designated boxes and walks the box list (back to front when
// forward, else front to back), taking the next box before acting on a
// marked one and clearing its mark, so that a box moved ahead of the walk
// is not handled twice.
template <typename F> void walk_marked(t_jpatcher *x, long argc, t_atom *argv, bool forward, F act)
{
    // The push comes before the clear, so only this run's own plane is wiped. It must be matched
    // by the pop at the end on every path; an early return added between them would leave the
    // plane in use.
    jpatcher_box_pushtemp(x);
    jpatcher_box_cleartemp(x);
    jpatcher_box_marktemp(x, argc, argv);
    void *first = nullptr;
    long count = linklist_getsize(x->p_boxes);
    if (count > 0)
        first = linklist_getindex(x->p_boxes, forward ? 0 : count - 1);
    // With the list A B C and A and B marked, bringing to front gives B C A, then C A B. The walk
    // goes on to C and meets A and B again, but their marks are gone, so it ends with their order
    // kept.
    for (auto *b = (t_jbox *)first; b;) {
        t_jbox *next = next_box(x, b, forward);
        if (jpatcher_box_checktemp(x, b)) {
            act(b);
            jpatcher_box_settemp(x, b, 0);
        }
        b = next;
    }
    jpatcher_box_poptemp(x);
}

// The direction has to suit the message, since each box is restacked on its own and the order of
// handling decides the order in which the boxes end up.
long restack(t_jpatcher *x, t_symbol *message, long argc, t_atom *argv, bool forward)
{
    if (!x)
        return 0;
    walk_marked(x, argc, argv, forward, [&](t_jbox *b) { object_method(b, message); });
    return 0;
}

long set_background(t_jpatcher *x, long argc, t_atom *argv, long flag)
{
    if (!x)
        return 0;
    walk_marked(x, argc, argv, false, [&](t_jbox *b) { object_attr_setlong(b, JSYM("background"), flag); });
    return 0;
}

double snap(double v, double g)
{
    // Written as a negated test so that a NaN spacing is turned away along with zero and negative
    // ones.
    if (!(g > 0))
        return v;
    // Half a step is added away from zero, then the remainder is cut off. With a grid of 5, 7
    // becomes 9.5 and then 5, 7.5 becomes 10, and -7.5 becomes -10. fmod takes the sign of its
    // first argument, which makes both sides of zero behave alike.
    double a = v > 0 ? v + g / 2 : v - g / 2;
    return a - std::fmod(a, g);
}

} // namespace

t_err jpatcher_movebox(t_jpatcher *, t_jbox *b, t_symbol *which, double dx, double dy)
{
    return change_rect(b, which, [&](t_rect &r) {
        r.x += dx;
        r.y += dy;
    });
}

t_err jpatcher_sizebox(t_jpatcher *, t_jbox *b, t_symbol *which, double dw, double dh)
{
    return change_rect(b, which, [&](t_rect &r) {
        r.width += dw;
        r.height += dh;
    });
}

void jpatcher_offsetlines(t_jpatchline *l, t_offsetlines_data *data)
{
    // Only the cord's source end is compared with the moved box. A cord from A to B, both being
    // moved, is therefore shifted when A is handled and passed over when B is, so its midpoints
    // move once and not twice.
    if (!l || !data || jpatchline_get_nummidpoints(l) < 1 || l->pl_box1 != data->moved)
        return;
    for (long i = 0; i < data->count; i++) {
        // The null test matters: an atom that named no box leaves a null entry, which would
        // otherwise match a cord that has no destination.
        if (data->boxes[i] && data->boxes[i] == l->pl_box2) {
            jpatchline_offsetmidpoints(l, data->dx, data->dy);
            return;
        }
    }
}

long jpatcher_moveboxes(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 4 || !argv)
        return -1;
    t_symbol *which = atom_getsym(argv);
    double dx = atom_getfloat(argv + 1), dy = atom_getfloat(argv + 2);
    std::vector<t_jbox *> boxes = boxes_of(x, argc - 3, argv + 3);
    // Points into the storage of boxes, so that vector must not grow or shrink while data is in
    // use. The moved box is filled in anew on each round of the loop.
    t_offsetlines_data data{x, dx, dy, nullptr, (long)boxes.size(), boxes.data()};
    // A quick filter by destination, so that the linear search in jpatcher_offsetlines runs only
    // for cords that may qualify.
    std::unordered_set<t_jbox *> members(boxes.begin(), boxes.end());
    long result = 0;
    // Duplicates are kept, so a box named twice in the message is moved twice.
    for (t_jbox *b : boxes) {
        if (!b)
            continue;
        result = jpatcher_movebox(x, b, which, dx, dy);
        // Midpoints follow the patching layout only; moving presentation rectangles leaves the
        // cords as they are.
        if (which != ps_patching_rect)
            continue;
        data.moved = b;
        // The cords at the moved box, in cord-list order: only those whose
        // destination moves too can be the walk's.
        for (t_jpatchline *l : jpatcher_cordsofbox(x, b))
            if (members.count(l->pl_box2))
                jpatcher_offsetlines(l, &data);
    }
    return result;
}

long jpatcher_sizeboxes(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || argc < 4 || !argv)
        return -1;
    t_symbol *which = atom_getsym(argv);
    double dw = atom_getfloat(argv + 1), dh = atom_getfloat(argv + 2);
    // The result of each sizing is dropped, so an unknown rectangle name changes nothing and still
    // returns 0, unlike jpatcher_moveboxes.
    for (t_jbox *b : boxes_of(x, argc - 3, argv + 3))
        if (b)
            jpatcher_sizebox(x, b, which, dw, dh);
    return 0;
}

void jpatcher_snappointtogrid(t_jpatcher *x, double *px, double *py)
{
    if (!x)
        return;
    // The two axes have separate spacings: x follows the grid's width and y its height.
    if (px)
        *px = snap(*px, x->p_gridsize.width);
    if (py)
        *py = snap(*py, x->p_gridsize.height);
}

void jpatcher_setoffset(t_jpatcher *x, double dx, double dy)
{
    if (x)
        x->p_pasteoffset = {dx, dy};
}

void jpatcher_getoffset(t_jpatcher *x, t_pt *pt)
{
    if (pt)
        *pt = x ? x->p_pasteoffset : t_pt{0, 0};
}

void jpatcher_offsetobject(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b || (x->p_pasteoffset.x == 0 && x->p_pasteoffset.y == 0))
        return;
    // A copy, so that both layouts shift by the same amount even if setting the position leads to
    // a change of the patcher's offset.
    const t_pt off = x->p_pasteoffset;
    double position[2] = {0, 0};
    // Anything but exactly two values means the position could not be read, and writing it back
    // would place the box at the bare offset.
    if (object_attr_getdouble_array(b, ps_patching_position, 2, position) == 2) {
        position[0] += off.x;
        position[1] += off.y;
        object_attr_setdouble_array(b, ps_patching_position, 2, position);
    }
    t_rect r{};
    jbox_get_rect_for_sym(b, ps_presentation_rect, &r);
    // A zero in either dimension counts as empty, and such a rectangle is left where it is.
    if (r.width != 0 && r.height != 0) {
        r.x += off.x;
        r.y += off.y;
        jbox_set_rect_for_sym(b, ps_presentation_rect, &r);
    }
}

long jpatcher_bringtofront(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    return restack(x, ps_bringtofront, argc, argv, true);
}

long jpatcher_sendtoback(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    // Walks front to back. With A B C and B and C marked, C goes first to give C A B, then B to
    // give B C A, so B stays behind C.
    return restack(x, ps_sendtoback, argc, argv, false);
}

long jpatcher_bringforward(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    return restack(x, JSYM("bringforward"), argc, argv, true);
}

long jpatcher_sendbackward(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    return restack(x, JSYM("sendbackward"), argc, argv, false);
}

long jpatcher_includebg(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    // Including and excluding share one walk and differ only in the value given to each box's
    // background attribute.
    return set_background(x, argc, argv, 1);
}

long jpatcher_excludebg(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    return set_background(x, argc, argv, 0);
}

void jpatcher_geometry_addmessages(t_class *c)
{
    // The cast to method hides the real signature from the compiler. Each handler registered as
    // gimme has to take the patcher, the message symbol, the count and the atoms, in that order.
    class_addmethod(c, (method)jpatcher_moveboxes, "moveboxes", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_sizeboxes, "sizeboxes", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_bringtofront, "bringtofront", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_sendtoback, "sendtoback", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_bringforward, "bringforward", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_sendbackward, "sendbackward", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_includebg, "includebg", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)jpatcher_excludebg, "excludebg", ATOMTYPE_GIMME, 0);
}
