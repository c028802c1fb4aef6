// Outlets: the "outlet" class, making outlets and finding them in their
// owner's list, connecting and disconnecting cords with their type checks,
// sorting a delivery list by inlet position, and the method-table fallbacks
// and diagnostics of old-style classes. The sends live in outlet_send.cpp.
#include <mutex>
#include <string>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/messages/outlet_internal.h"
#include "core/kernel/messages/outlet_runtime.h"
#include "core/kernel/seams/patcher_seam.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"

namespace {

// An outlet sits in its owner's linked list and keeps its cords in a list of nodes, whose order is
// the delivery order. outlet_add checks the receiver, puts a node at the head and tells an inlet
// about it; outlet_rm reverses this, and outlet_sortconnections reorders the nodes by position.
// These changes run inside the timer region. Questions about type and connection climb the other
// way, from an inlet's incoming nodes through o_chain to the outlets that really send.
t_messlist *s_outlet_messlist = nullptr;   // the class variable of "outlet"
t_class *s_outlet_class = nullptr;

// The timer region around every change of a connection list, left on every return.
struct TimerRegion {
    TimerRegion() { critical_enter(nullptr); }
    ~TimerRegion() { critical_exit(nullptr); }
    TimerRegion(const TimerRegion &) = delete;
    TimerRegion &operator=(const TimerRegion &) = delete;
};

// An outlet that is itself the receiver of a cord passes every message on.
void *outlet_list_method(t_outlet *x, t_symbol *s, long argc, t_atom *argv)
{
    return outlet_list(x, s, (short)argc, argv);
}

void *outlet_anything_method(t_outlet *x, t_symbol *s, long argc, t_atom *argv)
{
    return outlet_anything(x, s, (short)argc, argv);
}

void outlet_classsetup(void)
{
    // outlet_free is the class's free method, so freeing an outlet as an object also drops its
    // cords and unlinks it from its owner.
    c_new(gensym("outlet"), (method)outlet_free, sizeof(t_outlet), 1, 0);
    addbang((method)outlet_bang);
    addint((method)outlet_int);
    addfloat((method)outlet_float);
    addlist((method)outlet_list_method);
    addanything((method)outlet_anything_method);
    addmess((method)outlet_fixfix, "fixfix", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
}

t_outlet *outlet_make(void)
{
    return (t_outlet *)obj_new(&s_outlet_messlist, (method)outlet_classsetup);
}

// Installs the class once and remembers its record.
t_class *outlet_class(void)
{
    // The class record is read off an instance, so one is made and freed again. It has no owner,
    // which lets outlet_free return before searching an owner's list. If the probe cannot be made,
    // the null is kept and outlet_create refuses from then on.
    static t_class *const made = [] {
        t_outlet *probe = outlet_make();
        t_class *c = probe ? ob_class(probe) : nullptr;
        if (probe)
            freeobject((t_object *)probe);
        return c;
    }();
    s_outlet_class = made;
    return made;
}

// A cord may outlive the object at its far end (the patcher drops cords
// before it frees boxes, other owners may not): never read a dead receiver.
bool is_inlet(const t_object *x)
{
    return x && object_isalive(x) && ob_class(x) == inlet_getclass();
}

// Takes an untyped pointer because the candidates include the method slot of an incoming node.
bool is_outlet(const void *x)
{
    return x && object_isalive(x) && ob_class(x) == outlet_class();
}

// The object a receiver stands for: an inlet counts as its owner.
t_object *receiver_object(t_object *who)
{
    return is_inlet(who) ? ((t_inlet *)who)->i_owner : who;
}

// Objects of a c_tiny class have no outlet or inlet list, so o_outlet and o_inlet must not be read
// on them.
bool has_full_header(t_object *owner)
{
    return owner && !ob_class(owner)->c_tiny;
}

// Makes the outlet without linking it; c_outlet_new and outlet_append choose its place. A null
// owner is allowed and gives an outlet in no list.
t_outlet *outlet_create(t_object *owner, t_symbol *type)
{
    if (owner && !has_full_header(owner)) {
        bug("outlet: %s: object has no outlet list", object_classname(owner)->s_name);
        return nullptr;
    }
    if (!outlet_class())
        return nullptr;
    t_outlet *x = outlet_make();
    if (!x)
        return nullptr;
    x->o_owner = owner;
    x->o_type = type;
    return x;
}

// Compares the receiver exactly: an inlet and its owner are different receivers here, unlike in
// outlet_connected.
t_dll *find_connection(t_outlet *x, t_object *receiver)
{
    for (t_dll *d = x->o_dll; d; d = d->d_next)
        if (d->d_who == receiver)
            return d;
    return nullptr;
}

// Needs a non-null o_type, which the check ensures by accepting untyped outlets earlier.
void report_mismatch(t_outlet *x, t_object *receiver)
{
    t_object *owner = x->o_owner;
    object_error(owner, "can't connect (%s) to (%s)", object_classname(owner)->s_name,
                 object_classname(receiver_object(receiver))->s_name);
    object_error(owner, "(doesn't match \"%s\")", x->o_type->s_name);
}

// The connection check; reporting is on for outlet_add, off for outlet_canadd.
bool outlet_docheck(t_outlet *x, t_object *receiver, bool report)
{
    if (!receiver || !object_isalive(receiver))
        return false;
    // A second cord to the same receiver is refused when merely asked about, but when really
    // adding it gets a warning and goes on.
    if (find_connection(x, receiver)) {
        if (!report)
            return false;
        object_warn(receiver, "outlet_add: already in table");
    }
    t_symbol *type = x->o_type;
    if (!type)
        return true;
    static t_symbol *const checkin_name = gensym("checkin");
    // A receiver with a "checkin" method decides alone, and 0 means that it accepts; its other
    // methods are then not looked at.
    if (method checkin = zgetfn(receiver, checkin_name)) {
        if (((long (*)(t_object *, t_symbol *))checkin)(receiver, type) == 0)
            return true;
        if (report)
            report_mismatch(x, receiver);
        return false;
    }
    if (zgetfn(receiver, type) || zgetfn(receiver, ps_anything))
        return true;
    // Number and list outlets also fit a receiver that has just an int or a float method: a float
    // outlet may join an int-only object, while a bang outlet may not.
    bool numeric = type == ps_list || type == ps_float || type == ps_int;
    return numeric && (zgetfn(receiver, ps_int) || zgetfn(receiver, ps_float));
}

// The receiver was found alive by the check, in the same timer region.
bool outlet_doadd(t_outlet *x, t_object *receiver)
{
    // The new node becomes the head, so the newest cord is delivered to first until the list is
    // sorted. If the allocation fails, the list is unchanged.
    t_dll *node = dll_new(x->o_dll);
    if (!node)
        return false;
    x->o_dll = node;
    node->d_who = receiver;
    // The method for the outlet's own type is looked up once here; an untyped outlet has no single
    // message to look up.
    if (x->o_type)
        node->d_fn = egetfn(receiver, x->o_type);
    // Cleared whenever a cord is added or removed, so nothing remembered about the old list
    // outlives it.
    x->o_cache[0] = x->o_cache[1] = nullptr;
    if (ob_class(receiver) == inlet_getclass())
        inlet_notify((t_inlet *)receiver, x, node);
    return true;
}

void outlet_dorm(t_outlet *x, t_object *receiver)
{
    x->o_cache[0] = x->o_cache[1] = nullptr;
    // Finds the first match, so a receiver connected twice needs two calls.
    t_dll *node = find_connection(x, receiver);
    if (!node) {
        bug("outlet_rm: wasn't in table");
        return;
    }
    // The null node tells the inlet that the cord from x is gone. A dead receiver is skipped by
    // is_inlet, yet its node is still removed.
    if (is_inlet(receiver))
        inlet_notify((t_inlet *)receiver, x, nullptr);
    // The head must move on before the node is freed, or o_dll would point at freed memory.
    if (x->o_dll == node)
        x->o_dll = node->d_next;
    object_free(node);
}

// Owners without a "userconnect" method are passed over silently.
void call_userconnect(t_outlet *source)
{
    t_object *owner = source->o_owner;
    if (!owner)
        return;
    static t_symbol *const userconnect = gensym("userconnect");
    if (method fn = zgetfn(owner, userconnect))
        ((void (*)(t_object *, t_outlet *))fn)(owner, source);
}

// In an inlet's incoming nodes the method slot holds the sending outlet.
t_outlet *incoming_source(t_dll *node)
{
    return (t_outlet *)node->d_fn;
}

// Follows each live source upward: a chained one leads to the inlet it stands for, and the owner
// of an unchained one is told.
void checkchain(t_inlet *in)
{
    for (t_dll *d = in->i_dll; d; d = d->d_next) {
        t_outlet *source = incoming_source(d);
        if (!is_outlet(source))
            continue;
        if (source->o_chain)
            checkchain(source->o_chain);
        else
            call_userconnect(source);
    }
}

// A source without a chain settles the answer at once, whereas a chained one settles it only when
// the search above it finds s.
long checkchain_msg(t_inlet *in, t_symbol *s)
{
    for (t_dll *d = in->i_dll; d; d = d->d_next) {
        t_outlet *source = incoming_source(d);
        if (!is_outlet(source))
            continue;
        if (!source->o_chain)
            return source->o_type == s ? 1 : 0;
        if (checkchain_msg(source->o_chain, s))
            return 1;
    }
    return 0;
}

} // namespace

// ---- creation and look-up ----

t_class *outlet_getclass(void)
{
    return outlet_class();
}

// Puts the new outlet in front, so an object makes its outlets from right to left: after intout
// and then bangout, the bang outlet is number 0 and the int outlet number 1.
t_outlet *c_outlet_new(t_object *owner, t_symbol *type)
{
    t_outlet *x = outlet_create(owner, type);
    if (x && owner) {
        x->o_next = owner->o_outlet;
        owner->o_outlet = x;
    }
    return x;
}

t_outlet *outlet_append(t_object *owner, void *, t_symbol *type)
{
    t_outlet *x = outlet_create(owner, type);
    if (!x || !owner)
        return x;
    // The walk holds the address of the link, not of an outlet, so an empty list needs no special
    // case.
    t_outlet **link = &owner->o_outlet;
    while (*link)
        link = &(*link)->o_next;
    *link = x;
    return x;
}

t_outlet *outlet_new(void *x, const char *type)
{
    // A null type makes an untyped outlet, which connects to any live receiver.
    return c_outlet_new((t_object *)x, type ? gensym(type) : nullptr);
}

t_outlet *bangout(void *x)
{
    return c_outlet_new((t_object *)x, ps_bang);
}

t_outlet *intout(void *x)
{
    return c_outlet_new((t_object *)x, ps_int);
}

t_outlet *floatout(void *x)
{
    return c_outlet_new((t_object *)x, ps_float);
}

t_outlet *listout(void *x)
{
    return c_outlet_new((t_object *)x, ps_list);
}

void outlet_free(t_outlet *x)
{
    while (x->o_dll) {
        t_dll *first = x->o_dll;
        // Goes through outlet_rm rather than freeing nodes directly, so that connected inlets
        // forget this outlet.
        outlet_rm(x, first->d_who);
        if (x->o_dll == first)   // could not be removed: never loop on it
            break;
    }
    t_object *owner = x->o_owner;
    if (!owner)
        return;
    for (t_outlet **link = &owner->o_outlet; *link; link = &(*link)->o_next) {
        if (*link == x) {
            *link = x->o_next;
            return;
        }
    }
    bug("outlet: %s: didn't find it", object_classname(owner)->s_name);
}

long outlet_count(t_object *x)
{
    if (!has_full_header(x))
        return 0;
    long n = 0;
    for (t_outlet *o = x->o_outlet; o; o = o->o_next)
        n++;
    return n;
}

// Counts from 0 at the head of the owner's list; an n past the end gives null.
t_outlet *outlet_nth(t_object *x, long n)
{
    if (!has_full_header(x) || n < 0)
        return nullptr;
    t_outlet *o = x->o_outlet;
    while (o && n--)
        o = o->o_next;
    return o;
}

long outlet_ordinal(t_outlet *x)
{
    if (!x || !x->o_owner)
        return 0;
    long n = 0;
    // An outlet missing from its owner's list gives the length of the list, 3 for an owner with
    // three others. A null or ownerless outlet gives 0, the same as the first one.
    for (t_outlet *o = x->o_owner->o_outlet; o && o != x; o = o->o_next)
        n++;
    return n;
}

t_object *outlet_get(t_outlet *x)
{
    // The first node is the receiver that is delivered to first.
    return x && x->o_dll ? x->o_dll->d_who : nullptr;
}

long outlet_connected(t_outlet *x, t_object *o)
{
    if (!x || !o)
        return 0;
    // A cord to one of the object's inlets counts as a cord to the object.
    for (t_dll *d = x->o_dll; d; d = d->d_next)
        if (d->d_who == o || receiver_object(d->d_who) == o)
            return 1;
    return 0;
}

void outlet_enable(t_outlet *x, long on)
{
    // Changes one bit and leaves the other flags as they were.
    if (on)
        x->o_flags &= (unsigned char)~OUTLET_FLAG_DISABLED;
    else
        x->o_flags |= OUTLET_FLAG_DISABLED;
}

// ---- connections ----

long outlet_add(t_outlet *x, t_object *receiver)
{
    // The region spans check and insertion, so the receiver found alive is still the one
    // connected. The result is 0 for success and 1 for failure.
    TimerRegion region;
    if (!is_outlet(x)) {
        bug("chainapply");
        return 1;
    }
    if (!outlet_docheck(x, receiver, true))
        return 1;
    return outlet_doadd(x, receiver) ? 0 : 1;
}

long outlet_canadd(t_outlet *x, t_object *receiver)
{
    if (!is_outlet(x))
        return 0;
    // The sense is the opposite of outlet_add: 1 means that the cord is possible.
    return outlet_docheck(x, receiver, false) ? 1 : 0;
}

void outlet_rm(t_outlet *x, t_object *receiver)
{
    TimerRegion region;
    if (!is_outlet(x)) {
        bug("chainapply");
        return;
    }
    outlet_dorm(x, receiver);
}

void outlet_notify(t_outlet *x)
{
    if (!x)
        return;
    if (x->o_chain)
        checkchain(x->o_chain);
    else
        call_userconnect(x);
}

long outlet_s2(t_outlet *x, t_symbol *s)
{
    if (!x)
        return 0;
    // With a chain, o_type of this outlet is not consulted; the sources above the inlet answer
    // instead.
    if (x->o_chain)
        return checkchain_msg(x->o_chain, s);
    return x->o_type == s ? 1 : 0;
}

t_symbol *outlet_gets2(t_outlet *x, t_object **owner, long *index)
{
    // A chain through nested subpatchers is as deep as the nesting; each
    // level is one inlet box's outlet and the holding patcher's inlet. An
    // outlet box's patcher outlet is chained too, but it keeps its own type.
    static t_symbol *const inlet_box = gensym("inlet");
    if (!is_outlet(x))
        return nullptr;
    // Each round climbs one nesting level, through the first live source of the holding patcher's
    // inlet. A level without one ends the search with null, and owner and index are then left
    // untouched.
    while (x->o_chain && x->o_owner && object_classname(x->o_owner) == inlet_box) {
        t_outlet *source = nullptr;
        for (t_dll *d = x->o_chain->i_dll; d && !source; d = d->d_next)
            if (is_outlet(incoming_source(d)))
                source = incoming_source(d);
        if (!source)
            return nullptr;
        x = source;   // found alive just now
    }
    if (owner)
        *owner = x->o_owner;
    if (index)
        *index = outlet_ordinal(x);
    // May be null for an untyped source as well; in that case owner and index have been filled in.
    return x->o_type;
}

void outlet_addmonitor(t_outlet *x, t_object *watcher, t_object *receiver, t_symbol *key, long flags)
{
    if (!x)
        return;
    TimerRegion region;
    // The entry hangs on the cord's own node, so without a cord to the receiver nothing is added.
    if (t_dll *node = find_connection(x, receiver))
        dll_addentry(node, flags, key, watcher);
}

void outlet_removemonitor(t_outlet *x, t_object *receiver, t_symbol *key, long flags)
{
    if (!x)
        return;
    TimerRegion region;
    if (t_dll *node = find_connection(x, receiver))
        dll_removeentry(node, flags, key);
}

// ---- delivery order ----

namespace {

struct PlacedNode {
    t_dll *node;
    double x, y;
};

// True when a belongs in front of the already placed b: at least one whole
// pixel to its right, or at exactly the same x and at least one pixel lower.
bool goes_before(const PlacedNode &a, const PlacedNode &b)
{
    // The cast drops fractions: at x 10.5 against 10 the difference truncates to 0, and since the
    // two are not equal the height is not compared either, so neither goes before the other.
    if ((long)(a.x - b.x) >= 1)
        return true;
    return a.x == b.x && (long)(a.y - b.y) >= 1;
}

} // namespace

void outlet_sortconnections(t_outlet *x, t_object *patcher)
{
    if (!x)
        return;
    TimerRegion region;
    // Without a position function every node stays at 0, 0 and the old order is kept.
    auto loc = patcher_seam().inlet_loc;
    std::vector<PlacedNode> placed;
    for (t_dll *d = x->o_dll; d; d = d->d_next) {
        PlacedNode p{d, 0, 0};
        if (loc)
            loc(patcher, d->d_who, &p.x, &p.y);
        // Insertion by hand, because goes_before is no valid ordering for std::sort: 10, 10.6 and
        // 11.2 are undecided pair by pair, yet 11.2 goes before 10. Undecided nodes keep their
        // order. Inlets at x 10, 50 and 30 end up as 50, 30, 10, from right to left.
        auto at = placed.begin();
        while (at != placed.end() && !goes_before(p, *at))
            ++at;
        placed.insert(at, p);
    }
    // The links are rewritten only after the walk over d_next has ended, since that walk needs the
    // old ones.
    t_dll *prev = nullptr;
    for (PlacedNode &p : placed) {
        p.node->d_prev = prev;
        if (prev)
            prev->d_next = p.node;
        prev = p.node;
    }
    // The last node may have stood earlier in the old list; its stale link would turn the list
    // into a loop.
    if (prev)
        prev->d_next = nullptr;
    x->o_dll = placed.empty() ? nullptr : placed.front().node;
}

// ---- method-table fallbacks ----

namespace {

// Each cast matches the argument's real type, as integers and doubles may be passed in different
// registers. Other atom types, and inlets without the method, are ignored.
void call_inlet_number(t_inlet *in, const t_atom &a)
{
    if (a.a_type == ATOMTYPE_LONG) {
        if (method fn = zgetfn((t_object *)in, ps_int))
            ((void (*)(t_inlet *, t_atom_long))fn)(in, a.a_w.w_long);
    } else if (a.a_type == ATOMTYPE_FLOAT) {
        if (method fn = zgetfn((t_object *)in, ps_float))
            ((void (*)(t_inlet *, double))fn)(in, a.a_w.w_float);
    }
}

} // namespace

void stdlist(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    if (argc <= 0 || !x)
        return;
    t_class *c = ob_class(x);
    // A tiny object has no inlets to spread the list over, so it goes to the list method as it is.
    if (c->c_tiny) {
        ((void (*)(t_object *, t_symbol *, long, t_atom *))getfn(x, ps_list))(x, s, argc, argv);
        return;
    }
    // zgetfn may return null and is tested, while the result of getfn is called directly.
    if (method fn = zgetfn(x, ps_list)) {
        ((void (*)(t_object *, t_symbol *, long, t_atom *))fn)(x, s, argc, argv);
        return;
    }
    // Right to left, as a patch would: the extra inlets first, the object last.
    auto *in = (t_inlet *)inlet_nth(x, 1);
    // The shorter side ends the loop: with five atoms and two extra inlets, atoms 1 and 2 are
    // delivered, 3 and 4 are dropped, and atom 0 goes to the object below.
    for (long i = 1; i < argc && in; i++, in = in->i_next)
        call_inlet_number(in, argv[i]);
    // A first atom that is neither long nor float sends nothing to the object itself.
    if (argv[0].a_type == ATOMTYPE_LONG)
        ((void (*)(t_object *, t_atom_long))getfn(x, ps_int))(x, argv[0].a_w.w_long);
    else if (argv[0].a_type == ATOMTYPE_FLOAT)
        ((void (*)(t_object *, double))getfn(x, ps_float))(x, argv[0].a_w.w_float);
}

void stdfloat(t_object *x, double f)
{
    ((void (*)(t_object *, double))getfn(x, ps_int))(x, f);
}

void nomess(t_object *x, t_symbol *s)
{
    // Liveness is tested before o_magic is read, because a dead object's memory must not be
    // touched.
    if (!x || !object_isalive(x) || x->o_magic != OBJECT_MAGIC) {
        bug("bad receiver");
        return;
    }
    if (!s) {
        bug("bad message");
        return;
    }
    object_error(x, "doesn't understand \"%s\"", s->s_name);
}

void *varmess(t_object *x, t_symbol *s, long count, void *a, void *b, void *c)
{
    if (count < 0 || count > 3) {
        bug("varmess");
        return nullptr;
    }
    method fn = getfn(x, s);
    // The count picks the function type to call through, so it must match what the method takes;
    // arguments beyond the count are ignored.
    switch (count) {
    case 0:
        return ((void *(*)(t_object *))fn)(x);
    case 1:
        return ((void *(*)(t_object *, void *))fn)(x, a);
    case 2:
        return ((void *(*)(t_object *, void *, void *))fn)(x, a, b);
    default:
        return ((void *(*)(t_object *, void *, void *, void *))fn)(x, a, b, c);
    }
}

// ---- diagnostics ----

void outlet_printout(t_outlet *x)
{
    // The whole line is gathered first so that it is posted as one message; a null outlet prints
    // just the heading.
    std::string line = "outlet:";
    for (t_dll *d = x ? x->o_dll : nullptr; d; d = d->d_next) {
        line += ' ';
        line += object_classname(d->d_who)->s_name;
    }
    post("%s", line.c_str());
}

void printobject(t_object *x)
{
    if (!x || !object_isalive(x) || x->o_magic != OBJECT_MAGIC) {
        post("corrupt object -- bad magic number");
        return;
    }
    // A tiny object passes the test above but has no lists to print.
    if (ob_class(x)->c_tiny)
        return;
    for (t_outlet *o = x->o_outlet; o; o = o->o_next)
        post("outlet %s", o->o_type ? o->o_type->s_name : "(nil)");
    for (t_inlet *in = x->o_inlet; in; in = in->i_next) {
        if (!is_inlet((t_object *)in))
            continue;   // the holder of an extension is not an inlet
        post("inlet %s", in->i_type ? in->i_type->s_name : "(nil)");
    }
}
