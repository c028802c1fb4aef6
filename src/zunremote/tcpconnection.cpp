// The "tcpconnection" class: the byte stream of one remote-object exchange
// over a local socket or loopback TCP, and the listener that hands each
// accepted stream, on a thread of its own, to the server's "handleconnection".
#include "zunremote/connection_internal.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "zunremote/zunremote_threads_internal.h"
#include "zunremote/zunremote_trace_internal.h"
#include "zunremote/zunsocket_internal.h"

using zunremote::ZunSocket;

namespace {

// The accepted connections of a listener whose threads may still call its
// server: stopping the listener waits until each has been handed over (or
// freed), so that the server is never called once it has stopped.
struct Handing {
    std::mutex lock;
    std::condition_variable idle;
    long count = 0;
};

// What a connection holds beyond its header; built in place in the object.
struct Connection {
    std::unique_ptr<ZunSocket> sock;
    std::thread listener;
    std::atomic<bool> stop{false};
    t_object *server = nullptr;
    std::shared_ptr<Handing> handing;     // a listener's
    std::shared_ptr<Handing> accepted_by; // an accepted connection's listener's, until handed over
    bool first_line = false;              // an accepted connection's first line has not come yet
    ZunSocket::Clock::time_point accepted{};
};

// The connection threads running, and a listener's wait for one to end.
struct Threads {
    std::mutex lock;
    std::condition_variable freed;
};

Threads &threads()
{
    static Threads *t = new Threads;   // connection threads may outlive the statics
    return *t;
}

struct t_tcpconnection {
    t_object c_ob;
    Connection c;
};

t_class *s_tcpconnection_class = nullptr;
std::atomic<long> s_threads{0};

Connection &conn(t_object *x)
{
    return reinterpret_cast<t_tcpconnection *>(x)->c;
}

void *tcpconnection_alloc()
{
    auto *x = static_cast<t_tcpconnection *>(object_alloc(s_tcpconnection_class));
    if (x)
        new (&x->c) Connection();
    return x;
}

// An accepted connection leaves its listener's count once (idempotent).
void release_handing(Connection &c)
{
    std::shared_ptr<Handing> h = std::exchange(c.accepted_by, nullptr);
    if (!h)
        return;
    std::lock_guard<std::mutex> g(h->lock);
    if (--h->count == 0)
        h->idle.notify_all();
}

long tcpconnection_stoplistening(t_tcpconnection *x)
{
    Connection &c = x->c;
    if (!c.listener.joinable())
        return 0;
    {
        // Also wakes the listening thread from its wait for a free thread.
        std::lock_guard<std::mutex> g(threads().lock);
        c.stop = true;
        threads().freed.notify_all();
    }
    if (c.sock)
        c.sock->close();   // wakes the listening thread
    c.listener.join();
    c.sock.reset();
    // Threads already started have not yet reached the server: they do so
    // at once, without waiting for anything, so this wait is short.
    std::unique_lock<std::mutex> g(c.handing->lock);
    c.handing->idle.wait(g, [&] { return c.handing->count == 0; });
    return 0;
}

void tcpconnection_free(t_tcpconnection *x)
{
    tcpconnection_stoplistening(x);
    release_handing(x->c);
    x->c.~Connection();
}

// Splits "scheme://host:port" or "scheme://name" (the scheme optional).
long tcpconnection_connect(t_tcpconnection *x, t_symbol *url)
{
    if (!url || x->c.sock)
        return -1;
    std::string u(url->s_name);
    size_t scheme = u.find("://");
    if (scheme != std::string::npos)
        u.erase(0, scheme + 3);
    u = u.substr(0, 2047);
    auto sock = std::make_unique<ZunSocket>();
    size_t colon = u.find(':');
    bool ok = colon == std::string::npos
                  ? sock->connect_local(zunremote::socket_path(u), 100)
                  : sock->connect_tcp(u.substr(0, colon), atoi(u.c_str() + colon + 1), 100);
    zunremote_trace("tcpconnection_connect: %s %s", url->s_name, ok ? "connected" : "failed");
    if (!ok)
        return -1;
    x->c.sock = std::move(sock);
    return 0;
}

long tcpconnection_disconnect(t_tcpconnection *x)
{
    if (!x->c.sock)
        return -1;
    x->c.sock->close();
    return 0;
}

long tcpconnection_isconnected(t_tcpconnection *x)
{
    return x->c.sock && x->c.sock->is_connected();
}

long tcpconnection_write(t_tcpconnection *x, const char *bytes, long count)
{
    return x->c.sock ? x->c.sock->write(bytes, count) : 0;
}

long tcpconnection_read(t_tcpconnection *x, char *bytes, long count)
{
    return x->c.sock ? x->c.sock->read_all(bytes, count) : -1;
}

// One line up to "\n", without its "\r" bytes, in new memory; a line past
// the limit ends the connection.
long tcpconnection_readline(t_tcpconnection *x, char **text, long *length)
{
    if (!text || !length || !tcpconnection_isconnected(x))
        return -1;
    std::string line;
    line.reserve(256);
    char ch = 0;
    long r = -1;
    while (x->c.sock->read_some(&ch, 1) == 1) {
        if (ch == '\n') {
            r = 0;
            break;
        }
        if (ch == '\r')
            continue;
        if (long(line.size()) >= k_zunremote_maxline) {
            zunremote_trace("tcpconnection_readline: line too long, closing");
            x->c.sock->close();
            line.clear();
            break;
        }
        line.push_back(ch);
    }
    // Once the first line of a request has come, the rest of it may take
    // the time the whole request has.
    Connection &c = x->c;
    if (r == 0 && !line.empty() && c.first_line) {
        c.first_line = false;
        c.sock->set_deadline(c.accepted + k_zunremote_requesttime);
    }
    *length = long(line.size());
    *text = sysmem_newptr(*length + 1);
    if (!*text)
        return -1;
    memcpy(*text, line.data(), line.size());
    (*text)[*length] = 0;
    return r;
}

long tcpconnection_waitforclientdisconnect(t_tcpconnection *x)
{
    char ch;
    while (tcpconnection_isconnected(x) && x->c.sock->read_some(&ch, 1) > 0) {
    }
    return 0;
}

// The thread of one accepted stream: the server reads, answers and waits
// for the client to close; the server frees the connection.
void thread_ended()
{
    std::lock_guard<std::mutex> g(threads().lock);
    s_threads--;
    threads().freed.notify_all();
}

void serve_connection(t_object *server, t_object *connection)
{
    zunremote_trace("tcpconnection_connectionthread: handleconnection");
    object_method(server, gensym("handleconnection"), connection);
    thread_ended();
}

// A connection thread for the next client: at once, or when one of those
// running ends within the wait; false when none came free, or the listener stops.
bool take_thread(Connection &listener)
{
    Threads &t = threads();
    std::unique_lock<std::mutex> g(t.lock);
    bool freed = t.freed.wait_for(g, k_zunremote_threadwait,
                                  [&] { return listener.stop || s_threads < k_zunremote_maxthreads; });
    if (!freed || listener.stop)
        return false;
    s_threads++;
    return true;
}

void hand_over(Connection &listener, std::unique_ptr<ZunSocket> sock)
{
    if (!take_thread(listener)) {
        if (!listener.stop)
            zun::error("zunserver: %ld connections are being served, so a new one was refused",
                       k_zunremote_maxthreads);
        zunremote_trace("tcpconnection_listenthread: too many connections, closing");
        return;
    }
    t_object *client = static_cast<t_object *>(tcpconnection_alloc());
    if (!client) {
        thread_ended();
        return;
    }
    // A client that connects and says nothing holds its thread only briefly.
    conn(client).accepted = ZunSocket::Clock::now();
    conn(client).first_line = true;
    sock->set_deadline(conn(client).accepted + k_zunremote_firstlinetime);
    conn(client).sock = std::move(sock);
    conn(client).server = listener.server;
    {
        std::lock_guard<std::mutex> g(listener.handing->lock);
        listener.handing->count++;
    }
    conn(client).accepted_by = listener.handing;
    t_object *server = listener.server;
    if (!zunremote_thread_run([server, client] { serve_connection(server, client); })) {
        zunremote_trace("tcpconnection_listenthread: systhread_create returned error %x", EAGAIN);
        thread_ended();
        object_free(client);
    }
}

void listen_loop(Connection *c)
{
    zunremote_trace("tcpconnection_listenthread: in");
    while (!c->stop) {
        std::unique_ptr<ZunSocket> s = c->sock->next_connection();
        if (!s)
            break;
        zunremote_trace("tcpconnection_listenthread: accepted");
        if (!c->stop)
            hand_over(*c, std::move(s));
    }
    zunremote_trace("tcpconnection_listenthread: out");
}

// (start parameter, server): a non-empty symbol is a local socket name,
// anything else a TCP port on the loopback address.
long tcpconnection_startlistening(t_tcpconnection *x, t_symbol *, long argc, t_atom *argv)
{
    tcpconnection_stoplistening(x);
    Connection &c = x->c;
    c.stop = false;
    c.server = argc > 1 ? static_cast<t_object *>(atom_getobj(argv + 1)) : nullptr;
    c.handing = std::make_shared<Handing>();
    c.sock = std::make_unique<ZunSocket>();
    t_symbol *name = argc > 0 ? atom_getsym(argv) : nullptr;
    bool ok = name && *name->s_name ? c.sock->listen_local(zunremote::socket_path(name->s_name))
                                    : argc > 0 && c.sock->listen_tcp(int(atom_getlong(argv)));
    if (!ok) {
        c.sock.reset();
        return -1;
    }
    try {
        c.listener = std::thread(listen_loop, &c);
    } catch (const std::system_error &e) {
        c.sock.reset();
        return e.code().value();
    }
    return 0;
}

} // namespace

void tcpconnection_initclass(void)
{
    if (s_tcpconnection_class)
        return;
    t_class *c = class_new("tcpconnection", as_method(tcpconnection_alloc), as_method(tcpconnection_free),
                           sizeof(t_tcpconnection), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, as_method(tcpconnection_connect), "connect", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(tcpconnection_disconnect), "disconnect", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(tcpconnection_startlistening), "startlistening", ATOMTYPE_GIMME, 0);
    class_addmethod(c, as_method(tcpconnection_stoplistening), "stoplistening", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(tcpconnection_isconnected), "isconnected", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(tcpconnection_write), "write", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(tcpconnection_read), "read", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(tcpconnection_readline), "readline", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(tcpconnection_waitforclientdisconnect), "waitforclientdisconnect",
                    ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_tcpconnection_class = c;
}

t_object *tcpconnection_new(void)
{
    return s_tcpconnection_class ? static_cast<t_object *>(tcpconnection_alloc()) : nullptr;
}

t_object *tcpconnection_newfromfd(int fd)
{
    t_object *x = tcpconnection_new();
    if (x)
        conn(x).sock = std::make_unique<ZunSocket>(fd);
    return x;
}

long tcpconnection_islistening(t_object *x)
{
    return conn(x).listener.joinable();
}

long tcpconnection_listenport(t_object *x)
{
    Connection &c = conn(x);
    return c.sock ? c.sock->local_port() : 0;
}

void tcpconnection_setreadtime(t_object *x, std::chrono::milliseconds within)
{
    Connection &c = conn(x);
    if (!c.sock)
        return;
    if (within.count() > 0)
        c.sock->set_deadline(ZunSocket::Clock::now() + within);
    else
        c.sock->clear_deadline();
}

void tcpconnection_handedover(t_object *x)
{
    release_handing(conn(x));
}

void connection_handedover(t_object *x)
{
    if (x && s_tcpconnection_class && object_class(x) == s_tcpconnection_class)
        tcpconnection_handedover(x);
    else if (namedpipeconnection_is(x))
        namedpipeconnection_handedover(x);
}

void connection_setreadtime(t_object *x, std::chrono::milliseconds within)
{
    if (x && s_tcpconnection_class && object_class(x) == s_tcpconnection_class)
        tcpconnection_setreadtime(x, within);
    else if (namedpipeconnection_is(x))
        namedpipeconnection_setreadtime(x, within);
}

long tcpconnection_threadcount(void)
{
    return s_threads;
}
