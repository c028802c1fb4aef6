// The web view helper process: started with the first web view from the
// program's own folder (posix_spawn, no shell) with one end of a socket
// pair, read on the main thread through the toolkit's loop, written
// without ever blocking the program. When it ends, its views are gone: one
// console line says so, every controller hears it, and the next web view
// starts a new helper. At quit its socket is closed, which ends it.
#include "jpatcherlib/web/native/webhelper_internal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <juce_events/juce_events.h>

#include "core/kernel/base/post.h"
#include "jpatcherlib/web/native/zunweb.h"
#include "webhelper/wire/webwire.h"
#include "webhelper/wire/webwire_verbs.h"

extern char **environ;

namespace {

// Pending lines for a helper that reads slower than the program writes,
// beyond which it is taken as hung.
constexpr size_t k_max_pending = 4u << 20;

class Flusher;

struct Link {
    pid_t pid = 0;
    int fd = -1;
    bool watched = false;                // the toolkit's loop reads fd
    std::unique_ptr<WebwireReader> reader;
    std::string pending;                 // written later, when the socket takes it
    std::unique_ptr<Flusher> flusher;
    std::map<uint32_t, ZunWeb *> controllers;
    uint32_t next_id = 1;
    unsigned long malformed = 0;         // of helpers that ended
    std::vector<std::string> trusted;    // sent to every helper at its start
};

Link &link()
{
    static Link l;
    return l;
}

void died(const char *why);
bool flush();

// Retries a write the socket did not take, until it has all been written.
class Flusher : public juce::Timer {
public:
    void timerCallback() override
    {
        if (flush())
            stopTimer();
    }
};

std::string helper_path()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    exe[n] = 0;
    std::string path(exe);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1) + "zun-webhelper";
}

// True when everything pending has been written.
bool flush()
{
    Link &l = link();
    while (!l.pending.empty() && l.fd >= 0) {
        ssize_t n = ::send(l.fd, l.pending.data(), l.pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            l.pending.erase(0, (size_t)n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        died("its socket closed");
        return true;
    }
    return true;
}

void readable(int fd)
{
    Link &l = link();
    if (fd != l.fd)
        return;
    char buf[16384];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            died("it ended");
            return;
        }
        l.reader->feed(buf, (size_t)n);
        WebwireMessage m;
        while (l.fd == fd && l.reader->next(&m)) {
            if (m.verb == "ready" || m.fields.empty())
                continue;
            auto it = l.controllers.find((uint32_t)m.number(0));
            if (it != l.controllers.end())
                zunweb_receive(it->second, m);
        }
        if (l.fd != fd)
            return;
    }
    if (!l.pending.empty())
        flush();
}

void stop_watching(Link &l)
{
    if (l.watched && juce::MessageManager::getInstanceWithoutCreating())
        juce::LinuxEventLoop::unregisterFdCallback(l.fd);
    l.watched = false;
}

// Waits a moment for the helper to end, then ends it.
void reap(pid_t pid, std::chrono::milliseconds grace)
{
    if (pid <= 0)
        return;
    auto end = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < end) {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void close_link(Link &l, std::chrono::milliseconds grace)
{
    stop_watching(l);
    if (l.flusher)
        l.flusher->stopTimer();
    if (l.fd >= 0)
        close(l.fd);
    l.fd = -1;
    if (l.reader)
        l.malformed += l.reader->malformed();
    l.reader.reset();
    l.pending.clear();
    reap(l.pid, grace);
    l.pid = 0;
}

void died(const char *why)
{
    Link &l = link();
    if (l.fd < 0)
        return;
    close_link(l, std::chrono::milliseconds(200));
    post("jweb: the web view helper has ended (%s); web views show their placeholder until they load a page again",
         why);
    // Each controller hears it once; one may free others as it hears it.
    std::map<uint32_t, ZunWeb *> gone;
    gone.swap(l.controllers);
    for (auto &entry : gone)
        zunweb_gone(entry.second);
}

bool start()
{
    Link &l = link();
    std::string path = helper_path();
    if (path.empty() || access(path.c_str(), X_OK) != 0) {
        zun::error("jweb: the web view helper %s cannot be started", path.empty() ? "zun-webhelper" : path.c_str());
        return false;
    }
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        zun::error("jweb: no socket for the web view helper (%s)", strerror(errno));
        return false;
    }
    // The helper's end becomes its descriptor 3, the one descriptor it
    // inherits beside its standard ones.
    constexpr int k_child_fd = 3;
    if (sv[1] == k_child_fd) {
        int moved = fcntl(sv[1], F_DUPFD_CLOEXEC, 10);
        close(sv[1]);
        sv[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sv[1], k_child_fd);
    posix_spawn_file_actions_addclosefrom_np(&actions, k_child_fd + 1);
    std::string fd_text = std::to_string(k_child_fd), parent = std::to_string(getpid());
    std::vector<char *> argv = {path.data(), const_cast<char *>("--fd"), fd_text.data(),
                                const_cast<char *>("--parent"), parent.data(), nullptr};
    pid_t pid = 0;
    int r = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(sv[1]);
    if (r != 0) {
        close(sv[0]);
        zun::error("jweb: the web view helper %s cannot be started (%s)", path.c_str(), strerror(r));
        return false;
    }
    l.pid = pid;
    l.fd = sv[0];
    fcntl(l.fd, F_SETFL, fcntl(l.fd, F_GETFL) | O_NONBLOCK);
    l.reader = std::make_unique<WebwireReader>(webwire_to_program());
    if (!l.flusher)
        l.flusher = std::make_unique<Flusher>();
    if (juce::MessageManager::getInstanceWithoutCreating()) {
        juce::LinuxEventLoop::registerFdCallback(l.fd, readable);
        l.watched = true;
    }
    for (const std::string &folder : l.trusted)
        webhelper_send(webwire_line("trust", {folder}));
    return true;
}

} // namespace

uint32_t webhelper_register(ZunWeb *c)
{
    Link &l = link();
    if (l.fd < 0 && !start())
        return 0;
    uint32_t id = l.next_id++;
    if (l.next_id > 0x7fffffffu)
        l.next_id = 1;
    l.controllers[id] = c;
    return id;
}

void webhelper_unregister(uint32_t id)
{
    link().controllers.erase(id);
}

bool webhelper_send(const std::string &line)
{
    Link &l = link();
    if (l.fd < 0 || line.empty())
        return false;
    l.pending += line;
    if (l.pending.size() > k_max_pending) {
        died("it stopped reading");
        return false;
    }
    if (!flush() && l.flusher)
        l.flusher->startTimer(10);
    return l.fd >= 0;
}

void zunweb_trustfolder(const char *folder)
{
    Link &l = link();
    if (!folder || !*folder)
        return;
    for (const std::string &f : l.trusted)
        if (f == folder)
            return;
    l.trusted.emplace_back(folder);
    if (l.fd >= 0)
        webhelper_send(webwire_line("trust", {folder}));
}

void webhelper_quit(void)
{
    Link &l = link();
    if (l.fd < 0)
        return;
    close_link(l, std::chrono::milliseconds(2000));
    std::map<uint32_t, ZunWeb *> gone;
    gone.swap(l.controllers);
    for (auto &entry : gone)
        zunweb_gone(entry.second);
    l.flusher.reset();
}

long webhelper_pid(void)
{
    return link().pid;
}

unsigned long webhelper_malformed(void)
{
    Link &l = link();
    return l.malformed + (l.reader ? l.reader->malformed() : 0);
}
