// The "hostmidi" driver's port map and reader loop: sequencer ports become
// MIDI system ports (and go with them), input goes into the ring, output to
// the sequencer. Reaches the MIDI system only through the plug-in API.
#include "midisystem/drivers/hostmidi_map.h"

#include <set>
#include <string>
#include <vector>

#include "core/kernel/kernel.h"

namespace {

struct Taken {
    std::set<std::string> names;
    std::set<short> letters;
};

void note_taken(t_midiportinfo *p, Taken *t)
{
    t->names.insert(p->p_name->s_name);
    t->letters.insert(p->p_abbrev);
}

// Gathers the names and letters for one direction only, so a sequencer port that both sends and
// takes MIDI can have the same name and letter on its input and its output port.
Taken taken_in(short isinput)
{
    Taken t;
    sysmidi_iterate((method)note_taken, &t, isinput);
    return t;
}

} // namespace

t_midiportinfo *HostMap::make_port(const HostSeqPort &p, short isinput)
{
    Taken taken = taken_in(isinput);
    std::string name = p.name;
    // The first try is the plain name, then numbers from 2 up: with "Synth" and "Synth 2" taken, a
    // third port becomes "Synth 3".
    for (int n = 2; taken.names.count(name); n++)
        name = p.name + " " + std::to_string(n);
    short letter = 1;
    while (letter <= 26 && taken.letters.count(letter))
        letter++;
    // The client and port numbers are packed into one: client 20, port 1 gives 20 * 256 + 1 =
    // 5121.
    t_midiportinfo *port = sysmidi_createport(sysmidi_uniqueid(), p.client * 256 + p.port, gensym(name.c_str()),
                                              m_driver, isinput, MIDIPORT_ENABLED | MIDIPORT_SAVED);
    // The search ends at 27 when all 26 letters are taken; the port is then still made, but its
    // letter and offset stay as sysmidi_createport left them.
    if (port && letter <= 26) {
        port->p_abbrev = letter;
        // Sixteen channels per letter: letter 1 gets offset 0, letter 3 gets 32.
        port->p_offset = short(16 * (letter - 1));
    }
    return port;
}

// Compares a fresh list of sequencer ports with the two maps, by client and port number alone, so
// a port that stays keeps its record. Running it again with nothing changed makes and deletes
// nothing.
void HostMap::refresh(HostSeq &seq)
{
    std::vector<HostSeqPort> now = seq.ports();
    std::set<Key> readable, writable;
    for (const HostSeqPort &p : now) {
        if (p.readable)
            readable.insert(Key{p.client, p.port});
        if (p.writable)
            writable.insert(Key{p.client, p.port});
    }
    // Ports that left go first, so that their names and letters are free.
    bool gone_in = false, gone_out = false;
    {
        // Marked ports leave the maps under the lock and are deleted after it is released. From
        // then on pump and send can no longer find them, and a lookup already under way has
        // finished.
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto it = m_inputs.begin(); it != m_inputs.end();) {
            if (readable.count(it->first)) {
                ++it;
                continue;
            }
            it->second->p_deleteme = 1;
            gone_in = true;
            it = m_inputs.erase(it);
        }
        for (auto it = m_outputs.begin(); it != m_outputs.end();) {
            if (writable.count(it->first)) {
                ++it;
                continue;
            }
            it->second.port->p_deleteme = 1;
            gone_out = true;
            it = m_outputs.erase(it);
        }
    }
    if (gone_in)
        sysmidi_deletemarked(1);
    if (gone_out)
        sysmidi_deletemarked(0);
    for (const HostSeqPort &p : now) {
        Key key{p.client, p.port};
        std::lock_guard<std::mutex> guard(m_lock);
        // Subscribing comes before making the port, so a refused subscription leaves no silent
        // input port behind. Either failure leaves the key out of the map, and the next refresh
        // tries again.
        if (p.readable && !m_inputs.count(key) && seq.subscribe(p.client, p.port))
            if (t_midiportinfo *port = make_port(p, 1))
                m_inputs[key] = port;
        if (p.writable && !m_outputs.count(key))
            if (t_midiportinfo *port = make_port(p, 0))
                m_outputs[key] = Output{port, {}};
    }
}

t_midiportinfo *HostMap::input_of(int client, int port)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_inputs.find(Key{client, port});
    return it == m_inputs.end() ? nullptr : it->second;
}

void HostMap::send(HostSeq &seq, t_midiportinfo *port, long count, const long *bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The map is keyed by sequencer address, so the port is found by comparing pointers; one that
    // refresh has removed matches nothing and its bytes are dropped.
    for (auto &[key, out] : m_outputs) {
        if (out.port != port)
            continue;
        int client = key.first, number = key.second;
        // The stream lives in the map entry, so a message may be spread over several calls. Only
        // the low byte of each long is used: 0x190 is fed as 0x90.
        for (long i = 0; i < count; i++)
            out.stream.feed((unsigned char)bytes[i], [&](unsigned char *data, long n) {
                seq.send(client, number, data, n);
            });
        return;
    }
}

void HostMap::pump(HostSeq &seq, const std::atomic<bool> &running, const std::function<void()> &changed)
{
    while (running.load()) {
        // The timeout bounds how long a cleared running flag goes unnoticed without a wake, and
        // lets held-back refusal reports come out while no input arrives.
        HostSeqEvent e = seq.wait(100);
        if (e.kind == HostSeqEvent::Changed) {
            // Called without the map's lock, which refresh takes itself.
            changed();
        } else if (e.kind == HostSeqEvent::Refused) {
            m_refused++;
        } else if (e.kind == HostSeqEvent::Data && !e.bytes.empty()) {
            // The ring takes the packet under its own lock, splitting long
            // system-exclusive data into records and counting what does not
            // fit; the map's lock keeps the port record from going meanwhile.
            std::lock_guard<std::mutex> guard(m_lock);
            // Looked up here and not through input_of, which would take the same non-recursive
            // lock again.
            auto it = m_inputs.find(Key{e.client, e.port});
            if (it != m_inputs.end() && it->second->p_enabled)
                sysmidi_enqbigpacket(it->second, e.bytes.data(), 0, (long)e.bytes.size(), 1);
        }
        report_refused();
    }
}

void HostMap::report_refused()
{
    long long refused = m_refused.load();
    auto now = std::chrono::steady_clock::now();
    // Refusals within a second of the last report are held back, not lost: after a report of 3,
    // five more soon afterwards are reported as 5 once the second has passed.
    if (refused == m_reported || now - m_reported_at < std::chrono::seconds(1))
        return;
    object_error(m_driver, "hostmidi: %lld input events refused", refused - m_reported);
    m_reported = refused;
    m_reported_at = now;
}
