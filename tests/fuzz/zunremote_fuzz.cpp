// fuzz: -max_len=16384
// Feeds arbitrary bytes to the remote-object protocol, on both sides. With
// an even first byte the rest is up to four requests (split at 0x1E), each
// read by the server as from a connection of its own and run on the main
// thread; a reply, when one comes, must read as the request's "_response".
// With an odd first byte the second picks a client call and the rest is
// the reply a peer (a loopback server of the target's own) gives to it.
// Requests may only make and find this target's own "zunfuzzthing", so that
// no input drives other objects of the process. Built by scripts/fuzz.sh.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "quiet_start.h"
#include "zunremote/remoteobject.h"
#include "zunremote/zunremote_runtime.h"
#include "zunremote/zunserver.h"
#include "zunremote/zunserver_runtime.h"

namespace {

// ---- A connection over bytes in memory: "readline", "read", "write" as a
// stream connection answers them.

struct Stream {
    t_object ob;
    const std::string *in;
    size_t at;
    std::string *out;
};

t_class *s_stream_class = nullptr;

long stream_readline(Stream *x, char **text, long *length)
{
    std::string line;
    long r = -1;
    while (x->at < x->in->size()) {
        char ch = (*x->in)[x->at++];
        if (ch == '\n') {
            r = 0;
            break;
        }
        if (ch != '\r')
            line += ch;
    }
    *length = (long)line.size();
    *text = sysmem_newptr(*length + 1);
    memcpy(*text, line.data(), line.size());
    (*text)[*length] = 0;
    return r;
}

long stream_read(Stream *x, char *bytes, long count)
{
    size_t n = std::min(x->in->size() - x->at, (size_t)count);
    memcpy(bytes, x->in->data() + x->at, n);
    x->at += n;
    return n > 0 || count == 0 ? (long)n : -1;
}

long stream_write(Stream *x, const char *bytes, long count)
{
    if (x->out)
        x->out->append(bytes, (size_t)count);
    return count;
}

long stream_nothing(Stream *)
{
    return 0;
}

t_object *stream_new(const std::string *in, std::string *out)
{
    auto *x = (Stream *)object_alloc(s_stream_class);
    x->in = in;
    x->at = 0;
    x->out = out;
    return &x->ob;
}

// ---- The target's own remote class: "value" (a long), "twice" its
// argument doubled, "blob" an object that serializes itself, "plain" one
// that does not, "content" the request's content.

struct Thing {
    t_object ob;
    t_atom_long value;
};

t_class *s_thing_class = nullptr;
t_class *s_blob_class = nullptr;

void *thing_new()
{
    auto *x = (Thing *)object_alloc(s_thing_class);
    if (x)
        x->value = 7;
    return x;
}

t_err thing_twice(Thing *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    atom_setlong(rv, ac > 0 ? 2 * atom_getlong(av) : 0);
    return 0;
}

t_err thing_blob(Thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    atom_setobj(rv, object_alloc(s_blob_class));
    return 0;
}

t_err thing_plain(Thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    atom_setobj(rv, thing_new());
    return 0;
}

t_err thing_content(Thing *, t_symbol *, long, t_atom *, t_atom *rv)
{
    long length = 0;
    char *content = nullptr;
    zunserver_getcontent(&length, &content);
    atom_setlong(rv, length);
    return 0;
}

t_err blob_serialize(t_object *, t_handle *out)
{
    *out = sysmem_newhandle(5);
    memcpy(**out, "bytes", 5);
    return 0;
}

t_err blob_deserialize(t_object *, long length, const char *bytes)
{
    return length == 5 && bytes && !memcmp(bytes, "bytes", 5) ? 0 : -1;
}

void make_classes()
{
    s_stream_class = class_new("zunfuzzstream", nullptr, nullptr, sizeof(Stream), nullptr, 0);
    class_addmethod(s_stream_class, (method)stream_readline, "readline", ATOMTYPE_CANT, 0);
    class_addmethod(s_stream_class, (method)stream_read, "read", ATOMTYPE_CANT, 0);
    class_addmethod(s_stream_class, (method)stream_write, "write", ATOMTYPE_CANT, 0);
    class_addmethod(s_stream_class, (method)stream_nothing, "disconnect", ATOMTYPE_CANT, 0);
    class_addmethod(s_stream_class, (method)stream_nothing, "waitforclientdisconnect", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), s_stream_class);

    s_thing_class = class_new("zunfuzzthing", (method)thing_new, nullptr, sizeof(Thing), nullptr, 0);
    class_addmethod(s_thing_class, (method)thing_twice, "twice", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(s_thing_class, (method)thing_blob, "blob", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(s_thing_class, (method)thing_plain, "plain", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(s_thing_class, (method)thing_content, "content", ATOMTYPE_GIMMEBACK, 0);
    class_addattr(s_thing_class,
                  (t_object *)attr_offset_new("value", gensym("long"), 0, nullptr, nullptr, offsetof(Thing, value)));
    class_register(gensym("nobox"), s_thing_class);

    s_blob_class = class_new("zunfuzzblob", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(s_blob_class, (method)blob_serialize, "serializeblob", ATOMTYPE_CANT, 0);
    class_addmethod(s_blob_class, (method)blob_deserialize, "deserializeblob", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), s_blob_class);
    gensym("zunfuzz_thing")->s_thing = (t_object *)thing_new();
}

// ---- The server side.

struct Message {
    t_symbol *name = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    char *content = nullptr;
    bool read = false;
    explicit Message(const std::string &bytes)
    {
        t_object *s = stream_new(&bytes, nullptr);
        long length = 0;
        read = zunremote_doreadmessage(s, &name, &ac, &av, nullptr, &length, &content) == 0;
        object_free(s);
    }
    ~Message()
    {
        sysmem_freeptr(av);
        sysmem_freeptr(content);
    }
    bool symbol_at(long i, const char *text) const
    {
        return ac > i && atom_gettype(av + i) == ATOMTYPE_SYMBOL && atom_getsym(av + i) == gensym(text);
    }
};

// Requests that would make or find any other object are not sent.
bool allowed(const Message &m)
{
    if (!m.read)
        return true;
    if (m.name == gensym("object_new_typed"))
        return m.symbol_at(0, "nobox") && m.symbol_at(1, "zunfuzzthing");
    if (m.name == gensym("object_get"))
        return m.symbol_at(0, "zunfuzz_thing");
    return true;
}

// The request read and run as the server does it: its reply's bytes.
std::string serve(const std::string &request)
{
    std::string reply;
    t_object *connection = stream_new(&request, &reply);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        object_method(zunserver_getinstance(), gensym("handleconnection"), connection);   // frees it
        done = true;
    });
    while (!done) {
        zunserver_serviceconnections(0);
        std::this_thread::yield();
    }
    reader.join();
    return reply;
}

void server_side(const std::string &input)
{
    std::vector<std::string> made;   // ids this input made, freed after it
    size_t from = 0;
    for (int i = 0; i < 4 && from <= input.size(); i++) {
        size_t to = input.find('\x1e', from);
        std::string request = input.substr(from, to == std::string::npos ? std::string::npos : to - from);
        from = to == std::string::npos ? input.size() + 1 : to + 1;
        Message asked(request);
        if (!allowed(asked))
            continue;
        std::string bytes = serve(request);
        if (bytes.empty())
            continue;
        Message answer(bytes);
        if (!asked.read || !answer.read || answer.ac < 1 ||
            answer.name != gensym((std::string(asked.name->s_name) + "_response").c_str()))
            abort();   // a reply that does not answer its request
        if (asked.name == gensym("object_new_typed") && answer.ac >= 2 && atom_getlong(answer.av) == 0)
            made.push_back(std::to_string(atom_getlong(answer.av + 1)));
    }
    for (const std::string &id : made)
        serve("remote message object_free " + id + "\r\n");
}

// ---- The client side: a peer on loopback TCP that answers one request of
// each exchange with the input's bytes and the others as a server would.

struct Peer {
    std::mutex lock;
    std::string fuzzed;   // the request answered with the input
    std::string reply;
    int port = 0;
};

Peer &peer()
{
    static Peer *p = new Peer;
    return *p;
}

// The name of the request on the stream: the word after "message ".
std::string request_name(int fd)
{
    std::string line;
    char ch;
    while (line.size() < 4096) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) != 1 || read(fd, &ch, 1) != 1 || ch == '\n')
            break;
        line += ch;
    }
    size_t at = line.find("message ");
    if (at == std::string::npos)
        return "";
    line.erase(0, at + 8);
    return line.substr(0, line.find_first_of(" \r"));
}

void answer(int fd)
{
    std::string name = request_name(fd), reply;
    {
        std::lock_guard<std::mutex> g(peer().lock);
        if (name == peer().fuzzed)
            reply = peer().reply;
        else if (name == "object_get")
            reply = "remote message object_get_response 0 1\r\n";
    }
    for (size_t at = 0; at < reply.size();) {
        ssize_t n = send(fd, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        at += (size_t)n;
    }
    close(fd);
}

void start_peer()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd < 0 || bind(fd, (sockaddr *)&a, sizeof a) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, (sockaddr *)&a, &size) != 0)
        abort();
    peer().port = ntohs(a.sin_port);
    std::thread([fd] {
        for (;;) {
            int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0)
                answer(c);
        }
    }).detach();
}

void client_side(uint8_t call, const std::string &reply)
{
    const char *const fuzzed[] = {"object_new_typed", "object_get", "object_method_typed", "object_attr_getvalueof",
                                  "object_attr_setvalueof", "object_free"};
    const int calls = sizeof fuzzed / sizeof fuzzed[0];
    {
        std::lock_guard<std::mutex> g(peer().lock);
        peer().fuzzed = fuzzed[call % calls];
        peer().reply = reply;
    }
    std::string url = "zunremote://127.0.0.1:" + std::to_string(peer().port);
    t_atom arg;
    atom_setlong(&arg, 21);
    t_object *proxy = nullptr;
    switch (call % calls) {
    case 0:
        proxy = remote_object_new_typed(url.c_str(), gensym("nobox"), gensym("zunfuzzthing"), 1, &arg, 0, nullptr);
        break;
    default:
        proxy = remote_object_get(url.c_str(), gensym("zunfuzz_thing"), 0, nullptr);
        break;
    }
    if (proxy && call % calls == 2) {
        t_atom rv;
        remote_object_method_typed(proxy, gensym(call & 8 ? "blob" : "twice"), 1, &arg, &rv, 0, nullptr);
        if (atom_gettype(&rv) == ATOMTYPE_OBJECT && atom_getobj(&rv))
            object_free(atom_getobj(&rv));
    } else if (proxy && call % calls == 3) {
        long ac = 0;
        t_atom *av = nullptr;
        remote_object_attr_getvalueof(proxy, gensym("value"), &ac, &av, 0, nullptr);
        sysmem_freeptr(av);
    } else if (proxy && call % calls == 4) {
        remote_object_attr_setvalueof(proxy, gensym("value"), 1, &arg, 0, nullptr);
    }
    if (proxy)
        object_free(proxy);   // its "object_free" exchange
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        fuzz_start_quietly();
        make_classes();
        zunserver_new();
        start_peer();
        return true;
    }();
    (void)started;
    if (size < 2)
        return 0;
    if (data[0] % 2 == 0)
        server_side(std::string((const char *)data + 1, size - 1));
    else
        client_side(data[1], std::string((const char *)data + 2, size - 2));
    return 0;
}
