// The midpoint trail of a patch cord and its ends: where the ends lie on
// the boxes' ports, setting midpoints with snapping to level or plumb legs,
// keeping the first and last legs plumb with their ends, and the segment
// messages that views and the edit controller send while the user bends a
// cord. Every change drops the cached path and announces "linechanged".
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_geometry.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

constexpr long k_trail_room = 10;   // a new cord's room, and the least ever made
constexpr long k_trail_growth = 20; // points added when an insert finds the trail full
// An end leg is pulled plumb when it is less than this far off sideways: 5.9 is pulled, 6.0 is
// left alone.
constexpr double k_straight_ends = 6.0;

// Lets the helpers take a null cord or a cord without a trail; count_of then reads 0, which is the
// guard that the public functions rely on before they touch the points.
t_midpoints *trail(t_jpatchline *l)
{
    return l ? l->pl_midpoints : nullptr;
}

long count_of(t_jpatchline *l)
{
    t_midpoints *m = trail(l);
    return m ? m->m_count : 0;
}

// The struct already holds the first point, so a room of 10 adds nine more. Room must be at least
// 1, or the cast to size_t wraps; jpatchline_newtrail ensures that.
size_t trail_bytes(long room)
{
    return sizeof(t_midpoints) + (size_t)(room - 1) * sizeof(t_pt);
}

// The end of a box's port: the middle of its width, at its bottom row for an
// outlet and at its top for an inlet.
t_err port_end(t_jbox *b, long port, bool outlet, double *x, double *y)
{
    t_rect box{}, r{};
    long err = jbox_ioplacement(b, nullptr, port, &r, nullptr, outlet ? 1 : 0);
    if (err != ERR_NONE)
        return (t_err)err;
    // The port's rectangle is relative to the box. An outlet at (5, 18), 10 wide and 2 high, on a
    // box at (100, 50) ends at x = 100 + 5 + 5 = 110 and y = 50 + 18 + 2 - 1 = 69.
    jbox_get_rect_for_sym(b, ps_patching_rect, &box);
    *x = box.x + r.x + 0.5 * r.width;
    *y = outlet ? box.y + r.y + r.height - 1 : box.y + r.y;
    return ERR_NONE;
}

// An end without a box is the outermost midpoint on that side, so a half-connected cord still has
// two ends. With neither box nor midpoint the result is an error.
t_err cord_end(t_jpatchline *l, bool source, double *x, double *y)
{
    double ox = 0, oy = 0;
    t_err err = ERR_GENERIC;
    t_jbox *b = source ? l->pl_box1 : l->pl_box2;
    if (b) {
        err = port_end(b, source ? l->pl_outletnum : l->pl_inletnum, source, &ox, &oy);
        if (err != ERR_NONE)
            ox = oy = 0;
    } else if (count_of(l) > 0) {
        const t_pt &p = l->pl_midpoints->m_points[source ? 0 : count_of(l) - 1];
        ox = p.x;
        oy = p.y;
        err = ERR_NONE;
    }
    // The outputs are written on failure too, as 0, 0, and either pointer may be null.
    if (x)
        *x = ox;
    if (y)
        *y = oy;
    return err;
}

// The point a midpoint is snapped against: the previous midpoint; for the
// first, the source end with a source box, else the next midpoint, else
// the destination end.
t_pt reference_of(t_jpatchline *l, long i)
{
    // The trail must exist and i must be in range. For a lone midpoint with no box at either end,
    // the destination end is that midpoint itself, so it is snapped against its own stored
    // position.
    const t_midpoints *m = l->pl_midpoints;
    t_pt ref{0, 0};
    if (i > 0)
        ref = m->m_points[i - 1];
    else if (l->pl_box1)
        jpatchline_getstartpoint(l, &ref.x, &ref.y);
    else if (m->m_count >= 2)
        ref = m->m_points[1];
    else
        jpatchline_getendpoint(l, &ref.x, &ref.y);
    return ref;
}

// One side of jpatchline_straightenends: the end point, the midpoint next
// to it (first), its neighbour (second), and whether the side has a box.
char straighten_side(double end, t_pt &first, const t_pt &second, bool boxed)
{
    // On a level leg the midpoint can slide to the end's x at any distance without tilting the
    // leg. With the end at x 100, midpoints (150, 40) and (200, 40) become (100, 40) and (200,
    // 40).
    if (first.y == second.y)
        first.x = end;
    // Without a box the end is the first midpoint itself and would always match, so the
    // neighbour's distance decides instead.
    double compared = boxed ? first.x : second.x;
    if (std::fabs(end - compared) < k_straight_ends) {
        first.x = end;
        return 1;
    }
    return 0;
}

// ---- Attributes.

t_err give_points(const std::vector<double> &xy, long *ac, t_atom **av)
{
    // An empty list sets only the count; the caller's atom pointer is left as it was.
    if (xy.empty()) {
        *ac = 0;
        return ERR_NONE;
    }
    std::vector<t_atom> values(xy.size());
    for (size_t i = 0; i < xy.size(); i++)
        atom_setfloat(&values[i], (float)xy[i]);
    // The vector dies with this function, so the atoms leave through copyatoms and not as a
    // pointer into it.
    return copyatoms((long)values.size(), values.data(), ac, av);
}

t_err get_end(t_jpatchline *l, bool source, long *ac, t_atom **av)
{
    double xy[2] = {0, 0};
    t_err err = cord_end(l, source, xy, xy + 1);
    t_err given = jpatcher_give_doubles(xy, 2, ac, av);
    // The pair is handed out even when the end is unknown, but the error from finding the end
    // takes precedence.
    return err != ERR_NONE ? err : given;
}

t_err get_startpoint(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return get_end((t_jpatchline *)x, true, ac, av);
}

t_err get_endpoint(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return get_end((t_jpatchline *)x, false, ac, av);
}

// Gives a flat x, y list: two boxes and two midpoints make eight values. An end is added only when
// it has a box, since an end without one is already in the list as a midpoint.
t_err get_allpoints(t_object *x, t_attr *, long *ac, t_atom **av)
{
    auto *l = (t_jpatchline *)x;
    std::vector<double> xy;
    double px = 0, py = 0;
    if (l->pl_box1 && cord_end(l, true, &px, &py) == ERR_NONE)
        xy.insert(xy.end(), {px, py});
    for (long i = 0; i < count_of(l); i++)
        xy.insert(xy.end(), {l->pl_midpoints->m_points[i].x, l->pl_midpoints->m_points[i].y});
    if (l->pl_box2 && cord_end(l, false, &px, &py) == ERR_NONE)
        xy.insert(xy.end(), {px, py});
    return give_points(xy, ac, av);
}

// ---- Messages.

t_err answer(t_atom *rv, long result)
{
    if (rv)
        atom_setlong(rv, result);
    return ERR_NONE;
}

t_err msg_setmidpoint(t_jpatchline *l, long index, double x, double y)
{
    return jpatchline_setmidpoint(l, index, x, y);
}

// Takes index, x and y. Failures go into the reply, -1 for too few arguments, while the message
// itself returns ERR_NONE.
t_err msg_insertsegment(t_jpatchline *l, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 3 || !av)
        return answer(rv, -1);
    return answer(rv, jpatchline_insertsegment(l, atom_getlong(av), atom_getfloat(av + 1), atom_getfloat(av + 2)));
}

t_err msg_removesegment(t_jpatchline *l, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // Without an argument the index is -1, which removes the last midpoint.
    return answer(rv, jpatchline_removesegment(l, ac > 0 && av ? atom_getlong(av) : -1));
}

void msg_offsetmidpoints(t_jpatchline *l, double dx, double dy)
{
    jpatchline_offsetmidpoints(l, dx, dy);
}

t_err msg_movesegment(t_jpatchline *l, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 3 || !av)
        return answer(rv, -1);
    // The optional fourth argument lets the segment move in both directions, whatever its slope.
    long force = ac > 3 ? atom_getlong(av + 3) : 0;
    return answer(rv, jpatchline_movesegment(l, atom_getlong(av), (float)atom_getfloat(av + 1),
                                             (float)atom_getfloat(av + 2), force));
}

t_err msg_straighten(t_jpatchline *l, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // Without an argument the change is announced; a 0 keeps it silent.
    jpatchline_dostraighten(l, ac > 0 && av ? atom_getlong(av) : 1);
    return answer(rv, 0);
}

t_err msg_hittest(t_jpatchline *l, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 4 || !av)
        return answer(rv, -1);
    // The arguments are x, y, width and height. With two midpoints the reply is 0 for the leg from
    // the source, 1 for the middle, 2 for the leg to the destination, or -1 for no hit.
    t_rect r{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return answer(rv, jpatchline_hittest(l, &r));
}

} // namespace

// The memory is cleared, so the count starts at 0. Returns null when memory runs out; otherwise
// the caller owns the trail.
t_midpoints *jpatchline_newtrail(long room)
{
    room = std::max(room, 1L);
    auto *m = (t_midpoints *)sysmem_newptrclear((long)trail_bytes(room));
    if (m)
        m->m_room = (int32_t)room;
    return m;
}

t_err jpatchline_getstartpoint(t_jpatchline *l, double *x, double *y)
{
    if (!l)
        return ERR_GENERIC;
    return cord_end(l, true, x, y);
}

t_err jpatchline_getendpoint(t_jpatchline *l, double *x, double *y)
{
    if (!l)
        return ERR_GENERIC;
    return cord_end(l, false, x, y);
}

// Stores one midpoint without announcing it, so that jpatchline_settrail can place many and
// announce once. An index out of range means the last midpoint.
t_err jpatchline_dosetmidpoint(t_jpatchline *l, long i, double x, double y)
{
    long n = count_of(l);
    if (n == 0)
        return ERR_GENERIC;
    if (i < 0 || i >= n)
        i = n - 1;
    const double thresh = l->pl_straightthresh;
    if (thresh > 0) {
        // Only the leg back to the reference point is snapped. With a threshold of 5 and a
        // reference of (100, 50), (160, 53) becomes (160, 50) and (103, 120) becomes (100, 120).
        t_pt ref = reference_of(l, i);
        double dx = std::fabs(ref.x - x), dy = std::fabs(ref.y - y);
        // The first midpoint after a source box is never levelled, as that would put it at the
        // outlet's own height; it can still be made plumb.
        bool first_of_source = i == 0 && l->pl_box1;
        if (dx > dy) {
            if (dy <= thresh && !first_of_source)
                y = ref.y;
        } else if (dx <= thresh) {
            x = ref.x;
        }
    }
    l->pl_midpoints->m_points[i] = {x, y};
    return ERR_NONE;
}

t_err jpatchline_setmidpoint(t_jpatchline *l, long index, double x, double y)
{
    t_err err = jpatchline_dosetmidpoint(l, index, x, y);
    if (err == ERR_NONE)
        jpatchline_notifychanged(l);
    return err;
}

// Points are not carried over: a new trail starts empty, while one whose room already matches
// keeps its old points and count. The caller must therefore write both. Room also shrinks, so a
// trail of 30 reset to 4 points gets room for 10.
t_err jpatchline_alloctrail(t_jpatchline *l, long count)
{
    if (!l)
        return ERR_GENERIC;
    long wanted = std::max(count, k_trail_room);
    if (l->pl_midpoints && l->pl_midpoints->m_room == wanted)
        return ERR_NONE;
    t_midpoints *m = jpatchline_newtrail(wanted);
    if (!m)
        return ERR_OUT_OF_MEM;
    // The old trail is freed only once the new one exists, so running out of memory leaves the
    // cord as it was. Pointers into the old points are invalid from here on.
    sysmem_freeptr(l->pl_midpoints);
    l->pl_midpoints = m;
    return ERR_NONE;
}

t_err jpatchline_settrail(t_jpatchline *l, long argc, t_atom *argv)
{
    if (!l)
        return ERR_GENERIC;
    // A leftover odd value is ignored, so five atoms make two points. A null argv gives no points
    // and empties the trail.
    long pairs = argv ? std::max(argc, 0L) / 2 : 0;
    t_err err = jpatchline_alloctrail(l, pairs);
    if (err != ERR_NONE)
        return err;
    t_pt offset{0, 0};
    jpatcher_getoffset(l->pl_patcher, &offset);
    // Read only now, because jpatchline_alloctrail may have replaced the trail.
    t_midpoints *m = l->pl_midpoints;
    // All points first, so that snapping the first against the next one
    // reads the new trail.
    for (long i = 0; i < pairs; i++)
        m->m_points[i] = {atom_getfloat(argv + 2 * i) + offset.x, atom_getfloat(argv + 2 * i + 1) + offset.y};
    m->m_count = (int32_t)pairs;
    // Goes in rising order, so that each point is snapped against its already snapped predecessor.
    for (long i = 0; i < pairs; i++)
        jpatchline_dosetmidpoint(l, i, m->m_points[i].x, m->m_points[i].y);
    jpatchline_straightenends(l);
    jpatchline_notifychanged(l);
    return ERR_NONE;
}

// Decides anew which ends count as straight and stores that in the cord's two flags. With fewer
// than two midpoints the flags keep their earlier values.
void jpatchline_straightenends(t_jpatchline *l)
{
    long n = count_of(l);
    if (n < 2)
        return;
    t_pt *p = l->pl_midpoints->m_points;
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_getstartpoint(l, &sx, &sy);
    l->pl_straightstart = straighten_side(sx, p[0], p[1], l->pl_box1 != nullptr);
    jpatchline_getendpoint(l, &ex, &ey);
    l->pl_straightend = straighten_side(ex, p[n - 1], p[n - 2], l->pl_box2 != nullptr);
    // Silent, because jpatchline_settrail announces the finished trail itself.
    jpatchline_dostraighten(l, 0);
}

// Applies the stored flags without measuring again, so a straight leg stays plumb however far its
// box has moved.
void jpatchline_dostraighten(t_jpatchline *l, long notify)
{
    long n = count_of(l);
    if (n < 2)
        return;
    t_pt *p = l->pl_midpoints->m_points;
    bool changed = false;
    double x = 0, y = 0;
    // With a box the outermost midpoint follows the port. Without one that midpoint is the end, so
    // its neighbour is moved under it; the other side mirrors this.
    if (l->pl_straightstart) {
        jpatchline_getstartpoint(l, &x, &y);
        p[l->pl_box1 ? 0 : 1].x = x;
        changed = true;
    }
    if (l->pl_straightend) {
        jpatchline_getendpoint(l, &x, &y);
        p[l->pl_box2 ? n - 1 : n - 2].x = x;
        changed = true;
    }
    if (changed && notify)
        jpatchline_notifychanged(l);
}

// The point is stored exactly as given, without snapping. An index that is negative or beyond the
// count appends.
t_err jpatchline_insertsegment(t_jpatchline *l, long index, double x, double y)
{
    if (!l)
        return ERR_GENERIC;
    if (!l->pl_midpoints && jpatchline_alloctrail(l, 0) != ERR_NONE)
        return ERR_OUT_OF_MEM;
    t_midpoints *m = l->pl_midpoints;
    if (m->m_count >= m->m_room) {
        t_midpoints *grown = jpatchline_newtrail(m->m_room + k_trail_growth);
        if (!grown)
            return ERR_OUT_OF_MEM;
        std::memcpy(grown->m_points, m->m_points, (size_t)m->m_count * sizeof(t_pt));
        grown->m_count = m->m_count;
        sysmem_freeptr(m);
        // Both the cord's pointer and the local one must move to the new trail, since the old one
        // has just been freed.
        l->pl_midpoints = m = grown;
    }
    if (index < 0 || index > m->m_count)
        index = m->m_count;
    // The ranges overlap, hence memmove. Inserting at 1 among four points shifts three of them up
    // by one slot.
    std::memmove(m->m_points + index + 1, m->m_points + index, (size_t)(m->m_count - index) * sizeof(t_pt));
    m->m_points[index] = {x, y};
    m->m_count++;
    jpatchline_notifychanged(l);
    return ERR_NONE;
}

t_err jpatchline_removesegment(t_jpatchline *l, long index)
{
    long n = count_of(l);
    // An empty trail counts as success and announces nothing.
    if (n == 0)
        return ERR_NONE;
    if (index < 0 || index >= n)
        index = n - 1;
    t_pt *p = l->pl_midpoints->m_points;
    // Removing index 1 of four points moves 4 - 1 - 1 = 2 points down; the room stays as it is.
    std::memmove(p + index, p + index + 1, (size_t)(n - index - 1) * sizeof(t_pt));
    l->pl_midpoints->m_count--;
    jpatchline_notifychanged(l);
    return ERR_NONE;
}

void jpatchline_offsetmidpoints(t_jpatchline *l, double dx, double dy)
{
    long n = count_of(l);
    if (n == 0)
        return;
    for (long i = 0; i < n; i++) {
        l->pl_midpoints->m_points[i].x += dx;
        l->pl_midpoints->m_points[i].y += dy;
    }
    // The shift also carries straight legs off their ports, so they are put back before the change
    // is announced.
    jpatchline_dostraighten(l, 0);
    jpatchline_notifychanged(l);
}

t_err jpatchline_movesegment(t_jpatchline *l, long index, double dx, double dy, long force)
{
    long n = count_of(l);
    // Segment index joins midpoints index - 1 and index. The legs that reach the cord's ends, 0
    // and n, are refused because only one of their points is a midpoint.
    if (index < 1 || index >= n)
        return ERR_GENERIC;
    t_pt &a = l->pl_midpoints->m_points[index - 1];
    t_pt &b = l->pl_midpoints->m_points[index];
    // A plumb segment slides sideways and a level one up or down.
    double mx = force || a.y != b.y ? dx : 0;
    // A slanted segment takes both offsets. When its two points coincide it takes neither, unless
    // forced.
    double my = force || a.x != b.x ? dy : 0;
    a.x += mx;
    b.x += mx;
    a.y += my;
    b.y += my;
    jpatchline_notifychanged(l);
    return ERR_NONE;
}

void jpatchline_geometry_addto(t_class *c)
{
    // These attributes are worked out from the boxes and the trail at each request, so there is
    // nothing to set.
    const long readonly = ATTRFLAG_NOSET | ATTRFLAG_USER_NOSET;
    jpatcher_class_addattr(c, "startpoint", "float64", 2, readonly, (method)get_startpoint, nullptr, 0);
    jpatcher_class_addattr(c, "endpoint", "float64", 2, readonly, (method)get_endpoint, nullptr, 0);
    jpatcher_class_addattr(c, "allpoints", "float32", 2048, readonly, (method)get_allpoints, nullptr, 0);
    // The argument types listed here must match the handler's parameters, because the cast to
    // method hides a mismatch from the compiler.
    class_addmethod(c, (method)msg_setmidpoint, "setmidpoint", ATOMTYPE_LONG, ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)msg_insertsegment, "insertsegment", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)msg_removesegment, "removesegment", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)msg_offsetmidpoints, "offsetmidpoints", ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)msg_movesegment, "movesegment", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)msg_straighten, "straighten", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)msg_hittest, "hittest", ATOMTYPE_GIMMEBACK, 0);
    // Takes a rectangle pointer, which atoms cannot carry, so it is registered for calls from C
    // only.
    class_addmethod(c, (method)jpatchline_getbounds, "getbounds", ATOMTYPE_CANT, 0);
}
