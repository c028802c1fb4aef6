// The stream socket under the remote-object connections: local sockets in
// the per-user private folder and loopback TCP, the peer check of every
// accepted stream, and reads bounded by an optional deadline.
#include "zunremote/zunsocket_internal.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/files/paths/path.h"

namespace zunremote {

namespace {

constexpr int k_backlog = 128;

// The stream type leaves the socket blocking, which the later reads and writes rely on;
// connect_within makes it non-blocking only while connecting.
int new_stream(int family)
{
    return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool fill_unix_address(const std::string &path, sockaddr_un &a)
{
    // k_socketpath_max is 107 because sun_path holds 108 bytes: the zeroing below leaves the last
    // one as the terminator, so a path of 107 characters fits and one of 108 is turned down.
    if (path.empty() || path.size() > k_socketpath_max)
        return false;
    memset(&a, 0, sizeof a);
    a.sun_family = AF_UNIX;
    memcpy(a.sun_path, path.data(), path.size());
    return true;
}

// Connects without blocking longer than the time-out.
bool connect_within(int fd, const sockaddr *a, socklen_t len, int timeout_ms)
{
    // The old flags are kept so that the stream can be blocking again once connected. Both callers
    // close the descriptor on failure, so the early returns need not restore them.
    int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(fd, a, len);
    if (r != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, timeout_ms) != 1)
            return false;
        // POLLOUT only says that the attempt has finished, not that it succeeded. A refused
        // connection also becomes writable, and SO_ERROR holds the real outcome.
        int err = 0;
        socklen_t el = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el) != 0 || err != 0)
            return false;
        r = 0;
    }
    fcntl(fd, F_SETFL, flags);
    return r == 0;
}

// The folder above the socket must be ours and private: nobody else may
// place or replace a socket there.
bool folder_is_private(const std::string &path)
{
    // For "/run/a/s" the folder checked is "/run/a". A path without a slash, or directly under the
    // root, has no folder that could qualify.
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos || cut == 0)
        return false;
    struct stat st;
    std::string folder = path.substr(0, cut);
    // lstat does not follow a link, so a symbolic link in the folder's place fails S_ISDIR. The
    // mode must match exactly: 0750 fails just as 0777 does.
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0777) == 0700;
}

// The uid the kernel records for the peer's TCP socket, asked of sock_diag
// for exactly that socket (its local end is the peer's address, its remote
// end ours); -1 when the kernel does not answer.
long diag_peeruid(const sockaddr_in &mine, const sockaddr_in &peer)
{
    int nl = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (nl < 0)
        return -1;
    struct {
        nlmsghdr h;
        inet_diag_req_v2 r;
    } req{};
    req.h.nlmsg_len = sizeof req;
    req.h.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    req.h.nlmsg_flags = NLM_F_REQUEST;
    req.r.sdiag_family = AF_INET;
    req.r.sdiag_protocol = IPPROTO_TCP;
    // All state bits are set, so the lookup does not depend on which TCP state the peer's end is
    // in.
    req.r.idiag_states = ~0u;
    // Source and destination are seen from the peer's side. If a client at port 40000 connected to
    // our port 9000, sport is 40000 and dport is 9000; swapped, the query would describe our own
    // socket and give our own uid. Ports and addresses stay in network order, as sock_diag
    // expects.
    req.r.id.idiag_sport = peer.sin_port;
    req.r.id.idiag_dport = mine.sin_port;
    req.r.id.idiag_src[0] = peer.sin_addr.s_addr;
    req.r.id.idiag_dst[0] = mine.sin_addr.s_addr;
    // Without a known cookie, the kernel matches by addresses and ports alone.
    req.r.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    req.r.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    long uid = -1;
    alignas(nlmsghdr) char buf[8192];
    if (::send(nl, &req, sizeof req, 0) == ssize_t(sizeof req)) {
        ssize_t n = ::recv(nl, buf, sizeof buf, 0);
        auto *h = reinterpret_cast<nlmsghdr *>(buf);
        // A failed lookup is answered with an error message of another type, which leaves uid at
        // -1 and sends tcp_peeruid on to the table.
        if (n > 0 && NLMSG_OK(h, size_t(n)) && h->nlmsg_type == SOCK_DIAG_BY_FAMILY)
            uid = long(static_cast<inet_diag_msg *>(NLMSG_DATA(h))->idiag_uid);
    }
    ::close(nl);
    return uid;
}

// The same from /proc/net/tcp, where sock_diag is not offered.
long table_peeruid(const sockaddr_in &mine, const sockaddr_in &peer)
{
    FILE *f = fopen("/proc/net/tcp", "re");
    if (!f)
        return -1;
    char line[512];
    long uid = -1;
    if (!fgets(line, sizeof line, f))   // the heading
        line[0] = 0;
    while (uid < 0 && fgets(line, sizeof line, f)) {
        unsigned la, lp, ra, rp, st;
        long u;
        // The starred fields are read but not counted, so a complete row gives 6 conversions; a
        // row with fewer is skipped.
        if (sscanf(line, "%*d: %x:%x %x:%x %x %*x:%*x %*x:%*x %*x %ld", &la, &lp, &ra, &rp, &st, &u) != 6)
            continue;
        // The table prints addresses in the kernel's (network) byte order as one word.
        if (la == peer.sin_addr.s_addr && lp == ntohs(peer.sin_port) && ra == mine.sin_addr.s_addr &&
            rp == ntohs(mine.sin_port))
            uid = u;
    }
    fclose(f);
    return uid;
}

// Finds both ends of the connection, asks sock_diag first and reads the table only when that gives
// no uid.
long tcp_peeruid(int fd)
{
    sockaddr_in mine{}, peer{};
    socklen_t ml = sizeof mine, pl = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&mine), &ml) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &pl) != 0 || peer.sin_family != AF_INET)
        return -1;
    long uid = diag_peeruid(mine, peer);
    return uid >= 0 ? uid : table_peeruid(mine, peer);
}

} // namespace

long socket_peeruid(int fd)
{
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return -1;
    // The socket's own family picks the method: a local socket carries its peer's credentials,
    // while TCP has to be looked up. Any other family, IPv6 included, gives -1.
    if (a.ss_family == AF_UNIX) {
        ucred cred{};
        socklen_t cl = sizeof cred;
        return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cl) == 0 ? long(cred.uid) : -1;
    }
    return a.ss_family == AF_INET ? tcp_peeruid(fd) : -1;
}

std::string socket_folder()
{
    char name[MAX_PATH_CHARS];
    short temp = path_tempfolder();
    char boot[MAX_PATH_CHARS];
    if (!temp || path_topathname(temp, nullptr, name) != 0 ||
        path_nameconform(name, boot, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return {};
    std::string folder = std::string(boot) + "/sockets";
    // An existing folder is accepted here only provisionally; the check below still decides on its
    // owner and mode.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // folder_is_private looks at the parent of its path, so the made-up last part "/x" makes it
    // check the folder itself. Nothing named x is created.
    return folder_is_private(folder + "/x") ? folder : std::string();
}

std::string socket_path(const std::string &name)
{
    // These names could lead out of the folder or, with a zero byte, cut the path short when the
    // kernel reads it.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return {};
    std::string folder = socket_folder();
    // The 1 counts the slash: a folder of 60 characters leaves 46 for the name, since 60 + 1 + 46
    // = 107.
    if (folder.empty() || folder.size() + 1 + name.size() > k_socketpath_max)
        return {};
    return folder + "/" + name;
}

ZunSocket::~ZunSocket()
{
    // close() signals m_wake, so the eventfd must outlive this call.
    close();
    if (m_wake >= 0)
        ::close(m_wake);
}

bool ZunSocket::connect_local(const std::string &path, int timeout_ms)
{
    sockaddr_un a;
    if (m_fd >= 0 || !fill_unix_address(path, a) || (m_fd = new_stream(AF_UNIX)) < 0)
        return false;
    if (connect_within(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a, timeout_ms))
        return true;
    close();
    return false;
}

bool ZunSocket::connect_tcp(const std::string &host, int port, int timeout_ms)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    // inet_pton takes numeric addresses only and no name lookup is done, so "localhost" is
    // translated by hand; other host names fail.
    std::string h = host == "localhost" ? "127.0.0.1" : host;
    // The range test comes before any use of the address: 70000 would otherwise have been cut to
    // port 4464. The socket is made last, so bad arguments leave m_fd at -1.
    if (m_fd >= 0 || port <= 0 || port > 65535 || inet_pton(AF_INET, h.c_str(), &a.sin_addr) != 1 ||
        (m_fd = new_stream(AF_INET)) < 0)
        return false;
    int one = 1;
    // Small writes go out at once instead of waiting to be gathered into larger segments.
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect_within(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a, timeout_ms))
        return true;
    close();
    return false;
}

bool ZunSocket::listen_tcp(int port)
{
    // Port 0 is allowed, unlike in connect_tcp: the kernel then picks a free port, which
    // local_port() reports.
    if (m_fd >= 0 || port < 0 || port > 65535 || (m_fd = new_stream(AF_INET)) < 0)
        return false;
    int one = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);   // never every interface
    if (bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_fd, k_backlog) != 0 ||
        (m_wake = eventfd(0, EFD_CLOEXEC)) < 0) {
        close();
        return false;
    }
    return true;
}

bool ZunSocket::listen_local(const std::string &path)
{
    sockaddr_un a;
    if (m_fd >= 0 || !fill_unix_address(path, a) || !folder_is_private(path))
        return false;
    struct stat st;
    // bind fails on a path that exists, so a leftover socket must go first. Anything that is not a
    // socket is kept, and bind then fails.
    if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        unlink(path.c_str());
    if ((m_fd = new_stream(AF_UNIX)) < 0)
        return false;
    // The folder already keeps others out; the file is the user's alone too.
    bool bound = bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && chmod(path.c_str(), 0600) == 0;
    if (!bound || ::listen(m_fd, k_backlog) != 0 || (m_wake = eventfd(0, EFD_CLOEXEC)) < 0) {
        close();
        return false;
    }
    m_path = path;
    return true;
}

std::unique_ptr<ZunSocket> ZunSocket::next_connection()
{
    // m_fd is read again on each pass, so the loop ends once close() has set it to -1.
    for (int fd = m_fd; fd >= 0; fd = m_fd) {
        pollfd p[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (poll(p, 2, -1) < 0 && errno != EINTR)
            return nullptr;
        // Nobody reads the eventfd, so once signalled it stays readable and a wait begun later
        // also ends at once.
        if (p[1].revents)
            return nullptr;
        if (!(p[0].revents & POLLIN))
            continue;
        int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            continue;
        // A peer whose uid cannot be told gives -1, which does not match, so it is turned away
        // too.
        if (socket_peeruid(c) == long(geteuid()))
            return std::make_unique<ZunSocket>(c);
        ::close(c);   // another user's process is never served
    }
    return nullptr;
}

bool ZunSocket::wait_readable()
{
    for (;;) {
        int timeout = -1;
        if (m_deadline != Clock::time_point{}) {
            // The time left is worked out anew after each interruption, so signals cannot stretch
            // the wait. It is cut to whole milliseconds: 0.9 ms left counts as past.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            timeout = int(left.count());
        }
        pollfd p{m_fd.load(), POLLIN, 0};
        int r = poll(&p, 1, timeout);
        // A hang-up or error also counts as readable; the recv that follows reports which it was.
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

long ZunSocket::read_some(char *bytes, long count)
{
    if (m_fd < 0 || count <= 0)
        return -1;
    // Closing here makes a missed deadline final: later reads fail at the first test, even after
    // clear_deadline().
    if (!wait_readable()) {
        close();
        return -1;
    }
    ssize_t n;
    do
        n = ::recv(m_fd, bytes, size_t(count), 0);
    while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : long(n);
}

long ZunSocket::read_all(char *bytes, long count)
{
    long got = 0;
    while (got < count) {
        long n = read_some(bytes + got, count - got);
        if (n <= 0)
            break;
        got += n;
    }
    // A short result is possible: if 5 of 8 bytes arrive before the end, 5 is returned, so the
    // caller must compare it with count.
    return got > 0 || count == 0 ? got : -1;
}

long ZunSocket::write(const char *bytes, long count)
{
    if (m_fd < 0 || count <= 0)
        return 0;
    ssize_t n;
    do
        n = ::send(m_fd, bytes, size_t(count), MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    // The kernel may take fewer bytes than offered, and the rest is left to the caller.
    // MSG_NOSIGNAL turns a write to a closed peer into a plain 0 instead of a SIGPIPE.
    return n < 0 ? 0 : long(n);
}

bool ZunSocket::is_connected() const
{
    return m_fd >= 0;
}

void ZunSocket::close()
{
    if (m_wake >= 0) {
        uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
    }
    // The exchange hands the descriptor to one caller only. A second close() gets -1 and cannot
    // close a number that has since been reused.
    int fd = m_fd.exchange(-1);
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    if (!m_path.empty()) {
        unlink(m_path.c_str());
        m_path.clear();
    }
}

int ZunSocket::local_port() const
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (m_fd < 0 || getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0 || a.sin_family != AF_INET)
        return 0;
    return ntohs(a.sin_port);
}

} // namespace zunremote
