// The ALSA sequencer behind the "hostmidi" driver's HostSeq interface: one
// client "Zun" with one port that subscribes to the other clients' ports and
// sends to them directly, events turned into bytes and back by ALSA's MIDI
// event coder, and the system's announcements of ports coming and going.
// The library is opened only once the machine has a sequencer device.
#include <cerrno>
#include <mutex>
#include <poll.h>
#include <unistd.h>

#include <vector>

#include "midisystem/drivers/hostalsa.h"
#include "midisystem/drivers/hostmidi_coder.h"
#include "midisystem/drivers/hostseq.h"

namespace {

// Owns the sequencer handle, the decoder and both ends of the wake pipe; the table of library
// entries is only referred to. Only wait decodes and only send encodes, so the one mutex is needed
// for sending alone.
class AlsaSeq final : public HostSeq {
public:
    AlsaSeq(const HostAlsa &alsa, snd_seq_t *seq, int port, snd_midi_event_t *decoder, int wake[2])
        : m_alsa(alsa), m_seq(seq), m_port(port), m_decoder(decoder), m_wake{wake[0], wake[1]}
    {
        m_self = m_alsa.seq_client_id(seq);
    }

    ~AlsaSeq() override
    {
        // The reader thread must have left wait before this runs, since wait uses the decoder, the
        // handle and the pipe. The encoders are freed after this body, as members, and do not need
        // the sequencer open.
        m_alsa.midi_event_free(m_decoder);
        m_alsa.seq_close(m_seq);
        close(m_wake[0]);
        close(m_wake[1]);
    }

    std::vector<HostSeqPort> ports() override
    {
        std::vector<HostSeqPort> found;
        // The library's records, zeroed as its own stack allocation does.
        std::vector<unsigned char> client_room(m_alsa.seq_client_info_sizeof());
        std::vector<unsigned char> port_room(m_alsa.seq_port_info_sizeof());
        auto *client = reinterpret_cast<snd_seq_client_info_t *>(client_room.data());
        auto *port = reinterpret_cast<snd_seq_port_info_t *>(port_room.data());
        // Each query moves on to the next id above the one in the record, so -1 starts ahead of
        // client 0. The answer overwrites the record, which is why a skipped client needs no extra
        // step; the port loop works the same way.
        m_alsa.seq_client_info_set_client(client, -1);
        while (m_alsa.seq_query_next_client(m_seq, client) >= 0) {
            int id = m_alsa.seq_client_info_get_client(client);
            if (id == m_self || id == SND_SEQ_CLIENT_SYSTEM)
                continue;
            m_alsa.seq_port_info_set_client(port, id);
            m_alsa.seq_port_info_set_port(port, -1);
            while (m_alsa.seq_query_next_port(m_seq, port) >= 0) {
                unsigned caps = m_alsa.seq_port_info_get_capability(port);
                if (caps & SND_SEQ_PORT_CAP_NO_EXPORT)
                    continue;
                const unsigned reads = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
                const unsigned writes = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
                // Both bits of a pair are required: a port with READ but without SUBS_READ is not
                // readable, as nobody may subscribe to it. The name is copied into the std::string
                // before the next query overwrites the record.
                found.push_back({id, m_alsa.seq_port_info_get_port(port), m_alsa.seq_port_info_get_name(port),
                                 (caps & reads) == reads, (caps & writes) == writes});
            }
        }
        return found;
    }

    bool subscribe(int client, int port) override
    {
        // EBUSY means the subscription already exists, which counts as success: HostMap subscribes
        // again when an earlier refresh subscribed but could not make the port.
        return m_alsa.seq_connect_from(m_seq, m_port, client, port) >= 0 || errno == EBUSY;
    }

    void send(int client, int port, const unsigned char *bytes, long n) override
    {
        // Held until encode has passed on its last event, so the events of two senders do not mix
        // and the pieces of a system-exclusive message keep their order.
        std::lock_guard<std::mutex> guard(m_send_lock);
        m_encoders.encode(client, port, bytes, n, [&](snd_seq_event_t *ev) {
            snd_seq_ev_set_source(ev, m_port);
            snd_seq_ev_set_dest(ev, client, port);
            // A direct event bypasses the queues and goes to the one destination set above, so no
            // subscription towards that port is needed.
            snd_seq_ev_set_direct(ev);
            m_alsa.seq_event_output_direct(m_seq, ev);
        });
    }

    HostSeqEvent wait(int timeout_ms) override
    {
        HostSeqEvent e;
        snd_seq_event_t *ev = nullptr;
        // Events already fetched into the library's buffer no longer make the descriptors
        // readable, so they are looked for first; polling straight away could sleep while input is
        // waiting.
        if (m_alsa.seq_event_input_pending(m_seq, 1) <= 0) {
            int count = m_alsa.seq_poll_descriptors_count(m_seq, POLLIN);
            std::vector<pollfd> fds(count + 1);
            m_alsa.seq_poll_descriptors(m_seq, fds.data(), count, POLLIN);
            // The wake pipe takes the extra last slot, after the library's own descriptors.
            fds[count] = {m_wake[0], POLLIN, 0};
            if (poll(fds.data(), fds.size(), timeout_ms) <= 0)
                return e;
            if (fds[count].revents) {
                char drop[16];
                // Read only after poll has reported the pipe, so it does not block. Up to 16 wakes
                // are taken at once; any input is left for the next call.
                [[maybe_unused]] ssize_t r = read(m_wake[0], drop, sizeof drop);
                return e;
            }
        }
        // The handle is non-blocking, so an empty queue gives an error here and the caller gets an
        // event of kind None, as it does after a timeout.
        if (m_alsa.seq_event_input(m_seq, &ev) < 0 || !ev)
            return e;
        switch (ev->type) {
        case SND_SEQ_EVENT_CLIENT_START:
        case SND_SEQ_EVENT_CLIENT_EXIT:
        case SND_SEQ_EVENT_PORT_START:
        case SND_SEQ_EVENT_PORT_EXIT:
        case SND_SEQ_EVENT_PORT_CHANGE:
            e.kind = HostSeqEvent::Changed;
            return e;
        default:
            break;
        }
        long n = hostmidi_decode(m_decoder, ev, e.bytes);
        // Zero bytes means an event that carries no MIDI, which stays None; a negative result
        // becomes Refused, so that the caller can count it.
        if (n != 0) {
            e.kind = n > 0 ? HostSeqEvent::Data : HostSeqEvent::Refused;
            e.client = ev->source.client;
            e.port = ev->source.port;
        }
        return e;
    }

    void wake() override
    {
        char b = 1;
        // The byte stays in the pipe until a wait polls it, so a wake sent between two waits is
        // not missed.
        [[maybe_unused]] ssize_t w = write(m_wake[1], &b, 1);
    }

private:
    const HostAlsa &m_alsa;
    snd_seq_t *m_seq;
    int m_port, m_self = 0;
    snd_midi_event_t *m_decoder;
    int m_wake[2];
    std::mutex m_send_lock;   // guards the encoders
    HostEncoders m_encoders;
};

} // namespace

std::unique_ptr<HostSeq> hostseq_open_alsa()
{
    // Tested before hostalsa, which would load the library. A device that exists but may not be
    // both read and written counts as none.
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        return nullptr;
    const HostAlsa *alsa = hostalsa();
    if (!alsa)
        return nullptr;
    snd_seq_t *seq = nullptr;
    if (alsa->seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
        return nullptr;
    alsa->seq_set_client_name(seq, "Zun");
    int port = alsa->seq_create_simple_port(seq, "Zun",
                                          SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_WRITE |
                                              SND_SEQ_PORT_CAP_SUBS_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_midi_event_t *decoder = nullptr;
    int wake[2];
    // The pipe is made last, so a failure here leaves no pipe ends to close; the decoder is
    // non-null only when it was made and the pipe then failed.
    if (port < 0 || alsa->midi_event_new(SYSMIDI_MAXRECORD, &decoder) < 0 || pipe(wake) != 0) {
        if (decoder)
            alsa->midi_event_free(decoder);
        alsa->seq_close(seq);
        return nullptr;
    }
    alsa->midi_event_no_status(decoder, 1);   // every packet starts with its status
    // Brings the system's announcements to the same port as the MIDI input, where wait turns them
    // into Changed.
    alsa->seq_connect_from(seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    return std::make_unique<AlsaSeq>(*alsa, seq, port, decoder, wake);
}
