// One remote-object exchange (connect, request, run on the main thread,
// reply, close) through this process's own server over its local socket and
// over loopback TCP, beside the same bytes over a bare socket pair.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "zunremote/remoteobject.h"
#include "zunremote/zunserver_runtime.h"

namespace {

// A TCP port nobody uses now.
long free_port()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// Starts the server on the parameter and answers the URL a client uses.
std::string start_server(const t_atom &param)
{
    t_zunserver *server = zunserver_getinstance();
    if (!server)
        server = zunserver_new();
    t_atom a = param;
    zunserver_start(server, 1, &a);
    sched_dequeue();
    if (atom_gettype(&a) == ATOMTYPE_SYMBOL)
        return atom_getsym(&a)->s_name;
    return "zunremote://127.0.0.1:" + std::to_string(long(atom_getlong(&a)));
}

void exchanges(benchmark::State &state, const std::string &url)
{
    t_object *target = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("dictionary"), 0, nullptr));
    gensym("bench_target")->s_thing = target;
    t_object *proxy = remote_object_get(url.c_str(), gensym("bench_target"), 0, nullptr);
    if (!proxy) {
        state.SkipWithError("no proxy");
        return;
    }
    t_atom value;
    atom_setlong(&value, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(remote_object_attr_setvalueof(proxy, gensym("nothing"), 1, &value, 0, nullptr));
    object_free(proxy);
    gensym("bench_target")->s_thing = nullptr;
    object_free(target);
}

void BM_ExchangeLocalSocket(benchmark::State &state)
{
    t_atom name;
    atom_setsym(&name, gensym("bench_LS"));
    exchanges(state, start_server(name));
}
BENCHMARK(BM_ExchangeLocalSocket)->Unit(benchmark::kMicrosecond);

void BM_ExchangeLoopbackTcp(benchmark::State &state)
{
    t_atom port;
    atom_setlong(&port, free_port());
    exchanges(state, start_server(port));
}
BENCHMARK(BM_ExchangeLoopbackTcp)->Unit(benchmark::kMicrosecond);

// The same request and reply bytes over a socket pair, answered by a thread.
void BM_SameBytesOverSocketPair(benchmark::State &state)
{
    const std::string request = std::string("remote message object_attr_setvalueof 1 \"nothing\" 1\0\r\n", 54);
    const std::string reply = std::string("remote message object_attr_setvalueof_response -1\0\r\n", 52);
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
    std::thread peer([&] {
        char buf[256];
        while (read(fds[1], buf, sizeof buf) > 0)
            write(fds[1], reply.data(), reply.size());
    });
    char buf[256];
    for (auto _ : state) {
        write(fds[0], request.data(), request.size());
        benchmark::DoNotOptimize(read(fds[0], buf, sizeof buf));
    }
    shutdown(fds[0], SHUT_WR);
    peer.join();
    close(fds[0]);
    close(fds[1]);
}
BENCHMARK(BM_SameBytesOverSocketPair)->Unit(benchmark::kMicrosecond);

} // namespace
