// Not offered to plug-ins, and may change: the stream socket under the
// remote-object connections, over POSIX sockets. It connects and listens on
// local sockets inside the per-user private folder and on loopback TCP only,
// checks that every accepted peer runs as this user, and bounds each wait
// by an optional deadline. Every descriptor it opens is close-on-exec.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace zunremote {

// The longest local socket path the platform takes (sun_path less its zero).
constexpr size_t k_socketpath_max = 107;

// One stream socket: a connected stream or a listener. One thread uses it
// at a time, except close(), which any thread may call to wake a waiter.
class ZunSocket {
public:
    using Clock = std::chrono::steady_clock;

    ZunSocket() = default;
    explicit ZunSocket(int fd) : m_fd(fd) {}
    ~ZunSocket();
    ZunSocket(const ZunSocket &) = delete;
    ZunSocket &operator=(const ZunSocket &) = delete;

    // Connects to the local socket at the path; false on failure or time-out.
    bool connect_local(const std::string &path, int timeout_ms);
    // Connects by TCP to the host's port; false on failure or time-out.
    bool connect_tcp(const std::string &host, int port, int timeout_ms);
    // Listens on the loopback address's port (address reuse, queue of 128).
    bool listen_tcp(int port);
    // Listens at the path, removing an older socket there; false when the
    // path is too long or the folder above it is not ours and private.
    bool listen_local(const std::string &path);
    // Waits for the next client that runs as this user and answers its
    // stream; clients of other users are closed at once. Null once close()
    // was called or the listener failed.
    std::unique_ptr<ZunSocket> next_connection();

    // Reads up to count bytes (at least one, unless the stream ended): the
    // number read, 0 at the end, -1 on failure or past the deadline.
    long read_some(char *bytes, long count);
    // Reads exactly count bytes unless the stream ends first: what arrived,
    // or -1 when nothing did.
    long read_all(char *bytes, long count);
    // One write, retried while interrupted: what was written (0 on failure).
    long write(const char *bytes, long count);

    // Bounds every later wait: past the time, reads fail and the stream closes.
    void set_deadline(Clock::time_point when) { m_deadline = when; }
    void clear_deadline() { m_deadline = Clock::time_point{}; }

    bool is_connected() const;
    // Closes the socket (a listener's waiting thread wakes with null).
    void close();
    // The local port of a TCP socket, 0 for others (tests listen on port 0).
    int local_port() const;

private:
    bool wait_readable();

    std::atomic<int> m_fd{-1};
    int m_wake = -1;                 // a listener's eventfd, signalled by close()
    std::string m_path;              // a local listener's socket file, removed on close
    Clock::time_point m_deadline{};
};

// The uid of the process at the far end of a connected stream (local or
// loopback TCP); -1 when it cannot be told.
long socket_peeruid(int fd);

// The per-user folder that holds the local sockets ("sockets" in the
// private runtime folder, mode 0700, ours), made when missing; empty on failure.
std::string socket_folder();
// The socket path of a name inside that folder; empty when the name is not
// a plain file name or the path would be too long.
std::string socket_path(const std::string &name);

} // namespace zunremote
