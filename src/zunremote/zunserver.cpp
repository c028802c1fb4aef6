// The remote-object server: listening, handing each request read on its
// connection's thread over to the main thread, running the six requests
// there against objects known by id, and writing each reply back.
#include "zunremote/zunserver_runtime.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <cstring>

#include "core/kernel/base/quittask.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"
#include "core/sched/qelem.h"
#include "zunremote/connection_internal.h"
#include "zunremote/zunremote_runtime.h"
#include "zunremote/zunremote_trace_internal.h"
#include "zunremote/zunserver.h"
#include "zunremote/zunserver_internal.h"

namespace {

// One request from its reading to its completion.
struct Context {
    t_object *connection = nullptr;
    t_symbol *name = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    long flags = 0;
    long contentlength = 0;
    char *content = nullptr;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool replied = false;   // a request ended without a reply closes at once
};

// What the connection threads share with the main thread; they keep it
// alive beyond the server object.
struct Core {
    std::mutex lock;
    std::condition_variable_any wake;
    std::deque<std::shared_ptr<Context>> pending;
    t_qelem *service = nullptr;
    bool closed = false;   // the server is gone: nothing more is queued
};

// An id's record: the symbol bound to its object, and whether the server owns it.
struct Record {
    t_symbol *name;
    bool owned;
};

struct ServerState {
    std::shared_ptr<Core> core = std::make_shared<Core>();
    std::map<long, Record> records;
};

} // namespace

struct _zunserver {
    t_object ob;
    t_object *listener;
    long nextid;
    t_atom startparam;      // attribute "startparam"
    t_symbol *remoteurl;
    alignas(ServerState) unsigned char state[sizeof(ServerState)];
};

namespace {

t_class *s_server_class = nullptr;
std::atomic<t_zunserver *> s_instance{nullptr};
// The running server's shared part, for threads that may meet the server
// being freed on the main thread (reply readers, callers of the counts).
std::mutex s_core_lock;
std::shared_ptr<Core> s_core;
Context *s_current = nullptr;
int s_entered = 0;   // service passes running now, one inside another (main thread)
char *const *s_commandline = nullptr;
const char *s_nocmdline = nullptr;

ServerState &state_of(t_zunserver *x)
{
    return *std::launder(reinterpret_cast<ServerState *>(x->state));
}

std::shared_ptr<Core> core_now()
{
    std::lock_guard<std::mutex> g(s_core_lock);
    return s_core;
}

void set_core(std::shared_ptr<Core> core)
{
    std::lock_guard<std::mutex> g(s_core_lock);
    s_core = std::move(core);
}

void reply(Context &c, const char *suffix, long ac, t_atom *av, long length = 0, const char *content = nullptr)
{
    std::string name = std::string(c.name->s_name) + suffix;
    c.replied = true;
    zunremote_sendmessage(c.connection, gensym(name.c_str()), ac, av, 0, length, content);
}

bool is_name(const t_atom *a)
{
    return atom_gettype(a) == ATOMTYPE_SYMBOL && *atom_getsym(a)->s_name;
}

t_object *object_of_id(ServerState &s, long id)
{
    auto r = s.records.find(id);
    t_object *o = r == s.records.end() ? nullptr : r->second.name->s_thing;
    if (!o)
        zunremote_trace("zunserver_getobjectfromid: NULL object: so=%p bound_symbol=%s",
                        static_cast<void *>(o), r == s.records.end() ? "" : r->second.name->s_name);
    return o;
}

void forget(ServerState &s, std::map<long, Record>::iterator r)
{
    if (r->second.owned && r->second.name->s_thing) {
        t_object *o = r->second.name->s_thing;
        r->second.name->s_thing = nullptr;
        object_free(o);
    }
    s.records.erase(r);
}

long store(t_zunserver *x, Record r)
{
    long id = x->nextid++;
    state_of(x).records[id] = r;
    return id;
}

// The creation's second attempt: the audio library's classes come with an
// object of one of them, made once and freed at once.
void load_audio_library()
{
    printf("loading audio lib!\n");
    fflush(stdout);
    if (gensym("dsp")->s_thing)
        return;
    if (void *o = object_new_typed(gensym("box"), gensym("cycle~"), 0, nullptr))
        object_free(o);
}

void do_object_new_typed(t_zunserver *x, Context &c)
{
    t_atom out[2];
    atom_setlong(out, -1);
    atom_setlong(out + 1, 0);
    if (c.ac >= 2 && is_name(c.av) && is_name(c.av + 1)) {
        for (int attempt = 0; attempt < 2; attempt++) {
            auto *o = static_cast<t_object *>(object_new_typed(atom_getsym(c.av), atom_getsym(c.av + 1), c.ac - 2, c.av + 2));
            if (o) {
                t_symbol *name = symbol_unique();
                name->s_thing = o;
                atom_setlong(out, 0);
                atom_setlong(out + 1, store(x, {name, true}));
                break;
            }
            load_audio_library();
        }
    }
    reply(c, "_response", 2, out);
}

void do_object_get(t_zunserver *x, Context &c)
{
    t_atom out[2];
    atom_setlong(out, -1);
    atom_setlong(out + 1, 0);
    if (c.ac >= 1 && is_name(c.av) && atom_getsym(c.av)->s_thing) {
        atom_setlong(out, 0);
        atom_setlong(out + 1, store(x, {atom_getsym(c.av), false}));
    }
    reply(c, "_response", 2, out);
}

void do_object_free(t_zunserver *x, Context &c)
{
    ServerState &s = state_of(x);
    auto r = c.ac >= 1 ? s.records.find(long(atom_getlong(c.av))) : s.records.end();
    t_atom out;
    atom_setlong(&out, r == s.records.end() ? -1 : 0);
    if (r != s.records.end())
        forget(s, r);
    reply(c, "_response", 1, &out);
}

void do_object_method_typed(t_zunserver *x, Context &c)
{
    t_object *o = c.ac >= 2 && is_name(c.av + 1) ? object_of_id(state_of(x), long(atom_getlong(c.av))) : nullptr;
    t_atom out[2];
    atom_setlong(out, -1);
    atom_setsym(out + 1, gensym("<unknown>"));
    if (!o)
        return reply(c, "_response", 1, out);
    t_atom rv{};
    atom_setlong(out, object_method_typed(o, atom_getsym(c.av + 1), c.ac - 2, c.av + 2, &rv));
    if (atom_gettype(&rv) != ATOMTYPE_OBJECT) {
        if (atom_gettype(&rv) != ATOMTYPE_NONE)
            out[1] = rv;
        return reply(c, "_response", 2, out);
    }
    auto *result = static_cast<t_object *>(atom_getobj(&rv));
    t_handle blob = nullptr;
    if (zgetfn(result, gensym("serializeblob"))) {
        object_method(result, gensym("serializeblob"), &blob);
        atom_setsym(out + 1, object_classname(result));
    } else {
        printf("zunservercontext_object_method_typed: object atom but no serializeblob\n");
        fflush(stdout);
        atom_setlong(out + 1, 0);
    }
    object_free(result);
    long size = blob ? sysmem_handlesize(blob) : 0;
    reply(c, "_response", 2, out, size, blob ? *blob : nullptr);
    sysmem_freehandle(blob);
}

void do_object_attr_setvalueof(t_zunserver *x, Context &c)
{
    t_object *o = c.ac >= 2 && is_name(c.av + 1) ? object_of_id(state_of(x), long(atom_getlong(c.av))) : nullptr;
    t_atom out;
    atom_setlong(&out, o ? object_attr_setvalueof(o, atom_getsym(c.av + 1), c.ac - 2, c.av + 2) : -1);
    reply(c, "_response", 1, &out);
}

void do_object_attr_getvalueof(t_zunserver *x, Context &c)
{
    t_object *o = c.ac >= 2 && is_name(c.av + 1) ? object_of_id(state_of(x), long(atom_getlong(c.av))) : nullptr;
    long n = 0;
    t_atom *values = nullptr;
    long err = o ? object_attr_getvalueof(o, atom_getsym(c.av + 1), &n, &values) : -1;
    if (err != 0)
        n = 0;
    auto out = std::make_unique<t_atom[]>(size_t(n + 1));
    atom_setlong(out.get(), err);
    for (long i = 0; i < n; i++)
        out[size_t(i + 1)] = values[i];
    sysmem_freeptr(reinterpret_cast<char *>(values));
    reply(c, "_response", n + 1, out.get());
}

using Request = void (*)(t_zunserver *, Context &);

Request request_of(t_symbol *name)
{
    static const std::pair<const char *, Request> k_requests[] = {
        {"object_new_typed", do_object_new_typed},
        {"object_get", do_object_get},
        {"object_free", do_object_free},
        {"object_method_typed", do_object_method_typed},
        {"object_attr_setvalueof", do_object_attr_setvalueof},
        {"object_attr_getvalueof", do_object_attr_getvalueof},
    };
    for (const auto &[n, fn] : k_requests)
        if (name == gensym(n))
            return fn;
    return nullptr;
}

// Releases the request and lets its connection's thread go on.
void finish(Context &c)
{
    sysmem_freeptr(reinterpret_cast<char *>(c.av));
    sysmem_freeptr(c.content);
    c.av = nullptr;
    c.ac = 0;
    c.content = nullptr;
    c.contentlength = 0;
    std::lock_guard<std::mutex> g(c.lock);
    c.done = true;
    c.finished.notify_all();
}

void run(t_zunserver *x, Context &c)
{
    Context *previous = s_current;
    s_current = &c;
    if (Request fn = request_of(c.name))
        fn(x, c);
    s_current = previous;
    finish(c);
}

void zunserver_service(t_zunserver *x)
{
    zunserver_serviceconnections(0);
}

// On the connection's thread: read the request, hand it to the main
// thread, wait until it has run, then until the client closes.
long zunserver_handleconnection(t_zunserver *x, t_object *connection)
{
    zunremote_trace("zunserver_handleconnection in");
    // From here on only the shared part is used: the server may be freed
    // while the request is still on its way.
    std::shared_ptr<Core> core = state_of(x).core;
    connection_handedover(connection);
    auto c = std::make_shared<Context>();
    c->connection = connection;
    bool queued = zunremote_readmessage(connection, &c->name, &c->ac, &c->av, &c->flags, &c->contentlength,
                                        &c->content) == 0;
    connection_setreadtime(connection, std::chrono::milliseconds(0));
    if (queued) {
        std::lock_guard<std::mutex> g(core->lock);
        queued = !core->closed;
        if (queued) {
            core->pending.push_back(c);
            qelem_set(core->service);
            core->wake.notify_all();
        }
    }
    if (!queued) {
        sysmem_freeptr(reinterpret_cast<char *>(c->av));
        sysmem_freeptr(c->content);
        object_free(connection);
        return -1;
    }
    {
        std::unique_lock<std::mutex> g(c->lock);
        c->finished.wait(g, [&] { return c->done; });
    }
    // A client closes once it has its reply: one that stays is closed in time.
    if (c->replied) {
        connection_setreadtime(connection, k_zunremote_requesttime);
        object_method(connection, gensym("waitforclientdisconnect"));
    }
    object_free(connection);
    zunremote_trace("zunserver_handleconnection out");
    return 0;
}

// The deferred start of a listener, on the main thread.
void start_listening(t_object *listener, t_symbol *s, short argc, t_atom *argv)
{
    object_method_typed(listener, s, argc, argv, nullptr);
}

void *zunserver_alloc()
{
    auto *x = static_cast<t_zunserver *>(object_alloc(s_server_class));
    if (x)
        new (x->state) ServerState();
    return x;
}

void zunserver_quittask(void *)
{
    if (s_instance)
        object_free(s_instance);
}

} // namespace

void zunserver_initclass(void)
{
    if (s_server_class)
        return;
    t_class *c = class_new("zunserver", as_method(zunserver_alloc), as_method(zunserver_free), sizeof(t_zunserver),
                           nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, as_method(zunserver_start), "start", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(zunserver_stop), "stop", ATOMTYPE_CANT, 0);
    class_addmethod(c, as_method(zunserver_handleconnection), "handleconnection", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_server_class = c;
}

t_zunserver *zunserver_new(void)
{
    if (s_instance || !s_server_class)
        return nullptr;
    auto *x = static_cast<t_zunserver *>(zunserver_alloc());
    if (!x)
        return nullptr;
    x->listener = nullptr;
    x->nextid = 1;
    atom_setlong(&x->startparam, 0);
    x->remoteurl = nullptr;
    state_of(x).core->service = qelem_new(x, as_method(zunserver_service));
    set_core(state_of(x).core);
    s_instance = x;
    gensym("s_zunserver_instance")->s_thing = &x->ob;
    quittask_install(as_method(zunserver_quittask), nullptr);
    return x;
}

t_zunserver *zunserver_getinstance(void)
{
    return s_instance;
}

long zunserver_start(t_zunserver *x, long ac, t_atom *av)
{
    if (x->listener)
        zunserver_stop(x);
    if (ac < 1 || !av)
        return -1;
    x->startparam = av[0];
    std::string url;
    if (atom_gettype(av) == ATOMTYPE_LONG)
        url = "zunremote://127.0.0.1:" + std::to_string(long(atom_getlong(av)) + 1);
    else if (atom_gettype(av) == ATOMTYPE_SYMBOL)
        url = (std::string(atom_getsym(av)->s_name) + "_LS").substr(0, 1023);
    else
        return -1;
    x->remoteurl = gensym(url.c_str());
    x->listener = tcpconnection_new();
    if (!x->listener)
        return -1;
    t_atom args[2] = {av[0]};
    atom_setobj(args + 1, &x->ob);
    defer_low(x->listener, as_method(start_listening), gensym("startlistening"), 2, args);
    return -1;
}

long zunserver_stop(t_zunserver *x)
{
    if (!x->listener)
        return -1;
    long r = long(intptr_t(object_method(x->listener, gensym("stoplistening"))));
    object_free(x->listener);
    x->listener = nullptr;
    return r;
}

void zunserver_free(t_zunserver *x)
{
    zunserver_stop(x);
    ServerState &s = state_of(x);
    for (auto r = s.records.begin(); r != s.records.end(); r = s.records.begin())
        s.records.erase(r);   // the objects it names stay
    {
        // Requests still waiting end without a reply: their clients give up.
        std::lock_guard<std::mutex> g(s.core->lock);
        s.core->closed = true;
        for (auto &c : s.core->pending) {
            std::lock_guard<std::mutex> cg(c->lock);
            c->done = true;
            c->finished.notify_all();
        }
        s.core->pending.clear();
        qelem_free(s.core->service);
        s.core->service = nullptr;
    }
    if (s_instance == x) {
        set_core(nullptr);
        s_instance = nullptr;
        gensym("s_zunserver_instance")->s_thing = nullptr;
    }
    s.~ServerState();
}

t_symbol *zunserver_getremoteurl_ofserver(void)
{
    t_zunserver *x = s_instance;
    return x ? x->remoteurl : nullptr;
}

long zunserver_serviceconnections(long fromread)
{
    if (!s_instance)
        return 0;
    std::shared_ptr<Core> core = state_of(s_instance).core;
    // A request may wait for a reply of its own and serve requests meanwhile.
    struct Nesting {
        Nesting() { s_entered++; }
        ~Nesting() { s_entered--; }
    } nesting;
    zunremote_trace("zunserver_serviceconnections: fromread=%s entercount=%d", fromread ? "true" : "false",
                    s_entered);
    std::deque<std::shared_ptr<Context>> now;
    {
        std::lock_guard<std::mutex> g(core->lock);
        for (auto it = core->pending.begin(); it != core->pending.end();) {
            if (fromread && ((*it)->flags & 1)) {
                ++it;
                continue;
            }
            now.push_back(*it);
            it = core->pending.erase(it);
        }
    }
    // A request may free the server: those after it end without a reply.
    for (auto &c : now)
        if (s_instance)
            run(s_instance, *c);
        else
            finish(*c);
    return zunserver_connectionspending();
}

long zunserver_connectionspending(void)
{
    std::shared_ptr<Core> core = core_now();
    if (!core)
        return 0;
    std::lock_guard<std::mutex> g(core->lock);
    return long(core->pending.size());
}

long zunserver_readmessage_lock(void)
{
    std::shared_ptr<Core> core = core_now();
    if (!core)
        return -1;
    core->lock.lock();
    return 0;
}

long zunserver_readmessage_unlock(void)
{
    std::shared_ptr<Core> core = core_now();
    if (!core)
        return -1;
    core->lock.unlock();
    return 0;
}

long zunserver_readmessage_wait(void)
{
    std::shared_ptr<Core> core = core_now();
    if (!core)
        return -1;
    core->wake.wait(core->lock);
    return 0;
}

long zunserver_readmessage_signal(void)
{
    std::shared_ptr<Core> core = core_now();
    if (!core)
        return -1;
    core->wake.notify_all();
    return 0;
}

t_err zunserver_getcontent(long *length, char **content)
{
    if (length)
        *length = 0;
    if (content)
        *content = nullptr;
    if (!length || !content || !s_current)
        return -1;
    *length = s_current->contentlength;
    *content = s_current->content;
    return 0;
}

void zunserver_setcommandline(char *const *text, const char *nocmdline)
{
    s_commandline = text;
    s_nocmdline = nocmdline;
}

// Without a server, the command line's "/szs ARG" (or "zfl" where no command
// line is kept) starts one through the zun object, as "startzunserver ARG".
t_symbol *zunserver_getremoteurl(void)
{
    if (s_instance || !s_commandline)
        return zunserver_getremoteurl_ofserver();
    const char *text = *s_commandline;
    std::string arg;
    if (text) {
        const char *at = strstr(text, "/szs ");
        if (!at)
            return nullptr;
        arg = at + 5;
    } else if (s_nocmdline && *s_nocmdline) {
        arg = "zfl";
    } else {
        return nullptr;
    }
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, arg.c_str());
    t_object *zun = gensym("zun")->s_thing;
    if (ac > 0 && zun)
        typedmess(zun, gensym("startzunserver"), 1, av);
    sysmem_freeptr(reinterpret_cast<char *>(av));
    return zunserver_getremoteurl_ofserver();
}

void zunserver_replyarrived(const std::function<void()> &complete)
{
    std::shared_ptr<Core> core = core_now();
    if (!core)
        return complete();
    std::lock_guard<std::mutex> g(core->lock);
    complete();
    core->wake.notify_all();
}

bool zunserver_waitforwork(const std::function<bool()> &done)
{
    std::shared_ptr<Core> core = core_now();
    if (!core)
        return false;
    std::unique_lock<std::mutex> g(core->lock);
    // A pending request that must wait (flag bit 0) does not count as work.
    auto work = [&] {
        for (auto &c : core->pending)
            if (!(c->flags & 1))
                return true;
        return false;
    };
    core->wake.wait(g, [&] { return done() || work(); });
    return true;
}

long zunserver_requestrunning(void)
{
    return s_current != nullptr;
}
