// The chains of live MIDI input objects that the packet dispatch walks, the
// creation arguments every MIDI class shares, the deletion notices, the
// answers to the scheduler's MIDI seam and the registration of the MIDI classes.
#include <array>
#include <cctype>
#include <set>
#include <vector>

#include "core/kernel/threads/critical.h"
#include "core/kernel/base/post.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_traverse.h"
#include "midisystem/midiclasses_internal.h"
#include "midisystem/midiobjects.h"
#include "midisystem/sysmidi_runtime.h"

namespace zun::midi {

namespace {

// One chain: its objects in creation order (the dispatch walks it newest
// first). A removal during a walk leaves a hole that the walk's end closes,
// so that a walk never allocates and never meets a freed object.
struct Chain {
    std::vector<t_object *> objects;
    // Counts nested walks, as a called object may cause the same chain to be walked again.
    int walking = 0;
    bool holes = false;
};

// Indexed by chain number, 0 to 8. chain_link and chain_unlink index it without a check, so their
// callers must pass a number in that range or a negative one for the outputs.
std::array<Chain, 9> s_chains;
std::vector<t_object *> s_outputs;   // the output objects, for deletion notices

void close_holes(Chain &c)
{
    // While a walk is running, closing up would shift objects under its index. The outermost walk
    // calls here again once its count is back to 0.
    if (c.walking || !c.holes)
        return;
    std::erase(c.objects, nullptr);
    c.holes = false;
}

template <typename F> void walk(long chain, F call)
{
    if (chain < 0 || chain >= (long)s_chains.size())
        return;
    Chain &c = s_chains[chain];
    c.walking++;
    // Walks by index because a called object may link another one and make the vector reallocate.
    // Such a newcomer lands above i and is first reached by the next walk.
    for (size_t i = c.objects.size(); i-- > 0;)
        if (i < c.objects.size() && c.objects[i])
            call(c.objects[i]);
    c.walking--;
    close_holes(c);
}

} // namespace

void chain_link(long chain, t_object *x)
{
    critical_enter(nullptr);
    if (chain < 0)
        s_outputs.push_back(x);
    else
        s_chains[chain].objects.push_back(x);
    critical_exit(nullptr);
}

void chain_unlink(long chain, t_object *x)
{
    critical_enter(nullptr);
    if (chain < 0) {
        std::erase(s_outputs, x);
    } else {
        Chain &c = s_chains[chain];
        for (t_object *&o : c.objects)
            if (o == x) {
                // Cleared rather than erased, so a walk in progress skips the slot. With no walk
                // running, close_holes removes it at once.
                o = nullptr;
                c.holes = true;
            }
        close_holes(c);
    }
    critical_exit(nullptr);
}

t_midiportinfo *port_of_message(t_symbol *s, long ac, t_atom *av, short isinput, short *abbrev)
{
    // "port" carries the name as its argument; for any other message the selector itself is the
    // name.
    t_symbol *name = s == gensym("port") ? (ac > 0 ? atom_getsym(av) : nullptr) : s;
    short found = 0;
    short id = sysmidi_parseport(name, isinput, abbrev, &found);
    return found ? sysmidi_idtoport(id, isinput) : nullptr;
}

t_midiportinfo *port_after_deletion(short abbrev, short isinput)
{
    // A letter number of 0 means there is none, which leads straight to the first port.
    t_midiportinfo *p = abbrev ? sysmidi_abbrevtoport(abbrev, isinput) : nullptr;
    return p ? p : sysmidi_indextoport(0, isinput);
}

} // namespace zun::midi

using namespace zun::midi;

namespace {

bool is_placeholder(const t_atom *a)
{
    if (atom_gettype(a) != ATOMTYPE_SYMBOL)
        return false;
    const char *s = atom_getsym(a)->s_name;
    // Matches symbols such as #1, patcher arguments that have not been filled in. The cast matters
    // because isdigit is undefined for negative char values.
    return s[0] == '#' && isdigit((unsigned char)s[1]);
}

t_midiportinfo *parse_of(void *port)
{
    auto *p = (t_midiportinfo *)port;
    // The port's channel offset is copied in at each request, so the parser works with the current
    // value.
    p->p_parse.p_chanoffset = p->p_offset;
    return p;
}

t_sched_midiparse *midiport_parse(void *port)
{
    return &parse_of(port)->p_parse;
}

long rcvpacket(void **port, unsigned char **data, double *time, long *n)
{
    // A typed local is needed, since a void ** cannot be passed as a t_midiportinfo **. It starts
    // as null, and that is what the caller gets if the call leaves it unset.
    t_midiportinfo *p = nullptr;
    long result = sysmidi_rcvpacket(&p, data, time, n);
    *port = p;
    return result;
}

} // namespace

// Reads an optional port name followed by up to two numbers. Returns 0 after posting an error when
// one of those two is neither an integer nor a placeholder; numbers not given stay 0.
long getmidiargs(short isinput, const char *classname, long ac, t_atom *av, t_midiargs *out)
{
    *out = {};
    long i = 0;
    if (ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL) {
        if (!is_placeholder(av)) {
            out->a_portid = sysmidi_parseport(atom_getsym(av), isinput, &out->a_abbrev, &out->a_found);
            // With more than two arguments a leading placeholder must stand for the port, as only
            // two numbers can follow. For "#1 #2 #3" the port id is 1, a_found stays 0 and both
            // numbers become 1; for "#1 #2" both are taken as numbers.
            i = 1;
        } else if (ac > 2) {
            out->a_portid = 1;
            i = 1;
        }
    }
    // Counts what follows the port, so a caller can tell a number given as 0 from one left out.
    out->a_count = ac - i;
    long *numbers[2] = {&out->a_num1, &out->a_num2};
    for (long k = 0; k < 2 && i < ac; k++, i++) {
        if (is_placeholder(av + i))
            *numbers[k] = 1;
        else if (atom_gettype(av + i) == ATOMTYPE_LONG)
            *numbers[k] = (long)atom_getlong(av + i);
        else {
            zun::error("%s: bad argument", classname);
            return 0;
        }
    }
    return 1;
}

long midichain_exists(long chain)
{
    if (chain < 0 || chain >= (long)s_chains.size())
        return 0;
    // Holes are skipped, so a chain whose objects were all removed during a walk already counts as
    // empty.
    for (t_object *x : s_chains[chain].objects)
        if (x)
            return 1;
    return 0;
}

void midiin_iterate(long chain, void *port, unsigned char *data, long length)
{
    walk(chain, [&](t_object *x) { midiin_input1(x, (t_midiportinfo *)port, data, length); });
}

void stdin_iterate(long chain, void *port, long nbytes, long b1, long b2, long channel)
{
    walk(chain, [&](t_object *x) { stdin_input(x, (t_midiportinfo *)port, b1, b2, channel); });
}

namespace {

struct Notice {
    t_symbol *message;
    t_midiportinfo *port;
    // An object may be met both in a patcher and in a chain; this set keeps it from hearing the
    // notice twice.
    std::set<t_object *> told;
};

long notice_object(void *arg, t_object *x)
{
    auto *n = (Notice *)arg;
    // zgetfn is asked first so that objects without a method for the notice are not sent it.
    if (x && n->told.insert(x).second && zgetfn(x, n->message))
        object_method(x, n->message, n->port);
    return 0;
}

long notice_patcher(t_object *patcher, void *arg)
{
    if (object_classname(patcher) == gensym("jpatcher"))
        jpatcher_iterate((t_jpatcher *)patcher, notice_object, arg, JPATCHER_ITERATE_SKIPEMPTY, nullptr);
    return 0;
}

} // namespace

// Every object of every open patcher and subpatcher that answers the
// notice hears it, then the MIDI objects outside patchers.
void midiobjects_portdeleted(t_midiportinfo *port, short isinput)
{
    Notice n{gensym(isinput ? "inportdeleted" : "outportdeleted"), port, {}};
    patcher_eachdo(notice_patcher, &n);
    // The chains change and are walked by the dispatch inside this region.
    critical_enter(nullptr);
    if (isinput) {
        // An object's chain is not known here, so all are walked; walk copes with objects that
        // unlink themselves in their handler.
        for (long chain = 0; chain < (long)s_chains.size(); chain++)
            walk(chain, [&](t_object *x) { notice_object(&n, x); });
    } else {
        // A copy is walked because a handler may link or unlink an output object, which would
        // invalidate iterators into s_outputs.
        std::vector<t_object *> outputs = s_outputs;
        for (t_object *x : outputs)
            notice_object(&n, x);
    }
    critical_exit(nullptr);
}

void midiobjects_init(void)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    midiin_classes_init();
    midiout_classes_init();
    midiparse_classes_init();
    seq_classes_init();
    follow_classes_init();
}

const t_midi_seam *sysmidi_midi_answers(void)
{
    // Filled by position, so the order must follow the members of t_midi_seam. It is static, so
    // the returned pointer stays valid.
    static const t_midi_seam table = {sysmidi_init,   sysmidi_stop,      sysmidi_usingdriver, rcvpacket,
                                      midiport_parse, midichain_exists, midiin_iterate,      stdin_iterate};
    return &table;
}
