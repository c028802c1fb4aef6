// Port records of the MIDI system: creation, ids, lookups by id, name,
// index, abbreviation, offset and data word, port names given by letter,
// deletion with its notices, and the port listing. Drivers, the MIDI
// objects and the system's messages call them.
#include <atomic>
#include <memory>

#include "core/kernel/threads/critical.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "midisystem/midiobjects.h"
#include "midisystem/sysmidi_internal.h"

namespace zun::midi {

// The reference is to the system's own vector, not a copy, so push_back and erase through it
// change the real list.
std::vector<t_midiportinfo *> &ports(System &s, short isinput)
{
    return isinput ? s.inports : s.outports;
}

// Holds the lock only while the vector is copied, so callers can post, notify or call back with it
// free. The copy has the same record pointers: it can be walked while the list changes, but it
// does not keep a record alive past sysmidi_deletemarked.
std::vector<t_midiportinfo *> ports_copy(short isinput)
{
    System *s = system();
    if (!s)
        return {};
    std::lock_guard<std::mutex> guard(s->ports_lock);
    return ports(*s, isinput);
}

} // namespace zun::midi

using namespace zun::midi;

namespace {

// One counter serves inputs and outputs, so an id does not repeat between the lists. Starting at 1
// leaves 0 as the "no port" answer of sysmidi_abbrevtoid and sysmidi_parseport.
std::atomic<short> s_nextid{1};

// The first port of the list for which match(port) holds, or null.
template <typename F> t_midiportinfo *find_port(short isinput, F match)
{
    System *s = system();
    if (!s)
        return nullptr;
    // match runs with ports_lock held and std::mutex is not recursive, so match must not call
    // another lookup or create a port.
    std::lock_guard<std::mutex> guard(s->ports_lock);
    for (t_midiportinfo *p : ports(*s, isinput))
        if (match(p))
            return p;
    return nullptr;
}

long count_ports(short isinput)
{
    System *s = system();
    if (!s)
        return 1;
    std::lock_guard<std::mutex> guard(s->ports_lock);
    return (long)ports(*s, isinput).size();
}

// 1 gives 'a' and 26 gives 'z'; 0 and values out of range print as '-'.
char abbrev_letter(short abbrev)
{
    return abbrev >= 1 && abbrev <= 26 ? char('a' + abbrev - 1) : '-';
}

void list_ports(const char *title, short isinput)
{
    post("%s", title);
    // Listed positions count from 1 but sysmidi_indextoport counts from 0: the port shown as 1 has
    // index 0.
    long position = 1;
    for (t_midiportinfo *p : ports_copy(isinput)) {
        t_symbol *driver = p->p_driver ? p->p_driver->d_name : nullptr;
        post(" %ld -- %s (%s) %c %ld %ld %ld", position++, p->p_name->s_name, driver ? driver->s_name : "",
             abbrev_letter(p->p_abbrev), p->p_refnum, (long)p->p_id, (long)p->p_offset);
    }
}

} // namespace

t_midiportinfo *sysmidi_createport(short id, long refnum, t_symbol *name, t_object *driver, short isinput, long flags)
{
    System *s = system();
    if (!s || !name)
        return nullptr;
    // The unique_ptr frees the record if push_back throws; release() hands it to the list only
    // once it is in there.
    auto port = std::make_unique<t_midiportinfo>();
    *port = {};
    port->p_name = name;
    port->p_driver = (t_mididriver *)driver;
    port->p_refnum = refnum;
    port->p_id = id;
    // Flags 5 (1 + 4) give an enabled, saved port that is not dynamic.
    port->p_enabled = (flags & MIDIPORT_ENABLED) ? 1 : 0;
    port->p_dynamic = (flags & MIDIPORT_DYNAMIC) ? 1 : 0;
    port->p_saved = (flags & MIDIPORT_SAVED) ? 1 : 0;
    std::lock_guard<std::mutex> guard(s->ports_lock);
    ports(*s, isinput).push_back(port.get());
    return port.release();
}

short sysmidi_uniqueid(void)
{
    return s_nextid.fetch_add(1);
}

void sysmidi_deletemarked(short isinput)
{
    System *s = system();
    if (!s)
        return;
    // Marked ports leave the list under the lock but are notified and freed after it is released,
    // so an object that hears the notice can use the lookups, which take the same lock, and no
    // longer finds the port.
    std::vector<t_midiportinfo *> gone;
    {
        std::lock_guard<std::mutex> guard(s->ports_lock);
        auto &list = ports(*s, isinput);
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->p_deleteme) {
                gone.push_back(*it);
                // erase returns the port after the removed one; advancing as well would skip the
                // second of two marked neighbours.
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (t_midiportinfo *p : gone) {
        // The notice must come before the delete, since it passes the record itself.
        midiobjects_portdeleted(p, isinput);
        // The scheduler's poll may be dispatching a packet of this port on
        // the timer thread; it does so inside the global timer region.
        critical_enter(nullptr);
        delete p;
        critical_exit(nullptr);
    }
}

// fn runs without ports_lock, so it may look up or create ports; ports added meanwhile are not
// visited. It must not call sysmidi_deletemarked, which could free records still ahead in the
// copy.
void sysmidi_iterate(method fn, void *arg, short isinput)
{
    for (t_midiportinfo *p : ports_copy(isinput))
        ((void (*)(t_midiportinfo *, void *))fn)(p, arg);
}

long sysmidi_numinports(void)
{
    return count_ports(1);
}

long sysmidi_numoutports(void)
{
    return count_ports(0);
}

long sysmidi_inchans(void)
{
    return 16 * count_ports(1);
}

long sysmidi_outchans(void)
{
    return 16 * count_ports(0);
}

t_midiportinfo *sysmidi_idtoport(short id, short isinput)
{
    return find_port(isinput, [id](t_midiportinfo *p) { return p->p_id == id; });
}

t_midiportinfo *sysmidi_nametoport(t_symbol *name, short isinput)
{
    return find_port(isinput, [name](t_midiportinfo *p) { return p->p_name == name; });
}

t_midiportinfo *sysmidi_indextoport(long index, short isinput)
{
    long i = 0;
    // i counts the ports as find_port visits them: index 2 matches the third. A negative index or
    // one past the end matches nothing.
    return find_port(isinput, [&i, index](t_midiportinfo *) { return i++ == index; });
}

t_midiportinfo *sysmidi_data1toport(long data1, short isinput)
{
    return find_port(isinput, [data1](t_midiportinfo *p) { return p->p_data1 == data1; });
}

t_midiportinfo *sysmidi_abbrevtoport(short abbrev, short isinput)
{
    // 0 is the value at creation, so asking for 0 finds the first port without a letter.
    return find_port(isinput, [abbrev](t_midiportinfo *p) { return p->p_abbrev == abbrev; });
}

t_midiportinfo *sysmidi_offsettoport(short offset, short isinput)
{
    return find_port(isinput, [offset](t_midiportinfo *p) { return p->p_offset == offset; });
}

t_symbol *sysmidi_indextoname(long index, short isinput)
{
    t_midiportinfo *p = sysmidi_indextoport(index, isinput);
    return p ? p->p_name : nullptr;
}

short sysmidi_idtooffset(short id, short isinput)
{
    t_midiportinfo *p = sysmidi_idtoport(id, isinput);
    return p ? p->p_offset : 0;
}

short sysmidi_abbrevtoid(short abbrev, short isinput)
{
    t_midiportinfo *p = sysmidi_abbrevtoport(abbrev, isinput);
    return p ? p->p_id : 0;
}

// Compares addresses and never reads through port, so null simply gives -1.
long sysmidi_porttoindex(t_midiportinfo *port, short isinput)
{
    long index = 0;
    for (t_midiportinfo *p : ports_copy(isinput)) {
        if (p == port)
            return index;
        index++;
    }
    return -1;
}

short sysmidi_parseport(t_symbol *name, short isinput, short *abbrev, short *found)
{
    *found = 0;
    *abbrev = 0;
    if (!system() || !name)
        return 0;
    if (t_midiportinfo *p = sysmidi_nametoport(name, isinput)) {
        *found = 1;
        *abbrev = p->p_abbrev;
        return p->p_id;
    }
    const char *text = name->s_name;
    if (text[0] && !text[1]) {
        // 'a' is 97, so "c" gives 3, while "A" (65) gives -31 and is passed over. The unsigned
        // cast keeps bytes above 127 positive, and they land above 26.
        short letter = short((unsigned char)text[0] - 96);
        if (letter >= 1 && letter <= 26) {
            if (t_midiportinfo *p = sysmidi_abbrevtoport(letter, isinput)) {
                *found = 1;
                *abbrev = letter;
                return p->p_id;
            }
        }
    }
    // The fallback id looks like a real match, so a caller must read *found to tell whether the
    // name was known.
    t_midiportinfo *first = sysmidi_indextoport(0, isinput);
    return first ? first->p_id : 0;
}

long sysmidi_inputdialog(t_object *, long, t_midiportinfo **)
{
    return 0;
}

long sysmidi_outputdialog(t_object *, long, t_midiportinfo **)
{
    return 0;
}

void sysmidi_listinfo(void)
{
    list_ports("input ports", 1);
    list_ports("output ports", 0);
}
