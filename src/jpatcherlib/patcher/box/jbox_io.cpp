// Box inlets and outlets: the port lists a box shows, their placement along
// the box's edges, the connection checks, the order of an outlet's cords,
// and the re-ordering of a holding box's ports when the inlet and outlet
// boxes inside its subpatcher move. The kernel sorts an outlet's cords and
// asks the position of each receiving inlet through jbox_inlet_loc.
#include "jpatcherlib/patcher/box/jbox_io.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/messages/outlet_runtime.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_internal.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

t_inlet *first_inlet(t_jbox *b)
{
    // For a box that holds another object this is the held object's own chain, not a copy, as
    // jbox_takeports set it.
    return b->b_ob.o_inlet;
}

t_outlet *first_outlet(t_jbox *b)
{
    return b->b_ob.o_outlet;
}

long count_inlets(t_jbox *b)
{
    long n = 0;
    for (t_inlet *i = first_inlet(b); i; i = i->i_next)
        n++;
    return n;
}

long count_outlets(t_jbox *b)
{
    long n = 0;
    for (t_outlet *o = first_outlet(b); o; o = o->o_next)
        n++;
    return n;
}

// A holder of an extension sitting first in an inlet chain is no port.
t_inlet *real_inlets(t_object *o)
{
    static t_symbol *const holder = gensym("obex_container");
    t_inlet *first = o->o_inlet;
    // Only the first link is tested, and a holder there gives an empty list, not the links behind
    // it.
    return first && object_classname(first) == holder ? nullptr : first;
}

// The port settings of the box's patcher, or their defaults without one.
struct PortSettings {
    double targetwidth = 9, scaleratio = 0.85, inset = 5, corner = 3;
};

PortSettings port_settings(t_jbox *b)
{
    PortSettings s;
    if (t_jpatcher *p = b->b_patcher) {
        s.targetwidth = p->p_inlettargetwidth;
        s.scaleratio = p->p_inletscaleratio;
        s.inset = p->p_inletinset;
        s.corner = p->p_portcorner;
    }
    return s;
}

// The horizontal extent of port index among n on a box W wide; the box's
// corner size, which only crowded ports need, is asked of corner().
template <typename Corner>
void place_horizontally(double W, long n, long index, const PortSettings &s, Corner corner, t_rect *r)
{
    double iw = s.targetwidth, ratio = s.scaleratio;
    // Centre of the first port, measured from the left edge. With the default settings it is 9 *
    // 0.5 + 5 = 9.5.
    double inset = iw * 0.5 + s.inset;
    double width = iw, x0 = inset;
    if (n > 1) {
        double span = W - 2 * inset;
        // The width that n ports can have on this span, used when it lies between 4 and the target
        // width. By the defaults, 2 ports on a box 100 wide give about 59.9, so they take the
        // target width 9 and start at 5 and 86; 10 ports give about 7.5 and keep that.
        double w = span * ratio / (n - ratio);
        if (w > iw) {
            width = iw;
        } else if (w < 4.0) {
            width = 4.0;
            // At the least width the centres would be less than 4 apart, so the row spreads beyond
            // the usual inset. 12 ports on a box 60 wide need 48 against 41 + 4, so x0 becomes 8
            // and the centres lie 4 apart. With still more ports x0 stops at 0.3 of the corner
            // size.
            if (n * 4.0 > span + 4.0)
                x0 = std::max((W - (n - 1) * 4.0) * 0.5, corner() * 0.3);
        } else {
            width = w;
        }
    } else if (iw * 0.5 + inset > W - 3.0) {
        // A single port that would come nearer than 3 to the right edge shrinks about its centre.
        // By the defaults this starts below a width of 17: at 16, avail is 3.5 and the port runs
        // from 6 to 13.
        double avail = (W - 3.0) - inset;
        if (avail >= 3.0) {
            width = 2 * avail;
        } else if (W - 6.0 > 1.0) {
            // Too narrow even for that: the port is 6 wide against the right edge, and on a box no
            // wider than 7 it is a share of the box's width. Both cases set the rectangle whole
            // and return, as no centre applies.
            r->x = W - 6.0;
            r->width = 6.0;
            return;
        } else {
            r->x = W * 0.1;
            r->width = std::min(W * 0.8, 6.0);
            return;
        }
    }
    // The first and last centres lie x0 from either edge, with the others evenly between. The test
    // on n keeps a lone port from dividing by zero.
    double centre = index == 0 || n < 2 ? x0 : x0 + index * (W - 2 * x0) / (n - 1);
    r->x = std::max(centre - width * 0.5, 0.0);
    r->width = width;
}

short truncated_xpos(double x)
{
    // The clamp comes before the cast because a value outside the range of a short has no defined
    // conversion. Fractions are dropped, so 86.7 is stored as 86.
    return (short)std::clamp(std::trunc(x), -32768.0, 32767.0);
}

// The box an inlet (or the object that is its own inlet) belongs to.
t_jbox *box_of_receiver(t_jpatcher *p, t_object *receiver, bool *isinlet)
{
    *isinlet = jbox_isinlet(receiver) != 0;
    // An object that is its own first inlet has no inlet record, so the receiver itself is looked
    // up.
    t_object *owner = *isinlet ? ((t_inlet *)receiver)->i_owner : receiver;
    return owner ? jpatcher_getjboxfromobj(p, owner) : nullptr;
}

// The x of the inlet or outlet box inside a subpatcher that a port of the
// holding box stands for.
double jinlet_x(t_inlet *in)
{
    t_object *who = in ? in->i_who : nullptr;
    // A port that cannot be traced to a box counts as lying at x 0 and so sorts to the left. The
    // object is checked to be alive before its class is asked.
    if (!who || !object_isalive(who) || object_classname(who) != JSYM("outlet"))
        return 0;
    t_jbox *box = jpatcher_getjboxfromobj(nullptr, ((t_outlet *)who)->o_owner);
    return box ? box->b_patching_rect.x : 0;
}

double joutlet_x(t_outlet *out)
{
    t_inlet *chain = out ? out->o_chain : nullptr;
    t_jbox *box = chain ? jpatcher_getjboxfromobj(nullptr, chain->i_owner) : nullptr;
    return box ? box->b_patching_rect.x : 0;
}

void renumber_cords(t_jbox *b, bool inlets)
{
    // A cord into the box has it as pl_box2 and a cord out of it as pl_box1, so only the cords on
    // the re-ordered side are numbered again.
    for (t_jpatchline *l : jpatcher_cordsofbox(b->b_patcher, b)) {
        if (inlets && l->pl_box2 == b)
            jpatchline_updateinletnum(l, 1);
        else if (!inlets && l->pl_box1 == b)
            jpatchline_updateoutletnum(l, 1);
    }
}

} // namespace

long jbox_numinlets(t_jbox *b)
{
    // The first inlet that stands for the object itself has no record in the chain and is added
    // here: a chain of 2 with b_drawfirstin set makes 3 inlets.
    return b ? count_inlets(b) + (b->b_drawfirstin ? 1 : 0) : 0;
}

long jbox_numoutlets(t_jbox *b)
{
    return b ? count_outlets(b) : 0;
}

void *jbox_getinlet(t_jbox *b, long index)
{
    if (!b || index < 0)
        return nullptr;
    if (b->b_drawfirstin) {
        // Index 0 is the object itself, and the indices after it move down by one to match the
        // chain. An index past the end runs off the chain and gives null.
        if (index == 0)
            return jbox_getobject(b);
        index--;
    }
    t_inlet *i = first_inlet(b);
    while (i && index-- > 0)
        i = i->i_next;
    return i;
}

void *jbox_getoutlet(t_jbox *b, long index)
{
    if (!b || index < 0)
        return nullptr;
    t_outlet *o = first_outlet(b);
    while (o && index-- > 0)
        o = o->o_next;
    return o;
}

long jbox_getinletindex(t_jbox *b, void *inlet)
{
    if (!b || !b->b_heldobject || !inlet)
        return 0;
    // The result counts from 1, since 0 means not found, while jbox_getinlet counts from 0. The
    // drawn first inlet is found as 1 by passing the object itself.
    long n = jbox_numinlets(b);
    for (long i = 0; i < n; i++)
        if (jbox_getinlet(b, i) == inlet)
            return i + 1;
    return 0;
}

long jbox_getoutletindex(t_jbox *b, void *outlet)
{
    if (!b || !b->b_heldobject || !outlet)
        return 0;
    long index = 1;
    for (t_outlet *o = first_outlet(b); o; o = o->o_next, index++)
        if (o == outlet)
            return index;
    return 0;
}

void jbox_takeports(t_jbox *b)
{
    t_object *held = b->b_heldobject;
    // The box borrows the held object's chains, so it must take them again whenever their heads
    // change. A box that holds itself enters neither branch and keeps its ports.
    if (held && held != (t_object *)b) {
        b->b_ob.o_inlet = real_inlets(held);
        b->b_ob.o_outlet = held->o_outlet;
    } else if (!held) {
        // Ports the box owns itself stay; copies of another object's go.
        if (first_inlet(b) && first_inlet(b)->i_owner != (t_object *)b)
            b->b_ob.o_inlet = nullptr;
        if (first_outlet(b) && first_outlet(b)->o_owner != (t_object *)b)
            b->b_ob.o_outlet = nullptr;
    }
}

void jbox_io(t_jbox *b)
{
    if (!b)
        return;
    // The lists are taken before the positions are worked out, since the placement walks them.
    jbox_takeports(b);
    jbox_updateinletoutletxpos(b);
}

void jbox_iosetup(t_jbox *b, t_object *o)
{
    if (!b)
        return;
    // The flag is only ever raised here; an object whose class has c_noinlet leaves it as it was.
    if (o && !object_class(o)->c_noinlet)
        b->b_drawfirstin = 1;
    jbox_io(b);
}

void jbox_setinlet(t_jbox *b, t_object *o)
{
    if (!b)
        return;
    jbox_redraw(b);
    // The old object's ports are dropped before anything else is asked, so a null object leaves a
    // box without ports.
    b->b_drawfirstin = 0;
    b->b_heldobject = o;
    b->b_ob.o_inlet = nullptr;
    b->b_ob.o_outlet = nullptr;
    if (!o)
        return;
    // An object with an "imbed" method is handed the box and sets it up itself; b_drawfirstin is
    // still 0 then, and no ports are taken here.
    if (method imbed = zgetfn(o, JSYM("imbed"))) {
        ((void (*)(t_object *, t_jbox *))imbed)(o, b);
        return;
    }
    b->b_drawfirstin = object_class(o)->c_noinlet ? 0 : 1;
    jbox_io(b);
}

namespace {

// Ports are placed one after the other from one reading of the box's drawing
// parameters and its patcher's port settings.
struct PortLayout {
    t_jboxdrawparams params{};
    PortSettings s;
};

PortLayout port_layout(t_jbox *b, t_object *view)
{
    PortLayout l;
    jbox_getdrawparams(b, view, &l.params);
    l.s = port_settings(b);
    return l;
}

// Port index among n inlets or outlets of the box, placed by the layout.
void place_port(t_jbox *b, const PortLayout &l, long n, long index, long isoutlet, t_rect *r)
{
    // The size comes from the patching rectangle whatever the view shows, and the result is
    // relative to the box's top left corner.
    double W = b->b_patching_rect.width, H = b->b_patching_rect.height;
    if (isoutlet) {
        r->height = l.params.d_outletheight;
        // Outlets are measured up from the bottom edge: on a box 22 high, an outlet height of 3
        // and an offset of 1 give y 18.
        r->y = H - l.params.d_outletheight - l.params.d_outletvoffset;
    } else {
        r->y = l.params.d_inletvoffset;
        r->height = l.params.d_inletheight;
    }
    place_horizontally(W, n, index, l.s, [&] { return l.params.d_cornersize; }, r);
}

} // namespace

void jbox_updateinletoutletxpos(t_jbox *b)
{
    if (!b)
        return;
    long first = b->b_drawfirstin ? 1 : 0;
    long inlets = jbox_numinlets(b), outlets = jbox_numoutlets(b);
    // A drawn first inlet has no record to keep a position in, so with that alone there is nothing
    // to store.
    if (inlets <= first && outlets == 0)
        return;
    // A box's ports are placed several times while it is made: its drawing
    // parameters are asked only when its ports crowd it, once.
    const PortSettings s = port_settings(b);
    const double W = b->b_patching_rect.width;
    std::optional<double> cornersize;
    auto corner = [&] {
        if (!cornersize) {
            t_jboxdrawparams params{};
            jbox_getdrawparams(b, nullptr, &params);
            cornersize = params.d_cornersize;
        }
        return *cornersize;
    };
    t_inlet *in = first_inlet(b);
    // The count starts past the drawn first inlet, which takes the leftmost place; the first
    // record of the chain then gets the second.
    for (long i = first; i < inlets && in; i++, in = in->i_next) {
        t_rect r{};
        place_horizontally(W, inlets, i, s, corner, &r);
        in->i_xpos = truncated_xpos(r.x);
    }
    long index = 0;
    for (t_outlet *o = first_outlet(b); o; o = o->o_next, index++) {
        t_rect r{};
        place_horizontally(W, outlets, index, s, corner, &r);
        o->o_xpos = truncated_xpos(r.x);
    }
}

long jbox_ioplacement(t_jbox *b, t_object *view, long index, t_rect *r, double *corner, long isoutlet)
{
    if (!b || !r)
        return ERR_GENERIC;
    long n = isoutlet ? jbox_numoutlets(b) : jbox_numinlets(b);
    if (index < 0 || index >= n)
        return ERR_GENERIC;
    const PortLayout l = port_layout(b, view);
    place_port(b, l, n, index, isoutlet, r);
    // This is the patcher's corner setting for ports, not the corner size of the box.
    if (corner)
        *corner = l.s.corner;
    return ERR_NONE;
}

double jbox_iowidth(t_jbox *b, t_object *)
{
    if (!b || !b->b_patcher)
        return 0;
    PortSettings s = port_settings(b);
    long n = std::max(jbox_numinlets(b), jbox_numoutlets(b));
    // Room for n ports with half a port between neighbours and the inset at both ends. By the
    // defaults 3 ports need 10 + 27 + 9 = 46.
    return 2 * s.inset + n * s.targetwidth + (n - 1) * s.targetwidth * 0.5;
}

// ---- Connections.

long jbox_outletcanconnecttoinlet(t_jbox *dst, t_jbox *src, long outletindex, long inletindex)
{
    if (!dst || !src || dst == src)
        return 0;
    long nin = jbox_numinlets(dst), nout = jbox_numoutlets(src);
    // A negative index stands for any port on that side, but only one side may leave it open. The
    // answer is -1 for yes and 0 for no.
    if (nin == 0 || nout == 0 || outletindex >= nout || inletindex >= nin || (outletindex < 0 && inletindex < 0))
        return 0;
    if (outletindex >= 0 && inletindex >= 0) {
        auto *o = (t_outlet *)jbox_getoutlet(src, outletindex);
        auto *in = (t_object *)jbox_getinlet(dst, inletindex);
        t_object *so = src->b_heldobject, *dobj = dst->b_heldobject;
        if (so && dobj) {
            if (method accept = zgetfn(so, JSYM("connectionaccept"))) {
                long answer = ((long (*)(t_object *, t_object *, long, long, t_object *, t_object *))accept)(
                    so, dobj, outletindex, inletindex, (t_object *)o, in);
                // The source object's own answer overrides the outlet's check, except that -1
                // means it leaves the decision to outlet_canadd below.
                if (answer != -1)
                    return answer ? -1 : 0;
            }
        }
        return outlet_canadd(o, in) ? -1 : 0;
    }
    // With one side open, the first port that outlet_canadd accepts is enough; "connectionaccept"
    // is not asked.
    if (outletindex >= 0) {
        auto *o = (t_outlet *)jbox_getoutlet(src, outletindex);
        for (long i = 0; i < nin; i++)
            if (outlet_canadd(o, (t_object *)jbox_getinlet(dst, i)))
                return -1;
        return 0;
    }
    auto *in = (t_object *)jbox_getinlet(dst, inletindex);
    for (long i = 0; i < nout; i++)
        if (outlet_canadd((t_outlet *)jbox_getoutlet(src, i), in))
            return -1;
    return 0;
}

long jbox_outletcanconnect(t_jbox *dst, t_jbox *src, long outletindex)
{
    return jbox_outletcanconnecttoinlet(dst, src, outletindex, -1);
}

long jbox_inletcanconnect(t_jbox *src, t_jbox *dst, long inletindex)
{
    // This function takes the source box first, while the two above take the destination first, so
    // the boxes change places in the call.
    return jbox_outletcanconnecttoinlet(dst, src, -1, inletindex);
}

void jbox_sort_outlet(t_jbox *b, void *outlet)
{
    auto *o = (t_outlet *)outlet;
    if (!o || !o->o_dll)
        return;
    // One connection is in order already: most outlets have one cord, and a
    // load connects every cord through here.
    if (!o->o_dll->d_next && !o->o_dll->d_prev)
        return;
    outlet_sortconnections(o, b ? (t_object *)b->b_patcher : nullptr);
}

long jbox_isinlet(t_object *o)
{
    static t_symbol *const inlet = gensym("inlet");
    return o && object_classname(o) == inlet ? 1 : 0;
}

void jbox_inlet_loc(t_jpatcher *p, t_object *receiver, double *x, double *y)
{
    double px = 0, py = 0;
    bool isinlet = false;
    if (t_jbox *box = receiver ? box_of_receiver(p, receiver, &isinlet) : nullptr) {
        // An object that is its own inlet is placed at the box's left edge. For an inlet, a box at
        // x 100 with a stored i_xpos of 86 gives 186. A receiver without a box gives 0, 0.
        px = box->b_patching_rect.x + (isinlet ? ((t_inlet *)receiver)->i_xpos : 0);
        py = box->b_patching_rect.y;
    }
    if (x)
        *x = px;
    if (y)
        *y = py;
}

// ---- A holding box's ports follow the inlet and outlet boxes inside.

void jbox_inlet(t_jbox *b, void *inlet)
{
    if (!b)
        return;
    // The list is taken again even if the move below ends early because the inlet is not in the
    // held object's chain.
    if (b->b_heldobject)
        b->b_ob.o_inlet = real_inlets(b->b_heldobject);
    jbox_moveinlet(b, inlet);
}

void jbox_outlet(t_jbox *b, void *outlet)
{
    if (!b)
        return;
    if (b->b_heldobject)
        b->b_ob.o_outlet = b->b_heldobject->o_outlet;
    jbox_moveoutlet(b, outlet);
}

void jbox_moveinlet(t_jbox *b, void *inlet)
{
    auto *in = (t_inlet *)inlet;
    t_object *held = b ? b->b_heldobject : nullptr;
    if (!in || !held)
        return;
    // Out of the list, then back before the first whose box is not left of it.
    t_inlet **link = &held->o_inlet;
    while (*link && *link != in)
        link = &(*link)->i_next;
    if (!*link)
        return;
    *link = in->i_next;
    double x = jinlet_x(in);
    link = &held->o_inlet;
    // Among boxes at the same x the moved inlet comes first. With boxes at 10, 50 and 90, one
    // moved to 60 goes in before the 90.
    while (*link && jinlet_x(*link) < x)
        link = &(*link)->i_next;
    in->i_next = *link;
    *link = in;
    // The order matters: the head of the held chain may have changed, so the box takes the ports
    // and their positions first, then the cords are numbered by the new order, and only then are
    // the views told.
    jbox_io(b);
    renumber_cords(b, true);
    jbox_notifyviews(b, ps_inletoutlet);
    jbox_redraw(b);
}

void jbox_moveoutlet(t_jbox *b, void *outlet)
{
    auto *out = (t_outlet *)outlet;
    t_object *held = b ? b->b_heldobject : nullptr;
    if (!out || !held)
        return;
    t_outlet **link = &held->o_outlet;
    while (*link && *link != out)
        link = &(*link)->o_next;
    if (!*link)
        return;
    *link = out->o_next;
    // The same move as for inlets, with each outlet traced through its chain to the box inside the
    // subpatcher.
    double x = joutlet_x(out);
    link = &held->o_outlet;
    while (*link && joutlet_x(*link) < x)
        link = &(*link)->o_next;
    out->o_next = *link;
    *link = out;
    jbox_io(b);
    renumber_cords(b, false);
    jbox_notifyviews(b, ps_inletoutlet);
    jbox_redraw(b);
}

void jbox_unpluglines(t_jbox *b)
{
    if (!b)
        return;
    // The cords are only unplugged, not freed, so jbox_pluginlines can connect them again.
    for (t_jpatchline *l : jpatcher_cordsofbox(b->b_patcher, b))
        jpatchline_unplug(l);
}

void jbox_pluginlines(t_jbox *b)
{
    if (!b)
        return;
    for (t_jpatchline *l : jpatcher_cordsofbox(b->b_patcher, b))
        if (jpatchline_plugin(l) != ERR_NONE)
            object_free(l);
}

// An inlet or outlet box answers its port through its attribute.
static long port_attribute(t_object *o, const char *name, void **port)
{
    if (!o || !port)
        return ERR_GENERIC;
    long ac = 0;
    t_atom *av = nullptr;
    long result = ERR_GENERIC;
    // Only a value of exactly one atom counts as a port; otherwise *port is left untouched and the
    // caller gets an error.
    if (object_attr_getvalueof(o, gensym(name), &ac, &av) == ERR_NONE && ac == 1) {
        *port = atom_getobj(av);
        result = ERR_NONE;
    }
    // This frees the block of atoms, on success and failure alike; the port it named is not
    // touched.
    sysmem_freeptr(av);
    return result;
}

long jinlet_get_inlet(t_object *o, void **inlet)
{
    return port_attribute(o, "inlet", inlet);
}

long joutlet_get_outlet(t_object *o, void **outlet)
{
    return port_attribute(o, "outlet", outlet);
}
