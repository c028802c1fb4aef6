// The sequencer's files as bytes and atoms: Standard MIDI Files (format 0,
// or a bare 'n8n9' track) and text files of "time status data ... ;"
// lines, read into events and written from them. Files come from outside:
// every count is checked against the bytes left, tempos and tick rates of 0
// are refused, and nothing is read past the data.
#include <algorithm>

#include "core/kernel/messages/atom.h"
#include "midisystem/seq_runtime.h"

namespace zun::seq {

namespace {

// Bytes in big-endian order and variable-length numbers, never past the end.
struct Bytes {
    const uint8_t *p;
    size_t size;
    size_t pos = 0;
    bool overlong = false;   // a number of more than four bytes was met
    size_t left() const { return size - pos; }
    bool take(uint8_t &b)
    {
        if (pos >= size)
            return false;
        b = p[pos++];
        return true;
    }
    bool number(int bytes, uint32_t &v)
    {
        if (left() < (size_t)bytes)
            return false;
        v = 0;
        for (int i = 0; i < bytes; i++)
            v = (v << 8) | p[pos++];
        return true;
    }
    // At most four bytes; false on the end of the data or a longer number
    // (which marks the data overlong).
    bool varlen(uint32_t &v)
    {
        v = 0;
        for (int i = 0; i < 4; i++) {
            uint8_t b;
            if (!take(b))
                return false;
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        overlong = true;
        return false;
    }
    // A count of bytes to follow, clamped to what is left.
    bool count(uint32_t &v)
    {
        if (!varlen(v))
            return false;
        v = (uint32_t)std::min<size_t>(v, left());
        return true;
    }
    void skip(uint32_t n) { pos += std::min<size_t>(n, left()); }
};

// The state of one read: delays pending, the open system exclusive data.
struct Track {
    std::vector<Event> &events;
    long pending = 0;        // ms not yet given to an event
    bool sysex = false;      // system exclusive data open
    int sysexfill = 4;       // bytes in the last sysex event
    void push(const uint8_t *b)
    {
        Event e;
        e.delay = (uint16_t)split_delay(events, pending);
        pending = 0;
        std::copy_n(b, 4, e.b);
        events.push_back(e);
    }
    void sysex_byte(uint8_t b)
    {
        if (b == 0xF0 || sysexfill == 4) {
            uint8_t first[4] = {b, 0, 0, 0};
            push(first);
            sysexfill = 1;
        } else {
            events.back().b[sysexfill++] = b;
        }
        sysex = b != 0xF7;
        if (!sysex)
            sysexfill = 4;
    }
    void close_sysex()
    {
        if (sysex)
            sysex_byte(0xF7);
    }
};

// Milliseconds times 1024 of a tick count at a tick rate (ticks per second).
int64_t ms1024(uint32_t ticks, int64_t rate)
{
    if (ticks < 1024)
        return (int64_t)ticks * 1024000 / rate;
    return ((int64_t)ticks * 1000 / rate) * 1024;
}

bool read_sysex(Bytes &in, Track &t, uint8_t status)
{
    uint32_t n = 0;
    if (!in.count(n))
        return false;
    if (status == 0xF0) {
        t.close_sysex();
        t.sysex_byte(0xF0);
    } else if (!t.sysex) {
        in.skip(n);
        return true;
    }
    for (uint32_t i = 0; i < n; i++) {
        uint8_t b = in.p[in.pos++];
        if ((b & 0x80) && !(b == 0xF7 && i == n - 1)) {
            t.sysex_byte(0xF7);
            return false;
        }
        t.sysex_byte(b);
    }
    if (in.left() == 0 && t.sysex) {
        t.sysex_byte(0xF7);
        return false;
    }
    return true;
}

// A meta event (or another system status with its type and count): only a
// tempo changes the timing; each leaves a delay-only event. False with an
// error to end the read.
bool read_meta(Bytes &in, Track &t, int64_t division, int64_t &rate, MidiRead &result)
{
    uint8_t type;
    uint32_t n = 0;
    if (!in.take(type) || !in.count(n))
        return false;
    if (type == 0x51 && n >= 3 && division > 0) {
        uint32_t tempo = 0;
        in.number(3, tempo);
        n -= 3;
        if (tempo == 0 || (60000000 / tempo) * division / 60 == 0) {
            result = {"bad midi file", true};
            return false;
        }
        rate = (60000000 / tempo) * division / 60;
    }
    in.skip(n);
    // Every meta event becomes a delay-only event, with the delay that led
    // up to it, also when that delay is 0.
    uint8_t only[4] = {k_delayonly, 0, 0, 0};
    t.push(only);
    return true;
}

bool read_channel(Bytes &in, Track &t, uint8_t status, uint8_t &running)
{
    uint8_t b[4] = {status, 0, 0, 0};
    int have = 1;
    if (!(status & 0x80)) {
        if (!running)
            return false;
        b[0] = running;
        b[1] = status;
        have = 2;
    }
    running = b[0];
    int need = (int)message_length(b[0]);
    for (; have < need; have++)
        if (!in.take(b[have]))
            return false;
    t.close_sysex();
    t.push(b);
    return true;
}

bool read_header(Bytes &in, int64_t &division, MidiRead &result)
{
    uint32_t magic = 0, length = 0, format = 0, tracks = 0, div = 0;
    bool ok = in.number(4, magic) && magic == 0x4D546864 && in.number(4, length) && length == 6 &&
              in.number(2, format) && in.number(2, tracks) && in.number(2, div) && in.left() >= 8;
    if (!ok) {
        result = {"bad midi file", true};
        return false;
    }
    if (format != 0) {
        result = {"sorry, I take single-track files only", true};
        return false;
    }
    in.skip(8);
    auto d = (int16_t)div;
    if (d > 0) {
        division = d;
        return true;
    }
    // SMPTE: frames per second times ticks per frame, kept as a negative
    // rate so that tempo events leave it alone.
    int64_t rate = (int64_t)(-(int8_t)(div >> 8)) * (div & 0xFF);
    if (d == 0 || rate <= 0) {
        result = {"bad midi file", true};
        return false;
    }
    division = -rate;
    return true;
}

} // namespace

long system_length(uint8_t status)
{
    static const long lengths[16] = {0, 1, 3, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    return lengths[status & 0x0F];
}

long message_length(uint8_t status)
{
    if (status >= 0xF0)
        return system_length(status);
    return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
}

long split_delay(std::vector<Event> &events, long ms)
{
    while (ms > k_maxdelay) {
        Event only;
        only.delay = (uint16_t)k_maxdelay;
        only.b[0] = k_delayonly;
        events.push_back(only);
        ms -= k_maxdelay;
    }
    return ms < 0 ? 0 : ms;
}

MidiRead read_midi(const uint8_t *data, size_t size, bool bare, std::vector<Event> &events)
{
    MidiRead result;
    Bytes in{data, data ? size : 0};
    size_t kept = events.size();
    int64_t division = 96;
    if (!bare && !read_header(in, division, result))
        return result;
    int64_t rate = division > 0 ? division * 2 : -division;
    Track t{events};
    int64_t fraction = 0;
    uint8_t running = 0;
    while (in.left() > 0 && result.error.empty()) {
        uint32_t ticks = 0;
        uint8_t status;
        if (!in.varlen(ticks) || !in.take(status))
            break;
        int64_t total = ms1024(ticks, rate) + fraction;
        fraction = total & 1023;
        t.pending += (long)std::min<int64_t>(total >> 10, 1L << 30);
        bool more;
        if (status == 0xF0 || status == 0xF7)
            more = read_sysex(in, t, status);
        else if (status > 0xF0)
            more = read_meta(in, t, division, rate, result);
        else
            more = read_channel(in, t, status, running);
        if (!more)
            break;
        if (events.size() - kept > k_most_events) {
            result = {"bad midi file", true};
            break;
        }
    }
    if (in.overlong)
        result = {"bad midi file", true};
    // A refused file gives nothing, so that the sequence it would replace stays.
    if (!result.error.empty())
        events.resize(kept);
    return result;
}

namespace {

void put_varlen(std::vector<uint8_t> &out, uint32_t v)
{
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while ((v >>= 7) && n < 5)
        buf[n++] = (uint8_t)(0x80 | (v & 0x7F));
    while (n)
        out.push_back(buf[--n]);
}

// The ticks of an accumulated delay at 0.192 ticks a millisecond, in 1024ths
// with the fraction carried.
uint32_t ticks_of(int64_t ms, int64_t &fraction)
{
    int64_t total = ms * 196608 / 1000 + fraction;
    fraction = total & 1023;
    return (uint32_t)(total >> 10);
}

// The bytes of a sysex event: after the F0 of the first, all of a
// continuation, up to and including F7.
std::vector<uint8_t> sysex_bytes(const Event &e, bool first, bool &open)
{
    std::vector<uint8_t> out;
    for (int i = first ? 1 : 0; i < 4; i++) {
        out.push_back(e.b[i]);
        if (e.b[i] == 0xF7) {
            open = false;
            break;
        }
    }
    return out;
}

} // namespace

std::vector<uint8_t> write_midi(const std::vector<Event> &events)
{
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 0};
    int64_t ms = 0, fraction = 0;
    bool open = false;
    for (const Event &e : events) {
        ms += e.delay;
        if (e.b[0] == k_delayonly)
            continue;
        put_varlen(out, ticks_of(ms, fraction));
        ms = 0;
        if (open || e.b[0] == 0xF0) {
            bool first = !open && e.b[0] == 0xF0;
            open = true;
            std::vector<uint8_t> bytes = sysex_bytes(e, first, open);
            out.push_back(first ? 0xF0 : 0xF7);
            put_varlen(out, (uint32_t)bytes.size());
            out.insert(out.end(), bytes.begin(), bytes.end());
            continue;
        }
        long n = e.b[0] >= 0xF0 ? system_length(e.b[0]) : message_length(e.b[0]);
        out.insert(out.end(), e.b, e.b + std::max(1L, n));
    }
    put_varlen(out, ticks_of(ms, fraction));
    out.insert(out.end(), {0xFF, 0x2F, 0x00});
    uint32_t length = (uint32_t)(out.size() - 22);
    for (int i = 0; i < 4; i++)
        out[18 + i] = (uint8_t)(length >> (24 - 8 * i));
    return out;
}

namespace {

bool long_at(long ac, const t_atom *av, long i, long &v)
{
    if (i >= ac || (av[i].a_type != ATOMTYPE_LONG && av[i].a_type != ATOMTYPE_FLOAT))
        return false;
    v = (long)atom_getlong(av + i);
    return true;
}

} // namespace

bool read_text(long ac, const t_atom *av, std::vector<Event> &events)
{
    Track t{events};
    long i = 0, previous = 0;
    while (i < ac) {
        long time = 0, first = 0;
        if (!long_at(ac, av, i, time) || !long_at(ac, av, i + 1, first))
            return false;
        // A time before the previous line's is taken as no delay.
        t.pending = time > previous ? time - previous : 0;
        previous = time;
        i += 2;
        uint8_t status = (uint8_t)first;
        if (t.sysex) {
            if (first >= 0x80 && first != 0xF7)
                return false;
            long v = first;
            for (int k = 0; k < 4; k++) {
                t.sysex_byte(v >= 0x80 ? 0xF7 : (uint8_t)v);
                if (!t.sysex || k == 3 || !long_at(ac, av, i, v))
                    break;
                i++;
            }
        } else if (status == k_delayonly || first < 0x80 || first > 0xFF) {
            return false;
        } else if (status == 0xF0) {
            t.sysex_byte(0xF0);
            long v = 0;
            for (int k = 0; k < 3 && t.sysex && long_at(ac, av, i, v); k++, i++)
                t.sysex_byte(v >= 0x80 ? 0xF7 : (uint8_t)v);
        } else {
            uint8_t b[4] = {status, 0, 0, 0};
            int need = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            for (int k = 1; k <= need; k++, i++) {
                long v = 0;
                if (!long_at(ac, av, i, v))
                    return false;
                b[k] = (uint8_t)v;
            }
            t.push(b);
        }
        if (i >= ac || av[i].a_type != ATOMTYPE_SEMI || events.size() > k_most_events)
            return false;
        i++;
    }
    return true;
}

std::vector<t_atom> write_text(const std::vector<Event> &events)
{
    std::vector<t_atom> out;
    auto put = [&](long v) {
        t_atom a;
        atom_setlong(&a, v);
        out.push_back(a);
    };
    long time = 0;
    bool open = false;
    for (const Event &e : events) {
        time += e.delay;
        if (e.b[0] == k_delayonly)
            continue;
        put(time);
        if (open || e.b[0] == 0xF0) {
            open = true;
            for (int i = 0; i < 4 && open; i++) {
                put(e.b[i]);
                open = e.b[i] != 0xF7;
            }
        } else {
            bool one = (e.b[0] & 0xF0) == 0xC0 || (e.b[0] & 0xF0) == 0xD0;
            put(e.b[0]);
            put(e.b[1]);
            if (!one)
                put(e.b[2]);
        }
        t_atom semi;
        semi.a_type = ATOMTYPE_SEMI;
        semi.a_w.w_long = 0;
        out.push_back(semi);
    }
    return out;
}

} // namespace zun::seq
