// The patch cord: making a cord from its ends or its "patchline"
// dictionary, connecting and disconnecting it in the kernel's message graph
// (the outlet's connections are then re-sorted by inlet position, which is
// the order the outlet sends in), following a box whose ports changed, its
// colour, hidden flag, midpoints and watchpoint, and writing its dictionary.
// A cord never touches a box or port that has been freed: every end is
// checked with the liveness registry before it is used.
#include "jpatcherlib/patcher/cords/jpatchline.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/dictionary_runtime.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbogus.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "core/kernel/seams/wiretap_seam.h"
#include "jpatcherlib/patcher/file/save_sink_internal.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"
#include "jpatcherlib/patcher/cords/jpatchline_paint.h"
#include "jpatcherlib/patcher/cords/jpatchline_route_internal.h"

// Takes a cord from two ends to a kernel connection and back. jpatchline_new reads the ends,
// cord_new fills the structure, plug_ends joins the ports, and then the attributes are applied and
// the patcher links and announces the cord. A cord given one end waits until
// jpatchline_completeconnection brings the other. pl_connected, pl_outlet and pl_inlet carry the
// state between the methods: plug_ends sets them, jpatchline_unplug clears them, and the port
// numbers are found again by comparing those pointers. Changes go out through jpatcher_linenotify.
long g_zun_savewatchpoints = 0;

namespace {

// Set as the last step of jpatchline_initclass, and tested there so that a second call does
// nothing; cord_new allocates from it.
t_class *s_jpatchline_class = nullptr;
// Counts the living cords: cord_new adds one, jpatchline_free takes one away, including for a cord
// refused while it is being connected.
std::atomic<long> s_jpatchline_instances{0};
constexpr long k_readonly = ATTRFLAG_NOSET | ATTRFLAG_USER_NOSET;

t_jpatchline *L(t_object *o)
{
    return (t_jpatchline *)o;
}

// One end read from atoms: a box id or name (through the paste's renamings),
// or the box itself, then the port number. Fewer than two atoms: no end.
// False for a name that no box bears: such a cord is not made.
bool read_end(t_jpatcher *p, long ac, t_atom *av, t_jbox **box, long *port)
{
    *box = nullptr;
    *port = -1;
    // Too few atoms still counts as success: the box stays null and the port -1, which
    // jpatchline_new takes as an end still to come. The test also covers a negative count, as when
    // argc - 3 is passed for an argument list that ends early.
    if (ac < 2 || !av)
        return true;
    if (av->a_type == ATOMTYPE_SYMBOL) {
        // The renaming comes first, so a pasted cord finds the pasted box and not the one that
        // bore the id before. An id is preferred to a name when both would match.
        t_symbol *id = jpatcher_getnamechange(p, av->a_w.w_sym);
        *box = jpatcher_getboxfromid(p, id);
        if (!*box)
            *box = jpatcher_getnamedbox(p, id);
        if (!*box)
            return false;
    } else if (av->a_type == ATOMTYPE_OBJECT) {
        // Liveness is asked before b_patcher is read, since the pointer may be stale. A box that
        // fails a check, or belongs to another patcher, leaves the end without a box but does not
        // make the read fail; the port number is still read.
        auto *b = (t_jbox *)av->a_w.w_obj;
        *box = b && object_isalive(b) && jpatcher_getjboxfromobj(p, (t_object *)b) == b && b->b_patcher == p
                   ? b
                   : nullptr;
    }
    *port = atom_getlong(av + 1);
    return true;
}

// Whether a box could have a port of that number; when it never could, the
// refusal is posted as an error of the box.
bool port_possible(t_jbox *b, long port)
{
    // A missing box has nothing to check yet. A negative port passes here too and is turned down
    // later, by the test of the two ends in jpatchline_new.
    if (!b || port < k_jbox_most_ports)
        return true;
    object_error((t_object *)b, "jpatchline_new: index out of range");
    return false;
}

// True for a box that is set and not yet freed; to be asked before a stored end is read when time
// may have passed since it was stored.
bool end_alive(t_jbox *b)
{
    return b && object_isalive(b);
}

// Declared early because jpatchline_new calls it directly, ahead of its definition further down.
t_err plug_ends(t_jpatchline *l);

// Whether the destination has the inlet the cord names (a placeholder makes
// any); when not, the refusal is posted.
bool inlet_possible(t_jpatchline *l)
{
    // A placeholder is let through because plug_ends makes the inlet it lacks.
    if (l->pl_box2->b_bogus || jbox_getinlet(l->pl_box2, l->pl_inletnum))
        return true;
    zun::error("jpatchline_completeconnection: index out of range.");
    return false;
}

void drop_path(t_jpatchline *l)
{
    jpatchline_droppath(l);
}

// Moves the cord in its patcher's index around a change of its boxes.
template <typename F> void change_ends(t_jpatchline *l, F change)
{
    // The flag is copied before the removal, so whether the cord is added again does not depend on
    // what the removal does to pl_indexed. A cord outside the index just has its ends changed.
    bool indexed = l->pl_indexed;
    if (indexed)
        jpatcher_index_removecord(l->pl_patcher, l);
    change();
    if (indexed)
        jpatcher_index_addcord(l->pl_patcher, l);
}

// Fills a cord without connecting, linking or announcing it; those steps belong to jpatchline_new.
// Either box may be null. The caller must have checked the boxes, as their ports are read here.
void *cord_new(t_jpatcher *p, t_jbox *src, long outletnum, t_jbox *dst, long inletnum)
{
    auto *l = (t_jpatchline *)object_alloc(s_jpatchline_class);
    if (!l)
        return nullptr;
    // Most cords never bend: the trail is made with the first midpoint.
    l->pl_midpoints = nullptr;
    l->pl_patcher = p;
    l->pl_box1 = src;
    l->pl_outletnum = (int32_t)outletnum;
    l->pl_box2 = dst;
    l->pl_inletnum = (int32_t)inletnum;
    // The ports are recorded even when one end is missing, so that a waiting cord can be followed
    // by pointer if its box gains or loses ports. plug_ends looks both up afresh.
    l->pl_outlet = src ? jbox_getoutlet(src, outletnum) : nullptr;
    l->pl_inlet = dst ? jbox_getinlet(dst, inletnum) : nullptr;
    l->pl_straightthresh = 6.0;
    l->pl_color = p->p_default_plcolor;
    s_jpatchline_instances++;
    return l;
}

// The keys of a cord's dictionary, read once: most hold their two ends
// alone, so every other key is asked of this list, not of the dictionary.
// A dictionary with more keys than fit is asked directly.
class CordKeys {
public:
    // The list is a snapshot: it answers correctly as long as nobody adds or removes keys while
    // this object is in use.
    explicit CordKeys(t_dictionary *d) : m_dictionary(d), m_count(dictionary_copykeys(d, m_keys, k_room)) {}
    bool has(t_symbol *key) const
    {
        // With more than 8 keys the array cannot hold them all, so a miss in it would prove
        // nothing; a negative count means no usable list. With 3 keys, the search below compares 3
        // pointers, which is enough because equal symbols share one address.
        if (m_count < 0 || m_count > k_room)
            return dictionary_hasentry(m_dictionary, key) != 0;
        return std::find(m_keys, m_keys + m_count, key) != m_keys + m_count;
    }

private:
    static constexpr long k_room = 8;
    t_dictionary *m_dictionary;
    t_symbol *m_keys[k_room];
    long m_count;
};

// A key the dictionary lacks is passed by, unless the class has a prototype
// to take it from.
void apply_dictionary(t_jpatchline *l, t_dictionary *d, const CordKeys &keys)
{
    static t_symbol *const prototype = gensym("prototype");
    // With a prototype in the class, a key absent from the dictionary may still have a value, so
    // the lookup must then be made for each of the three keys.
    bool fallback = class_extra_lookup(object_class((t_object *)l), prototype) != nullptr;
    for (t_symbol *key : {ps_hidden, ps_color, ps_midpoints})
        if (fallback || keys.has(key))
            dictionary_getattribute(d, key, key, (t_object *)l);
}

void add_watchpoint_from(t_jpatchline *l, t_dictionary *d, const CordKeys &keys)
{
    static t_symbol *const id_key = gensym("watchpoint_id");
    static t_symbol *const flags_key = gensym("watchpoint_flags");
    t_atom_long id = 0, flags = 0;
    // Both keys must be present and readable; an id without flags, or the reverse, adds no
    // watchpoint.
    if (!keys.has(id_key) || !keys.has(flags_key) || dictionary_getlong(d, id_key, &id) != ERR_NONE ||
        dictionary_getlong(d, flags_key, &flags) != ERR_NONE)
        return;
    object_method(l, JSYM("addwiretap"), (long)id, (long)flags);
}

// Tells whether a paste has renamings in force. It decides if ids may be looked up by their text
// or must become symbols first.
bool renames_ids(t_jpatcher *p)
{
    return p->p_namechanges && dictionary_getentrycount(p->p_namechanges) > 0;
}

// One end of a cord's dictionary. A box id the document holds as text is
// looked up by its text, as the symbol of that text would be, unless a
// paste's renamings (renames) may apply to it.
bool read_dictionary_end(t_jpatcher *p, t_dictionary *d, t_symbol *key, bool renames, t_jbox **box, long *port)
{
    // Room for four atoms, while an end needs two. When the direct read fails, the atoms are
    // fetched the ordinary way below.
    constexpr long room_size = 4;
    t_atom room[room_size];
    const char *texts[room_size];
    long ac = 0;
    if (dictionary_getatoms_texts(d, key, room, texts, room_size, &ac) != ERR_NONE) {
        t_atom *av = nullptr;
        // A missing key is not an error. Box and port keep what the caller put there, null and -1
        // in jpatchline_new, so the end is treated as not given.
        if (dictionary_getatoms(d, key, &ac, &av) != ERR_NONE)
            return true;
        return read_end(p, ac, av, box, port);
    }
    // The short way: the first atom is text, the second is not, and no renaming applies, so the
    // box is found without making a symbol of its id. The order is that of read_end, id before
    // name.
    if (ac >= 2 && texts[0] && !texts[1] && !renames) {
        *box = jpatcher_getboxfromidtext(p, texts[0]);
        if (!*box)
            *box = jpatcher_getnamedboxtext(p, texts[0]);
        *port = -1;
        if (!*box)
            return false;
        *port = atom_getlong(room + 1);
        return true;
    }
    // Text atoms carry no symbol of their own yet; they must be given one before read_end looks at
    // the atom types.
    for (long i = 0; i < ac; i++)
        if (texts[i])
            atom_setsym(room + i, gensym(texts[i]));
    return read_end(p, ac, room, box, port);
}

// ---- Attributes.

t_err get_box1(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_object(L(x)->pl_box1, ac, av);
}

t_err get_box2(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_object(L(x)->pl_box2, ac, av);
}

t_err get_nextline(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_object(jpatchline_get_nextline(L(x)), ac, av);
}

// 1 while the cord has no destination box, else 0. A missing source does not count as pending
// here.
t_err get_pending(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_long(L(x)->pl_box2 ? 0 : 1, ac, av);
}

t_err get_nummidpoints(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_long(jpatchline_get_nummidpoints(L(x)), ac, av);
}

t_err get_midpoints(t_object *x, t_attr *, long *ac, t_atom **av)
{
    t_midpoints *m = L(x)->pl_midpoints;
    // Each midpoint gives two atoms, x then y: 3 midpoints make 6 atoms, with the second point at
    // positions 2 and 3.
    long n = m ? m->m_count * 2 : 0;
    if (n == 0) {
        *ac = 0;
        return ERR_NONE;
    }
    t_atom *values = n ? (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom)) : nullptr;
    for (long i = 0; values && i < m->m_count; i++) {
        atom_setfloat(values + 2 * i, m->m_points[i].x);
        atom_setfloat(values + 2 * i + 1, m->m_points[i].y);
    }
    // When the array could not be allocated, a count of 0 is passed on, so nothing is read through
    // the null pointer. The array is temporary and is freed straight after.
    t_err err = copyatoms(values ? n : 0, values, ac, av);
    sysmem_freeptr(values);
    return err;
}

t_err set_midpoints(t_object *x, t_attr *, long ac, t_atom *av)
{
    return jpatchline_settrail(L(x), ac, av);
}

t_err get_color(t_object *x, t_attr *, long *ac, t_atom **av)
{
    return jpatcher_give_color(L(x)->pl_color, ac, av);
}

// At least three values, read as 32-bit floats; alpha 1 when missing.
t_err set_color(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 3 || !av)
        return ERR_GENERIC;
    t_jrgba c{(float)atom_getfloat(av), (float)atom_getfloat(av + 1), (float)atom_getfloat(av + 2),
              ac > 3 ? (float)atom_getfloat(av + 3) : 1.0};
    jpatchline_set_color(L(x), &c);
    return ERR_NONE;
}

// Goes through jpatchline_set_hidden instead of writing the field by its offset, so that the flag
// becomes 0 or 1 and the patcher is notified.
t_err set_hidden(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    jpatchline_set_hidden(L(x), atom_getlong(av));
    return ERR_NONE;
}

void add_attr(t_class *c, const char *name, const char *type, long size, long flags, method get, method set,
              long offset)
{
    jpatcher_class_addattr(c, name, type, size, flags, get, set, offset);
}

#define OFF(field) ((long)offsetof(struct _jpatchline, field))

// An attribute with neither getter nor setter of its own is read and written straight at its
// offset. Those with a getter and offset 0 are worked out on request. A new attribute whose change
// must be seen by others needs a setter that notifies.
void add_attributes(t_class *c)
{
    add_attr(c, "nummidpoints", "long", 1, k_readonly, (method)get_nummidpoints, nullptr, 0);
    add_attr(c, "midpoints", "float64", 1024, 0, (method)get_midpoints, (method)set_midpoints, 0);
    add_attr(c, "box1", "object", 1, k_readonly, (method)get_box1, nullptr, 0);
    add_attr(c, "outletnum", "long", 1, k_readonly, nullptr, nullptr, OFF(pl_outletnum));
    add_attr(c, "box2", "object", 1, k_readonly, (method)get_box2, nullptr, 0);
    add_attr(c, "inletnum", "long", 1, k_readonly, nullptr, nullptr, OFF(pl_inletnum));
    add_attr(c, "pending", "char", 1, k_readonly, (method)get_pending, nullptr, 0);
    add_attr(c, "hidden", "char", 1, 0, nullptr, (method)set_hidden, OFF(pl_hidden));
    add_attr(c, "color", "float64", 4, 0, (method)get_color, (method)set_color, OFF(pl_color));
    add_attr(c, "straightthresh", "float64", 1, 0, nullptr, nullptr, OFF(pl_straightthresh));
    add_attr(c, "straightstart", "char", 1, 0, nullptr, nullptr, OFF(pl_straightstart));
    add_attr(c, "straightend", "char", 1, 0, nullptr, nullptr, OFF(pl_straightend));
    add_attr(c, "nextline", "object", 1, k_readonly, (method)get_nextline, nullptr, 0);
    add_attr(c, "wiretap", "object", 1, k_readonly, nullptr, nullptr, OFF(pl_wiretap));
    add_attr(c, "inlet", "object", 1, k_readonly, nullptr, nullptr, OFF(pl_inlet));
    add_attr(c, "outlet", "object", 1, k_readonly, nullptr, nullptr, OFF(pl_outlet));
}

#undef OFF

// ---- Messages.

t_err msg_completeconnection(t_jpatchline *l, t_object *box, long port)
{
    return jpatchline_completeconnection(l, (t_jbox *)box, port);
}

// A cord holds at most one watchpoint. When there is one, only its flags change and the id passed
// is ignored. The functions come from a table whose entries may be null; without wiretap_new the
// message does nothing.
void msg_addwiretap(t_jpatchline *l, long id, long flags)
{
    const t_wiretap_seam &watchpoints = wiretap_seam();
    if (l->pl_wiretap) {
        if (watchpoints.setflags)
            watchpoints.setflags(l->pl_wiretap, flags);
        jpatcher_linenotify(l->pl_patcher, l, ps_linechanged);
        return;
    }
    if (!watchpoints.wiretap_new)
        return;
    l->pl_wiretap = watchpoints.wiretap_new(l->pl_outlet, jbox_getobject(l->pl_box1), jbox_getobject(l->pl_box2),
                                            l->pl_inlet, (t_object *)l->pl_patcher, (t_object *)l, id, flags);
    if (l->pl_wiretap)
        jpatcher_linenotify(l->pl_patcher, l, JSYM("addwiretap"));
}

void msg_removewiretap(t_jpatchline *l)
{
    if (!l->pl_wiretap)
        return;
    // Told first, while pl_wiretap is still set, so that a listener can still ask the cord for it.
    // Then the watchpoint is removed, freed and forgotten, in that order.
    jpatcher_linenotify(l->pl_patcher, l, JSYM("removewiretap"));
    if (auto remove = wiretap_seam().remove)
        remove(l->pl_wiretap);
    object_free(l->pl_wiretap);
    l->pl_wiretap = nullptr;
}

// Sets the flags to 0 but keeps the watchpoint on the cord, so a later "addwiretap" finds it and
// just sets new flags.
void msg_disablewiretap(t_jpatchline *l)
{
    if (!l->pl_wiretap)
        return;
    if (auto setflags = wiretap_seam().setflags)
        setflags(l->pl_wiretap, 0);
    jpatcher_linenotify(l->pl_patcher, l, ps_linechanged);
}

// Messages marked ATOMTYPE_CANT cannot be sent from a patch; they are called from C with plain
// arguments, which must match the method's signature exactly.
void add_messages(t_class *c)
{
    class_addmethod(c, (method)msg_completeconnection, "completeconnection", ATOMTYPE_OBJECT, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)jpatchline_appendtodictionary, "appendtodictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)msg_addwiretap, "addwiretap", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)msg_removewiretap, "removewiretap", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)msg_disablewiretap, "disablewiretap", ATOMTYPE_CANT, 0);
    jpatchline_route_addmessages(c);
}

} // namespace

long jpatchline_instances(void)
{
    return s_jpatchline_instances.load();
}

void jpatchline_initclass(void)
{
    if (s_jpatchline_class)
        return;
    t_class *c = class_new("jpatchline", (method)jpatchline_new, (method)jpatchline_free, sizeof(t_jpatchline),
                           nullptr, ATOMTYPE_GIMME, 0);
    add_attributes(c);
    add_messages(c);
    jpatchline_geometry_addto(c);
    jpatchline_paint_addto(c);
    class_register(JSYM("nobox"), c);
    s_jpatchline_class = c;
}

// Takes the patcher, then either a dictionary or up to four atoms: source, outlet, destination,
// inlet. Returns null when an end names no box, a port number is out of bounds, neither end is
// usable, or connecting fails.
void *jpatchline_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv)
        return nullptr;
    auto *p = (t_jpatcher *)atom_getobj(argv);
    if (!p || !jpatcher_ispatcher((t_object *)p)) {
        zun::error("jpatchline_new: missing patcher");
        return nullptr;
    }
    t_dictionary *d = argc > 1 ? object_dictionaryarg(1, argv + 1) : nullptr;
    t_jbox *src = nullptr, *dst = nullptr;
    long outletnum = -1, inletnum = -1;
    static t_symbol *const source_key = gensym("source");
    static t_symbol *const destination_key = gensym("destination");
    const bool renames = d && renames_ids(p);
    bool named = d ? read_dictionary_end(p, d, source_key, renames, &src, &outletnum)
                   : read_end(p, argc - 1, argv + 1, &src, &outletnum);
    if (!port_possible(src, outletnum))
        return nullptr;
    // Numbers start at 0: for a box with 2 outlets, number 1 passes (2 < 2 is false) and number 2
    // is posted (2 < 3). A placeholder is exempt, as it makes outlets on demand.
    if (src && !src->b_bogus && jbox_numoutlets(src) < outletnum + 1)
        object_error((t_object *)src, "jpatchline_new: index out of range");
    named = (d ? read_dictionary_end(p, d, destination_key, renames, &dst, &inletnum)
               : read_end(p, argc - 3, argv + 3, &dst, &inletnum)) &&
            named;
    // One end with an unknown name is enough to refuse the cord. The name is tested before the
    // port, so no port error is posted for such a cord.
    if (!named || !port_possible(dst, inletnum))
        return nullptr;
    // One end is enough for a waiting cord, but each box given needs a port number of 0 or more. A
    // source at outlet 0 with no destination is accepted; a source with port -1 is not.
    bool acceptable = src ? outletnum >= 0 && (!dst || inletnum >= 0) : dst && inletnum >= 0;
    if (!acceptable)
        return nullptr;
    auto *l = (t_jpatchline *)cord_new(p, src, outletnum, dst, inletnum);
    if (!l)
        return nullptr;
    // Both boxes were found in the patcher (or checked, when given): they
    // live, and the connection is completed without asking again.
    if (src && dst && (!inlet_possible(l) || plug_ends(l) != ERR_NONE)) {
        object_free(l);
        return nullptr;
    }
    // Nothing below changes the dictionary's keys: they are read once.
    std::optional<CordKeys> keys;
    // Applied before the cord is linked and announced, so whoever hears of the new cord finds its
    // hidden flag, colour and midpoints in place. The key list is kept for the watchpoint, which
    // is added after the announcement.
    if (d)
        apply_dictionary(l, d, keys.emplace(d));
    // A connected cord chose its painter as it was plugged in.
    if (!l->pl_connected)
        jpatchline_initpaintmethod(l);
    jpatcher_linkline(p, l);
    jpatcher_linenotify(p, l, ps_newobject);
    if (keys)
        add_watchpoint_from(l, d, *keys);
    return l;
}

// Undoes what jpatchline_new set up: index, connection, link, then memory. The index is left alone
// while the patcher itself is being freed. A cord lacking an end or never connected skips the
// unplugging.
void jpatchline_free(t_jpatchline *l)
{
    // Out of the index first: nothing this teardown sets off finds the cord.
    if (l->pl_patcher && !l->pl_patcher->p_freeing)
        jpatcher_index_removecord(l->pl_patcher, l);
    if (l->pl_connected && l->pl_box1 && l->pl_box2) {
        // Has to come before the unplugging, which clears pl_outlet and pl_inlet.
        jpatchline_endprobe(l);
        jpatchline_unplug(l);
    }
    // A zero pl_serial stands for a cord the patcher never linked, such as one refused in
    // jpatchline_new; its end is not announced.
    bool linked = l->pl_serial != 0;
    if (linked)
        jpatcher_linenotify(l->pl_patcher, l, ps_free);
    jpatcher_unlinkline(l->pl_patcher, l);
    sysmem_freeptr(l->pl_midpoints);
    l->pl_midpoints = nullptr;
    drop_path(l);
    if (l->pl_wiretap) {
        if (auto remove = wiretap_seam().remove)
            remove(l->pl_wiretap);
        object_free(l->pl_wiretap);
        l->pl_wiretap = nullptr;
    }
    s_jpatchline_instances--;
}

// Supplies the missing end: the box becomes the source if there is none, otherwise the
// destination. With a null box it tries again with the ends already stored. After a refusal the
// ends stay stored, so a further call with a box replaces the destination.
t_err jpatchline_completeconnection(t_jpatchline *l, t_jbox *b, long port)
{
    if (!l)
        return ERR_GENERIC;
    if (l->pl_connected) {
        zun::error("jpatchline_completeconnection: connection already completed.");
        return ERR_GENERIC;
    }
    if (b) {
        change_ends(l, [&] {
            if (!l->pl_box1) {
                l->pl_box1 = b;
                l->pl_outletnum = (int32_t)port;
            } else {
                l->pl_box2 = b;
                l->pl_inletnum = (int32_t)port;
            }
        });
    }
    if (l->pl_box1 && l->pl_box2) {
        return inlet_possible(l) ? jpatchline_plugin(l) : ERR_GENERIC;
    }
    zun::error("jpatchline_completeeconnection: not enough information.");
    return ERR_GENERIC;
}

// The entry for a cord whose boxes may have been freed since they were stored: it checks both and
// then connects. jpatchline_new calls plug_ends directly because it has just found its boxes.
t_err jpatchline_plugin(t_jpatchline *l)
{
    if (!l || !end_alive(l->pl_box1) || !end_alive(l->pl_box2))
        return ERR_GENERIC;
    return plug_ends(l);
}

namespace {

// Connects the cord's ports, both boxes known to live.
t_err plug_ends(t_jpatchline *l)
{
    // Cleared first, so an attempt that fails below leaves no old port pointers behind and
    // jpatchline_unplug has nothing to do.
    l->pl_outlet = l->pl_inlet = nullptr;
    t_jbox *src = l->pl_box1, *dst = l->pl_box2;
    void *outlet = jbox_getoutlet(src, l->pl_outletnum);
    if (!outlet && src->b_bogus)
        outlet = jbogus_makeoutlet(src, l->pl_outletnum);
    if (!outlet) {
        // Ports are counted from 0 in the code and from 1 in messages to the user: outletnum 0 is
        // reported as outlet 1.
        zun::error("jpatchline_plugin: box missing outlet number %ld", (long)l->pl_outletnum + 1);
        return ERR_GENERIC;
    }
    void *inlet = jbox_getinlet(dst, l->pl_inletnum);
    if (!inlet && dst->b_bogus)
        inlet = jbogus_makeinlet(dst, l->pl_inletnum);
    if (!inlet) {
        zun::error("jpatchline_plugin: box missing inlet number %ld", (long)l->pl_inletnum + 1);
        return ERR_GENERIC;
    }
    if (outlet_add((t_outlet *)outlet, (t_object *)inlet) != 0) {
        object_error(jbox_getobject(src), "error connecting outlet %ld to %s inlet %ld", (long)l->pl_outletnum + 1,
                     jbox_getclassname(dst)->s_name, (long)l->pl_inletnum + 1);
        return ERR_GENERIC;
    }
    // The state is set once the kernel has accepted the connection and before the calls that
    // follow, since they receive the cord and may read it. Sorting comes after, when the new
    // connection is among those to be ordered.
    l->pl_connected = 1;
    l->pl_outlet = outlet;
    l->pl_inlet = inlet;
    jpatchline_initpaintmethod(l);
    jbox_sort_outlet(src, outlet);
    jpatchline_straightenends(l);
    jpatchline_notifychanged(l);
    jpatchline_patchlineupdate(l, 1);
    return ERR_NONE;
}

} // namespace

void jpatchline_unplug(t_jpatchline *l)
{
    // Makes a second call harmless: the first one leaves both pointers null.
    if (!l || !l->pl_outlet || !l->pl_inlet)
        return;
    l->pl_connected = 0;
    // Sent while the port pointers are still set and the kernel connection still stands, but with
    // pl_connected already 0. Nothing is sent when either box has been freed.
    jpatchline_patchlineupdate(l, 0);
    // A box freed while the cord waited took its ports with it: its outlets
    // and inlets took their connections along, but a connection to the
    // object's own inlet stays with the sender until it is removed here (by
    // address only; the kernel reads nothing through a freed receiver).
    auto *outlet = (t_outlet *)l->pl_outlet;
    if (object_isalive(outlet) && outlet_connected(outlet, (t_object *)l->pl_inlet))
        outlet_rm(outlet, (t_object *)l->pl_inlet);
    l->pl_outlet = l->pl_inlet = nullptr;
}

// Finds the inlet by its address and takes its present position as the number. If a new inlet is
// put in ahead of inlet 1, the same pointer turns up at 2 and pl_inletnum becomes 2. When it is
// not found, the old number stays and an error is posted.
void jpatchline_updateinletnum(t_jpatchline *l, long redraw)
{
    if (!l || !end_alive(l->pl_box2))
        return;
    long n = jbox_numinlets(l->pl_box2);
    for (long i = 0; i < n; i++) {
        // The null test keeps a cord without a recorded inlet from matching a position for which
        // the box returns null.
        if (l->pl_inlet && jbox_getinlet(l->pl_box2, i) == l->pl_inlet) {
            l->pl_inletnum = (int32_t)i;
            if (redraw)
                jpatchline_notifychanged(l);
            return;
        }
    }
    zun::error("jpatchline_updateinletnum: inlet not found");
}

// The same search for the source end, among the outlets of pl_box1.
void jpatchline_updateoutletnum(t_jpatchline *l, long redraw)
{
    if (!l || !end_alive(l->pl_box1))
        return;
    long n = jbox_numoutlets(l->pl_box1);
    for (long i = 0; i < n; i++) {
        if (l->pl_outlet && jbox_getoutlet(l->pl_box1, i) == l->pl_outlet) {
            l->pl_outletnum = (int32_t)i;
            if (redraw)
                jpatchline_notifychanged(l);
            return;
        }
    }
    zun::error("jpatchline_updateoutletnum: outlet not found");
}

// Tells the objects at both ends about the cord, if they have a "patchlineupdate" method. The kind
// is 0 when unplugging, 1 when connected and 2 when the outlet was re-sorted. An object wired to
// itself is called twice.
t_err jpatchline_patchlineupdate(t_jpatchline *l, long kind)
{
    if (!l || !end_alive(l->pl_box1) || !end_alive(l->pl_box2))
        return ERR_GENERIC;
    static t_symbol *const message = gensym("patchlineupdate");
    t_object *src = jbox_getobject(l->pl_box1), *dst = jbox_getobject(l->pl_box2);
    typedef void *(*t_updatefn)(t_object *, t_jpatchline *, long, t_object *, long, t_object *, long);
    for (t_object *o : {src, dst}) {
        // Asked anew on each turn, because the first object's method has run by then and may have
        // freed the second.
        if (!object_isalive(o))
            continue;
        if (method fn = zgetfn(o, message))
            ((t_updatefn)fn)(o, l, kind, src, l->pl_outletnum, dst, l->pl_inletnum);
    }
    return ERR_NONE;
}

void jpatchline_notifychanged(t_jpatchline *l)
{
    if (!l)
        return;
    // Dropped before the patcher is told, so that nobody who reacts to the notice works with the
    // old path.
    drop_path(l);
    jpatcher_linenotify(l->pl_patcher, l, ps_linechanged);
}

// A moved or re-ported box: the cord finds its ports again and, at its
// destination, the outlet re-sorts its connections by inlet position.
void jpatchline_updateforbox(t_jpatchline *l, t_jbox *, bool resort)
{
    // Both updates pass 0 for redraw: the single notice at the end covers the two of them and the
    // straightening.
    if (l->pl_box2)
        jpatchline_updateinletnum(l, 0);
    if (l->pl_box1)
        jpatchline_updateoutletnum(l, 0);
    // A waiting cord has no connection in the outlet, so there is nothing to sort and no one to
    // tell.
    if (resort && l->pl_connected && l->pl_outlet) {
        jbox_sort_outlet(l->pl_box1, l->pl_outlet);
        jpatchline_patchlineupdate(l, 2);
    }
    static t_symbol *const straighten = gensym("straighten");
    t_atom result;   // the message answers through a result atom
    object_method_typed(l, straighten, 0, nullptr, &result);
    jpatchline_notifychanged(l);
}

void jpatchline_appendtodictionary(t_jpatchline *l, t_dictionary *d)
{
    if (!l || !d)
        return;
    // Wraps the dictionary as a sink, so that this message and other ways of saving share the one
    // list of keys in jpatchline_save.
    DictionarySink into(d);
    jpatchline_save(l, into);
}

// Writes each end as a box id and a port number, the form read_dictionary_end reads. An end
// without a box is still written, so both keys are there.
void jpatchline_save(t_jpatchline *l, SaveSink &d)
{
    t_atom end[2];
    atom_setsym(end, l->pl_box1 ? l->pl_box1->b_id : JSYM(""));
    atom_setlong(end + 1, l->pl_outletnum);
    d.atoms(JSYM("source"), 2, end, 0);
    atom_setsym(end, l->pl_box2 ? l->pl_box2->b_id : JSYM(""));
    atom_setlong(end + 1, l->pl_inletnum);
    d.atoms(JSYM("destination"), 2, end, 0);
    d.attribute(ps_hidden, ps_hidden, 0, (t_object *)l);
    // A colour that merely follows the patcher's default is left out, so the cord takes the
    // default of the patcher it is next loaded into.
    if (jpatcher_get_imprint(l->pl_patcher) || l->pl_owncolor)
        d.attribute(ps_color, ps_color, 0, (t_object *)l);
    d.attribute(ps_midpoints, ps_midpoints, 0, (t_object *)l);
    // Watchpoints are saved on request, when g_zun_savewatchpoints is set. A table entry that is
    // null gives 0 for its value, so the two keys are written together, as add_watchpoint_from
    // requires.
    if (g_zun_savewatchpoints && l->pl_wiretap) {
        const t_wiretap_seam &watchpoints = wiretap_seam();
        d.along(JSYM("watchpoint_id"), watchpoints.get_id ? (t_atom_long)watchpoints.get_id(l->pl_wiretap) : 0);
        d.along(JSYM("watchpoint_flags"),
                watchpoints.get_flags ? (t_atom_long)watchpoints.get_flags(l->pl_wiretap) : 0);
    }
}

// ---- Accessors.

t_jbox *jpatchline_get_box1(t_jpatchline *l)
{
    return l ? l->pl_box1 : nullptr;
}

long jpatchline_get_outletnum(t_jpatchline *l)
{
    return l ? l->pl_outletnum : -1;
}

t_jbox *jpatchline_get_box2(t_jpatchline *l)
{
    return l ? l->pl_box2 : nullptr;
}

long jpatchline_get_inletnum(t_jpatchline *l)
{
    return l ? l->pl_inletnum : -1;
}

// The result stays null for a null cord, a cord without a patcher or a patcher without a list of
// cords.
t_jpatchline *jpatchline_get_nextline(t_jpatchline *l)
{
    void *next = nullptr;
    if (l && l->pl_patcher && l->pl_patcher->p_lines)
        linklist_next(l->pl_patcher->p_lines, l, &next);
    return (t_jpatchline *)next;
}

long jpatchline_get_connected(t_jpatchline *l)
{
    return l ? l->pl_connected : 0;
}

long jpatchline_get_hidden(t_jpatchline *l)
{
    return l ? l->pl_hidden : 0;
}

void jpatchline_set_hidden(t_jpatchline *l, long flag)
{
    if (!l)
        return;
    l->pl_hidden = flag ? 1 : 0;
    jpatcher_linenotify(l->pl_patcher, l, ps_hidden);
}

void jpatchline_get_color(t_jpatchline *l, t_jrgba *color)
{
    // A cord without a colour of its own answers with the patcher's present default, not the one
    // copied when it was made. For a null cord the result is not written.
    if (l && color)
        *color = l->pl_owncolor || !l->pl_patcher ? l->pl_color : l->pl_patcher->p_default_plcolor;
}

void jpatchline_set_color(t_jpatchline *l, const t_jrgba *color)
{
    if (!l || !color)
        return;
    l->pl_color = *color;
    t_jrgba d = l->pl_patcher ? l->pl_patcher->p_default_plcolor : t_jrgba{0, 0, 0, 1};
    // Compared as 32-bit floats because set_color narrows its values: 0.1 read that way is about
    // 0.1000000015, which differs from the double 0.1 but equals it once both are narrowed.
    // Setting the default colour therefore clears pl_owncolor and the cord follows the default
    // again.
    auto same = [](double a, double b) { return (float)a == (float)b; };
    l->pl_owncolor = !(same(d.red, color->red) && same(d.green, color->green) && same(d.blue, color->blue) &&
                       same(d.alpha, color->alpha));
    jpatcher_linenotify(l->pl_patcher, l, ps_color);
}

t_object *jpatchline_get_wiretap(t_jpatchline *l)
{
    return l ? l->pl_wiretap : nullptr;
}

long jpatchline_get_nummidpoints(t_jpatchline *l)
{
    return l && l->pl_midpoints ? l->pl_midpoints->m_count : 0;
}

long jpatchline_get_midpoints(t_jpatchline *l, t_pt *pts, long max)
{
    // With 5 midpoints and max 3, three points are copied and 3 is returned, so ask
    // jpatchline_get_nummidpoints for the full count. A null pts copies nothing but gives the same
    // result.
    long n = std::min(jpatchline_get_nummidpoints(l), max);
    for (long i = 0; pts && i < n; i++)
        pts[i] = l->pl_midpoints->m_points[i];
    return n;
}
