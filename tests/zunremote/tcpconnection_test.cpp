// The connections of the remote-object layer: listening on a local socket
// in the private folder and on loopback TCP, connecting by URL, refusing
// peers of other users, and opening nothing that a launched program inherits.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "zunremote/connection_internal.h"
#include "zunremote/zunsocket_internal.h"

namespace {

// A stand-in server: answers each connection's line with "echo:" and the
// line, waits for the client to close and frees the connection.
struct EchoServer {
    t_object ob;
};

std::atomic<int> s_served{0};
t_class *s_echo_class = nullptr;

long echo_handleconnection(EchoServer *, t_object *conn)
{
    connection_handedover(conn);
    for (;;) {
        char *text = nullptr;
        long length = 0;
        long r = long(intptr_t(object_method(conn, gensym("readline"), &text, &length)));
        std::string reply = "echo:" + std::string(text ? text : "", size_t(length)) + "\n";
        sysmem_freeptr(text);
        if (r != 0)
            break;
        s_served++;   // before the reply: once a client has it, the count is up
        object_method(conn, gensym("write"), reply.data(), long(reply.size()));
    }
    object_free(conn);
    return 0;
}

// One server for the whole program: connection threads may outlive a listener.
t_object *echo_server()
{
    static t_object *server = nullptr;
    if (!server) {
        s_echo_class = class_new("zunremote_echoserver", nullptr, nullptr, sizeof(EchoServer), nullptr, 0);
        class_addmethod(s_echo_class, as_method(echo_handleconnection), "handleconnection", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), s_echo_class);
        server = static_cast<t_object *>(object_alloc(s_echo_class));
    }
    return server;
}

// A listener on a start parameter, stopped and freed with the holder.
struct Listener {
    explicit Listener(const t_atom &param)
    {
        server = echo_server();
        listener = tcpconnection_new();
        t_atom av[2] = {param};
        atom_setobj(av + 1, server);
        object_method_typed(listener, gensym("startlistening"), 2, av, nullptr);
        result = tcpconnection_islistening(listener) ? 0 : -1;
    }
    ~Listener()
    {
        object_method(listener, gensym("stoplistening"));
        object_free(listener);
    }
    t_object *server;
    t_object *listener;
    long result;
};

t_atom named(const char *name)
{
    t_atom a;
    atom_setsym(&a, gensym(name));
    return a;
}

t_atom port(long p)
{
    t_atom a;
    atom_setlong(&a, p);
    return a;
}

// Sends a line through a new connection to the URL and answers the reply
// line, or "refused" when the connection could not be made.
std::string exchange(const std::string &url, const std::string &line)
{
    t_object *c = tcpconnection_new();
    std::string answer = "refused";
    if (long(intptr_t(object_method(c, gensym("connect"), gensym(url.c_str())))) == 0) {
        std::string out = line + "\r\n";
        object_method(c, gensym("write"), out.data(), long(out.size()));
        char *text = nullptr;
        long length = 0;
        long r = long(intptr_t(object_method(c, gensym("readline"), &text, &length)));
        answer = r == 0 ? std::string(text, size_t(length)) : "closed";
        sysmem_freeptr(text);
    }
    object_free(c);
    return answer;
}

std::string tcp_url(const Listener &l)
{
    return "zunremote://127.0.0.1:" + std::to_string(tcpconnection_listenport(l.listener));
}

TEST(Tcpconnection, ServesLocalSocketsAndLoopbackTcpByUrl)
{
    Listener local(named("abc_LS"));
    Listener tcp(port(0));
    ASSERT_EQ(local.result, 0);
    ASSERT_EQ(tcp.result, 0);
    EXPECT_EQ(exchange("abc_LS", "one"), "echo:one");
    EXPECT_EQ(exchange("zunremote://abc_LS", "two"), "echo:two");
    EXPECT_EQ(exchange(tcp_url(tcp), "three"), "echo:three");
    EXPECT_EQ(exchange("zunremote://localhost:" + std::to_string(tcpconnection_listenport(tcp.listener)), "4"),
              "echo:4");
    EXPECT_EQ(exchange("nobody_here", "x"), "refused");
    EXPECT_EQ(exchange("../escape", "x"), "refused");
}

TEST(Tcpconnection, KeepsSocketsInAPrivateFolderAndRemovesThemOnStop)
{
    std::string path = zunremote::socket_path("private_LS");
    ASSERT_FALSE(path.empty());
    {
        Listener l(named("private_LS"));
        ASSERT_EQ(l.result, 0);
        struct stat folder, file;
        ASSERT_EQ(lstat(zunremote::socket_folder().c_str(), &folder), 0);
        ASSERT_EQ(lstat(path.c_str(), &file), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        EXPECT_EQ(file.st_mode & 0777, 0600u);
        EXPECT_EQ(folder.st_uid, geteuid());
        EXPECT_EQ(file.st_uid, geteuid());
        EXPECT_TRUE(S_ISSOCK(file.st_mode));
    }
    struct stat gone;
    EXPECT_NE(lstat(path.c_str(), &gone), 0);
}

TEST(Tcpconnection, RefusesAFolderOthersCanReach)
{
    std::string folder = zunremote::socket_folder();
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    Listener l(named("open_LS"));
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(l.result, -1);
    EXPECT_TRUE(zunremote::socket_path(std::string(200, 'n')).empty());   // past the path's limit
}

// The listening sockets of /proc/net/tcp on the port: their local addresses.
std::vector<std::string> listening_addresses(long p)
{
    std::ifstream f("/proc/net/tcp");
    std::string line;
    std::vector<std::string> found;
    std::getline(f, line);
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string slot, local, remote, state;
        in >> slot >> local >> remote >> state;
        if (state == "0A" && std::stol(local.substr(local.find(':') + 1), nullptr, 16) == p)
            found.push_back(local.substr(0, local.find(':')));
    }
    return found;
}

TEST(Tcpconnection, ListensOnLoopbackOnly)
{
    Listener tcp(port(0));
    ASSERT_EQ(tcp.result, 0);
    EXPECT_EQ(listening_addresses(tcpconnection_listenport(tcp.listener)),
              std::vector<std::string>{"0100007F"});
}

// A child that becomes another user, connects, sends a line and reports
// on its status whether the server answered (0) or closed at once (1).
template <typename Connect> int other_user_exchange(Connect connect)
{
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        zunremote::ZunSocket sock;
        if (!connect(sock))
            _exit(3);
        sock.write("hello\n", 6);
        char ch = 0;
        _exit(sock.read_some(&ch, 1) == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lets other users pass through the folders above a path for the holder's
// life, so that only the peer check can turn them away.
struct PassableFolders {
    explicit PassableFolders(std::string path)
    {
        for (size_t cut = path.rfind('/'); cut != std::string::npos && cut > 0; cut = path.rfind('/', cut - 1)) {
            std::string folder = path.substr(0, cut);
            struct stat st;
            if (stat(folder.c_str(), &st) == 0 && chmod(folder.c_str(), (st.st_mode & 07777) | 0001) == 0)
                saved.emplace_back(folder, st.st_mode & 07777);
        }
    }
    ~PassableFolders()
    {
        for (auto &[folder, mode] : saved)
            chmod(folder.c_str(), mode);
    }
    std::vector<std::pair<std::string, mode_t>> saved;
};

TEST(Tcpconnection, RefusesPeersOfAnotherUserOnBothTransports)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "switching to another user needs the tests to run as root";
    Listener tcp(port(0));
    Listener local(named("peer_LS"));
    ASSERT_EQ(tcp.result, 0);
    ASSERT_EQ(local.result, 0);
    std::string path = zunremote::socket_path("peer_LS");
    int served = s_served;
    int p = int(tcpconnection_listenport(tcp.listener));
    EXPECT_EQ(other_user_exchange([p](zunremote::ZunSocket &s) { return s.connect_tcp("127.0.0.1", p, 100); }), 1);
    {
        PassableFolders open(path);
        chmod(path.c_str(), 0666);
        EXPECT_EQ(other_user_exchange([&](zunremote::ZunSocket &s) { return s.connect_local(path, 100); }), 1);
        chmod(path.c_str(), 0600);
    }
    EXPECT_EQ(s_served, served);
    EXPECT_EQ(exchange(tcp_url(tcp), "mine"), "echo:mine");   // this user is still served
}

TEST(Tcpconnection, EveryDescriptorIsCloseOnExec)
{
    Listener local(named("exec_LS"));
    Listener tcp(port(0));
    t_object *c = tcpconnection_new();
    ASSERT_EQ(long(intptr_t(object_method(c, gensym("connect"), gensym("exec_LS")))), 0);
    DIR *d = opendir("/proc/self/fd");
    ASSERT_NE(d, nullptr);
    int sockets = 0;
    while (dirent *e = readdir(d)) {
        int fd = atoi(e->d_name);
        char target[256] = {0};
        std::string link = "/proc/self/fd/" + std::string(e->d_name);
        if (fd <= 2 || fd == dirfd(d) || readlink(link.c_str(), target, sizeof target - 1) <= 0)
            continue;
        std::string t = target;
        if (t.rfind("socket:", 0) == 0 || t.find("eventfd") != std::string::npos) {
            sockets++;
            EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << t;
        }
    }
    closedir(d);
    EXPECT_GE(sockets, 3);
    object_free(c);
}

// Writes a line on the connection and answers the reply line.
std::string say(t_object *c, const std::string &line)
{
    std::string out = line + "\n";
    object_method(c, gensym("write"), out.data(), long(out.size()));
    char *text = nullptr;
    long length = 0;
    long r = long(intptr_t(object_method(c, gensym("readline"), &text, &length)));
    std::string answer = r == 0 ? std::string(text, size_t(length)) : "closed";
    sysmem_freeptr(text);
    return answer;
}

TEST(Tcpconnection, StoppingAListenerLeavesAConnectedClientWorking)
{
    auto l = std::make_unique<Listener>(named("stop_LS"));
    t_object *c = tcpconnection_new();
    ASSERT_EQ(long(intptr_t(object_method(c, gensym("connect"), gensym("stop_LS")))), 0);
    EXPECT_EQ(say(c, "early"), "echo:early");
    l.reset();
    EXPECT_EQ(say(c, "late"), "echo:late");
    object_free(c);
}

} // namespace
