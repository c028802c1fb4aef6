// C++ only. The "hostmidi" driver's map between the sequencer's ports and
// the MIDI system's: one Zun input port per port that sends, one output port
// per port that takes MIDI, named after the sequencer's port (a number is
// added when the name is taken), with the lowest free letter and its channel
// offset. Ports that leave are deleted. The reader loop hands input to the
// ring. Compiled into the driver bundle; tests compile it in with a fake
// sequencer.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "midisystem/drivers/hostseq.h"
#include "midisystem/drivers/midistream.h"

class HostMap {
public:
    explicit HostMap(t_object *driver) : m_driver(driver) {}

    // Brings the MIDI system's ports in line with the sequencer's: new ports
    // made, ports gone deleted. Main thread.
    void refresh(HostSeq &seq);
    // The Zun input port of a sequencer port, or null. Reader thread.
    t_midiportinfo *input_of(int client, int port);
    // Sends bytes written to a Zun output port to its sequencer port,
    // gathered into messages. Any thread.
    void send(HostSeq &seq, t_midiportinfo *port, long count, const long *bytes);
    // Reads input until running clears: data into the ring, a change of
    // the port list reported through changed (called on this thread), events
    // refused counted and reported on the console at most once a second.
    void pump(HostSeq &seq, const std::atomic<bool> &running, const std::function<void()> &changed);
    // The input events refused since the map was made. Any thread.
    long long refused() const { return m_refused.load(); }

private:
    using Key = std::pair<int, int>;
    struct Output {
        t_midiportinfo *port;
        MidiStream stream;
    };
    t_object *m_driver;
    std::mutex m_lock;   // guards the two maps
    std::map<Key, t_midiportinfo *> m_inputs;
    std::map<Key, Output> m_outputs;
    std::atomic<long long> m_refused{0};
    long long m_reported = 0;   // reader thread only
    std::chrono::steady_clock::time_point m_reported_at{};

    void report_refused();

    t_midiportinfo *make_port(const HostSeqPort &p, short isinput);
};
