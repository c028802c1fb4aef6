// Remote objects between two real programs, run headless side by side: each
// patcher's plug-in box starts its program's server and, from the main
// thread, makes an object in the other program, calls it (and the call
// calls back into the caller, whose main thread serves it while it waits),
// reads its attribute and frees it, while the other does the same to it.
// Both print the same results, end with status 0 on SIGTERM and leave no
// socket behind. A server outlasts clients that connect and say nothing,
// and says when it refuses one; a call to a peer that never answers ends in
// its time with an error, and the program runs on.
#include "program.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;
namespace fs = std::filesystem;

std::string patcher_for(const std::string &start, const std::string &peer)
{
    return std::string(R"({"patcher": {"boxes": [)") +
           R"({"box": {"zunclass": "newobj", "id": "obj-1", "text": "loadbang", "patching_rect": [10, 10, 60, 22]}},)" +
           R"({"box": {"zunclass": "newobj", "id": "obj-2", "text": "zunremotetest )" + start + " " + peer +
           R"(", "patching_rect": [10, 60, 60, 22]}}],)" +
           R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
}

// Two loopback ports free at this moment.
std::vector<int> free_ports()
{
    std::vector<int> fds, ports;
    for (int i = 0; i < 2; i++) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
            ports.push_back(ntohs(a.sin_port));
        fds.push_back(fd);
    }
    for (int fd : fds)
        close(fd);
    return ports;
}

// The remote-object lines of a program's output, in order.
std::vector<std::string> remote_lines(const std::string &out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("zunremote", 0) == 0)
            lines.push_back(line);
    return lines;
}

// Files whose names start with the prefix in any sockets folder a program
// of this test's user may use.
std::vector<std::string> sockets_named(const std::string &prefix)
{
    std::vector<std::string> found;
    std::vector<std::string> roots{"/tmp/zun-" + std::to_string(getuid())};
    if (const char *run = getenv("XDG_RUNTIME_DIR"))
        roots.push_back(run);
    for (const std::string &root : roots) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(it->path().string());
    }
    return found;
}

class RemoteObjects : public ProgramTest {
protected:
    // Runs the two programs, A started on a_start calling b_url and B
    // started on b_start calling a_url, and checks what both print; with a
    // socket prefix, that both local sockets are there while they run.
    void run_pair(const std::string &a_start, const std::string &a_url, const std::string &b_start,
                  const std::string &b_url, const std::string &socket_prefix = "")
    {
        std::string folder = std::string(getenv("HOME")) + "/remote";
        fs::create_directories(folder);
        std::ofstream(folder + "/a.zunpat") << patcher_for(a_start, b_url);
        std::ofstream(folder + "/b.zunpat") << patcher_for(b_start, a_url);
        write_searchpath(ZUN_TEST_BUNDLES_DIR);
        Program a({folder + "/a.zunpat"});
        Program b({folder + "/b.zunpat"});
        ASSERT_TRUE(a.started() && b.started());
        const auto wait = std::chrono::seconds(40);
        for (Program *p : {&a, &b}) {
            ASSERT_TRUE(p->wait_for_line("zunremotetest: done", wait)) << p->output();
            ASSERT_TRUE(p->wait_for_line("zunremotething: freed", wait)) << p->output();
        }
        std::vector<std::string> expected{"zunremotetest: twice 42", "zunremotetest: value 7",
                                          "zunremotetest: done", "zunremotething: freed"};
        std::sort(expected.begin(), expected.end());
        for (Program *p : {&a, &b}) {
            std::vector<std::string> seen = remote_lines(p->output());
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(seen, expected) << p->output();
        }
        if (!socket_prefix.empty()) {
            EXPECT_EQ(sockets_named(socket_prefix).size(), 2u);
        }
        EXPECT_EQ(a.stop(SIGTERM, std::chrono::seconds(20)), 0);
        EXPECT_EQ(b.stop(SIGTERM, std::chrono::seconds(20)), 0);
        unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
    }
};

TEST_F(RemoteObjects, TwoProgramsDriveObjectsInEachOtherOverLocalSockets)
{
    std::string name = "zr" + std::to_string(getpid());
    run_pair(name, name, name + "_LS", name + "_LS", name);
    EXPECT_EQ(sockets_named(name), std::vector<std::string>{});
}

TEST_F(RemoteObjects, TwoProgramsDriveObjectsInEachOtherOverLoopbackTcp)
{
    std::vector<int> ports = free_ports();
    ASSERT_EQ(ports.size(), 2u);
    auto url = [](int port) { return "zunremote://127.0.0.1:" + std::to_string(port); };
    run_pair(std::to_string(ports[0]), url(ports[0]), std::to_string(ports[1]), url(ports[1]));
}

// A stream to the loopback port, or -1.
int connect_to(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// The first line the stream brings within the time, without its line end;
// "" when it ends or stays silent first.
std::string line_from(int fd, std::chrono::milliseconds within)
{
    std::string line;
    auto end = Clock::now() + within;
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        char ch;
        if (read(fd, &ch, 1) != 1)
            return "";
        if (ch == '\n')
            return line;
        if (ch != '\r')
            line += ch;
    }
    return "";
}

// Asks the server at the port for the box the test bundle binds: its reply line.
std::string ask_for_box(int fd, std::chrono::milliseconds within)
{
    static const char request[] = "remote message object_get \"zunremotetest_box\"\0\r\n";
    if (write(fd, request, sizeof request - 1) != ssize_t(sizeof request - 1))
        return "";
    return line_from(fd, within);
}

// A listening loopback socket on a free port: its descriptor and port.
std::pair<int, int> listener()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) != 0)
        return {-1, 0};
    return {fd, ntohs(a.sin_port)};
}

// A program whose server listens on a free port and whose box calls the peer.
class RemoteServer : public BundlesProgramTest {
protected:
    std::unique_ptr<Program> start(int port, const std::string &peer)
    {
        std::string folder = std::string(getenv("HOME")) + "/remote";
        fs::create_directories(folder);
        std::ofstream(folder + "/server.zunpat") << patcher_for(std::to_string(port), peer);
        auto zun = std::make_unique<Program>(std::vector<std::string>{folder + "/server.zunpat"});
        return zun;
    }
};

// Sixty-four clients that connect and say nothing hold no thread for long:
// the next client is answered within their first line's time. Sixty-four
// answered clients that stay connected hold their threads: the next one
// waits, is refused with a console line, and the one after them is answered.
TEST_F(RemoteServer, OutlastsIdleClientsAndSaysWhenItRefusesOne)
{
    std::vector<int> ports = free_ports();
    ASSERT_FALSE(ports.empty());
    std::unique_ptr<Program> zun = start(ports[0], "zunremote://127.0.0.1:1");
    ASSERT_TRUE(zun->started());
    int probe = -1;
    for (auto end = Clock::now() + std::chrono::seconds(30); probe < 0 && Clock::now() < end;)
        if ((probe = connect_to(ports[0])) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(probe, 0) << zun->output();
    EXPECT_EQ(ask_for_box(probe, std::chrono::seconds(5)).rfind("remote message object_get_response 0 ", 0), 0u);
    close(probe);

    std::vector<int> idle;
    for (int i = 0; i < 64; i++)
        idle.push_back(connect_to(ports[0]));
    int next = connect_to(ports[0]);
    EXPECT_EQ(ask_for_box(next, std::chrono::seconds(5)).rfind("remote message object_get_response 0 ", 0), 0u)
        << "an idle client's thread was held";
    close(next);
    for (int fd : idle)
        close(fd);

    std::vector<int> staying;
    for (int i = 0; i < 64; i++) {
        staying.push_back(connect_to(ports[0]));
        ASSERT_EQ(ask_for_box(staying.back(), std::chrono::seconds(5)).rfind("remote message object_get_response", 0),
                  0u);
    }
    int refused = connect_to(ports[0]);
    EXPECT_EQ(ask_for_box(refused, std::chrono::seconds(5)), "");
    close(refused);
    EXPECT_TRUE(zun->wait_for_text("zunserver: 64 connections are being served, so a new one was refused",
                                   std::chrono::seconds(5)))
        << zun->output();
    for (int fd : staying)
        close(fd);
    int after = connect_to(ports[0]);
    EXPECT_EQ(ask_for_box(after, std::chrono::seconds(5)).rfind("remote message object_get_response 0 ", 0), 0u);
    close(after);
    EXPECT_EQ(zun->stop(SIGTERM, std::chrono::seconds(20)), 0) << zun->output();
}

// The box calls a peer that takes the request and never answers: the call
// ends with an error in its time, and the program goes on and quits in order.
TEST_F(RemoteServer, ACallToASilentPeerEndsInItsTimeAndTheProgramRunsOn)
{
    std::vector<int> ports = free_ports();
    auto [silent, silent_port] = listener();
    ASSERT_FALSE(ports.empty());
    ASSERT_GE(silent, 0);
    std::unique_ptr<Program> zun = start(ports[0], "zunremote://127.0.0.1:" + std::to_string(silent_port));
    ASSERT_TRUE(zun->started());
    pollfd p{silent, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 30000), 1) << zun->output();
    int call = accept4(silent, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(call, 0);
    close(silent);   // later attempts find no peer at once
    EXPECT_NE(line_from(call, std::chrono::seconds(5)), "");   // the request came
    EXPECT_TRUE(zun->wait_for_text("remote object: no reply from the peer within 5 seconds", std::chrono::seconds(15)))
        << zun->output();
    close(call);
    EXPECT_TRUE(zun->running());
    EXPECT_EQ(zun->stop(SIGTERM, std::chrono::seconds(20)), 0) << zun->output();
}

} // namespace
