// Box queries of a patcher: chainable filters over candidate boxes, the
// nearest port and box, the click hit test and the span of boxes with their
// cords. The editing view and the edit controller ask them; the orderings
// and the canonical dictionary order are in jpatcher_query_sort.cpp.
#include "jpatcherlib/patcher/access/jpatcher_query.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "jpatcherlib/patcher/box/jbox_hittest.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/file/jpatcher_marks.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "core/kernel/objects/class.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/access/jpatcher_query_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"
#include "jpatcherlib/patcher/cords/jpatchline_route_internal.h"

namespace {

// The nearest searches compare it with squared distances, so their reach is 100,000 units, the
// square root of 1e10. The span uses it as a plain coordinate, a start that any ordinary rectangle
// replaces.
constexpr double k_far = 1e10;   // no port or box this far away is ever chosen

// The fixed end of a possible connection, passed to the selectors through their untyped data
// pointer. Like the two structs below, it lives on the caller's stack for the length of one filter
// call.
struct ConnectData {
    t_jbox *box;
    long port;
};

struct RectData {
    const t_rect *r;
    t_symbol *name;
};

struct PtData {
    const t_pt *pt;
    t_symbol *name;
};

// Exact equality with no conversion: a long 1 and a float 1.0 differ by type. Floats are compared
// by their bytes, so 0.0 and -0.0 differ, while a NaN equals one with the same bits.
bool same_raw_value(const t_atom &a, const t_atom &b)
{
    if (a.a_type != b.a_type)
        return false;
    switch (a.a_type) {
    case ATOMTYPE_LONG: return a.a_w.w_long == b.a_w.w_long;
    case ATOMTYPE_FLOAT: return std::memcmp(&a.a_w.w_float, &b.a_w.w_float, sizeof(a.a_w.w_float)) == 0;
    case ATOMTYPE_SYMBOL: return a.a_w.w_sym == b.a_w.w_sym;
    case ATOMTYPE_OBJECT: return a.a_w.w_obj == b.a_w.w_obj;
    default: return std::memcmp(&a.a_w, &b.a_w, sizeof(a.a_w)) == 0;
    }
}

// The less-than test of operations -1 and 1; false after an error line.
bool less_than(long valuec, const t_atom *have, const t_atom *value)
{
    if (valuec > 1) {
        zun::error("jpatcher_queryattr: can't test array attr in this way");
        return false;
    }
    // The attribute's own type chooses the comparison, and the given value is converted to it.
    // Types other than long and float have no order here and end in the error line.
    if (have->a_type == ATOMTYPE_LONG)
        return have->a_w.w_long < atom_getlong(value);
    if (have->a_type == ATOMTYPE_FLOAT)
        return have->a_w.w_float < (float)atom_getfloat(value);
    zun::error("jpatcher_queryattr: not meaningful on this data type");
    return false;
}

// The left and top edges belong to the rectangle, the right and bottom ones do not. With x 0 and
// width 10, 0 is inside and 10 is not, so two boxes that touch never both claim a point on the
// shared edge.
bool rect_contains(const t_rect &r, double x, double y)
{
    return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

// The gap from a coordinate to an interval: 0 inside it.
double gap(double v, double lo, double hi)
{
    // Both ends count as inside here, unlike in rect_contains: a point on a box's right edge is
    // not contained but has gap 0. For the interval 0 to 10, 12 gives 2 and -3 gives 3.
    if (v >= lo && v <= hi)
        return 0;
    return v < lo ? lo - v : v - hi;
}

void widen(t_rect &span, const t_rect &r)   // span as left, top, right, bottom
{
    // The width and height of span hold the right and bottom edges, while r is an ordinary
    // rectangle; the two must not be swapped.
    span.x = std::min(span.x, r.x);
    span.y = std::min(span.y, r.y);
    span.width = std::max(span.width, r.x + r.width);
    span.height = std::max(span.height, r.y + r.height);
}

}  // namespace

// ---- Filters.

long jpatcher_apply_selector(t_jpatcher *p, t_jpatcher_selectorfn test, void *data, long *count, t_atom *candidates)
{
    // The filters end up here, and those that take a box, rectangle, point or attribute check only
    // that themselves; a null patcher, count or array is caught at this point.
    if (!p || !test || !count || !candidates)
        return -1;
    // Kept candidates are moved down in place, which is sound because kept never passes i. Of five
    // candidates with the second and fourth refused, the first three slots then hold the first,
    // third and fifth, and the count becomes 3. The order is unchanged, so the result can go
    // straight into another filter; slots past the new count keep old atoms.
    long kept = 0;
    for (long i = 0; i < *count; i++) {
        auto *b = (t_jbox *)atom_getobj(candidates + i);
        if (b && test(p, b, data))
            candidates[kept++] = candidates[i];
    }
    *count = kept;
    return 0;
}

// The candidate is the source and d->box the destination. The argument order is destination,
// source, outlet, inlet; -1 is passed for the outlet, as none in particular is asked about.
long jpatcher_outletcanconnect_selector(t_jpatcher *, t_jbox *b, void *data)
{
    auto *d = (ConnectData *)data;
    return jbox_outletcanconnecttoinlet(d->box, b, -1, d->port) != 0;
}

// The mirror case: the candidate is now the destination, d->port is an outlet of d->box, and the
// inlet is passed as -1.
long jpatcher_inletcanconnect_selector(t_jpatcher *, t_jbox *b, void *data)
{
    auto *d = (ConnectData *)data;
    return jbox_outletcanconnecttoinlet(b, d->box, d->port, -1) != 0;
}

long jpatcher_rectintersectsboxrect_selector(t_jpatcher *, t_jbox *b, void *data)
{
    auto *d = (RectData *)data;
    return jbox_intersectsrect(b, d->name, d->r) != 0;
}

long jpatcher_ptintersectsboxrect_selector(t_jpatcher *, t_jbox *b, void *data)
{
    auto *d = (PtData *)data;
    return jbox_intersectspt(b, d->name, d->pt) != 0;
}

long jpatcher_queryattr_selector(t_jpatcher *, t_jbox *b, void *data)
{
    auto *q = (t_jpatcher_queryattr_data *)data;
    long ac = 0;
    t_atom *av = nullptr;
    // A box whose attribute can't be read is refused, even when invert is set.
    if (object_attr_getvalueof((t_object *)b, q->attrname, &ac, &av) != ERR_NONE)
        return 0;
    bool result = false;
    long invert = q->invert != 0;
    // Another number of values leaves result false, so such a box is kept only if the caller asked
    // for inversion.
    if (ac == q->valuec) {
        switch (q->op) {
        case 0:
            result = std::equal(av, av + ac, q->valuev, same_raw_value);
            break;
        case 1:
            // Operation 1 is the less-than test turned round, so it means "at least": an attribute
            // of 5 tested against 5 is not less, and the box is kept. With the caller's invert
            // also set, the two cancel and it is less-than again.
            invert = !invert;
            [[fallthrough]];
        case -1:
            result = less_than(ac, av, q->valuev);
            break;
        default:
            zun::error("jpatcher_queryattr: unknown attr_op");
            break;
        }
    }
    // The values were handed out for this call and are freed after the comparison, before the
    // single exit below; a new case must not return early.
    sysmem_freeptr(av);
    // For two truth values, "not equal" is exclusive or, which flips the result exactly when
    // invert is set.
    return result != (invert != 0);
}

long jpatcher_outletcanconnect(t_jpatcher *p, t_jbox *box, long inletindex, long *count, t_atom *candidates)
{
    if (!box)
        return -1;
    ConnectData d{box, inletindex};
    return jpatcher_apply_selector(p, jpatcher_outletcanconnect_selector, &d, count, candidates);
}

long jpatcher_inletcanconnect(t_jpatcher *p, t_jbox *box, long outletindex, long *count, t_atom *candidates)
{
    if (!box)
        return -1;
    ConnectData d{box, outletindex};
    return jpatcher_apply_selector(p, jpatcher_inletcanconnect_selector, &d, count, candidates);
}

long jpatcher_rectintersectsboxrect(t_jpatcher *p, const t_rect *r, t_symbol *rectname, long *count,
                                   t_atom *candidates)
{
    if (!r || !rectname)
        return -1;
    RectData d{r, rectname};
    return jpatcher_apply_selector(p, jpatcher_rectintersectsboxrect_selector, &d, count, candidates);
}

long jpatcher_ptintersectsboxrect(t_jpatcher *p, const t_pt *pt, t_symbol *rectname, long *count, t_atom *candidates)
{
    if (!pt || !rectname)
        return -1;
    PtData d{pt, rectname};
    return jpatcher_apply_selector(p, jpatcher_ptintersectsboxrect_selector, &d, count, candidates);
}

long jpatcher_queryattr(t_jpatcher *p, t_symbol *attrname, long op, long invert, long valuec, t_atom *valuev,
                        long *count, t_atom *candidates)
{
    // At least one value is required, so the comparisons may read the first value without
    // checking.
    if (!attrname || valuec <= 0 || !valuev)
        return -1;
    t_jpatcher_queryattr_data q{attrname, op, invert, valuec, valuev};
    return jpatcher_apply_selector(p, jpatcher_queryattr_selector, &q, count, candidates);
}

long jpatcher_excludeboxes(t_jpatcher *p, long excludec, t_atom *excludev, long *count, t_atom *candidates)
{
    // Checked before the marks are touched, so that each push below has its pop.
    if (!p || !count || !candidates)
        return -1;
    // The temporary marks belong to the patcher and may be in use by a caller, hence the push
    // before and the pop after. Clearing in between makes the excluded boxes the only marked ones.
    // Marking them once also spares a search of the exclude list for each candidate.
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, excludec, excludev);
    long r = jpatcher_apply_selector(
        p, [](t_jpatcher *x, t_jbox *b, void *) -> long { return !jpatcher_box_checktemp(x, b); }, nullptr, count,
        candidates);
    jpatcher_box_poptemp(p);
    return r;
}

// ---- Nearest ports and boxes.

long jpatcher_nearestconnectableio(t_jpatcher *p, t_object *view, double x, double y, t_jbox *other, long otherport,
                                   long isoutlet, long count, t_atom *candidates, t_jbox **box, long *index)
{
    // The outputs are optional and are reset before the arguments are checked. The return is 0
    // even when no port qualifies, so a caller must look at the box or index to learn whether one
    // was found.
    if (box)
        *box = nullptr;
    if (index)
        *index = -1;
    if (!p || !candidates)
        return -1;
    double best = k_far;
    for (long i = 0; i < count; i++) {
        auto *b = (t_jbox *)atom_getobj(candidates + i);
        // The box at the other end is never a candidate, so no box is offered a connection to
        // itself.
        if (!b || b == other)
            continue;
        long n = isoutlet ? jbox_numoutlets(b) : jbox_numinlets(b);
        t_rect r{};
        jbox_get_rect_for_view(b, view, &r);
        for (long port = 0; port < n; port++) {
            // Without another box each port is open to choice. With one, the candidate is the
            // source when outlets are searched and the destination when inlets are, which is why
            // the boxes and the ports swap places in the two calls.
            if (other && !(isoutlet ? jbox_outletcanconnecttoinlet(other, b, port, otherport)
                                    : jbox_outletcanconnecttoinlet(b, other, otherport, port)))
                continue;
            t_rect io{};
            if (jbox_ioplacement(b, view, port, &io, nullptr, isoutlet) != ERR_NONE)
                continue;
            // The port's rectangle is relative to the box, and the distance is taken to its
            // centre. A box at x 100 with a port at 10, 8 wide, has the centre at 114; a point at
            // 110 gives dx -4 or 4 by side, here 4.
            double dx = r.x + io.x + io.width * 0.5 - x, dy = r.y + io.y + io.height * 0.5 - y;
            double d = dx * dx + dy * dy;
            // Squared distances order the same way as distances, so no root is needed. The strict
            // test gives a tie to the earlier candidate, and within a box to the lower port.
            if (d < best) {
                best = d;
                if (box)
                    *box = b;
                if (index)
                    *index = port;
            }
        }
    }
    return 0;
}

long jpatcher_nearestinlet(t_jpatcher *p, t_object *view, double x, double y, long count, t_atom *candidates,
                           t_jbox **box, long *inlet)
{
    // With no other box the connection test is skipped, so the -1 for its port is never used.
    return jpatcher_nearestconnectableio(p, view, x, y, nullptr, -1, 0, count, candidates, box, inlet);
}

long jpatcher_nearestoutlet(t_jpatcher *p, t_object *view, double x, double y, long count, t_atom *candidates,
                            t_jbox **box, long *outlet)
{
    return jpatcher_nearestconnectableio(p, view, x, y, nullptr, -1, 1, count, candidates, box, outlet);
}

long jpatcher_nearestconnectableinlet(t_jpatcher *p, t_object *view, double x, double y, t_jbox *source, long outlet,
                                      long count, t_atom *candidates, t_jbox **box, long *inlet)
{
    // The ports searched are inlets, so the fixed end is a source and its outlet.
    return jpatcher_nearestconnectableio(p, view, x, y, source, outlet, 0, count, candidates, box, inlet);
}

long jpatcher_nearestconnectableoutlet(t_jpatcher *p, t_object *view, double x, double y, t_jbox *target, long inlet,
                                       long count, t_atom *candidates, t_jbox **box, long *outlet)
{
    // The ports searched are outlets, so the fixed end is a target and its inlet.
    return jpatcher_nearestconnectableio(p, view, x, y, target, inlet, 1, count, candidates, box, outlet);
}

long jpatcher_nearestbox(t_jpatcher *p, t_object *view, double x, double y, long count, t_atom *candidates,
                         t_jbox **box)
{
    if (!p || !candidates || !box)
        return -1;
    *box = nullptr;
    std::vector<t_atom> inside;
    // Indexed like candidates, so that the second loop can reuse the rectangles. A negative count
    // is raised to 0 first, as it would otherwise become a huge size.
    std::vector<t_rect> rects((size_t)std::max(count, 0L));
    for (long i = 0; i < count; i++) {
        if (auto *b = (t_jbox *)atom_getobj(candidates + i)) {
            jbox_get_rect_for_view(b, view, &rects[(size_t)i]);
            if (rect_contains(rects[(size_t)i], x, y))
                inside.push_back(candidates[i]);
        }
    }
    // Boxes under the point beat all others, and the first in z-order is taken. The sort works on
    // a copy, so the caller's candidates keep their order.
    if (!inside.empty()) {
        jpatcher_sortboxes_byzorder(p, 1, (long)inside.size(), inside.data());
        *box = (t_jbox *)atom_getobj(inside.data());
        return 0;
    }
    double best = k_far;
    for (long i = 0; i < count; i++) {
        auto *b = (t_jbox *)atom_getobj(candidates + i);
        if (!b)
            continue;
        const t_rect &r = rects[(size_t)i];
        // The distance runs to the nearest edge or corner, not the centre: gaps of 3 across and 4
        // down give 25. On a tie the earlier candidate stays.
        double gx = gap(x, r.x, r.x + r.width), gy = gap(y, r.y, r.y + r.height);
        double d = gx * gx + gy * gy;
        if (d < best) {
            best = d;
            *box = b;
        }
    }
    return 0;
}

// ---- Hit test and span.

namespace {

// Whether a click may land on the box: it is not hidden, does not ignore
// clicks and, while the background is locked, is not in the background
// (each an equality test of the attribute with the long 0).
bool clickable(t_jpatcher *p, t_jbox *b)
{
    t_atom zero;
    atom_setlong(&zero, 0);
    // Operation 0 with one value and no inversion, so the selector says yes only for a single long
    // 0. An attribute that can't be read, or that holds another type, makes the box unclickable.
    t_jpatcher_queryattr_data q{ps_hidden, 0, 0, 1, &zero};
    if (!jpatcher_queryattr_selector(p, b, &q))
        return false;
    q.attrname = ps_ignoreclick;
    if (!jpatcher_queryattr_selector(p, b, &q))
        return false;
    q.attrname = ps_background;
    // The background attribute is read only while the background is locked.
    return !p->p_bglocked || jpatcher_queryattr_selector(p, b, &q);
}

// The box a click finds: what filtering all boxes by clickable() and then
// asking jpatcher_nearestbox gives, but testing the attributes only of the
// boxes that could win, front to back among those under the point, else
// from the smallest gap up (ties: earlier in the box list).
t_jbox *clickable_box_at(t_jpatcher *p, t_object *view, double x, double y)
{
    // The view chooses between the two rectangles stored in each box; it must not be null, which
    // jpatcher_hittest ensures.
    bool presentation = object_attr_getlong(view, ps_presentation);
    std::vector<t_jbox *> all = jpatcher_boxvector(p);
    auto rect_of = [&](t_jbox *b) -> const t_rect & {
        return presentation ? b->b_presentation_rect : b->b_patching_rect;
    };
    // The box list runs from back to front, so walking it in reverse meets the frontmost box
    // first. The cheap rectangle test comes before clickable(), which reads attributes.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (rect_contains(rect_of(*it), x, y) && clickable(p, *it))
            return *it;
    // Each pair holds the squared gap and the place in the box list. Pairs compare by gap and then
    // by place, which gives the tie rule without a comparator of its own.
    std::vector<std::pair<double, size_t>> gaps;
    gaps.reserve(all.size());
    for (size_t i = 0; i < all.size(); i++) {
        const t_rect &r = rect_of(all[i]);
        double gx = gap(x, r.x, r.x + r.width), gy = gap(y, r.y, r.y + r.height);
        if (gx * gx + gy * gy < k_far)
            gaps.push_back({gx * gx + gy * gy, i});
    }
    // Usually the nearest box is clickable: find it first, sort only when not.
    auto nearest = std::min_element(gaps.begin(), gaps.end());
    // Reached when the patcher has no boxes or all lie out of range; it must come before nearest
    // is used.
    if (nearest == gaps.end())
        return nullptr;
    if (clickable(p, all[nearest->second]))
        return all[nearest->second];
    // Sorting moves the entries, so nearest may not be used after this. With gaps 25, 4, 4 at
    // places 0, 1, 2, the order tried is 1, 2, 0; place 1 was refused already and is simply asked
    // again.
    std::sort(gaps.begin(), gaps.end());
    for (const auto &[d, i] : gaps)
        if (clickable(p, all[i]))
            return all[i];
    return nullptr;
}

}  // namespace

long jpatcher_hittest(t_jpatcher *p, t_object *view, double x, double y, long *code, t_jbox **box, long *index)
{
    // The outputs start as "nothing hit", so the early returns below leave them defined. Each may
    // be null.
    if (code)
        *code = JBOX_HITNOTHING;
    if (box)
        *box = nullptr;
    if (index)
        *index = -1;
    if (!p || !view)
        return -1;
    t_jbox *hit = clickable_box_at(p, view, x, y);
    if (!hit)
        return 0;
    if (box)
        *box = hit;
    // The box may be only the nearest one, not one under the point, so the code and index are left
    // to jbox_hittest.
    jbox_hittest(hit, view, x, y, code, index);
    return 0;
}

long jpatcher_boxspan(t_jpatcher *p, t_object *view, long count, t_atom *boxes, t_rect *r)
{
    if (!p || !r)
        return -1;
    // Owns the box list only when it is fetched here; boxes then merely points to it, and a list
    // given by the caller is not freed.
    t_atom *all = nullptr;
    if (count <= 0) {
        jpatcher_getboxes(p, &count, &all);
        boxes = all;
    }
    t_rect span{k_far, k_far, -k_far, -k_far};   // left, top, right, bottom while widening
    bool any = false;
    for (long i = 0; i < count; i++) {
        auto *b = (t_jbox *)atom_getobj(boxes + i);
        // Hidden boxes don't widen the span, but they stay in the list used for the cords below.
        if (!b || jbox_hiddenforview(b, view))
            continue;
        t_rect br{};
        jbox_get_rect_for_view(b, view, &br);
        widen(span, br);
        any = true;
    }
    // With no visible box the starting edges would remain and give a width of -2e10, so the span
    // becomes an empty rectangle at the origin.
    if (!any)
        span = {0, 0, 0, 0};
    bool presentation = view && object_attr_getlong(view, ps_presentation);
    // Cords count only outside presentation; a null view is taken as neither presentation nor
    // locked.
    if (!presentation && count > 0) {
        bool locked = view && object_attr_getlong(view, ps_locked);
        long nlines = 0;
        t_atom *lines = nullptr;
        jpatcher_getfullyconnectedlines(p, count, boxes, &nlines, &lines);
        for (long i = 0; i < nlines; i++) {
            auto *l = (t_jpatchline *)atom_getobj(lines + i);
            // Hidden cords are left out only in a locked view; in an unlocked one they widen the
            // span too.
            if (!l || (locked && jpatchline_get_hidden(l)))
                continue;
            t_rect lr{};
            jpatchline_getbounds(l, &lr);
            widen(span, lr);
        }
        sysmem_freeptr(lines);
    }
    // Freed only now because boxes may point into it. The edges then become a size: boxes at 10,
    // 20 sized 30 by 40 and at 100, 5 sized 10 by 10 give left 10, top 5, right 110, bottom 60,
    // hence 100 by 55.
    sysmem_freeptr(all);
    *r = {span.x, span.y, span.width - span.x, span.height - span.y};
    return 0;
}

// ---- The patcher's messages: the point and rectangle travel by address.

namespace {

long msg_hittest(t_jpatcher *p, t_object *view, const t_pt *pt, long *code, t_jbox **box, long *index)
{
    // The point is read right here, so it has to be checked before the call; the patcher and view
    // are checked by jpatcher_hittest.
    if (!pt)
        return -1;
    return jpatcher_hittest(p, view, pt->x, pt->y, code, box, index);
}

long msg_boxspan(t_jpatcher *p, t_object *view, long count, t_atom *boxes, t_rect *r)
{
    return jpatcher_boxspan(p, view, count, boxes, r);
}

}  // namespace

void jpatcher_query_addmethods(t_class *c)
{
    // ATOMTYPE_CANT registers the methods without argument checking, for calls from code and not
    // for messages typed in a patcher. Callers must therefore pass exactly the arguments of the
    // msg_ functions, in that order.
    class_addmethod(c, (method)msg_hittest, "hittest", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)msg_boxspan, "boxspan", ATOMTYPE_CANT, 0);
}
