// The "namedpipeconnection" class: the same messages as "tcpconnection" over
// the toolkit's named pipes, kept in the private sockets folder. Nothing in
// the runtime listens on it by itself; whoever makes one by name may. Its
// listener serves one client at a time: it makes the pipe pair, waits for a
// first byte, hands the pipe with that byte to a new connection (removing
// the pair's names) and makes the next pair only once that connection is
// freed.
#include "zunremote/connection_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include <juce_core/juce_core.h>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "zunremote/zunremote_threads_internal.h"
#include "zunremote/zunremote_trace_internal.h"
#include "zunremote/zunsocket_internal.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a listener shares with the connection it handed its pipe to.
struct Listening {
    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    bool serving = false;             // a handed-over connection still lives
    bool handing = false;             // ... and has not reached the server yet
    juce::NamedPipe *waiting = nullptr;   // the pipe whose first byte is awaited
};

struct PipeConnection {
    std::unique_ptr<juce::NamedPipe> pipe;
    std::string path;                       // the pair's path, without "_in" or "_out"
    std::thread listener;
    std::shared_ptr<Listening> listening;   // a listener's
    std::shared_ptr<Listening> served_by;   // a handed-over connection's listener's
    t_object *server = nullptr;
    t_symbol *name = nullptr;
    bool lookahead_present = false;
    char lookahead = 0;
    std::string prefix;                     // put before every name; empty
    Clock::time_point deadline{};           // bounds reads and writes when set
};

struct t_namedpipeconnection {
    t_object c_ob;
    PipeConnection c;
};

t_class *s_pipe_class = nullptr;

PipeConnection &conn(t_object *x)
{
    return reinterpret_cast<t_namedpipeconnection *>(x)->c;
}

// The toolkit opens the pipes' descriptors without close-on-exec: mark the
// ones of this pair, so that launched programs do not inherit them.
void mark_closeonexec(const std::string &path)
{
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return;
    char target[PATH_MAX];
    while (dirent *e = readdir(fds)) {
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = 0;
        // A descriptor whose name has gone since it was opened reads so.
        std::string opened = target;
        if (opened.size() > 10 && opened.compare(opened.size() - 10, 10, " (deleted)") == 0)
            opened.resize(opened.size() - 10);
        if (opened == path + "_in" || opened == path + "_out") {
            int fd = atoi(e->d_name);
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
        }
    }
    closedir(fds);
}

// The time left before the deadline for the toolkit's calls (-1: none), or
// 0 when it has passed.
int time_left(const PipeConnection &c, int none = -1)
{
    if (c.deadline == Clock::time_point{})
        return none;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

void *pipe_alloc()
{
    auto *x = static_cast<t_namedpipeconnection *>(object_alloc(s_pipe_class));
    if (x)
        new (&x->c) PipeConnection();
    return x;
}

long pipe_stoplistening(t_namedpipeconnection *x)
{
    PipeConnection &c = x->c;
    if (!c.listener.joinable())
        return 0;
    {
        // Closing cancels the pending read; the listener takes the lock only
        // after that read has returned, so the pipe outlives the close.
        std::lock_guard<std::mutex> g(c.listening->lock);
        c.listening->stop = true;
        if (c.listening->waiting)
            c.listening->waiting->close();
        c.listening->changed.notify_all();
    }
    c.listener.join();
    // A connection already handed over reaches the server at once; wait for
    // that, so that the server is never called once it has stopped.
    std::unique_lock<std::mutex> g(c.listening->lock);
    c.listening->changed.wait(g, [&] { return !c.listening->handing; });
    return 0;
}

void pipe_handedover(PipeConnection &c, bool freed)
{
    if (!c.served_by)
        return;
    std::lock_guard<std::mutex> g(c.served_by->lock);
    c.served_by->handing = false;
    if (freed)
        c.served_by->serving = false;
    c.served_by->changed.notify_all();
}

void pipe_free(t_namedpipeconnection *x)
{
    pipe_stoplistening(x);
    x->c.pipe.reset();   // closes, and removes the pair it made
    pipe_handedover(x->c, true);
    x->c.~PipeConnection();
}

long pipe_connect(t_namedpipeconnection *x, t_symbol *name)
{
    PipeConnection &c = x->c;
    if (!name || c.pipe)
        return -1;
    std::string path = zunremote::socket_path(c.prefix + name->s_name);
    auto pipe = std::make_unique<juce::NamedPipe>();
    bool ok = !path.empty() && pipe->openExisting(juce::String(path));
    zunremote_trace("namedpipeconnection_connect: %s %s", name->s_name, ok ? "connected" : "failed");
    if (!ok)
        return -1;
    mark_closeonexec(path);
    c.pipe = std::move(pipe);
    c.path = path;
    return 0;
}

long pipe_disconnect(t_namedpipeconnection *x)
{
    if (!x->c.pipe)
        return -1;
    x->c.pipe->close();
    return 0;
}

long pipe_isconnected(t_namedpipeconnection *x)
{
    return x->c.pipe && x->c.pipe->isOpen();
}

// Without a deadline a write still gives up after the request time: the
// toolkit waits for ever for a reader that has gone.
long pipe_write(t_namedpipeconnection *x, const char *bytes, long count)
{
    PipeConnection &c = x->c;
    if (!c.pipe || count <= 0 || count > INT_MAX)
        return 0;
    int within = time_left(c, int(std::chrono::milliseconds(k_zunremote_requesttime).count()));
    int n = c.pipe->write(bytes, int(count), within);
    mark_closeonexec(c.path);   // the writing end opens on first use
    return n > 0 ? n : 0;
}

// The look-ahead byte first, then the pipe; -1 only when nothing was read.
long pipe_read_within(PipeConnection &c, char *bytes, long count, int within)
{
    if (!c.pipe || count <= 0 || count > INT_MAX)
        return -1;
    long got = 0;
    if (c.lookahead_present) {
        bytes[0] = c.lookahead;
        c.lookahead_present = false;
        got = 1;
    }
    if (got < count) {
        int n = c.pipe->read(bytes + got, int(count - got), within);
        if (n > 0)
            got += n;
    }
    return got > 0 ? got : -1;
}

long pipe_read(t_namedpipeconnection *x, char *bytes, long count)
{
    return pipe_read_within(x->c, bytes, count, time_left(x->c));
}

// One line up to "\n", without its "\r" bytes, in new memory; a line past
// the limit ends the connection.
long pipe_readline(t_namedpipeconnection *x, char **text, long *length)
{
    if (!text || !length || !pipe_isconnected(x))
        return -1;
    std::string line;
    line.reserve(256);
    char ch = 0;
    long r = -1;
    while (pipe_read(x, &ch, 1) == 1) {
        if (ch == '\n') {
            r = 0;
            break;
        }
        if (ch == '\r')
            continue;
        if (long(line.size()) >= k_zunremote_maxline) {
            zunremote_trace("namedpipeconnection_readline: line too long, closing");
            x->c.pipe->close();
            line.clear();
            break;
        }
        line.push_back(ch);
    }
    *length = long(line.size());
    *text = sysmem_newptr(*length + 1);
    if (!*text)
        return -1;
    memcpy(*text, line.data(), line.size());
    (*text)[*length] = 0;
    return r;
}

// A pipe does not tell when its client has gone: the client is taken to have
// closed once it has been silent for a moment.
long pipe_waitforclientdisconnect(t_namedpipeconnection *x)
{
    char ch;
    while (pipe_isconnected(x) && pipe_read_within(x->c, &ch, 1, 100) > 0) {
    }
    return 0;
}

void serve_connection(t_object *server, t_object *connection)
{
    zunremote_trace("namedpipeconnection_connectionthread: handleconnection");
    object_method(server, gensym("handleconnection"), connection);
}

// A pipe pair's two files, as made.
struct PairFiles {
    struct stat in {}, out {};
};

// Removes the names under path that still stand for the pair's files.
void unlink_if_ours(const std::string &path, const PairFiles &pair)
{
    for (const auto &[end, made] : {std::pair{"_in", &pair.in}, std::pair{"_out", &pair.out}}) {
        struct stat named {};
        if (stat((path + end).c_str(), &named) == 0 && named.st_dev == made->st_dev && named.st_ino == made->st_ino)
            unlink((path + end).c_str());
    }
}

// Makes a pair at 0600 under own, the listener's path and the first number
// no pair stands under; false when none can be made.
bool make_own_pair(const std::string &path, std::string &own, PairFiles &pair)
{
    for (long n = 0; n < 1000; n++) {
        own = path + "." + std::to_string(n);
        if (mkfifo((own + "_in").c_str(), 0600) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (mkfifo((own + "_out").c_str(), 0600) != 0) {
            const int error = errno;
            unlink((own + "_in").c_str());
            if (error == EEXIST)
                continue;
            return false;
        }
        return stat((own + "_in").c_str(), &pair.in) == 0 && stat((own + "_out").c_str(), &pair.out) == 0;
    }
    return false;
}

// Makes the next pipe pair and waits for its first byte; null when stopped
// or when no pair can be made. The pair is made under names of its own (own)
// and stands under the listener's names as further links: the toolkit
// removes the names it opened a pipe by when the pipe closes, and those are
// then never a later pair's, not even one that a listener made again under
// the same name stands under.
std::unique_ptr<juce::NamedPipe> next_client(PipeConnection &c, char &first, std::string &own)
{
    // The pair is made here at 0600: the toolkit would make it at 0666 less
    // the umask and leave it so until changed. A pair left under the
    // listener's names from before is replaced.
    PairFiles pair;
    if (!make_own_pair(c.path, own, pair))
        return nullptr;
    auto pipe = std::make_unique<juce::NamedPipe>();
    if (!pipe->createNewPipe(juce::String(own)))
        return nullptr;
    mark_closeonexec(own);
    for (const char *end : {"_out", "_in"}) {
        unlink((c.path + end).c_str());
        if (link((own + end).c_str(), (c.path + end).c_str()) != 0) {
            unlink_if_ours(c.path, pair);
            return nullptr;
        }
    }
    {
        std::lock_guard<std::mutex> g(c.listening->lock);
        if (c.listening->stop) {
            unlink_if_ours(c.path, pair);
            return nullptr;
        }
        c.listening->waiting = pipe.get();
    }
    int n = pipe->read(&first, 1, -1);
    std::lock_guard<std::mutex> g(c.listening->lock);
    c.listening->waiting = nullptr;
    // The pair is this client's from now on, or no one's: the listener's
    // names go at once, so that the next client waits for the next pair
    // instead of joining this one.
    if (n != 1 || c.listening->stop) {
        unlink_if_ours(c.path, pair);
        return nullptr;
    }
    // The replying end opens by its own name on first use: open it first
    // (the client holds the other end open, so this does not wait).
    pipe->write("", 0, 200);
    mark_closeonexec(own);
    unlink_if_ours(c.path, pair);
    c.listening->serving = c.listening->handing = true;
    return pipe;
}

void hand_over(PipeConnection &listener, std::unique_ptr<juce::NamedPipe> pipe, char first, std::string own)
{
    auto *client = static_cast<t_object *>(pipe_alloc());
    if (!client) {
        std::lock_guard<std::mutex> g(listener.listening->lock);
        listener.listening->serving = listener.listening->handing = false;
        return;
    }
    PipeConnection &c = conn(client);
    c.pipe = std::move(pipe);
    c.path = std::move(own);
    c.server = listener.server;
    c.served_by = listener.listening;
    c.lookahead = first;
    c.lookahead_present = true;
    c.deadline = Clock::now() + k_zunremote_requesttime;
    t_object *server = listener.server;
    if (!zunremote_thread_run([server, client] { serve_connection(server, client); })) {
        zunremote_trace("namedpipeconnection_listenthread: systhread_create returned error %x", EAGAIN);
        object_free(client);
    }
}

void listen_loop(PipeConnection *c)
{
    zunremote_trace("namedpipeconnection_listenthread: in");
    for (;;) {
        {
            std::unique_lock<std::mutex> g(c->listening->lock);
            c->listening->changed.wait(g, [&] { return c->listening->stop || !c->listening->serving; });
            if (c->listening->stop)
                break;
        }
        char first = 0;
        std::string own;
        std::unique_ptr<juce::NamedPipe> pipe = next_client(*c, first, own);
        if (!pipe)
            break;
        zunremote_trace("namedpipeconnection_listenthread: accepted");
        hand_over(*c, std::move(pipe), first, std::move(own));
    }
    zunremote_trace("namedpipeconnection_listenthread: out");
}

// (name symbol, server).
long pipe_startlistening(t_namedpipeconnection *x, t_symbol *, long argc, t_atom *argv)
{
    pipe_stoplistening(x);
    PipeConnection &c = x->c;
    t_symbol *name = argc > 0 ? atom_getsym(argv) : nullptr;
    std::string path = name && *name->s_name ? zunremote::socket_path(c.prefix + name->s_name) : std::string();
    if (path.empty())
        return -1;
    c.name = name;
    c.path = path;
    c.server = argc > 1 ? static_cast<t_object *>(atom_getobj(argv + 1)) : nullptr;
    c.listening = std::make_shared<Listening>();
    try {
        c.listener = std::thread(listen_loop, &c);
    } catch (const std::system_error &e) {
        return e.code().value();
    }
    return 0;
}

} // namespace

void namedpipeconnection_initclass(void)
{
    if (s_pipe_class)
        return;
    t_class *c = class_new("namedpipeconnection", as_method(pipe_alloc), as_method(pipe_free),
                           sizeof(t_namedpipeconnection), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, as_method(pipe_connect), "connect", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(pipe_disconnect), "disconnect", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(pipe_startlistening), "startlistening", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(pipe_stoplistening), "stoplistening", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(pipe_isconnected), "isconnected", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(pipe_write), "write", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(pipe_read), "read", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(pipe_readline), "readline", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(pipe_waitforclientdisconnect), "waitforclientdisconnect", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_pipe_class = c;
}

bool namedpipeconnection_is(t_object *x)
{
    return x && s_pipe_class && object_class(x) == s_pipe_class;
}

void namedpipeconnection_handedover(t_object *x)
{
    pipe_handedover(conn(x), false);
}

void namedpipeconnection_setreadtime(t_object *x, std::chrono::milliseconds within)
{
    conn(x).deadline = within.count() > 0 ? Clock::now() + within : Clock::time_point{};
}
