// C++ only. The sequencer service that the "hostmidi" driver talks to,
// behind a small interface so that its port mapping runs against a fake in
// tests: the other clients' ports, subscriptions to their output, sending,
// and waiting for input or for ports that come and go. hostseq_open_alsa
// (hostseq_alsa.cpp) is the ALSA sequencer's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "midisystem/sysmidi.h"

struct HostSeqPort {
    int client, port;
    std::string name;
    bool readable;   // sends MIDI that we can subscribe to: a Zun input port
    bool writable;   // takes MIDI: a Zun output port
};

struct HostSeqEvent {
    // Refused: a MIDI event that could not be turned into bytes.
    enum Kind { None, Data, Changed, Refused } kind = None;
    int client = 0, port = 0;          // the sender of Data or Refused
    std::vector<unsigned char> bytes;  // one message, or system-exclusive data of any length
};

class HostSeq {
public:
    virtual ~HostSeq() = default;
    // Every port of the other clients, in the service's order.
    virtual std::vector<HostSeqPort> ports() = 0;
    // Has the port's output delivered to us; false when refused.
    virtual bool subscribe(int client, int port) = 0;
    // Sends one message's bytes to the port, or a piece of system-exclusive
    // data that continues the last piece sent to it. Any thread.
    virtual void send(int client, int port, const unsigned char *bytes, long n) = 0;
    // Waits at most timeout_ms for input or a change of the port list. The
    // reader thread only.
    virtual HostSeqEvent wait(int timeout_ms) = 0;
    // Ends a wait at once. Any thread.
    virtual void wake() = 0;
};

// The ALSA sequencer, or null when the machine has none (no /dev/snd/seq).
std::unique_ptr<HostSeq> hostseq_open_alsa();
