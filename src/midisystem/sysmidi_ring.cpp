// The packet ring between the drivers' threads and the scheduler's poll, and
// the output path to the drivers. Records carry the port's id, resolved when
// the packet leaves, so that a port deleted meanwhile loses its packets
// instead of leaving a dangling pointer; a full ring drops new packets
// (counted) instead of overwriting unread ones.
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/kernel/memory/kernutils.h"
#include "core/kernel/base/post.h"
#include "core/sched/clock.h"
#include "midisystem/sysmidi_internal.h"

using namespace zun::midi;

namespace {

constexpr long k_nominal = 150000;
constexpr long k_slack = 300;
constexpr long k_header = 9;        // id, flags, length
constexpr long k_timed = k_header + 8;
constexpr unsigned char k_on_arrival = 0x80;
static_assert(k_timed + SYSMIDI_MAXRECORD <= k_slack, "a record fits in the slack");

struct Ring {
    std::mutex lock;   // writers queue on it; the reader only tries it
    long read = 0, write = 0;
    long release = -1;   // where reading goes on once the record handed out is done
    std::unique_ptr<unsigned char[]> bytes{new unsigned char[k_nominal + k_slack]};
    std::atomic<long long> delivered{0}, dropped{0}, refused{0};
    long long reported_dropped = 0, reported_refused = 0;   // reader only
    std::chrono::steady_clock::time_point reported_at{};
};

Ring *s_ring = nullptr;

long pending(const Ring &r)
{
    long n = r.write - r.read;
    return n < 0 ? n + k_nominal : n;
}

// Whether a record of size bytes can go at the write position without
// reaching unread bytes (positions wrap after a record, never inside).
bool fits(const Ring &r, long size)
{
    if (r.write < r.read)
        return r.write + size < r.read;
    long next = r.write + size;
    return next < k_nominal || r.read > 0;
}

void put(unsigned char *at, const void *from, size_t n)
{
    memcpy(at, from, n);
}

// Writes one record; false when the ring is full.
bool enqueue(Ring &r, short id, const unsigned char *data, double time, long n, bool onarrival)
{
    long size = (onarrival ? k_header : k_timed) + n;
    std::lock_guard<std::mutex> guard(r.lock);
    if (!fits(r, size))
        return false;
    unsigned char *at = r.bytes.get() + r.write;
    int32_t word = id;
    put(at, &word, 4);
    at[4] = onarrival ? k_on_arrival : 0;
    word = (int32_t)n;
    put(at + 5, &word, 4);
    at += k_header;
    if (!onarrival) {
        put(at, &time, 8);
        at += 8;
    }
    put(at, data, (size_t)n);
    r.write += size;
    if (r.write >= k_nominal)
        r.write = 0;
    return true;
}

// Posts the losses since the last report, at most once a second.
void report_losses(Ring &r)
{
    auto now = std::chrono::steady_clock::now();
    if (now - r.reported_at < std::chrono::seconds(1))
        return;
    long long dropped = r.dropped.load(), refused = r.refused.load();
    if (dropped != r.reported_dropped)
        zun::error("midi: %lld input packets dropped", dropped - r.reported_dropped);
    if (refused != r.reported_refused)
        zun::error("midi: %lld input packets too long, refused", refused - r.reported_refused);
    if (dropped != r.reported_dropped || refused != r.reported_refused)
        r.reported_at = now;
    r.reported_dropped = dropped;
    r.reported_refused = refused;
}

} // namespace

namespace zun::midi {

void ring_init()
{
    if (!s_ring)
        s_ring = new Ring();   // lives to the end of the process
}

} // namespace zun::midi

void sysmidi_enqbigpacket(t_midiportinfo *port, unsigned char *data, double time, long n, short onarrival)
{
    Ring *r = s_ring;
    if (!r || !port || !data || n < 1)
        return;
    bool exclusive = data[0] == 0xF0 || data[0] < 0x80;
    if (n > SYSMIDI_MAXRECORD && !exclusive) {
        r->refused++;
        return;
    }
    // System-exclusive data travels in records of at most the record size;
    // the dispatch keeps a message going across packets.
    for (long at = 0; at < n; at += SYSMIDI_MAXRECORD) {
        long chunk = n - at < SYSMIDI_MAXRECORD ? n - at : SYSMIDI_MAXRECORD;
        if (!enqueue(*r, port->p_id, data + at, time, chunk, onarrival != 0))
            r->dropped++;
    }
}

long sysmidi_rcvpacket(t_midiportinfo **port, unsigned char **data, double *time, long *n)
{
    Ring *r = s_ring;
    if (!r)
        return -1;
    std::unique_lock<std::mutex> guard(r->lock, std::try_to_lock);
    if (!guard.owns_lock())
        return -1;   // a driver is writing: the next pass tries again
    report_losses(*r);
    // The record handed out last time stays unwritten until now.
    if (r->release >= 0) {
        r->read = r->release;
        r->release = -1;
    }
    while (r->read != r->write) {
        unsigned char *at = r->bytes.get() + r->read;
        int32_t id = 0, length = 0;
        memcpy(&id, at, 4);
        memcpy(&length, at + 5, 4);
        bool onarrival = at[4] & k_on_arrival;
        long size = (onarrival ? k_header : k_timed) + length;
        double stamp = 0;
        if (onarrival)
            clock_getftime(&stamp);
        else
            memcpy(&stamp, at + k_header, 8);
        long next = r->read + size >= k_nominal ? 0 : r->read + size;
        t_midiportinfo *p = sysmidi_idtoport((short)id, 1);
        if (!p) {
            r->read = next;
            r->dropped++;   // its port was deleted while the packet waited
            continue;
        }
        r->release = next;
        *port = p;
        *data = at + size - length;
        *time = stamp;
        *n = length;
        r->delivered++;
        if (g_zun_debug)
            post("got data %ld bytes port %ld", (long)length, (long)(t_ptr_int)p);
        return 0;
    }
    return -1;
}

void sysmidi_ringstats(t_sysmidi_ringstats *stats)
{
    Ring *r = s_ring;
    *stats = {};
    if (!r)
        return;
    stats->s_delivered = r->delivered.load();
    stats->s_dropped = r->dropped.load();
    stats->s_refused = r->refused.load();
}

long sysmidi_ringpending(void)
{
    Ring *r = s_ring;
    if (!r)
        return 0;
    std::lock_guard<std::mutex> guard(r->lock);
    return pending(*r);
}

void sysmidi_sendbytes(t_midiportinfo *port, short count, long b0, long b1, long b2)
{
    if (!system() || !port || !port->p_driver || !port->p_driver->d_send)
        return;
    port->p_driver->d_send(port->p_driver, port, count, b0, b1, b2);
}
